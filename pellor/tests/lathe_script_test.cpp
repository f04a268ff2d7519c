// The lathe script: header, turning blocks (twice for tools up to 99), drill blocks, and the
// road that chooses it by the machining file's turn flag.

#include "PellorTestSupport.h"
#include "TurnRegistryText.h"

#include "pellor/CPellorDll.h"
#include "pellor/PellorExports.h"

#include <string>
#include <vector>

using pelltest::ReadFile;
using pelltest::TurnRegistryText;

namespace {

// Joins lines with CRLF, the ending the lathe script uses; unlike Script() it adds no byte-order
// mark.
std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

std::string LatheHeader(const std::string& workpiece, const std::string& g92, const std::string& g28)
{
    // The expected header starts with the UTF-8 byte-order mark, and the last empty string yields
    // a blank line after M17.
    return "\xEF\xBB\xBF"
           + Lines({"$Millimeters (Alarm if not mm set)", "$Lathe (Alarm if not lathe machine)",
                    "$DefineLatheWorkpiece \"N::M:\" 0 " + workpiece, "$AddDefinedPart 0", "G92 Z" + g92,
                    "$BlockSpindleRot", "$ReadBromDefinedTool", "$SetG28pos " + g28,
                    "M17 (Must end the defines w. M17 before lathe tools defines)", ""});
}

// A turning block: the fifteen header lines, the two outlines and the end line.
std::string TurningBlock(int number, const std::string& noseRadius, const std::vector<std::string>& cutter,
                         const std::vector<std::string>& holder)
{
    // Fifteen value lines, from the index to clamp offset Y, then INSERT_DEF; the cutter lines go
    // between INSERT_DEF and HOLDER_DEF.
    std::string block = Lines({"#BEGIN_TOOL " + std::to_string(number) + "\t;\tIndex",
                               "EXT\t;\tTooltype (EXT, INT, DRILL)",
                               "4\t; \tCutter thickness",
                               "10\t;\tHolder thickness",
                               "0\t;\tCenter of nose radius X",
                               "0\t;\tCenter of nose radius Y",
                               noseRadius + "\t;\tNose radius",
                               "0\t;\tHolder offset X (internal tools)",
                               "0\t;\tHolder offset Z (internal tools)",
                               "0\t;\tDrill diameter",
                               "0\t;\tDrill length",
                               "0\t;\tDrill tip angle",
                               "0\t;\tHolder length (internal tools)",
                               "10\t;\tTool clamp offset X",
                               "-30\t;\tTool clamp offset Y (negative = move up)",
                               "INSERT_DEF"});
    // Empty cutter or holder lists put HOLDER_DEF right after INSERT_DEF, and #END_TOOL right
    // after HOLDER_DEF.
    block += Lines(cutter) + "HOLDER_DEF\r\n" + Lines(holder) + "#END_TOOL\r\n";
    return block;
}

std::string DrillBlock(int number, const std::string& diameter, const std::string& length, const std::string& angle)
{
    return Lines({"#BEGIN_TOOL " + std::to_string(number) + "\t;\tIndex",
                  "DRILL\t;\tTooltype (EXT, INT, DRILL)",
                  "0\t; \tCutter thickness",
                  "0\t;\tHolder thickness",
                  "0\t;\tCenter of nose radius X",
                  "0\t;\tCenter of nose radius Y",
                  "0\t;\tNose radius",
                  "0\t;\tHolder offset X (internal tools)",
                  "0\t;\tHolder offset Z (internal tools)",
                  diameter + "\t;\tDrill diameter",
                  length + "\t;\tDrill length",
                  angle + "\t;\tDrill tip angle",
                  "0\t;\tHolder length (internal tools)",
                  "0\t;\tTool clamp offset X",
                  "0\t;\tTool clamp offset Y (negative = move up)",
                  "#END_TOOL"});
}

class PellorLatheScriptTest : public pelltest::PellorTest {
protected:
    // Four tools at indexes 0 to 3: a normal tool 5 with explicit outlines, groove tool 100, left
    // drill 7 and normal tool 99.
    std::string Registry()
    {
        const std::string path = Path("turntools.ini");
        pelltest::WriteFile(
            path, TurnRegistryText()
                      .Tool(0, "Normal", 5,
                            {{"noseRadius", "0.4"}, {"NrOfCutterPos", "2"}, {"Cutter1", "0 0"}, {"Cutter2", "1.5 -2"},
                             {"NrOfHolderPos", "1"}, {"Holder1", "3 4"}})
                      .Tool(1, "GroovVertDown", 100,
                            {{"noseRadius", "0.2"}, {"ToolOrigin", "2"}, {"Width", "4"}, {"Height", "10"},
                             {"NrOfHolderPos", "1"}, {"Holder1", "0 0"}})
                      .Tool(2, "DrillLeft", 7, {{"Width", "50"}, {"Height", "10"}, {"TipAngleDrill", "118"}})
                      .Tool(3, "Normal", 99, {{"noseRadius", "1.231"}})
                      .Text());
        return path;
    }
    pelltest::ZekppWriter writer_;
};

TEST_F(PellorLatheScriptTest, GoldenLatheScript)
{
    const std::string script = Path("lathe.pellor");
    CPellorDll writer;
    // Indexes 0, 1 and 2 select tools 5, 100 and 7; the sizes 40 and 25 come out swapped in the
    // workpiece line.
    ASSERT_EQ(writer.CreateDefFileTurn(script, {0, 1, 2}, Registry(), 40, 25, 0, 2), 1) << writer.GetLastError();

    // As with 50.3 - 0 - 23 in the next test, G92 here is 25 - 2 - 23 = 0.00, and the G28 line
    // holds 2 × 40 and 2 × 25. Tool 5 is written twice, the second time as 5 × 100 + 5 = 505.
    // Cutter2 "1.5 -2" becomes 1.5,2.0 and Holder1 "3 4" becomes 3.0,-4.0, so the second sign
    // flips. Groove tool 100 gets one block whose outline is a rectangle 4 wide and 10 deep. The
    // left drill's diameter 10.0 comes from Height and its length 50.0 from Width.
    const std::string expected =
        LatheHeader("25.000000 40.000000 0.000000", "0.00", "80.000000 0 50.000000")
        + TurningBlock(5, "0.4", {"0.0,0.0", "1.5,2.0"}, {"3.0,-4.0"})
        + TurningBlock(505, "0.4", {"0.0,0.0", "1.5,2.0"}, {"3.0,-4.0"})
        + TurningBlock(100, "0.2", {"0.0,0.0", "-2.0,0.0", "-2.0,-10.0", "2.0,-10.0", "2.0,0.0", "0.0,0.0"},
                       {"0.0,-10.0"})
        + DrillBlock(7, "10.0", "50.0", "118.0");
    EXPECT_EQ(ReadFile(script), expected);
}

TEST_F(PellorLatheScriptTest, ToolUpToNinetyNineGetsASecondBlock)
{
    const std::string script = Path("t99.pellor");
    CPellorDll writer;
    // Tool 99 is the highest number that still gets a second block, numbered 99 × 100 + 99 = 9999;
    // with no outline keys, both blocks have empty INSERT_DEF and HOLDER_DEF sections.
    ASSERT_EQ(writer.CreateDefFileTurn(script, {3}, Registry(), 10, 50.3, 0, 0), 1);
    // 1.231 rounds up to 1.24 and shows as 1.2; 50.3 - 0 - 23 stays 27.30.
    EXPECT_EQ(ReadFile(script), LatheHeader("50.300000 10.000000 0.000000", "27.30", "20.000000 0 100.600000")
                                    + TurningBlock(99, "1.2", {}, {}) + TurningBlock(9999, "1.2", {}, {}));
}

TEST_F(PellorLatheScriptTest, FailuresOfTheLatheRoad)
{
    CPellorDll writer;
    const std::string registry = Registry();
    const std::string script = Path("fail.pellor");
    // Index 0 is valid, but 42 is not in the registry; the message gives the failing index and the
    // registry path.
    EXPECT_EQ(writer.CreateDefFileTurn(script, {0, 42}, registry, 1, 2, 3, 4), -3);
    EXPECT_EQ(writer.GetLastError(), "The toolindex do not excist in toolregister file\nTool index:42\n" + registry);
    EXPECT_EQ(writer.CloseDefFile(), 0); // the script was closed

    const std::string nowhere = Path("no/folder/x.pellor");
    // A script in a folder that does not exist fails with -1, and the message gives the script
    // path.
    EXPECT_EQ(writer.CreateDefFileTurn(nowhere, {0}, registry, 1, 2, 3, 4), -1);
    EXPECT_EQ(writer.GetLastError(), "Can't create pellor-file\n" + nowhere);
}

// A left drill is written as a drill block, without its outline: any tip angle does. A right
// drill is written by its outline, which must stay within the drill (height 10: the cone of 90
// degrees is 5 long).
TEST_F(PellorLatheScriptTest, DrillOutlineIsCheckedOnlyWhereTheScriptWritesIt)
{
    // blockLength stays null for right drills, so only a left drill's block is compared.
    struct Case {
        const char* type;
        const char* width;
        const char* tipAngle;
        int result;
        const char* blockLength = nullptr; // of a left drill's block
        const char* blockAngle = nullptr;
    };
    // Right drills with height 10 are rejected with -3 for tip angles 0, 0.0001, -1 and 180.5, and
    // for width 4.9 at 90 degrees; width 5 at 90 and width 4 at 180 are accepted. Left drills pass
    // with any of these angles.
    const Case cases[] = {
        {"DrillLeft", "4", "0", 1, "4.0", "0.0"},   {"DrillLeft", "4.9", "90", 1, "4.9", "90.0"},
        {"DrillLeft", "4", "-1", 1, "4.0", "-1.0"}, {"DrillRight", "4", "0", -3},
        {"DrillRight", "4", "0.0001", -3},          {"DrillRight", "4.9", "90", -3},
        {"DrillRight", "4", "180.5", -3},           {"DrillRight", "4", "-1", -3},
        {"DrillRight", "5", "90", 1},               {"DrillRight", "4", "180", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " width " + c.width + " tip angle " + c.tipAngle);
        // The registry and script paths are the same on every pass, so each case overwrites the
        // files of the one before.
        const std::string registry = Path("drills.ini");
        pelltest::WriteFile(registry, TurnRegistryText()
                                          .Tool(0, "Normal", 5)
                                          .Tool(1, c.type, 120, {{"Width", c.width}, {"Height", "10"}, {"TipAngleDrill", c.tipAngle}})
                                          .Text());
        const std::string script = Path("drill.pellor");
        CPellorDll writer;
        EXPECT_EQ(writer.CreateDefFileTurn(script, {0, 1}, registry, 40, 25, 0, 2), c.result);
        if (c.result != 1) {
            EXPECT_EQ(writer.GetLastError(), "Failed to read tool params for requested tool from toolregister file\n"
                                             "Tool index:1\n" + registry);
            EXPECT_EQ(writer.CloseDefFile(), 0);
        } else if (c.blockLength) {
            const std::string text = ReadFile(script);
            // Only the tail of the script is compared, because the drill's block is written last,
            // after the blocks of tool 5.
            EXPECT_EQ(text.substr(text.size() - DrillBlock(120, "10.0", c.blockLength, c.blockAngle).size()),
                      DrillBlock(120, "10.0", c.blockLength, c.blockAngle));
        }
    }
}

TEST_F(PellorLatheScriptTest, TurnFlagChoosesTheLatheScript)
{
    const std::string bea = Path("turn.bea");
    // Register numbers count from 1 in the machining file and from 0 in the registry.
    writer_.Write(bea, {{5, 0.4, 30, 1}, {100, 0.2, 30, 2}, {5, 0.4, 30, 1}}, 1);
    const std::string script = Path("turn.pellor");
    const std::string registry = Registry();

    // Register numbers 1, 2, 1 select registry tools 0 and 1, each once in first-seen order: tool
    // 5 as blocks 5 and 505, then tool 100. G92 is 100 - 5 - 23 = 72.00.
    ASSERT_EQ(CreatPellor(script.c_str(), bea.c_str(), "", registry.c_str(), 100, 50, 10, 5, 0), 1)
        << thePellorDll().GetLastError();
    const std::string expected =
        LatheHeader("100.000000 50.000000 0.000000", "72.00", "100.000000 0 200.000000")
        + TurningBlock(5, "0.4", {"0.0,0.0", "1.5,2.0"}, {"3.0,-4.0"})
        + TurningBlock(505, "0.4", {"0.0,0.0", "1.5,2.0"}, {"3.0,-4.0"})
        + TurningBlock(100, "0.2", {"0.0,0.0", "-2.0,0.0", "-2.0,-10.0", "2.0,-10.0", "2.0,0.0", "0.0,0.0"},
                       {"0.0,-10.0"});
    EXPECT_EQ(ReadFile(script), expected);

    // The lathe road's codes move down by three.
    EXPECT_EQ(CreatPellor(Path("no/folder/x.pellor").c_str(), bea.c_str(), "", registry.c_str(), 1, 2, 3, 4, 5), -4);
    // Register 9 maps to registry index 8, which does not exist; CreateDefFileTurn's -3 for this
    // case becomes -6 here.
    writer_.Write(bea, {{5, 0.4, 30, 9}}, 1);
    EXPECT_EQ(CreatPellor(script.c_str(), bea.c_str(), "", registry.c_str(), 1, 2, 3, 4, 5), -6);
    EXPECT_EQ(thePellorDll().GetLastError(),
              "The toolindex do not excist in toolregister file\nTool index:8\n" + registry);
    // An unreadable machining file still gives -1, the reader's own code, not shifted down.
    EXPECT_EQ(CreatPellor(script.c_str(), Path("missing.bea").c_str(), "", registry.c_str(), 1, 2, 3, 4, 5), -1);
}

TEST_F(PellorLatheScriptTest, EmptyToolListGivesTheHeaderOnly)
{
    const std::string bea = Path("empty.bea");
    // The turn flag is set with no records, so the lathe road is taken with an empty tool list,
    // and the call succeeds even with an empty registry path.
    pelltest::WriteFile(bea, pelltest::HeaderOnlyBea(1));
    const std::string script = Path("empty.pellor");
    ASSERT_EQ(CreatPellor(script.c_str(), bea.c_str(), "", "", 30, 20, 0, 0, 0), 1);
    // G92 is 30 - 0 - 23 = 7.00, and G28 holds 2 × 20 and 2 × 30.
    EXPECT_EQ(ReadFile(script), LatheHeader("30.000000 20.000000 0.000000", "7.00", "40.000000 0 60.000000"));
}

} // namespace
