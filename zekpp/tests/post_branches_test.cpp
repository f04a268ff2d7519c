// The rarer branches of the walk, each row a machining file written byte by
// byte and posted through the Post export: radius compensation and its
// look-ahead, compensation points, arcs in the XZ and YZ planes, the rapid
// retract by a move value, relative heights of a repeated section, contours
// at the second height and the filter. The expected programs were worked out
// by hand from the walk's rules, not taken from a run.

#include "bea_test_bytes.h"
#include "post_TestSupport.h"

#include "zekpp/exports/PostExports.h"
#include "zekpp/lang/PpMessageTable.h"

#include <gtest/gtest.h>

namespace zekpp::test {
namespace {

using Strings = std::vector<std::string>;

// Every event writes its macro number and the values that decide it.
const std::string kMacros =
    "M1: \"M1#B\"\n"
    "M2: \"M2 z\"[zstopa]\"#X#B\"\n"
    "M3: \"M3 \"[xstopa]\"#X,\"[ystopa]\"#X#B\"\n"
    "M4: \"M4 z\"[zstopa]\"#X#B\"\n"
    "M5: \"M5 \"[xstopa]\"#X,\"[ystopa]\"#X,\"[zstopa]\"#X#B\"\n"
    "M16: \"M16 \"M60\n"
    "M17: \"M17 \"M60\n"
    "M18: \"M18 \"M60\n"
    "M19: \"M19 \"M60\n"
    "M60: [xstopa]\"#X,\"[ystopa]\"#X,\"[zstopa]\"#X c\"[xcenta]\"#X,\"[ycenta]\"#X,\"[zcenta]\"#X r\"[radie]\"#X a\"\\\n"
    "[astartp]\"#X,\"[astopp]\"#X b\"[abow]\"#X#B\"\n"
    "M20: \"M20 T\"[toolnr]\"#X#B\"\n"
    "M99: \"M99#B\"\n";

// Rapids and lines with the compensation state: rkomp, the look-ahead point and inkorng.
const std::string kCompensationMacros =
    "M3: \"M3 \"[xstopa]\"#X,\"[ystopa]\"#X\"M61\n"
    "M5: \"M5 \"[xstopa]\"#X,\"[ystopa]\"#X,\"[zstopa]\"#X\"M61\n"
    "M61: [rkomp]\" k#X\"[xpkstopa]\" p#X\"[ypkstopa]\",#X\"[inkorng]\" i#X#B\"\n";

// Machining file version 600, minor 40, of the records, field by field.
std::string FileBytes(const std::vector<BeaRecord>& records)
{
    beatest::Bytes b;
    b.u8(0xFF).i32(600).i32(40).u8(0).i32(0).fixed("", 15).fixed("", 80);
    for (int i = 0; i < 6; ++i)
        b.f64(0.0);
    b.i16(1).i16(1);
    for (const BeaRecord& r : records) {
        b.i32(r.kind);
        if (r.IsTool()) {
            const BeaTool& t = r.Tool();
            b.f64(t.radius).f64(t.length).i16(t.registerNumber).f64(t.clearanceHeight).f64(t.depth);
            b.f32(t.feedXY).f32(t.feedZ).f32(t.spindleSpeed);
            b.i16(t.radiusCompensation).i16(t.spindleDirection).i16(t.coolant).i16(t.flagP16);
            b.f64(t.p17).f64(t.p18).i16(t.toolNumber).i16(0);
            b.f64(t.offsetX).f64(t.offsetY).f32(t.maxSpindleSpeed).i16(t.optionBits).f32(t.p19).i16(0);
            b.i16(t.rampSwitch).f64(t.secondHeight).f64(t.rampAngle).i16(t.restMilling).f64(t.maxRampLength);
            continue;
        }
        const BeaMove& m = r.move;
        const SegmentGeometry& g = m.geometry;
        b.i16(0).i16(4).i16(0);
        if (r.kind & kBeaRapid) {
            b.f64(g.endX).f64(g.endY).f64(g.zOrSweep).f64(m.moveValue).i32(m.extraFlags);
        } else if (r.kind & (kBeaLine | kBeaArc)) {
            for (double v : {g.startX, g.startY, g.endX, g.endY, g.centreX, g.centreY, g.startAngle, g.endAngle,
                             g.zOrSweep, g.lengthOrRadius, m.moveValue})
                b.f64(v);
            b.i32(m.extraFlags);
        }
        if (r.kind & kBeaEndCopy)
            b.f64(m.endCopyX).f64(m.endCopyY);
    }
    return b.str();
}

BeaRecord With(BeaRecord r, std::int32_t extra, double moveValue = 0.0)
{
    r.move.extraFlags = extra;
    r.move.moveValue = moveValue;
    return r;
}

BeaRecord EndCopy(BeaRecord r, double x, double y)
{
    r.move.endCopyX = x;
    r.move.endCopyY = y;
    return r;
}

BeaRecord CompensationPoint(double x, double y)
{
    BeaRecord r;
    r.kind = kBeaEndCopy;
    return EndCopy(r, x, y);
}

// A line record carrying an arc in the XZ or YZ plane: the centre fields hold
// (X, Z) or (Z, Y), the z field the end Z.
BeaRecord PlaneArc(double x0, double y0, double x1, double y1, double z, double c1, double c2, std::int32_t plane)
{
    BeaRecord r = Line(x0, y0, x1, y1, z, kBeaLine | kBeaWorkingZ | plane);
    r.move.geometry.centreX = c1;
    r.move.geometry.centreY = c2;
    return r;
}

BeaRecord SectionTool(std::int16_t options, double p19, double secondHeight)
{
    BeaRecord r = Tool(1, 5.0, -2.0);
    BeaTool& t = r.EditTool();
    t.p17 = 0.0;
    t.p18 = 1.0;
    t.optionBits = options;
    t.p19 = static_cast<float>(p19);
    t.secondHeight = secondHeight;
    return r;
}

BeaRecord RetractTool(double p17)
{
    BeaRecord t = Tool(1, 5.0, -1.0);
    t.EditTool().optionBits = kBeaOptionRapidRetract;
    t.EditTool().p17 = p17;
    return t;
}

BeaRecord Marked(BeaRecord t)
{
    t.EditTool().optionBits = kBeaOptionFilterMark;
    return t;
}

struct Case {
    const char* name;
    std::vector<BeaRecord> records;
    std::string macros; // put before the common macros: a repeated macro number takes the first
    int filter;
    Strings expected;
};

TEST(post_branches, WalkBranchesGiveTheProgramsOfTheRules)
{
    const std::int32_t line = kBeaLine;
    const std::int32_t cut = kBeaLine | kBeaWorkingZ;
    const std::int32_t on1 = cut | kBeaEndCopy;
    const std::int32_t on2 = cut | kBeaEndCopy | kBeaCompensation2;
    const std::int32_t second = kBeaExtraSecondHeight;
    const Case cases[] = {
        // A compensated pair after a gap: the rapid before it looks ahead to
        // where compensation begins (3), the first cut follows (1), then codes
        // 1 and 2 and the end of compensation shifted by the last line (2).
        {"compensation on and off",
         {Tool(1), Rapid(0, 0, -1), Line(0, 0, 5, 0, -1), EndCopy(Line(5, 5, 10, 5, -1, on1), 10, 6),
          EndCopy(Line(10, 5, 10, 10, -1, on2), 9, 10), Line(10, 10, 0, 10, -1)},
         kCompensationMacros,
         0,
         {"M1", "M20 T1", "M2 z5", "M3 0,0 k0 p0,0 i0", "M4 z-1", "M5 5,0,-1 k0 p0,0 i0", "M2 z5",
          "M3 5,5 k0 p5,6 i3", "M4 z-1", "M5 10,6,-1 k1 p10,6 i1", "M5 9,10,-1 k2 p9,10 i0",
          "M5 0,10,-1 k0 p-1,10 i2", "M2 z5", "M99"}},
        // A compensation point moves to its end copy with rkomp set; the line
        // after it is cut at once, to its own end copy.
        {"compensation point",
         {Tool(1), Rapid(0, 0, -1), CompensationPoint(0, 1), EndCopy(Line(0, 0, 10, 0, -1, on1), 10, 1)},
         kCompensationMacros,
         0,
         {"M1", "M20 T1", "M2 z5", "M3 0,0 k0 p0,0 i0", "M3 0,1 k1 p0,1 i0", "M4 z-1", "M5 10,1,-1 k1 p10,1 i0",
          "M2 z5", "M99"}},
        // Quarter arcs in XZ (clockwise, then back counter-clockwise) and in YZ.
        {"plane arcs",
         {Tool(1), Rapid(0, 0, -1), PlaneArc(0, 0, 1, 0, 0, 1, -1, kBeaArcXZ),
          PlaneArc(1, 0, 0, 0, -1, 1, -1, kBeaArcXZ | kBeaPlaneArcCCW), PlaneArc(0, 0, 0, 1, 0, -1, 1, kBeaArcYZ),
          PlaneArc(0, 1, 0, 0, -1, -1, 1, kBeaArcYZ | kBeaPlaneArcCCW)},
         "",
         0,
         {"M1", "M20 T1", "M2 z5", "M3 0,0", "M4 z-1", "M16 1,0,0 c1,0,-1 r1 a270,0 b-270",
          "M17 0,0,-1 c1,0,-1 r1 a0,270 b270", "M18 0,1,0 c0,1,-1 r1 a180,90 b-90",
          "M19 0,0,-1 c0,1,-1 r1 a90,180 b90", "M2 z5", "M99"}},
        // Option bit 8 and extra flag 0x10: the rapid rises by its move value
        // over the working Z (stepping down), or sinks by it (stepping up).
        {"rapid retract stepping down",
         {RetractTool(0), Rapid(0, 0, -1), Line(0, 0, 10, 0, -1), With(Rapid(20, 0, -1), kBeaExtraRetract, 2),
          Line(20, 0, 30, 0, -1)},
         "",
         0,
         {"M1", "M20 T1", "M2 z5", "M3 0,0", "M4 z-1", "M5 10,0,-1", "M2 z1", "M3 20,0", "M4 z-1", "M5 30,0,-1",
          "M2 z5", "M99"}},
        {"rapid retract stepping up",
         {RetractTool(-2), Rapid(0, 0, -1), Line(0, 0, 10, 0, -1), With(Rapid(20, 0, -1), kBeaExtraRetract, 2),
          Line(20, 0, 30, 0, -1)},
         "",
         0,
         {"M1", "M20 T1", "M2 z5", "M3 0,0", "M4 z-1", "M5 10,0,-1", "M2 z-3", "M3 20,0", "M4 z-1", "M5 30,0,-1",
          "M2 z5", "M99"}},
        // A section of two lines with a gap, cut at 0, -1, -2: from the second
        // pass on the retracts go p19 = 0.5 above the current Z.
        {"relative heights of a repeated section",
         {SectionTool(kBeaOptionRelativeRetract, 0.5, 0), Rapid(0, 0, 0), Line(0, 0, 10, 0, 0, line | kBeaSectionStart),
          Line(10, 5, 0, 5, 0, line | kBeaSectionEnd)},
         "",
         0,
         {"M1", "M20 T1", "M2 z5", "M3 0,0", "M4 z0", "M5 10,0,0", "M2 z5", "M3 10,5", "M4 z0", "M5 0,5,0",
          "M2 z0.5", "M3 0,0", "M4 z-1", "M5 10,0,-1", "M2 z-0.5", "M3 10,5", "M4 z-1", "M5 0,5,-1", "M2 z-0.5",
          "M3 0,0", "M4 z-2", "M5 10,0,-2", "M2 z-1.5", "M3 10,5", "M4 z-2", "M5 0,5,-2", "M2 z5", "M99"}},
        // A contour at the second height: the approach goes to the second
        // height, the first pass one step down, the passes run down along the
        // path without plunges, and the contour is closed by its first move.
        {"second-height contour",
         {SectionTool(0, 0, 2), With(Line(0, 0, 10, 0, 0, line | kBeaSectionStart), second),
          With(Line(10, 0, 0, 0, 0, line | kBeaSectionEnd), second)},
         "",
         0,
         {"M1", "M20 T1", "M2 z2", "M5 10,0,-1", "M5 0,0,-1", "M5 10,0,-2", "M5 0,0,-2", "M5 10,0,-2", "M2 z5",
          "M99"}},
        {"second-height contour without closing move",
         {SectionTool(0, 0, 2), With(Line(0, 0, 10, 0, 0, line | kBeaSectionStart), second),
          With(Line(10, 0, 0, 0, 0, line | kBeaSectionEnd), second | kBeaExtraNoClosingMove)},
         "",
         0,
         {"M1", "M20 T1", "M2 z2", "M5 10,0,-1", "M5 0,0,-1", "M5 10,0,-2", "M5 0,0,-2", "M2 z5", "M99"}},
        // With extra bit 2 a line's Z is its move value, with bits 2 and 8 the
        // second height; a gap under 0x80000 retracts to the second height.
        {"second-height lines",
         {SectionTool(0, 0, 2), Rapid(0, 0, -1), With(Line(0, 0, 10, 0, -1, line), second | 2, -0.5),
          With(Line(20, 0, 30, 0, -1, line), second | 2 | 8)},
         "",
         0,
         {"M1", "M20 T1", "M2 z5", "M3 0,0", "M2 z2", "M5 10,0,-0.5", "M2 z2", "M3 20,0", "M5 30,0,2", "M2 z5",
          "M99"}},
        // The filter leaves out a marked tool with its moves; without the
        // filter the mark is not read and all three tools are cut.
        {"filter on",
         {Tool(1), Rapid(0, 0, -1), Line(0, 0, 1, 0, -1), Marked(Tool(2)), Rapid(5, 0, -1), Line(5, 0, 6, 0, -1),
          Tool(3), Rapid(9, 0, -1), Line(9, 0, 10, 0, -1)},
         "",
         1,
         {"M1", "M20 T1", "M20 T3", "M2 z5", "M3 0,0", "M4 z-1", "M5 1,0,-1", "M2 z5", "M3 9,0", "M4 z-1",
          "M5 10,0,-1", "M2 z5", "M99"}},
        {"filter off",
         {Tool(1), Rapid(0, 0, -1), Line(0, 0, 1, 0, -1), Marked(Tool(2)), Rapid(5, 0, -1), Line(5, 0, 6, 0, -1),
          Tool(3), Rapid(9, 0, -1), Line(9, 0, 10, 0, -1)},
         "",
         0,
         {"M1", "M20 T1", "M20 T2", "M20 T3", "M2 z5", "M3 0,0", "M4 z-1", "M5 1,0,-1", "M2 z5", "M3 5,0", "M4 z-1",
          "M5 6,0,-1", "M2 z5", "M3 9,0", "M4 z-1", "M5 10,0,-1", "M2 z5", "M99"}},
    };

    TempFolder folder;
    const std::string bea = folder / "walk.bea";
    const std::string definition = folder / "walk.fgf";
    const std::string nc = folder / "walk.nc";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        beatest::WriteFile(bea, FileBytes(c.records));
        WriteFile(definition, c.macros + kMacros);
        char error[256] = {};
        char secondNc[512] = {};
        ASSERT_EQ(Post(bea.c_str(), definition.c_str(), nc.c_str(), EnglishMessageTable(), c.filter, 0, error, 255,
                       secondNc),
                  1)
            << error;
        EXPECT_EQ(Lines(ReadFile(nc)), c.expected);
    }
}

} // namespace
} // namespace zekpp::test
