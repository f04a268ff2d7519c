#include "platform/TextCodec.h"

#include "TestTempDir.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace std::string_literals;

TEST(TextCodec, Cp1252TableOfTheHighBytes)
{
    // Bytes 0x80..0x9F as Windows maps them; the five undefined ones keep their value.
    const wchar_t expected[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    for (int b = 0x80; b < 0xA0; ++b) {
        const std::wstring wide = cp1252ToWide(std::string(1, static_cast<char>(b)));
        ASSERT_EQ(wide.size(), 1u);
        EXPECT_EQ(wide[0], expected[b - 0x80]) << "byte " << b;
    }
    EXPECT_EQ(cp1252ToWide("A\xA0\xC5\xFF"), std::wstring(L"A\u00A0\u00C5\u00FF"));
}

TEST(TextCodec, Cp1252RoundTripsEveryByte)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const std::wstring wide = cp1252ToWide(all);
    ASSERT_EQ(wide.size(), 256u);
    EXPECT_EQ(wideToCp1252(wide), all);
}

TEST(TextCodec, Cp1252ReplacesWhatItCannotHold)
{
    // U+0080 has no byte (0x80 is the euro sign); U+4E2D and U+1F600 are far outside.
    EXPECT_EQ(wideToCp1252(L"a\u0080b\u4E2D\U0001F600\u20AC"), "a?b??\x80");
    EXPECT_EQ(wideToCp1252(L"x\u4E2D", '_'), "x_");
    EXPECT_TRUE(isCp1252Representable(L'\u0178'));
    EXPECT_FALSE(isCp1252Representable(L'\u0100'));
}

TEST(TextCodec, Utf8DecodesValidAndReplacesInvalid)
{
    struct Case {
        std::string bytes;
        std::wstring wide;
    };
    const Case cases[] = {
        {"plain", L"plain"},
        {"\xC3\x85ngstr\xC3\xB6m", L"\u00C5ngstr\u00F6m"},
        {"\xE2\x82\xAC", L"\u20AC"},
        {"\xF0\x9F\x98\x80", L"\U0001F600"},
        {"\xC3", L"\uFFFD"},                         // cut short at the end
        {"\xE2\x82" "A", L"\uFFFD" "A"},             // cut short before a plain byte
        {"\x80" "x", L"\uFFFD" "x"},                 // stray continuation byte
        {"\xC0\xAF", L"\uFFFD\uFFFD"},               // overlong lead byte
        {"\xE0\x80\xAF", L"\uFFFD"},                 // overlong three-byte form
        {"\xED\xA0\x80", L"\uFFFD"},                 // surrogate code point
        {"\xF4\x90\x80\x80", L"\uFFFD"},             // above U+10FFFF
        {"\xFF\xFE", L"\uFFFD\uFFFD"},
        {("a\0b"s), std::wstring(L"a\0b", 3)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf8ToWide(c.bytes), c.wide) << c.bytes;
}

TEST(TextCodec, Utf8EncodesAndRoundTrips)
{
    const std::wstring text = L"A\u00C5\u20AC\U0001F600\u07FF\uFFFF";
    EXPECT_EQ(wideToUtf8(text), "A\xC3\x85\xE2\x82\xAC\xF0\x9F\x98\x80\xDF\xBF\xEF\xBF\xBF");
    EXPECT_EQ(utf8ToWide(wideToUtf8(text)), text);
    // A lone surrogate and a value past the Unicode range are no characters.
    std::wstring bad;
    bad += static_cast<wchar_t>(0xD800);
    bad += static_cast<wchar_t>(0x110000);
    EXPECT_EQ(wideToUtf8(bad), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

// Names that earlier writers stored as UTF-8 where Windows-1252 belongs are
// told from Windows-1252 text by their valid multi-byte sequences; the same
// strict check tells a store's UTF-8 text from damage.
TEST(TextCodec, Utf8FormTellsUtf8FromWindows1252AndDamage)
{
    using F = Utf8Form;
    const struct {
        std::string bytes;
        Utf8Form form;
    } cases[] = {
        {"Skylt-\xC3\x85\xC3\x84\xC3\x96.fnt", F::BeyondAscii}, // Skylt-ÅÄÖ.fnt in UTF-8
        {"\xD0\x97\xD0\xBD\xD0\xB0\xD0\xBA", F::BeyondAscii},   // Cyrillic
        {"\xF0\x9F\x98\x80 \xEF\xBF\xBD", F::BeyondAscii},      // four bytes; U+FFFD itself is text
        {"Skylt-\xC5\xC4\xD6.fnt", F::Invalid},                  // the same in Windows-1252
        {"Plain.fnt", F::Ascii},                                 // ASCII reads alike either way
        {"", F::Ascii},
        {"\xC3", F::Invalid},                                    // cut short
        {"\xC0\xAF", F::Invalid},                                // overlong
        {"\xE0\x80\xAF", F::Invalid},                            // overlong in three bytes
        {"\xED\xA0\x80", F::Invalid},                            // a surrogate
        {"\xF4\x90\x80\x80", F::Invalid},                        // beyond U+10FFFF
        {"\x80", F::Invalid},                                    // a continuation byte alone
        {"a\0b"s, F::Invalid},                                   // NUL: UTF-16 or damage, no text
        {"\xC3\xA5\0"s, F::Invalid},
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf8Form(c.bytes), c.form) << c.bytes;
}

// The forms of a settings file as other programs leave them, decoded to
// UTF-8 with the form a rewrite gives them; damaged forms are refused.
TEST(TextCodec, DecodeTextFileGoldenForms)
{
    const struct {
        const char* name;
        std::string bytes;
        bool ok;
        std::string utf8;
        bool utf16;
    } cases[] = {
        {"UTF-16LE with the mark", "\xFF\xFE" "A\0\xC5\0\xAC\x20\x3D\xD8\x00\xDE"s, true,
         "A\xC3\x85\xE2\x82\xAC\xF0\x9F\x98\x80", true},
        {"UTF-16LE without the mark", "[\0S\0]\0\r\0\n\0"s, true, "[S]\r\n", true},
        {"the mark alone", "\xFF\xFE", true, "", true},
        {"UTF-8 with the mark", "\xEF\xBB\xBFx=\xC3\xA5", true, "x=\xC3\xA5", true},
        {"UTF-8 without the mark", "Spr\xC3\xA5k", true, "Spr\xC3\xA5k", true},
        {"ASCII", "[S]\r\nK=1\r\n", true, "[S]\r\nK=1\r\n", false},
        {"empty", "", true, "", false},
        {"Windows-1252", "Spr\xE5k \x80\x81\x9F", true, "Spr\xC3\xA5k \xE2\x82\xAC\xC2\x81\xC5\xB8", false},
        {"UTF-16LE with an odd last byte", "\xFF\xFE" "A\0B"s, false, "", true},
        {"UTF-16LE with a lone high surrogate", "\xFF\xFE" "A\0\x3D\xD8"s, false, "", true},
        {"UTF-16LE with a lone low surrogate", "\xFF\xFE\x00\xDE" "A\0"s, false, "", true},
        {"UTF-16LE holding a NUL character", "\xFF\xFE" "A\0\0\0"s, false, "", true},
        {"UTF-32LE", "\xFF\xFE\0\0A\0\0\0"s, false, "", true},
        {"UTF-16BE without a mark", "\0[\0S\0]"s, false, "", true},
        {"UTF-8 with the mark and a broken sequence", "\xEF\xBB\xBF\xC3(", false, "", true},
        {"UTF-8 with the mark and a NUL", "\xEF\xBB\xBF" "a\0"s, false, "", true},
        {"Windows-1252 with a stray NUL", "abcdefg\0h"s, false, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        bool utf16 = false;
        ASSERT_EQ(decodeTextFile(std::string(c.bytes), text, utf16), c.ok);
        if (c.ok) {
            EXPECT_EQ(text, c.utf8);
        }
        EXPECT_EQ(utf16, c.utf16);
    }
}

// A writer's UTF-8 text goes straight to the file's form, read as
// utf8ToWide reads it: a cut-short sequence is one U+FFFD.
TEST(TextCodec, Utf8AppendedAsUtf16leOrWindows1252)
{
    const std::string text = "A\xC3\x85\xE2\x82\xAC\xC5\x92\xE2\x80\x94\xF0\x9F\x98\x80\xC3";
    std::string out = "head";
    appendUtf8AsUtf16le(out, text);
    EXPECT_EQ(out, "head" "A\0\xC5\0\xAC\x20\x52\x01\x14\x20\x3D\xD8\x00\xDE\xFD\xFF"s);
    out = "head";
    appendUtf8AsCp1252(out, text);
    EXPECT_EQ(out, "headA\xC5\x80\x8C\x97??");
}

TEST(TextCodec, Utf16SurrogatePairsAndDamage)
{
    EXPECT_EQ(wideToUtf16le(L"A\u00C5\U0001F600"), ("A\0\xC5\0\x3D\xD8\x00\xDE"s));
    EXPECT_EQ(utf16leToWide(("A\0\x3D\xD8\x00\xDE"s)), L"A\U0001F600");
    // A high surrogate followed by a plain unit, a lone low surrogate, an odd trailing byte.
    EXPECT_EQ(utf16leToWide(("\x3D\xD8" "B\0" "\x00\xDE" "C"s)), L"\uFFFD" "B" "\uFFFD\uFFFD");
}

TEST(TextCodec, Utf16FileHasByteOrderMark)
{
    test::TempDir dir;
    const std::string path = dir.file("t.txt");
    ASSERT_TRUE(writeUtf16File(path, L"\u00C5\r\n\U0001F600"));
    std::string bytes;
    ASSERT_TRUE(readFileBytes(path, bytes));
    EXPECT_EQ(bytes, ("\xFF\xFE\xC5\0\r\0\n\0\x3D\xD8\x00\xDE"s));
    std::wstring back;
    ASSERT_TRUE(readUtf16File(path, back));
    EXPECT_EQ(back, L"\u00C5\r\n\U0001F600");
    EXPECT_FALSE(readUtf16File(dir.file("missing.txt"), back));
}

TEST(TextCodec, FoldCaseCoversWindows1252Letters)
{
    EXPECT_TRUE(equalsNoCase(L"\u00C5SA \u0160\u0152\u017D\u0178", L"\u00E5sa \u0161\u0153\u017E\u00FF"));
    EXPECT_FALSE(equalsNoCase(L"\u00D7", L"\u00F7")); // multiplication and division signs are no pair
    EXPECT_FALSE(equalsNoCase(L"ab", L"abc"));
}
