/*
 * Both templates work on any std::basic_string, comparing against ASCII literals cast to its
 * character type, and neither touches the file system. splitPath strips one pair of enclosing
 * quotes and cuts the folder at the last separator; canonicalPath keeps a two-character prefix
 * ending in a colon and one leading separator, then rebuilds the rest from a stack of names.
 */
#pragma once
// The splitting shared by CPath and CPathW: drive ("C:"), folder (separators
// as "/", ending in "/"), name and extension, as the Windows path splitter
// divides a path; "\" and "/" are both separators.

#include <string>
#include <vector>

namespace shared {

template <typename Str>
struct PathParts {
    Str drive, dir, name, ext;
    // 1 only when a folder part exists and starts with no separator: "a/b.txt" gives 1, while
    // "/a/b.txt" and "b.txt" give 0.
    int relative = 0;
};

template <typename Ch>
bool isSeparator(Ch ch)
{
    return ch == Ch('\\') || ch == Ch('/');
}

template <typename Str>
PathParts<Str> splitPath(Str text)
{
    using Ch = typename Str::value_type;
    PathParts<Str> parts;
    // Enclosing double quotes go first.
    if (text.size() >= 2 && text.front() == Ch('"') && text.back() == Ch('"'))
        text = text.substr(1, text.size() - 2);
    if (text.empty())
        return parts;
    std::size_t pos = 0;
    const Ch first = text[0];
    const bool letter = (first >= Ch('A') && first <= Ch('Z')) || (first >= Ch('a') && first <= Ch('z'));
    if (text.size() >= 2 && text[1] == Ch(':') && letter) {
        parts.drive = text.substr(0, 2);
        pos = 2;
    }
    std::size_t lastSep = Str::npos;
    for (std::size_t i = pos; i < text.size(); ++i)
        if (isSeparator(text[i]))
            lastSep = i;
    std::size_t nameStart = pos;
    // The folder includes the last separator: "C:\a\b.txt" gives drive "C:", dir "/a/", name "b",
    // ext "txt".
    if (lastSep != Str::npos) {
        parts.dir = text.substr(pos, lastSep + 1 - pos);
        for (Ch& ch : parts.dir)
            if (ch == Ch('\\'))
                ch = Ch('/');
        nameStart = lastSep + 1;
    }
    const Str file = text.substr(nameStart);
    // The last dot splits, so "x.tar.gz" gives name "x.tar" and ext "gz"; "notes." gives an empty
    // ext.
    const std::size_t dot = file.rfind(Ch('.'));
    if (dot == Str::npos) {
        parts.name = file;
    } else {
        parts.name = file.substr(0, dot);
        parts.ext = file.substr(dot + 1);
    }
    parts.relative = (!parts.dir.empty() && !isSeparator(parts.dir[0])) ? 1 : 0;
    return parts;
}

// "." and ".." resolved, separators as "/", a trailing separator kept. False
// when ".." climbs above the start of the path.
template <typename Str>
bool canonicalPath(const Str& path, Str& out)
{
    using Ch = typename Str::value_type;
    std::size_t pos = 0;
    Str prefix;
    if (path.size() >= 2 && path[1] == Ch(':')) {
        prefix = path.substr(0, 2);
        pos = 2;
    }
    if (pos < path.size() && isSeparator(path[pos])) {
        prefix += Ch('/');
        ++pos;
    }
    std::basic_string<Ch> part;
    std::vector<Str> parts;
    const bool trailing = !path.empty() && isSeparator(path.back());
    // Running to size inclusive flushes the final name; "C:/a/./b/../c/" yields "C:/a/c/", while
    // "../x" returns false.
    for (std::size_t i = pos; i <= path.size(); ++i) {
        if (i == path.size() || isSeparator(path[i])) {
            if (part == Str{Ch('.'), Ch('.')}) {
                if (parts.empty())
                    return false;
                parts.pop_back();
            } else if (!part.empty() && part != Str(1, Ch('.'))) {
                parts.push_back(part);
            }
            part.clear();
        } else {
            part += path[i];
        }
    }
    out = prefix;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += Ch('/');
        out += parts[i];
    }
    if (trailing && !parts.empty())
        out += Ch('/');
    return true;
}

} // namespace shared
