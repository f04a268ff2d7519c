// One measure of a glyph: what every output draws. The measure pass, the
// glyph's extents and smallest x, and through them a text's frame, box cells
// and aspect, are checked against the ink the outputs receive; a character
// whose glyph is empty is drawn with the fallback glyph and measured as it.

#include "InkStream.h"
#include "TextTestSupport.h"

#include "model/CFontTecken.h"
#include "model/CTextFont.h"
#include "model/PlaneGeometry.h"
#include "model/StdText.h"
#include "platform/MessageHook.h"
#include "platform/RecordingSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

using texttest::InkStream;
using texttest::glyphOf;

namespace {

// The sampled arcs lie within r(1 - cos(pi / 20000)) of the circle.
constexpr double kTol = 1e-6;

struct GlyphCase {
    const char* name;
    CFontTecken glyph;
};

std::vector<GlyphCase> everyStrokeKind()
{
    std::vector<GlyphCase> cases;
    cases.push_back({"line after a move", glyphOf({{0, 1, 1}, {1, 6, 8}})});
    cases.push_back({"line first, from the origin", glyphOf({{1, 5, 7}})});
    cases.push_back({"line first, left of and below the origin", glyphOf({{1, -3, -2}})});
    cases.push_back({"clockwise half circle over the top", glyphOf({{0, 0, 0}, {2, 4, 0, 2, 0}})});
    cases.push_back({"counter-clockwise half circle under the bottom", glyphOf({{0, 0, 0}, {3, 4, 0, 2, 0}})});
    cases.push_back({"counter-clockwise arc across 0 degrees", glyphOf({{0, 4.8, 2.4}, {3, 4.8, 5.6, 4, 4}})});
    cases.push_back({"clockwise full circle from the bottom", glyphOf({{0, 5, 0}, {2, 5, 0, 5, 5}})});
    cases.push_back({"counter-clockwise full circle from the left", glyphOf({{0, 0, 5}, {3, 0, 5, 5, 5}})});
    cases.push_back({"full circle after a line", glyphOf({{0, 0, 0}, {1, 4, 0}, {3, 4, 0, 4, 3}})});
    cases.push_back({"a first arc only places the pen", glyphOf({{3, 6, 6, 3, 3}, {1, 8, 2}})});
    cases.push_back({"two arcs first, no move", glyphOf({{3, 6, 6, 3, 3}, {3, 0, 6, 3, 6}})});
    cases.push_back({"two full circles first, no move", glyphOf({{2, 0, 5, 5, 5}, {2, 0, 5, 5, 5}})});
    return cases;
}

} // namespace

TEST(GlyphMeasure, EveryStrokeKindIsMeasuredAsEveryOutputDrawsIt)
{
    texttest::plainDisplay();
    struct Transform {
        const char* name;
        double scale, angle;
        int32_t mirrorX, mirrorY;
    };
    const Transform transforms[] = {
        {"plain", 1.0, 0.0, 0, 0}, {"scaled and turned", 2.5, 0.7, 0, 0}, {"mirrored", 1.5, 0.0, 1, 1}};
    for (GlyphCase& c : everyStrokeKind()) {
        CFontTecken& g = c.glyph;
        g.height = 10.0;
        for (const Transform& t : transforms) {
            SCOPED_TRACE(std::string(c.name) + ", " + t.name);
            g.scaleX = g.scaleY = t.scale;
            g.angle = t.angle;
            g.mirrorX = t.mirrorX;
            g.mirrorY = t.mirrorY;
            InkStream ink;
            g.dxfTarget = &ink;
            g.Render(nullptr, 100, 50, -1);
            g.dxfTarget = nullptr;
            ASSERT_TRUE(ink.any());

            g.mode = CFontTecken::ModeMeasure;
            g.Render(nullptr, 100, 50, -1);
            g.mode = CFontTecken::ModeScreen;
            CDoubleRect m = g.extents;
            m.Normalize();
            EXPECT_NEAR(m.left, ink.minX, kTol);
            EXPECT_NEAR(m.right, ink.maxX, kTol);
            EXPECT_NEAR(m.top, ink.minY, kTol);
            EXPECT_NEAR(m.bottom, ink.maxY, kTol);

            // The screen draws the same ink (within a pixel).
            platform::RecordingSurface dc;
            g.Render(&dc, 100, 50, -1);
            double sx0 = DBL_MAX, sx1 = -DBL_MAX, sy0 = DBL_MAX, sy1 = -DBL_MAX;
            for (auto kind : {platform::RecordingSurface::Kind::Line, platform::RecordingSurface::Kind::Polyline})
                for (const auto& call : dc.callsOf(kind))
                    for (const platform::Point& p : call.points) {
                        sx0 = std::min(sx0, theDisplay.ToWorldX(p.x));
                        sx1 = std::max(sx1, theDisplay.ToWorldX(p.x));
                        sy0 = std::min(sy0, theDisplay.ToWorldY(p.y));
                        sy1 = std::max(sy1, theDisplay.ToWorldY(p.y));
                    }
            EXPECT_NEAR(sx0, ink.minX, 1.0);
            EXPECT_NEAR(sx1, ink.maxX, 1.0);
            EXPECT_NEAR(sy0, ink.minY, 1.0);
            EXPECT_NEAR(sy1, ink.maxY, 1.0);
        }

        // The layouts' measures, in font units: the ink's box reaching the
        // origin on the low side, and its smallest x.
        g.scaleX = g.scaleY = 1.0;
        g.angle = 0.0;
        g.mirrorX = g.mirrorY = 0;
        InkStream ink;
        g.dxfTarget = &ink;
        g.Render(nullptr, 0, 0, -1);
        g.dxfTarget = nullptr;
        SCOPED_TRACE(c.name);
        double w, h;
        g.GetExtents(w, h);
        EXPECT_NEAR(w, ink.maxX - std::min(0.0, ink.minX), kTol);
        EXPECT_NEAR(h, ink.maxY - std::min(0.0, ink.minY), kTol);
        EXPECT_NEAR(g.GetMinX(), ink.minX, kTol);
    }
}

TEST(GlyphMeasure, AnEmptyGlyphRendersNothingAndLeavesAnEmptyBox)
{
    CFontTecken g(223, 0.0);
    g.extents = CDoubleRect(0, 0, 0, 0);
    g.mode = CFontTecken::ModeMeasure;
    EXPECT_EQ(g.Render(nullptr, 100, 100, -1), 0.0);
    EXPECT_EQ(g.extents.left, DBL_MAX);
    EXPECT_EQ(g.extents.right, -DBL_MAX);
}

// ---- texts ---------------------------------------------------------------------------------------------

namespace {

// A font of arcs whose 'Q' is one full circle and whose 'O' is the same
// circle in two halves; 'B' is empty, and the codes below 65 are missing.
std::string circleFont()
{
    std::string s = "17 65\n";
    s += "3 8 A 0 0 0 1 4 10 1 8 0\n";                     // A
    s += "-1\n";                                            // B: empty
    for (int c = 'C'; c < 'O'; ++c)
        s += "-1\n";
    s += "3 10 O 0 0 5 2 10 5 5 5 2 0 5 5 5\n";             // O: two halves
    s += "-1\n";                                            // P
    s += "2 10 Q 0 0 5 2 0 5 5 5\n";                         // Q: one full circle
    return s;
}

class TextMeasure : public ::testing::Test {
protected:
    void SetUp() override
    {
        theDisplay = CMMDisplay();
        theDisplay.x0 = -20;
        theDisplay.y0 = -20;
        theDisplay.scale = 4;
        theDisplay.width = theDisplay.height = 400;
        theDisplay.clientWidth = theDisplay.clientHeight = 1600;
        ASSERT_EQ(circles.LoadFont(folder.write("Circles.fnt", circleFont())), 1);
        const auto path = std::filesystem::path(TARNVIK_STAGE_DIR) / "FONTS" / "HersheySans.fnt";
        ASSERT_EQ(hershey.LoadFont(path.string()), 1);
        params.ToolDia = 0.5;
        params.CharSpace = 1.0;
    }
    void TearDown() override { theDisplay = CMMDisplay(); }

    std::unique_ptr<StdText> make(const CTextFont& font, const char* text, int32_t flags, double box = 0.0)
    {
        auto t = std::make_unique<StdText>(font, text, flags, &params, box);
        t->MoveTo(100, 100);
        t->SetSize(80, 15);
        t->Relayout();
        return t;
    }

    // What a text shows of its measure: the frame, the extents, the layout
    // and the aspect queries (which, as the layouts, rewrite the glyph widths).
    static std::vector<double> measures(StdText& t)
    {
        const CDoubleRect& e = t.measuredExtents;
        return {t.W,      t.H,       t.xScale,  t.yScale, t.startOffset,          e.left,
                e.right,  e.top,     e.bottom,  t.GetAspectForHeight(15), t.GetAspectForWidth(80)};
    }

    platform::ScriptedMessageHook boxes;
    texttest::TempFolder folder;
    CTextFont circles, hershey;
    CFrasParams params;
};

const int32_t kLayouts[] = {TextObject::LayoutStretch, TextObject::LayoutBox, TextObject::LayoutAspectByHeight,
                            TextObject::LayoutAspectByWidth};

// The text's measure (without the tool's half width around it) is the box of
// the ink its DXF output draws, and the ink lies in its frame.
void expectMeasureIsTheInk(StdText& t)
{
    InkStream ink;
    t.WriteDxf(&ink);
    ASSERT_TRUE(ink.any());
    const double half = t.params.ToolDia / 2.0;
    CDoubleRect m = t.measuredExtents;
    m.Normalize();
    EXPECT_NEAR(m.left + half, ink.minX, kTol);
    EXPECT_NEAR(m.right - half, ink.maxX, kTol);
    EXPECT_NEAR(m.top + half, ink.minY, kTol);
    EXPECT_NEAR(m.bottom - half, ink.maxY, kTol);
    // Along the baseline the ink lies in the frame: half a tool inside, or
    // in box text centred in its cells.
    const double inset = (t.layoutFlags & TextObject::LayoutBox) ? 0.0 : half;
    EXPECT_GE(ink.minX, t.X + inset - kTol);
    EXPECT_LE(ink.maxX, t.X + t.W - inset + kTol);
}

// The characters of the machining file, one a glyph drawn.
std::string charactersDrawn(StdText& t)
{
    texttest::Recorder rec;
    t.WriteBea(&rec);
    std::string out;
    for (const std::string& c : rec.calls)
        if (c.rfind("Text(", 0) == 0)
            out += c.substr(5, 2) + " ";
    return out;
}

} // namespace

TEST_F(TextMeasure, AFullCircleMeasuresAsTheSameCircleInHalves)
{
    for (int32_t flags : kLayouts) {
        for (const char* text : {"AAQ", "QAA", "Q"}) {
            std::string halves = text;
            std::replace(halves.begin(), halves.end(), 'Q', 'O');
            SCOPED_TRACE(std::string(text) + ", layout flags " + std::to_string(flags));
            auto whole = make(circles, text, flags, 20.0);
            auto inHalves = make(circles, halves.c_str(), flags, 20.0);
            expectMeasureIsTheInk(*whole);
            const std::vector<double> a = measures(*whole), b = measures(*inHalves);
            for (size_t i = 0; i < a.size(); ++i)
                EXPECT_NEAR(a[i], b[i], 1e-9) << "measure " << i;
        }
    }
}

TEST_F(TextMeasure, EmptyGlyphsAreDrawnAndMeasuredAsTheFallback)
{
    struct Case {
        const CTextFont* font;
        const char* text;
        const char* lacking; // the same with codes the font's range lacks
        const char* drawn;   // the machining file's characters
    };
    const Case cases[] = {
        {&hershey, "Stra\xdf" "e 20\xb0", "Stra\x01" "e 20\x01", "53 74 72 61 FF 65 20 32 30 FF "},
        {&hershey, "\xb0", "\x01", "FF "},
        {&hershey, "\xd7" "A\xf7", "\x01" "A\x01", "FF 41 FF "},
        {&circles, "BAQB", "\x01" "AQ\x01", "FF 41 51 FF "},
    };
    for (const Case& c : cases) {
        for (int32_t flags : kLayouts) {
            SCOPED_TRACE(std::string(c.drawn) + "layout flags " + std::to_string(flags));
            auto t = make(*c.font, c.text, flags, 12.0);
            auto lacking = make(*c.font, c.lacking, flags, 12.0);
            expectMeasureIsTheInk(*t);
            EXPECT_EQ(charactersDrawn(*t), c.drawn);
            const std::vector<double> a = measures(*t), b = measures(*lacking);
            for (size_t i = 0; i < a.size(); ++i)
                EXPECT_NEAR(a[i], b[i], 1e-9) << "measure " << i;
        }
    }
}

TEST_F(TextMeasure, StrasseAtAHundredStaysAtAHundred)
{
    // The case as the user sees it: the measure never reaches back to the
    // world origin, and the width runs to the text's last ink.
    auto t = make(hershey, "Stra\xdf" "e 20\xb0", TextObject::LayoutStretch);
    EXPECT_DOUBLE_EQ(t->W, 80.0);
    EXPECT_DOUBLE_EQ(t->H, 15.0);
    CDoubleRect m = t->measuredExtents;
    m.Normalize();
    EXPECT_NEAR(m.left, 100.0, 1e-9);
    EXPECT_NEAR(m.right, 180.0, 1e-9);
    EXPECT_GE(m.top, 100.0 - 1e-9);
    EXPECT_LE(m.bottom, 115.0 + 1e-9);
}

TEST_F(TextMeasure, ALineOnACircleDrawsTheFallbackForEveryGlyphItLacks)
{
    auto t = make(hershey, "\xdf" "A\x01", TextObject::LayoutStretch);
    t->onArc = 1;
    t->radius = 60;
    t->angle = 1.0;
    t->endAngle = 2.0;
    t->SetSize(10, 10);
    EXPECT_EQ(charactersDrawn(*t), "FF 41 FF ");
}

TEST(GlyphMeasure, AGlyphWithoutAdvanceIsMeasuredByItsInk)
{
    // 'B', an accent of no advance, is drawn over the place of the next character.
    texttest::TempFolder folder;
    platform::ScriptedMessageHook hook;
    CTextFont font;
    ASSERT_EQ(font.LoadFont(folder.write("accent.fnt", "2 65\n3 8 A 0 0 0 1 4 10 1 8 0\n2 0 B 0 2 12 1 4 14\n")), 1);
    font.measurePass = 1;
    font.RenderTextLine("AB", nullptr, 100, 50, 0);
    CDoubleRect m = font.extents;
    m.Normalize();
    EXPECT_EQ(m, CDoubleRect(100, 50, 112, 64));
}
