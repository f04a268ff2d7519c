// The walk of a post run over machining lists built in memory: the order of
// the macro events, retracts and plunges, drill cycles, stepped sections,
// filtered tools and the look-ahead for the next tool.

#include "post_TestSupport.h"

#include <gtest/gtest.h>

namespace zekpp::test {
namespace {

using Strings = std::vector<std::string>;

Strings Walk(const std::vector<BeaRecord>& records, const std::string& extra = "", bool filter = false,
             std::optional<std::string>* result = nullptr)
{
    CMyBeaList list;
    Fill(list, records);
    CapturePostProc engine;
    engine.SetFilter(filter);
    const std::optional<std::string> r = engine.Post(kRecordingMacros + extra, list);
    if (result != nullptr)
        *result = r;
    else
        EXPECT_FALSE(r.has_value()) << *r;
    return Lines(engine.output);
}

TEST(post_walk, LoneToolRecordEndsTheWalkAtOnce)
{
    EXPECT_EQ(Walk({Tool(1)}), (Strings{"M1", "M99"}));
}

TEST(post_walk, EmptyListPostsStartAndEnd)
{
    EXPECT_EQ(Walk({}), (Strings{"M1", "M99"}));
}

// Rapid then line: retract, rapid in XY, plunge to the rapid's Z, line. A
// second tool record of the same number announces no second tool.
TEST(post_walk, RapidLineAndRepeatedToolRecord)
{
    const Strings got = Walk({Tool(1), Rapid(10, 0, -1), Line(10, 0, 20, 0, -1), Tool(1), Rapid(30, 0, -1),
                              Line(30, 0, 40, 0, -1)});
    EXPECT_EQ(got, (Strings{"M1", "M20 T1", "M25", "M2 z5", "M3 10,0", "M4 z-1 f100", "M5 20,0,-1", "M2 z5",
                            "M3 30,0", "M4 z-1 f100", "M5 40,0,-1", "M2 z5", "M99"}));
}

TEST(post_walk, ContiguousLinesFollowEachOther)
{
    const Strings got =
        Walk({Tool(1), Rapid(0, 0, -1), Line(0, 0, 10, 0, -1), Line(10, 0, 10, 10, -1), Line(10, 10, 0, 0, -1)});
    EXPECT_EQ(got, (Strings{"M1", "M20 T1", "M25", "M2 z5", "M3 0,0", "M4 z-1 f100", "M5 10,0,-1", "M5 10,10,-1",
                            "M5 0,0,-1", "M2 z5", "M99"}));
}

// A line whose start lies off the previous end by more than the move
// tolerance gets a retract, an XY rapid and a plunge; a smaller gap does not.
TEST(post_walk, GapAboveTheMoveToleranceRetracts)
{
    struct Case {
        double gap;
        Strings expected;
    };
    const Case cases[] = {
        {0.01, {"M1", "M20 T1", "M25", "M2 z5", "M3 0,0", "M4 z-1 f100", "M5 10,0,-1", "M2 z5", "M3 10.01,0", "M4 z-1 f100",
                "M5 20,0,-1", "M2 z5", "M99"}},
        {0.0005, {"M1", "M20 T1", "M25", "M2 z5", "M3 0,0", "M4 z-1 f100", "M5 10,0,-1", "M5 20,0,-1", "M2 z5", "M99"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        EXPECT_EQ(Walk({Tool(1), Rapid(0, 0, -1), Line(0, 0, 10, 0, -1), Line(10 + c.gap, 0, 20, 0, -1)}),
                  c.expected);
    }
}

TEST(post_walk, DrillPointsMakeOneCycleWhenTheDefinitionHasM15)
{
    const std::int32_t drill = kBeaRapid | kBeaDrill;
    const std::vector<BeaRecord> records = {Tool(1), Rapid(1, 1, 0, drill), Rapid(2, 1, 0, drill),
                                            Rapid(3, 1, 0, drill), Rapid(9, 9, 0)};
    const Strings cycle = Walk(records, "M15: \"M15 \"[cyclnum]\"#X,\"[cyclend]\"#X \"[xstopa]\"#X z\"[zstopa]\"#X#B\"\n");
    EXPECT_EQ(cycle, (Strings{"M1", "M20 T1", "M25", "M2 z5", "M15 1,0 1 z-1", "M15 2,0 2 z-1", "M15 3,1 3 z-1", "M3 9,9",
                              "M99"}));
    const Strings single = Walk(records);
    EXPECT_EQ(single, (Strings{"M1", "M20 T1", "M25", "M2 z5", "M3 1,1", "M10 1,1 z-1", "M3 2,1", "M10 2,1 z-1", "M3 3,1",
                               "M10 3,1 z-1", "M3 9,9", "M99"}));
}

// A closed contour marked as a section is cut at 0, -1, -2 and -3.
TEST(post_walk, SectionIsCutAtEveryStep)
{
    BeaRecord tool = Tool(1, 5.0, -3.0);
    tool.EditTool().p17 = 0.0;
    tool.EditTool().p18 = 1.0;
    const std::vector<BeaRecord> records = {
        tool,
        Rapid(0, 0, 0, kBeaRapid),
        Line(0, 0, 10, 0, 0, kBeaLine | kBeaSectionFirst | kBeaSectionStart),
        Line(10, 0, 10, 10, 0, kBeaLine | kBeaSectionStart),
        Line(10, 10, 0, 0, 0, kBeaLine | kBeaSectionStart | kBeaSectionEnd),
        Line(0, 0, 5, 5, -3, kBeaLine),
    };
    Strings expected = {"M1", "M20 T1", "M25", "M2 z5", "M3 0,0"};
    for (int z = 0; z >= -3; --z) {
        const std::string zs = std::to_string(z);
        expected.push_back("M4 z" + zs + " f100");
        expected.push_back("M5 10,0," + zs);
        expected.push_back("M5 10,10," + zs);
        expected.push_back("M5 0,0," + zs);
    }
    expected.push_back("M5 5,5,-3");
    expected.push_back("M2 z5");
    expected.push_back("M99");
    EXPECT_EQ(Walk(records), expected);
}

// A section whose step cannot reach the depth ends the run with its error
// instead of repeating for ever.
TEST(post_walk, SectionWithoutUsableStepEndsTheRun)
{
    const double steps[] = {0.0, -1.0, 0.0001};
    for (double step : steps) {
        SCOPED_TRACE(step);
        BeaRecord tool = Tool(1, 5.0, -3.0);
        tool.EditTool().p17 = 0.0;
        tool.EditTool().p18 = step;
        std::optional<std::string> result;
        Walk({tool, Rapid(0, 0, 0, kBeaRapid), Line(0, 0, 10, 0, 0, kBeaLine | kBeaSectionFirst | kBeaSectionStart),
              Line(10, 0, 0, 0, 0, kBeaLine | kBeaSectionStart | kBeaSectionEnd)},
             "", false, &result);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, kSectionStepText);
    }
}

// A section whose own moves carry the working Z away from the depth ends the
// run at the bound of a section's passes instead of repeating; so does an arc
// whose angles are out of all reason. The test runs with a bound of 50 passes
// instead of a hundred thousand, and with a cancel of its own at many times
// that work, which only a section that never ends reaches.
TEST(post_walk, BrokenMachiningDataEndsTheRun)
{
    struct SmallPassBound {
        SmallPassBound() { CPostProc::SetMaxSectionPassesForTests(50); }
        ~SmallPassBound() { CPostProc::SetMaxSectionPassesForTests(0); }
    } bound;
    struct Cancelling : CapturePostProc {
        bool IsCancelled() override { return ++checks > 1000; }
        long checks = 0;
    };
    BeaRecord tool = Tool(1, 5.0, -3.0);
    tool.EditTool().p17 = 0.0;
    tool.EditTool().p18 = 1.0;
    CMyBeaList list;
    Fill(list, {tool, Rapid(0, 0, 0, kBeaRapid),
                Line(0, 0, 10, 0, 10, kBeaLine | kBeaWorkingZ | kBeaSectionFirst | kBeaSectionStart | kBeaSectionEnd)});
    Cancelling engine;
    EXPECT_EQ(engine.Post(kRecordingMacros, list).value_or("posted"), kSectionStepText);
    EXPECT_FALSE(engine.WasCancelled());
    // The first pass and fifty more, four lines each: the bound of the passes ended it.
    EXPECT_EQ(std::count(engine.output.begin(), engine.output.end(), '\n'), 3 + 51 * 4);

    std::optional<std::string> result;
    BeaRecord arc = Arc(10, 0, 0, 10, 0, 0, true);
    arc.move.geometry.startAngle = -9e61;
    for (const char* options : {"", "I201:J\n"}) {
        result.reset();
        Walk({Tool(1), Rapid(10, 0, -1), arc}, options, false, &result);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, kArcText);
    }
}

// The next tool of the last tool is the first tool of the list.
TEST(post_walk, NextToolWrapsToTheFirst)
{
    const std::string macros = "M3: \"M3 T\"[toolnr]\"#X next \"[tooxnr]\"#X#B\"\n";
    CMyBeaList list;
    Fill(list, {Tool(1), Rapid(0, 0, -1), Line(0, 0, 1, 0, -1), Tool(1), Rapid(2, 0, -1), Tool(2), Rapid(3, 0, -1),
                Line(3, 0, 4, 0, -1)});
    CapturePostProc engine;
    std::string definition = kRecordingMacros;
    definition.replace(definition.find("M3:"), definition.find("M4:") - definition.find("M3:"), macros);
    ASSERT_FALSE(engine.Post(definition, list));
    Strings m3;
    for (const std::string& line : Lines(engine.output))
        if (line.rfind("M3", 0) == 0)
            m3.push_back(line);
    EXPECT_EQ(m3, (Strings{"M3 T1 next 2", "M3 T1 next 2", "M3 T2 next 1"}));
}

TEST(post_walk, FilterSkipsMarkedToolsWithTheirMoves)
{
    BeaRecord marked = Tool(2);
    marked.EditTool().optionBits = kBeaOptionFilterMark;
    const std::vector<BeaRecord> records = {Tool(1),        Rapid(0, 0, -1), Line(0, 0, 1, 0, -1),
                                            marked,         Rapid(5, 5, -1), Line(5, 5, 6, 5, -1),
                                            Tool(3),        Rapid(8, 0, -1), Line(8, 0, 9, 0, -1)};
    const Strings filtered = Walk(records, "", true);
    EXPECT_EQ(filtered, (Strings{"M1", "M20 T1", "M20 T3", "M25", "M2 z5", "M3 0,0", "M4 z-1 f100", "M5 1,0,-1",
                                 "M2 z5", "M3 8,0", "M4 z-1 f100", "M5 9,0,-1", "M2 z5", "M99"}));
    const Strings all = Walk(records);
    EXPECT_EQ(std::count(all.begin(), all.end(), "M3 5,5"), 1);
}

TEST(post_walk, TextRecordSetsValuesFromItsPoints)
{
    BeaRecord text;
    text.kind = kBeaKindText;
    BeaText& t = text.EditText();
    t.textKind = 2;
    t.values = {1, 2, 3, 4, 5, 6};
    t.texts[0] = std::string("HOLE");
    t.points = {{10, 20}, {30, 40}};
    t.pointPattern = {'x', 'y', 0, 0, 0, 0};
    const std::string m32 =
        "M32: [$optxt1]\"#$ \"[opval1]\"#X,\"[opval2]\"#X,\"[opval3]\"#X \"[cyclnum]\"#X/\"[cyclend]\"#X#B\"\n";
    EXPECT_EQ(Walk({Tool(1), text, Rapid(0, 0, 0)}, m32),
              (Strings{"M1", "M20 T1", "M25", "HOLE 10,20,3 1/0", "HOLE 30,40,3 2/1", "M2 z5", "M3 0,0", "M99"}));
}

// Extents: lines by their points, arcs also by the quadrant points they pass;
// rapids do not count; Z from the tools.
TEST(post_walk, ExtentsOfTheMachiningData)
{
    const std::string m1 = "M1: [xmin]\"#X \"[xmax]\"#X \"[ymin]\"#X \"[ymax]\"#X \"[zmin]\"#X \"[zmax]\"#X#B\"\n";
    std::string definition = kRecordingMacros;
    definition.replace(0, definition.find("M2:"), m1);
    CMyBeaList list;
    Fill(list, {Tool(1, 5.0, -2.0), Rapid(-50, 99, 7), Line(0, 0, 20, 0, -2), Arc(20, 0, 0, 0, 10, 0, true),
                Line(0, 0, 1, 1, -2)});
    CapturePostProc engine;
    ASSERT_FALSE(engine.Post(definition, list));
    EXPECT_EQ(Lines(engine.output).front(), "0 20 0 10 -2 5");
}

} // namespace
} // namespace zekpp::test
