// The TrueType outline reader: hand-built native buffers and a real outline.

#include "model/GlyphOutline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
// One unit in the reader's 16.16 fixed point: F / 2 is read back as 0.5, F / 4 as 0.25 and 20 * F
// + F / 2 as 20.5.
constexpr int32_t F = 65536;

// Appends v low byte first, so the buffer is little-endian whatever the host's byte order is.
void u16(Bytes& b, uint16_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

// Appends the four bytes of v from least to most significant, the same order as u16.
void u32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// One record of a contour; in these tests type 1 is read as straight lines, type 2 as a quadratic
// spline and any other type is skipped.
struct Record {
    uint16_t type;
    std::vector<FixedPoint> points;
};

struct Polygon {
    FixedPoint start;
    std::vector<Record> records;
    // Header type the reader takes as a contour; the case built with 7 shows that other values are
    // skipped together with their records.
    uint32_t type = 24;
};

// The buffer as the outline table lays it out: header (cb, type, start), then
// records (type, count, points), all little-endian.
Bytes buffer(const std::vector<Polygon>& polygons)
{
    Bytes b;
    for (const Polygon& p : polygons) {
        // The header is four 32-bit fields (16 bytes), and each record adds 4 bytes of type and
        // count plus 8 per point. One record of two points gives 16 + 4 + 16 = 36.
        uint32_t cb = 16;
        for (const Record& r : p.records)
            cb += 4 + 8 * static_cast<uint32_t>(r.points.size());
        u32(b, cb);
        u32(b, p.type);
        // Negative fixed-point coordinates keep their two's-complement bits through the cast, so
        // the reader sees them as signed again.
        u32(b, static_cast<uint32_t>(p.start.x));
        u32(b, static_cast<uint32_t>(p.start.y));
        for (const Record& r : p.records) {
            u16(b, r.type);
            u16(b, static_cast<uint16_t>(r.points.size()));
            for (FixedPoint q : r.points) {
                u32(b, static_cast<uint32_t>(q.x));
                u32(b, static_cast<uint32_t>(q.y));
            }
        }
    }
    return b;
}

// A face that hands out one prepared buffer (or an error) and counts the calls.
class BufferSource : public platform::GlyphOutlineSource {
public:
    // Written to out on the fill call; its size also answers the size query unless sizeAnswer is
    // set.
    Bytes bytes;
    uint32_t sizeAnswer = 0; // when set, the size query answers it instead
    bool secondSizeDiffers = false;
    int calls = 0;

    // Called twice by the reader: first with out null to learn the size, then with a buffer of
    // that size to fill it.
    uint32_t GetNativeOutline(uint32_t, uint8_t* out, uint32_t size) override
    {
        ++calls;
        // A null buffer is the size query.
        if (!out)
            return sizeAnswer ? sizeAnswer : static_cast<uint32_t>(bytes.size());
        // A buffer smaller than the prepared bytes gets the platform error rather than a partial
        // copy.
        if (size < bytes.size())
            return platform::kGlyphOutlineError;
        std::memcpy(out, bytes.data(), bytes.size());
        // With secondSizeDiffers the fill call reports one byte fewer than the size query did,
        // which the reader must treat as a failure.
        return static_cast<uint32_t>(bytes.size()) - (secondSizeDiffers ? 1u : 0u);
    }
};

struct Expected {
    double x, y;
    uint32_t flag;
};

// Formats every point as (x,y,flag) so that a count mismatch shows what the reader produced.
std::string describe(const GlyphOutlinePoint* points, int32_t count)
{
    std::string s;
    for (int32_t i = 0; i < count; ++i)
        s += "(" + std::to_string(points[i].x) + "," + std::to_string(points[i].y) + "," +
             std::to_string(points[i].flag) + ")";
    return s;
}

// Runs one hand-built outline through GetGlyphPolygon and checks every point; name prefixes each
// failure message so the failing case can be told apart.
void expectPoints(const std::vector<Polygon>& polygons, uint32_t steps, const std::vector<Expected>& expected,
                  const char* name)
{
    BufferSource source;
    source.bytes = buffer(polygons);
    // Set to -1 so that a count the reader never wrote cannot pass by chance.
    int32_t count = -1;
    // The character code is ignored by BufferSource, so any value works.
    auto points = GetGlyphPolygon(source, 'x', steps, count);
    ASSERT_TRUE(points) << name;
    ASSERT_EQ(count, static_cast<int32_t>(expected.size())) << name << ": " << describe(points.get(), count);
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_DOUBLE_EQ(points[i].x, expected[i].x) << name << " point " << i;
        EXPECT_DOUBLE_EQ(points[i].y, expected[i].y) << name << " point " << i;
        EXPECT_EQ(points[i].flag, expected[i].flag) << name << " point " << i;
    }
}

} // namespace

TEST(GlyphOutline, HandBuiltBuffers)
{
    struct Case {
        const char* name;
        std::vector<Polygon> polygons;
        uint32_t steps;
        std::vector<Expected> expected;
    };
    const FixedPoint o{0, 0};
    // In every expected list flag 0 marks the start of a contour and flag 1 every later point; a
    // copy of the start closes each contour unless its last point already equals it.
    const std::vector<Case> cases = {
        {"lines are exact and the contour is closed by a copy of its start",
         {{{F / 2, F / 4}, {{1, {{10 * F, F / 4}, {10 * F, 10 * F}}}}}},
         1,
         {{0.5, 0.25, 0}, {10, 0.25, 1}, {10, 10, 1}, {0.5, 0.25, 1}}},
        {"a contour whose last point is its start gets no closing point",
         {{o, {{1, {{F, 0}, {F, F}, {0, 0}}}}}},
         1,
         {{0, 0, 0}, {1, 0, 1}, {1, 1, 1}, {0, 0, 1}}},
        {"spline with 3 steps: two rounded inner points and the exact end",
         {{o, {{2, {{10 * F, 20 * F}, {20 * F + F / 2, 0}}}}}},
         3,
         // t = 1/3: x = 4/9*10 + 1/9*20.5 = 6.7222 -> 7, y = 4/9*20 = 8.89 -> 9
         // t = 2/3: x = 4/9*10 + 4/9*20.5 = 13.556 -> 14, y = 4/9*20 = 8.89 -> 9
         {{0, 0, 0}, {7, 9, 1}, {14, 9, 1}, {20.5, 0, 1}, {0, 0, 1}}},
        {"spline with 1 step: only its end point",
         {{o, {{2, {{10 * F, 20 * F}, {20 * F + F / 2, 0}}}}}},
         1,
         {{0, 0, 0}, {20.5, 0, 1}, {0, 0, 1}}},
        {"spline with 0 steps: nothing, the closing point takes the place",
         {{o, {{2, {{10 * F, 20 * F}, {20 * F + F / 2, 0}}}}}},
         0,
         {{0, 0, 0}, {0, 0, 1}}},
        {"three spline points make two segments meeting at the midpoint of the first two",
         {{o, {{2, {{10 * F, 10 * F}, {20 * F + 1, 10 * F}, {30 * F, 0}}}}}},
         1,
         // midpoint (15 + 0.5/65536, 10) in fixed point truncates to 15 * F
         {{0, 0, 0}, {15, 10, 1}, {30, 0, 1}, {0, 0, 1}}},
        {"midpoint of negative coordinates truncates toward zero",
         {{o, {{2, {{-1, 0}, {-2, 0}, {-3 * F, 0}}}, {1, {{0, 0}}}}}},
         1,
         {{0, 0, 0}, {-1.0 / F, 0, 1}, {-3, 0, 1}, {0, 0, 1}}},
        {"a spline after a line starts at the line's last point",
         {{o, {{1, {{10 * F, 0}}}, {2, {{10 * F, 10 * F}, {0, 10 * F}}}}}},
         2,
         // A = (10,0), B = (10,10), C = (0,10); t = 1/2: (7.5, 7.5) -> (8, 8)
         {{0, 0, 0}, {10, 0, 1}, {8, 8, 1}, {0, 10, 1}, {0, 0, 1}}},
        {"headers of another type and unknown records are skipped",
         {{o, {{1, {{F, 0}}}}, 7}, {{2 * F, 2 * F}, {{3, {{F, F}}}, {1, {{3 * F, 2 * F}}}}}},
         1,
         {{2, 2, 0}, {3, 2, 1}, {2, 2, 1}}},
        {"two contours",
         {{o, {{1, {{F, 0}}}}}, {{5 * F, 5 * F}, {{1, {{6 * F, 5 * F}}}}}},
         1,
         {{0, 0, 0}, {1, 0, 1}, {0, 0, 1}, {5, 5, 0}, {6, 5, 1}, {5, 5, 1}}},
        {"a spline of one point is a straight piece to it",
         {{o, {{2, {{4 * F, 0}}}}}},
         2,
         // B = C = (4, 0); t = 1/2: 2 * 1/4 * 4 + 1/4 * 4 = 3
         {{0, 0, 0}, {3, 0, 1}, {4, 0, 1}, {0, 0, 1}}},
    };
    // Each case builds its own BufferSource, so no state is carried from one case to the next.
    for (const Case& c : cases)
        expectPoints(c.polygons, c.steps, c.expected, c.name);
}

TEST(GlyphOutline, SubdivideReturnsTheStepsItWasGiven)
{
    GlyphOutlinePoint pts[4];
    const FixedPoint a{0, 0}, b{4 * F, 4 * F}, c{8 * F, 0};
    // Writes one point per step into pts: the inner points are rounded and the last one is c
    // exactly.
    EXPECT_EQ(SubdivideQuadSpline(a, b, c, 4, pts), 4u);
    EXPECT_DOUBLE_EQ(pts[0].x, 2.0); // t = 1/4: x = 2*3/4*1/4*4 + 1/16*8 = 2
    EXPECT_DOUBLE_EQ(pts[0].y, 2.0); // y = 2*3/16*4 = 1.5 -> 2
    // At t = 1/2, y = 2 * 1/4 * 4 = 2, which is already whole.
    EXPECT_DOUBLE_EQ(pts[1].y, 2.0);
    EXPECT_DOUBLE_EQ(pts[3].x, 8.0);
    // With zero steps the count returned is 0, yet pts[0] still receives the end point unrounded,
    // carrying flag 1.
    EXPECT_EQ(SubdivideQuadSpline(a, b, {F / 3, 0}, 0, pts), 0u);
    EXPECT_DOUBLE_EQ(pts[0].x, static_cast<double>(F / 3) / F); // not rounded
    EXPECT_EQ(pts[0].flag, 1u);
}

// count is shared by every failing call and checked once at the end; any call that wrote it would
// break that check.
TEST(GlyphOutline, FailuresReturnNullAndLeaveTheCount)
{
    int32_t count = 77;
    // With no bytes the size query answers 0, which means the glyph has no outline.
    BufferSource blank; // size 0: no outline
    EXPECT_FALSE(GetGlyphPolygon(blank, ' ', 3, count));

    BufferSource error;
    // The size query itself returns the platform error value.
    error.sizeAnswer = platform::kGlyphOutlineError;
    EXPECT_FALSE(GetGlyphPolygon(error, 'a', 3, count));

    BufferSource differs;
    differs.bytes = buffer({{{0, 0}, {{1, {{F, 0}}}}}});
    differs.secondSizeDiffers = true;
    // The fill call reports a size that differs from the size query.
    EXPECT_FALSE(GetGlyphPolygon(differs, 'a', 3, count));

    // A record that claims more points than its polygon holds.
    BufferSource truncated;
    truncated.bytes = buffer({{{0, 0}, {{1, {{F, 0}, {F, F}}}}}});
    // Byte 18 is the low byte of the first record's point count: 16 header bytes, then the 16-bit
    // type at 16 and 17. A count of 9 against the 2 points present runs past the polygon.
    truncated.bytes[18] = 9;
    EXPECT_FALSE(GetGlyphPolygon(truncated, 'a', 3, count));

    // A header whose size runs past the buffer.
    BufferSource longHeader;
    longHeader.bytes = buffer({{{0, 0}, {{1, {{F, 0}}}}}});
    // Byte 0 is the low byte of cb; 200 exceeds the 28 bytes the buffer holds (16 + 4 + 8).
    longHeader.bytes[0] = 200;
    EXPECT_FALSE(GetGlyphPolygon(longHeader, 'a', 3, count));
    // None of the five failures changed count.
    EXPECT_EQ(count, 77);
}

TEST(GlyphOutline, CapsStepsAndRefusesGlyphsOverThePointLimit)
{
    // One spline of 3 points with a huge step count: capped, not 2 * 4e9 points.
    BufferSource source;
    source.bytes = buffer({{{0, 0}, {{2, {{F, F}, {2 * F, F}, {3 * F, 0}}}}}});
    int32_t count = 0;
    // Three spline points form two segments; the step count is cut to kMaxLinesPerSpline for each.
    // The start, 2 * cap points and a closing copy (the end (3,0) is not the start) give the
    // expected count.
    auto points = GetGlyphPolygon(source, 'a', 0xFFFFFFFFu, count);
    ASSERT_TRUE(points);
    EXPECT_EQ(count, static_cast<int32_t>(1 + 2 * kMaxLinesPerSpline + 1));

    // 300 segments at the capped step count exceed 65535 points: refused
    // rather than wrapped.
    std::vector<FixedPoint> many;
    // 301 alternating points form 300 segments; the last point (300, 0) differs from the start, so
    // a closing point is added.
    for (int i = 0; i < 301; ++i)
        many.push_back({i * F, (i % 2) * F});
    source.bytes = buffer({{{0, 0}, {{2, many}}}});
    // A sentinel that the refused call must leave as it is.
    count = 5;
    EXPECT_FALSE(GetGlyphPolygon(source, 'a', kMaxLinesPerSpline, count));
    EXPECT_EQ(count, 5);
    // The same outline at fewer steps fits.
    EXPECT_TRUE(GetGlyphPolygon(source, 'a', 10, count));
    // At 10 steps: 1 start + 300 * 10 segment points + 1 closing point = 3002.
    EXPECT_EQ(count, 1 + 300 * 10 + 1);
}

TEST(GlyphOutline, RealOutlineOfDejaVuSansIsClosed)
{
    platform::FontRequest request;
    request.faceName = "DejaVu Sans";
    // The requested height is 500 points converted at the screen's vertical resolution.
    request.height = -platform::MulDiv(500, platform::ScreenLogPixelsY(), 72);
    auto face = platform::TrueTypeFace::Open(request);
    ASSERT_TRUE(face);
    int32_t count = 0;
    // A space has no outline, so the reader returns null.
    EXPECT_FALSE(GetGlyphPolygon(*face, ' ', 4, count));
    // The last character is a capital A with a ring, whose ring adds contours of its own.
    for (uint16_t ch : {u'B', u'g', u'8', u'\u00C5'}) {
        auto points = GetGlyphPolygon(*face, ch, 4, count);
        ASSERT_TRUE(points);
        ASSERT_GT(count, 4);
        EXPECT_EQ(points[0].flag, 0u);
        int contours = 0;
        int32_t start = 0;
        // Runs to count inclusive so that the last contour is checked at i == count; a flag of 0
        // marks the start of each contour.
        for (int32_t i = 0; i <= count; ++i) {
            if (i == count || points[i].flag == 0) {
                if (i > 0) {
                    // Every contour ends where it started.
                    EXPECT_DOUBLE_EQ(points[i - 1].x, points[start].x) << "char " << ch;
                    EXPECT_DOUBLE_EQ(points[i - 1].y, points[start].y) << "char " << ch;
                }
                start = i;
                ++contours;
            }
        }
        if (ch == u'B' || ch == u'8') {
            // contours counts one extra because i == count also increments it, which is why one is
            // taken off.
            EXPECT_EQ(contours - 1, 3) << "char " << ch; // an outer and two inner contours
        }
        // Inside a 667-pixel em box with the origin on the baseline.
        for (int32_t i = 0; i < count; ++i) {
            EXPECT_GT(points[i].x, -100.0);
            EXPECT_LT(points[i].x, 700.0);
            EXPECT_GT(points[i].y, -250.0);
            EXPECT_LT(points[i].y, 900.0);
        }
    }
    // 'B' stands on the baseline and reaches the cap height (1493 of 2048 units).
    auto b = GetGlyphPolygon(*face, 'B', 4, count);
    // Starts beyond any real coordinate so that the first point sets both bounds.
    double minY = 1e9, maxY = -1e9;
    for (int32_t i = 0; i < count; ++i) {
        minY = std::min(minY, b[i].y);
        maxY = std::max(maxY, b[i].y);
    }
    EXPECT_NEAR(minY, 0.0, 1e-9);
    // 1493 * 667 / 2048 is about 486.25 pixels.
    EXPECT_NEAR(maxY, 1493.0 * 667.0 / 2048.0, 0.01);
}
