/*
 * Tests that Region turns polygons, ellipses and rectangles into pixel sets, checked through
 * contains, boundingBox and forEachSpan. Pixels follow a half-open rule: a shape spanning 0 to 10
 * holds pixels 0 through 9. Polygons come back in an optional that is empty for too few points or
 * a too-large coordinate.
 */
#include "platform/Region.h"

#include <gtest/gtest.h>

#include <vector>

using platform::FillMode;
using platform::Point;
using platform::Rect;
using platform::Region;

namespace {

// Builds the rectangle as a four-point polygon and dereferences the optional, so it needs valid
// input.
Region square(int32_t l, int32_t t, int32_t r, int32_t b, FillMode mode = FillMode::Alternate)
{
    const std::vector<Point> pts{{l, t}, {r, t}, {r, b}, {l, b}};
    return *Region::polygon(pts, mode);
}

} // namespace

TEST(RegionEdges, PolygonKeepsLeftAndTopEdgesAndDropsRightAndBottom)
{
    // The top-left corner and the top and left sides are inside. An x or y of 10 lies on the right
    // or bottom edge and is out, as is -1.
    const Region r = square(0, 0, 10, 10);
    struct Case {
        int32_t x, y;
        bool inside;
    } cases[] = {
        {0, 0, true},   {9, 9, true},   {0, 9, true},   {9, 0, true},  {5, 5, true},
        {10, 5, false}, {5, 10, false}, {10, 10, false}, {-1, 5, false}, {5, -1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(r.contains(c.x, c.y), c.inside) << c.x << "," << c.y;
}

TEST(RegionEdges, PolygonGivenTheOtherWayRoundCoversTheSamePixels)
{
    // The same square listed in the opposite order still covers exactly 0 to 9 in each direction.
    const std::vector<Point> ccw{{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    const Region r = *Region::polygon(ccw, FillMode::Winding);
    for (int y = -1; y <= 10; ++y)
        for (int x = -1; x <= 10; ++x)
            EXPECT_EQ(r.contains(x, y), x >= 0 && x < 10 && y >= 0 && y < 10) << x << "," << y;
}

TEST(RegionEdges, NeighboursSharingAnEdgeNeverBothHoldAPixel)
{
    // Two triangles splitting a square along its diagonal: every pixel of the
    // square is in exactly one of them.
    const std::vector<Point> upper{{0, 0}, {8, 0}, {8, 8}};
    const std::vector<Point> lower{{0, 0}, {8, 8}, {0, 8}};
    // Each pixel on the shared diagonal goes to one triangle only, so no pixel is counted twice or
    // lost.
    const Region a = *Region::polygon(upper, FillMode::Winding);
    const Region b = *Region::polygon(lower, FillMode::Winding);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(int(a.contains(x, y)) + int(b.contains(x, y)), 1) << x << "," << y;
    // A point on the diagonal belongs to the triangle it is a left edge of.
    EXPECT_TRUE(b.contains(3, 3) || a.contains(3, 3));
}

TEST(RegionFill, WindingFillsAHoleThatAlternateLeavesOpen)
{
    // The outline runs round the outer square and then round the inner one in
    // the same direction.
    const std::vector<Point> twice{{0, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0}, {5, 5}, {15, 5}, {15, 15}, {5, 15}, {5, 5}};
    // Winding counts the inner pass as a second turn in the same direction, so the hole stays
    // filled, while alternate counts two crossings and leaves it empty. (2, 2) lies between the
    // squares and is inside under both rules.
    const Region winding = *Region::polygon(twice, FillMode::Winding);
    const Region alternate = *Region::polygon(twice, FillMode::Alternate);
    EXPECT_TRUE(winding.contains(10, 10));
    EXPECT_FALSE(alternate.contains(10, 10));
    EXPECT_TRUE(winding.contains(2, 2));
    EXPECT_TRUE(alternate.contains(2, 2));
}

TEST(RegionEllipse, StaysInsideItsBoxAndIsSymmetric)
{
    // The box runs 10 to 20 across and 20 to 26 down, so pixels lie in columns 10..19 and rows
    // 20..25.
    const Region e = Region::ellipse(10, 20, 20, 26); // given in order
    const Region f = Region::ellipse(20, 26, 10, 20); // and the other way round
    int count = 0;
    for (int y = 15; y < 32; ++y)
        for (int x = 5; x < 25; ++x) {
            const bool in = e.contains(x, y);
            EXPECT_EQ(in, f.contains(x, y));
            if (in) {
                ++count;
                EXPECT_TRUE(x >= 10 && x < 20 && y >= 20 && y < 26) << x << "," << y;
                // Mirroring columns 10..19 maps x to 29 - x, and rows 20..25 map y to 45 - y.
                EXPECT_TRUE(e.contains(29 - x, y)) << "mirror in x of " << x;
                EXPECT_TRUE(e.contains(x, 45 - y)) << "mirror in y of " << y;
            }
        }
    // The box holds 60 pixels and the ellipse's area is about 3.14 × 5 × 3 ≈ 47, so more than 40
    // pixels are expected.
    EXPECT_GT(count, 40);
    EXPECT_TRUE(e.contains(15, 23));
    EXPECT_FALSE(e.contains(10, 20)); // the box corner is outside the ellipse
    EXPECT_TRUE(e.contains(10, 23));  // the middle of the left side is inside
    EXPECT_FALSE(e.contains(20, 23)); // the right side is outside
}

TEST(RegionEllipse, SmallAndFlatEllipses)
{
    EXPECT_TRUE(Region::ellipse(0, 0, 1, 1).contains(0, 0));
    // Zero width (left and right both 5) gives an empty region.
    EXPECT_TRUE(Region::ellipse(5, 5, 5, 9).empty());
    // In the box -3..3, column -3 is in at the middle row, while column 3 is the excluded right
    // edge.
    EXPECT_TRUE(Region::ellipse(-3, -3, 3, 3).contains(-3, 0));
    EXPECT_TRUE(Region::ellipse(-3, -3, 3, 3).contains(2, -1));
    EXPECT_FALSE(Region::ellipse(-3, -3, 3, 3).contains(3, 0));
}

TEST(RegionBounds, BoundingBoxesAndEmptiness)
{
    EXPECT_EQ(square(3, 4, 13, 9).boundingBox(), (Rect{3, 4, 13, 9}));
    // Corners given in reverse still give a box whose left and top are the smaller values.
    EXPECT_EQ(Region::ellipse(7, 8, 1, 2).boundingBox(), (Rect{1, 2, 7, 8}));
    EXPECT_EQ(Region::rectangle(0, 0, 1, 1).boundingBox(), (Rect{0, 0, 1, 1}));
    EXPECT_TRUE(Region::rectangle(0, 0, 1, 1).contains(0, 0));
    EXPECT_FALSE(Region::rectangle(0, 0, 1, 1).contains(1, 0));
    // Three points on one line give a polygon that exists but covers no pixels and has a default
    // box.
    const std::vector<Point> flat{{0, 0}, {5, 0}, {9, 0}};
    EXPECT_TRUE(Region::polygon(flat, FillMode::Winding)->empty());
    EXPECT_EQ(Region::polygon(flat, FillMode::Winding)->boundingBox(), Rect{});
}

TEST(RegionPolygon, RefusesWhatItCannotHold)
{
    const std::vector<Point> two{{0, 0}, {5, 5}};
    // Fewer than three points, or a coordinate one past kMaxCoordinate, gives no region at all.
    EXPECT_FALSE(Region::polygon(two, FillMode::Winding).has_value());
    const std::vector<Point> far{{0, 0}, {Region::kMaxCoordinate + 1, 0}, {0, 5}};
    EXPECT_FALSE(Region::polygon(far, FillMode::Winding).has_value());
}

TEST(RegionPolygon, SpansMatchContains)
{
    // A five-pointed star drawn with crossing lines; all its points fit in the 25 × 25 grid below.
    const std::vector<Point> star{{10, 0}, {13, 20}, {0, 7}, {20, 7}, {7, 20}};
    for (FillMode mode : {FillMode::Alternate, FillMode::Winding}) {
        const Region r = *Region::polygon(star, mode);
        std::vector<std::vector<bool>> seen(25, std::vector<bool>(25, false));
        // Each span covers row y from x0 up to, but not including, x1.
        r.forEachSpan([&](int32_t y, int32_t x0, int32_t x1) {
            for (int32_t x = x0; x < x1; ++x)
                seen[size_t(y)][size_t(x)] = true;
        });
        for (int y = 0; y < 25; ++y)
            for (int x = 0; x < 25; ++x)
                EXPECT_EQ(seen[size_t(y)][size_t(x)], r.contains(x, y)) << x << "," << y;
    }
    // The star's middle is a hole for the alternate rule only.
    EXPECT_FALSE(Region::polygon(star, FillMode::Alternate)->contains(10, 10));
    // The centre lies inside two turns of the outline, so winding fills it while alternate's even
    // crossing count leaves it out.
    EXPECT_TRUE(Region::polygon(star, FillMode::Winding)->contains(10, 10));
}
