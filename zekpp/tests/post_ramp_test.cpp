// Arc linearisation and ramped plunges of the post run.

#include "post_TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zekpp::test {
namespace {

using Strings = std::vector<std::string>;

// Definition for the ramp tests. M1 and M99 write nothing, so the output holds only retract (M2),
// XY rapid (M3), plunge (M4) and feed (M5) lines, each with X, Y and Z in that order.
const std::string kLineMacros = "M1: \"\"\nM99: \"\"\nM2: \"M2 z\"[zstopa]\"#X#B\"\nM3: \"M3 \"[xstopa]\"#X,\"[ystopa]\"#X#B\"\n"
                                "M4: \"M4 z\"[zstopa]\"#X#B\"\n"
                                "M5: \"M5 \"[xstopa]\"#X,\"[ystopa]\"#X,\"[zstopa]\"#X#B\"\n";

TEST(post_ramp, ChordAngleOfAQuarterCircle)
{
    auto engine = std::make_unique<CapturePostProc>();
    // I10 sets the chord tolerance. M5 prints the line counter over the line count before the
    // coordinates.
    ASSERT_FALSE(engine->LoadText("I10: 0.01\nM5: [cyclnum]\"#X/\"[cyclend]\"#X \"[xstopa]\"#D4#X,\"[ystopa]\"#D4#X#B\"\n",
                                  "lin.fgf"));
    engine->ResetTables();
    // The current X is set to 10 so the move starts at the arc's start point, (10,0) on a circle
    // of radius 10 about the origin.
    engine->Num(kXStartA) = 10;
    const BeaRecord arc = Arc(10, 0, 0, 10, 0, 0, true);
    ASSERT_TRUE(engine->ArcMove(arc.move));
    const Strings lines = Lines(engine->output);
    ASSERT_EQ(lines.size(), 18u);
    // The step is the angle whose chord stays within 0.01 of the radius, so cos(step/2) =
    // 10/10.01. That is 5.1226 degrees, and 90/5.1226 = 17.57 is rounded up to 18 lines: 17 whole
    // steps and a shorter last one.
    const double step = 2.0 * std::asin(std::sqrt(10.01 * 10.01 - 100.0) / 10.01);
    EXPECT_NEAR(RadToDeg(step), 5.1226, 0.0001);
    for (int k = 1; k <= 17; ++k) {
        char expected[80];
        std::snprintf(expected, sizeof expected, "%d/18 %.4f,%.4f", k, 10 * std::cos(k * step), 10 * std::sin(k * step));
        std::string text = expected;
        // Only the part before the first space is compared, so this checks the counter "k/18" of
        // each line and not its coordinates.
        EXPECT_EQ(lines[static_cast<std::size_t>(k - 1)].substr(0, text.find(' ')), text.substr(0, text.find(' ')));
    }
    // The last line lands exactly on the arc end and is printed without trailing zeros.
    EXPECT_EQ(lines.back(), "18/18 0,10");
    // After the arc both cycle counters are back to zero, so later macros do not see the arc's
    // counts.
    EXPECT_EQ(engine->Num(kCyclNum), 0.0);
    EXPECT_EQ(engine->Num(kCyclEnd), 0.0);
}

// A Z change over an arc rises in proportion to the angle of each line.
TEST(post_ramp, LinearisedArcSpreadsItsZChange)
{
    auto engine = std::make_unique<CapturePostProc>();
    BeaRecord arc = Arc(10, 0, 0, 10, 0, 0, true);
    // The low bits of the flag carry the value 2 alongside the second-height flag. moveValue gives
    // the Z of 2 that the arc reaches at its end.
    arc.move.extraFlags = kBeaExtraSecondHeight | 2;
    arc.move.moveValue = 2.0;
    // Every line's Z and angle are read back through the definition.
    ASSERT_FALSE(engine->LoadText("I10: 0.01\nM5: [zstopa]\"#D6#X \"[xstopa]\"#D9#X \"[ystopa]\"#D9#X#B\"\n", "lin.fgf"));
    engine->ResetTables();
    engine->Num(kXStartA) = 10;
    ASSERT_TRUE(engine->ArcMove(arc.move));
    const Strings lines = Lines(engine->output);
    ASSERT_EQ(lines.size(), 18u);
    for (const std::string& line : lines) {
        double z = 0, x = 0, y = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%lf %lf %lf", &z, &x, &y), 3);
        const double degrees = RadToDeg(std::atan2(y, x));
        // Z grows linearly with the swept angle: at 45 degrees the expected Z is 45 * 2 / 90 = 1.
        EXPECT_NEAR(z, degrees * 2.0 / 90.0, 2e-6) << line;
    }
    EXPECT_EQ(lines.back().substr(0, 2), "2 ");
}

// An arc of one and a half turns is cut round past the full turn: 540 degrees
// in steps of 5.1226 are 105 whole steps and a remainder.
TEST(post_ramp, LinearisedArcOverOneFullTurnGoesOn)
{
    CapturePostProc engine;
    ASSERT_FALSE(engine.LoadText("I10: 0.01\nM5: [cyclnum]\"#X/\"[cyclend]\"#X \"[xstopa]\"#D4#X,\"[ystopa]\"#D4#X#B\"\n",
                                 "lin.fgf"));
    engine.ResetTables();
    engine.Num(kXStartA) = 10;
    BeaRecord arc = Arc(10, 0, -10, 0, 0, 0, true);
    SegmentGeometry& g = arc.move.geometry;
    // A sweep of 3π is 540 degrees, and 540 / 5.1226 = 105.4, which gives 106 lines. The end angle
    // is kept consistent with the sweep.
    g.zOrSweep = 3.0 * kPi;
    g.endAngle = g.startAngle + g.zOrSweep;
    ASSERT_TRUE(engine.ArcMove(arc.move)) << engine.GetErrorText();
    const Strings lines = Lines(engine.output);
    ASSERT_EQ(lines.size(), 106u);
    // Line 71 ends at 363.70 degrees, just past the full turn.
    EXPECT_EQ(lines[70], "71/106 9.9791,0.6456");
    EXPECT_EQ(lines.back(), "106/106 -10,0");
}

TEST(post_ramp, ArcThatCannotBeLinearisedEndsTheRun)
{
    CapturePostProc engine;
    // A vanishing tolerance and, below, a radius of 1e30 that 0.01 cannot register against in a
    // double both make ArcMove return false instead of producing lines.
    ASSERT_FALSE(engine.LoadText("I10: 1e-300\nM5: \"\"\n", "lin.fgf"));
    engine.ResetTables();
    engine.Num(kXStartA) = 10;
    EXPECT_FALSE(engine.ArcMove(Arc(10, 0, 0, 10, 0, 0, true).move));

    CapturePostProc huge;
    ASSERT_FALSE(huge.LoadText("I10: 0.01\nM5: \"\"\n", "lin.fgf"));
    huge.ResetTables();
    huge.Num(kXStartA) = 1e30;
    EXPECT_FALSE(huge.ArcMove(Arc(1e30, 0, 0, 1e30, 0, 0, true).move));
}

// Builds tool 1 with a retract height of 5 and a ramp at the given depth. A maxLength of 0 leaves
// the leg length unbounded, and the second height is zeroed.
BeaRecord RampTool(double angle, bool rest, double maxLength, double depth = -3.0)
{
    BeaRecord tool = Tool(1, 5.0, depth);
    BeaTool& t = tool.EditTool();
    t.rampSwitch = 1;
    t.rampAngle = angle;
    t.restMilling = rest ? 1 : 0;
    t.maxRampLength = maxLength;
    t.secondHeight = 0.0;
    return tool;
}

// Posts tool, rapid to the origin at Z 0 and one line along X. With result given, the run's error
// text is stored there; otherwise the run must succeed.
Strings Ramped(const BeaRecord& tool, double lineLength, std::optional<std::string>* result = nullptr)
{
    CMyBeaList list;
    Fill(list, {tool, Rapid(0, 0, 0, kBeaRapid), Line(0, 0, lineLength, 0, 0, kBeaLine)});
    CapturePostProc engine;
    const std::optional<std::string> r = engine.Post(kLineMacros, list);
    if (result != nullptr)
        *result = r;
    else
        EXPECT_FALSE(r.has_value()) << *r;
    return Lines(engine.output);
}

// 45 degrees over a span of 3 is one leg of 3 along the path.
TEST(post_ramp, OneLegDownTheLine)
{
    // At 45 degrees a drop of 3 needs 3 / tan 45 = 3 along the line, so the ramp ends at (3,0,-3)
    // and the line goes on to 10.
    EXPECT_EQ(Ramped(RampTool(45, false, 0), 10),
              (Strings{"M2 z5", "M3 0,0", "M4 z0", "M5 3,0,-3", "M5 10,0,-3", "M2 z5"}));
}

TEST(post_ramp, TooShortPathWithoutRestMillingFails)
{
    std::optional<std::string> result;
    Ramped(RampTool(45, false, 0), 1, &result);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, "To short toolpath to ramp without rest milling.");
}

// With rest milling the ramp goes back and forth along the short line.
TEST(post_ramp, RestMillingGoesBackAndForth)
{
    // Each forward leg of 1 drops 1 and the return leg keeps that depth; three legs reach -3, then
    // the line itself is cut from its start.
    EXPECT_EQ(Ramped(RampTool(45, true, 0), 1),
              (Strings{"M2 z5", "M3 0,0", "M4 z0", "M5 1,0,-1", "M5 0,0,-1", "M5 1,0,-2", "M5 0,0,-2", "M5 1,0,-3",
                       "M5 0,0,-3", "M5 1,0,-3", "M5 1,0,-3", "M2 z5"}));
}

// A leg of at most 2 at 10 degrees descends 2 tan 10 each time.
TEST(post_ramp, MaximumRampLength)
{
    const Strings got = Ramped(RampTool(10, false, 2, -1), 100);
    // drop = 2 tan 10° ≈ 0.353 per leg. Two legs reach about -0.705, and the remaining 0.295 needs
    // a last leg of 0.295 / tan 10° ≈ 1.671.
    const double drop = 2 * std::tan(DegToRad(10));
    const double last = (1 - 2 * drop) / std::tan(DegToRad(10));
    // Formats to three decimals and strips trailing zeros and a bare point, matching the #X output
    // of the definition.
    auto f = [](double v) {
        char b[40];
        std::snprintf(b, sizeof b, "%.3f", v);
        std::string s = b;
        while (s.back() == '0')
            s.pop_back();
        if (s.back() == '.')
            s.pop_back();
        return s;
    };
    EXPECT_EQ(got, (Strings{"M2 z5", "M3 0,0", "M4 z0", "M5 2,0," + f(-drop), "M5 0,0," + f(-drop),
                            "M5 2,0," + f(-2 * drop), "M5 0,0," + f(-2 * drop), "M5 " + f(last) + ",0,-1",
                            "M5 0,0,-1", "M5 " + f(last) + ",0,-1", "M5 100,0,-1", "M2 z5"}));
}

// Ramps that cannot descend end with the run's error instead of looping.
TEST(post_ramp, RampThatCannotDescendEnds)
{
    // Zero and negative angles cannot descend with or without rest milling; the zero-length line
    // below cannot be ramped along at all.
    const BeaRecord tools[] = {RampTool(0, true, 0), RampTool(0, false, 2), RampTool(-10, true, 0)};
    for (const BeaRecord& tool : tools) {
        std::optional<std::string> result;
        Ramped(tool, 10, &result);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, kRampTooShortText);
    }
    std::optional<std::string> result;
    Ramped(RampTool(45, true, 0), 0, &result);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, kRampTooShortText);
}

// A compensated move right after its tool record is ramped from its own start.
TEST(post_ramp, CompensatedMoveAfterToolRecordStartsAtItsOwnStart)
{
    BeaRecord line = Line(0, 0, 10, 0, 0, kBeaLine | kBeaEndCopy);
    line.move.endCopyX = 10;
    line.move.endCopyY = 1;
    CMyBeaList list;
    Fill(list, {RampTool(45, false, 0), line});
    CapturePostProc engine;
    ASSERT_FALSE(engine.Post(kLineMacros, list));
    // No rapid precedes the line, so no M3 appears. The first leg runs 3 toward the end copy point
    // (10,1): 3*10/√101 ≈ 2.985 and 3*1/√101 ≈ 0.299.
    EXPECT_EQ(Lines(engine.output), (Strings{"M2 z5", "M4 z0", "M5 2.985,0.299,-3", "M5 10,1,-3", "M2 z5"}));
}

} // namespace
} // namespace zekpp::test
