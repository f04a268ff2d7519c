// Info lines, the run's variables and the macro events of a post run.

#include "post_TestSupport.h"

#include "zekpp/bea/BeaReader.h"
#include "zekpp/exports/BeaExports.h"

#include <gtest/gtest.h>

namespace zekpp::test {
namespace {

using Strings = std::vector<std::string>;

// An engine loaded with the definition, ready for single events.
std::unique_ptr<CapturePostProc> Engine(const std::string& definition)
{
    auto engine = std::make_unique<CapturePostProc>();
    // LoadText returns an empty optional when the definition loads, otherwise the failure text;
    // EXPECT is used because a helper that returns a value cannot hold a fatal ASSERT.
    EXPECT_FALSE(engine->LoadText(definition, "events.fgf"));
    // Reset the tables after loading, in the same order CapturePostProc::Post uses, so that single
    // events called next start from a fresh state.
    engine->ResetTables();
    return engine;
}

// I1 sets the first block number and I2 the step. Each read of [bnum] gives the current number and
// then adds the step, so three reads in one line give 10, 20 and 30.
TEST(post_events, BlockNumberRisesByItsStepAtEveryRead)
{
    CMyBeaList list;
    CapturePostProc engine;
    // The list is empty, yet the run still calls M1 and M99. M99 writes nothing, so the output is
    // M1's single line.
    ASSERT_FALSE(engine.Post("I1: 10\nI2: 10\nM1: [bnum]\"#X \"[bnum]\"#X \"[bnum]\"#X#B\"\nM99: \"\"\n", list));
    EXPECT_EQ(engine.output, "10 20 30\n");
}

TEST(post_events, DefaultsAndInfoLines)
{
    CapturePostProc plain;
    ASSERT_FALSE(plain.LoadText("M1: \"\"\n", "x.fgf"));
    // With no I101 line the extension and its filter keep a trailing space: "nc " and "*.nc ".
    EXPECT_EQ(plain.GetNcExt(), "nc ");
    EXPECT_EQ(plain.GetNcExtFilter(), "*.nc ");
    EXPECT_EQ(plain.GetNcPath(), "");
    // With neither I110 nor I111 the switch is 0. With both it is 1, as the second engine shows,
    // and with I110 alone it is -1.
    EXPECT_EQ(plain.SecondRunSwitch(), 0);
    EXPECT_TRUE(plain.TextFolding());
    EXPECT_FALSE(plain.QuadrantSplitting());
    EXPECT_EQ(plain.LoopLimit(), 1000u);

    CapturePostProc set;
    // I102 loses its leading blanks but keeps the inner one, while I111 is cut at its first blank.
    // I201 "Ja" turns quadrant splitting on, I11 0 turns text folding off, and the I150 line
    // changes none of the queried values.
    ASSERT_FALSE(set.LoadText("I101: tapping\nI102:    /srv/nc out\nI201:Ja\nI11: 0\nI10: 0.05\nI110: second.fgf\n"
                              "I111: part_2.nc x\nI150: ignored\n",
                              "x.fgf"));
    EXPECT_EQ(set.GetNcExt(), "tap");
    EXPECT_EQ(set.GetNcExtFilter(), "*.tap");
    EXPECT_EQ(set.GetNcPath(), "/srv/nc out");
    EXPECT_TRUE(set.QuadrantSplitting());
    EXPECT_FALSE(set.TextFolding());
    EXPECT_DOUBLE_EQ(set.ChordTolerance(), 0.05);
    EXPECT_EQ(set.SecondDefinition(), "second.fgf");
    EXPECT_EQ(set.SecondNcName(), "part_2.nc");
    EXPECT_EQ(set.SecondRunSwitch(), 1);

    CapturePostProc one;
    ASSERT_FALSE(one.LoadText("I110: second.fgf\n", "x.fgf"));
    EXPECT_EQ(one.SecondRunSwitch(), -1);
}

TEST(post_events, LoopLimitFromInfoLine7)
{
    // Traced cases: the sign of -5 is dropped, 2.5 becomes 3, a value beyond 32 bits is held at
    // the unsigned maximum, and an unreadable word gives 1.
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"-5", 5u}, {"2.5", 3u}, {"5000000000", 4294967295u}, {"x", 1u}};
    for (const auto& [text, limit] : cases) {
        CapturePostProc engine;
        ASSERT_FALSE(engine.LoadText(std::string("I7: ") + text + "\n", "x.fgf"));
        EXPECT_EQ(engine.LoopLimit(), limit) << text;
    }
}

// An info number that is not finite is as unreadable as a word: 1.0.
TEST(post_events, InfoNumbersThatAreNotFiniteReadAsOne)
{
    for (const char* text : {"1e400", "-1e400", "nan", "inf", "-inf", "infinity"}) {
        SCOPED_TRACE(text);
        CapturePostProc engine;
        ASSERT_FALSE(engine.LoadText(std::string("I7: ") + text + "\nI10: " + text + "\n", "x.fgf"));
        EXPECT_EQ(engine.LoopLimit(), 1u);
        EXPECT_EQ(engine.ChordTolerance(), 1.0);
        CMyBeaList list;
        CapturePostProc run;
        // I1 and I2 both read as 1, so numbering starts at 1 with a step of 1 and two reads give
        // "1 2".
        ASSERT_FALSE(run.Post(std::string("I1: ") + text + "\nI2: " + text + "\nM1: [bnum]\"#X \"[bnum]\"#X#B\"\nM99: \"\"\n",
                              list));
        EXPECT_EQ(run.output, "1 2\n");
    }
}

// A scale of 2 for x doubles every name that begins with x.
TEST(post_events, ScalesApplyByTheFirstLetterOfTheName)
{
    TempFolder folder;
    const std::string bea = folder / "scale.bea";
    // The file is written, closed and read back, so the scales act on a list that came from a real
    // machining file.
    ASSERT_EQ(CreateBeaFileExt(bea.c_str(), "1", "S", 40, 30, 5, 0, 0, 0, 0), 0);
    WriteBeaParam(6, 1);
    WriteBeaFastTravel(3, 4, -1);
    WriteBeaLine(6, 4, -1);
    CloseBeaFile();
    int code = 0;
    auto reader = BeaOpenRead(bea.c_str(), code);
    ASSERT_TRUE(reader);
    CMyBeaList list;
    // FillBeaList copies every record of the open reader into the list; the reader is then handed
    // back by move.
    ASSERT_EQ(FillBeaList(list, *reader, false), kBeaFillOk);
    BeaCloseRead(std::move(reader));

    CapturePostProc engine;
    ASSERT_FALSE(engine.Post("I3: 2\nI5: 3\nM1: \"\"\nM2: \"\"\nM4: \"\"\nM5: \"\"\nM99: \"\"\n"
                             "M3: [xstopa]\"#X \"[xmax]\"#X \"[xlength]\"#X \"[ystopa]\"#X \"[ylength]\"#X \"\\\n"
                             "[zsnabbh]\"#X \"[feed]\"#X#B\"\n",
                             list));
    // I3 scales every x value: the stop 3 becomes 6, the maximum 6 becomes 12 and the length 40
    // becomes 80. The y values stay 4 and 30, and the I5 factor changes none of the values printed
    // here.
    EXPECT_EQ(engine.output, "6 12 80 4 30 0 0\n");
}

TEST(post_events, LineDirectionAndPolarAnglesAreNotNormalised)
{
    auto engine = Engine("M5: [astartp]\"#X \"[astopa]\"#X \"[lstopa]\"#X#B\"\n");
    // Start point (0,0) to (2,-1): the direction is atan2(-1,2) = -26.565 degrees and the length
    // is sqrt(5) = 2.236.
    engine->LineTo(2, -1);
    // Put the start back at the origin. Without this the second line would begin at (2,-1), the
    // end of the first.
    engine->Num(kXStartA) = 0;
    engine->Num(kYStartA) = 0;
    // The direction atan2(-2,-1) comes out as 243.435, not -116.565, while the first line stayed
    // negative, so no single angle range is forced.
    engine->LineTo(-1, -2);
    EXPECT_EQ(Lines(engine->output), (Strings{"-26.565 -26.565 2.236", "243.435 243.435 2.236"}));
}

TEST(post_events, ArcPieces)
{
    // Every macro prints the same five values with its own number first, so each output line shows
    // which arc kind was chosen.
    const std::string values = "[astartp]\"#X \"[astopp]\"#X \"[astartm]\"#X \"[astopm]\"#X \"[abow]\"#X#B\"";
    std::string definition;
    for (int m : {6, 7, 8, 9, 11, 12, 13, 14, 21, 22, 23, 24})
        definition += "M" + std::to_string(m) + ": \"M" + std::to_string(m) + " \"" + values + "\n";
    struct Case {
        double a0, a1;
        bool quadrants;
        const char* expected;
    };
    // Trace of the first row: 350 to 370 degrees is printed with a stop of 10, the signed pair -10
    // and 10, and a sweep of 20. The I201 rows use the macros of the quadrant set instead.
    const Case cases[] = {
        {350, 370, false, "M8 350 10 -10 10 20"},
        {10, -100, false, "M6 10 260 10 -100 -110"},
        {10, -200, false, "M7 10 160 10 160 -210"},
        {0, 270, false, "M9 0 270 0 -90 270"},
        {90, 180, true, "M22 90 180 90 180 90"},
        {100, 10, true, "M11 100 10 100 10 -90"},
        {200, 260, true, "M23 200 260 -160 -100 60"},
        {300, 350, true, "M24 300 350 -60 -10 50"},
    };
    for (const Case& c : cases) {
        auto engine = Engine((c.quadrants ? "I201:J\n" : "") + definition);
        engine->Num(kRadie) = 10;
        engine->ArcPiece(DegToRad(c.a0), DegToRad(c.a1));
        EXPECT_EQ(Lines(engine->output), Strings{c.expected}) << c.a0 << " " << c.a1;
    }
    auto engine = Engine(definition);
    engine->Num(kRadie) = 10;
    // On radius 10 a sweep of 0.0005 rad writes no line at all.
    engine->ArcPiece(1.0, 1.0005);
    EXPECT_EQ(engine->output, "");
}

TEST(post_events, ToolTextBelongsToItsOwnRecord)
{
    BeaRecord first = Tool(1);
    first.EditTool().toolText = std::string("end mill \xE5\xE4\xF6");
    first.EditTool().name = std::string("a");
    BeaRecord second = Tool(2);
    second.EditTool().name = std::string("\x84x");
    CMyBeaList list;
    // The first tool has text and a name; the second has only a name.
    Fill(list, {first, Rapid(0, 0, -1), Line(0, 0, 1, 0, -1), second, Rapid(2, 0, -1), Line(2, 0, 3, 0, -1)});
    CapturePostProc engine;
    ASSERT_FALSE(engine.Post("M1: \"\"\nM2: \"\"\nM4: \"\"\nM5: \"\"\nM99: \"\"\n"
                             "M3: [$tooltxt]\"<#$>\"[$camtxt]\"<#$>\"[$tooxtxt]\"<#$>\"[camnum]\"#X#B\"\n",
                             list));
    // Each line shows the tool's own text, its folded name and the text of the tool before it,
    // which is empty on the first line. The text and name of one tool never leak into the next.
    EXPECT_EQ(Lines(engine.output), (Strings{"<END MILL AAO><A><>1", "<><AX><END MILL AAO>2"}));
}

TEST(post_events, TextFoldingReplacesNordicLetters)
{
    CapturePostProc engine;
    std::string text = "a\x84\x86\x8E\x8F\x91\x92\xC4\xC5\xE3\xE4\xE5|\x94\x99\x9B\x9D\xD6\xD8\xF6|\xE9z";
    engine.FoldText(text);
    // Every byte in the table becomes A or O, a byte outside the table stays as it was, and plain
    // letters go to upper case.
    EXPECT_EQ(text, "AAAAAAAAAAAA|OOOOOOO|\xE9Z");
    CapturePostProc off;
    // I11 0 switches folding off, so FoldText leaves the text unchanged.
    ASSERT_FALSE(off.LoadText("I11: 0\n", "x.fgf"));
    std::string kept = "ab\xE4";
    off.FoldText(kept);
    EXPECT_EQ(kept, "ab\xE4");

    BeaRecord tool = Tool(1);
    tool.EditTool().toolText = std::string(300, 'q');
    std::string buffer;
    engine.GetObjectText(tool, buffer);
    // Object text is both folded and cut to 255 characters.
    EXPECT_EQ(buffer, std::string(255, 'Q'));
}

TEST(post_events, TimeDateFileAndDefinitionNames)
{
    CMyBeaList list;
    CapturePostProc engine;
    engine.SetClock([] {
        std::tm t {};
        t.tm_year = 2007 - 1900;
        t.tm_mon = 2;
        t.tm_mday = 9;
        t.tm_hour = 8;
        t.tm_min = 5;
        // A value of -1 lets mktime choose daylight saving itself, so the hour and minute print as
        // they were set.
        t.tm_isdst = -1;
        return std::mktime(&t);
    });
    ASSERT_FALSE(engine.Post("M1: [$time]\"#$ \"[$date]\"#$ \"[$file]\"#$ \"[$ppfile]\"#$#B\"\nM99: \"\"\n", list));
    // $file is the NC name after the last backslash of the run's path, and $ppfile is the
    // definition name given to LoadText.
    EXPECT_EQ(engine.output, "08:05 070309 part.nc test.fgf\n");
}

// Z rapid, XY rapid and Z feed write only what moves.
TEST(post_events, RapidsAndFeedsInZ)
{
    auto engine = Engine("M2: \"M2 \"[zstopi]\"#X#B\"\nM3: \"M3 \"[xstopi]\"#X,\"[ystopi]\"#X#B\"\n"
                         "M4: \"M4 \"[zstopi]\"#X#B\"\n");
    engine->ZRapid(5);
    // The 0.0005 rise is under the move tolerance and writes nothing, but the current Z becomes
    // 5.0005.
    engine->ZRapid(5.0005);
    engine->Num(kXStopA) = 3;
    engine->Num(kYStopA) = 4;
    engine->XYRapid();
    // A second XY rapid to the same point still writes, with increments of 0,0.
    engine->XYRapid();
    engine->Num(kZStopA) = -1;
    engine->ZFeed();
    // The feed runs from 5.0005 to -1, so the increment is -6.0005, which is printed as -6.
    EXPECT_NEAR(engine->Num(kZStopI), -6.0005, 1e-12);
    // The current Z is already -1, so this feed writes nothing.
    engine->ZFeed();
    // The Z rapid under the move tolerance writes nothing but still moves the current point.
    EXPECT_EQ(Lines(engine->output), (Strings{"M2 5", "M3 3,4", "M3 0,0", "M4 -6"}));
    EXPECT_DOUBLE_EQ(engine->Num(kZStartA), -1);
}

} // namespace
} // namespace zekpp::test
