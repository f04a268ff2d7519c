/*
 * Tests how CRotateBox follows a scripted drag. Each case builds a frame, queues moves, a button
 * release or a cancel event on a FrameTestView's event source, and calls Track or TrackRotate. It
 * then checks the returned flag, the frame's corners, centre and band, the raster pixels, and the
 * capture and acquire counts. The Tracking fixture resets the shared global theDisplay before and
 * after every test, so client size and snap settings cannot leak between tests. frame() supplies
 * the standard 50 by 20 frame and expectCorners compares all four corners within a tolerance.
 */
#include "FrameTestView.h"

#include "model/CMMDisplay.h"
#include "model/CRotateBox.h"
#include "model/PlaneGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

using platform::LoopEvent;
using platform::LoopEventKind;
using platform::Point;

namespace {

// Every test reads the global theDisplay, so the fixture gives each one a fresh display with a
// 1000 by 800 client area and puts back a default one afterwards.
class Tracking : public ::testing::Test {
protected:
    void SetUp() override
    {
        theDisplay = CMMDisplay();
        theDisplay.SetClientSize(1000, 800);
    }
    void TearDown() override { theDisplay = CMMDisplay(); }

    // The frame of the worked example, stretched text: corners (100, 200),
    // (150, 200), (150, 180), (100, 180).
    static CRotateBox frame(int32_t bits = 1)
    {
        CRotateBox f;
        // bits defaults to 1; the aspect test passes 4 or 8 instead, and the minimum-width test
        // builds its own frame.
        f.SetRotatedRectEx(bits, 0, 100, 200, 50, 20, 0, 0, 0);
        return f;
    }
};

// Four (x, y) pairs in the order the frame stores its corners; for frame() that is corner 0 at
// (100, 200) through corner 3 at (100, 180).
struct Corners {
    double c[4][2];
};

// Checks x and y of each corner separately and tags a failure with the case label and corner
// index. The default 1e-9 suits exact moves; the rotation and snapping tests pass looser
// tolerances.
void expectCorners(const CRotateBox& f, const Corners& want, const std::string& what, double tolerance = 1e-9)
{
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(f.corners[i].x, want.c[i][0], tolerance) << what << " corner " << i;
        EXPECT_NEAR(f.corners[i].y, want.c[i][1], tolerance) << what << " corner " << i;
    }
}

} // namespace

// Each row drags one handle code once. For example, code 1 is the middle of the y = 200 side, and
// moving it to y = 210 moves corners 0 and 1 there while the far side stays. Code 9 is the inside,
// where (125, 190) to (135, 185) shifts every corner by (10, -5).
TEST_F(Tracking, ADragThroughEveryHandle)
{
    struct Case {
        int32_t code;
        Point from, to;
        Corners want;
    } cases[] = {
        {1, {125, 200}, {125, 210}, {{{100, 210}, {150, 210}, {150, 180}, {100, 180}}}},
        {2, {150, 190}, {170, 190}, {{{100, 200}, {170, 200}, {170, 180}, {100, 180}}}},
        {3, {125, 180}, {125, 170}, {{{100, 200}, {150, 200}, {150, 170}, {100, 170}}}},
        {4, {100, 190}, {90, 190}, {{{90, 200}, {150, 200}, {150, 180}, {90, 180}}}},
        {5, {100, 200}, {90, 205}, {{{90, 205}, {150, 205}, {150, 180}, {90, 180}}}},
        {6, {150, 200}, {160, 210}, {{{100, 210}, {160, 210}, {160, 180}, {100, 180}}}},
        {7, {150, 180}, {170, 170}, {{{100, 200}, {170, 200}, {170, 170}, {100, 170}}}},
        {8, {100, 180}, {80, 170}, {{{80, 200}, {150, 200}, {150, 170}, {80, 170}}}},
        {9, {125, 190}, {135, 185}, {{{110, 195}, {160, 195}, {160, 175}, {110, 175}}}},
    };
    for (const Case& c : cases) {
        CRotateBox f = frame();
        // Precondition: the start point must hit the handle the row is about, or the drag would
        // exercise a different case.
        ASSERT_EQ(f.HitTest(c.from), c.code);
        FrameTestView view(400, 300);
        // One move to the target and a release there; that is enough for Track to apply the change
        // and return 1.
        view.source.move(c.to.x, c.to.y).leftUp(c.to.x, c.to.y);
        Point start = c.from;
        EXPECT_EQ(f.Track(view, start), 1) << c.code;
        expectCorners(f, c.want, "code " + std::to_string(c.code));
        // After a completed drag the feedback is no longer shown, mouse capture is released, and
        // every acquire of the view is matched by a release.
        EXPECT_EQ(f.feedbackShown, 0);
        EXPECT_FALSE(view.source.captured());
        EXPECT_EQ(view.acquired, view.released);
        // The rebuilt handles follow the new geometry.
        const CDoublePoint mid((c.want.c[1][0] + c.want.c[2][0]) / 2, (c.want.c[1][1] + c.want.c[2][1]) / 2);
        // The midpoint of corners 1 and 2 is the middle of the right side; one pixel left of it
        // must hit code 2. For the code 2 row that is (170, 190), tested at (169, 190).
        EXPECT_EQ(f.HitTest(Point{TruncToInt(mid.x) - 1, TruncToInt(mid.y)}), 2) << c.code;
    }
}

TEST_F(Tracking, AClickWithoutMovingChangesNothing)
{
    for (Point p : {Point{150, 190}, Point{125, 190}, Point{100, 200}}) {
        CRotateBox f = frame();
        const CRotateBox before = f;
        FrameTestView view(400, 300);
        const std::vector<platform::ColorRef> image = view.raster.pixels();
        // Two moves and a release all at the start point: Track returns 0 and neither the corners
        // nor any pixel change.
        view.source.move(p.x, p.y).move(p.x, p.y).leftUp(p.x, p.y);
        Point start = p;
        EXPECT_EQ(f.Track(view, start), 0);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(f.corners[i], before.corners[i]);
        EXPECT_EQ(view.raster.pixels(), image);
    }
    // Nothing under the point: no loop at all.
    CRotateBox f = frame();
    FrameTestView view(400, 300);
    // (300, 300) hits no handle, so Track returns 0 without acquiring the view or capturing the
    // mouse.
    Point away{300, 300};
    EXPECT_EQ(f.Track(view, away), 0);
    EXPECT_EQ(view.acquired, 0);
    EXPECT_EQ(view.source.captureCount(), 0);
}

TEST_F(Tracking, MovesToTheSamePointDrawNothing)
{
    CRotateBox f = frame();
    FrameTestView view(400, 300);
    view.record = true;
    size_t callsAfterFirstMove = 0;
    view.source.move(160, 190).move(160, 190).move(160, 190).leftUp(160, 190);
    // Runs as each event is consumed. The number of recorded calls taken at the second event must
    // be the same at the fourth, so the repeated moves to (160, 190) issue no drawing.
    view.source.onNext = [&](const LoopEvent&) {
        if (view.source.consumed() == 2)
            callsAfterFirstMove = view.recording.calls().size();
        if (view.source.consumed() == 4) {
            EXPECT_EQ(view.recording.calls().size(), callsAfterFirstMove);
        }
    };
    Point start{150, 190};
    EXPECT_EQ(f.Track(view, start), 1);
}

TEST_F(Tracking, InvertedFeedbackLeavesTheImageAsItWas)
{
    CRotateBox f = frame();
    FrameTestView view(400, 300);
    // Something on screen already: the frame drawn normally.
    f.Draw(view.raster);
    const std::vector<platform::ColorRef> image = view.raster.pixels();
    // Shown and erased by hand.
    f.ShowFeedback(view.raster, Point{130, 190}, 1);
    EXPECT_NE(view.raster.pixels(), image);
    f.EraseFeedback(view.raster, 1);
    EXPECT_EQ(view.raster.pixels(), image);

    // During a drag the feedback moves; when the loop ends the screen is as before.
    int differing = 0;
    view.source.move(160, 190).move(175, 190).move(190, 192).leftUp(190, 192);
    // Counts the events at which the raster differs from the starting image; with three distinct
    // moves, at least three must see feedback on screen.
    view.source.onNext = [&](const LoopEvent&) {
        if (view.raster.pixels() != image)
            ++differing;
    };
    Point start{150, 190};
    EXPECT_EQ(f.Track(view, start), 1);
    EXPECT_GE(differing, 3);
    EXPECT_EQ(view.raster.pixels(), image);
}

TEST_F(Tracking, ArcBoxTextFeedbackIsErasedWhereItWasDrawn)
{
    // The cell dividers of a box text on an arc follow the band's angles: the
    // erase draws them where they were shown, not where the band is now.
    CRotateBox f;
    f.isArc = 1;
    f.SetArcEx(2, 4, 200, 150, 0, 20, 0.2, 1.6, 80, 15, 5);
    FrameTestView view(400, 300);
    const std::vector<platform::ColorRef> image = view.raster.pixels();
    // The feedback is shown for the band as first set. Angle and radius then change and the band
    // is rebuilt before the erase, which must still clear exactly what was shown.
    f.ShowFeedback(view.raster, Point{}, 0);
    f.angle = 0.6;
    f.radius = 60;
    f.BuildBand();
    f.EraseFeedback(view.raster, 0);
    EXPECT_EQ(view.raster.pixels(), image);
}

TEST_F(Tracking, EscCaptureLossModalWindowAndQuitRestoreTheFrame)
{
    for (LoopEventKind cancel : {LoopEventKind::Escape, LoopEventKind::CaptureLost, LoopEventKind::ModalOpened,
                                 LoopEventKind::Quit}) {
        CRotateBox f = frame();
        const CRotateBox before = f;
        FrameTestView view(400, 300);
        const std::vector<platform::ColorRef> image = view.raster.pixels();
        // Two moves and then the cancel event. Every kind must return 0, restore the corners and
        // the pixels, and release capture.
        view.source.move(170, 190).move(180, 195).add(LoopEvent{cancel});
        Point start{150, 190};
        EXPECT_EQ(f.Track(view, start), 0);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(f.corners[i], before.corners[i]);
        EXPECT_EQ(view.raster.pixels(), image);
        EXPECT_FALSE(view.source.captured());
    }
    // A script that simply runs out (the view went away) ends the same way.
    CRotateBox f = frame();
    FrameTestView view(400, 300);
    // A single move with no release: the source runs dry, and Track returns 0 with the original
    // corners.
    view.source.move(170, 190);
    Point start{150, 190};
    EXPECT_EQ(f.Track(view, start), 0);
    expectCorners(f, {{{100, 200}, {150, 200}, {150, 180}, {100, 180}}}, "ran out");
}

TEST_F(Tracking, EscAfterMovingTheCentreKeepsTheCentre)
{
    CRotateBox f = frame();
    // Mode 1 exposes the centre handle, so the middle (125, 190) hits code 10 rather than the move
    // code 9.
    f.mode = 1;
    ASSERT_EQ(f.HitTest({125, 190}), 10);
    FrameTestView view(400, 300);
    view.source.move(140, 170).escape();
    Point start{125, 190};
    EXPECT_EQ(f.Track(view, start), 0);
    // Esc keeps a moved centre: it stays at (140, 170) with customCentre set, while the corners
    // stay as they were.
    EXPECT_EQ(f.centre, (Point{140, 170}));
    EXPECT_EQ(f.customCentre, 1);
    EXPECT_EQ(view.cursors.front(), model::FrameCursor::SizeAll);
    expectCorners(f, {{{100, 200}, {150, 200}, {150, 180}, {100, 180}}}, "centre drag");
}

// A modal window is no choice of the user's: a moved centre handle goes back,
// drawn where it was.
TEST_F(Tracking, AModalWindowAfterMovingTheCentrePutsItBack)
{
    CRotateBox f = frame();
    f.mode = 1;
    const CRotateBox before = f;
    FrameTestView view(400, 300);
    const std::vector<platform::ColorRef> image = view.raster.pixels();
    // Unlike Esc, a modal window puts centre, customCentre, centreWorld and the handle's points
    // back, and the handle again hits at the start point.
    view.source.move(140, 170).move(150, 160).add(LoopEvent{LoopEventKind::ModalOpened});
    Point start{125, 190};
    EXPECT_EQ(f.Track(view, start), 0);
    EXPECT_EQ(f.centre, before.centre);
    EXPECT_EQ(f.customCentre, before.customCentre);
    EXPECT_EQ(f.centreWorld.x, before.centreWorld.x);
    EXPECT_EQ(f.centreWorld.y, before.centreWorld.y);
    EXPECT_EQ(f.centreHandle.points, before.centreHandle.points);
    EXPECT_TRUE(f.centreHandle.HitTest(start));
    EXPECT_EQ(view.raster.pixels(), image);
}

TEST_F(Tracking, LoopMessagesAreSwallowedOrPassedOn)
{
    CRotateBox f = frame();
    FrameTestView view(400, 300);
    // Right-button and left-button events are swallowed. Wheel, Other and the mouse move reach
    // dispatched in arrival order, and the final release ends the loop.
    view.source.add(LoopEvent{LoopEventKind::RightButtonDown, 1, 1})
        .add(LoopEvent{LoopEventKind::RightButtonUp, 1, 1})
        .add(LoopEvent{LoopEventKind::LeftButtonDown, 1, 1})
        .add(LoopEvent{LoopEventKind::Wheel, 5, 5, 120})
        .add(LoopEvent{LoopEventKind::Other, 0, 0, 0, 65})
        .move(160, 190)
        .leftUp(160, 190);
    Point start{150, 190};
    EXPECT_EQ(f.Track(view, start), 1);
    const auto& passed = view.source.dispatched();
    ASSERT_EQ(passed.size(), 3u);
    EXPECT_EQ(passed[0].kind, LoopEventKind::Wheel);
    EXPECT_EQ(passed[1].kind, LoopEventKind::Other);
    EXPECT_EQ(passed[2].kind, LoopEventKind::MouseMove);
}

TEST_F(Tracking, NoSideTurnsInsideOut)
{
    struct Case {
        int32_t code;
        Point from, to;
        Corners want;
    } cases[] = {
        {2, {150, 190}, {60, 190}, {{{100, 200}, {100, 200}, {100, 180}, {100, 180}}}},
        {4, {100, 190}, {200, 190}, {{{150, 200}, {150, 200}, {150, 180}, {150, 180}}}},
        {1, {125, 200}, {125, 150}, {{{100, 180}, {150, 180}, {150, 180}, {100, 180}}}},
        {3, {125, 180}, {125, 230}, {{{100, 200}, {150, 200}, {150, 200}, {100, 200}}}},
    };
    // Each row drags a side past its opposite. For code 2, x = 150 to x = 60 passes the left side
    // at 100: the right corners stop at x = 100 and the width collapses to zero instead of the
    // frame flipping.
    for (const Case& c : cases) {
        CRotateBox f = frame();
        FrameTestView view(400, 300);
        view.source.move(c.to.x, c.to.y).leftUp(c.to.x, c.to.y);
        Point start = c.from;
        EXPECT_EQ(f.Track(view, start), 1);
        expectCorners(f, c.want, "past the other side, code " + std::to_string(c.code));
    }
}

TEST_F(Tracking, BoxTextKeepsItsMinimumWidth)
{
    CRotateBox f;
    f.SetRotatedRectEx(1 | 2, 5, 100, 200, 50, 20, 0, 8, 10); // at least (5 - 1) * 10 = 40 wide
    FrameTestView view(400, 300);
    // Moving the left side from 100 to 140 would leave a width of 10; the 40 minimum puts it at
    // 110 instead.
    view.source.move(140, 190).leftUp(140, 190);
    Point start{100, 190};
    EXPECT_EQ(f.Track(view, start), 1);
    // The left side is dragged: the right one stays and holds the minimum.
    expectCorners(f, {{{110, 200}, {150, 200}, {150, 180}, {110, 180}}}, "minimum width");
}

// A kept aspect (W/H 2.5) holds at every handle: a side across the size the
// text is sized by, and a corner, bring the other size along; the sides the
// handle does not drag stay.
TEST_F(Tracking, KeptAspectResizes)
{
    // Worked rows. By height, the top edge from 180 to 170 gives height 30, so the width becomes
    // 30 × 2.5 = 75 and the right side goes to 175. By width, corner 0 to (80, 205) gives width
    // 70, so the height becomes 28 and the bottom goes to 208 while the top stays at 180.
    struct Case {
        const char* name;
        int32_t bits, code;
        Point from, to;
        Corners want;
    } cases[] = {
        {"by height, top edge", 8, 3, {125, 180}, {125, 170}, {{{100, 200}, {175, 200}, {175, 170}, {100, 170}}}},
        {"by width, right edge", 4, 2, {150, 190}, {200, 190}, {{{100, 200}, {200, 200}, {200, 160}, {100, 160}}}},
        {"by height, corner 2", 8, 7, {150, 180}, {170, 170}, {{{100, 200}, {175, 200}, {175, 170}, {100, 170}}}},
        {"by height, corner 0", 8, 5, {100, 200}, {90, 210}, {{{75, 210}, {150, 210}, {150, 180}, {75, 180}}}},
        {"by width, corner 0", 4, 5, {100, 200}, {80, 205}, {{{80, 208}, {150, 208}, {150, 180}, {80, 180}}}},
        {"by width, corner 2", 4, 7, {150, 180}, {200, 190}, {{{100, 200}, {200, 200}, {200, 160}, {100, 160}}}},
    };
    for (const Case& c : cases) {
        CRotateBox f = frame(c.bits);
        // Both ratios are set, and they are reciprocals (2.5 × 0.4 = 1).
        f.aspectWH = 2.5;
        f.aspectHW = 0.4;
        ASSERT_EQ(f.HitTest(c.from), c.code) << c.name;
        FrameTestView view(400, 300);
        view.source.move(c.to.x, c.to.y).leftUp(c.to.x, c.to.y);
        Point start = c.from;
        EXPECT_EQ(f.Track(view, start), 1) << c.name;
        expectCorners(f, c.want, c.name);
        // After any of these drags the frame reports keepAspect as 1.
        EXPECT_EQ(f.keepAspect, 1);
    }
}

TEST_F(Tracking, SnappedDragsStayOnTheGrid)
{
    theDisplay.snap = 1; // grid 50 at scale 2: every 100 px, at x = 100 + 100k, y = 700 - 100k
    CRotateBox f;
    f.SetRotatedRectEx(1, 0, 310, 505, 100, 60, 0, 0, 0);
    ASSERT_EQ(f.HitTest({350, 470}), 9);
    FrameTestView view(1000, 800);
    view.source.move(437, 452).move(470, 420).leftUp(470, 420);
    Point start{350, 470};
    EXPECT_EQ(f.Track(view, start), 1);
    EXPECT_EQ(start, (Point{400, 500})); // the start point was snapped in place
    // Moved by one grid step and corner 0 brought onto the grid; the others follow.
    expectCorners(f, {{{400, 400}, {500, 400}, {500, 340}, {400, 340}}}, "snapped move", 1e-6);
}

TEST_F(Tracking, RotatingByACornerAQuarterTurn)
{
    CRotateBox f = frame();
    f.mode = 1;
    // In mode 1 the corner (150, 180) is the rotate handle, code 7.
    ASSERT_EQ(f.HitTest({150, 180}), 7);
    FrameTestView view(400, 300);
    // The corner handle (150, 180) seen from the centre (125, 190) is (25, -10);
    // a quarter turn clockwise on screen brings it to (10, 25).
    view.source.move(135, 215).leftUp(135, 215);
    Point start{150, 180};
    EXPECT_EQ(f.Track(view, start), 1);
    EXPECT_NEAR(f.angle, kPi / 2, 1e-12);
    EXPECT_EQ(f.rotated, 1);
    // Turning about (125, 190) a quarter clockwise on screen maps (dx, dy) to (-dy, dx): corner 0
    // at (-25, 10) goes to (-10, -25), which is (115, 165). The corners are only checked to within
    // 1.
    expectCorners(f, {{{115, 165}, {115, 215}, {135, 215}, {135, 165}}}, "quarter turn", 1.0);
}

TEST_F(Tracking, TrackRotateTurnsByTheDirectionFromThePivot)
{
    // Each run first moves somewhere different, then ends straight below the pivot at (125, 250).
    // The result is always π/2, so only the last direction from the pivot counts.
    for (Point first : {Point{200, 190}, Point{60, 120}, Point{125, 100}}) {
        CRotateBox f = frame();
        FrameTestView view(400, 300);
        view.source.move(first.x, first.y).move(125, 250).leftUp(125, 250);
        EXPECT_EQ(f.TrackRotate(view, Point{125, 190}), 1);
        EXPECT_NEAR(f.angle, kPi / 2, 1e-12) << first.x << "," << first.y; // straight down: clockwise on screen
        EXPECT_EQ(f.feedbackShown, 0);
        // The raster must equal a fresh blank view's, so all rotation feedback has been erased.
        EXPECT_EQ(view.raster.pixels(), FrameTestView(400, 300).raster.pixels());
    }
    // Esc or a modal window leaves the corners as they were and the angle at 0.
    for (LoopEventKind cancel : {LoopEventKind::Escape, LoopEventKind::ModalOpened}) {
        CRotateBox f = frame();
        FrameTestView view(400, 300);
        view.source.move(125, 250).add(LoopEvent{cancel});
        EXPECT_EQ(f.TrackRotate(view, Point{125, 190}), 0);
        expectCorners(f, {{{100, 200}, {150, 200}, {150, 180}, {100, 180}}}, "rotation cancelled");
        EXPECT_EQ(f.angle, 0);
    }
}

TEST_F(Tracking, ArcBandInnerHandleByMode)
{
    const double m = kPi / 4;
    for (int32_t mode : {0, 1}) {
        CRotateBox f;
        f.isArc = 1;
        f.mode = mode;
        f.SetArc(300, 300, 0, 20, 0, kPi / 2, 100);
        // The inner handle lies at 45 degrees on radius 100, the band's inner edge.
        const Point inner{RoundToInt(300 + 100 * std::cos(m)), RoundToInt(300 + 100 * std::sin(m))};
        ASSERT_EQ(f.HitTest(inner), 1);
        const Point out{RoundToInt(300 + 110 * std::cos(m)), RoundToInt(300 + 110 * std::sin(m))};
        // d is the true distance of the rounded drop point, so the new radius is compared with d
        // rather than with 110.
        const double d = std::hypot(out.x - 300.0, out.y - 300.0);
        FrameTestView view(600, 600);
        view.source.move(out.x, out.y).leftUp(out.x, out.y);
        Point start = inner;
        EXPECT_EQ(f.Track(view, start), 1);
        EXPECT_NEAR(f.radius, d, 1e-9);
        // Mode 0 drags only the inner edge, so the band thins; mode 1 moves the whole band out and
        // keeps its height.
        if (mode == 0) {
            EXPECT_NEAR(f.radius + f.height, 120, 1e-9); // the outer edge stays
        } else {
            EXPECT_NEAR(f.height, 20, 1e-9); // the band moves out whole
        }
    }
}

TEST_F(Tracking, ArcEdgeHandlesAndEsc)
{
    CRotateBox f;
    f.isArc = 1;
    f.SetArc(300, 300, 0, 20, 0, kPi / 2, 100);
    const CRotateBox before = f;
    FrameTestView view(600, 600);
    // The end edge handle (300, 410) dragged round to 135 degrees.
    view.source.move(220, 380).leftUp(220, 380);
    Point start{300, 410};
    EXPECT_EQ(f.Track(view, start), 1);
    // The new end angle is the direction from the centre to the drop point, and the start angle
    // stays 0.
    EXPECT_NEAR(f.endAngle, LineAngle(300, 300, 220, 380), 1e-12);
    EXPECT_EQ(f.angle, 0);

    // Esc in the middle of a thickness drag brings the band back whole.
    CRotateBox g = before;
    FrameTestView v2(600, 600);
    // The outer handle sits at 45 degrees on radius 120, the band's outer edge.
    const Point outer{RoundToInt(300 + 120 * std::cos(kPi / 4)), RoundToInt(300 + 120 * std::sin(kPi / 4))};
    v2.source.move(outer.x + 20, outer.y + 20).escape();
    Point s2 = outer;
    EXPECT_EQ(g.Track(v2, s2), 0);
    EXPECT_EQ(g.height, before.height);
    EXPECT_EQ(g.radius, before.radius);
    // After Esc, every one of the 36 band entries must equal the saved band.
    for (size_t i = 0; i < 36; ++i)
        EXPECT_EQ(g.band[i], before.band[i]);
}

TEST_F(Tracking, PointerShapes)
{
    CRotateBox f = frame();
    FrameTestView view(400, 300);
    struct Case {
        int32_t mode;
        Point at;
        int32_t result;
        model::FrameCursor cursor;
    } cases[] = {
        {0, {150, 190}, 1, model::FrameCursor::SizeWE},   {0, {125, 200}, 1, model::FrameCursor::SizeNS},
        {0, {100, 200}, 1, model::FrameCursor::SizeNESW}, {0, {150, 200}, 1, model::FrameCursor::SizeNWSE},
        {0, {135, 185}, 1, model::FrameCursor::SizeAll},  {1, {150, 180}, 1, model::FrameCursor::Rotate},
        {1, {125, 190}, 1, model::FrameCursor::SizeAll},  {1, {135, 185}, 1, model::FrameCursor::Arrow},
    };
    for (const Case& c : cases) {
        f.mode = c.mode;
        // SetCursorForHit reads the point from view.cursor and must set exactly one cursor. In
        // mode 0 the sides and corners get size cursors and the inside gets SizeAll; in mode 1 a
        // corner gets Rotate, the centre SizeAll and the inside Arrow.
        view.cursor = c.at;
        view.cursors.clear();
        EXPECT_EQ(f.SetCursorForHit(view, 1), c.result);
        ASSERT_EQ(view.cursors.size(), 1u);
        EXPECT_EQ(view.cursors[0], c.cursor) << c.at.x << "," << c.at.y;
    }
    // A point off the frame returns 0; with a second argument of 0 the call returns 0 even on a
    // side handle.
    view.cursor = Point{300, 290};
    EXPECT_EQ(f.SetCursorForHit(view, 1), 0);
    view.cursor = Point{150, 190};
    EXPECT_EQ(f.SetCursorForHit(view, 0), 0);
}
