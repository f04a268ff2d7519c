// The milling definition script: from a machining file written through libzekpp.so to the
// script bytes, with the lines, signs and encoding of the simulator's format.

#include "PellorTestSupport.h"
#include "platform/tests/UnusualFiles.h"

#include "pellor/CPellorDll.h"
#include "pellor/PellorExports.h"

#include "platform/TextCodec.h"

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

using pelltest::BeaTool;
using pelltest::ReadFile;
using pelltest::Script;

namespace {

// The first three lines of every mill script, written before the workpiece line.
const std::string kRow1 = "$Millimeters";
const std::string kRow2 = "$Mill";
const std::string kRow3 = "$DefineMaterial \"N:Aluminium\" 0 160 160 170 0 0 0 1";

class PellorMillScriptTest : public pelltest::PellorTest {
protected:
    // Calls the wide exported creator with both UTF-8 paths converted; the numbers are the
    // workpiece sizes x, y, z and then the zero point x and y.
    int MillW(const std::string& script, const std::string& bea, double x, double y, double z, double zx, double zy)
    {
        return CreatPellorMillW(platform::utf8ToWide(script).c_str(), platform::utf8ToWide(bea).c_str(), x, y, z, zx,
                                zy);
    }
    pelltest::ZekppWriter writer_;
};

TEST_F(PellorMillScriptTest, MachiningFileToGoldenScript)
{
    const std::string bea = Path("tempbea.zek");
    // Four records of three characters each. Tool 3 appears before tool 1, so its line comes
    // first, and each line shows the diameter: radius 1.5 gives 3.00 and radius 0.25 gives 0.50.
    writer_.Write(bea, {{3, 1.5, 30.0}, {3, 1.5, 30.0}, {1, 0.25, 25.0}, {3, 1.5, 30.0}}, 0, 3);
    const std::string script = Path("O1000.pellor");

    // The part line negates the zero point and the height: 12.5, 0 and 10 become -12.50, 0.00 and
    // -10.00.
    ASSERT_EQ(MillW(script, bea, 100.0, 50.0, 10.0, 12.5, 0.0), 1) << thePellorDll().GetLastError();

    EXPECT_EQ(ReadFile(script), Script({kRow1, kRow2, kRow3,
                                        "$DefineMillWorkpiece \"N::M:Aluminium\" 0 100.00 50.00 10.00",
                                        "$AddDefinedPart 0 -12.50 0.00 -10.00",
                                        "$DefineMillTool \"N:\" 3 0.00 0.00 0.00 3.00 30.00 0",
                                        "$DefineMillTool \"N:\" 1 0.00 0.00 0.00 0.50 25.00 0",
                                        "$ReadBromDefinedTool", "M17"}));
}

TEST_F(PellorMillScriptTest, ToolLinesOncePerToolInFirstSeenOrder)
{
    struct Case {
        const char* name;
        std::vector<BeaTool> tools;
        std::vector<std::string> toolLines;
    };
    // In the first case tool 1's second record has radius 0.75, yet the line shows 1.00, twice the
    // first record's 0.5.
    const Case cases[] = {
        {"one tool for every character, first record wins",
         {{1, 0.5, 30.0}, {1, 0.75, 40.0}, {1, 0.5, 30.0}},
         {"$DefineMillTool \"N:\" 1 0.00 0.00 0.00 1.00 30.00 0"}},
        {"tools 3 and 1 in that order",
         {{3, 1.0, 30.0}, {1, 2.0, 30.0}, {3, 1.0, 30.0}, {1, 2.0, 30.0}},
         {"$DefineMillTool \"N:\" 3 0.00 0.00 0.00 2.00 30.00 0",
          "$DefineMillTool \"N:\" 1 0.00 0.00 0.00 4.00 30.00 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bea = Path("tools.bea");
        const std::string script = Path("tools.pellor");
        // Four characters per tool multiply every record, and the extra records must not add tool
        // lines.
        writer_.Write(bea, c.tools, 0, 4);
        ASSERT_EQ(MillW(script, bea, 10, 20, 3, 0, 0), 1);
        std::string expected = Script({kRow1, kRow2, kRow3, "$DefineMillWorkpiece \"N::M:Aluminium\" 0 10.00 20.00 3.00",
                                       "$AddDefinedPart 0 0.00 0.00 -3.00"});
        for (const std::string& line : c.toolLines)
            expected += line + "\r\n";
        expected += "$ReadBromDefinedTool\r\nM17\r\n";
        EXPECT_EQ(ReadFile(script), expected);
    }
}

TEST_F(PellorMillScriptTest, PartLineNeverWritesAMinusZero)
{
    struct Case {
        double zeroX, zeroY, partZ;
        const char* line;
    };
    // The last two cases round to zero from either side and must print 0.00, not -0.00; a zeroY of
    // -0.0 also gives 0.00.
    const Case cases[] = {
        {0.0, 0.0, 0.0, "$AddDefinedPart 0 0.00 0.00 0.00"},
        {12.5, 0.0, 10.0, "$AddDefinedPart 0 -12.50 0.00 -10.00"},
        {-3.25, -0.0, 5.0, "$AddDefinedPart 0 3.25 0.00 -5.00"},
        {0.001, 0.004, 0.0049, "$AddDefinedPart 0 0.00 0.00 0.00"},
        {-0.001, -0.004, -0.0049, "$AddDefinedPart 0 0.00 0.00 0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CPellorDll writer;
        const std::string script = Path("part.pellor");
        // With the file opened and closed by hand, only the two lines SetMillPart writes follow
        // the byte-order mark.
        ASSERT_EQ(writer.OpenPellorFile(script), 1);
        // The width -0.001 also rounds to 0.00 in the workpiece line, with no minus sign.
        EXPECT_EQ(writer.SetMillPart(-0.001, 0.0, 2.0, c.zeroX, c.zeroY, c.partZ), 1);
        ASSERT_EQ(writer.CloseDefFile(), 1);
        EXPECT_EQ(ReadFile(script), Script({"$DefineMillWorkpiece \"N::M:Aluminium\" 0 0.00 0.00 2.00", c.line}));
    }
}

TEST_F(PellorMillScriptTest, MachiningFileWithoutToolRecords)
{
    const std::string bea = Path("empty.bea");
    pelltest::WriteFile(bea, pelltest::HeaderOnlyBea(0));
    const std::string script = Path("empty.pellor");

    // Without tool records the script keeps its header, part line and closing lines, and has no
    // tool lines; zero point 4, 5 and height 3 become -4.00 -5.00 -3.00.
    ASSERT_EQ(MillW(script, bea, 1, 2, 3, 4, 5), 1);
    EXPECT_EQ(ReadFile(script), Script({kRow1, kRow2, kRow3, "$DefineMillWorkpiece \"N::M:Aluminium\" 0 1.00 2.00 3.00",
                                        "$AddDefinedPart 0 -4.00 -5.00 -3.00", "$ReadBromDefinedTool", "M17"}));
}

TEST_F(PellorMillScriptTest, UnreadableMachiningFileWritesNoScript)
{
    const std::string script = Path("none.pellor");
    // The wide road fails at reading with a general message and creates no file.
    EXPECT_EQ(MillW(script, Path("missing.zek"), 1, 2, 3, 4, 5), -1);
    EXPECT_EQ(thePellorDll().GetLastError(), "Error creating pellor-file. GetBeaParamsW() failed.");
    EXPECT_FALSE(pelltest::Exists(script));

    // The narrow road fails too, keeping the reader's reason, instead of a script without tools.
    EXPECT_EQ(CreatPellorMill(script.c_str(), Path("missing.zek").c_str(), 1, 2, 3, 4, 5), -1);
    // The narrow road's message is the reader's own, including the path.
    EXPECT_EQ(thePellorDll().GetLastError(), "Can't open bea file\n" + Path("missing.zek"));
    EXPECT_FALSE(pelltest::Exists(script));
}

TEST_F(PellorMillScriptTest, ScriptInAMissingFolder)
{
    const std::string bea = Path("ok.bea");
    writer_.Write(bea, {{1, 0.5, 30.0}});
    const std::string script = Path("no/such/folder/x.pellor");

    // The wide road gives -3 with the path and the system's reason; the narrow road below gives -2
    // with the path only.
    EXPECT_EQ(MillW(script, bea, 1, 2, 3, 4, 5), -3);
    EXPECT_EQ(thePellorDll().GetLastError(),
              "Error creating pellor-file. WhriteToDefFile() failed.\n" + script + "\nNo such file or directory");

    EXPECT_EQ(CreatPellorMill(script.c_str(), bea.c_str(), 1, 2, 3, 4, 5), -2);
    EXPECT_EQ(thePellorDll().GetLastError(), "Error creating pellor-file\n" + script);
}

TEST_F(PellorMillScriptTest, WriteErrorAfterTheHeaderFailsTheCall)
{
    const std::string bea = Path("ok.bea");
    writer_.Write(bea, {{1, 0.5, 30.0}});
    const std::string script = Path("full.pellor");
    // The disk fills up after the script's first bytes.
    const platform::test::FullDisk disk(64);
    // If the size limit cannot be set, the test stops here instead of passing without a full disk.
    ASSERT_TRUE(disk.active());
    EXPECT_EQ(MillW(script, bea, 1, 2, 3, 4, 5), -3);
    EXPECT_EQ(thePellorDll().GetLastError(),
              "Error creating pellor-file. WhriteToDefFile() failed.\n" + script + "\nFile too large");
    EXPECT_EQ(CreatPellorMill(script.c_str(), bea.c_str(), 1, 2, 3, 4, 5), -2);
    EXPECT_EQ(thePellorDll().GetLastError(), "Error writing pellor-file\n" + script);
    // No file is left at the script path after either failed write.
    EXPECT_FALSE(pelltest::Exists(script));
}

// A script that cannot be written whole (a full disk, a pipe no one reads in
// its place) fails the call with the file and the reason, never waits, and
// leaves what was there before as it was, with nothing beside it.
TEST_F(PellorMillScriptTest, AFailedScriptLeavesTheOneBefore)
{
    const std::string bea = Path("ok.bea");
    writer_.Write(bea, {{1, 0.5, 30.0}});
    const std::string script = Path("plate.pellor");
    {
        // A previous script whose bytes must survive the failed write unchanged.
        std::ofstream(script, std::ios::binary) << "the script before";
    }
    const std::string pipe = Path("pipe.pellor");
    // The pipe has no reader, so writing a script into it would block; the expected message shows
    // it is refused as not a regular file.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // No file may grow past a few bytes.
    const int full = [&] {
        platform::test::FullDisk disk(10);
        EXPECT_TRUE(disk.active());
        return MillW(script, bea, 1, 2, 3, 4, 5);
    }();
    EXPECT_EQ(full, -3);
    EXPECT_EQ(thePellorDll().GetLastError(),
              "Error creating pellor-file. WhriteToDefFile() failed.\n" + script + "\nFile too large");
    EXPECT_EQ(ReadFile(script), "the script before");

    EXPECT_EQ(MillW(pipe, bea, 1, 2, 3, 4, 5), -3);
    EXPECT_EQ(thePellorDll().GetLastError(),
              "Error creating pellor-file. WhriteToDefFile() failed.\n" + pipe + "\n" + pipe + " is not a regular file.");
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
    // The folder must hold exactly the three names this test created: the machining file, the pipe
    // and the old script.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(script).parent_path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"ok.bea", "pipe.pellor", "plate.pellor"}));
}

TEST_F(PellorMillScriptTest, NarrowRoadWritesTheSameScript)
{
    const std::string bea = Path("narrow.bea");
    writer_.Write(bea, {{2, 1.0, 35.5}});
    const std::string script = Path("narrow.pellor");

    ASSERT_EQ(CreatPellorMill(script.c_str(), bea.c_str(), 80, 40, 6, 0, 7.25), 1);
    EXPECT_EQ(ReadFile(script), Script({kRow1, kRow2, kRow3, "$DefineMillWorkpiece \"N::M:Aluminium\" 0 80.00 40.00 6.00",
                                        "$AddDefinedPart 0 0.00 -7.25 -6.00",
                                        "$DefineMillTool \"N:\" 2 0.00 0.00 0.00 2.00 35.50 0",
                                        "$ReadBromDefinedTool", "M17"}));
}

TEST_F(PellorMillScriptTest, ByteOrderMarkAndCrlfWithoutDoubledCarriageReturns)
{
    CPellorDll writer;
    const std::string script = Path("text.pellor");
    // Writing before any file is open returns 0, and the text does not reach the file opened
    // later.
    EXPECT_EQ(writer.WhriteToDefFile("before open\n"), 0);
    ASSERT_EQ(writer.OpenPellorFileW(platform::utf8ToWide(script)), 1);
    // A lone LF and a lone CR both become CRLF and an existing CRLF is kept, so a, b and c each
    // end with one CRLF.
    EXPECT_EQ(writer.WhriteToDefFile("a\r\nb\nc\r"), 1);
    // A CR and a CRLF right after the previous write's trailing CR add no more line ends; the
    // expected file has exactly three.
    EXPECT_EQ(writer.WhriteToDefFile("\r\r\n"), 1);
    EXPECT_EQ(writer.CloseDefFile(), 1);
    // A second close finds no open file and returns 0.
    EXPECT_EQ(writer.CloseDefFile(), 0);
    EXPECT_EQ(ReadFile(script), "\xEF\xBB\xBF" "a\r\nb\r\nc\r\n");
}

TEST_F(PellorMillScriptTest, NumbersStayCLocaleUnderASwedishLocale)
{
    // Copied into a string because a later setlocale call may overwrite the text the returned
    // pointer refers to.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // scripts/setup makes the Swedish locale.
    const char* swedish = std::setlocale(LC_ALL, "sv_SE.UTF-8");
    if (!swedish)
        swedish = std::setlocale(LC_ALL, "sv_SE");
    ASSERT_NE(swedish, nullptr) << "no Swedish locale on this system";
    char probe[16];
    // Confirms the decimal comma is really in effect, so the checks below prove that the scripts
    // ignore it.
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    EXPECT_STREQ(probe, "1,5") << "the locale does not use a decimal comma";

    const std::string bea = Path("sv.bea");
    writer_.Write(bea, {{4, 1.25, 30.5}});
    const std::string script = Path("sv.pellor");
    const int result = MillW(script, bea, 100.5, 50.25, 10.75, 12.5, 0.5);
    CPellorDll turn;
    const std::string lathe = Path("sv_lathe.pellor");
    turn.OpenPellorFile(lathe);
    turn.SetTurnPart(1.5, 2.5, 3.5);
    turn.AddTurnToolCutterPoint(1.34, -2.5);
    turn.CloseDefFile();
    // The locale is restored before any assertion can end the test early.
    std::setlocale(LC_ALL, previous.c_str());

    ASSERT_EQ(result, 1);
    EXPECT_EQ(ReadFile(script), Script({kRow1, kRow2, kRow3,
                                        "$DefineMillWorkpiece \"N::M:Aluminium\" 0 100.50 50.25 10.75",
                                        "$AddDefinedPart 0 -12.50 -0.50 -10.75",
                                        "$DefineMillTool \"N:\" 4 0.00 0.00 0.00 2.50 30.50 0",
                                        "$ReadBromDefinedTool", "M17"}));
    // SetTurnPart(1.5, 2.5, 3.5) puts 2.5 before 1.5 in the workpiece line, with six decimals and
    // decimal points.
    EXPECT_NE(ReadFile(lathe).find("$DefineLatheWorkpiece \"N::M:\" 0 2.500000 1.500000 3.500000\r\n"), std::string::npos);
    // The cutter point 1.34, -2.5 comes out as 1.3,2.5: one decimal, and the second sign flipped.
    EXPECT_NE(ReadFile(lathe).find("1.3,2.5\r\n"), std::string::npos);
}

TEST_F(PellorMillScriptTest, LastErrorShownAndKeptThroughASuccess)
{
    const std::string bea = Path("ok.bea");
    writer_.Write(bea, {{1, 0.5, 30.0}});
    // The first call sets the error, and the successful call after it does not clear it, so the
    // box shows the earlier failure.
    ASSERT_EQ(MillW(Path("x.pellor"), Path("missing.zek"), 1, 2, 3, 4, 5), -1);
    ASSERT_EQ(MillW(Path("y.pellor"), bea, 1, 2, 3, 4, 5), 1);

    // boxes_ records each box shown; exactly one is expected, with the wide form of the message
    // and MB_OK as its flags.
    EXPECT_EQ(ShowMsgBoxError(), platform::IDOK);
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].text, L"Error creating pellor-file. GetBeaParamsW() failed.");
    EXPECT_EQ(boxes_.boxes()[0].flags, platform::MB_OK);
}

TEST(PellorRndDblTest, RoundsUpToHundredths)
{
    struct Case {
        double in, out;
    };
    // Values round toward plus infinity to two decimals: 1.231 gives 1.24, -1.239 gives -1.23, and
    // 0.004 gives 0.01.
    const Case cases[] = {{1.231, 1.24}, {-1.239, -1.23}, {1.1, 1.1}, {1.23, 1.23}, {27.3, 27.3},
                          {0.0, 0.0},    {2.001, 2.01},   {-2.0, -2.0}, {0.004, 0.01},
                          // Only the rounding of the binary form is forgiven, not a real remainder.
                          {123456.0000001, 123456.01}, {-123456.0000001, -123456.0}, {1e-7, 0.01},
                          {50.3 - 23.0, 27.3}};
    // 50.3 - 23.0 lies slightly off 27.3 in binary but must stay 27.3, while 123456.0000001 has a
    // real remainder and goes up to 123456.01.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(CPellorDll::RndDbl(c.in), c.out) << c.in;
}

} // namespace
