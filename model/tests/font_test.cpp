// Stroke font files, the font object, glyphs and strokes.

#include "TextTestSupport.h"

#include "model/CFontTecken.h"
#include "model/CTextFont.h"
#include "platform/MessageHook.h"
#include "platform/TextCodec.h"
#include "platform/tests/UnusualFiles.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

using texttest::Bytes;
using texttest::TempFolder;

namespace {

struct LoadedFont {
    CTextFont font;
    int32_t result = 0;
    std::vector<std::wstring> messages;
    std::string path;
};

std::unique_ptr<LoadedFont> load(const std::string& content, const std::string& name = "t.fnt")
{
    static TempFolder folder;
    auto out = std::make_unique<LoadedFont>();
    platform::ScriptedMessageHook hook;
    out->path = folder.write(name, content);
    out->result = out->font.LoadFont(out->path);
    out->messages = hook.boxTexts();
    return out;
}

// 'A' as a caret so that a font loads; the tests put their glyphs after it.
const std::string kA = "3 8 A 0 0 0 1 4 10 1 8 0\n";

} // namespace

TEST(StrokeFont, ReadsGlyphRecordsAndAppendsTheFallback)
{
    auto f = load("3 65\n" + kA + "0 4.5 blank\n-1\n");
    ASSERT_EQ(f->result, 1);
    EXPECT_TRUE(f->messages.empty());
    EXPECT_EQ(f->font.firstCode, 65);
    EXPECT_EQ(f->font.glyphCount, 4);
    ASSERT_EQ(f->font.glyphs.size(), 4u);
    const CFontTecken& blank = f->font.glyphs[1];
    EXPECT_EQ(blank.empty, 0);
    EXPECT_EQ(blank.width, 4.5);
    EXPECT_TRUE(blank.strokes.empty());
    EXPECT_EQ(f->font.glyphs[2].empty, 1);
    EXPECT_EQ(f->font.glyphs[2].code, 67);
    const CFontTecken& fallback = f->font.glyphs[3];
    EXPECT_EQ(fallback.code, -1);
    EXPECT_EQ(fallback.width, 5.0); // half the line height of 'A'
    EXPECT_EQ(f->font.lineHeight, 10.0);
    EXPECT_EQ(f->font.path, f->path);
    EXPECT_EQ(f->font.usesArcs, 0);
}

TEST(StrokeFont, ArcCentresAreFittedToBothEnds)
{
    struct Case {
        double cx, cy, ex, ey;
    } cases[] = {
        {1, 0.1, 1, 0.1},        // both points already at the same distance
        {0.8, 0.5, 1, 0.508133}, // r = 1.12170...
        {1, -0.3, 1, -0.3},      // the nearer of the two candidates
        {1, 0, 1, 0},            // on the chord: t = 1
    };
    for (const Case& c : cases) {
        const std::string glyph = "2 2 B 0 0 0 3 2 0 " + texttest::num(c.cx) + " " + texttest::num(c.cy) + "\n";
        auto f = load("2 65\n" + kA + glyph);
        ASSERT_EQ(f->result, 1);
        const CFontLines& arc = *f->font.glyphs[1].strokes[1];
        EXPECT_NEAR(arc.cx, c.ex, 1e-5) << c.cx << "," << c.cy;
        EXPECT_NEAR(arc.cy, c.ey, 1e-5) << c.cx << "," << c.cy;
        EXPECT_EQ(f->font.usesArcs, 1);
    }
}

TEST(StrokeFont, AnArcFirstInItsGlyphIsFittedAgainstThePreviousGlyph)
{
    // 'A' ends at (8, 0); the arc of 'B' to (12, 0) around (10, 1) is fitted against it.
    auto f = load("2 65\n" + kA + "1 2 B 3 12 0 10 1\n");
    ASSERT_EQ(f->result, 1);
    const CFontLines& arc = *f->font.glyphs[1].strokes[0];
    EXPECT_NEAR(arc.cx, 10.0, 1e-9);
    EXPECT_NEAR(arc.cy, 1.0, 1e-9);
}

TEST(StrokeFont, DrawnArcsWithoutACircleAreLeftOut)
{
    // Start, end and centre on one point: every output would get a circle of
    // radius 0. A first arc draws nothing (it places the pen) and stays.
    struct Case {
        const char* name;
        std::string glyph;
        std::vector<int32_t> types; // of the strokes kept
    } cases[] = {
        {"clockwise after a move", "2 0 B 0 3 3 2 3 3 3 3\n", {0}},
        {"counter-clockwise after a line", "3 0 B 0 0 0 1 10.25 12.2 3 10.25 12.2 10.25 12.2\n", {0, 1}},
        {"between two lines", "4 0 B 0 0 0 1 2 2 2 2 2 2 2 1 4 0\n", {0, 1, 1}},
        {"large numbers, a rounding apart", "2 0 B 0 1000000 0 3 1000000 0.0000000001 1000000 0\n", {0}},
        {"first, placing the pen", "2 0 B 2 8 0 8 0 1 9 9\n", {2, 1}},
        {"a whole circle has a circle", "2 0 B 0 3 3 3 3 3 3 5\n", {0, 3}},
    };
    for (const Case& c : cases) {
        // 'A' ends at (8, 0), where the first arc of the last case starts.
        auto f = load("2 65\n" + kA + c.glyph);
        ASSERT_EQ(f->result, 1) << c.name;
        EXPECT_TRUE(f->messages.empty()) << c.name;
        std::vector<int32_t> types;
        for (const auto& s : f->font.glyphs[1].strokes)
            types.push_back(s->type);
        EXPECT_EQ(types, c.types) << c.name;
    }
    // The whole circle keeps its centre where the file puts it.
    auto f = load("2 65\n" + kA + "2 0 B 0 0 5 3 0 5 5 5\n");
    ASSERT_EQ(f->result, 1);
    EXPECT_EQ(f->font.glyphs[1].strokes[1]->cx, 5.0);
    EXPECT_EQ(f->font.glyphs[1].strokes[1]->cy, 5.0);
}

TEST(StrokeFont, AGlyphBeginningWithTwoArcsFitsTheSecondToTheFirstsEnd)
{
    // 'A' ends at (8, 0). The first arc of 'B' is fitted against that and
    // only places the pen at (6, 6); the second, to (0, 6) around about
    // (3, 6.5), is fitted against (6, 6) and drawn from there.
    auto f = load("2 65\n" + kA + "2 8 B 3 6 6 3 3 3 0 6 3 6.5\n");
    ASSERT_EQ(f->result, 1);
    const CFontTecken& b = f->font.glyphs[1];
    ASSERT_EQ(b.strokes.size(), 2u);
    const CFontLines& second = *b.strokes[1];
    EXPECT_NEAR(std::hypot(6 - second.cx, 6 - second.cy), std::hypot(0 - second.cx, 6 - second.cy), 1e-12);
    EXPECT_NEAR(second.cx, 3.0, 1e-12);

    CTextFont copy(f->font);
    texttest::Recorder rec;
    copy.dxfTarget = &rec;
    copy.RenderTextLine("B", nullptr, 100, 50, 0);
    ASSERT_GE(rec.calls.size(), 3u);
    EXPECT_EQ(rec.calls[0], "MoveTo(106.0000,56.0000)");
    EXPECT_EQ(rec.calls[1], "PenDown(-5.0000)");
    EXPECT_EQ(rec.calls[2].rfind("ArcCCW(100.0000,56.0000 ", 0), 0u) << rec.calls[2];
}

TEST(StrokeFont, FontsBeyondTheWorkableRangeAreRefusedNamingTheCharacter)
{
    struct Case {
        const char* name;
        std::string content;
        char character;
    } cases[] = {
        {"a line to x 1e308", "3 65\n" + kA + "2 6 B 0 0 0 1 1e308 0\n2 6 C 0 0 0 1 0 1e300\n", 'B'},
        {"a line to y 1e300", "3 65\n" + kA + "2 6 B 0 0 0 1 6 0\n2 6 C 0 0 0 1 0 1e300\n", 'C'},
        {"a move far below", "2 65\n" + kA + "2 6 B 0 0 -2e6 1 0 0\n", 'B'},
        {"an arc centre beyond", "2 65\n" + kA + "2 6 B 0 0 0 3 0 0 5e6 0\n", 'B'},
        {"an advance beyond", "2 65\n" + kA + "2 1e7 B 0 0 0 1 6 0\n", 'B'},
        {"'A' in the range, later glyphs not", "3 65\n" + kA + "-1\n1 6 C 1 0 -1e9\n", 'C'},
        {"'A' too low to scale", "1 65\n3 0.001 A 0 0 0 1 0.0004 0.0009 1 0.0008 0\n", 'A'},
        {"'A' below the baseline", "1 65\n3 8 A 0 0 -10 1 4 -1 1 8 -10\n", 'A'},
    };
    for (const Case& c : cases) {
        auto f = load(c.content, "Huge.fnt");
        EXPECT_EQ(f->result, 0) << c.name;
        ASSERT_EQ(f->messages.size(), 1u) << c.name;
        EXPECT_EQ(f->messages[0], std::wstring(L"The numbers of character (") + wchar_t(c.character) +
                                      L") in the font file " + platform::utf8ToWide(f->path) +
                                      L" lie outside the range a machine can reach. The font is not used.")
            << c.name;
    }
    // At the edges of the range a font loads.
    auto f = load("2 65\n3 0.001 A 0 0 0 1 0.0005 0.001 1 0.001 0\n3 1e6 B 0 -1e6 -1e6 1 1e6 1e6 3 -1e6 1e6 0 1e6\n");
    EXPECT_EQ(f->result, 1);
    EXPECT_TRUE(f->messages.empty());
}

TEST(StrokeFont, LineHeightTakesArcCentresAndUsesArcsStaysOnceSet)
{
    // 'A' reaches y = 10; its arc from (0, 10) to (2, 10) has its centre at (1, 11).
    auto f = load("2 65\n3 8 A 0 0 10 2 2 10 1 11 1 8 0\n2 6 B 0 0 0 1 6 0\n");
    ASSERT_EQ(f->result, 1);
    EXPECT_NEAR(f->font.lineHeight, 11.0, 1e-12);
    EXPECT_EQ(f->font.usesArcs, 1);
}

TEST(StrokeFont, BrokenFilesFailWithTheGlyphMessage)
{
    struct Case {
        const char* name;
        std::string content;
        char character; // 0: no message
    } cases[] = {
        {"unknown stroke type", "2 65\n" + kA + "1 3 B 7 0 0\n", 'B'},
        {"stroke count below -1", "2 65\n" + kA + "-2\n", 'B'},
        {"ends inside a glyph", "2 65\n" + kA + "2 3 B 0 0 0 1", 'B'},
        {"ends before a glyph", "3 65\n" + kA + "-1\n", 'C'},
        {"word where a number belongs", "2 65\n" + kA + "1 3 B 1 x 0\n", 'B'},
        {"not a number at all", "two 65\n", '?'},
        {"empty file", "", '?'},
        {"no strokes for A", "2 65\n0 8 A\n-1\n", 'A'},
        {"no A in its range", "1 66\n2 6 B 0 0 0 1 6 0\n", 'A'},
        {"negative count", "-3 65\n", '?'},
        // Numbers that are not finite, or beyond the range of their field, are damaged.
        {"count beyond the int range", "99999999999 65\n", '?'},
        {"coordinate beyond the double range", "2 65\n" + kA + "1 3 B 1 " + std::string(1, '1') + std::string(400, '0') + " 0\n", 'B'},
        {"coordinate 1e400", "2 65\n" + kA + "1 3 B 1 1e400 0\n", 'B'},
        {"coordinate nan", "2 65\n" + kA + "1 3 B 1 nan 0\n", 'B'},
        {"coordinate inf", "2 65\n" + kA + "1 3 B 1 inf 0\n", 'B'},
        {"coordinate -inf", "2 65\n" + kA + "1 3 B 1 0 -inf\n", 'B'},
    };
    for (const Case& c : cases) {
        auto f = load(c.content);
        EXPECT_EQ(f->result, 0) << c.name;
        ASSERT_EQ(f->messages.size(), 1u) << c.name;
        const std::wstring expected = std::wstring(L"Error read font character (") + wchar_t(c.character) +
                                      L") in file " + platform::utf8ToWide(f->path);
        EXPECT_EQ(f->messages[0], expected) << c.name;
    }
}

TEST(StrokeFont, AMissingFileGivesZeroWithoutMessage)
{
    CTextFont font;
    platform::ScriptedMessageHook hook;
    EXPECT_EQ(font.LoadFont("/nonexistent/folder/none.fnt"), 0);
    EXPECT_TRUE(hook.boxes().empty());
}

// A font file that is no regular file is no font: neither waited for nor
// read without end. One larger than a font can be is a damaged font.
TEST(StrokeFont, WhatIsNoRegularFileOrTooLargeGivesZero)
{
    texttest::TempFolder folder;
    const std::string large = folder.write("large.fnt", "");
    const std::string dir = std::filesystem::path(large).parent_path().string();
    int n = 0;
    for (const auto& kind : platform::test::kUnusualFiles) {
        SCOPED_TRACE(kind.what);
        const std::string path = platform::test::makeUnusualFile(dir + "/unusual" + std::to_string(++n) + ".fnt", kind);
        CTextFont font;
        EXPECT_EQ(font.LoadFont(path), 0);
    }
    std::filesystem::resize_file(large, CTextFont::kMaxFileSize + 1); // sparse: costs no disk
    platform::ScriptedMessageHook hook;
    CTextFont font;
    EXPECT_EQ(font.LoadFont(large), 0);
    EXPECT_EQ(hook.boxes().size(), 1u);
}

TEST(StrokeFont, ALongGlyphWordIsReadAndDroppedWhole)
{
    auto f = load("2 65\n" + kA + "2 6 " + std::string(300, 'w') + " 0 0 0 1 6 0\n");
    ASSERT_EQ(f->result, 1);
    ASSERT_EQ(f->font.glyphs[1].strokes.size(), 2u);
    EXPECT_EQ(f->font.glyphs[1].strokes[1]->x, 6.0);
}

TEST(StrokeFont, MapCharFallsBackForNordicLettersAndLowerCase)
{
    // Codes 65..255 with 'A', 'Z', 134 (cp437 å) and 143 (cp437 Å) present.
    auto make = [](std::initializer_list<int> present) {
        std::string s = "191 65\n";
        for (int c = 65; c <= 255; ++c) {
            bool has = false;
            for (int p : present)
                has = has || p == c;
            s += has ? "2 5 g 0 0 0 1 5 10\n" : "-1\n";
        }
        return s;
    };
    auto withCp437 = load(make({65, 134, 143}));
    auto without = load(make({65}));
    ASSERT_EQ(withCp437->result, 1);
    ASSERT_EQ(without->result, 1);
    struct Case {
        const CTextFont* font;
        int in, out;
    } cases[] = {
        {&withCp437->font, 229, 134}, // å -> cp437 å
        {&without->font, 229, 143},   // neither: cp437 Å
        {&without->font, 197, 143},   // Å -> cp437 Å, not tested further
        {&without->font, 'a', 'A'},
        {&without->font, 233, 233},   // é has no fallback
        {&without->font, 'A', 'A'},
        {&without->font, 40, 40},     // below firstCode: lacking, no replacement
        {&without->font, 'A' + 256, 'A'}, // only the low 8 bits count
    };
    for (const Case& c : cases) {
        int32_t code = c.in;
        c.font->MapChar(code);
        EXPECT_EQ(code, c.out) << c.in;
    }
}

TEST(StrokeFont, TextWidthsAndGetCharacter)
{
    auto f = load(texttest::smallFont());
    ASSERT_EQ(f->result, 1);
    EXPECT_EQ(f->font.GetTextWidth("AB"), 14.0);
    EXPECT_EQ(f->font.GetTextWidth(""), 0.0);
    EXPECT_EQ(f->font.GetTextWidth("A~"), 13.0); // beyond the glyphs: the fallback's advance, as drawn
    // Measured: 'A' 8, 'B' 6, the blank keeps its advance 6, a lacking '~' takes the fallback (5 wide).
    EXPECT_EQ(f->font.GetTextExtentExact("A B"), 20.0);
    EXPECT_EQ(f->font.GetTextExtentExact("~"), 5.0);
    ASSERT_NE(f->font.GetCharacter('b'), nullptr);
    EXPECT_EQ(f->font.GetCharacter('b')->code, 'B');
    ASSERT_NE(f->font.GetCharacter('~'), nullptr); // the fallback stands for what the font lacks
    EXPECT_EQ(f->font.GetCharacter('~')->code, -1);
    EXPECT_EQ(f->font.GetCharacter('#')->code, -1); // empty in the font
}

TEST(StrokeFont, CopySharesNothing)
{
    auto f = load(texttest::smallFont(true));
    ASSERT_EQ(f->result, 1);
    CTextFont copy(f->font);
    EXPECT_EQ(copy.glyphCount, f->font.glyphCount);
    EXPECT_EQ(copy.arcsFound, f->font.usesArcs);
    ASSERT_EQ(copy.glyphs.size(), f->font.glyphs.size());
    copy.glyphs[33].width = 99;
    copy.glyphs[33].strokes.Edit()[0].x = 99;
    EXPECT_EQ(f->font.glyphs[33].width, 8.0);
    EXPECT_EQ(f->font.glyphs[33].strokes[0]->x, 0.0);
    // Nor does a change of the source reach the copy.
    const double before = copy.glyphs[34].strokes[0]->x;
    f->font.glyphs[34].strokes.Edit()[0].x = before + 1.0;
    EXPECT_EQ(copy.glyphs[34].strokes[0]->x, before);
}

// ---- glyph measures -----------------------------------------------------------------------------

namespace {

CFontTecken glyphOf(std::initializer_list<CFontLines> strokes)
{
    CFontTecken g(65, 0.0);
    for (const CFontLines& s : strokes)
        g.strokes.push_back(s);
    g.empty = 0;
    return g;
}

} // namespace

TEST(Glyph, ExtentsReachTheOrigin)
{
    struct Case {
        const char* name;
        CFontTecken glyph;
        double w, h;
    };
    Case cases[] = {
        {"no strokes", CFontTecken(65, 3.0), -1, -1},
        {"line right of the origin", glyphOf({{0, 2, 3}, {1, 5, 7}}), 5, 7},
        {"left of the origin", glyphOf({{0, -4, 1}, {1, -1, 2}}), 3, 2},
        {"ccw half circle", glyphOf({{0, 1, 0}, {3, -1, 0, 0, 0}}), 2, 1},
    };
    for (Case& c : cases) {
        double w, h;
        c.glyph.GetExtents(w, h);
        EXPECT_EQ(w, c.w) << c.name;
        EXPECT_EQ(h, c.h) << c.name;
    }
}

TEST(Glyph, ArcBoundingBoxes)
{
    struct Case {
        bool cw;
        CDoublePoint s, e;
        double x0, y0, x1, y1;
    } cases[] = {
        {false, {1, 0}, {0, 1}, 0, 0, 1, 1},          // quarter: no extreme
        {false, {1, 0}, {-1, 0}, -1, 0, 1, 1},        // half: the top
        {true, {-1, 0}, {1, 0}, -1, 0, 1, 1},         // the same half clockwise
        {false, {0, -1}, {1, 0}, 0, -1, 1, 0},        // 270 to 360: end points only
        {false, {0.8, -0.6}, {0.8, 0.6}, 0.8, -0.6, 1, 0.6}, // across 0: maxX
    };
    for (const Case& c : cases) {
        double x0, y0, x1, y1;
        ArcBoundingBox(c.cw, c.s, c.e, CDoublePoint(0, 0), 1.0, x0, y0, x1, y1);
        EXPECT_NEAR(x0, c.x0, 1e-12);
        EXPECT_NEAR(y0, c.y0, 1e-12);
        EXPECT_NEAR(x1, c.x1, 1e-12);
        EXPECT_NEAR(y1, c.y1, 1e-12);
    }
}

TEST(Glyph, MinXTakesAnArcsLeftmostExtreme)
{
    CFontTecken g = glyphOf({{0, 1, 0}, {2, 1, 2, 1, 1}}); // cw from (1,0) to (1,2) around (1,1): reaches x = 0
    EXPECT_NEAR(g.GetMinX(), 0.0, 1e-12);
    CFontTecken shifted = glyphOf({{0, 3, 0}, {1, 5, 0}});
    EXPECT_EQ(shifted.GetMinX(), 3.0);
    EXPECT_EQ(CFontTecken(65, 2.0).GetMinX(), 0.0);
}

TEST(Glyph, FallbackGlyphIsARectangleWithDiagonals)
{
    CFontTecken g(-1, 0.0);
    g.MakeFallbackGlyph(10);
    const double expected[8][3] = {{0, 0, 10}, {1, 5, 10}, {1, 5, 0}, {1, 0, 0},
                                   {1, 0, 10}, {1, 5, 0},  {0, 0, 0}, {1, 5, 10}};
    ASSERT_EQ(g.strokes.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(g.strokes[i]->type, expected[i][0]);
        EXPECT_EQ(g.strokes[i]->x, expected[i][1]);
        EXPECT_EQ(g.strokes[i]->y, expected[i][2]);
    }
    EXPECT_EQ(g.width, 5.0);
    EXPECT_EQ(g.height, 10.0);
    EXPECT_EQ(g.empty, 0);
    EXPECT_EQ(g.code, -1);
}

// ---- glyph records ------------------------------------------------------------------------------------

namespace {

Bytes glyphRecord(int32_t code, bool withOffsets, double ox, double oy)
{
    Bytes b;
    b.i32(0).f64(7.5).i32(code).f64(1.0).f64(2.0).f64(0.25);
    if (withOffsets)
        b.f64(ox).f64(oy);
    return b;
}

Bytes strokeRecord(int32_t type, double x, double y, double cx, double cy)
{
    Bytes b;
    b.i32(type).f64(x).f64(y).f64(cx).f64(cy);
    return b;
}

} // namespace

TEST(GlyphRecord, GoldenBytesWithNestedClassAndObjectIndexes)
{
    model::RegisterClasses();
    // An array of two glyphs: the first with two strokes, the second with one.
    Bytes expected;
    expected.u16(2).newClass("CFontTecken"); // class 1, glyph object 2
    expected.raw(glyphRecord('A', true, 0.5, -0.5).b);
    expected.u16(2).newClass("CFontLines"); // class 3, stroke object 4
    expected.raw(strokeRecord(0, 0, 0, 0, 0).b);
    expected.u16(0x8003); // stroke object 5
    expected.raw(strokeRecord(1, 4, 10, 0, 0).b);
    expected.u16(0x8001); // glyph object 6
    expected.raw(glyphRecord('B', true, 0, 0).b);
    expected.u16(1).u16(0x8003); // stroke object 7
    expected.raw(strokeRecord(3, 1, 2, 3, 4).b);

    std::vector<std::unique_ptr<CFontTecken>> glyphs;
    glyphs.push_back(std::make_unique<CFontTecken>(glyphOf({{0, 0, 0}, {1, 4, 10}})));
    glyphs.push_back(std::make_unique<CFontTecken>(glyphOf({{3, 1, 2, 3, 4}})));
    for (auto& g : glyphs) {
        g->width = 7.5;
        g->scaleX = 1.0;
        g->scaleY = 2.0;
        g->angle = 0.25;
    }
    glyphs[0]->offsetX = 0.5;
    glyphs[0]->offsetY = -0.5;
    glyphs[1]->code = 'B';

    platform::Archive out = platform::Archive::forStoring();
    out.writeObjectArray(glyphs);
    EXPECT_EQ(out.bytes(), expected.b);

    platform::Archive in = platform::Archive::forLoading(expected.b);
    in.version = 2000;
    std::vector<std::unique_ptr<CFontTecken>> loaded;
    in.readObjectArray(loaded);
    EXPECT_TRUE(in.atEnd());
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0]->offsetX, 0.5);
    EXPECT_EQ(loaded[0]->offsetY, -0.5);
    ASSERT_EQ(loaded[1]->strokes.size(), 1u);
    EXPECT_EQ(loaded[1]->strokes[0]->cy, 4.0);
    EXPECT_EQ(loaded[1]->code, 'B');
}

TEST(GlyphRecord, OlderFilesHaveNoOffsets)
{
    model::RegisterClasses();
    Bytes older;
    older.raw(glyphRecord('A', false, 0, 0).b).u16(1).newClass("CFontLines").raw(strokeRecord(1, 2, 3, 0, 0).b);
    platform::Archive in = platform::Archive::forLoading(older.b);
    in.version = 1;
    CFontTecken g;
    g.Serialize(in);
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(g.offsetX, 0.0);
    ASSERT_EQ(g.strokes.size(), 1u);
    EXPECT_EQ(g.strokes[0]->y, 3.0);
}
