#pragma once
// Text conversions at the edges of the program: Windows-1252 bytes, UTF-8 and
// UTF-16LE files with a byte-order mark, all to and from std::wstring
// (wchar_t holds one code point here).

#include "platform/FileRead.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Windows-1252 bytes to wide text. Every byte maps to one character; the five
// bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to
// U+0081, U+008D, U+008F, U+0090, U+009D as Windows does.
std::wstring cp1252ToWide(std::string_view bytes);

// Wide text to Windows-1252 bytes; a character the code page cannot hold
// becomes the replacement byte.
std::string wideToCp1252(std::wstring_view text, char replacement = '?');

// True when the character has a Windows-1252 byte (see cp1252ToWide).
bool isCp1252Representable(wchar_t ch);

// UTF-8 to wide text; every invalid sequence (bad lead byte, truncated or
// overlong sequence, surrogate code point, value above U+10FFFF) becomes U+FFFD.
std::wstring utf8ToWide(std::string_view bytes);

// Wide text to UTF-8; a character that is no Unicode scalar value (a lone
// surrogate, a value above U+10FFFF) becomes U+FFFD.
std::string wideToUtf8(std::wstring_view text);

// UTF-8 text, read as utf8ToWide reads it, appended to out as UTF-16LE
// (without byte-order mark) or as Windows-1252 bytes (a character the code
// page cannot hold becomes the replacement byte), with no wide text between.
void appendUtf8AsUtf16le(std::string& out, std::string_view utf8);
void appendUtf8AsCp1252(std::string& out, std::string_view utf8, char replacement = '?');

// What bytes are as UTF-8 text. Invalid: a broken, cut-short or overlong
// sequence, a surrogate, a value above U+10FFFF, or a NUL byte (which no text
// of ours holds). Ascii: valid, every byte below 0x80. BeyondAscii: valid with
// a multi-byte sequence: text written as UTF-8 where Windows-1252 text (whose
// letters beyond ASCII almost never form valid sequences) was expected.
enum class Utf8Form { Invalid, Ascii, BeyondAscii };
Utf8Form utf8Form(std::string_view bytes);

// UTF-16LE bytes (without byte-order mark) to wide text; surrogate pairs are
// joined, a lone surrogate or an odd trailing byte becomes U+FFFD.
std::wstring utf16leToWide(std::string_view bytes);

// The text of a file that other programs may have left in any of the forms
// of an INI file, as UTF-8, and whether a rewrite gives it the UTF-16LE form.
// The mark FF FE opens UTF-16LE; UTF-16LE without the mark is told by its NUL
// bytes (at the odd places, from ASCII names and numbers); the mark EF BB BF
// opens UTF-8; narrow text that is UTF-8 with a character beyond ASCII is
// UTF-8; other narrow text is Windows-1252 (rewritten as it is). False for
// bytes in no form taken without loss: UTF-16LE with a lone surrogate, an odd
// last byte or a NUL character (UTF-16BE and UTF-32 read so), UTF-8 after its
// mark that is not, and narrow text with a NUL byte.
// The bytes are taken: text that is already UTF-8 moves without a copy.
bool decodeTextFile(std::string&& bytes, std::string& utf8, bool& rewriteAsUtf16);

// Wide text to UTF-16LE bytes (without byte-order mark); characters above
// U+FFFF become surrogate pairs, invalid values U+FFFD.
std::string wideToUtf16le(std::wstring_view text);

// The two bytes FF FE that open a UTF-16LE file.
inline constexpr std::string_view kUtf16leBom{"\xFF\xFE", 2};

// True when the bytes begin with the UTF-16LE byte-order mark.
bool hasUtf16leBom(std::string_view bytes);

// Whole-file helpers; paths are UTF-8. They return false on any I/O error
// (readFileBytes: platform/FileRead.h).
bool writeFileBytes(const std::string& path, std::string_view bytes);

// Reads a UTF-16LE text file. A leading byte-order mark is dropped; a file
// without one is still read as UTF-16LE.
bool readUtf16File(const std::string& path, std::wstring& text);

// Writes the text as UTF-16LE with a leading byte-order mark (replacing the file).
bool writeUtf16File(const std::string& path, std::wstring_view text);

// Writes the bytes to a new file in the same folder and renames it over the
// path, so readers see the old or the new contents, never a half-written file.
// The replaced file keeps its permissions; a symbolic link at the path is
// written through, its final target replaced and the link kept (see
// ReplacingFile).
bool replaceFileAtomically(const std::string& path, std::string_view bytes);

// The same, false with the reason (Link, NotRegular or Write); nothing is
// replaced then. For the stores, whose callers tell the reason.
bool replaceStoreFile(const std::string& path, std::string_view bytes, FileError* why = nullptr);

// Case folding used for names (INI sections and keys, registry keys): the
// letters of Windows-1252, Latin-1, Latin Extended-A, Greek and Cyrillic.
wchar_t foldCase(wchar_t ch);
bool equalsNoCase(std::wstring_view a, std::wstring_view b);
// A name as equalsNoCase sees it: two names are equal without regard to case
// exactly when their folded texts are equal, so the folded text keys a hash table.
std::wstring foldedName(std::wstring_view name);

} // namespace platform
