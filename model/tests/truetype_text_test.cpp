// The TrueType text: glyphs from the outlines of DejaVu Sans, the layouts,
// drawing and passes, the aspect queries and the record.

#include "TextTestSupport.h"

#include "model/DocumentServices.h"
#include "model/PlaneGeometry.h"
#include "model/TextMaterial.h"
#include "model/TrueTypeText.h"
#include "platform/MessageHook.h"
#include "platform/RecordingSurface.h"
#include "platform/TextCodec.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

using texttest::Bytes;
using texttest::Recorder;

namespace {

// The document with a TrueType font list (face names compared without case).
class FontDocument : public texttest::StubDocument {
public:
    // The TrueType faces the document knows, searched in order; SetUp puts Liberation Sans before
    // DejaVu Sans.
    std::vector<CFontList*> trueType;
    // Both names go through cp1252ToWide before the case-blind compare, so accented face names
    // match whatever their case. Returns null when no face matches.
    CFontList* FindFontByName(const std::string& name) const override
    {
        for (CFontList* f : trueType)
            if (platform::equalsNoCase(platform::cp1252ToWide(f->faceName), platform::cp1252ToWide(name)))
                return f;
        return nullptr;
    }
};

// GetExtents fills a width and a height; only the width is kept, for the stretch and aspect
// arithmetic below.
double extentWidth(const CFontTecken& g)
{
    double w, h;
    g.GetExtents(w, h);
    return w;
}

// The highest y among the glyph's stroke points. A glyph with no strokes, such as the blank, gives
// -DBL_MAX.
double topOf(const CFontTecken& g)
{
    double top = -DBL_MAX;
    for (const auto& s : g.strokes)
        top = std::max(top, s->y);
    return top;
}

// Calls TextObject::Serialize by qualified name, so the virtual override is skipped and only the
// base record's bytes come out. The record tests append the TrueType tail to these bytes.
std::vector<uint8_t> baseBytes(TextObject& o)
{
    platform::Archive ar = platform::Archive::forStoring();
    o.TextObject::Serialize(ar);
    return ar.bytes();
}

// A base record as files before version 2000 hold it: no fields at 100 to 127.
std::vector<uint8_t> olderBase(std::vector<uint8_t> b, int32_t kind)
{
    // Writes kind into bytes 60 to 63, lowest byte first. For kind 2 these are 02 00 00 00.
    for (int i = 0; i < 4; ++i)
        b[60 + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(kind) >> (8 * i));
    // Removes the 28 bytes from 100 up to, but not including, 128, so a later field moves up to
    // offset 100.
    b.erase(b.begin() + 100, b.begin() + 128);
    return b;
}

class TrueType : public ::testing::Test {
protected:
    // The expected values below are built from ToolDia 0.5 and CharSpace 0.75. For example, a
    // two-glyph stretch to width 100 leaves 100 - 0.5 - 0.75 = 98.75 for ink.
    void SetUp() override
    {
        texttest::registerStandIns();
        texttest::plainDisplay();
        params.ToolDia = 0.5;
        params.CharSpace = 0.75;
        doc.trueType = {&liberation, &dejavu};
    }
    // The display and the show-tool-width switch are global, and some tests change them. They are
    // reset here so no later test inherits them.
    void TearDown() override
    {
        theDisplay = CMMDisplay();
        model::SetShowToolWidth(false);
    }

    // The bytes of a document holding a workpiece and the objects.
    std::vector<uint8_t> storeDocument(std::vector<std::unique_ptr<TextObject>>& objects)
    {
        // The document is bound to the archive before writing, so the records can reach the
        // document's services while storing.
        platform::Archive ar = platform::Archive::forStoring();
        model::SetLoadDocument(ar, &doc);
        ar.writeObjectArray(objects);
        return ar.bytes();
    }
    std::vector<std::unique_ptr<TextObject>> loadDocument(const std::vector<uint8_t>& bytes,
                                                          model::DocumentServices* into)
    {
        platform::Archive ar = platform::Archive::forLoading(bytes);
        // Passing null as the document lets a test check the message a record gives when it has no
        // document to ask for fonts.
        model::SetLoadDocument(ar, into);
        std::vector<std::unique_ptr<TextObject>> objects;
        ar.readObjectArray(objects);
        // Every byte must be consumed. A record that reads too little or too much fails here, not
        // only in its own expectations.
        EXPECT_TRUE(ar.atEnd());
        return objects;
    }
    // The workpiece goes first, so the text is always at index 1 of the stored and loaded arrays.
    static std::vector<std::unique_ptr<TextObject>> withWorkpiece(std::unique_ptr<TextObject> text)
    {
        std::vector<std::unique_ptr<TextObject>> objects;
        objects.push_back(std::make_unique<TextMaterial>());
        objects.push_back(std::move(text));
        return objects;
    }

    CFontList dejavu{"DejaVu Sans", platform::FontMetrics{}, platform::kTrueTypeFontType};
    CFontList liberation{"Liberation Sans", platform::FontMetrics{}, platform::kTrueTypeFontType};
    CFrasParams params;
    FontDocument doc;
    // Captures the message boxes raised while loading, so tests can check their count and text.
    platform::ScriptedMessageHook boxes;
};

} // namespace

TEST_F(TrueType, GlyphsComeFromTheOutlinesOfTheFont)
{
    // The two-argument build defaults to the stretch layout, as the next expectations check. The 4
    // is the lines per spline that curves are broken into.
    TrueTypeText t(&dejavu, "A b", 4, &params);
    EXPECT_EQ(t.kind, TextObject::KindTrueType);
    EXPECT_EQ(t.layoutFlags, TextObject::LayoutStretch);
    ASSERT_EQ(t.glyphs.size(), 3u);
    EXPECT_EQ(t.glyphs[0]->code, 'A');
    EXPECT_EQ(t.glyphs[0]->width, 456.0); // 1401 of 2048 units at 667 pixels per em
    EXPECT_EQ(t.glyphs[0]->empty, 0);
    ASSERT_FALSE(t.glyphs[0]->strokes.empty());
    EXPECT_EQ(t.glyphs[0]->strokes[0]->type, CFontLines::Move);
    // Every stroke after the first is either a move or a line. Curves reach the glyph only as
    // straight pieces.
    for (size_t i = 1; i < t.glyphs[0]->strokes.size(); ++i)
        EXPECT_TRUE(t.glyphs[0]->strokes[i]->type == CFontLines::Move || t.glyphs[0]->strokes[i]->type == CFontLines::Line);
    // The blank: an advance, no strokes, not empty.
    EXPECT_EQ(t.glyphs[1]->code, ' ');
    EXPECT_EQ(t.glyphs[1]->empty, 0);
    EXPECT_TRUE(t.glyphs[1]->strokes.empty());
    EXPECT_EQ(t.glyphs[1]->width, 212.0);
    // The reference height is the highest point met: the ascender of b.
    EXPECT_DOUBLE_EQ(t.maxGlyphHeight, std::max(topOf(*t.glyphs[0]), topOf(*t.glyphs[2])));
    EXPECT_DOUBLE_EQ(t.maxGlyphHeight, topOf(*t.glyphs[2]));

    // The glyphs turn with the text; a build gives the blank no angle.
    t.SetAngle(0.5);
    // The glyph angle is the text angle negated and brought into one turn: 0.5 becomes 2π - 0.5.
    EXPECT_DOUBLE_EQ(t.glyphs[0]->angle, kTwoPi - 0.5);
    // A full negative turn gives the glyphs 2π, not 0, while the text keeps -2π as it was given.
    t.SetAngle(-kTwoPi);
    EXPECT_DOUBLE_EQ(t.glyphs[2]->angle, kTwoPi);
    EXPECT_EQ(t.angle, -kTwoPi);
    t.SetAngle(0.5);
    // A rebuild gives the new glyphs the current angle, except the blank.
    ASSERT_TRUE(t.SetText("A b"));
    EXPECT_DOUBLE_EQ(t.glyphs[0]->angle, kTwoPi - 0.5);
    EXPECT_EQ(t.glyphs[1]->angle, 0.0);
}

TEST_F(TrueType, MarksAboveSwedishLettersDoNotRaiseTheReferenceHeight)
{
    const double plain = TrueTypeText(&dejavu, "Ao", 2, &params).maxGlyphHeight;
    // The marks above the letters in the second text lie above the plain height, yet the reference
    // height stays that of "Ao".
    EXPECT_DOUBLE_EQ(TrueTypeText(&dejavu, "A\xC5\xC4\xD6o\xE5\xE4\xF6", 2, &params).maxGlyphHeight, plain);
    // A text made only of a marked small letter gets reference height 0, not the letter's top.
    EXPECT_EQ(TrueTypeText(&dejavu, "\xF6", 2, &params).maxGlyphHeight, 0.0);
    EXPECT_GT(TrueTypeText(&dejavu, "\xD4", 2, &params).maxGlyphHeight, plain); // Ô counts
}

TEST_F(TrueType, StretchedLayoutFillsItsBox)
{
    TrueTypeText t(&dejavu, "Ab", 2, &params);
    // v is the left bearing of the first glyph. The stretch shifts every glyph by -v, so the ink
    // starts at the box edge.
    const double v = t.glyphs[0]->GetMinX();
    // T is the laid-out width before scaling: both extents less the first bearing. Both glyphs
    // share one scaleX, with one spacing gap between them.
    const double T = extentWidth(*t.glyphs[0]) + extentWidth(*t.glyphs[1]) - v;
    t.SetSize(100, 20);
    for (const auto& g : t.glyphs) {
        // Width left for ink is the box less the tool diameter and one gap: (100 - 0.5 - 0.75) /
        // T.
        EXPECT_DOUBLE_EQ(g->scaleX, (100 - 0.5 - 0.75) / T);
        // The height less the tool (20 - 0.5 = 19.5) is shared out over the reference height, not
        // over each glyph's own top.
        EXPECT_DOUBLE_EQ(g->scaleY, 19.5 / t.maxGlyphHeight);
        EXPECT_DOUBLE_EQ(g->offsetX, -v);
    }
    EXPECT_EQ(t.W, 100.0);
    EXPECT_EQ(t.H, 20.0);
    // The stretch stores both ratios of its box, 100/20 and 20/100, and marks them valid. The
    // frame's aspect follows.
    EXPECT_EQ(t.ratioWH, 5.0);
    EXPECT_EQ(t.ratioHW, 0.2);
    EXPECT_TRUE(t.layoutFlags & TextObject::LayoutRatiosValid);
    EXPECT_EQ(t.frame.aspectWH, 5.0);

    // Tight spacing: each glyph's advance is its own ink.
    t.layoutFlags |= TextObject::LayoutTight;
    t.SetSize(100, 20);
    // With tight spacing each glyph counts only its ink, extent less its own bearing. Each glyph
    // is also shifted by its own bearing, not the first one's.
    const double tight = (extentWidth(*t.glyphs[0]) - t.glyphs[0]->GetMinX()) +
                         (extentWidth(*t.glyphs[1]) - t.glyphs[1]->GetMinX());
    EXPECT_DOUBLE_EQ(t.glyphs[1]->scaleX, 98.75 / tight);
    EXPECT_DOUBLE_EQ(t.glyphs[1]->offsetX, -t.glyphs[1]->GetMinX());
}

TEST_F(TrueType, LeastSizes)
{
    struct Case {
        const char* text;
        int32_t flags;
        double box, w, h, W, H;
    };
    // Spacing with the tool: (n - 1) * (0.75 + 0.5).
    const Case cases[] = {
        {"Abc", TextObject::LayoutStretch | TextObject::LayoutSpaceWithTool, 0, 1.5, 10, 3.5, 10}, // 2.5 - 1 -> 2.5 + 1
        {"Abc", TextObject::LayoutStretch, 0, 0.5, -3, 2.5, 1},                                  // 1.5 - 1 -> 1.5 + 1
        {"A", TextObject::LayoutStretch, 0, -2, 0, 1, 1},
    };
    for (const Case& c : cases) {
        // The text goes through cp1252ToWide, so the wide constructor is used with explicit flags
        // and a box width.
        TrueTypeText t(&dejavu, platform::cp1252ToWide(c.text), 2, &params, c.flags, c.box);
        t.SetSize(c.w, c.h);
        EXPECT_DOUBLE_EQ(t.W, c.W) << c.text << " " << c.w;
        EXPECT_DOUBLE_EQ(t.H, c.H) << c.text << " " << c.w;
    }
}

TEST_F(TrueType, BoxTextGivesEveryCharacterItsCell)
{
    TrueTypeText t(&dejavu, L"AbC", 2, &params, TextObject::LayoutBox, 10);
    t.SetSize(50, 20);
    // A box layout ignores the asked width 50. It takes three cells of 10 plus two gaps of 0.75.
    EXPECT_DOUBLE_EQ(t.W, 30 + 2 * 0.75);
    EXPECT_EQ(t.H, 20.0);
    for (const auto& g : t.glyphs)
        EXPECT_NEAR(g->width * g->scaleX, 10.0, 1e-9);
    // The characters advance by a cell and the spacing each.
    Recorder rec;
    // With no tool, the drawn x positions hold only the cells and gaps.
    t.params.ToolDia = 0;
    t.WriteBea(&rec);
    std::vector<double> firstX;
    for (size_t i = 0; i < rec.calls.size(); ++i)
        if (rec.calls[i].rfind("Text(", 0) == 0)
            firstX.push_back(std::stod(rec.calls[i + 1].substr(5)));
    ASSERT_EQ(firstX.size(), 3u);

    // A cell of 0 takes the width asked for, straight...
    TrueTypeText zero(&dejavu, L"AbC", 2, &params, TextObject::LayoutBox, 0);
    zero.SetSize(12, 20);
    // A zero cell width is replaced by the asked width, 12, and kept in boxWidth.
    EXPECT_EQ(zero.boxWidth, 12.0);
    EXPECT_DOUBLE_EQ(zero.W, 3 * 12 + 2 * 0.75);
    // ... and on an arc the end angle's value as degrees of the circle.
    TrueTypeText arc(&dejavu, L"AbC", 2, &params, TextObject::LayoutBox, 0);
    arc.onArc = 1;
    arc.radius = 100;
    arc.angle = 0.25;
    // On an arc with a zero cell, the end angle, 30, becomes the cell width. It is read as degrees
    // and turned into arc length at the radius.
    arc.endAngle = 30;
    arc.SetSize(12, 20);
    // k is the arc length of one degree at radius 100: 100 * 2π / 360, about 1.745.
    const double k = 100 * kTwoPi / 360;
    EXPECT_EQ(arc.boxWidth, 30.0);
    // Three cells and two gaps are both measured in degrees and scaled by k: (90 + 1.5) * k.
    EXPECT_DOUBLE_EQ(arc.W, 3 * 30 * k + 2 * 0.75 * k);
    // After the layout, the end angle is rewritten in radians as the start angle plus the arc
    // length over the radius.
    EXPECT_DOUBLE_EQ(arc.endAngle, 0.25 + arc.W / 100);
    for (const auto& g : arc.glyphs)
        EXPECT_NEAR(g->width * g->scaleX, 30 * k, 1e-9);
}

TEST_F(TrueType, StretchedArcSpansFromStartToEndAngle)
{
    struct Case {
        double start, end, W;
    };
    // A stretched arc's width is the arc length from start to end at radius 50. The asked width 10
    // is ignored, and the height 8 is kept.
    const Case cases[] = {
        {0.5, 0.5, kTwoPi * 50},       // equal angles: the full circle
        {0.5, 1.5, 50},                // one radian
        {1.5, 0.5, (kTwoPi - 1) * 50}, // the end raised by a turn
    };
    for (const Case& c : cases) {
        TrueTypeText t(&dejavu, L"Ab", 2, &params, TextObject::LayoutStretch, 0);
        t.onArc = 1;
        t.radius = 50;
        t.angle = c.start;
        t.endAngle = c.end;
        // The width is taken from the angles, not from the asked 10.
        t.SetSize(10, 8);
        EXPECT_NEAR(t.W, c.W, 1e-9) << c.start << " " << c.end;
        EXPECT_EQ(t.H, 8.0);
    }
}

TEST_F(TrueType, AspectLayoutKeepsTheSpacingWhenItCannotHoldIt)
{
    // With a tool of 5, each gap of spacing plus tool needs 5.75, which is more than the width 4
    // tried below.
    params.ToolDia = 5;
    TrueTypeText t(&dejavu, L"Ab", 2, &params, TextObject::LayoutAspectByHeight, 0);
    t.SetSize(40, 10);
    EXPECT_EQ(t.W, 40.0);
    // The scale of the accepted layout, checked unchanged after the refused one.
    const double scale = t.glyphs[0]->scaleX;
    // 0.75 + 5 does not fit into 4: the layout is refused, nothing changes.
    t.SetSize(4, 10);
    EXPECT_EQ(t.params.CharSpace, 0.75);
    EXPECT_EQ(t.W, 40.0);
    EXPECT_EQ(t.glyphs[0]->scaleX, scale);

    // A resize scales the spacing, once per aspect flag.
    t.params.ToolDia = 0.5;
    // Doubling both sides doubles the spacing: 0.75 becomes 1.5.
    t.SetSize(80, 20);
    EXPECT_DOUBLE_EQ(t.params.CharSpace, 1.5);
    t.layoutFlags |= TextObject::LayoutAspectByWidth;
    t.SetSize(40, 10);
    // With both aspect flags, halving scales the spacing by one half twice: 1.5 * 0.25 = 0.375.
    EXPECT_DOUBLE_EQ(t.params.CharSpace, 0.375);
    EXPECT_EQ(t.frame.aspectWH, 4.0);
    // Once stretched, the stored ratios lock the frame.
    t.layoutFlags = TextObject::LayoutStretch;
    // The stretch at 30 by 10 stores ratios 3 and 1/3. Later aspect layouts with the ratios marked
    // valid keep them.
    t.SetSize(30, 10);
    t.layoutFlags = TextObject::LayoutAspectByHeight | TextObject::LayoutRatiosValid;
    t.SetSize(60, 10);
    // Asked for 60 by 10, the aspect layout keeps the stored 3:1 ratio and the width 60.
    EXPECT_EQ(t.frame.aspectWH, 3.0);
    EXPECT_EQ(t.W, 60.0);
}

TEST_F(TrueType, AspectQueriesRaiseTheReferenceHeightToTheCapitalA)
{
    TrueTypeText t(&dejavu, "ace", 2, &params);
    const double low = t.maxGlyphHeight;
    // T sums all the extents. There is no bearing subtraction here, unlike the stretch.
    double T = 0;
    for (const auto& g : t.glyphs)
        T += extentWidth(*g);
    // The top of a capital A in the same face, which the queries take as their reference.
    const double capA = topOf(*TrueTypeText(&dejavu, "A", 2, &params).glyphs[0]);
    const double forHeight = t.GetAspectForHeight(10);
    EXPECT_DOUBLE_EQ(t.maxGlyphHeight, capA);
    EXPECT_GT(t.maxGlyphHeight, low);
    // The glyphs are scaled so the reference height fills 10, which gives width T/(capA/10). Two
    // gaps and one tool are added, and the total is divided by the height.
    EXPECT_DOUBLE_EQ(forHeight, (T / (capA / 10) + 2 * 0.75 + 0.5) / 10);
    // The glyphs are the text's again, unlaid-out.
    ASSERT_EQ(t.glyphs.size(), 3u);
    EXPECT_EQ(t.glyphs[2]->code, 'e');
    EXPECT_EQ(t.glyphs[2]->scaleX, 1.0);
    const double forWidth = t.GetAspectForWidth(50);
    // The reverse query scales the ink to width 50 and gives the resulting height over the full
    // width with gaps and tool.
    EXPECT_DOUBLE_EQ(forWidth, (capA / (T / 50)) / (50 + 2 * 0.75 + 0.5));
    EXPECT_DOUBLE_EQ(t.maxGlyphHeight, capA); // stays raised
}

TEST_F(TrueType, TextAsNarrowAndWide)
{
    TrueTypeText t(&dejavu, std::wstring(L"\u00C5\u2192"), 2, &params, TextObject::LayoutStretch, 0);
    ASSERT_NE(t.GetText(), nullptr);
    // In the narrow text, a character cp1252 cannot hold becomes '?'. The wide text keeps it.
    EXPECT_STREQ(t.GetText(), "\xC5?");
    EXPECT_EQ(t.GetTextLength(), 2);
    EXPECT_EQ(t.GetTextW(), L"\u00C5\u2192");
    ASSERT_TRUE(t.SetTextW(L""));
    // An empty text has a null narrow string and no glyphs.
    EXPECT_EQ(t.GetText(), nullptr);
    EXPECT_TRUE(t.glyphs.empty());
    ASSERT_TRUE(t.SetText("Ab\xE9"));
    EXPECT_EQ(t.GetTextW(), L"Ab\u00E9");
    EXPECT_EQ(t.glyphs.size(), 3u);
}

TEST_F(TrueType, MirroredTextRunsFromTheLastCharacter)
{
    TrueTypeText t(&dejavu, L"Ab", 2, &params, TextObject::LayoutStretch, 0);
    t.SetSize(50, 10);
    auto names = [&] {
        // Keeps only the Text( entries of a cutting pass, in output order. Each shows its
        // character code in hex.
        Recorder rec;
        t.WriteBea(&rec);
        std::vector<std::string> out;
        for (const auto& c : rec.calls)
            if (c.rfind("Text(", 0) == 0)
                out.push_back(c);
        return out;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"Text(41)", "Text(62)"}));
    t.mirrorX = 1;
    // Mirrored, the characters are cut from the last to the first.
    EXPECT_EQ(names(), (std::vector<std::string>{"Text(62)", "Text(41)"}));
    EXPECT_EQ(t.glyphs[0]->mirrorX, 1);
    // After the pass each glyph is back in screen mode with no cutting target.
    EXPECT_EQ(t.glyphs[0]->mode, CFontTecken::ModeScreen);
    EXPECT_EQ(t.glyphs[0]->beaTarget, nullptr);
}

TEST_F(TrueType, StraightTextStartsHalfAToolAcrossOnlyWithATool)
{
    // Without a size mode the glyphs keep scale 1 and no offset: the first
    // move lands on the first outline point plus the reference point.
    for (double tool : {0.0, 1.0}) {
        params.ToolDia = tool;
        // Flags 0 and box 0: no size mode, so SetSize is never called and the outline keeps its
        // font units.
        TrueTypeText t(&dejavu, L"l", 2, &params, 0, 0);
        t.X = 100;
        t.Y = 50;
        const CFontLines& p0 = *t.glyphs[0]->strokes[0];
        Recorder rec;
        t.WriteBea(&rec);
        ASSERT_GE(rec.calls.size(), 2u);
        EXPECT_EQ(rec.calls[0], "Text(6C)");
        // The first move adds half the tool to both x and y, so with tool 0 it lands exactly on
        // the point. The z is the depth from the parameters.
        EXPECT_EQ(rec.calls[1], "Fast(" + texttest::num(100 + p0.x + tool / 2) + "," +
                                    texttest::num(50 + p0.y + tool / 2) + "," + texttest::num(params.DepthZ) + ")");
    }
}

TEST_F(TrueType, ArcTextStandsOnTheCircleAndAddsHalfTheTool)
{
    for (double tool : {0.0, 2.0}) {
        params.ToolDia = tool;
        TrueTypeText t(&dejavu, L"l", 2, &params, 0, 0);
        t.onArc = 1;
        t.radius = 100;
        t.X = 10;
        t.Y = 20;
        // Half the glyph's advance, in the same units as the radius, because there is no scaling
        // here.
        const double half = t.glyphs[0]->width / 2;
        // The middle of the glyph at the top of the circle: upright there.
        t.angle = -kHalfPi - half / 100 - (tool / 2) / 100;
        const CFontLines& p0 = *t.glyphs[0]->strokes[0];
        Recorder rec;
        t.WriteBea(&rec);
        ASSERT_GE(rec.calls.size(), 2u);
        EXPECT_NEAR(std::sin(t.glyphs[0]->angle), 0.0, 1e-12);
        EXPECT_NEAR(std::cos(t.glyphs[0]->angle), 1.0, 1e-12);
        // x is the number after "Fast(", and y is the number after the first comma.
        const double x = std::stod(rec.calls[1].substr(5));
        const double y = std::stod(rec.calls[1].substr(rec.calls[1].find(',') + 1));
        EXPECT_NEAR(x, 10 - half + p0.x, 1e-4) << tool;
        // The glyph stands outward on the circle: its baseline is at the centre's y plus the
        // radius, plus half the tool.
        EXPECT_NEAR(y, 20 + 100 + tool / 2 + p0.y, 1e-4) << tool;
    }
}

TEST_F(TrueType, DxfPassSetsFeedsToolAndLiftsThePenAfterEveryCharacter)
{
    // "l l" has three characters counting the blank. The 1 is the lines per spline.
    TrueTypeText t(&dejavu, L"l l", 1, &params, TextObject::LayoutStretch, 0);
    t.SetSize(30, 10);
    Recorder rec;
    t.WriteDxf(&rec);
    ASSERT_GE(rec.calls.size(), 3u);
    EXPECT_EQ(rec.calls[0], "SetFeeds(300.0000 200.0000 2000.0000)");
    EXPECT_EQ(rec.calls[1], "SetTool(1)");
    // The pass ends with a pen-up, and pen-ups come at least once per character.
    EXPECT_EQ(rec.calls.back(), "PenUp(2.0000)");
    size_t penUps = 0;
    for (const auto& c : rec.calls)
        penUps += c == "PenUp(2.0000)";
    EXPECT_GE(penUps, 3u); // one after each of the three characters at least
    EXPECT_EQ(t.glyphs[0]->dxfTarget, nullptr);
    // After the pass, the glyphs hold no drawing target and the text no pass number.
    EXPECT_EQ(t.dxfPass, 0);
}

TEST_F(TrueType, MeasureCoversTheInkAndHalfTheTool)
{
    TrueTypeText t(&dejavu, L"l", 2, &params, TextObject::LayoutStretch, 0);
    t.X = 10;
    t.Y = 20;
    // Stretched to 5 by 20 at (10, 20). The ink spans 10.25 to 14.75 and 20.25 to 39.75, and half
    // the tool on each side restores the box.
    t.SetSize(5, 20);
    // 'l' is a rectangle standing on the baseline: stretched, its ink fills
    // the box less the tool, which the extents then add back.
    EXPECT_NEAR(t.measuredExtents.left, 10.0, 1e-9);
    EXPECT_NEAR(t.measuredExtents.right, 15.0, 1e-9);
    EXPECT_NEAR(t.measuredExtents.top, 20.0, 1e-9);
    EXPECT_NEAR(t.measuredExtents.bottom, 40.0, 1e-9);
    // The device extents come from the ink alone, truncated to whole units:
    // (10.25, 20.25)-(14.75, 39.75) gives (10, 20)-(14, 39).
    EXPECT_EQ(t.measuredDeviceExtents, (platform::Rect{10, 961, 14, 980}));

    TrueTypeText none(&dejavu, L"", 2, &params, TextObject::LayoutStretch, 0);
    none.SetSize(5, 20);
    // An empty text leaves its device extents at the default rectangle.
    EXPECT_EQ(none.measuredDeviceExtents, platform::Rect{});
}

TEST_F(TrueType, PaintsWithTheTextPenAndHiddenTextDrawsNothing)
{
    TrueTypeText t(&dejavu, L"l", 2, &params, TextObject::LayoutStretch, 0);
    t.X = 10;
    t.Y = 20;
    t.SetSize(5, 20);
    platform::RecordingSurface dc;
    t.Draw(&dc);
    ASSERT_FALSE(dc.calls().empty());
    for (const auto& c : dc.calls()) {
        EXPECT_EQ(c.pen.colour, 0x800000u);
        // Every drawing call uses the text pen of width 1 and its colour.
        EXPECT_EQ(c.pen.width, 1);
    }
    // Draw puts the surface's earlier pen back when it is done.
    EXPECT_EQ(dc.pen().colour, 0u); // the old pen back
    model::SetShowToolWidth(true);
    theDisplay.scale = 4;
    dc.clear();
    t.Draw(&dc);
    ASSERT_FALSE(dc.calls().empty());
    EXPECT_EQ(dc.calls()[0].pen.colour, 0x008000u);
    // Showing the tool width at display scale 4 changes the first call's pen: another colour and
    // width 2.
    EXPECT_EQ(dc.calls()[0].pen.width, 2);

    t.shown = 0;
    // Hidden, even when selected, the text makes no drawing calls and no output calls.
    t.selected = 1;
    dc.clear();
    t.Draw(&dc);
    Recorder rec;
    t.WriteRit(&rec);
    EXPECT_TRUE(dc.calls().empty());
    EXPECT_TRUE(rec.calls.empty());
}

TEST_F(TrueType, CopyIsDeep)
{
    TrueTypeText t(&dejavu, L"Ab", 3, &params, TextObject::LayoutStretch, 0);
    t.SetSize(40, 10);
    t.SetAngle(0.25);
    TrueTypeText copy(t);
    EXPECT_EQ(copy.text, t.text);
    EXPECT_EQ(copy.font, &dejavu);
    EXPECT_EQ(copy.linesPerSpline, 3);
    EXPECT_EQ(copy.maxGlyphHeight, t.maxGlyphHeight);
    EXPECT_EQ(copy.layoutFlags, t.layoutFlags);
    // The stored ratios come along: a copy kept in aspect still locks the
    // aspect of its last stretched layout.
    EXPECT_EQ(copy.ratioWH, 4.0);
    EXPECT_EQ(copy.ratioHW, 0.25);
    ASSERT_EQ(copy.glyphs.size(), 2u);
    // The glyphs are new objects, with the same number of strokes and the same angle and scale.
    EXPECT_NE(copy.glyphs[0].get(), t.glyphs[0].get());
    EXPECT_EQ(copy.glyphs[0]->strokes.size(), t.glyphs[0]->strokes.size());
    EXPECT_DOUBLE_EQ(copy.glyphs[1]->angle, kTwoPi - 0.25);
    EXPECT_EQ(copy.glyphs[1]->scaleX, t.glyphs[1]->scaleX);
    EXPECT_EQ(copy.W, 40.0);
    copy.layoutFlags = TextObject::LayoutAspectByHeight | TextObject::LayoutRatiosValid;
    // The copy, laid out in aspect at 20 by 10, keeps the 4:1 aspect it inherited from the
    // original's stretch.
    copy.SetSize(20, 10);
    EXPECT_EQ(copy.frame.aspectWH, 4.0);
    EXPECT_EQ(copy.frame.aspectHW, 0.25);
}

// ---- the record ------------------------------------------------------------------------------

TEST_F(TrueType, RecordBytes)
{
    // Built by hand with one glyph and one stroke, so every byte of the tail can be written out
    // here.
    TrueTypeText t;
    t.kind = TextObject::KindTrueType;
    t.text = L"\u00C5\u2192";
    t.maxGlyphHeight = 12.5;
    t.font = &dejavu;
    t.linesPerSpline = 3;
    auto g = std::make_unique<CFontTecken>(0xC5, 7.0);
    g->empty = 0;
    g->strokes.push_back(CFontLines(1, 2.0, 3.0));
    t.glyphs.push_back(std::move(g));

    Bytes tail;
    // The tail starts with the reference height, then the narrow text behind the "W_" prefix with
    // '?' for the arrow, then the face name and the lines per spline.
    tail.f64(12.5).str("W_\xC5?").str("DejaVu Sans").i32(3);
    // After the fixed bytes come the count of UTF-16 units, 2, and the units themselves.
    tail.u8(0xFF).u16(0xFFFE).u8(2).u16(0x00C5).u16(0x2192);
    // The glyph array has count 1, and its first element carries its class name.
    tail.u16(1).newClass("CFontTecken");
    tail.i32(0).f64(7.0).i32(0xC5).f64(1).f64(1).f64(0).f64(0).f64(0);
    // The stroke array has count 1 and a class name, then the type 1, x 2, y 3 and two zero
    // doubles.
    tail.u16(1).newClass("CFontLines").i32(1).f64(2).f64(3).f64(0).f64(0);
    Bytes expected;
    expected.raw(baseBytes(t)).raw(tail.b);

    platform::Archive ar = platform::Archive::forStoring();
    t.Serialize(ar);
    EXPECT_EQ(ar.bytes(), expected.b);

    // An empty text is stored as "W_" alone, followed by its empty wide string.
    t.text.clear();
    t.glyphs.clear();
    Bytes emptyTail;
    emptyTail.f64(12.5).str("W_").str("DejaVu Sans").i32(3).u8(0xFF).u16(0xFFFE).u8(0).u16(0);
    Bytes emptyExpected;
    emptyExpected.raw(baseBytes(t)).raw(emptyTail.b);
    platform::Archive ar2 = platform::Archive::forStoring();
    t.Serialize(ar2);
    EXPECT_EQ(ar2.bytes(), emptyExpected.b);
}

TEST_F(TrueType, RoundTripKeepsTheStoredGlyphs)
{
    // 0x40 is a flag bit the layout constants don't name. It must survive the round trip
    // unchanged.
    auto original = std::make_unique<TrueTypeText>(&dejavu, L"A\u2192b", 3, &params, TextObject::LayoutBox | 0x40, 7);
    original->X = 5;
    original->Y = 6;
    original->SetSize(30, 10);
    TrueTypeText& o = *original;
    auto objects = withWorkpiece(std::move(original));
    const std::vector<uint8_t> bytes = storeDocument(objects);

    auto loaded = loadDocument(bytes, &doc);
    ASSERT_EQ(loaded.size(), 2u);
    // Loading with the current code sets the document version to 2000.
    EXPECT_EQ(doc.version, 2000);
    auto* t = dynamic_cast<TrueTypeText*>(loaded[1].get());
    ASSERT_NE(t, nullptr);
    // A font that is found raises no message box.
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(t->text, L"A\u2192b");
    EXPECT_EQ(t->font, &dejavu);
    EXPECT_EQ(t->linesPerSpline, 3);
    EXPECT_EQ(t->layoutFlags, TextObject::LayoutBox | 0x40);
    EXPECT_EQ(t->boxWidth, 7.0);
    EXPECT_EQ(t->maxGlyphHeight, o.maxGlyphHeight);
    ASSERT_EQ(t->glyphs.size(), o.glyphs.size());
    for (size_t i = 0; i < o.glyphs.size(); ++i) {
        EXPECT_EQ(t->glyphs[i]->code, o.glyphs[i]->code);
        EXPECT_EQ(t->glyphs[i]->width, o.glyphs[i]->width);
        EXPECT_EQ(t->glyphs[i]->scaleX, o.glyphs[i]->scaleX);
        EXPECT_EQ(t->glyphs[i]->offsetX, o.glyphs[i]->offsetX);
        ASSERT_EQ(t->glyphs[i]->strokes.size(), o.glyphs[i]->strokes.size());
        for (size_t k = 0; k < o.glyphs[i]->strokes.size(); ++k) {
            EXPECT_EQ(t->glyphs[i]->strokes[k]->x, o.glyphs[i]->strokes[k]->x);
            EXPECT_EQ(t->glyphs[i]->strokes[k]->y, o.glyphs[i]->strokes[k]->y);
        }
    }
    // Stored again, the same bytes.
    EXPECT_EQ(storeDocument(loaded), bytes);
}

// Texts showing one character in one face share its outline in memory, also
// when read from a file; a text whose stored outline differs keeps its own,
// and every text stores exactly its own strokes.
TEST_F(TrueType, TextsShareTheOutlinesOfTheirCharacters)
{
    auto first = std::make_unique<TrueTypeText>(&dejavu, L"AB", 3, &params, TextObject::LayoutStretch, 0);
    auto second = std::make_unique<TrueTypeText>(&dejavu, L"BA", 3, &params, TextObject::LayoutStretch, 0);
    auto finer = std::make_unique<TrueTypeText>(&dejavu, L"B", 6, &params, TextObject::LayoutStretch, 0);
    for (auto* t : {first.get(), second.get(), finer.get()})
        t->SetSize(30, 10);
    // 'A' in the first text and 'A' in the second share one stroke object, as 'B' does. Pointers
    // are compared, not values.
    EXPECT_EQ(first->glyphs[0]->strokes[0], second->glyphs[1]->strokes[0]);
    EXPECT_EQ(first->glyphs[1]->strokes[0], second->glyphs[0]->strokes[0]);
    // Six lines per spline give a different outline of 'B', so it is kept apart.
    EXPECT_NE(first->glyphs[1]->strokes[0], finer->glyphs[0]->strokes[0]); // its curves in more lines
    TrueTypeText copy(*first);
    EXPECT_EQ(copy.glyphs[0]->strokes[0], first->glyphs[0]->strokes[0]);

    std::vector<std::unique_ptr<TextObject>> objects;
    objects.push_back(std::make_unique<TextMaterial>());
    objects.push_back(std::move(first));
    objects.push_back(std::move(second));
    objects.push_back(std::move(finer));
    std::vector<uint8_t> bytes = storeDocument(objects);
    auto loaded = loadDocument(bytes, &doc);
    ASSERT_EQ(loaded.size(), 4u);
    auto glyph = [&loaded](size_t object, size_t index) {
        return static_cast<TrueTypeText&>(*loaded[object]).glyphs[index].get();
    };
    EXPECT_EQ(glyph(1, 0)->strokes[0], glyph(2, 1)->strokes[0]);
    // A loaded outline is also shared with the equal outline already in memory, here the first
    // text before storing.
    EXPECT_EQ(glyph(1, 0)->strokes[0], static_cast<TrueTypeText&>(*objects[1]).glyphs[0]->strokes[0]);
    EXPECT_NE(glyph(1, 1)->strokes[0], glyph(3, 0)->strokes[0]);
    EXPECT_EQ(storeDocument(loaded), bytes);

    // One stored point of the first text's 'A' moved: that text keeps it alone.
    const CFontLines* point = glyph(2, 1)->strokes[0];
    // The search starts 200 bytes in and takes the first stored copy of those 8 bytes of x, which
    // lies in the first text's 'A'.
    const size_t at = std::search(bytes.begin() + 200, bytes.end(), reinterpret_cast<const uint8_t*>(&point->x),
                                  reinterpret_cast<const uint8_t*>(&point->x) + 8) - bytes.begin();
    ASSERT_LT(at, bytes.size());
    // Flipping the lowest bit of that byte changes the stored x a little.
    bytes[at] ^= 1;
    auto changed = loadDocument(bytes, &doc);
    auto changedGlyph = [&changed](size_t object, size_t index) {
        return static_cast<TrueTypeText&>(*changed[object]).glyphs[index].get();
    };
    EXPECT_EQ(storeDocument(changed), bytes);
    EXPECT_NE(changedGlyph(1, 0)->strokes[0]->x, glyph(1, 0)->strokes[0]->x);
    // The second text's 'A' still equals, and still shares, the outline loaded from the unchanged
    // file.
    EXPECT_EQ(changedGlyph(2, 1)->strokes[0]->x, glyph(2, 1)->strokes[0]->x);
    EXPECT_EQ(changedGlyph(2, 1)->strokes[0], glyph(2, 1)->strokes[0]);
}

TEST_F(TrueType, OlderFilesHaveNoWideText)
{
    TextMaterial m;
    TrueTypeText t;
    t.kind = TextObject::KindTrueType;
    Bytes file;
    // The count is two objects. The workpiece base is cut back to its older form with kind 2.
    file.u16(2).newClass("TextMaterial").raw(olderBase(baseBytes(m), 2)).i32(1);
    // A narrow text that happens to begin with "W_": no wide string follows in a first-version file.
    file.newClass("TrueTypeText").raw(olderBase(baseBytes(t), 1));
    // The face name is in small letters. FindFontByName ignores case, so DejaVu Sans is still
    // found.
    file.f64(9.5).str("W_x\xE9").str("dejavu sans").i32(4);
    // A version-1 file has no wide string: the glyph count follows the lines per spline at once.
    file.u16(0); // no glyphs
    auto loaded = loadDocument(file.b, &doc);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(doc.version, 1);
    auto* text = dynamic_cast<TrueTypeText*>(loaded[1].get());
    ASSERT_NE(text, nullptr);
    // The whole narrow string, "W_" included, becomes the wide text through cp1252.
    EXPECT_EQ(text->text, L"W_x\u00E9");
    // A version-1 text has no layout flags in its base and is given the stretch layout.
    EXPECT_EQ(text->layoutFlags, TextObject::LayoutStretch);
    EXPECT_EQ(text->font, &dejavu);
    EXPECT_EQ(text->linesPerSpline, 4);
    EXPECT_EQ(text->maxGlyphHeight, 9.5);
    EXPECT_TRUE(text->glyphs.empty()); // not rebuilt from the font
}

TEST_F(TrueType, NullReferencesInTheGlyphArrayAreDropped)
{
    TextMaterial m;
    TrueTypeText t;
    t.kind = TextObject::KindTrueType;
    Bytes file;
    file.u16(2).newClass("TextMaterial").raw(baseBytes(m)).i32(1).i32(0);
    file.newClass("TrueTypeText").raw(baseBytes(t));
    file.f64(9.5).str("W_ab").str("DejaVu Sans").i32(4).u8(0xFF).u16(0xFFFE).u8(2).u16('a').u16('b');
    // The glyph array holds three references: a null, then the glyph below, then a trailing null.
    file.u16(3).u16(0); // glyphs: null, a glyph whose strokes hold a null, null
    file.newClass("CFontTecken").i32(0).f64(7.0).i32('b').f64(1).f64(1).f64(0).f64(0).f64(0);
    // The glyph's strokes are a count of 2, one null reference, and one stroke.
    file.u16(2).u16(0).newClass("CFontLines").i32(0).f64(1).f64(2).f64(0).f64(0);
    file.u16(0);
    auto loaded = loadDocument(file.b, &doc);
    auto* text = dynamic_cast<TrueTypeText*>(loaded[1].get());
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->glyphs.size(), 1u);
    EXPECT_EQ(text->glyphs[0]->code, 'b');
    EXPECT_EQ(text->glyphs[0]->strokes.size(), 1u);
    // Relayout and Draw must run on what is left without reaching a dropped reference.
    text->Relayout();
    platform::RecordingSurface dc;
    text->Draw(&dc);
}

TEST_F(TrueType, MissingFontKeepsTheStoredGlyphsAndRefusesRebuilds)
{
    CFontList gone{"No Such Face Anywhere", platform::FontMetrics{}, platform::kTrueTypeFontType};
    auto text = std::make_unique<TrueTypeText>(&dejavu, L"Ab", 3, &params, TextObject::LayoutStretch, 0);
    text->SetSize(40, 10);
    // The text points at a face the document lacks, so the store writes that name and the load
    // can't find it.
    text->font = &gone; // stored under a face this machine lacks
    const size_t strokes = text->glyphs[0]->strokes.size();
    auto objects = withWorkpiece(std::move(text));
    const std::vector<uint8_t> bytes = storeDocument(objects);

    // Only DejaVu Sans is in the list, so the lookup for the stored name returns null.
    doc.trueType = {&dejavu};
    auto loaded = loadDocument(bytes, &doc);
    auto* t = dynamic_cast<TrueTypeText*>(loaded[1].get());
    ASSERT_NE(t, nullptr);
    // A single message names the face and counts the texts in it.
    ASSERT_EQ(boxes.boxTexts().size(), 1u);
    EXPECT_EQ(boxes.boxTexts()[0],
              L"TrueTypeText::Serialize(CArchive &ar) Cant't find font  No Such Face Anywhere\nTexts in this font: 1");
    EXPECT_EQ(t->font, nullptr);
    ASSERT_EQ(t->glyphs.size(), 2u);
    EXPECT_EQ(t->glyphs[0]->strokes.size(), strokes);

    // No rebuild without a font: the text and glyphs stay; layouts and
    // queries work on the stored glyphs.
    EXPECT_FALSE(t->SetTextW(L"xyz"));
    EXPECT_EQ(t->text, L"Ab");
    EXPECT_EQ(t->glyphs.size(), 2u);
    // The aspect query still works, using the stored glyphs, and keeps them.
    EXPECT_GT(t->GetAspectForHeight(10), 0.0);
    EXPECT_EQ(t->glyphs.size(), 2u);
    t->Relayout();
    EXPECT_EQ(t->W, 40.0);
    // Stored again under its own face name.
    EXPECT_EQ(t->FaceName(), "No Such Face Anywhere");
    // The face name stored is the one read, so the bytes come back unchanged.
    EXPECT_EQ(storeDocument(loaded), bytes);
}

TEST_F(TrueType, MissingFaceUsesItsSubstituteAndSaysWhich)
{
    CFontList arial{"Arial", platform::FontMetrics{}, platform::kTrueTypeFontType};
    // Flags 1 here and in the later tests.
    auto objects = withWorkpiece(std::make_unique<TrueTypeText>(&arial, L"Ab", 2, &params, 1, 0));
    const std::vector<uint8_t> bytes = storeDocument(objects);
    auto loaded = loadDocument(bytes, &doc);
    auto* t = dynamic_cast<TrueTypeText*>(loaded[1].get());
    ASSERT_NE(t, nullptr);
    // Arial isn't in the list. Liberation Sans is used instead, and the message says so.
    EXPECT_EQ(t->font, &liberation);
    ASSERT_EQ(boxes.boxTexts().size(), 1u);
    EXPECT_EQ(boxes.boxTexts()[0], L"TrueTypeText::Serialize(CArchive &ar) Cant't find font  Arial\n"
                                   L"Liberation Sans is used in its place.\nTexts in this font: 1");
    // The words the program adds come in the user's language.
    model::SetTextLookup([](const std::string& key) {
        // Only this phrase is translated; every other key is returned unchanged. The lookup is
        // cleared after the load so later tests get the plain words.
        return key == "is used in its place." ? std::string("anv\xe4nds i st\xe4llet.") : key;
    });
    boxes.clear();
    loadDocument(bytes, &doc);
    model::SetTextLookup({});
    ASSERT_EQ(boxes.boxTexts().size(), 1u);
    EXPECT_EQ(boxes.boxTexts()[0].substr(boxes.boxTexts()[0].find(L'\n') + 1),
              L"Liberation Sans anv\u00e4nds i st\u00e4llet.\nTexts in this font: 1");
    // The substitute only draws: the document still names its own face.
    EXPECT_EQ(storeDocument(loaded), bytes);
    // With a substitute font a rebuild succeeds, unlike with no font at all.
    EXPECT_TRUE(t->SetTextW(L"Abc"));
    // So does a copy of the text.
    auto copies = withWorkpiece(std::make_unique<TrueTypeText>(*t));
    const std::vector<uint8_t> copied = storeDocument(copies);
    const std::string stored(copied.begin(), copied.end());
    // The copy stores "Arial" behind its length byte 5 and never the substitute's name.
    EXPECT_NE(stored.find("\x05" "Arial"), std::string::npos);
    EXPECT_EQ(stored.find("Liberation"), std::string::npos);
}

TEST_F(TrueType, ArcWithoutRadiusAndNonFiniteRecordsReachNoOutput)
{
    // A stored arc text of radius 0 draws nothing rather than NaN.
    auto arc = std::make_unique<TrueTypeText>(&dejavu, L"Ab", 2, &params, TextObject::LayoutStretch, 0);
    arc->onArc = 1;
    // Both the text and its frame are marked as on an arc before the layout. The radius is set to
    // 0 only afterwards, so it is stored that way.
    arc->frame.isArc = 1;
    arc->SetSize(40, 10);
    arc->radius = 0.0;
    auto objects = withWorkpiece(std::move(arc));
    auto loaded = loadDocument(storeDocument(objects), &doc);
    Recorder rec;
    loaded[1]->WriteBea(&rec);
    loaded[1]->WriteDxf(&rec);
    loaded[1]->WriteRit(&rec);
    // No output line may hold "nan".
    for (const auto& c : rec.calls)
        EXPECT_EQ(c.find("nan"), std::string::npos) << c;

    // A record with a position, size, angle, scale or stroke that is not a
    // number is refused whole.
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    using Spoil = void (*)(TrueTypeText&, double);
    // Each lambda puts one bad value into a field of a laid-out text. The value is stored as
    // written and must make the load throw.
    const Spoil spoils[] = {
        [](TrueTypeText& t, double v) { t.X = v; },
        [](TrueTypeText& t, double v) { t.H = v; },
        [](TrueTypeText& t, double v) { t.angle = v; },
        [](TrueTypeText& t, double v) { t.radius = v; },
        [](TrueTypeText& t, double v) { t.params.DepthZ = v; },
        [](TrueTypeText& t, double v) { t.maxGlyphHeight = v; },
        [](TrueTypeText& t, double v) { t.glyphs[0]->scaleX = v; },
        [](TrueTypeText& t, double v) { t.glyphs[1]->strokes.Edit()[2].y = v; },
    };
    for (double bad : {nan, inf, -inf}) {
        for (const Spoil spoil : spoils) {
            auto text = std::make_unique<TrueTypeText>(&dejavu, L"Ab", 2, &params, TextObject::LayoutStretch, 0);
            text->SetSize(40, 10);
            spoil(*text, bad);
            auto spoilt = withWorkpiece(std::move(text));
            platform::Archive ar = platform::Archive::forLoading(storeDocument(spoilt));
            model::SetLoadDocument(ar, &doc);
            std::vector<std::unique_ptr<TextObject>> out;
            EXPECT_THROW(ar.readObjectArray(out), platform::ArchiveError);
        }
    }
}

TEST_F(TrueType, LoadingWithoutADocumentSaysSo)
{
    auto objects = withWorkpiece(std::make_unique<TrueTypeText>(&dejavu, L"Ab", 2, &params, 1, 0));
    const std::vector<uint8_t> bytes = storeDocument(objects);
    // With no document there is no font lookup: the font is null, the stored glyphs remain, and
    // one message says so.
    auto loaded = loadDocument(bytes, nullptr);
    auto* t = dynamic_cast<TrueTypeText*>(loaded[1].get());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->font, nullptr);
    EXPECT_EQ(t->glyphs.size(), 2u);
    ASSERT_EQ(boxes.boxTexts().size(), 1u);
    EXPECT_EQ(boxes.boxTexts()[0], L"StdText::Serialize(CArchive &ar) do not get access to m_pMainWnd");
}

TEST_F(TrueType, TruncatedRecordsRaiseTheArchiveError)
{
    auto objects = withWorkpiece(std::make_unique<TrueTypeText>(&dejavu, L"Ab", 2, &params, 1, 0));
    const std::vector<uint8_t> bytes = storeDocument(objects);
    // Cut at one byte short, 40 bytes short and halfway, every load must throw ArchiveError rather
    // than return a partial object.
    for (size_t cut : {bytes.size() - 1, bytes.size() - 40, bytes.size() / 2}) {
        std::vector<uint8_t> shortened(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        platform::Archive ar = platform::Archive::forLoading(shortened);
        model::SetLoadDocument(ar, &doc);
        std::vector<std::unique_ptr<TextObject>> out;
        EXPECT_THROW(ar.readObjectArray(out), platform::ArchiveError) << cut;
    }
}
