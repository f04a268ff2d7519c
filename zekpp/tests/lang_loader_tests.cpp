// The definition file loader: grammar, info lines, errors and robustness.

#include "zekpp/tests/lang_TestEngine.h"

#include "platform/TextCodec.h"
#include "platform/tests/TestTempDir.h"
#include "platform/tests/UnusualFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace zekpp::test {
namespace {

// Turns each LF into CR LF, so the same definition can be loaded with Windows line ends.
std::string WindowsLines(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// A file in this run's own scratch folder, which goes when the run ends: no
// other run of the tests (another build's, at the same time) writes there.
std::string TempPath(const std::string& name)
{
    // A function-local static, so every call shares one folder, made on the first call.
    static const platform::test::TempDir dir;
    return dir.file(name);
}

std::string WriteFile(const std::string& name, const std::string& bytes)
{
    const std::string path = TempPath(name);
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before its path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

const std::string kGrammar =
    "f12: 3 4\n"
    "F7: 2,-3;4\n"
    "M5: X\\\n"
    "Y\n"
    "V7 any other words\n"
    "Z comment\n"
    "; comment\n"
    " F9: 1\n"
    "I101:abc\n"
    "M6:\"G0\"\n";

class LoaderGrammar : public testing::TestWithParam<bool> {};

TEST_P(LoaderGrammar, ReadsTheFourLineKinds)
{
    const bool windows = GetParam();
    const std::string path = WriteFile(windows ? "grammar_crlf.fgf" : "grammar_lf.fgf",
                                       windows ? WindowsLines(kGrammar) : kGrammar);
    TestEngine engine;
    ASSERT_EQ(engine.Load(path), std::nullopt);

    ASSERT_EQ(engine.Flags().size(), 2u);
    EXPECT_EQ(engine.Flags()[0].id, 12);
    EXPECT_EQ(engine.Flags()[0].members, (std::vector<std::uint8_t>{3, 4}));
    EXPECT_FALSE(engine.Flags()[0].set);
    EXPECT_EQ(engine.Flags()[1].id, 7);
    EXPECT_EQ(engine.Flags()[1].members, (std::vector<std::uint8_t>{2, 3, 4}));

    ASSERT_EQ(engine.Macros().size(), 2u);
    EXPECT_EQ(engine.Macros()[0].id, 5);
    EXPECT_EQ(engine.Macros()[0].text, " XY");
    EXPECT_EQ(engine.Macros()[1].text, "\"G0\"");

    ASSERT_EQ(engine.Variables().size(), 1u);
    EXPECT_EQ(engine.Variables()[0].id, 7);
    EXPECT_EQ(engine.Variables()[0].value, CPPTolk::kUndefined);

    // Info lines are handed to SetInfo during the load and are not kept in a table.
    ASSERT_EQ(engine.infos.size(), 1u);
    EXPECT_EQ(engine.infos[0], (std::pair<int, std::string>{101, "abc"}));
    EXPECT_TRUE(engine.HasMacro(5));
    EXPECT_FALSE(engine.HasMacro(9));
    EXPECT_FALSE(engine.HasError());
}

// Names the two instances LF and CRLF in the test output.
INSTANTIATE_TEST_SUITE_P(LineEnds, LoaderGrammar, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "CRLF" : "LF"; });

// A line break between the letter and its number drops the line. The colon after a flag id is
// searched past the line end, so "F1 5" swallows the M2 line that follows. Letters between M and
// the number are skipped, and the last line needs no line end.
TEST(LoaderTest, LineShapesTable)
{
    struct Case {
        const char* name;
        std::string text;
        std::size_t flags, variables, macros;
    };
    const Case cases[] = {
        {"line end before the number", "M\n5: x\nV\n", 0, 0, 0},
        {"colon search runs over lines", "F1 5\nM2: abc\n", 1, 0, 0},
        {"no line end at the end", "V3", 0, 1, 0},
        {"letters before the number", "Mac 12: \"x\"\n", 0, 0, 1},
        {"empty lines and lone CR", "\n\n\r\nV1\r\n", 0, 1, 0},
        {"no macros at all", "F1:\nV2\n", 1, 1, 0},
    };
    for (const Case& c : cases) {
        TestEngine engine;
        ASSERT_EQ(engine.LoadText(c.text), std::nullopt) << c.name;
        EXPECT_EQ(engine.Flags().size(), c.flags) << c.name;
        EXPECT_EQ(engine.Variables().size(), c.variables) << c.name;
        EXPECT_EQ(engine.Macros().size(), c.macros) << c.name;
    }
}

TEST(LoaderTest, LongInfoLineHandsOverItsFirst79AndTheCountingPassReadsOn)
{
    // The 80th character of the text starts a line of its own in the first
    // pass: here another info line, and a variable line that only the first
    // pass sees (the second pass skips the whole info line).
    const std::string text = std::string("I3:") + std::string(79, 'a') + "I4:xyz\n" +
                             "I5:" + std::string(79, 'b') + "V8\n" + "M1: \"ok\"\n";
    TestEngine engine;
    ASSERT_EQ(engine.LoadText(text), std::nullopt);
    ASSERT_EQ(engine.infos.size(), 3u);
    EXPECT_EQ(engine.infos[0], (std::pair<int, std::string>{3, std::string(79, 'a')}));
    EXPECT_EQ(engine.infos[1], (std::pair<int, std::string>{4, "xyz"}));
    EXPECT_EQ(engine.infos[2].first, 5);
    EXPECT_TRUE(engine.Variables().empty());
    ASSERT_EQ(engine.Macros().size(), 1u);
    // The macro after both long lines still loads and runs.
    engine.CallMacro(1, true);
    EXPECT_EQ(engine.output, "ok");
}

// Duplicate ids are all stored, and a lookup by id finds the first in file order, so M1 prints a.
TEST(LoaderTest, RepeatedIdsFindTheFirst)
{
    TestEngine engine;
    ASSERT_EQ(engine.LoadText("M1: \"a\"\nM1: \"b\"\nV2\nV2\n"), std::nullopt);
    EXPECT_EQ(engine.Macros().size(), 2u);
    EXPECT_EQ(engine.Variables().size(), 2u);
    engine.CallMacro(1, true);
    EXPECT_EQ(engine.output, "a");
}

// Members are kept as bytes; a member whose byte is 0 ends the list, and the
// definition still loads.
TEST(LoaderTest, FlagMemberZeroOrAMultipleOf256EndsTheList)
{
    struct Case {
        const char* text;
        std::vector<std::uint8_t> members;
    };
    // Members are cut to their low byte: 256 and 512 become 0 and end the list, 257 becomes 1 and
    // the list goes on, and 255 stays as it is.
    const Case cases[] = {
        {"F1: 2 256 3\nM1: \"a\"\n", {2}},
        {"F1: 0 3\nM1: \"a\"\n", {}},
        {"F1: 4 512\nM1: \"a\"\n", {4}},
        {"F1: 257 7\nM1: \"a\"\n", {1, 7}},
        {"F1: 1 255\nM1: \"a\"\n", {1, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TestEngine engine;
        ASSERT_EQ(engine.LoadText(c.text), std::nullopt);
        ASSERT_EQ(engine.Flags().size(), 1u);
        EXPECT_EQ(engine.Flags()[0].members, c.members);
        EXPECT_TRUE(engine.HasMacro(1));
    }
}

// A missing file and a .CoM file both give only the message of entry 0, in whichever table is set
// at the time.
TEST(LoaderTest, FilesThatCannotBeReadGiveTheBareEntry0)
{
    TestEngine engine;
    EXPECT_EQ(engine.Load(TempPath("missing.fgf")), std::string("Can\xB4t open postprocessor file."));

    // The scrambled variant is not read, even when the file exists.
    const std::string com = WriteFile("scrambled.CoM", "V1\n");
    EXPECT_EQ(engine.Load(com), std::string("Can\xB4t open postprocessor file."));

    SetMessageTable(SwedishMessageTable());
    EXPECT_EQ(engine.Load(TempPath("missing.fgf")), std::string("Kan inte \xF6ppna postprocessor-filen."));
    SetMessageTable(nullptr);
    // A failed Load returns its message but leaves HasError false.
    EXPECT_FALSE(engine.HasError());
}

// A definition that is no regular file is not waited for or read without end.
TEST(LoaderTest, WhatIsNoRegularFileCannotBeOpened)
{
    int n = 0;
    for (const auto& kind : platform::test::kUnusualFiles) {
        SCOPED_TRACE(kind.what);
        const std::string base = TempPath("unusual" + std::to_string(++n) + ".fgf");
        std::error_code ec;
        // Any leftover from an earlier run is removed first, so that makeUnusualFile can create
        // the path.
        std::filesystem::remove(base, ec);
        const std::string path = platform::test::makeUnusualFile(base, kind);
        TestEngine engine;
        EXPECT_EQ(engine.Load(path), std::string("Can\xB4t open postprocessor file."));
        EXPECT_EQ(engine.LoadW(platform::utf8ToWide(path)), std::string("Can\xB4t open postprocessor file."));
        std::filesystem::remove(base, ec);
    }
}

// A failed Load keeps the previous tables. A successful one replaces all three, even with tables
// that are empty.
TEST(LoaderTest, FailedOpenKeepsTheTablesAndASecondLoadReplacesThem)
{
    TestEngine engine;
    ASSERT_EQ(engine.LoadText("V1\nM1: \"a\"\n"), std::nullopt);
    EXPECT_NE(engine.Load(TempPath("missing.fgf")), std::nullopt);
    EXPECT_EQ(engine.Variables().size(), 1u);
    ASSERT_EQ(engine.LoadText("F2:\n"), std::nullopt);
    EXPECT_TRUE(engine.Variables().empty());
    EXPECT_TRUE(engine.Macros().empty());
    EXPECT_EQ(engine.Flags().size(), 1u);
}

TEST(LoaderTest, WidePathsLoad)
{
    // A non-ASCII name in UTF-8, converted to a wide string for LoadW.
    const std::string path = WriteFile("d\xC3\xA9" "f.fgf", "M1: \"w\"\n");
    TestEngine engine;
    ASSERT_EQ(engine.LoadW(platform::utf8ToWide(path)), std::nullopt);
    engine.CallMacro(1, true);
    EXPECT_EQ(engine.output, "w");
}

// Truncated and random definitions load and run without harm.
TEST(LoaderTest, TruncatedAndRandomDefinitionsNeverCrash)
{
    // The inputs are every prefix of a sample that uses most of the grammar, plus 200 random
    // strings of 0 to 119 bytes in which about one byte in four is taken from the sample.
    const std::string sample = WindowsLines(
        "F1: 2 3\nF2: 1\nF3:\nV1\nV2\nI1: 10\nI101: nc\n"
        "M1: \"%#B\"&F1(\"a\"),(\"b\")*F2(\"x\"$F2)[V1*2+sin(30)]&V2[feed](\"#D2#X#B\")\n"
        "M2: [2]*(\"y\"M3)=2(\"eq\"),(\"ne\")<<V1(\"lt\")\n"
        "M3: [$tooltxt]\"#$#H4#L0#h2#T+#X\"M2\n");
    // A fixed seed makes the random inputs the same on every run.
    std::mt19937 random(4711);
    std::vector<std::string> inputs;
    for (std::size_t n = 0; n <= sample.size(); ++n)
        inputs.push_back(sample.substr(0, n));
    for (int i = 0; i < 200; ++i) {
        std::string bytes(random() % 120, '\0');
        for (char& c : bytes)
            c = static_cast<char>(random() % 4 == 0 ? sample[random() % sample.size()] : random() % 256);
        inputs.push_back(bytes);
    }
    for (const std::string& input : inputs) {
        TestEngine engine;
        // A low loop limit and a cancel after 2000 checks keep each run short; M2 and M3 call each
        // other in the sample.
        engine.SetLoopLimit(3);
        engine.cancelAfter = 2000;
        // The load result is ignored; whatever was loaded is still run.
        engine.LoadText(input);
        for (int m = 1; m <= 3; ++m)
            engine.CallMacro(m, false);
        // Besides not crashing, the only check is that the error text stays within kErrorTextMax.
        EXPECT_LE(engine.GetErrorText().size(), CPPTolk::kErrorTextMax);
    }
}

} // namespace
} // namespace zekpp::test
