// The single-line text: layouts, aspect queries and output passes.

#include "TextTestSupport.h"

#include "model/PlaneGeometry.h"
#include "model/StdText.h"
#include "platform/MessageHook.h"
#include "platform/RecordingSurface.h"

#include <gtest/gtest.h>

#include <cmath>

using texttest::Recorder;

namespace {

// Each test gets two fonts written to a temporary folder and loaded from there: one with plain
// line glyphs and one that uses arcs. It also gets a parameter set whose values the expected
// numbers below are worked from.
class Text : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Later tests must not inherit a display that a test changed, so TearDown puts the global
        // display back to a default one.
        texttest::plainDisplay();
        // Message boxes raised while the fonts load go to this scripted hook, which exists only
        // for the length of SetUp.
        platform::ScriptedMessageHook hook;
        // LoadFont returns 1 for a font it could read, so a font file that failed to load stops
        // the test here.
        ASSERT_EQ(lines.LoadFont(folder.write("Lines.fnt", texttest::smallFont(false))), 1);
        ASSERT_EQ(arcs.LoadFont(folder.write("Arcs.fnt", texttest::smallFont(true))), 1);
        // With a tool diameter of 0 the gaps between glyphs are CharSpace alone, so "AB" has one
        // gap of width 1.
        params.ToolDia = 0;
        params.CharSpace = 1;
    }
    void TearDown() override { theDisplay = CMMDisplay(); }

    // Checks the eight doubles that a layout writes, so that a division by a zero width or height
    // shows up as a failure.
    bool finite(const StdText& t) const
    {
        for (double v : {t.X, t.Y, t.W, t.H, t.xScale, t.yScale, t.startOffset, t.endAngle})
            if (!std::isfinite(v))
                return false;
        return true;
    }

    texttest::TempFolder folder;
    CTextFont lines, arcs;
    CFrasParams params;
};

} // namespace

// In "AB" the advances of 8 and 6 add up to 14. The asked width of 20, less one gap of 1, leaves
// 19 for the glyphs, so xScale is 19/14, and the font height of 10 gives yScale 1.
TEST_F(Text, StretchedFillsItsBox)
{
    StdText t(lines, "AB", &params);
    t.SetSize(20, 10);
    const double E = 8 + 6;
    EXPECT_DOUBLE_EQ(t.xScale, 19 / E);
    EXPECT_DOUBLE_EQ(t.yScale, 10 / 10.0);
    EXPECT_EQ(t.ratioWH, 2.0);
    EXPECT_EQ(t.ratioHW, 0.5);
    EXPECT_TRUE(t.layoutFlags & TextObject::LayoutRatiosValid);
    EXPECT_EQ(t.W, 20.0);
    EXPECT_EQ(t.H, 10.0);
    EXPECT_EQ(t.frame.aspectWH, 2.0);
}

// With LayoutSpaceWithTool each gap is CharSpace plus ToolDia, which is 1.5. The asked width of 5
// is below what four such gaps need, so the width is raised to 7 instead of the glyph scale going
// negative.
TEST_F(Text, SizeFloorCountsTheGapsWithTheTool)
{
    params.ToolDia = 0.5;
    StdText t(lines, "AAAAA", TextObject::LayoutStretch | TextObject::LayoutSpaceWithTool, &params, 0);
    t.SetSize(5, 10);
    EXPECT_EQ(t.W, 7.0); // gaps 4 * 1.5 = 6, so 6 + 1
}

// A glyph 8 wide does not fit a box cell of 4, so it is scaled by 0.5 and W is one cell. The line
// font keeps yScale 1, but the arc font scales both ways alike, so its height halves to 5.
TEST_F(Text, BoxTextShrinksAGlyphWiderThanItsCell)
{
    params.CharSpace = 0;
    StdText plain(lines, "A", TextObject::LayoutBox, &params, 4);
    plain.SetSize(10, 10);
    EXPECT_EQ(plain.xScale, 0.5); // 4 / maxW 8
    EXPECT_EQ(plain.yScale, 1.0);
    EXPECT_EQ(plain.H, 10.0);
    EXPECT_EQ(plain.W, 4.0);

    StdText arcFont(arcs, "A", TextObject::LayoutBox, &params, 4);
    arcFont.SetSize(10, 10);
    EXPECT_EQ(arcFont.xScale, 0.5);
    EXPECT_EQ(arcFont.yScale, 0.5);
    EXPECT_EQ(arcFont.H, 5.0); // maxH * sx
}

// On an arc the box cell is given in degrees. Fifteen degrees at radius 100 is an arc length of
// about 26.18, so two cells give W of about 52.36, and endAngle moves on by 0.5236 radians.
TEST_F(Text, BoxTextOnAnArcHasCellsInDegrees)
{
    params.CharSpace = 0;
    StdText t(lines, "AB", TextObject::LayoutBox, &params, 15);
    t.onArc = 1;
    t.radius = 100;
    t.angle = 0.5;
    t.SetSize(10, 10);
    const double cell = 15 * 100 * kTwoPi / 360;
    EXPECT_NEAR(t.W, 2 * cell, 1e-9);
    EXPECT_NEAR(t.endAngle, 0.5 + 2 * cell / 100, 1e-12);
}

// When endAngle equals angle, the arc counts as a whole circle of length 2π·100, about 628.3.
// textWidth stays the unscaled advance sum of 14.
TEST_F(Text, ArcTextTakesItsArcLength)
{
    StdText t(lines, "AB", &params);
    t.onArc = 1;
    t.radius = 100;
    t.angle = t.endAngle = 1.0;
    t.SetSize(10, 10);
    EXPECT_NEAR(t.W, kTwoPi * 100, 1e-9); // the whole circle
    EXPECT_EQ(t.textWidth, 14.0);

    // The arc grows with the text while it is typed.
    t.endAngle = 2.0;
    // The one-radian arc from 1.0 to 2.0 is 100 long. The expected W of 150 is that length times
    // 14 / textWidth, which is 1.5.
    t.textWidth = 14.0 / 1.5;
    t.dynamicWidth = 1;
    t.SetSize(10, 10);
    EXPECT_NEAR(t.W, 150.0, 1e-9);
    EXPECT_TRUE(finite(t));
}

// The old size is 20 x 10. Doubling the width to 40 also doubles CharSpace from 1 to 2, and the
// height follows the old ratio of one half, so the asked 12 is ignored.
TEST_F(Text, AspectByWidthScalesTheSpacingWithTheWidth)
{
    StdText t(lines, "AB", TextObject::LayoutAspectByWidth, &params, 0);
    t.W = 20;
    t.H = 10;
    t.SetSize(40, 12);
    EXPECT_EQ(t.params.CharSpace, 2.0);
    EXPECT_EQ(t.W, 40.0);
    EXPECT_EQ(t.H, 20.0); // the old ratio 10 / 20 kept
}

TEST_F(Text, NewTextKeptByWidthTakesTheHeightAskedFor)
{
    // No earlier size: the aspect of the size asked for (the wizard asks
    // for the font's own); an earlier size of height 0 counts as none.
    for (double oldW : {0.0, 20.0}) {
        StdText t(lines, "AB", TextObject::LayoutAspectByWidth, &params, 0);
        t.W = oldW;
        t.SetSize(40, 12);
        EXPECT_EQ(t.W, 40.0);
        EXPECT_DOUBLE_EQ(t.H, 12.0);
        t.Relayout();
        EXPECT_DOUBLE_EQ(t.H, 12.0);
    }
}

// When the arc font is given LayoutStretch explicitly, the flags are turned into
// LayoutAspectByHeight. The short constructor leaves LayoutStretch, and the frame keeps its aspect
// in both cases.
TEST_F(Text, AnArcFontKeepsItsAspect)
{
    StdText t(arcs, "AB", TextObject::LayoutStretch, &params, 0);
    EXPECT_EQ(t.layoutFlags, TextObject::LayoutAspectByHeight);
    EXPECT_EQ(t.usesArcs, 1);
    EXPECT_EQ(t.frame.keepAspect, 1);
    StdText simple(arcs, "AB", &params);
    EXPECT_EQ(simple.layoutFlags, TextObject::LayoutStretch);
    EXPECT_EQ(simple.frame.keepAspect, 1);
}

// 'B' is 6 wide and 10 high. At height 5 it is 3 wide, an aspect of 0.6, and at width 6 the aspect
// is 10/6. An empty text answers 0 to both queries rather than dividing by a zero extent.
TEST_F(Text, AspectQueries)
{
    StdText t(lines, "B", &params);
    EXPECT_NEAR(t.GetAspectForHeight(5), 0.6, 1e-12);
    EXPECT_NEAR(t.GetAspectForWidth(6), 10.0 / 6, 1e-12);
    StdText empty(lines, "", &params);
    EXPECT_EQ(empty.GetAspectForHeight(5), 0.0);
    EXPECT_EQ(empty.GetAspectForWidth(5), 0.0);
}

// After SetSize in each layout, the blank glyph of the font the text uses still has its advance of
// 6.
TEST_F(Text, BlanksKeepTheirAdvanceInEveryLayout)
{
    for (int32_t flags : {int32_t(TextObject::LayoutStretch), int32_t(TextObject::LayoutAspectByHeight),
                          int32_t(TextObject::LayoutStretch | TextObject::LayoutTight)}) {
        StdText t(lines, "A A", flags, &params, 0);
        t.SetSize(40, 10);
        const CFontTecken* blank = t.Font()->GetCharacter(' ');
        ASSERT_NE(blank, nullptr);
        EXPECT_EQ(blank->width, 6.0) << flags;
        EXPECT_TRUE(finite(t)) << flags;
    }
}

// An empty text has no extent. However it is laid out, none of its fields may become non-finite,
// and no "nan" may reach the recorded BEA or DXF output.
TEST_F(Text, LayoutsWithoutExtentAreRefused)
{
    for (int32_t flags : {int32_t(TextObject::LayoutStretch), int32_t(TextObject::LayoutBox),
                          int32_t(TextObject::LayoutAspectByWidth)}) {
        StdText t(lines, "", flags, &params, 0);
        t.W = 3;
        t.H = 4;
        t.SetSize(20, 10);
        EXPECT_TRUE(finite(t)) << flags;
        Recorder rec;
        t.WriteBea(&rec);
        t.WriteDxf(&rec);
        for (const auto& c : rec.calls)
            EXPECT_EQ(c.find("nan"), std::string::npos) << c;
    }
    StdText onArc(lines, "", &params);
    onArc.onArc = 1;
    onArc.SetSize(20, 10);
    EXPECT_TRUE(finite(onArc));
}

TEST_F(Text, OutputPasses)
{
    StdText t(lines, "AB", &params);
    // The width of 15 is the advances of 14 plus one gap of 1, so both scales are 1. The recorded
    // coordinates are then font units shifted by the MoveTo position, as in the first stroke of
    // 'A', from (100,50) to (104,60).
    t.SetSize(14 + 1, 10); // scale 1 in both directions
    t.MoveTo(100, 50);

    Recorder rit;
    t.WriteRit(&rit);
    ASSERT_EQ(rit.calls.size(), 5u); // 2 lines of 'A', 3 of 'B'
    EXPECT_EQ(rit.calls[0], "AddLine(100.0000,50.0000 104.0000,60.0000)");

    Recorder bea;
    t.WriteBea(&bea);
    ASSERT_FALSE(bea.calls.empty());
    EXPECT_EQ(bea.calls[0], "Text(41)");
    EXPECT_EQ(bea.calls[1], "Fast(100.0000,50.0000,-5.0000)");

    Recorder dxf;
    t.WriteDxf(&dxf);
    ASSERT_GE(dxf.calls.size(), 3u);
    EXPECT_EQ(dxf.calls[0], "SetFeeds(300.0000 200.0000 2000.0000)");
    EXPECT_EQ(dxf.calls[1], "SetTool(1)");
    EXPECT_EQ(dxf.calls[3], "PenDown(-5.0000)");

    // Nothing of a hidden text reaches a target or the screen.
    t.shown = 0;
    Recorder none;
    t.WriteRit(&none);
    t.WriteBea(&none);
    platform::RecordingSurface dc;
    t.selected = 1;
    t.Draw(&dc);
    EXPECT_TRUE(none.calls.empty());
    EXPECT_TRUE(dc.calls().empty());
}

// The default screen pen is checked first. With the tool width shown, the pen is a different
// colour and is as wide as ToolDia, which is 2.
TEST_F(Text, MeasuredExtentsAndScreenPen)
{
    StdText t(lines, "AB", &params);
    t.params.ToolDia = 2;
    t.SetSize(20, 12);
    t.MoveTo(10, 10);
    EXPECT_GT(t.measuredExtents.right, t.measuredExtents.left);
    platform::RecordingSurface dc;
    t.Draw(&dc);
    ASSERT_FALSE(dc.calls().empty());
    EXPECT_EQ(dc.calls()[0].pen.colour, 0x800000u);
    model::SetShowToolWidth(true);
    dc.clear();
    t.Draw(&dc);
    // The global flag is switched back before the expectations, so a failed check does not leave
    // the flag set for later tests.
    model::SetShowToolWidth(false);
    EXPECT_EQ(dc.calls()[0].pen.colour, 0x008000u);
    EXPECT_EQ(dc.calls()[0].pen.width, 2);
}

// Flags of 0 and no SetSize: MoveTo by itself gives a frame that is not on an arc, at angle 0, and
// a bounding rectangle with some width.
TEST_F(Text, UnflaggedTextAtAngleZeroGetsAnAxisParallelFrame)
{
    StdText t(lines, "AB", 0, &params, 0);
    t.W = 30;
    t.H = 10;
    t.MoveTo(10, 20);
    EXPECT_EQ(t.frame.isArc, 0);
    EXPECT_DOUBLE_EQ(t.frame.angle, 0.0);
    EXPECT_GT(t.boundingRect.right, t.boundingRect.left);
}

// Texts of one font share a single copy of it, yet each draws as with a copy
// of its own: the glyph widths and offsets one text's layout writes never
// reach another's output, however their layouts and drawings interleave, and
// a copied text keeps its source's.
TEST_F(Text, TextsOfOneFontShareItAndKeepTheirOwnLayout)
{
    struct Case {
        const char* text;
        int32_t flags;
        bool onArc;
        bool tight;
    };
    // The cases mix stretch, box and aspect layouts, tight spacing, spaces, and placement on an
    // arc, so the texts sharing a font write different glyph widths and offsets.
    const Case cases[] = {
        {"AB", TextObject::LayoutStretch, false, true},
        {"BA A", TextObject::LayoutBox, false, false},
        {"A B", TextObject::LayoutAspectByHeight, false, false},
        {"BAB", TextObject::LayoutStretch, true, false},
        {"B", TextObject::LayoutBox, true, false},
    };
    for (CTextFont* font : {&lines, &arcs}) {
        auto make = [&](const Case& c) {
            // Only the box layouts are given a cell size, 4; the others pass 0.
            auto t = std::make_unique<StdText>(*font, c.text, c.flags, &params, c.flags == TextObject::LayoutBox ? 4 : 0);
            if (c.tight)
                t->layoutFlags |= TextObject::LayoutTight;
            t->MoveTo(10, 20);
            if (c.onArc) {
                t->onArc = 1;
                t->SetArcGeometry(50, 50, 20, 6, 2.0, 0.5, 30);
            }
            t->SetSize(30, 8);
            return t;
        };
        auto output = [](StdText& t) {
            Recorder rit;
            t.WriteRit(&rit);
            return rit.calls;
        };
        // Each text alone.
        std::vector<std::vector<std::string>> alone;
        for (const Case& c : cases)
            alone.push_back(output(*make(c)));
        // All made first, drawn in the reverse order, then laid out and drawn again.
        std::vector<std::unique_ptr<StdText>> texts;
        for (const Case& c : cases)
            texts.push_back(make(c));
        // Texts are written in reverse order of making. If a later text's layout leaked into the
        // shared font, an earlier text would then draw with it.
        for (size_t i = texts.size(); i-- > 0;)
            EXPECT_EQ(output(*texts[i]), alone[i]) << cases[i].text;
        for (auto& t : texts)
            t->Relayout();
        for (size_t i = 0; i < texts.size(); ++i) {
            // Every text of the font points to one and the same font object.
            EXPECT_EQ(texts[i]->Font(), texts[0]->Font()) << "one copy for all";
            // The copy is made after the relayouts and must give the same output as its source.
            StdText copy(*texts[i]);
            EXPECT_EQ(output(*texts[i]), alone[i]) << cases[i].text;
            EXPECT_EQ(output(copy), alone[i]) << cases[i].text << " copied";
        }
        // The shared font is not the fixture's loaded font object itself.
        EXPECT_NE(texts[0]->Font(), font);
    }
}
