#pragma once
// Path values of the library: a path text split into an optional drive ("X:")
// and the rest, with the operations the post run uses to resolve the names of
// a chained second run. "\" and "/" both separate components; where a result
// needs a new separator it takes the first one the path already uses ("/" when
// it has none). Nothing here changes the process's current folder.
// CFilePath (narrow, UTF-8 paths) and CFilePathW (wide) are the two instances.

#include <cstddef>
#include <string>

namespace zekpp {

template <typename Char>
class BasicFilePath {
public:
    using String = std::basic_string<Char>;

    // Longest result of GetFullPath; a longer one gives an empty text.
    static constexpr std::size_t kFullPathMax = 500;

    BasicFilePath() = default;
    // Keeps the text; when it is longer than two characters and its second
    // character is a colon, the first two become the drive.
    explicit BasicFilePath(const String& text);
    BasicFilePath(const String& text, bool normalise);

    const String& Drive() const { return m_drive; }
    const String& Path() const { return m_path; }

    // Drive followed by path.
    String FullText() const;
    // The part after the last separator; one trailing separator is ignored,
    // except in a two-character path.
    String GetName() const;
    // GetName without the part from its last full stop on.
    String GetTitle() const;
    // The part of GetName after its last full stop, or empty.
    String GetExtension() const;
    // Drive and path up to and including the last separator before the name;
    // empty when there is none or the path is the root.
    String GetFolder() const;
    // True when the text contains ".\", "./" or "..".
    bool IsRelative() const;
    // Count of separators, not counting a trailing one.
    int Depth() const;
    // The drive and the first n components, each followed by a separator (a
    // leading separator kept); the full text when n is not less than Depth.
    String Prefix(int n) const;
    // This path, a separator and the other without its leading separator; an
    // empty side gives the other side.
    BasicFilePath Join(const BasicFilePath& other) const;
    void Append(const BasicFilePath& other);
    // Full texts compared with a trailing separator added where missing ("\"
    // and "/" count as the same); two empty paths are equal.
    bool Equals(const BasicFilePath& other) const;
    bool Differs(const BasicFilePath& other) const { return !Equals(other); }
    // Rebuilds the path from its components: a leading "~" becomes $HOME
    // (empty when unset), a leading "." the current folder, ".." removes the
    // component before it; a leading and a trailing separator are kept.
    void Normalise();
    // name made absolute against the folder of this path (this path itself
    // when it has no extension); a relative folder counts from the current
    // folder. "." and ".." are resolved. The current folder is never changed.
    String GetFullPath(const String& name) const;

private:
    Char Separator() const;

    String m_drive;
    String m_path;
};

extern template class BasicFilePath<char>;
extern template class BasicFilePath<wchar_t>;

} // namespace zekpp
