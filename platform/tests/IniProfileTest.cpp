#include "platform/IniProfile.h"
#include "platform/ProfileCache.h"
#include "platform/ReplacingFile.h"
#include "platform/TextCodec.h"

#include "StoreBound.h"
#include "TestTempDir.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

using namespace platform;
using namespace std::string_literals;

namespace {

// The reading table's file, written by hand with mixed line ends. The key Xkey
// begins with the byte C5 (Å), the value of Euro is the byte 80 (€).
const std::string kNarrowFile =
    "; settings\r\n"
    "[Main]\r\n"
    "  Name = \"Quoted Value\"  \r\n"
    "name=second\r\n"
    "Single='one'\r\n"
    "Lone=\"open\r\n"
    "Empty=\r\n"
    "NoEquals\r\n"
    "; Hidden=comment\r\n"
    "Spaced = a  b \t\r\n"
    "\r\n"
    "[ main ]\n"
    "Other=from the second section\n"
    "[Numbers]\n"
    "Plain=42\n"
    "Trail=12abc\n"
    "Neg= -5\n"
    "Plus=+7\n"
    "Word=abc\n"
    "Quoted=\"8\"\n"
    "Blank=\n"
    "Huge=10000000000000000000000000000000000000000\n"
    "HugeNeg=-2147483649\n"
    "[\xC5ngstr\xF6m]\n"
    "\xC5key=\xC5\n"
    "Euro=\x80\n"
    "[Unit [mm]]\n"
    "ENG=Unit\n";

// The same file as UTF-16LE with a byte-order mark: each Windows-1252 byte
// of the text above is one UTF-16 unit except 0x80, which becomes U+20AC.
std::string asUtf16(const std::string& narrowText, bool mark = true)
{
    std::string out = mark ? std::string("\xFF\xFE", 2) : std::string();
    for (char c : narrowText) {
        if (c == '\x80') {
            out += '\xAC';
            out += '\x20';
        } else {
            out += c;
            out += '\0';
        }
    }
    return out;
}

// The same file as UTF-8 with the mark EF BB BF: 0x80 is E2 82 AC, the other
// bytes above 0x7F (Latin-1 letters here) two bytes each.
std::string asUtf8(const std::string& narrowText)
{
    std::string out("\xEF\xBB\xBF");
    for (char c : narrowText) {
        const auto b = static_cast<unsigned char>(c);
        if (b == 0x80) {
            out += "\xE2\x82\xAC";
        } else if (b > 0x7F) {
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        } else {
            out += c;
        }
    }
    return out;
}

// The forms a file of the reading table is stored in: the two that Windows
// writes, and the three that other editors leave.
enum class Form { Narrow, Utf16, Utf16WithoutMark, Utf8WithMark, Utf8WithoutMark };

std::string inForm(const std::string& narrowText, Form form)
{
    switch (form) {
    case Form::Narrow:
        return narrowText;
    case Form::Utf16:
        return asUtf16(narrowText);
    case Form::Utf16WithoutMark:
        return asUtf16(narrowText, false);
    case Form::Utf8WithMark:
        return asUtf8(narrowText);
    case Form::Utf8WithoutMark:
        return asUtf8(narrowText).substr(3);
    }
    return {};
}

struct ReadCase {
    const char* section;
    const char* key;
    const char* def;
    std::size_t size;
    const char* expected;
};

const ReadCase kReads[] = {
    {"Main", "Name", "d", 255, "Quoted Value"},         // blanks trimmed, quotes stripped
    {"MAIN", "NAME", "d", 255, "Quoted Value"},         // names match without case, first key wins
    {" Main ", " name ", "d", 255, "Quoted Value"},     // blanks around the asked names do not count
    {"Main", "Single", "d", 255, "one"},                // single quotes too
    {"Main", "Lone", "d", 255, "\"open"},               // a lone quote stays
    {"Main", "Empty", "dflt", 255, ""},                 // an empty value is a value
    {"Main", "", "dflt", 255, ""},                      // an empty key name finds nothing
    {"Main", "NoEquals", "dflt", 255, "dflt"},          // a line without '=' has no value
    {"Main", "; Hidden", "dflt", 255, "dflt"},          // comments are no keys
    {"Main", "Spaced", "d", 255, "a  b"},               // inner blanks kept
    {"Main", "Other", "dflt", 255, "dflt"},             // only the first [main] counts
    {"Main", "Missing", "dflt  ", 255, "dflt"},         // trailing blanks of the default dropped
    {"Nowhere", "Name", "dflt", 255, "dflt"},           // missing section
    {"Main", "Name", "d", 6, "Quote"},                  // the buffer cuts: size 6 gives 5 characters
    {"Main", "Name", "d", 1, ""},
    {"Main", "Missing", "default", 4, "def"},           // the default is cut too
    {"\xE5NGSTR\xD6M", "\xE5KEY", "d", 255, "\xC5"},    // Windows-1252 letters match without case
    {"\xC5ngstr\xF6m", "euro", "d", 255, "\x80"},
    {"unit [MM]", "eng", "d", 255, "Unit"},             // the name runs to the last ']'
};

class IniProfileRead : public ::testing::TestWithParam<Form> {
protected:
    void SetUp() override
    {
        path = dir.file("table.ini");
        ASSERT_TRUE(writeFileBytes(path, inForm(kNarrowFile, GetParam())));
    }
    test::TempDir dir;
    std::string path;
};

} // namespace

TEST_P(IniProfileRead, StringTableBothApis)
{
    for (const ReadCase& c : kReads) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(getProfileString(c.section, c.key, c.def, path, c.size), c.expected);
        EXPECT_EQ(getProfileString(cp1252ToWide(c.section), cp1252ToWide(c.key), cp1252ToWide(c.def), path, c.size),
                  cp1252ToWide(c.expected));
    }
}

// A snapshot of a section answers every read as the profile functions do.
TEST_P(IniProfileRead, SnapshotAnswersAsTheProfileFunctions)
{
    std::map<std::string, ProfileSectionSnapshot> snapshots;
    for (const ReadCase& c : kReads) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        auto it = snapshots.try_emplace(c.section, cp1252ToWide(c.section), path).first;
        EXPECT_EQ(it->second.getString(cp1252ToWide(c.key), cp1252ToWide(c.def), c.size), cp1252ToWide(c.expected));
    }
    const ProfileSectionSnapshot main(L"main", path);
    EXPECT_EQ(main.keys(), (std::vector<std::wstring_view>{L"Name", L"name", L"Single", L"Lone", L"Empty",
                                                           L"NoEquals", L"Spaced"}));
    EXPECT_TRUE(ProfileSectionSnapshot(L"S", dir.file("none.ini")).keys().empty());
}

TEST_P(IniProfileRead, ValueLongerThanTheBufferIsCutTo254)
{
    const std::string longValue(300, 'x');
    ASSERT_TRUE(writeProfileString("Main", "Long", longValue, path));
    EXPECT_EQ(getProfileString("Main", "Long", "", path), std::string(254, 'x'));
    EXPECT_EQ(getProfileString(L"Main", L"Long", L"", path), std::wstring(254, L'x'));
    EXPECT_EQ(getProfileString("Main", "Long", "", path, 1000), longValue);
}

TEST_P(IniProfileRead, IntTable)
{
    const struct {
        const char* key;
        int expected;
    } cases[] = {{"Plain", 42}, {"Trail", 12}, {"Neg", -5}, {"Plus", 7}, {"Word", 0},
                 {"Quoted", 8}, {"Blank", 99}, {"Missing", 99},
                 {"Huge", 99}, {"HugeNeg", 99}}; // beyond the int range: damaged, as missing
    for (const auto& c : cases) {
        EXPECT_EQ(getProfileInt("numbers", c.key, 99, path), c.expected) << c.key;
        EXPECT_EQ(getProfileInt(L"numbers", cp1252ToWide(c.key), 99, path), c.expected) << c.key;
    }
}

TEST_P(IniProfileRead, SectionLinesAndNames)
{
    const std::vector<std::string> expected = {"Name=\"Quoted Value\"", "name=second", "Single='one'", "Lone=\"open",
                                               "Empty=", "NoEquals", "Spaced=a  b"};
    EXPECT_EQ(getProfileSection("main", path), expected);
    EXPECT_EQ(getProfileSection(L"main", path).size(), expected.size());
    // A buffer of 30: "Name=\"Quoted Value\"" takes 20, "name=second" 12 does not
    // fit the 9 left before the closing terminator and is cut to 8 characters.
    EXPECT_EQ(getProfileSection("main", path, 30), (std::vector<std::string>{"Name=\"Quoted Value\"", "name=sec"}));
    EXPECT_TRUE(getProfileSection("nowhere", path).empty());

    EXPECT_EQ(getProfileSectionNames(path), (std::vector<std::string>{"Main", "main", "Numbers", "\xC5ngstr\xF6m", "Unit [mm]"}));
    EXPECT_EQ(getProfileSectionNamesW(path)[3], L"\u00C5ngstr\u00F6m");
    EXPECT_EQ(getProfileKeys("NUMBERS", path),
              (std::vector<std::string>{"Plain", "Trail", "Neg", "Plus", "Word", "Quoted", "Blank", "Huge", "HugeNeg"}));
}

std::string formName(const ::testing::TestParamInfo<Form>& info)
{
    const char* const names[] = {"Narrow", "Utf16", "Utf16WithoutMark", "Utf8WithMark", "Utf8WithoutMark"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Encodings, IniProfileRead,
                         ::testing::Values(Form::Narrow, Form::Utf16, Form::Utf16WithoutMark, Form::Utf8WithMark,
                                           Form::Utf8WithoutMark),
                         formName);

// A file in a form that Windows does not write is written back in the wide
// writer's form, whichever writer changes it: UTF-16LE with the mark, CRLF.
TEST(IniProfile, FilesOfOtherEditorsAreWrittenBackAsUtf16WithTheMark)
{
    test::TempDir dir;
    const std::string text = "[LAST_USED_VALUES]\r\nLanguage=SVE\r\nComment=\xC5\x80\r\n";
    const std::string expected = asUtf16(text + "Param.ToolNr=2\r\n");
    for (const Form form : {Form::Utf16WithoutMark, Form::Utf8WithMark, Form::Utf8WithoutMark}) {
        for (const bool wide : {true, false}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(form)) + (wide ? " wide" : " narrow"));
            const std::string path = dir.file("settingsW.ini");
            ASSERT_TRUE(writeFileBytes(path, inForm(text, form)));
            EXPECT_TRUE(profileFileReadable(path));
            if (wide)
                ASSERT_TRUE(writeProfileString(L"last_used_values", L"Param.ToolNr", L"2", path));
            else
                ASSERT_TRUE(writeProfileString("last_used_values", "Param.ToolNr", "2", path));
            std::string b;
            ASSERT_TRUE(readFileBytes(path, b));
            EXPECT_EQ(b, expected);
        }
    }
    // A file whose lines end in LF alone gets CRLF, never a CR before each 0A 00 byte pair.
    const std::string path = dir.file("lf.ini");
    ASSERT_TRUE(writeFileBytes(path, asUtf16("[LAST_USED_VALUES]\nLanguage=SVE\n", false)));
    ASSERT_TRUE(rewriteProfileSection(L"LAST_USED_VALUES", nullptr, {{L"Param.ToolNr", L"2"}}, path));
    std::string b;
    ASSERT_TRUE(readFileBytes(path, b));
    EXPECT_EQ(b, asUtf16("[LAST_USED_VALUES]\r\nLanguage=SVE\r\nParam.ToolNr=2\r\n"));
}

// Bytes that are no text in a form the reader knows give nothing to a read,
// and no write touches them.
TEST(IniProfile, UnreadableFileIsLeftAsFound)
{
    test::TempDir dir;
    const std::string line = "[LAST_USED_VALUES]\r\nLanguage=SVE\r\n";
    std::string utf16be("\xFE\xFF", 2);
    std::string utf32("\xFF\xFE\0\0", 4);
    for (const char c : line) {
        utf16be += std::string(1, '\0') + c;
        utf32 += std::string(1, c) + std::string(3, '\0');
    }
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"UTF-16BE with its mark", utf16be},
        {"UTF-16BE without a mark", utf16be.substr(2)},
        {"UTF-32LE with its mark", utf32},
        {"UTF-16LE with an odd last byte", asUtf16(line) + "x"},
        {"UTF-16LE with a lone surrogate", asUtf16(line) + "\x00\xD8"s},
        {"UTF-16LE holding a NUL character", asUtf16(line) + "\0\0"s},
        {"UTF-8 with a broken sequence", asUtf8(line) + "\xC3("},
        {"Windows-1252 text with a NUL byte", line + "x\0"s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("settingsW.ini");
        ASSERT_TRUE(writeFileBytes(path, c.bytes));
        EXPECT_FALSE(profileFileReadable(path));
        EXPECT_EQ(getProfileString(L"LAST_USED_VALUES", L"Language", L"none", path), L"none");
        EXPECT_TRUE(getProfileSection("LAST_USED_VALUES", path).empty());
        EXPECT_TRUE(ProfileSectionSnapshot(L"LAST_USED_VALUES", path).keys().empty());
        EXPECT_FALSE(writeProfileString(L"LAST_USED_VALUES", L"Language", L"ENG", path));
        EXPECT_FALSE(writeProfileString("LAST_USED_VALUES", "Language", "ENG", path));
        EXPECT_FALSE(deleteProfileSection("LAST_USED_VALUES", path));
        EXPECT_FALSE(rewriteProfileSection(L"LAST_USED_VALUES", nullptr, {{L"Language", L"ENG"}}, path));
        std::string b;
        ASSERT_TRUE(readFileBytes(path, b));
        EXPECT_EQ(b, c.bytes);
    }
    // A folder where the file should be cannot be read either; a missing file can.
    std::filesystem::create_directory(dir.file("folder.ini"));
    EXPECT_FALSE(profileFileReadable(dir.file("folder.ini")));
    EXPECT_TRUE(profileFileReadable(dir.file("missing.ini")));
}

// Each form a settings file comes in reads its letters as written, and a
// write of another key leaves them reading the same: UTF-8 without the mark
// is told from Windows-1252 by its sequences, and a narrow file whose written
// bytes would read as UTF-8 is written as UTF-16LE instead.
TEST(IniProfile, EveryFormRereadsItsValuesAfterAWrite)
{
    test::TempDir dir;
    const std::string text = "[LAST_USED_VALUES]\r\nLanguage=Spr\xE5k \xE5\xE4\xF6\r\n";
    const std::wstring letters = L"Spr\u00E5k \u00E5\u00E4\u00F6";
    const struct {
        const char* name;
        std::string bytes;
        std::wstring value;
        const char* note; // written by the narrow writer
        std::wstring noteRead;
        bool utf16After; // the form after the write
    } cases[] = {
        {"UTF-8 without a mark", asUtf8(text).substr(3), letters, "\xE4", L"\u00E4", true},
        {"ASCII only", "[LAST_USED_VALUES]\r\nLanguage=SVE\r\n", L"SVE", "\xE4", L"\u00E4", false},
        {"Windows-1252", text, letters, "\xE4", L"\u00E4", false},
        // A narrow writer's "Ã¥" (the UTF-8 bytes of "å" taken as Windows-1252
        // letters): beside other letters the file stays no UTF-8 and narrow,
        {"Windows-1252 with a value that looks like UTF-8", text, letters, "\xC3\xA5", L"\u00C3\u00A5", false},
        // alone it would read back as "å", so the file becomes UTF-16LE.
        {"ASCII that reads as UTF-8 once written", "[LAST_USED_VALUES]\r\nLanguage=SVE\r\n", L"SVE", "\xC3\xA5",
         L"\u00C3\u00A5", true},
        {"UTF-8 with the mark", asUtf8(text), letters, "\xE4", L"\u00E4", true},
        {"UTF-16LE with the mark", asUtf16(text), letters, "\xE4", L"\u00E4", true},
        {"UTF-16LE without a mark", asUtf16(text, false), letters, "\xE4", L"\u00E4", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("settingsW.ini");
        ASSERT_TRUE(writeFileBytes(path, c.bytes));
        EXPECT_EQ(getProfileString(L"LAST_USED_VALUES", L"Language", L"", path), c.value);
        ASSERT_TRUE(writeProfileString("LAST_USED_VALUES", "Note", c.note, path));
        EXPECT_EQ(getProfileString(L"LAST_USED_VALUES", L"Language", L"", path), c.value);
        EXPECT_EQ(getProfileString(L"LAST_USED_VALUES", L"Note", L"", path), c.noteRead);
        EXPECT_EQ(getProfileString("LAST_USED_VALUES", "Note", "", path), c.note);
        EXPECT_EQ(isUtf16ProfileFile(path), c.utf16After);
        EXPECT_TRUE(profileFileReadable(path));
    }
}

TEST(IniProfile, ReadsNeverCreateAFile)
{
    test::TempDir dir;
    const std::string path = dir.file("none.ini");
    EXPECT_EQ(getProfileString("S", "K", "dflt", path), "dflt");
    EXPECT_EQ(getProfileString(L"S", L"K", L"dflt", path), L"dflt");
    EXPECT_EQ(getProfileInt("S", "K", 3, path), 3);
    EXPECT_TRUE(getProfileSection("S", path).empty());
    EXPECT_TRUE(getProfileSectionNames(path).empty());
    // Deleting from a missing file succeeds and creates nothing either.
    EXPECT_TRUE(deleteProfileKey("S", "K", path));
    EXPECT_TRUE(deleteProfileSection("S", path));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(IniProfile, NarrowWritesGoldenBytes)
{
    test::TempDir dir;
    const std::string path = dir.file("w.ini");
    auto bytes = [&] {
        std::string b;
        EXPECT_TRUE(readFileBytes(path, b));
        return b;
    };
    ASSERT_TRUE(writeProfileString("Sec", "A", "1", path));
    EXPECT_EQ(bytes(), "[Sec]\r\nA=1\r\n");
    ASSERT_TRUE(writeProfileString("sec", "b", "2", path));
    EXPECT_EQ(bytes(), "[Sec]\r\nA=1\r\nb=2\r\n");
    ASSERT_TRUE(writeProfileString("SEC", "a", "x \xC5", path)); // replaced in place, the key keeps its spelling
    EXPECT_EQ(bytes(), "[Sec]\r\nA=x \xC5\r\nb=2\r\n");
    ASSERT_TRUE(writeProfileString("Other", "k", "v", path));
    EXPECT_EQ(bytes(), "[Sec]\r\nA=x \xC5\r\nb=2\r\n[Other]\r\nk=v\r\n");
    ASSERT_TRUE(writeProfileString("Sec", "b", std::nullopt, path));
    EXPECT_EQ(bytes(), "[Sec]\r\nA=x \xC5\r\n[Other]\r\nk=v\r\n");
    ASSERT_TRUE(writeProfileString("sec", std::nullopt, std::nullopt, path));
    EXPECT_EQ(bytes(), "[Other]\r\nk=v\r\n");
    ASSERT_TRUE(writeProfileString("Unit [mm]", "ENG", "Unit", path)); // brackets in a name survive
    EXPECT_EQ(getProfileString("unit [mm]", "eng", "", path), "Unit");
    ASSERT_TRUE(deleteProfileSection("UNIT [MM]", path));
    ASSERT_TRUE(deleteProfileKey("Other", "missing", path));
    EXPECT_EQ(bytes(), "[Other]\r\nk=v\r\n");
    // A wide write into a narrow file keeps it narrow; what Windows-1252 cannot hold becomes '?'.
    ASSERT_TRUE(writeProfileString(L"Other", L"w", L"\u00C5\u4E2D", path));
    EXPECT_EQ(bytes(), "[Other]\r\nk=v\r\nw=\xC5?\r\n");
}

// Many changes at once leave the bytes that the same changes leave one write
// at a time: the dropped keys deleted, then each value written.
TEST(IniProfile, RewriteOfASectionEqualsOneWriteAtATime)
{
    const std::string files[] = {
        "",                                                          // no file
        "; head\n[Main]\nold1=a\nA=0\n\n\n[Next]\nA=next\n",         // LF, blank lines before the next section
        "[Other]\nk=v\n",                                            // no such section
        "[main]\nOLD2=x\nnew=first\nNew=second\nold3\n",              // duplicate keys, a line without '='
        asUtf16("[MAIN]\r\nold=\x80\r\nKeep=1\r\n"),                 // UTF-16 stays UTF-16
        "\xFF\xFE",                                                    // only the byte-order mark
    };
    const std::vector<std::pair<std::wstring, std::wstring>> values = {
        {L"A", L"1"}, {L" new ", L"2"}, {L"a", L"3 \u00C5"}, {L"NEW2", L"x"}, {L"bad=key", L"v"}, {L"ok", L"two\nlines"},
    };
    const auto drop = [](std::wstring_view key) { return key.size() >= 3 && equalsNoCase(key.substr(0, 3), L"old"); };
    test::TempDir dir;
    int n = 0;
    for (const std::string& start : files) {
        SCOPED_TRACE(n);
        const std::string batch = dir.file("batch" + std::to_string(n) + ".ini");
        const std::string single = dir.file("single" + std::to_string(n++) + ".ini");
        if (n > 1) {
            ASSERT_TRUE(writeFileBytes(batch, start));
            ASSERT_TRUE(writeFileBytes(single, start));
        }
        EXPECT_FALSE(rewriteProfileSection(L"Main", drop, values, batch)); // two changes refused
        for (const std::wstring& key : getProfileKeys(L"Main", single))
            if (drop(key))
                deleteProfileKey(L"Main", key, single);
        for (const auto& [key, value] : values)
            writeProfileString(L"Main", key, value, single);
        std::string want, got;
        ASSERT_TRUE(readFileBytes(single, want));
        ASSERT_TRUE(readFileBytes(batch, got));
        EXPECT_EQ(got, want);
    }
    // Nothing to do writes nothing, and creates no file.
    const std::string none = dir.file("none.ini");
    EXPECT_TRUE(rewriteProfileSection(L"Main", drop, {}, none));
    EXPECT_FALSE(std::filesystem::exists(none));
}

TEST(IniProfile, AppendKeepsCommentsBlankLinesAndLfFile)
{
    test::TempDir dir;
    const std::string path = dir.file("lf.ini");
    ASSERT_TRUE(writeFileBytes(path, "; head\n[A]\nx=1\n\n[B]\ny=2\n"));
    ASSERT_TRUE(writeProfileString("a", "z", "3", path));
    std::string b;
    ASSERT_TRUE(readFileBytes(path, b));
    EXPECT_EQ(b, "; head\r\n[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n");
}

TEST(IniProfile, Utf16FileKeepsItsEncoding)
{
    test::TempDir dir;
    const std::string path = dir.file("settingsW.ini");
    ASSERT_TRUE(writeFileBytes(path, kUtf16leBom)); // the mark alone
    EXPECT_TRUE(isUtf16ProfileFile(path));
    ASSERT_TRUE(writeProfileString(L"LAST_USED_VALUES", L"Language", L"sv\U0001F600", path));
    // A narrow write keeps UTF-16 and widens the Windows-1252 byte.
    ASSERT_TRUE(writeProfileString("last_used_values", "Sign", "\x80", path));
    std::string b;
    ASSERT_TRUE(readFileBytes(path, b));
    const std::string expected = ("\xFF\xFE"s)
        + ("[\0L\0A\0S\0T\0_\0U\0S\0E\0D\0_\0V\0A\0L\0U\0E\0S\0]\0\r\0\n\0"s)
        + ("L\0a\0n\0g\0u\0a\0g\0e\0=\0s\0v\0\x3D\xD8\x00\xDE\r\0\n\0"s)
        + ("S\0i\0g\0n\0=\0\xAC\x20\r\0\n\0"s);
    EXPECT_EQ(b, expected);
    EXPECT_EQ(getProfileString(L"Last_Used_Values", L"language", L"", path), L"sv\U0001F600");
    EXPECT_EQ(getProfileString("Last_Used_Values", "language", "", path), "sv?");
}

TEST(IniProfile, WideWriteCreatesUtf16File)
{
    test::TempDir dir;
    const std::string path = dir.file("new.ini");
    ASSERT_TRUE(writeProfileString(L"S", L"K", L"\u00C5", path));
    std::string b;
    ASSERT_TRUE(readFileBytes(path, b));
    EXPECT_EQ(b, ("\xFF\xFE[\0S\0]\0\r\0\n\0K\0=\0\xC5\0\r\0\n\0"s));
    EXPECT_EQ(getProfileString("s", "k", "", path), "\xC5");
}

TEST(IniProfile, WriteIsAtomicAndKeepsPermissions)
{
    test::TempDir dir;
    const std::string path = dir.file("perm.ini");
    ASSERT_TRUE(writeProfileString("S", "K", "1", path));
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(writeProfileString("S", "K" + std::to_string(i), "v", path));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // Only the settings file is left in the folder: no temporary files behind.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1);
    // A write into a folder that does not exist fails and reports it.
    EXPECT_FALSE(writeProfileString("S", "K", "1", dir.file("no/such/folder.ini")));
}

TEST(IniProfile, RefusesTextThatWouldBreakTheLineStructure)
{
    test::TempDir dir;
    const std::string path = dir.file("inj.ini");
    ASSERT_TRUE(writeProfileString("S", "K", "1", path));
    EXPECT_FALSE(writeProfileString("S", "K", "1\r\n[Evil]\r\nX=2", path));
    EXPECT_FALSE(writeProfileString("S", "K=2", "1", path));
    EXPECT_FALSE(writeProfileString("S\nx", "K", "1", path));
    EXPECT_FALSE(writeProfileString(L"S", L"K\n", L"1", path));
    // A NUL would leave a file no form reads as text.
    EXPECT_FALSE(writeProfileString("S", "K", "1\0"s, path));
    EXPECT_FALSE(rewriteProfileSection(L"S", nullptr, {{L"K", L"\0"s}}, path));
    std::string b;
    ASSERT_TRUE(readFileBytes(path, b));
    EXPECT_EQ(b, "[S]\r\nK=1\r\n");
}

TEST(IniProfile, ParserSeesSectionsAndKeys)
{
    const auto sections = parseProfileText("x=before\n[ A ]\nk = v\nbare\n;c\n[B\n");
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0].name, L"A");
    ASSERT_EQ(sections[0].entries.size(), 2u);
    EXPECT_EQ(sections[0].entries[0].key, L"k");
    EXPECT_EQ(sections[0].entries[0].value, std::optional<std::wstring>(L"v"));
    EXPECT_FALSE(sections[0].entries[1].value.has_value());
    EXPECT_EQ(sections[1].name, L"B"); // a header without ']' runs to the end of the line
}

TEST(IniProfile, SeesEveryChangeOfTheFile)
{
    test::TempDir dir;
    const std::string path = dir.file("change.ini");
    ASSERT_TRUE(writeFileBytes(path, "[S]\nK=1\n"));
    EXPECT_EQ(getProfileString("S", "K", "", path), "1");
    ASSERT_TRUE(writeFileBytes(path, "[S]\nK=2\n")); // same size, same file, same moment
    EXPECT_EQ(getProfileString("S", "K", "", path), "2");
    ASSERT_EQ(::unlink(path.c_str()), 0);
    EXPECT_EQ(getProfileString("S", "K", "gone", path), "gone");
}

// A file is parsed once per change of it, whatever is asked of it meanwhile
// and however soon after the change.
TEST(IniProfile, AFileIsParsedOncePerChange)
{
    test::TempDir dir;
    const std::string path = dir.file("settingsW.ini");
    std::wstring text = L"[LAST_USED_VALUES]\r\n";
    for (int i = 0; i < 200; ++i)
        text += L"Key." + std::to_wstring(i) + L"=" + std::to_wstring(i) + L"\r\n";
    int zero = 0; // what Key.0 holds
    const auto readAll = [&] {
        for (int i = 0; i < 200; ++i)
            EXPECT_EQ(getProfileInt(L"LAST_USED_VALUES", L"Key." + std::to_wstring(i), -1, path), i ? i : zero);
        (void)getProfileSection(L"LAST_USED_VALUES", path);
        (void)getProfileKeys("LAST_USED_VALUES", path);
        (void)ProfileSectionSnapshot(L"LAST_USED_VALUES", path).getString(L"Key.1", L"");
    };
    const struct {
        const char* change;
        std::function<void()> make;
        std::size_t parses;
    } steps[] = {
        {"the file made", [&] { ASSERT_TRUE(writeUtf16File(path, text)); }, 1},
        {"nothing", [] {}, 0},
        {"a key written", [&] { ASSERT_TRUE(writeProfileString(L"LAST_USED_VALUES", L"New", L"1", path)); }, 1},
        {"the file written in place without the new key", [&] { ASSERT_TRUE(writeUtf16File(path, text)); }, 1},
        {"a value of the same size in place",
         [&] {
             std::wstring changed = text;
             changed.replace(changed.find(L"Key.0=0"), 7, L"Key.0=7");
             ASSERT_TRUE(writeUtf16File(path, changed));
             zero = 7;
         },
         1},
        {"the file removed", [&] { ASSERT_EQ(::unlink(path.c_str()), 0); }, 0},
        {"the file made again",
         [&] {
             ASSERT_TRUE(writeUtf16File(path, text));
             zero = 0;
         },
         1},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.change);
        step.make();
        const std::size_t before = profileFilesParsed();
        if (step.parses)
            readAll();
        else
            for (int i = 0; i < 200; ++i)
                (void)getProfileInt(L"LAST_USED_VALUES", L"Key.1", -1, path);
        EXPECT_EQ(profileFilesParsed() - before, step.parses);
    }
}

TEST(IniProfile, WritesFromManyThreadsKeepEveryKey)
{
    test::TempDir dir;
    const std::string path = dir.file("threads.ini");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i)
                EXPECT_TRUE(writeProfileString("S", "K" + std::to_string(t) + "_" + std::to_string(i), "v", path));
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(getProfileKeys("S", path).size(), 40u);
}

namespace {

// The profile functions' cache with another file system for one test.
class ScopedProfileSystem {
public:
    explicit ScopedProfileSystem(ProfileCache::System system) { profileFileCache().setSystem(std::move(system)); }
    ~ScopedProfileSystem() { profileFileCache().setSystem(ProfileCache::System::real()); }
    ScopedProfileSystem(const ScopedProfileSystem&) = delete;
    ScopedProfileSystem& operator=(const ScopedProfileSystem&) = delete;
};


} // namespace

// A writer reads the file, makes the new one and looks at the file again
// right before the rename: a change another program made meanwhile is kept,
// the write made again from it; one that keeps changing the file makes the
// write fail with the reason, never told as done.
TEST(IniProfile, AWriteNeverPutsBackWhatAnotherProgramChanged)
{
    test::TempDir dir;
    const std::string path = dir.file("settingsW.ini");
    const std::string theirs = asUtf16("[LAST_USED_VALUES]\r\nLanguage=SVE\r\nUnit=inch\r\n");
    const struct {
        const char* name;
        std::vector<int> when; // the opens before which the other program writes
        bool written;
    } cases[] = {
        {"changed between the read and the rename", {2}, true},
        {"changed while the write was made again", {2, 4}, true},
        {"changed before every rename", {2, 4, 6, 8, 10, 12, 14, 16, 18, 20}, false},
    };
    const struct {
        const char* name;
        std::function<bool(FileError*)> write;
    } writers[] = {
        {"writeProfileString", [&](FileError* why) { return writeProfileString(L"LAST_USED_VALUES", L"Mine", L"1", path, why); }},
        {"rewriteProfileSection",
         [&](FileError* why) { return rewriteProfileSection(L"LAST_USED_VALUES", nullptr, {{L"Mine", L"1"}}, path, why); }},
    };
    for (const auto& writer : writers) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(writer.name) + ": " + c.name);
            ASSERT_TRUE(writeFileBytes(path, asUtf16("[LAST_USED_VALUES]\r\nLanguage=ENG\r\n")));
            // The other program, which takes no lock, writes when the new file is
            // made: after the read, before the rename.
            static int count, made;
            static const std::vector<int>* when;
            static const std::string* target;
            static const std::string* their;
            count = made = 0;
            when = &c.when;
            target = &path;
            their = &theirs;
            ReplacingFile::SetAfterMakeForTests([](const std::string&) {
                if (std::find(when->begin(), when->end(), 2 * ++made) != when->end())
                    (void)writeFileBytes(*target, *their + asUtf16("Count=" + std::to_string(++count) + "\r\n", false));
            });
            FileError why;
            EXPECT_EQ(writer.write(&why), c.written);
            ReplacingFile::SetAfterMakeForTests(nullptr);
            EXPECT_EQ(getProfileString(L"LAST_USED_VALUES", L"Unit", L"", path), L"inch");
            EXPECT_EQ(getProfileString(L"LAST_USED_VALUES", L"Count", L"", path), std::to_wstring(count));
            EXPECT_EQ(getProfileString(L"LAST_USED_VALUES", L"Mine", L"", path), c.written ? L"1" : L"");
            if (!c.written) {
                EXPECT_EQ(why.kind, FileError::Kind::Write);
                EXPECT_NE(why.error, 0);
            }
            std::size_t files = 0; // no temporary file is left behind
            for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
                ++files;
            EXPECT_EQ(files, 1u);
        }
    }
}

namespace {

// A settings file of about `bytes` bytes of text in the form that encode
// gives each line: padding lines of 1 KB in a section of their own, then the
// settings.
std::string largeSettings(std::size_t bytes, const std::string& language,
                          const std::function<std::string(const std::string&)>& encode)
{
    std::string file = encode("[PADDING]\r\n");
    const std::string pad = encode("P=" + std::string(1020, 'x') + "\r\n");
    file.reserve(bytes + 100);
    while (file.size() + pad.size() < bytes)
        file += pad;
    return file + encode("[LAST_USED_VALUES]\r\nLanguage=" + language + "\r\n");
}

std::string asIs(const std::string& text)
{
    return text;
}

std::string asUtf16WithoutMark(const std::string& text)
{
    return asUtf16(text, false);
}

} // namespace

namespace {

// The stores' bound for these tests, and a 64th of it: the files and values
// are sized in such parts, as they would be against the usual bound.
constexpr std::size_t kBound = 256u << 10;
constexpr std::size_t kPart = kBound / 64;

std::string utf16Settings24Parts()
{
    return "\xFF\xFE" + largeSettings(24 * kPart, "Svenska", asUtf16WithoutMark);
}

// A narrow settings file of exactly `bytes` bytes that ends in its
// LAST_USED_VALUES section: a narrow "Unit=1" adds its 8 bytes to it.
std::string narrowSettingsOf(std::size_t bytes)
{
    const std::string tail = "[LAST_USED_VALUES]\r\nLanguage=Svenska\r\n";
    const std::string pad = "P=" + std::string(1020, 'x') + "\r\n";
    std::string file = "[PADDING]\r\n";
    while (file.size() + 2 * pad.size() + tail.size() < bytes)
        file += pad;
    file += "Q=" + std::string(bytes - file.size() - tail.size() - 4, 'x') + "\r\n";
    return file + tail;
}

bool writeNarrowUnit(const std::string& path, FileError* why)
{
    return writeProfileString("LAST_USED_VALUES", "Unit", "1", path, why);
}

struct BoundCase {
    const char* name;
    std::string (*bytes)();
    bool (*write)(const std::string& path, FileError* why);
    bool written;
    std::size_t writtenSize = 0; // when set, the file's size once written
};

const BoundCase kBoundCases[] = {
    {"Utf8FileDoublesAsUtf16", [] { return largeSettings(33 * kPart, "Svenska \xC3\xA5", asIs); },
     [](const std::string& path, FileError* why) {
         return writeProfileString(L"LAST_USED_VALUES", L"Unit", L"1", path, why);
     },
     false},
    {"Utf8FileDoublesThroughARewrite", [] { return largeSettings(33 * kPart, "Svenska \xC3\xA5", asIs); },
     [](const std::string& path, FileError* why) {
         return rewriteProfileSection(L"LAST_USED_VALUES", nullptr, {{L"Unit", L"1"}}, path, why);
     },
     false},
    // A narrow value that would read back as UTF-8 makes the file UTF-16LE.
    {"NarrowFileBecomesUtf16", [] { return largeSettings(33 * kPart, "Svenska", asIs); },
     [](const std::string& path, FileError* why) {
         return writeProfileString("LAST_USED_VALUES", "Unit", "\xC3\xA5", path, why);
     },
     false},
    // 21 parts of characters, 42 as UTF-16LE.
    {"Utf16FileAndAValueOf42Parts", utf16Settings24Parts,
     [](const std::string& path, FileError* why) {
         return writeProfileString(L"LAST_USED_VALUES", L"Unit", std::wstring(21 * kPart, L'v'), path, why);
     },
     false},
    {"Utf16FileAndAShortValueStaysWithin", utf16Settings24Parts,
     [](const std::string& path, FileError* why) {
         return writeProfileString(L"LAST_USED_VALUES", L"Unit", L"1", path, why);
     },
     true},
    // The edge: a file the write makes exactly as large as the bound is
    // written (and read), one byte more is not.
    {"NarrowFileWrittenToTheBoundExactly", [] { return narrowSettingsOf(kBound - 8); }, writeNarrowUnit, true, kBound},
    {"NarrowFileOneByteOverTheBound", [] { return narrowSettingsOf(kBound - 7); }, writeNarrowUnit, false},
};

void PrintTo(const BoundCase& c, std::ostream* os)
{
    *os << c.name;
}

class IniProfileBound : public ::testing::TestWithParam<BoundCase> {
protected:
    test::StoreBound bound{kBound};
};

} // namespace

// No write makes a file larger than the reader takes: such a write fails
// with TooLarge and leaves the file byte for byte, and the values still read;
// a file that stays within the bound is written.
TEST_P(IniProfileBound, AWriteNeverMakesAFileTheReaderRefuses)
{
    const BoundCase& c = GetParam();
    test::TempDir dir;
    const std::string path = dir.file("settingsW.ini");
    const std::string bytes = c.bytes();
    ASSERT_TRUE(writeFileBytes(path, bytes));
    ASSERT_TRUE(profileFileReadable(path));
    FileError why;
    EXPECT_EQ(c.write(path, &why), c.written);
    EXPECT_TRUE(profileFileReadable(path));
    EXPECT_TRUE(getProfileString(L"LAST_USED_VALUES", L"Unit", L"", path) == (c.written ? L"1" : L""));
    EXPECT_EQ(getProfileString("LAST_USED_VALUES", "Language", "", path).substr(0, 7), "Svenska");
    if (c.writtenSize) {
        EXPECT_EQ(std::filesystem::file_size(path), c.writtenSize);
    }
    if (c.written)
        return;
    EXPECT_EQ(why.kind, FileError::Kind::TooLarge);
    EXPECT_EQ(why.limit, kBound);
    std::string after;
    ASSERT_TRUE(readFileBytes(path, after));
    EXPECT_TRUE(after == bytes);
}

INSTANTIATE_TEST_SUITE_P(Files, IniProfileBound, ::testing::ValuesIn(kBoundCases),
                         [](const ::testing::TestParamInfo<BoundCase>& info) { return std::string(info.param.name); });
