/*
 * Implements BasicFilePath for both char and wchar_t. The constructor splits off an "X:" drive,
 * and the name, title, extension and folder queries scan the path back from its end to the last
 * separator. Components splits on either separator and drops empty parts. Normalise and
 * GetFullPath both rebuild the path from that list while resolving "..", so doubled separators
 * disappear from their results. New separators come from FirstSeparator, which falls back to "/".
 * CurrentFolder reads the working folder with getcwd and never changes it. Both instances are
 * emitted at the end to match the header's extern declarations.
 */
#include "zekpp/util/FilePathBase.h"

#include "platform/TextCodec.h"

#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace zekpp {

namespace {

template <typename Char>
bool IsSep(Char c)
{
    return c == Char('\\') || c == Char('/');
}

// Lets the literals "~", "." and ".." and the UTF-8 texts from getenv and getcwd be compared with
// either character type; narrow text is already UTF-8 and is returned as it is.
template <typename Char>
std::basic_string<Char> FromUtf8(const std::string& text)
{
    if constexpr (std::is_same_v<Char, char>)
        return text;
    else
        return platform::utf8ToWide(text);
}

std::string CurrentFolder()
{
    // A working folder too long for the 4096-byte buffer makes getcwd fail, and callers then get
    // an empty text.
    std::vector<char> buffer(4096);
    if (getcwd(buffer.data(), buffer.size()) == nullptr)
        return std::string();
    return std::string(buffer.data());
}

template <typename Char>
std::vector<std::basic_string<Char>> Components(const std::basic_string<Char>& path)
{
    // Empty parts from doubled, leading or trailing separators are dropped, so "/a//b/" gives
    // {"a", "b"}.
    std::vector<std::basic_string<Char>> parts;
    std::basic_string<Char> part;
    for (Char c : path) {
        if (IsSep(c)) {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(part);
    return parts;
}

template <typename Char>
Char FirstSeparator(const std::basic_string<Char>& a, const std::basic_string<Char>& b = {})
{
    for (Char c : a)
        if (IsSep(c))
            return c;
    for (Char c : b)
        if (IsSep(c))
            return c;
    return Char('/');
}

// The path with one trailing separator taken off (not from a two-character path).
template <typename Char>
std::basic_string<Char> WithoutTrailingSeparator(const std::basic_string<Char>& path)
{
    // For example "ab/" becomes "ab", while the two-character "x/" keeps its separator, so GetName
    // of "x/" is empty.
    if (!path.empty() && IsSep(path.back()) && path.size() != 2)
        return path.substr(0, path.size() - 1);
    return path;
}

} // namespace

template <typename Char>
BasicFilePath<Char>::BasicFilePath(const String& text)
{
    // The size test needs something after the colon: "C:" alone stays whole in m_path, while
    // "C:\a" gives drive "C:" and path "\a".
    if (text.size() > 2 && text[1] == Char(':')) {
        m_drive = text.substr(0, 2);
        m_path = text.substr(2);
    } else {
        m_path = text;
    }
}

template <typename Char>
BasicFilePath<Char>::BasicFilePath(const String& text, bool normalise)
    : BasicFilePath(text)
{
    if (normalise)
        Normalise();
}

template <typename Char>
Char BasicFilePath<Char>::Separator() const
{
    // Only m_path is searched, not the drive.
    return FirstSeparator(m_path);
}

template <typename Char>
typename BasicFilePath<Char>::String BasicFilePath<Char>::FullText() const
{
    return m_drive + m_path;
}

template <typename Char>
typename BasicFilePath<Char>::String BasicFilePath<Char>::GetName() const
{
    // For example "/a/b/" is trimmed to "/a/b", and the backward scan stops after the last "/",
    // giving "b".
    const String path = WithoutTrailingSeparator(m_path);
    std::size_t pos = path.size();
    while (pos > 0 && !IsSep(path[pos - 1]))
        --pos;
    return path.substr(pos);
}

template <typename Char>
typename BasicFilePath<Char>::String BasicFilePath<Char>::GetTitle() const
{
    const String name = GetName();
    // rfind takes the last full stop: "c.tar.gz" has title "c.tar" and extension "gz"; ".rc" has
    // an empty title.
    const std::size_t dot = name.rfind(Char('.'));
    return dot == String::npos ? name : name.substr(0, dot);
}

template <typename Char>
typename BasicFilePath<Char>::String BasicFilePath<Char>::GetExtension() const
{
    const String name = GetName();
    const std::size_t dot = name.rfind(Char('.'));
    return dot == String::npos ? String() : name.substr(dot + 1);
}

template <typename Char>
typename BasicFilePath<Char>::String BasicFilePath<Char>::GetFolder() const
{
    const String path = WithoutTrailingSeparator(m_path);
    // An empty path, the root alone, or a bare name without a separator has no folder; "C:\a\b.nc"
    // gives "C:\a\".
    if (path.empty() || (path.size() == 1 && IsSep(path[0])))
        return String();
    std::size_t pos = path.size();
    while (pos > 0 && !IsSep(path[pos - 1]))
        --pos;
    if (pos == 0)
        return String();
    return m_drive + path.substr(0, pos);
}

template <typename Char>
bool BasicFilePath<Char>::IsRelative() const
{
    const String text = FullText();
    // Any "." followed by a separator or by another "." counts, so "a..b" is relative too; a final
    // "." alone does not count.
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == Char('.') && (IsSep(text[i + 1]) || text[i + 1] == Char('.')))
            return true;
    return false;
}

template <typename Char>
int BasicFilePath<Char>::Depth() const
{
    int count = 0;
    // For example "/a/b/" has separators at 0, 2 and 4; the last one is trailing, so the depth is
    // 2.
    for (std::size_t i = 0; i < m_path.size(); ++i)
        if (IsSep(m_path[i]) && i + 1 != m_path.size())
            ++count;
    return count;
}

template <typename Char>
typename BasicFilePath<Char>::String BasicFilePath<Char>::Prefix(int n) const
{
    // For example, in "/a/b/c" (depth 3) Prefix(2) gives "/" + "a/" + "b/" = "/a/b/"; n of 0 or
    // less gives only the drive and the leading separator.
    if (n >= Depth())
        return FullText();
    const Char sep = Separator();
    String result = m_drive;
    if (!m_path.empty() && IsSep(m_path[0]))
        result += sep;
    const auto parts = Components(m_path);
    for (int i = 0; i < n && i < static_cast<int>(parts.size()); ++i) {
        result += parts[static_cast<std::size_t>(i)];
        result += sep;
    }
    return result;
}

template <typename Char>
BasicFilePath<Char> BasicFilePath<Char>::Join(const BasicFilePath& other) const
{
    // An empty left side returns the other path unchanged, drive included. Otherwise one leading
    // separator of the right side is dropped, and a separator is added only when the left side
    // does not already end in one. "a/b" joined with "\c" gives "a/b/c". The joined text is parsed
    // again, so the drive is found anew.
    const String left = FullText();
    String right = other.FullText();
    if (left.empty())
        return other;
    if (right.empty())
        return *this;
    if (IsSep(right[0]))
        right.erase(0, 1);
    String joined = left;
    if (!IsSep(joined.back()))
        joined += FirstSeparator(m_path, other.m_path);
    joined += right;
    return BasicFilePath(joined);
}

template <typename Char>
void BasicFilePath<Char>::Append(const BasicFilePath& other)
{
    *this = Join(other);
}

template <typename Char>
bool BasicFilePath<Char>::Equals(const BasicFilePath& other) const
{
    // Every separator becomes "\" and one "\" is appended, so "a/b" equals "a\b\". An empty text
    // stays empty, and comparison is case-sensitive string equality.
    auto canonical = [](String text) {
        for (Char& c : text)
            if (IsSep(c))
                c = Char('\\');
        if (!text.empty() && text.back() != Char('\\'))
            text += Char('\\');
        return text;
    };
    return canonical(FullText()) == canonical(other.FullText());
}

template <typename Char>
void BasicFilePath<Char>::Normalise()
{
    // The separator is chosen from the path before any "~" or "." expansion.
    const Char sep = Separator();
    const bool leading = !m_path.empty() && IsSep(m_path.front());
    // Needs a size over 1, so a lone "/" counts only as leading.
    const bool trailing = m_path.size() > 1 && IsSep(m_path.back());
    std::vector<String> kept;
    const auto parts = Components(m_path);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const String& part = parts[i];
        // Expansion happens only for the first component of a path with no leading separator, so
        // "/~" stays as it is.
        if (i == 0 && !leading && part == FromUtf8<Char>("~")) {
            const char* home = std::getenv("HOME");
            kept.push_back(FromUtf8<Char>(home != nullptr ? home : ""));
        } else if (i == 0 && !leading && part == FromUtf8<Char>(".")) {
            kept.push_back(FromUtf8<Char>(CurrentFolder()));
        } else if (part == FromUtf8<Char>("..")) {
            // A ".." with nothing kept is dropped, so "../a" gives "a". An expanded "." folder is
            // one entry, so "./../x" removes the whole current folder and gives "x".
            if (!kept.empty())
                kept.pop_back();
        } else {
            kept.push_back(part);
        }
    }
    String rebuilt;
    if (leading)
        rebuilt += sep;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        // Skips the separator when the text so far already ends in one, as it can when an expanded
        // $HOME ends in "/".
        if (i > 0 && (rebuilt.empty() || !IsSep(rebuilt.back())))
            rebuilt += sep;
        rebuilt += kept[i];
    }
    if (trailing && !rebuilt.empty() && !IsSep(rebuilt.back()))
        rebuilt += sep;
    m_path = rebuilt;
}

template <typename Char>
typename BasicFilePath<Char>::String BasicFilePath<Char>::GetFullPath(const String& name) const
{
    // A name with a drive counts as absolute even without a separator after it.
    const bool nameHasDrive = name.size() >= 2 && name[1] == Char(':');
    const bool nameAbsolute = (!name.empty() && IsSep(name[0])) || nameHasDrive;

    String drive;
    String base;
    if (!nameAbsolute) {
        // A path with an extension is taken as a file and its folder is used, so "/w/p.nc" with
        // "b.nc" resolves to "/w/b.nc"; a path without one is used as the folder itself.
        const String folder = GetExtension().empty() ? FullText() : GetFolder();
        const BasicFilePath folderPath(folder);
        drive = folderPath.Drive();
        base = folderPath.Path();
        // Only a base with no drive and no leading separator is put after the current folder; a
        // drive with a relative base is left as it is.
        if (drive.empty() && (base.empty() || !IsSep(base[0]))) {
            const String current = FromUtf8<Char>(CurrentFolder());
            base = base.empty() ? current : current + Char('/') + base;
        }
    }
    const BasicFilePath namePath(name);
    if (nameAbsolute)
        drive = namePath.Drive();
    // Joining with "/" is enough, because Components splits on either separator.
    const String combined = nameAbsolute ? namePath.Path() : base + Char('/') + name;

    // The separator comes first from the base, then from the name; a base built from the current
    // folder brings in "/".
    const Char sep = FirstSeparator(base, namePath.Path());
    std::vector<String> kept;
    for (const String& part : Components(combined)) {
        if (part == FromUtf8<Char>("."))
            continue;
        if (part == FromUtf8<Char>("..")) {
            if (!kept.empty())
                kept.pop_back();
            continue;
        }
        kept.push_back(part);
    }
    String result = drive;
    // A separator always follows the drive, even when nothing is kept, so "C:x" resolves to "C:/x"
    // and ".." alone resolves to "/".
    result += sep;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i > 0)
            result += sep;
        result += kept[i];
    }
    // The limit counts characters, not bytes.
    if (result.size() > kFullPathMax)
        return String();
    return result;
}

template class BasicFilePath<char>;
template class BasicFilePath<wchar_t>;

} // namespace zekpp
