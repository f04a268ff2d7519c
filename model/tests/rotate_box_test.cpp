/*
 * Tests CRotateBox, the pixel-space frame with handles drawn around an object. It covers how the
 * corners or arc band are built, which handle code a point hits in resize and rotate mode, the
 * drawing calls per mode, rotation, copying another frame's geometry, and the exact bytes of its
 * stored record. Each test starts and ends with a fresh global theDisplay, because hit testing and
 * the world mappings read it. The record tests rebuild the expected bytes field by field in
 * recordFromTable.
 */
#include "model/CMMDisplay.h"
#include "model/CRotateBox.h"
#include "model/PlaneGeometry.h"
#include "platform/RecordingSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using platform::Point;
using platform::RecordingSurface;
using Kind = platform::RecordingSurface::Kind;

namespace {

class Frame : public ::testing::Test {
protected:
    void SetUp() override
    {
        theDisplay = CMMDisplay();
        theDisplay.SetClientSize(1000, 800);
    }
    void TearDown() override { theDisplay = CMMDisplay(); }

    // The frame of the worked example: corners (100, 200), (150, 200), (150, 180), (100, 180).
    static CRotateBox example()
    {
        CRotateBox f;
        // Corner 0 sits at (100, 200); the frame is 50 wide to the right and 20 tall upward on
        // screen, where y grows downward.
        f.SetRotatedRect(100, 200, 50, 20, 0);
        return f;
    }
};

void expectPoint(const CDoublePoint& got, double x, double y, const char* what)
{
    EXPECT_NEAR(got.x, x, 1e-9) << what;
    EXPECT_NEAR(got.y, y, 1e-9) << what;
}

size_t countPolygons(const RecordingSurface& s, platform::ColorRef brush)
{
    size_t n = 0;
    for (const auto& c : s.callsOf(Kind::Polygon))
        if (c.brush.colour == brush)
            ++n;
    return n;
}

} // namespace

TEST_F(Frame, CornersFromTheSetters)
{
    // A rectangle given with swapped sides yields the same corners. Corner 0 is the bottom left,
    // (10, 80), and the base corners start equal to the corners.
    CRotateBox a(platform::Rect{10, 20, 60, 80});
    CRotateBox b(platform::Rect{60, 80, 10, 20});
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(a.corners[i], b.corners[i]);
        EXPECT_EQ(a.baseCorners[i], a.corners[i]);
    }
    expectPoint(a.corners[0], 10, 80, "bottom left");
    expectPoint(a.corners[2], 60, 20, "top right");
    EXPECT_EQ(a.handleSize, 14);
    EXPECT_EQ(a.centreHandle.round, 1);

    const CRotateBox f = example();
    expectPoint(f.corners[0], 100, 200, "c0");
    expectPoint(f.corners[1], 150, 200, "c1");
    expectPoint(f.corners[2], 150, 180, "c2");
    expectPoint(f.corners[3], 100, 180, "c3");
    expectPoint(f.GetCenter(), 125, 190, "centre");
    EXPECT_EQ(f.centre, (Point{125, 190}));
    EXPECT_DOUBLE_EQ(f.GetHeight(), 20);
    EXPECT_DOUBLE_EQ(f.GetHeightWorld(), 10);

    CRotateBox t;
    // At a quarter turn the width runs along +y, downward on screen, so corner 1 lies 10 below
    // corner 0.
    t.SetRotatedRect(0, 0, 10, 4, kPi / 2); // turned a quarter clockwise on screen
    expectPoint(t.corners[1], 0, 10, "turned c1");
    expectPoint(t.corners[2], 4, 10, "turned c2");
}

TEST_F(Frame, HitCodesOfARectangle)
{
    struct Case {
        Point p;
        int32_t resize, rotate;
    } cases[] = {
        {{125, 200}, 1, 0},  {{150, 190}, 2, 0},  {{149, 190}, 2, 9}, {{125, 180}, 3, 9},  {{100, 190}, 4, 9},
        {{100, 200}, 5, 5},  {{150, 200}, 6, 6},  {{150, 180}, 7, 7}, {{100, 180}, 8, 8},  {{125, 190}, 9, 10},
        {{125, 195}, 1, 10}, {{300, 300}, 0, 0},  {{135, 185}, 9, 9},
    };
    CRotateBox f = example();
    // In resize mode, codes 1 to 4 are the bottom, right, top and left handles, 5 to 8 are corners
    // 0 to 3, 9 is the body and 0 a miss. In rotate mode the edge handles go away: their points
    // count as body, which includes the top and left borders but not the bottom and right. Corners
    // remain, and 10 is the centre handle.
    for (const Case& c : cases) {
        f.mode = 0;
        EXPECT_EQ(f.HitTest(c.p), c.resize) << c.p.x << "," << c.p.y;
        f.mode = 1;
        EXPECT_EQ(f.HitTest(c.p), c.rotate) << "rotate " << c.p.x << "," << c.p.y;
    }
}

TEST_F(Frame, BoxTextAndKeptAspectHideHandlesFromTheHitTest)
{
    CRotateBox f = example();
    EXPECT_EQ(f.HitTest({149, 190}), 2);
    EXPECT_EQ(f.HitTest({101, 199}), 5);
    // Layout bit 2 removes the right handle and keepAspect 1 removes the corners. keepAspect 2
    // keeps the corners.
    f.layoutBits = 2;
    EXPECT_EQ(f.HitTest({149, 190}), 9);
    f.layoutBits = 0;
    f.keepAspect = 1;
    EXPECT_EQ(f.HitTest({101, 199}), 9);
    f.keepAspect = 2; // the workpiece still answers with its corners
    EXPECT_EQ(f.HitTest({101, 199}), 5);
}

TEST_F(Frame, BodyRegionIsClippedToTheClientArea)
{
    CRotateBox f;
    // The frame spans x from -500 to 2500. A point inside it but beyond the 1000-wide client area
    // is a miss. Even a frame of 1e12 units still gives a body hit.
    f.SetRotatedRect(-500, 400, 3000, 100, 0); // far wider than the window
    EXPECT_EQ(f.HitTest({500, 350}), 9);
    EXPECT_EQ(f.HitTest({0, 350}), 9);
    EXPECT_EQ(f.HitTest({1200, 350}), 0);
    CRotateBox huge;
    huge.SetRotatedRect(-1e12, 1e12, 3e12, 2e12, 0);
    EXPECT_EQ(huge.HitTest({500, 400}), 9);
}

TEST_F(Frame, SetAngleKeepsTheAngleWithinOneTurn)
{
    CRotateBox f = example();
    struct Case {
        double in, out;
    } cases[] = {{-kPi / 2, 3 * kPi / 2}, {kTwoPi, kTwoPi}, {3 * kPi, kPi}, {0, 0}, {-5 * kPi, kPi}};
    // SetAngle stores and returns the angle brought within one turn, keeping 2π as 2π.
    for (const Case& c : cases) {
        EXPECT_NEAR(f.SetAngle(c.in), c.out, 1e-12) << c.in;
        EXPECT_NEAR(f.angle, c.out, 1e-12);
    }
}

TEST_F(Frame, ArcBandAndItsHandles)
{
    CRotateBox f;
    f.isArc = 1;
    // With radius 100 and height 20, band points 0 to 17 run along radius 120 from start to end.
    // Points 18 to 35 run back along radius 100.
    f.SetArc(300, 300, 0, 20, 0, kPi / 2, 100);
    expectPoint(f.band[0], 420, 300, "outer start");
    expectPoint(f.band[17], 300, 420, "outer end");
    expectPoint(f.band[18], 300, 400, "inner end");
    expectPoint(f.band[35], 400, 300, "inner start");
    EXPECT_EQ(CDoublePoint(f.centreX, f.centreY), CDoublePoint(300, 300)); // the band's centre
    EXPECT_DOUBLE_EQ(f.GetHeight(), 20);

    const double m = kPi / 4;
    const Point inner{RoundToInt(300 + 100 * std::cos(m)), RoundToInt(300 + 100 * std::sin(m))};
    const Point outer{RoundToInt(300 + 120 * std::cos(m)), RoundToInt(300 + 120 * std::sin(m))};
    const Point endEdge{300, 410}, startEdge{410, 300};
    EXPECT_EQ(f.HitTest(inner), 1);
    EXPECT_EQ(f.HitTest(endEdge), 2);
    EXPECT_EQ(f.HitTest(outer), 3);
    EXPECT_EQ(f.HitTest(startEdge), 4);
    f.mode = 1;
    EXPECT_EQ(f.HitTest(inner), 1);
    EXPECT_EQ(f.HitTest(endEdge), 2);
    EXPECT_EQ(f.HitTest(startEdge), 4);
    EXPECT_NE(f.HitTest(outer), 3); // in rotate mode the outer handle is not offered
    f.mode = 0;
    f.layoutBits = 2;
    EXPECT_NE(f.HitTest(endEdge), 2);

    // An end angle below the start wraps; equal angles make a full ring.
    CRotateBox w;
    w.isArc = 1;
    w.SetArc(0, 0, 0, 10, 1.0, 0.5, 50);
    // The end 0.5 lies below the start 1.0, so it is taken as 0.5 + 2π, and each of the 17 outer
    // steps advances (2π - 0.5) / 17.
    EXPECT_NEAR(LineAngle(0, 0, w.band[17].x, w.band[17].y), 0.5 + kTwoPi - kTwoPi, 1e-9);
    EXPECT_NEAR(std::atan2(w.band[1].y, w.band[1].x), 1.0 + (kTwoPi - 0.5) / 17, 1e-9);
    CRotateBox ring;
    ring.isArc = 1;
    ring.SetArc(0, 0, 0, 10, 2.0, 2.0, 50);
    EXPECT_NEAR(std::atan2(ring.band[1].y, ring.band[1].x), 2.0 + 0.36959913571644626, 1e-9);
    EXPECT_NEAR(ring.band[17].x, 60 * std::cos(2.0 + 17 * 0.36959913571644626), 1e-9);
}

TEST_F(Frame, DrawingStylesByModeAndKind)
{
    // Resize mode, no layout bits: the dotted outline twice (inverted, then
    // normally) and eight dark handles.
    CRotateBox f = example();
    RecordingSurface s;
    f.Draw(s);
    const auto outlines = s.callsOf(Kind::Polyline);
    ASSERT_EQ(outlines.size(), 2u);
    // The outline is drawn first with the inverting raster operation and then with CopyPen,
    // closing back at corner 0.
    EXPECT_EQ(outlines[0].rop, platform::RasterOp::Not);
    EXPECT_EQ(outlines[1].rop, platform::RasterOp::CopyPen);
    EXPECT_EQ(outlines[0].pen.style, platform::PenStyle::Dot);
    EXPECT_EQ(outlines[0].pen.colour, 0xFF9933u);
    EXPECT_EQ(outlines[0].points, (std::vector<Point>{{100, 200}, {150, 200}, {150, 180}, {100, 180}, {100, 200}}));
    EXPECT_EQ(countPolygons(s, 0x555555), 8u);
    EXPECT_EQ(countPolygons(s, 0xFFFFFF), 8u);

    // Together with others: light handles; box text keeps its two dark ones.
    f.altHandles = 1;
    RecordingSurface g;
    f.Draw(g);
    EXPECT_EQ(countPolygons(g, 0xB4B4B4), 8u);
    EXPECT_EQ(countPolygons(g, 0x555555), 0u);
    f.layoutBits = 2;
    RecordingSurface b;
    f.Draw(b);
    EXPECT_EQ(countPolygons(b, 0x555555), 2u);
    EXPECT_EQ(countPolygons(b, 0xB4B4B4), 0u);

    // Kept aspect: no corner handles.
    f.altHandles = 0;
    f.layoutBits = 0;
    f.keepAspect = 1;
    RecordingSurface k;
    f.Draw(k);
    EXPECT_EQ(countPolygons(k, 0x555555), 4u);

    // Rotate mode: four corners and the round centre handle.
    f.keepAspect = 0;
    f.mode = 1;
    RecordingSurface r;
    f.Draw(r);
    // Rotate mode draws four corner handles and ellipses, among them the round centre handle, and
    // no outline.
    EXPECT_EQ(countPolygons(r, 0x555555), 4u);
    EXPECT_EQ(r.callsOf(Kind::Ellipse).size(), 3u);
    EXPECT_TRUE(r.callsOf(Kind::Polyline).empty());
}

TEST_F(Frame, TheWorkpieceFrameIsALightAreaWithASolidOutline)
{
    CRotateBox f = example();
    f.keepAspect = 2;
    RecordingSurface s;
    f.Draw(s);
    const auto fills = s.callsOf(Kind::FillRect);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].colour, 0xFFE9E9u);
    EXPECT_EQ(fills[0].points, (std::vector<Point>{{100, 180}, {150, 200}}));
    const auto outlines = s.callsOf(Kind::Polyline);
    ASSERT_EQ(outlines.size(), 2u);
    EXPECT_EQ(outlines[0].pen.style, platform::PenStyle::Solid);
    EXPECT_EQ(outlines[0].pen.colour, 0xFF9933u);
    EXPECT_EQ(countPolygons(s, 0x555555), 0u);

    f.keepAspect = 6;
    RecordingSurface c;
    f.Draw(c);
    const auto ellipses = c.callsOf(Kind::Ellipse);
    ASSERT_EQ(ellipses.size(), 1u);
    EXPECT_EQ(ellipses[0].brush.colour, 0xFFE9E9u);
    EXPECT_TRUE(c.callsOf(Kind::FillRect).empty());
}

TEST_F(Frame, BoxTextCellDividers)
{
    CRotateBox f;
    // Three cells start at x 100. A cell of 15 followed by a gap of 5 puts boundary lines at 115
    // and 120, then at 135 and 140.
    f.SetRotatedRectEx(2, 3, 100, 200, 60, 20, 0, 15, 5);
    RecordingSurface s;
    f.DrawFrame(s);
    const auto lines = s.callsOf(Kind::Line);
    // Two boundaries between three cells, each a pair of lines around the gap.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].points, (std::vector<Point>{{115, 200}, {115, 180}}));
    EXPECT_EQ(lines[1].points, (std::vector<Point>{{120, 200}, {120, 180}}));
    EXPECT_EQ(lines[2].points, (std::vector<Point>{{135, 200}, {135, 180}}));
    EXPECT_EQ(lines[3].points, (std::vector<Point>{{140, 200}, {140, 180}}));
    f.drawing = 1; // not while feedback is drawn
    RecordingSurface t;
    f.DrawFrame(t);
    EXPECT_TRUE(t.callsOf(Kind::Line).empty());
}

namespace {

// Appends a frame record built from the record's table.
struct RecordWriter {
    std::vector<uint8_t> bytes;
    void i32(int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    }
    void f64(double v)
    {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        for (int i = 0; i < 8; ++i)
            bytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    }
    void point(const CDoublePoint& p)
    {
        f64(p.x);
        f64(p.y);
    }
};

// The record order is: handle points as int pairs, then the current, shown and base corners, then
// the band and shown band, then the scalar fields. Reordering Serialize breaks the comparison.
std::vector<uint8_t> recordFromTable(const CRotateBox& f)
{
    RecordWriter w;
    for (const CDragBox& h : f.handles)
        for (const Point& p : h.points) {
            w.i32(p.x);
            w.i32(p.y);
        }
    for (size_t i = 0; i < 4; ++i) {
        w.point(f.corners[i]);
        w.point(f.shownCorners[i]);
        w.point(f.baseCorners[i]);
    }
    for (size_t i = 0; i < 36; ++i) {
        w.point(f.band[i]);
        w.point(f.shownBand[i]);
    }
    w.i32(f.shownPoint.x);
    w.i32(f.shownPoint.y);
    w.i32(f.feedbackShown);
    w.i32(f.windowRect.left);
    w.i32(f.windowRect.top);
    w.i32(f.windowRect.right);
    w.i32(f.windowRect.bottom);
    w.f64(f.angle);
    w.f64(f.lastRotation);
    w.i32(f.centre.x);
    w.i32(f.centre.y);
    w.i32(f.handleSize);
    w.i32(f.keepAspect);
    for (double v : {f.endAngle, f.radius, f.centreX, f.centreY, f.width, f.height, f.aspectWH, f.aspectHW})
        w.f64(v);
    w.i32(f.mode);
    w.i32(f.isArc);
    w.i32(f.altHandles);
    return w.bytes;
}

std::vector<uint8_t> store(CRotateBox& f)
{
    platform::Archive ar = platform::Archive::forStoring();
    f.Serialize(ar);
    return ar.bytes();
}

} // namespace

TEST_F(Frame, RecordLayoutAndRoundTrip)
{
    CRotateBox f;
    f.SetRotatedRectEx(1, 4, 100, 200, 50, 20, 0.25, 0, 0);
    f.mode = 1;
    f.keepAspect = 1;
    f.altHandles = 1;
    f.windowRect = platform::Rect{1, 2, 3, 4};
    f.shownPoint = Point{-7, 9};
    f.aspectWH = 2.5;
    f.aspectHW = 0.4;
    const std::vector<uint8_t> bytes = store(f);
    // The 1736 bytes are: 256 for handles, 192 for corners, 1152 for bands, 28 for shown point,
    // flag and window, 16 for two angles, 8 for the centre, 8 for handle size and keepAspect, 64
    // for eight doubles and 12 for three ints.
    EXPECT_EQ(bytes.size(), 1736u);
    EXPECT_EQ(bytes, recordFromTable(f));

    CRotateBox g;
    platform::Archive in = platform::Archive::forLoading(bytes);
    g.Serialize(in);
    EXPECT_TRUE(in.atEnd());
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(g.corners[i], f.corners[i]);
    EXPECT_EQ(g.angle, f.angle);
    EXPECT_EQ(g.mode, 1);
    EXPECT_EQ(g.aspectWH, 2.5);
    EXPECT_EQ(g.windowRect, f.windowRect);
    for (const Point p : {Point{100, 200}, Point{150, 200}, Point{125, 190}, Point{130, 210}, Point{10, 10}})
        EXPECT_EQ(g.HitTest(p), f.HitTest(p)) << p.x << "," << p.y;

    platform::Archive shortIn = platform::Archive::forLoading(std::vector<uint8_t>(bytes.begin(), bytes.end() - 1));
    CRotateBox h;
    EXPECT_THROW(h.Serialize(shortIn), platform::ArchiveError);
}

TEST_F(Frame, AFreshFrameStoresNoStrayBytes)
{
    // Every field of a new frame has a value, so two of them store the same
    // bytes: zeros, the handle size and the neutral aspect.
    CRotateBox a, b;
    const std::vector<uint8_t> ba = store(a);
    EXPECT_EQ(ba, store(b));
    EXPECT_EQ(ba, recordFromTable(CRotateBox()));
    // The offset is the sum of everything before handleSize. All bytes up to it are zero, and its
    // low byte is 14.
    const size_t handleSizeAt = 256 + 192 + 1152 + 8 + 4 + 16 + 8 + 8 + 8;
    EXPECT_EQ(ba[handleSizeAt], 14);
    for (size_t i = 0; i < handleSizeAt; ++i)
        ASSERT_EQ(ba[i], 0) << i;
    CDragBox box;
    platform::Archive ar = platform::Archive::forStoring();
    box.Serialize(ar);
    // A bare handle box stores 32 bytes, so eight of them make the 256 counted above.
    EXPECT_EQ(ar.bytes(), std::vector<uint8_t>(32, 0));
}

TEST_F(Frame, RotateByTurnsTheBaseGeometryOnce)
{
    CRotateBox f = example(); // centre (125, 190)
    // RotateBy turns the base corners about (125, 190) to an absolute angle, so a half turn takes
    // (100, 200) to (150, 180). Repeating the last angle returns 0 unless forced, and angle 0
    // restores the base.
    EXPECT_EQ(f.RotateBy(kPi, 0), 1);
    expectPoint(f.corners[0], 150, 180, "half turn c0");
    expectPoint(f.corners[2], 100, 200, "half turn c2");
    EXPECT_EQ(f.RotateBy(kPi, 0), 0); // the same rotation again: nothing to do
    EXPECT_EQ(f.RotateBy(kPi, 1), 1); // unless forced
    EXPECT_EQ(f.RotateBy(0, 0), 1);
    expectPoint(f.corners[0], 100, 200, "back");

    CRotateBox arc;
    arc.isArc = 1;
    // For an arc, 0.5 - 1 wraps to 2π - 0.5, and the end 1.5 - 1 = 0.5 is lifted a turn so it
    // stays above the start.
    arc.SetArc(300, 300, 0, 20, 0.5, 1.5, 100);
    arc.centre = Point{300, 300};
    arc.baseStart = arc.angle;
    arc.baseEnd = arc.endAngle;
    EXPECT_EQ(arc.RotateBy(-1.0, 0), 1);
    EXPECT_NEAR(arc.angle, kTwoPi - 0.5, 1e-12);
    EXPECT_NEAR(arc.endAngle, kTwoPi + 0.5, 1e-12); // kept above the start
    EXPECT_NEAR(arc.centreX, 300, 1e-9);
}

TEST_F(Frame, CopyGeometryTakesTheOtherFramesShape)
{
    CRotateBox a;
    a.isArc = 1;
    a.aspectWH = 3;
    a.SetArcEx(2, 5, 300, 300, 40, 20, 0.25, 1.25, 90, 12, 3);
    CRotateBox b = example();
    b.mode = 1;
    // CopyGeometry takes the arc flag, aspect, layout bits, character count, radius, gap and band
    // from the other frame, and resets mode to 0.
    b.CopyGeometry(a);
    EXPECT_EQ(b.isArc, 1);
    EXPECT_EQ(b.mode, 0);
    EXPECT_EQ(b.aspectWH, 3);
    EXPECT_EQ(b.layoutBits, 2);
    EXPECT_EQ(b.charCount, 5);
    EXPECT_EQ(b.radius, 90);
    EXPECT_EQ(b.cellGap, 3);
    for (size_t i = 0; i < 36; ++i)
        EXPECT_EQ(b.band[i], a.band[i]);

    CRotateBox r;
    r.SetRotatedRectEx(1, 3, 100, 200, 50, 20, 0.3, 0, 0);
    CRotateBox c;
    c.CopyGeometry(r);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(c.corners[i], r.corners[i]);
    EXPECT_EQ(c.angle, 0.3);
    // The centre handle sits in the middle, its world place follows the mapping.
    EXPECT_EQ(c.centre, (Point{TruncToInt(c.GetCenter().x), TruncToInt(c.GetCenter().y)}));
    EXPECT_DOUBLE_EQ(c.centreWorld.x, theDisplay.ToWorldX(c.centre.x));
    EXPECT_DOUBLE_EQ(c.centreWorld.y, theDisplay.ToWorldY(c.centre.y));
}
