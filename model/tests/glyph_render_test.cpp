// The glyph renderer with its outputs, the line and arc placement of a font,
// and the path elements.

#include "InkStream.h"
#include "TextTestSupport.h"

#include "model/CBeaElem.h"
#include "model/CFontTecken.h"
#include "model/CTextFont.h"
#include "model/PlaneGeometry.h"
#include "platform/MessageHook.h"
#include "platform/RecordingSurface.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

using texttest::Recorder;
using texttest::glyphOf;
using Calls = std::vector<std::string>;

namespace {

class Render : public ::testing::Test {
protected:
    void SetUp() override { texttest::plainDisplay(); }
    // Restores the global display so that one test's settings never reach the next.
    void TearDown() override { theDisplay = CMMDisplay(); }
    Recorder rec;
};

} // namespace

TEST_F(Render, LineIntoARitDrawing)
{
    // The move to (0,0) and the line to (10,0) give a glyph whose returned advance is 10;
    // rendering at (100,50) offsets every point.
    CFontTecken g = glyphOf({{0, 0, 0}, {1, 10, 0}});
    g.mode = CFontTecken::ModeRit;
    g.ritTarget = &rec;
    EXPECT_EQ(g.Render(nullptr, 100, 50, -1), 10.0);
    EXPECT_EQ(rec.calls, Calls{"AddLine(100.0000,50.0000 110.0000,50.0000)"});
    EXPECT_EQ(g.extents, CDoubleRect(100, 50, 110, 50));

    rec.calls.clear();
    // The mirror is taken across the glyph's width: x = 10 - x, so the line now runs from 110 back
    // to 100.
    g.mirrorX = 1;
    g.Render(nullptr, 100, 50, -1);
    EXPECT_EQ(rec.calls, Calls{"AddLine(110.0000,50.0000 100.0000,50.0000)"});
}

TEST_F(Render, ArcDirectionFollowsTypeAndMirrorFlags)
{
    // A clockwise arc (type 2) after a move; each mirror flag turns it once.
    struct Case {
        int mirrorX, mirrorY;
        bool ccw;
    } cases[] = {{0, 0, false}, {1, 0, true}, {0, 1, true}, {1, 1, false}};
    // One recorder collects all three modes in order: three calls from the Bea pass, one from Rit
    // and three from the screen stream.
    for (const Case& c : cases) {
        CFontTecken g = glyphOf({{0, 0, 0}, {2, 10, 0, 5, 0}});
        g.mirrorX = c.mirrorX;
        g.mirrorY = c.mirrorY;
        g.height = 10;
        Recorder r;
        g.mode = CFontTecken::ModeBea;
        g.beaTarget = &r;
        g.Render(nullptr, 0, 0, -1);
        g.mode = CFontTecken::ModeRit;
        g.ritTarget = &r;
        g.Render(nullptr, 0, 0, -1);
        g.mode = CFontTecken::ModeScreen;
        g.dxfTarget = &r;
        g.Render(nullptr, 0, 0, -1);
        // Text, Fast, Arc | AddArc | MoveTo, PenDown, ArcCW/ArcCCW
        ASSERT_EQ(r.calls.size(), 7u);
        // The two outputs encode direction in opposite ways: Arc's first argument is 0 for
        // counter-clockwise, AddArc's is 1.
        EXPECT_EQ(r.calls[2].substr(0, 5), c.ccw ? "Arc(0" : "Arc(1");
        EXPECT_EQ(r.calls[3].substr(0, 8), c.ccw ? "AddArc(1" : "AddArc(0");
        EXPECT_EQ(r.calls[6].substr(0, 6), c.ccw ? "ArcCCW" : "ArcCW(");
    }
}

TEST_F(Render, ScreenArcsGoThroughTheDisplay)
{
    platform::RecordingSurface dc;
    CFontTecken g = glyphOf({{0, 100, 500}, {3, 300, 500, 200, 500}});
    // With no target set the glyph draws through the surface, so an arc has to reach dc.
    g.Render(&dc, 0, 0, 0);
    EXPECT_FALSE(dc.calls().empty());
}

TEST_F(Render, FirstStrokeArcEmitsNothingAndAFirstLineStartsAtTheOrigin)
{
    // An arc as the first stroke emits nothing yet leaves the pen at its end (2,0), so the line
    // starts at 12,10.
    CFontTecken arcFirst = glyphOf({{3, 2, 0, 1, 0}, {1, 4, 0}});
    arcFirst.mode = CFontTecken::ModeRit;
    arcFirst.ritTarget = &rec;
    arcFirst.Render(nullptr, 10, 10, 0);
    EXPECT_EQ(rec.calls, Calls{"AddLine(12.0000,10.0000 14.0000,10.0000)"});

    rec.calls.clear();
    CFontTecken lineFirst = glyphOf({{1, 4, 3}});
    lineFirst.mode = CFontTecken::ModeRit;
    lineFirst.ritTarget = &rec;
    // With no earlier stroke a line starts at the render origin (10,10).
    lineFirst.Render(nullptr, 10, 10, 0);
    EXPECT_EQ(rec.calls, Calls{"AddLine(10.0000,10.0000 14.0000,13.0000)"});
}

TEST_F(Render, MachiningFileGetsTheCharacterFirst)
{
    struct Case {
        int32_t code;
        bool strokes;
        const char* text;
    } cases[] = {{'A', true, "Text(41)"}, {' ', false, "Text(20)"}, {300, true, "Text(20)"}, {-1, true, "Text(FF)"}};
    for (const Case& c : cases) {
        CFontTecken g = c.strokes ? glyphOf({{0, 1, 2}, {1, 3, 4}}) : CFontTecken(c.code, 5.0);
        // Cleared so that a glyph with no strokes still takes the output path.
        g.empty = 0;
        g.code = c.code;
        Recorder r;
        g.mode = CFontTecken::ModeBea;
        g.beaTarget = &r;
        // The z passed here reaches every Fast and Line call as their third argument.
        g.Render(nullptr, 0, 0, -2);
        ASSERT_FALSE(r.calls.empty());
        EXPECT_EQ(r.calls[0], c.text);
        if (c.strokes) {
            EXPECT_EQ(r.calls, (Calls{c.text, "Fast(1.0000,2.0000,-2.0000)", "Line(3.0000,4.0000,-2.0000)"}));
        }
    }
    CFontTecken empty(65, 5.0);
    Recorder r;
    empty.mode = CFontTecken::ModeBea;
    empty.beaTarget = &r;
    // Left empty as constructed, the glyph emits nothing and returns an advance of 0.
    EXPECT_EQ(empty.Render(nullptr, 0, 0, 0), 0.0);
    EXPECT_TRUE(r.calls.empty());
}

TEST_F(Render, StreamPenSequence)
{
    CFontTecken g = glyphOf({{0, 0, 0}, {1, 1, 0}, {1, 1, 1}, {0, 5, 5}, {1, 6, 5}});
    g.dxfTarget = &rec;
    // A move after drawing lifts the pen to 2 first; every pen-down uses the z that was passed in,
    // here -1.
    g.Render(nullptr, 0, 0, -1);
    EXPECT_EQ(rec.calls, (Calls{"MoveTo(0.0000,0.0000)", "PenDown(-1.0000)", "LineTo(1.0000,0.0000)",
                                "LineTo(1.0000,1.0000)", "PenUp(2.0000)", "MoveTo(5.0000,5.0000)",
                                "PenDown(-1.0000)", "LineTo(6.0000,5.0000)"}));
    // With z exactly 2.0 the pen counts as up after every pen-down.
    rec.calls.clear();
    // When the pen-down height equals the pen-up height, each line gets its own PenDown and no
    // PenUp is emitted.
    g.Render(nullptr, 0, 0, 2.0);
    EXPECT_EQ(rec.calls, (Calls{"MoveTo(0.0000,0.0000)", "PenDown(2.0000)", "LineTo(1.0000,0.0000)", "PenDown(2.0000)",
                                "LineTo(1.0000,1.0000)", "MoveTo(5.0000,5.0000)", "PenDown(2.0000)",
                                "LineTo(6.0000,5.0000)"}));
}

TEST_F(Render, MeasuredArcs)
{
    struct Case {
        int type;
        CDoublePoint s, e, c;
        CDoubleRect box;
    } cases[] = {
        {3, {1, 0}, {-1, 0}, {0, 0}, {-1, 0, 1, 1}},
        {3, {4, 0}, {-4, 0}, {0, -3}, {-4, 0, 4, 2}},
        {3, {0, -1}, {0, 1}, {0, 0}, {0, -1, 1, 1}},
        {2, {0, -1}, {0, 1}, {0, 0}, {-1, -1, 0, 1}},
    };
    for (const Case& c : cases) {
        CFontTecken g = glyphOf({{0, c.s.x, c.s.y}, {c.type, c.e.x, c.e.y, c.c.x, c.c.y}});
        g.mode = CFontTecken::ModeMeasure;
        g.Render(nullptr, 0, 0, 0);
        EXPECT_NEAR(g.extents.left, c.box.left, 1e-12);
        EXPECT_NEAR(g.extents.top, c.box.top, 1e-12);
        EXPECT_NEAR(g.extents.right, c.box.right, 1e-12);
        EXPECT_NEAR(g.extents.bottom, c.box.bottom, 1e-12);
    }
}

// ---- font-level placement ---------------------------------------------------------------------------

namespace {

class Placement : public Render {
protected:
    void SetUp() override
    {
        Render::SetUp();
        // Catches any message box that LoadFont raises, so the fixture never waits on one.
        platform::ScriptedMessageHook hook;
        // LoadFont returns 1 on success.
        ASSERT_EQ(font.LoadFont(folder.write("small.fnt", texttest::smallFont())), 1);
    }
    texttest::TempFolder folder;
    CTextFont font;
};

} // namespace

TEST_F(Placement, LineAtNinetyDegreesAdvancesUpwards)
{
    font.angle = kHalfPi;
    font.ritTarget = &rec;
    font.RenderTextLine("AA", nullptr, 0, 0, 0);
    // 'A' turned by 90 degrees: its baseline (0,0)-(8,0) runs up the Y axis; the second starts at y = 8.
    ASSERT_EQ(rec.calls.size(), 4u);
    EXPECT_EQ(rec.calls[1], "AddLine(-10.0000,4.0000 0.0000,8.0000)");
    EXPECT_EQ(rec.calls[2], "AddLine(0.0000,8.0000 -10.0000,12.0000)");
}

TEST_F(Placement, LineDrawsTheFallbackForLackingCharactersAndStreamsPenUpAfterEach)
{
    font.dxfTarget = &rec;
    // Added between characters, so 'A' starts at 5 + 1 = 6.
    font.spacing = 1;
    font.RenderTextLine("~A", nullptr, 0, 0, 0);
    // The fallback (5 wide, 8 strokes) then 'A' at 5 + 1.
    EXPECT_EQ(rec.calls[0], "MoveTo(0.0000,10.0000)");
    int penUps = 0;
    for (const auto& c : rec.calls)
        penUps += c == "PenUp(2.0000)";
    // No PenUp comes before the fallback's first move, since nothing has been drawn yet.
    EXPECT_EQ(penUps, 3); // one inside the fallback, one after each character
    EXPECT_EQ(rec.calls[rec.calls.size() - 5], "MoveTo(6.0000,0.0000)");
}

TEST_F(Placement, MeasurePassUnitesTheGlyphExtents)
{
    font.measurePass = 1;
    font.RenderTextLine("AB", nullptr, 10, 20, 0);
    // The extents are absolute: they begin at the render origin (10,20).
    EXPECT_EQ(font.extents, CDoubleRect(10, 20, 24, 30));
}

TEST_F(Placement, ArcPlacesCharactersClockwiseWithTheFallbackForLackingOnes)
{
    font.ritTarget = &rec;
    font.RenderTextOnArc("~A", nullptr, 0, 0, -kHalfPi, 100, 0);
    // '~' lies beyond the glyphs: the fallback (six lines, 5 wide) stands for
    // it. 'A' (w = 8) follows with its middle at the angle pi/2 - 0.09 seen
    // from the centre.
    ASSERT_EQ(rec.calls.size(), 8u);
    // The fallback's 5 plus half of 'A' (4) is 9 along a radius of 100, which is 0.09 radians past
    // the start angle.
    const double phi = -kHalfPi + (5.0 + 4.0) / 100.0;
    const double gx = 100 * std::cos(-phi) + 4 * std::cos(kHalfPi - phi);
    const double gy = 100 * std::sin(-phi) + 4 * std::sin(kHalfPi - phi);
    // Only the start point of the seventh call is compared, as a prefix.
    EXPECT_EQ(rec.calls[6].substr(0, 8 + texttest::pt({gx, gy}).size()), "AddLine(" + texttest::pt({gx, gy}));
}

// ---- path elements ------------------------------------------------------------------------------------

TEST(PathElement, LineAndArcElements)
{
    CBeaElem line({0, 0}, {3, 4});
    EXPECT_EQ(line.type, CBeaElem::Line);
    // The start angle is the direction from start to end.
    EXPECT_NEAR(line.startAngle, std::atan2(4, 3), 1e-12);
    EXPECT_EQ(line.length, 5.0);
    CBeaElem alongX({0, 0}, {2, 0});
    EXPECT_EQ(alongX.startAngle, 0.0);
    // endAngle is startAngle + pi, the direction seen back from the end.
    EXPECT_NEAR(alongX.endAngle, kPi, 1e-12);

    CBeaElem arc({1, 0}, {0, 2}, {0, 0}, true); // end off the circle: moved onto it
    EXPECT_EQ(arc.type, CBeaElem::Arc);
    // The start (1,0) sets the radius to 1, so the end (0,2) is pulled onto the circle at (0,1).
    EXPECT_NEAR(arc.sweep, kHalfPi, 1e-12);
    EXPECT_NEAR(arc.end.x, 0.0, 1e-12);
    EXPECT_NEAR(arc.end.y, 1.0, 1e-12);
    CBeaElem back({0, -1}, {0.6, 0.8}, {0, 0}, true);
    EXPECT_GT(back.endAngle, kTwoPi); // not brought back into range

    std::string bytes;
    line.Write(bytes);
    // A line element is written as 64 bytes and an arc as 88, both appended to the same string.
    EXPECT_EQ(bytes.size(), 64u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x02\x00\x00\x00\x04\x00\x00\x00", 8));
    bytes.clear();
    arc.Write(bytes);
    EXPECT_EQ(bytes.size(), 88u);
}

TEST_F(Render, PathElementOutput)
{
    CBeaElemList list;
    CFontTecken g = glyphOf({{0, 0, 0}, {1, 2, 0}, {3, 0, 2, 0, 0}});
    // Each line or arc stroke adds one element; the move adds none.
    g.mode = CFontTecken::ModePath;
    g.pathTarget = &list;
    g.Render(nullptr, 0, 0, 0);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->type, CBeaElem::Line);
    EXPECT_EQ(list[1]->type, CBeaElem::Arc);
}
