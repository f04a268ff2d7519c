/*
 * Tests that turn glyph points into a byte buffer of contour headers with line and spline records,
 * and that list, substitute and open installed TrueType faces. The helpers u16, u32 and encode
 * write the expected buffer by hand, low byte first, and rawOf builds the point arrays that
 * BuildNativeOutline reads. The face tests read real font files, so they need DejaVu and
 * Liberation fonts installed, and their numbers follow those files.
 */
#include "platform/TrueTypeFonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace platform;

namespace {

using Bytes = std::vector<uint8_t>;

// Appends v low byte first, so 0x0102 gives 0x02 and then 0x01.
void u16(Bytes& b, uint16_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

void u32(Bytes& b, uint32_t v)
{
    // The same low-first order over four bytes, shifting by 0, 8, 16 and 24 bits.
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

struct Pt {
    int32_t x, y;
};

// A polygon header with its records, written from the buffer's table.
struct Contour {
    // The contour's first point goes into the header, not into a record.
    Pt start;
    // Each record is a type (1 for a straight run, 2 for a spline, as the case names use them) and
    // its points.
    std::vector<std::pair<uint16_t, std::vector<Pt>>> records;
};

Bytes encode(const std::vector<Contour>& contours)
{
    Bytes b;
    for (const Contour& c : contours) {
        // cb counts this contour's bytes, including the 16-byte header. Each record adds a 4-byte
        // type and count plus 8 bytes per point, so one three-point record gives 16 + 4 + 24 = 44.
        uint32_t cb = 16;
        for (const auto& r : c.records)
            cb += 4 + 8 * static_cast<uint32_t>(r.second.size());
        u32(b, cb);
        // The header type is 24 here, and the 'l' test below expects the same value from a real
        // glyph.
        u32(b, 24);
        // Negative coordinates go in as their two's-complement bits.
        u32(b, static_cast<uint32_t>(c.start.x));
        u32(b, static_cast<uint32_t>(c.start.y));
        for (const auto& r : c.records) {
            u16(b, r.first);
            u16(b, static_cast<uint16_t>(r.second.size()));
            for (Pt p : r.second) {
                u32(b, static_cast<uint32_t>(p.x));
                u32(b, static_cast<uint32_t>(p.y));
            }
        }
    }
    return b;
}

struct RawPoint {
    int32_t x, y;
    bool on;
};

// Flattens contours into RawOutline's parallel arrays: each point adds an x, a y, an on-curve flag
// and a zero cubic flag, and contourEnds gets the index of the contour's last point. Contours of 2
// and 3 points give ends 1 and 4.
RawOutline rawOf(const std::vector<std::vector<RawPoint>>& contours)
{
    RawOutline raw;
    for (const auto& c : contours) {
        for (const RawPoint& p : c) {
            raw.x.push_back(p.x);
            raw.y.push_back(p.y);
            raw.onCurve.push_back(p.on ? 1 : 0);
            raw.cubic.push_back(0);
        }
        raw.contourEnds.push_back(static_cast<int32_t>(raw.x.size()) - 1);
    }
    return raw;
}

// 10 * F stands for ten units.
constexpr int32_t F = 65536; // one unit in 16.16

} // namespace

TEST(NativeOutline, ContoursFromRawPoints)
{
    struct Case {
        const char* name;
        // In the all-off-curve case the start is the midpoint of (10, -10) and (0, 3). x is 5, and
        // y is -7 / 2, which comes out as -3 with the half dropped toward zero.
        std::vector<std::vector<RawPoint>> raw;
        std::vector<Contour> expected;
    };
    // Each expected contour starts in its header. A closing line back to the start is never
    // written, while a closing spline ends with the start point listed.
    const std::vector<Case> cases = {
        {"square of on-curve points: one line run, closing implied",
         {{{0, 0, true}, {0, 10 * F, true}, {10 * F, 10 * F, true}, {10 * F, 0, true}}},
         {{{0, 0}, {{1, {{0, 10 * F}, {10 * F, 10 * F}, {10 * F, 0}}}}}}},
        {"off-curve run between lines: spline ends on the next on-curve point",
         {{{0, 0, true}, {10 * F, 0, true}, {10 * F, 10 * F, false}, {0, 10 * F, true}}},
         {{{0, 0}, {{1, {{10 * F, 0}}}, {2, {{10 * F, 10 * F}, {0, 10 * F}}}}}}},
        {"contour ending off-curve: the spline closes on the start point",
         {{{0, 0, true}, {10 * F, 0, true}, {10 * F, 10 * F, false}}},
         {{{0, 0}, {{1, {{10 * F, 0}}}, {2, {{10 * F, 10 * F}, {0, 0}}}}}}},
        {"first point off-curve, last on-curve: the last point starts the contour",
         {{{4 * F, 8 * F, false}, {8 * F, 0, true}, {0, 0, true}}},
         {{{0, 0}, {{2, {{4 * F, 8 * F}, {8 * F, 0}}}}}}},
        {"all points off-curve: the contour starts at the midpoint of the last and first",
         {{{0, 3, false}, {10, 10, false}, {20, 0, false}, {10, -10, false}}},
         {{{5, -3}, {{2, {{0, 3}, {10, 10}, {20, 0}, {10, -10}, {5, -3}}}}}}},
        {"two contours each get a header",
         {{{0, 0, true}, {F, 0, true}}, {{5 * F, 5 * F, true}, {6 * F, 5 * F, true}, {6 * F, 6 * F, true}}},
         {{{0, 0}, {{1, {{F, 0}}}}}, {{5 * F, 5 * F}, {{1, {{6 * F, 5 * F}, {6 * F, 6 * F}}}}}}},
    };
    for (const Case& c : cases) {
        Bytes out;
        // ASSERT stops at the first case the builder refuses, before its bytes are compared.
        ASSERT_TRUE(BuildNativeOutline(rawOf(c.raw), out)) << c.name;
        EXPECT_EQ(out, encode(c.expected)) << c.name;
    }
}

TEST(NativeOutline, RefusesBadContoursAndCubicPoints)
{
    // Two on-curve points, followed by three broken variants of the same outline.
    RawOutline raw = rawOf({{{0, 0, true}, {F, 0, true}}});
    Bytes out;
    // An end index past the last point, since only indices 0 and 1 exist.
    raw.contourEnds = {5};
    EXPECT_FALSE(BuildNativeOutline(raw, out));
    // Ends that go backwards.
    raw.contourEnds = {1, 0};
    EXPECT_FALSE(BuildNativeOutline(raw, out));
    raw.contourEnds = {1};
    // The ends are valid again, but the second point is flagged as cubic.
    raw.cubic[1] = 1;
    EXPECT_FALSE(BuildNativeOutline(raw, out));
    // out was empty on entry, so this shows that none of the refused calls left bytes in it.
    EXPECT_TRUE(out.empty());
}

TEST(TrueTypeFonts, MulDivRoundsHalfAwayFromZero)
{
    // 500 * 96 / 72 = 666.67 rounds to 667. 7.5 rounds to 8 and -7.5 to -8, while 7 / 3 = 2.33
    // goes down to 2.
    EXPECT_EQ(MulDiv(500, 96, 72), 667);
    EXPECT_EQ(MulDiv(5, 3, 2), 8);
    EXPECT_EQ(MulDiv(-5, 3, 2), -8);
    EXPECT_EQ(MulDiv(7, 1, 3), 2);
    // A zero divisor gives -1.
    EXPECT_EQ(MulDiv(1, 1, 0), -1);
}

TEST(TrueTypeFonts, EnumerationListsInstalledTrueTypeFamiliesOnce)
{
    // Reads the fonts installed on this machine, so DejaVu Sans and Liberation Sans must be
    // present.
    std::vector<FontFamily> families = EnumerateTrueTypeFamilies();
    ASSERT_FALSE(families.empty());
    auto dejavu = std::find_if(families.begin(), families.end(),
                               [](const FontFamily& f) { return f.faceName == "DejaVu Sans"; });
    ASSERT_NE(dejavu, families.end());
    EXPECT_EQ(dejavu->fontType, kTrueTypeFontType);
    EXPECT_EQ(dejavu->metrics.tmWeight, 400);
    EXPECT_EQ(dejavu->metrics.tmItalic, 0);
    EXPECT_EQ(dejavu->metrics.tmCharSet, kAnsiCharset);
    EXPECT_EQ(dejavu->metrics.ntmSizeEM, 2048u);
    EXPECT_GT(dejavu->metrics.tmAscent, 0);
    EXPECT_NE(dejavu->metrics.ntmFlags & kNtmRegular, 0u);
    // Comparing neighbours catches a family listed twice in a row; every entry must also be
    // TrueType.
    for (size_t i = 1; i < families.size(); ++i) {
        EXPECT_NE(families[i - 1].faceName, families[i].faceName);
        EXPECT_EQ(families[i].fontType, kTrueTypeFontType);
    }
    EXPECT_TRUE(std::any_of(families.begin(), families.end(),
                            [](const FontFamily& f) { return f.faceName == "Liberation Sans"; }));
}

TEST(TrueTypeFonts, MissingFacesResolveThroughSubstitutes)
{
    // An installed name in any letter case comes back with its installed spelling, and common
    // faces map to Liberation families. An empty or unknown name gives an empty string.
    EXPECT_EQ(SubstituteFontFamily("DejaVu Sans"), "DejaVu Sans");
    EXPECT_EQ(SubstituteFontFamily("dejavu sans"), "DejaVu Sans");
    EXPECT_EQ(SubstituteFontFamily("Arial"), "Liberation Sans");
    EXPECT_EQ(SubstituteFontFamily("Times New Roman"), "Liberation Serif");
    EXPECT_EQ(SubstituteFontFamily("Courier New"), "Liberation Mono");
    EXPECT_EQ(SubstituteFontFamily(""), "");
    EXPECT_EQ(SubstituteFontFamily("No Such Face Anywhere"), "");
}

TEST(TrueTypeFace, OpensAtTheRequestedSizeWithStyles)
{
    FontRequest request;
    request.faceName = "DejaVu Sans";
    // The height is negative, 500 points at the screen's resolution. The expected 667 pixels per
    // em equals MulDiv(500, 96, 72), so this holds where ScreenLogPixelsY gives 96.
    request.height = -MulDiv(500, ScreenLogPixelsY(), 72);
    std::string error;
    auto face = TrueTypeFace::Open(request, &error);
    ASSERT_TRUE(face) << error;
    EXPECT_EQ(face->familyName(), "DejaVu Sans");
    EXPECT_FALSE(face->substituted());
    EXPECT_DOUBLE_EQ(face->pixelsPerEm(), 667.0);
    // DejaVu Sans: 'A' advances 1401 of 2048 units, 'l' 569.
    EXPECT_EQ(face->CharAdvance('A'), 456);
    // Scaling by the comment's units: 1401 * 667 / 2048 = 456.3 gives 456, and 569 * 667 / 2048 =
    // 185.3 gives 185.
    EXPECT_EQ(face->CharAdvance('l'), 185);
    EXPECT_GT(face->CharAdvance(' '), 0);

    // Weight 700 finds a separate bold file, so nothing is emboldened by hand.
    request.weight = 700;
    auto bold = TrueTypeFace::Open(request);
    ASSERT_TRUE(bold);
    EXPECT_NE(bold->filePath().find("Bold"), std::string::npos);
    EXPECT_FALSE(bold->syntheticBold());
    // The weight goes back to 0 so the italic request is not also bold; the italic style comes
    // from the file named Oblique.
    request.weight = 0;
    request.italic = true;
    auto italic = TrueTypeFace::Open(request);
    ASSERT_TRUE(italic);
    EXPECT_NE(italic->filePath().find("Oblique"), std::string::npos);
    EXPECT_FALSE(italic->syntheticItalic());

    // Arial resolves through its substitute and is flagged as substituted; italic is reset first
    // so the request is the regular style.
    request.faceName = "Arial";
    request.italic = false;
    auto arial = TrueTypeFace::Open(request);
    ASSERT_TRUE(arial);
    EXPECT_EQ(arial->familyName(), "Liberation Sans");
    EXPECT_TRUE(arial->substituted());
}

TEST(TrueTypeFace, NativeOutlineOfARealGlyph)
{
    FontRequest request;
    request.faceName = "DejaVu Sans";
    // -667 asks for the same 667-pixel em as the test above, without depending on the screen
    // resolution.
    request.height = -667;
    auto face = TrueTypeFace::Open(request);
    ASSERT_TRUE(face);
    // A blank has no outline.
    EXPECT_EQ(face->GetNativeOutline(' ', nullptr, 0), 0u);
    // 'l' is one rectangle: one header and one line record of three points,
    // all on the pen-origin side of the advance.
    Bytes l = face->NativeOutline('l');
    // 44 bytes: the 16-byte header, then one record's 4-byte type and count and three 8-byte
    // points.
    ASSERT_EQ(l.size(), 16u + 4u + 3u * 8u);
    uint32_t cb, type;
    std::memcpy(&cb, l.data(), 4);
    std::memcpy(&type, l.data() + 4, 4);
    EXPECT_EQ(cb, l.size());
    EXPECT_EQ(type, 24u);
    // Byte 16 is the low byte of the first record's type (1, a line run), and byte 18 is the low
    // byte of its point count.
    EXPECT_EQ(l[16], 1);
    EXPECT_EQ(l[18], 3);
    // The size query and the fill agree; a short buffer is an error.
    uint32_t size = face->GetNativeOutline('O', nullptr, 0);
    ASSERT_GT(size, 0u);
    ASSERT_NE(size, kGlyphOutlineError);
    Bytes buffer(size);
    EXPECT_EQ(face->GetNativeOutline('O', buffer.data(), size), size);
    EXPECT_EQ(face->GetNativeOutline('O', buffer.data(), size - 1), kGlyphOutlineError);
    // 'O' has two contours made of splines.
    std::memcpy(&cb, buffer.data(), 4);
    // The first contour's cb is smaller than the whole buffer, so a second header starts at offset
    // cb, and its type four bytes in must be 24.
    ASSERT_LT(cb, size);
    std::memcpy(&type, buffer.data() + cb + 4, 4);
    EXPECT_EQ(type, 24u);
}

TEST(TrueTypeFace, BoldAndItalicAreDrawnForAFaceThatLacksThem)
{
    // DejaVu Math TeX Gyre comes in one regular style only.
    FontRequest request;
    // Bold and italic requests fall back to the one regular file and are drawn from it.
    request.faceName = "DejaVu Math TeX Gyre";
    request.height = -667;
    auto regular = TrueTypeFace::Open(request);
    ASSERT_TRUE(regular);
    EXPECT_FALSE(regular->syntheticBold());
    EXPECT_FALSE(regular->syntheticItalic());
    request.weight = 700;
    auto bold = TrueTypeFace::Open(request);
    ASSERT_TRUE(bold);
    // Same file as the regular style but marked synthetic, and the emboldened 'A' advances
    // further.
    EXPECT_EQ(bold->filePath(), regular->filePath());
    EXPECT_TRUE(bold->syntheticBold());
    EXPECT_GT(bold->CharAdvance('A'), regular->CharAdvance('A'));
    request.weight = 0;
    request.italic = true;
    auto italic = TrueTypeFace::Open(request);
    ASSERT_TRUE(italic);
    EXPECT_TRUE(italic->syntheticItalic());
    // Slanting keeps the advance. The outline keeps its size, but its bytes change because the
    // points move.
    EXPECT_EQ(italic->CharAdvance('A'), regular->CharAdvance('A'));
    // Slanted: same points, moved right in proportion to their height.
    Bytes upright = regular->NativeOutline('l');
    Bytes slanted = italic->NativeOutline('l');
    ASSERT_EQ(upright.size(), slanted.size());
    EXPECT_NE(upright, slanted);
}
