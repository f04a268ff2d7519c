/*
 * Tests the pixel rules of the raster surface and the call log of the recording surface. Lines
 * leave out their end pixel, and rectangles and polygon fills leave out the right and bottom edge
 * of their box. Ellipses stay inside that box. Under the Not mode, drawing twice restores the
 * image, and far-off coordinates must still draw quickly. The recording surface must log one entry
 * per drawing primitive, each holding the pen and raster mode in force when it was made.
 */
#include "platform/RasterSurface.h"
#include "platform/RecordingSurface.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

using platform::Brush;
using platform::BrushStyle;
using platform::Pen;
using platform::PenStyle;
using platform::Point;
using platform::RasterOp;
using platform::RasterSurface;
using platform::RecordingSurface;

namespace {

constexpr platform::ColorRef kWhite = 0xFFFFFF;
constexpr platform::ColorRef kBlack = 0x000000;

// Lists every pixel that differs from the background, row by row; the tests compare its size with
// the number of pixels a shape should set.
std::vector<Point> setPixels(const RasterSurface& s, platform::ColorRef background = kWhite)
{
    std::vector<Point> out;
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            if (s.pixel(x, y) != background)
                out.push_back(Point{x, y});
    return out;
}

} // namespace

TEST(SurfaceRaster, ALineLeavesOutItsEndPixel)
{
    struct Case {
        Point from, to;
        size_t count;
    } cases[] = {
        {{2, 2}, {7, 2}, 5},  // horizontal
        {{7, 2}, {2, 2}, 5},  // the other way
        {{3, 1}, {3, 9}, 8},  // vertical
        {{1, 1}, {6, 6}, 5},  // diagonal
        {{4, 4}, {4, 4}, 0},  // a point: nothing
    };
    // Each case gets a fresh 12 by 12 surface so counts don't mix. The end point stays white, the
    // start is black whenever anything is drawn, and the current position moves to the end point
    // even for a zero-length line.
    for (const Case& c : cases) {
        RasterSurface s(12, 12);
        s.moveTo(c.from.x, c.from.y);
        s.lineTo(c.to.x, c.to.y);
        EXPECT_EQ(setPixels(s).size(), c.count);
        EXPECT_EQ(s.pixel(c.to.x, c.to.y), kWhite);
        if (c.count) {
            EXPECT_EQ(s.pixel(c.from.x, c.from.y), kBlack);
        }
        EXPECT_EQ(s.currentPosition(), c.to);
    }
}

TEST(SurfaceRaster, AClosedPolylineSetsEveryCornerOnce)
{
    RasterSurface s(10, 10);
    const Point pts[] = {{1, 1}, {6, 1}, {6, 5}, {1, 5}, {1, 1}};
    s.polyline(pts);
    // Each segment leaves out its end, so (1,1)-(6,1) sets x 1..5, (6,1)-(6,5) sets y 1..4, and
    // the other two do the same; every corner is set once, as the start of one segment.
    EXPECT_EQ(setPixels(s).size(), 18u); // 2 * 5 + 2 * 4
    for (const Point& p : pts)
        EXPECT_EQ(s.pixel(p.x, p.y), kBlack);
}

TEST(SurfaceRaster, RectangleAndEllipseCoverTheirBoxWithoutRightAndBottom)
{
    RasterSurface s(20, 20);
    s.selectPen(Pen{PenStyle::Solid, 1, 0x0000FF});
    s.selectBrush(Brush{BrushStyle::Solid, 0x00FF00});
    s.rectangle(2, 3, 8, 7);
    // The box 2..8 by 3..7 covers x 2..7 and y 3..6, 6 x 4 = 24 pixels: the blue pen on the border
    // and the green brush inside.
    EXPECT_EQ(setPixels(s).size(), 24u);
    EXPECT_EQ(s.pixel(2, 3), 0x0000FFu);
    EXPECT_EQ(s.pixel(7, 6), 0x0000FFu);
    EXPECT_EQ(s.pixel(4, 5), 0x00FF00u);
    EXPECT_EQ(s.pixel(8, 5), kWhite);
    EXPECT_EQ(s.pixel(5, 7), kWhite);

    RasterSurface e(20, 20);
    e.selectPen(Pen{PenStyle::Null});
    e.selectBrush(Brush{BrushStyle::Solid, 0x00FF00});
    // With a null pen only the fill shows, and it must stay within x and y 5..14.
    e.ellipse(5, 5, 15, 15);
    for (const Point& p : setPixels(e)) {
        EXPECT_GE(p.x, 5);
        EXPECT_LT(p.x, 15);
        EXPECT_GE(p.y, 5);
        EXPECT_LT(p.y, 15);
    }
    EXPECT_EQ(e.pixel(10, 10), 0x00FF00u);
}

TEST(SurfaceRaster, PolygonFillFollowsTheEdgeRuleAndThePenDrawsTheOutline)
{
    RasterSurface s(20, 20);
    s.selectPen(Pen{PenStyle::Null});
    s.selectBrush(Brush{BrushStyle::Solid, 0x123456});
    const Point sq[] = {{2, 2}, {8, 2}, {8, 6}, {2, 6}};
    s.polygon(sq);
    EXPECT_EQ(setPixels(s).size(), 24u); // 6 x 4, right and bottom edges left out
    s.selectPen(Pen{PenStyle::Solid, 1, kBlack});
    s.polygon(sq);
    // The outline adds x = 8 for y 2..6 (5 pixels) and y = 6 for x 2..7 (6 more), so 24 + 11 = 35.
    EXPECT_EQ(setPixels(s).size(), 35u); // the outline adds the right and bottom edges
    EXPECT_EQ(s.pixel(8, 6), kBlack);
}

TEST(SurfaceRaster, InvertedDrawingTwiceLeavesTheImageAsItWas)
{
    RasterSurface s(60, 40, 0x336699);
    // A picture underneath, drawn normally.
    s.selectBrush(Brush{BrushStyle::Solid, 0xFF0000});
    s.rectangle(5, 5, 30, 25);
    s.setPixel(40, 30, 0x00FF00);
    const std::vector<platform::ColorRef> before = s.pixels();

    auto drawAll = [&] {
        s.setRasterOp(RasterOp::Not);
        s.selectPen(Pen{PenStyle::Solid, 1, kBlack});
        s.moveTo(0, 0);
        s.lineTo(59, 39);
        const Point self[] = {{0, 20}, {50, 0}, {50, 39}, {0, 0}, {59, 20}}; // crosses itself
        s.polyline(self);
        s.selectPen(Pen{PenStyle::Dot, 1, 0xFF9933});
        const Point box[] = {{3, 3}, {40, 3}, {40, 30}, {3, 30}, {3, 3}};
        s.polyline(box);
        s.selectPen(Pen{PenStyle::Solid, 5, 0x00FF00});
        s.moveTo(10, 35);
        s.lineTo(55, 5);
        s.selectPen(Pen{PenStyle::Solid, 1, kBlack});
        s.selectBrush(Brush{BrushStyle::Solid, 0x555555});
        const Point tri[] = {{20, 10}, {45, 15}, {25, 35}};
        s.polygon(tri);
        s.ellipse(30, 5, 50, 25);
        s.rectangle(1, 1, 20, 12);
        s.setRasterOp(RasterOp::CopyPen);
    };
    // Inversion is its own inverse and inversions commute, so a second identical pass undoes the
    // first only if every primitive here, fills included, inverts under Not instead of writing its
    // colour.
    drawAll();
    EXPECT_NE(s.pixels(), before);
    drawAll();
    EXPECT_EQ(s.pixels(), before);
}

TEST(SurfaceRaster, NotInvertsWhateverThePenColour)
{
    RasterSurface s(10, 10, 0x102030);
    s.setRasterOp(RasterOp::Not);
    s.selectPen(Pen{PenStyle::Solid, 1, 0x00FF00});
    s.moveTo(0, 0);
    s.lineTo(5, 0);
    // 0xFFFFFF - 0x102030 = 0xEFDFCF: the background is inverted and the green pen colour plays no
    // part.
    EXPECT_EQ(s.pixel(0, 0), 0xEFDFCFu);
    // Area fills and single pixels set their colour whatever the mode.
    s.fillRect(platform::Rect{0, 5, 2, 7}, 0x0000FF);
    s.setPixel(9, 9, 0x00FF00);
    EXPECT_EQ(s.pixel(1, 6), 0x0000FFu);
    EXPECT_EQ(s.pixel(9, 9), 0x00FF00u);
}

TEST(SurfaceRaster, DottedAndWidePens)
{
    RasterSurface s(30, 10);
    s.selectPen(Pen{PenStyle::Dot, 1, kBlack});
    s.moveTo(0, 1);
    s.lineTo(10, 1);
    // The dot pen sets every other pixel of x 0..9, the end excluded: 0, 2, 4, 6 and 8.
    EXPECT_EQ(setPixels(s).size(), 5u);
    EXPECT_EQ(s.pixel(0, 1), kBlack);
    EXPECT_EQ(s.pixel(1, 1), kWhite);

    RasterSurface w(30, 20);
    w.selectPen(Pen{PenStyle::Solid, 5, kBlack});
    w.moveTo(10, 10);
    w.lineTo(20, 10);
    // A width of 5 reaches 2 pixels to either side, y 8..12, so y 12 is set and y 13 is not.
    EXPECT_EQ(w.pixel(10, 12), kBlack);
    EXPECT_EQ(w.pixel(20, 10), kBlack); // a wide line's round end is drawn
    EXPECT_EQ(w.pixel(15, 13), kWhite);
}

TEST(SurfaceRaster, FarOffCoordinatesCostNoTime)
{
    RasterSurface s(50, 50);
    const auto start = std::chrono::steady_clock::now();
    // Stepping pixel by pixel across 4e9 units would break the two-second bound, so the surface
    // has to limit the work to its 50 x 50 area.
    s.moveTo(-2000000000, 25);
    s.lineTo(2000000000, 25);
    s.moveTo(-2000000000, -2000000000);
    s.lineTo(2000000000, 2000000000);
    EXPECT_EQ(s.pixel(0, 25), kBlack);
    EXPECT_EQ(s.pixel(49, 25), kBlack);
    EXPECT_EQ(s.pixel(30, 30), kBlack);
    s.selectBrush(Brush{BrushStyle::Solid, 0x00FF00});
    const Point huge[] = {{-100000000, -100000000}, {100000000, -100000000}, {0, 100000000}};
    s.polygon(huge);
    EXPECT_EQ(s.pixel(30, 30), 0x00FF00u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(SurfaceRecording, RecordsEachPrimitiveWithItsState)
{
    RecordingSurface r;
    // Both setters return the previous value: a default pen and CopyPen.
    EXPECT_EQ(r.selectPen(Pen{PenStyle::Dot, 1, 0xFF9933}), Pen{});
    EXPECT_EQ(r.setRasterOp(RasterOp::Not), RasterOp::CopyPen);
    r.moveTo(1, 2);
    r.lineTo(3, 4);
    r.lineTo(5, 6);
    const Point pts[] = {{0, 0}, {1, 1}, {2, 0}};
    r.polyline(pts);
    r.setRasterOp(RasterOp::CopyPen);
    r.ellipse(0, 0, 4, 4);
    r.setPixel(7, 7, 0x123456);

    // moveTo and the setters log nothing, so the two lines, the polyline, the ellipse and the
    // pixel make five calls; each line's points start at the current position.
    ASSERT_EQ(r.calls().size(), 5u);
    const auto lines = r.callsOf(RecordingSurface::Kind::Line);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].points, (std::vector<Point>{{1, 2}, {3, 4}}));
    EXPECT_EQ(lines[1].points, (std::vector<Point>{{3, 4}, {5, 6}}));
    EXPECT_EQ(lines[0].rop, RasterOp::Not);
    EXPECT_EQ(lines[0].pen.style, PenStyle::Dot);
    EXPECT_EQ(r.calls()[2].points.size(), 3u);
    EXPECT_EQ(r.calls()[3].rop, RasterOp::CopyPen);
    EXPECT_EQ(r.calls()[4].colour, 0x123456u);
    EXPECT_FALSE(r.describe().empty());
}
