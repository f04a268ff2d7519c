// DOS case folding, line reading, name parts, tags and narrow/wide conversion.

#include "zekpp/util/DosCase.h"
#include "zekpp/util/TextHelpers.h"
#include "zekpp/util/TextReader.h"

#include <gtest/gtest.h>

namespace zekpp {
namespace {

// Each pair is checked in both directions, and each letter must also pass unchanged through the
// conversion toward its own case.
TEST(DosCaseTest, FoldsAsciiAndTheDosLetters)
{
    const int pairs[][2] = {{'a', 'A'}, {'z', 'Z'}, {129, 154}, {132, 142}, {134, 143},
                            {145, 146}, {148, 153}, {155, 157}};
    for (const auto& p : pairs) {
        EXPECT_EQ(ToUpperDos(p[0]), p[1]) << p[0];
        EXPECT_EQ(ToLowerDos(p[1]), p[0]) << p[1];
        EXPECT_EQ(ToUpperDos(p[1]), p[1]) << p[1];
        EXPECT_EQ(ToLowerDos(p[0]), p[0]) << p[0];
    }
    // Codes outside the table, a digit, punctuation, 0, 255 and -1 (EOF) must come back unchanged.
    for (int c : {228, 196, int('1'), int(':'), 0, 255, -1})
        EXPECT_EQ(ToUpperDos(c), c) << c;
}

TEST(TextReaderTest, DropsCarriageReturnsBeforeLineFeedsOnly)
{
    // Only the CR before the LF is dropped; the lone CR in the middle and the final CR remain.
    TextReader reader(std::string_view("a\r\nb\rc\r", 7));
    std::string text;
    for (int c = reader.Get(); c != TextReader::kEnd; c = reader.Get())
        text += static_cast<char>(c);
    EXPECT_EQ(text, "a\nb\rc\r");
}

TEST(TextReaderTest, ReadTextLineStopsAtTheLimit)
{
    // The first read takes 79 of the 100 characters (n - 1), and the second takes the other 21 and
    // consumes the line end. The third read gets the empty line, and "last" ends at the end of the
    // text.
    TextReader reader(std::string(100, 'x') + "\n\nlast");
    std::string line;
    ReadTextLine(line, 80, reader);
    EXPECT_EQ(line, std::string(79, 'x'));
    ReadTextLine(line, 80, reader);
    EXPECT_EQ(line, std::string(21, 'x'));
    ReadTextLine(line, 80, reader);
    EXPECT_EQ(line, "");
    ReadTextLine(line, 80, reader);
    EXPECT_EQ(line, "last");
    EXPECT_TRUE(reader.AtEnd());
}

TEST(TextHelpersTest, PathNamePartWithBothSeparators)
{
    // Both separators count, so "a\b/c" gives "c", and a trailing separator gives an empty name.
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\a\\b\\c.nc", "c.nc"}, {"/a/b/c.nc", "c.nc"}, {"a\\b/c", "c"},
        {"c.nc", "c.nc"},           {"a\\", ""},          {"", ""},
    };
    for (const auto& [path, name] : cases) {
        EXPECT_EQ(PathNamePart(path), name) << path;
        EXPECT_EQ(PathNamePartW(AnsiToWide(path)), AnsiToWide(name)) << path;
    }
}

TEST(TextHelpersTest, ReplaceTag)
{
    EXPECT_EQ(ReplaceTag("[PpFileTitle]_b.fgf", "[PpFileTitle]", "part"), "part_b.fgf");
    // Only the first occurrence is replaced.
    EXPECT_EQ(ReplaceTag("x[T]y[T]", "[T]", "1"), "x1y[T]");
    EXPECT_EQ(ReplaceTag("plain.fgf", "[PpFileTitle]", "part"), "plain.fgf");
    EXPECT_EQ(ReplaceTag("abc", "", "z"), "abc");
    // The tag does not occur, yet the 5000 characters are still cut to kReplaceTagMax.
    EXPECT_EQ(ReplaceTag(std::string(5000, 'a'), "b", "c").size(), kReplaceTagMax);
    EXPECT_EQ(ReplaceTagW(L"[NcFileTitle]_2.nc", L"[NcFileTitle]", L"part"), L"part_2.nc");
}

TEST(TextHelpersTest, AnsiWideConversionIntoBuffers)
{
    EXPECT_EQ(AnsiToWide("\xE4\x80"), std::wstring(L"\u00E4\u20AC"));
    // U+4E00 has no Windows-1252 byte, so it becomes "?".
    EXPECT_EQ(WideToAnsi(L"\u00E4\u20AC\u4E00"), "\xE4\x80?");

    wchar_t wide[4];
    // A capacity of 4 holds three characters and the NUL; "abcd" needs 5, so the call gives -1 and
    // leaves an empty text.
    EXPECT_EQ(AnsiToWide(wide, 4, "abc"), 3);
    EXPECT_EQ(std::wstring(wide), L"abc");
    EXPECT_EQ(AnsiToWide(wide, 4, "abcd"), -1);
    EXPECT_EQ(wide[0], L'\0');

    char narrow[3];
    // The converted character takes one byte, so "ök" plus the NUL fits in 3, while "abc" needs 4.
    EXPECT_EQ(WideToAnsi(narrow, 3, L"\u00F6k"), 2);
    EXPECT_EQ(std::string(narrow), "\xF6k");
    EXPECT_EQ(WideToAnsi(narrow, 3, L"abc"), -1);
    // A null buffer gives -1 even for an empty text.
    EXPECT_EQ(WideToAnsi(nullptr, 0, L""), -1);
}

} // namespace
} // namespace zekpp
