/*
 * Pure string operations on paths that accept both "/" and "\" as separators and give their
 * results with "/". Nothing here reads the file system or the current folder. normalisePath
 * resolves "." and ".." purely as text, and makeAbsolute joins a relative path to a base folder
 * before normalising it.
 */
#include "platform/PathUtil.h"

#include <vector>

namespace platform {

bool isPathSeparator(char c)
{
    return c == '/' || c == '\\';
}

std::string toForwardSlashes(std::string_view path)
{
    std::string out(path);
    for (char& c : out)
        if (c == '\\')
            c = '/';
    return out;
}

namespace {

size_t lastSeparator(std::string_view path)
{
    return path.find_last_of("/\\");
}

} // namespace

std::string folderOf(std::string_view path)
{
    size_t sep = lastSeparator(path);
    if (sep == std::string_view::npos)
        return {};
    // Keep the root itself, and drop a run of separators before the name.
    size_t end = sep;
    // A run of separators before the name is skipped: "a//b" gives end 1 and "a", while "//x"
    // gives end 0 and "/".
    while (end > 0 && isPathSeparator(path[end - 1]))
        --end;
    if (end == 0)
        return "/";
    return toForwardSlashes(path.substr(0, end));
}

std::string fileNameOf(std::string_view path)
{
    size_t sep = lastSeparator(path);
    return std::string(sep == std::string_view::npos ? path : path.substr(sep + 1));
}

std::string extensionOf(std::string_view path)
{
    std::string name = fileNameOf(path);
    size_t dot = name.rfind('.');
    // A dot in first place marks a hidden name, not an extension: ".profile" has none, and "a.b.c"
    // gives "c".
    if (dot == std::string::npos || dot == 0)
        return {};
    return name.substr(dot + 1);
}

std::string baseNameOf(std::string_view path)
{
    std::string name = fileNameOf(path);
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return name;
    return name.substr(0, dot);
}

std::string replaceExtension(std::string_view path, std::string_view ext)
{
    size_t sep = lastSeparator(path);
    size_t nameStart = sep == std::string_view::npos ? 0 : sep + 1;
    // Only a dot after nameStart counts, so dots in folder names and a leading dot of the name are
    // ignored: "x.d/b" with "txt" becomes "x.d/b.txt".
    size_t dot = path.rfind('.');
    std::string out(path);
    if (dot != std::string_view::npos && dot > nameStart)
        out.resize(dot);
    if (!ext.empty()) {
        out += '.';
        out += ext;
    }
    return out;
}

bool isAbsolutePath(std::string_view path)
{
    return !path.empty() && isPathSeparator(path.front());
}

std::string joinPath(std::string_view folder, std::string_view name)
{
    // The name alone comes back when the folder is empty or the name is absolute.
    if (isAbsolutePath(name) || folder.empty())
        return toForwardSlashes(name);
    std::string out = toForwardSlashes(folder);
    if (!isPathSeparator(out.back()))
        out += '/';
    size_t skip = 0;
    while (skip < name.size() && isPathSeparator(name[skip]))
        ++skip;
    out += toForwardSlashes(name.substr(skip));
    return out;
}

std::string normalisePath(std::string_view path)
{
    if (path.empty())
        return {};
    bool absolute = isAbsolutePath(path);
    std::vector<std::string_view> parts;
    size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && isPathSeparator(path[i]))
            ++i;
        size_t start = i;
        while (i < path.size() && !isPathSeparator(path[i]))
            ++i;
        std::string_view part = path.substr(start, i - start);
        if (part.empty() || part == ".")
            continue;
        // A ".." removes the previous real part; with none, it is dropped at an absolute root and
        // kept in a relative path: "../a/../.." becomes "../..".
        if (part == "..") {
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!absolute)
                parts.push_back(part);
            continue;
        }
        parts.push_back(part);
    }
    std::string out = absolute ? "/" : "";
    for (size_t k = 0; k < parts.size(); ++k) {
        if (k)
            out += '/';
        out += parts[k];
    }
    // A relative path whose parts all cancel, such as "a/..", becomes "." rather than "".
    if (out.empty())
        out.push_back('.');
    return out;
}

std::string makeAbsolute(std::string_view path, std::string_view baseFolder)
{
    if (isAbsolutePath(path))
        return normalisePath(path);
    return normalisePath(joinPath(baseFolder, path));
}

} // namespace platform
