#include "model/CMMDisplay.h"
#include "model/PlaneGeometry.h"
#include "platform/RecordingSurface.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>

using platform::Point;
using platform::RecordingSurface;
using Kind = platform::RecordingSurface::Kind;

namespace {

class Display : public ::testing::Test {
protected:
    void SetUp() override { theDisplay = CMMDisplay(); }
    void TearDown() override { theDisplay = CMMDisplay(); }
    CMMDisplay& d = theDisplay;

    bool allFinite() const
    {
        for (double v : {d.x0, d.y0, d.width, d.height, d.clientWidth, d.clientHeight, d.scale})
            if (!std::isfinite(v))
                return false;
        return true;
    }
    double centreX() const { return d.x0 + d.width / 2; }
    double centreY() const { return d.y0 + d.height / 2; }
};

} // namespace

TEST_F(Display, StartsWithItsInitialValues)
{
    EXPECT_EQ(d.x0, -50);
    EXPECT_EQ(d.y0, -50);
    EXPECT_EQ(d.width, 500);
    EXPECT_EQ(d.height, 0);
    EXPECT_EQ(d.scale, 0);
    EXPECT_EQ(d.fitMargin, 1.05);
    EXPECT_EQ(d.gridX, 50);
    EXPECT_EQ(d.gridY, 50);
    EXPECT_EQ(d.snap, 0);
}

TEST_F(Display, SetClientSizeAndTheMapping)
{
    d.SetClientSize(1000, 800);
    EXPECT_EQ(d.scale, 2);
    EXPECT_EQ(d.height, 400);
    EXPECT_EQ(d.ToDeviceX(0), 100);
    EXPECT_EQ(d.ToDeviceY(0), 700);
    EXPECT_EQ(d.ToWorldX(100), 0);
    EXPECT_EQ(d.ToWorldY(700), 0);
    // A zero client width keeps the scale.
    d.SetClientSize(0, 600);
    EXPECT_EQ(d.scale, 2);
    EXPECT_EQ(d.height, 300);
    d.clientWidth = 640.7;
    d.clientHeight = 480.9;
    d.RecalcFromClient();
    EXPECT_EQ(d.clientWidth, 640);
    EXPECT_EQ(d.clientHeight, 480);
    EXPECT_EQ(d.scale, 640.0 / 500);
}

TEST_F(Display, NoSizeBeforeTheFirstReportPutsNoInfinityIntoTheMapping)
{
    // The scale is still 0: neither a client width of 0 nor a visible width of
    // 0 may divide by it.
    d.SetClientSize(0, 600);
    EXPECT_TRUE(allFinite());
    EXPECT_EQ(d.height, 0);
    d.width = 0;
    d.SetClientSize(800, 600);
    EXPECT_TRUE(allFinite());
    d.ZoomInAt(10, 10);
    d.ZoomOutAt(10, 10);
    platform::Rect r{0, 0, 10, 10};
    d.ZoomToRect(r);
    EXPECT_TRUE(allFinite());
}

TEST_F(Display, ZoomingAboutTheCentre)
{
    d.SetClientSize(1000, 800);
    const double cx = centreX(), cy = centreY();
    struct Step {
        void (*zoom)(CMMDisplay&);
        double width;
    } steps[] = {
        {[](CMMDisplay& m) { m.ZoomOut(); }, 625},
        {[](CMMDisplay& m) { m.ZoomPercent(20); }, 500},
        {[](CMMDisplay& m) { m.ZoomIn(); }, 375},
        {[](CMMDisplay& m) { m.ZoomPercent(25); }, 281.25},
    };
    for (const Step& s : steps) {
        s.zoom(d);
        EXPECT_DOUBLE_EQ(d.width, s.width);
        EXPECT_DOUBLE_EQ(d.scale, d.clientWidth / d.width);
        EXPECT_DOUBLE_EQ(d.height, d.clientHeight / d.scale);
        EXPECT_NEAR(centreX(), cx, 1e-9);
        EXPECT_NEAR(centreY(), cy, 1e-9);
    }
}

TEST_F(Display, ZoomAtAPointKeepsTheWorldPointUnderIt)
{
    d.SetClientSize(1000, 800);
    const Point pixels[] = {{0, 0}, {250, 130}, {999, 799}, {500, 400}};
    for (const Point& p : pixels) {
        const double wx = d.ToWorldX(p.x), wy = d.ToWorldY(p.y);
        d.ZoomInAt(p.x, p.y);
        EXPECT_NEAR(d.ToWorldX(p.x), wx, 1e-9);
        EXPECT_NEAR(d.ToWorldY(p.y), wy, 1e-9);
        d.ZoomOutAt(p.x, p.y);
        EXPECT_NEAR(d.ToWorldX(p.x), wx, 1e-9);
        EXPECT_NEAR(d.ToWorldY(p.y), wy, 1e-9);
    }
}

TEST_F(Display, ZoomingInStopsBeyondTheLargestScaleAndOutBelowTheSmallest)
{
    d.SetClientSize(1000, 800);
    d.width = 1e-28;
    d.RecalcFromClient();
    ASSERT_GT(d.scale, CMMDisplay::kMaxScale);
    const CMMDisplay before = d;
    d.ZoomPercent(20);
    d.ZoomIn();
    d.ZoomInAt(3, 4);
    platform::Rect r{10, 10, 200, 100};
    d.ZoomToRect(r);
    EXPECT_EQ(d.width, before.width);
    EXPECT_EQ(d.x0, before.x0);
    EXPECT_EQ(d.y0, before.y0);
    d.ZoomOut();
    EXPECT_GT(d.width, before.width);

    // Without a floor, zooming out would run the width to infinity.
    CMMDisplay fresh;
    d = fresh;
    d.SetClientSize(1000, 800);
    for (int i = 0; i < 5000; ++i) {
        d.ZoomOut();
        d.ZoomOutAt(500, 400);
    }
    EXPECT_TRUE(allFinite());
    EXPECT_GT(d.scale, 0);
}

TEST_F(Display, ZoomToRect)
{
    d.SetClientSize(1000, 800);
    platform::Rect r{300, 500, 100, 300}; // given the wrong way round
    d.ZoomToRect(r);
    EXPECT_EQ(r, (platform::Rect{100, 300, 300, 500}));
    EXPECT_DOUBLE_EQ(d.x0, 0);
    EXPECT_DOUBLE_EQ(d.y0, 100);
    EXPECT_DOUBLE_EQ(d.width, 100);
    EXPECT_DOUBLE_EQ(d.scale, 10);
    platform::Rect flat{40, 10, 40, 90};
    d.ZoomToRect(flat);
    EXPECT_DOUBLE_EQ(d.width, 100);
}

TEST_F(Display, ZoomToBoxFitsAndCentres)
{
    d.SetClientSize(1000, 800);
    d.ZoomToBox(0, 0, 100, 10); // wide: the width decides
    EXPECT_DOUBLE_EQ(d.width, 105);
    EXPECT_NEAR(centreX(), 50, 1e-9);
    EXPECT_NEAR(centreY(), 5, 1e-9);
    EXPECT_DOUBLE_EQ(d.scale, 1000 / 105.0);

    d.ZoomToBox(0, 0, 10, 100); // tall: the height decides
    EXPECT_DOUBLE_EQ(d.height, 105);
    EXPECT_DOUBLE_EQ(d.scale, 800 / 105.0);
    EXPECT_DOUBLE_EQ(d.width, 1000 / d.scale);
    EXPECT_NEAR(centreX(), 5, 1e-9);
    EXPECT_NEAR(centreY(), 50, 1e-9);
}

TEST_F(Display, ZoomToBoxWithoutExtentDoesNoHarm)
{
    d.SetClientSize(1000, 800);
    const CMMDisplay before = d;
    d.ZoomToBox(5, 5, 5, 5); // a point: nothing to fit
    EXPECT_EQ(d.width, before.width);
    EXPECT_EQ(d.scale, before.scale);
    d.ZoomToBox(10, 0, 10, 100); // a vertical line: its height decides
    EXPECT_TRUE(allFinite());
    EXPECT_DOUBLE_EQ(d.height, 105);
    EXPECT_NEAR(centreX(), 10, 1e-9);
    d.ZoomToBox(0, 3, 100, 3); // a horizontal line: its width decides
    EXPECT_TRUE(allFinite());
    EXPECT_DOUBLE_EQ(d.width, 105);
    EXPECT_NEAR(centreY(), 3, 1e-9);

    CMMDisplay empty; // no client area yet
    d = empty;
    d.ZoomToBox(0, 0, 100, 10);
    EXPECT_TRUE(allFinite());
}

TEST_F(Display, Snapping)
{
    d.SetClientSize(1000, 800);
    struct Case {
        double x, y, wx, wy;
    } cases[] = {{24.9, -25, 0, -50}, {25, 74.9, 50, 50}, {-24.9, 124.9, 0, 100}, {-25, 0, -50, 0}};
    for (const Case& c : cases) {
        double x = c.x, y = c.y;
        d.snap = 0;
        d.SnapToGrid(x, y);
        EXPECT_EQ(x, c.x);
        d.snap = 1;
        d.SnapToGrid(x, y);
        EXPECT_EQ(x, c.wx);
        EXPECT_EQ(y, c.wy);
    }
    int32_t px = 160, py = 640; // world (30, 30) -> grid (50, 50) -> pixel (200, 600)
    d.SnapDevicePoint(px, py);
    EXPECT_EQ(px, 200);
    EXPECT_EQ(py, 600);
    double dx = 160.4, dy = 640.2;
    d.SnapDevicePointD(dx, dy);
    EXPECT_DOUBLE_EQ(dx, 200);
    EXPECT_DOUBLE_EQ(dy, 600);

    // A fine grid: the grid point is the number the fields write, not the
    // product of step and count with its last bits.
    struct Fine {
        double step, x, y, wx, wy;
    } fine[] = {{0.2, 77.61, 46.79, 77.6, 46.8}, {0.2, -65.59, 13.85, -65.6, 13.8},
                {0.1, 0.31, 2.99, 0.3, 3.0},     {0.3, 0.95, -0.65, 0.9, -0.6}};
    for (const Fine& c : fine) {
        d.gridX = d.gridY = c.step;
        double x = c.x, y = c.y;
        d.SnapToGrid(x, y);
        EXPECT_EQ(x, c.wx) << c.step;
        EXPECT_EQ(y, c.wy) << c.step;
    }

    // A grid step of 0 or below has no grid points: the coordinate stays.
    d.gridX = 0;
    d.gridY = -5;
    double x = 12.3, y = 4.5;
    d.SnapToGrid(x, y);
    EXPECT_EQ(x, 12.3);
    EXPECT_EQ(y, 4.5);
}

TEST_F(Display, ClippedLinesEndOnTheWindowEdge)
{
    d.SetClientSize(1000, 800); // window [-50, 450] x [-50, 350], scale 2
    struct Case {
        const char* what;
        double x1, y1, x2, y2;
        bool drawn;
        Point from, to;
    } cases[] = {
        {"inside", 0, 0, 100, 50, true, {100, 700}, {300, 600}},
        {"to far right", 0, 0, 10000, 0, true, {100, 700}, {1000, 700}},
        {"to far left", 0, 0, -10000, 0, true, {100, 700}, {0, 700}},
        {"to far up", 0, 0, 0, 10000, true, {100, 700}, {100, 0}},
        {"from far below", 0, -10000, 0, 0, true, {100, 800}, {100, 700}},
        {"through both sides", -1000, 100, 1000, 100, true, {0, 500}, {1000, 500}},
        {"both left", -100, 0, -60, 300, false, {}, {}},
        {"past a corner", -100, 300, 0, 420, false, {}, {}},
    };
    for (const Case& c : cases) {
        RecordingSurface s;
        d.DrawLine(s, c.x1, c.y1, c.x2, c.y2);
        const auto lines = s.callsOf(Kind::Line);
        if (!c.drawn) {
            EXPECT_TRUE(s.calls().empty()) << c.what;
            continue;
        }
        ASSERT_EQ(lines.size(), 1u) << c.what;
        EXPECT_EQ(lines[0].points[0], c.from) << c.what;
        EXPECT_EQ(lines[0].points[1], c.to) << c.what;
        // The end pixel is set as well.
        const auto pixels = s.callsOf(Kind::Pixel);
        ASSERT_EQ(pixels.size(), 1u) << c.what;
        EXPECT_EQ(pixels[0].points[0], c.to) << c.what;
    }
}

namespace {

std::vector<Point> arcPoints(double r, double a, double b)
{
    RecordingSurface s;
    theDisplay.DrawArcPolyline(s, 0, 0, r, a, b);
    const auto polys = s.callsOf(Kind::Polyline);
    return polys.empty() ? std::vector<Point>{} : polys[0].points;
}

} // namespace

TEST_F(Display, ArcStepsAndThePointLimit)
{
    d.SetClientSize(1000, 800);
    d.width = 1000;
    d.x0 = -500;
    d.y0 = -400;
    d.RecalcFromClient(); // scale 1, origin in the middle
    ASSERT_EQ(d.scale, 1);
    struct Case {
        double radius, a, b;
        size_t points;
        double step;
    } cases[] = {
        {10, 0, 1.0, 6, 0.2},                     // small circle: 2 px of arc per step
        {1000, 0, 1.0, 21, 0.05},                 // large circle: 50 px per step
        {100, 0, 1.0, 13, 0.08726638888888888},   // in between: 5 degrees
        {1000, 0, 3.7, 75, 0.05},                 // 74 steps fit
        {1000, 0, 5.0, 76, 0.05},                 // longer: cut short and closed by a chord
        {10, 1, 1, 2, 0.2},                       // no sweep: two equal points
    };
    for (const Case& c : cases) {
        const auto pts = arcPoints(c.radius, c.a, c.b);
        EXPECT_EQ(pts.size(), c.points) << c.radius << " " << c.b;
        ASSERT_GE(pts.size(), 2u);
        auto at = [&](double t) {
            return Point{RoundToInt(500 + c.radius * std::cos(t)), RoundToInt(400 - c.radius * std::sin(t))};
        };
        EXPECT_EQ(pts.front(), at(c.a));
        EXPECT_EQ(pts.back(), at(c.b));
        EXPECT_EQ(pts[1], pts.size() == 2 ? at(c.b) : at(c.a + c.step));
        if (pts.size() == 76) {
            EXPECT_EQ(pts[74], at(c.a + 74 * c.step)); // the chord starts here
        }
    }
    // An end angle below the start goes once round.
    const auto wrapped = arcPoints(10, 6.0, 0.5);
    EXPECT_EQ(wrapped.front(), (Point{RoundToInt(500 + 10 * std::cos(6.0)), RoundToInt(400 - 10 * std::sin(6.0))}));
    EXPECT_GT(wrapped.size(), 4u);
}

TEST_F(Display, ClippedArcsDrawExactlyTheirVisiblePart)
{
    d.SetClientSize(1000, 800);
    d.x0 = 0;
    d.y0 = 0;
    d.RecalcFromClient(); // window [0, 500] x [0, 400], scale 2
    // A circle of radius 20 about (490, 200) crosses the right edge at +-60 degrees.
    RecordingSurface ccw;
    d.DrawArcCcw(ccw, 490, 180, 490, 200, 490, 220); // from 270 degrees through 0 to 90
    const auto pieces = ccw.callsOf(Kind::Polyline);
    ASSERT_EQ(pieces.size(), 2u);
    const double edgeY = 20 * std::sin(kPi / 3);
    EXPECT_EQ(pieces[0].points.back(), (Point{1000, RoundToInt(800 - 2 * (200 - edgeY))}));
    EXPECT_EQ(pieces[1].points.front(), (Point{1000, RoundToInt(800 - 2 * (200 + edgeY))}));
    for (const auto& piece : pieces)
        for (const Point& p : piece.points)
            EXPECT_LE(p.x, 1000);

    // The same arc clockwise from its other end draws the same pieces.
    RecordingSurface cw;
    d.DrawArcCw(cw, 490, 220, 490, 200, 490, 180);
    const auto cwPieces = cw.callsOf(Kind::Polyline);
    ASSERT_EQ(cwPieces.size(), 2u);
    EXPECT_EQ(cwPieces[0].points, pieces[0].points);
    EXPECT_EQ(cwPieces[1].points, pieces[1].points);

    // From inside to outside, clockwise: only the part up to the edge.
    RecordingSurface out;
    d.DrawArcCw(out, 490, 220, 490, 200, 510, 200); // from 90 degrees clockwise to 0
    const auto part = out.callsOf(Kind::Polyline);
    ASSERT_EQ(part.size(), 1u);
    EXPECT_EQ(part[0].points.front(), (Point{1000, RoundToInt(800 - 2 * (200 + edgeY))}));
    EXPECT_EQ(part[0].points.back(), (Point{980, 360}));

    // A circle wholly outside draws nothing; one wholly inside is not clipped.
    RecordingSurface none, whole;
    d.DrawArc(none, 620, 200, 600, 200, 0, 1);
    EXPECT_TRUE(none.calls().empty());
    d.DrawArc(whole, 260, 200, 250, 200, 0, kTwoPi);
    EXPECT_EQ(whole.callsOf(Kind::Polyline).size(), 1u);
}

TEST_F(Display, AxesTicksEveryTenWorldUnits)
{
    d.SetClientSize(200, 100);
    d.width = 200;
    d.RecalcFromClient(); // scale 1; the origin at pixel (50, 50)
    RecordingSurface s;
    d.DrawAxes(s);
    const auto lines = s.callsOf(Kind::Line);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].points, (std::vector<Point>{{0, 50}, {200, 50}}));
    // X ticks: first pass 50, 40, ..., 0; second pass 50, 60, ..., 200.
    struct Tick {
        size_t index;
        int32_t x, length;
    } ticks[] = {{1, 50, 7}, {2, 40, 3}, {6, 0, 5}, {7, 50, 7}, {12, 100, 5}, {17, 150, 7}, {22, 200, 5}};
    for (const Tick& t : ticks)
        EXPECT_EQ(lines[t.index].points, (std::vector<Point>{{t.x, 50 - t.length}, {t.x, 50 + t.length}}))
            << t.index;
    // Then the Y axis and its ticks.
    EXPECT_EQ(lines[23].points, (std::vector<Point>{{50, 0}, {50, 100}}));
    EXPECT_EQ(lines[24].points, (std::vector<Point>{{43, 50}, {57, 50}}));
    EXPECT_EQ(lines[25].points, (std::vector<Point>{{47, 40}, {53, 40}}));
    EXPECT_EQ(lines.size(), 23u + 1 + 6 + 6);
}

TEST_F(Display, GridLinesAndBadGridSteps)
{
    d.SetClientSize(200, 100);
    d.width = 200;
    d.gridX = 30;
    d.gridY = 40;
    d.RecalcFromClient(); // scale 1, x0 = y0 = -50
    RecordingSurface s;
    d.DrawGrid(s);
    const auto lines = s.callsOf(Kind::Line);
    // Vertical lines at world -60, -30, 0, ... -> pixels -10, 20, 50, ..., 170; then horizontal ones.
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines[0].points, (std::vector<Point>{{-10, 0}, {-10, 100}}));
    EXPECT_EQ(lines[1].points, (std::vector<Point>{{20, 0}, {20, 100}}));
    EXPECT_EQ(lines[6].points, (std::vector<Point>{{170, 0}, {170, 100}}));
    // Horizontal lines from the one nearest the top edge: world 40 -> pixel 10, then 50, 90.
    EXPECT_EQ(lines[7].points, (std::vector<Point>{{0, 10}, {200, 10}}));
    EXPECT_EQ(lines.size(), 10u);

    const auto start = std::chrono::steady_clock::now();
    for (double g : {0.0, -10.0, 1e-300, std::nan("")}) {
        d.gridX = d.gridY = g;
        RecordingSurface t;
        d.DrawGrid(t); // ends, and draws at most one line per pixel
        EXPECT_LE(t.calls().size(), 400u) << g;
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST_F(Display, RecordIsEightDoublesAndKeepsGridAndSnap)
{
    d.x0 = 1;
    d.y0 = 2;
    d.width = 3;
    d.height = 4;
    d.clientWidth = 5;
    d.clientHeight = 6;
    d.scale = 7;
    d.fitMargin = 8;
    d.gridX = 11;
    d.snap = 1;
    platform::Archive out = platform::Archive::forStoring();
    d.Serialize(out);
    // Written from the layout: each value as a little-endian IEEE double.
    std::vector<uint8_t> want;
    for (double v : {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0}) {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        for (int i = 0; i < 8; ++i)
            want.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    }
    EXPECT_EQ(out.bytes(), want);
    EXPECT_EQ(want[6], 0xF0); // 1.0 = 0x3FF0000000000000
    EXPECT_EQ(want[7], 0x3F);

    CMMDisplay loaded;
    loaded.gridX = 25;
    loaded.snap = 0;
    platform::Archive in = platform::Archive::forLoading(want);
    loaded.Serialize(in);
    EXPECT_EQ(loaded.x0, 1);
    EXPECT_EQ(loaded.fitMargin, 8);
    EXPECT_EQ(loaded.gridX, 25);
    EXPECT_EQ(loaded.snap, 0);

    // A short record is an archive error.
    platform::Archive shortIn = platform::Archive::forLoading(std::vector<uint8_t>(want.begin(), want.begin() + 60));
    EXPECT_THROW(loaded.Serialize(shortIn), platform::ArchiveError);
    // A scale that is not a number (left by a zoom gone too far) brings back
    // the start-up view; the client size applied afterwards makes it usable.
    std::vector<uint8_t> nan = want;
    nan[6 * 8 + 6] = 0xF8;
    nan[6 * 8 + 7] = 0x7F;
    platform::Archive nanIn = platform::Archive::forLoading(nan);
    CMMDisplay reset;
    reset.x0 = 99;
    reset.gridX = 10;
    reset.Serialize(nanIn);
    EXPECT_TRUE(nanIn.atEnd());
    EXPECT_EQ(reset.x0, -50);
    EXPECT_EQ(reset.width, 500);
    EXPECT_EQ(reset.scale, 0);
    EXPECT_EQ(reset.gridX, 10);
    reset.SetClientSize(1000, 800);
    EXPECT_EQ(reset.scale, 2);
}
