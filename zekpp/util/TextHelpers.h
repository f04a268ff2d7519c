#pragma once
// Small text helpers shared by the library: the name part of a path, replacing
// a placeholder tag in a file name, and narrow/wide conversion.
// Narrow texts are Windows-1252 bytes, as the definition and NC files hold them.

#include <cstddef>
#include <string>
#include <string_view>

namespace zekpp {

// Longest result of ReplaceTag / ReplaceTagW, in characters.
inline constexpr std::size_t kReplaceTagMax = 4095;

// The part after the last "\" or "/"; the whole text when there is none.
std::string PathNamePart(std::string_view path);
std::wstring PathNamePartW(std::wstring_view path);

// The text with the first occurrence of tag replaced by value, cut to
// kReplaceTagMax characters; the text itself when the tag does not occur
// (or is empty).
std::string ReplaceTag(std::string_view text, std::string_view tag, std::string_view value);
std::wstring ReplaceTagW(std::wstring_view text, std::wstring_view tag, std::wstring_view value);

// Windows-1252 <-> wide text. A wide character the code page cannot hold
// becomes "?".
std::wstring AnsiToWide(std::string_view text);
std::string WideToAnsi(std::wstring_view text);

// The same into a caller's buffer of the given capacity (terminating NUL
// included): -1 when the result does not fit (the buffer then holds an empty
// text when capacity > 0), else the number of characters written.
int AnsiToWide(wchar_t* buffer, std::size_t capacity, std::string_view text);
int WideToAnsi(char* buffer, std::size_t capacity, std::wstring_view text);

} // namespace zekpp
