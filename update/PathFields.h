#pragma once
// Text helpers of the update protocol: list fields, server paths with "\" separators,
// and the encodings of addresses. Texts are Windows-1252 bytes.

#include <string>
#include <vector>

namespace update {

struct Fields {
    std::string first, second, third;
};

// Splits at the separator into up to three fields: "a|b|c" -> a, b, c; "NIL|0|" -> NIL, 0, "";
// a text without the separator gives three empty fields.
Fields SplitFields(const std::string& text, char separator);

// Appends "\" unless the text already ends with one (an empty text becomes "\").
std::string AddTrailingBackslash(const std::string& text);

// Removes one trailing "\".
std::string StripTrailingBackslash(const std::string& text);

// Cleans a "\"-separated path against a base folder: empty and "." components are
// skipped, ".." removes the last component; a path holding ":" comes back unchanged.
std::string ResolveRelativePath(const std::string& base, const std::string& path);

// The server's own encoding of a path in "get.php?f=": only % ! ' ( ) ; @ $ , [ ] # & +
// are escaped, as lower-case hexadecimal.
std::string UrlEncode(const std::string& text);

// Standard percent-encoding of a query value: everything but A-Z a-z 0-9 - . _ ~.
std::string PercentEncode(const std::string& text);

// The text without leading and trailing blanks (space, tab, CR, LF).
std::string TrimText(const std::string& text);

// Lines of a text file: split at LF, a CR before it removed; a final line end adds no line.
std::vector<std::string> SplitLines(const std::string& text);

// Lower-case of ASCII letters only.
std::string LowerAscii(std::string text);

// Case-insensitive (ASCII) equality.
bool EqualsNoCase(const std::string& a, const std::string& b);

} // namespace update
