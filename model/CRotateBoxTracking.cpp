// The selection frame under the mouse: pointers, the modal drag and rotation
// loops with their inverted feedback, and the resize constraints.

#include "model/CMMDisplay.h"
#include "model/CRotateBox.h"
#include "model/PlaneGeometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

using model::FrameCursor;
using platform::LoopEventKind;
using platform::Point;

namespace {

// Outline pen for the tracking feedback. It is drawn under the Not raster op, so drawing the same
// outline a second time brings the pixels back; EraseFeedback relies on this.
const platform::Pen kTrackPen{platform::PenStyle::Solid, 1, 0x000000};

// Thresholds for the no-flip rule in ApplyConstraints: a quarter, three quarters and seven
// quarters of pi.
constexpr double kQuarterPi = 0.7853981633974483;
constexpr double kThreeQuarterPi = 2.356194490192345;
constexpr double kSevenQuarterPi = 5.497787143782138;

// The point `length` away from p in direction a. A negative length goes backwards: along((0,0),
// -10, 0) gives (-10,0). ApplyConstraints relies on this to lay a side to the left or above.
CDoublePoint along(const CDoublePoint& p, double length, double a)
{
    return CDoublePoint(p.x + length * std::cos(a), p.y + length * std::sin(a));
}

double distance(const CDoublePoint& a, const CDoublePoint& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}

// The meeting point of the line through p at angle a and the line through q at angle b.
CDoublePoint meet(const CDoublePoint& p, double a, double qx, double qy, double b)
{
    // When IntersectLines returns nonzero, p itself is returned unchanged, so the corner keeps its
    // base position.
    IntersectionResult r;
    if (IntersectLines(p.x, p.y, a, qx, qy, b, r) != 0)
        return p;
    return CDoublePoint(r.x1, r.y1);
}

// How the modal loop ended. Track and TrackRotate commit only on ButtonUp. Track treats
// Interrupted apart from Cancelled only for a moved centre handle.
enum class LoopEnd { ButtonUp, Cancelled, Interrupted };

// The loop shared by Track and TrackRotate: mouse moves go to onMove and then
// on to the view; the left button ends it; Esc, a lost capture or a quit
// request end it as cancelled, a modal window as interrupted; the other
// button messages are swallowed and everything else is handled as usual.
template <class OnMove>
LoopEnd runMouseLoop(platform::EventSource& events, OnMove onMove)
{
    // Runs until one of the ending events arrives. A mouse move is first applied to the frame and
    // only then dispatched, so the view works on the updated frame.
    for (;;) {
        const platform::LoopEvent e = events.nextEvent();
        switch (e.kind) {
        case LoopEventKind::MouseMove:
            onMove(e.x, e.y);
            events.dispatch(e);
            break;
        case LoopEventKind::LeftButtonUp:
            return LoopEnd::ButtonUp;
        case LoopEventKind::Escape:
        case LoopEventKind::CaptureLost:
        case LoopEventKind::Quit:
            return LoopEnd::Cancelled;
        case LoopEventKind::ModalOpened:
            return LoopEnd::Interrupted;
        // Presses other than the ending left release are swallowed, so the view cannot start
        // another action during the drag.
        case LoopEventKind::LeftButtonDown:
        case LoopEventKind::RightButtonDown:
        case LoopEventKind::RightButtonUp:
            break;
        default:
            events.dispatch(e);
            break;
        }
    }
}

// The direction of a side, as the no-flip rule measures it: the frame's angle
// minus the side's direction, in [0, 2pi).
double sideTurn(double frameAngle, const CDoublePoint& from, const CDoublePoint& to)
{
    // A side that points exactly along the frame angle gives 0. NormalizeAngle keeps results that
    // differ by whole turns comparable against the quarter-pi thresholds.
    return NormalizeAngle(frameAngle - LineAngle(from.x, from.y, to.x, to.y));
}

// The arc's angles after a change: both into [0, 2pi], the end not below the start.
void normaliseArcAngles(double& start, double& end)
{
    start = WrapClosedTurn(start);
    end = WrapClosedTurn(end);
    // The end may pass 2pi so the band runs forward from the start. For example, start 350° and
    // end 10° become 350° and 370°.
    if (end < start)
        end += kTwoPi;
}

} // namespace

// ---- pointers -------------------------------------------------------------------------

int32_t CRotateBox::SetCursorForHit(model::TrackingView& view, int32_t enable)
{
    // Any value other than 1 leaves the pointer alone.
    if (enable != 1)
        return 0;
    const int32_t code = HitTest(view.cursorPosition());
    if (code == HitNothing)
        return 0;
    FrameCursor cursor = FrameCursor::Arrow;
    if (mode == 0) {
        // Indexed by code - 1 for codes 1 to 10. Edges give vertical or horizontal sizing, corners
        // give diagonals, the body SizeAll and the centre handle Rotate. For example, code 5
        // (corner 0) takes entry 4, SizeNESW.
        static const FrameCursor resize[] = {FrameCursor::SizeNS,   FrameCursor::SizeWE,   FrameCursor::SizeNS,
                                             FrameCursor::SizeWE,   FrameCursor::SizeNESW, FrameCursor::SizeNWSE,
                                             FrameCursor::SizeNESW, FrameCursor::SizeNWSE, FrameCursor::SizeAll,
                                             FrameCursor::Rotate};
        cursor = resize[code - 1];
    } else if (code == HitBody) {
        cursor = FrameCursor::Arrow;
    } else if (code == HitCentre) {
        cursor = FrameCursor::SizeAll;
    } else if (isArc && code == HitBottom) {
        cursor = FrameCursor::SizeNS;
    } else {
        cursor = FrameCursor::Rotate;
    }
    view.setCursor(cursor);
    return 1;
}

// ---- feedback ---------------------------------------------------------------------------

void CRotateBox::drawFeedbackImage(platform::DrawSurface& dc, Point point, int32_t withLine)
{
    // `drawing` is raised only while the outline is drawn, then the previous value is put back.
    const uint8_t wasDrawing = drawing;
    drawing = 1;
    // The inverted raster op makes the image reversible: drawing it again over itself erases it.
    const platform::RasterOp oldRop = dc.setRasterOp(platform::RasterOp::Not);
    const platform::Pen oldPen = dc.selectPen(kTrackPen);
    DrawFrame(dc);
    // The rotation guides: a horizontal line through the centre across the window, from x 0 to
    // windowRect.right, and a line from the centre to the pointer.
    if (withLine == 1) {
        dc.moveTo(0, centre.y);
        dc.lineTo(windowRect.right, centre.y);
        dc.moveTo(centre.x, centre.y);
        dc.lineTo(point.x, point.y);
    }
    // The pen and raster op are put back in the reverse order of selection, leaving the surface as
    // the caller had it.
    dc.selectPen(oldPen);
    dc.setRasterOp(oldRop);
    drawing = wasDrawing;
}

void CRotateBox::ShowFeedback(platform::DrawSurface& dc, Point point, int32_t withLine)
{
    // Records exactly the geometry the image was drawn from, so EraseFeedback can draw the same
    // pixels again even after the live geometry has changed.
    drawFeedbackImage(dc, point, withLine);
    if (isArc)
        shownBand = band;
    else
        shownCorners = corners;
    shownAngle = angle;
    shownRadius = radius;
    shownHeight = height;
    shownCentreX = centreX;
    shownCentreY = centreY;
    shownCentre = centre;
    shownPoint = point;
    feedbackShown = 1;
}

void CRotateBox::EraseFeedback(platform::DrawSurface& dc, int32_t withLine)
{
    // Nothing is on screen, so there is nothing to invert back. A second call right after an erase
    // does nothing.
    if (feedbackShown != 1)
        return;
    // The image as it was shown, drawn once more: the inversion takes it away.
    std::swap(band, shownBand);
    // DrawFrame draws only from the live fields, so the shown copies are swapped in. Both the band
    // and the corners are swapped, whatever the kind of frame.
    std::swap(corners, shownCorners);
    std::swap(angle, shownAngle);
    std::swap(radius, shownRadius);
    std::swap(height, shownHeight);
    std::swap(centreX, shownCentreX);
    std::swap(centreY, shownCentreY);
    std::swap(centre, shownCentre);
    // shownPoint is passed directly, because the guide line ends there.
    drawFeedbackImage(dc, shownPoint, withLine);
    // The second set of swaps puts the live geometry back unchanged.
    std::swap(band, shownBand);
    std::swap(corners, shownCorners);
    std::swap(angle, shownAngle);
    std::swap(radius, shownRadius);
    std::swap(height, shownHeight);
    std::swap(centreX, shownCentreX);
    std::swap(centreY, shownCentreY);
    std::swap(centre, shownCentre);
    feedbackShown = 0;
}

// ---- backup, move, rotate --------------------------------------------------------------

void CRotateBox::Backup()
{
    // An arc keeps its whole shape: centre, band, angles, radius and height. A rectangle keeps
    // only its four corners, in the first entries of savedBand.
    if (isArc) {
        savedCentreX = centreX;
        savedCentreY = centreY;
        savedBand = band;
        savedStart = angle;
        savedEnd = endAngle;
        savedRadius = radius;
        savedHeight = height;
    } else {
        for (size_t i = 0; i < 4; ++i)
            savedBand[i] = corners[i];
    }
}

void CRotateBox::Restore()
{
    // The exact reverse of Backup. For a rectangle only the corners come back; the centre and
    // angle fields are not touched.
    if (isArc) {
        centreX = savedCentreX;
        centreY = savedCentreY;
        band = savedBand;
        angle = savedStart;
        endAngle = savedEnd;
        radius = savedRadius;
        height = savedHeight;
    } else {
        for (size_t i = 0; i < 4; ++i)
            corners[i] = savedBand[i];
    }
}

void CRotateBox::ShiftBy(double dx, double dy)
{
    // An arc moves its band and its floating-point centre together. A rectangle moves its corners
    // only; the integer centre is left to MoveBy.
    if (isArc) {
        for (CDoublePoint& p : band) {
            p.x += dx;
            p.y += dy;
        }
        centreX += dx;
        centreY += dy;
        return;
    }
    for (CDoublePoint& c : corners) {
        c.x += dx;
        c.y += dy;
    }
}

void CRotateBox::MoveBy(Point newPoint, Point oldPoint)
{
    // The differences are taken in 64 bits, so pointer positions at the ends of the int32 range
    // cannot overflow.
    const int64_t dx = int64_t(newPoint.x) - oldPoint.x, dy = int64_t(newPoint.y) - oldPoint.y;
    ShiftBy(double(dx), double(dy));
    if (isArc)
        return;
    // The centre is clamped back into int32 after the shift.
    centre.x = static_cast<int32_t>(std::clamp<int64_t>(centre.x + dx, INT32_MIN, INT32_MAX));
    centre.y = static_cast<int32_t>(std::clamp<int64_t>(centre.y + dy, INT32_MIN, INT32_MAX));
    // The world centre is derived again from the moved device centre.
    centreWorld = CDoublePoint(theDisplay.ToWorldX(centre.x), theDisplay.ToWorldY(centre.y));
    // An unturned frame keeps corner 0 on the grid. If the snap moved it, for example to (100,200)
    // with width 50 and height 20, the corners become (100,200), (150,200), (150,180) and
    // (100,180). Corners 2 and 3 lie above because Y grows downwards.
    if (angle == 0) {
        double x = corners[0].x, y = corners[0].y;
        theDisplay.SnapDevicePointD(x, y);
        if (x != corners[0].x || y != corners[0].y) {
            corners[0] = CDoublePoint(x, y);
            corners[1] = CDoublePoint(x + width, y);
            corners[2] = CDoublePoint(x + width, y - height);
            corners[3] = CDoublePoint(x, y - height);
        }
    }
}

int32_t CRotateBox::RotateBy(double delta, int32_t force)
{
    // An unforced call with the same delta as last time returns 0. TrackRotate uses this 0 to skip
    // redrawing.
    if (force == 0 && delta == lastRotation)
        return 0;
    // Each point is turned about `centre` by delta. With Y down, a positive delta turns clockwise
    // on screen: an offset of (10,0) turned by pi/2 becomes (0,10).
    const double c = std::cos(delta), s = std::sin(delta);
    if (isArc) {
        // The arc is turned from its base angles and base centre, never from its current state, so
        // the deltas do not add up.
        angle = baseStart + delta;
        endAngle = baseEnd + delta;
        normaliseArcAngles(angle, endAngle);
        const double dx = baseCentreX - centre.x, dy = baseCentreY - centre.y;
        centreX = centre.x + dx * c - dy * s;
        centreY = centre.y + dy * c + dx * s;
        BuildBand();
    } else {
        for (size_t i = 0; i < 4; ++i) {
            const double dx = baseCorners[i].x - centre.x, dy = baseCorners[i].y - centre.y;
            // The rectangle turns from baseCorners, and its corners are truncated to whole pixels.
            corners[i] = CDoublePoint(TruncToInt(centre.x + dx * c - dy * s), TruncToInt(centre.y + dy * c + dx * s));
        }
    }
    lastRotation = delta;
    return 1;
}

// ---- resize constraints -------------------------------------------------------------------

void CRotateBox::ApplyConstraints(int32_t code)
{
    // Bit 1 clears the kept aspect even when bit 4 or 8 set it, because it is tested last.
    if (layoutBits & (8 | 4))
        keepAspect = 1;
    if (layoutBits & 1)
        keepAspect = 0;

    CDoublePoint* c = corners.data();
    // Used by setHeight. A positive length along `down` goes from the bottom side towards the top
    // side.
    const double down = angle - kHalfPi; // from the bottom edge towards the top
    // Room for charCount cells at cellGap apart. For example, 5 characters at a gap of 12 need 48.
    // With 0 or 1 characters the value is not positive, so it never applies.
    const double minWidth = (double(charCount) - 1) * cellGap;
    // One world unit in pixels, for frames that lost their width or height.
    const double unit = double(RoundToInt(theDisplay.ToDeviceX(1))) - double(RoundToInt(theDisplay.ToDeviceX(0)));
    // A width or height set here keeps the side that the handle does not
    // move where it is: a drag of the left (bottom) side is held by the right
    // (top) one.
    const bool leftMoves = code == HitLeft || code == HitCorner0 || code == HitCorner3;
    // Corners 0 and 1 form the bottom side, corners 0 and 3 the left side.
    const bool bottomMoves = code == HitBottom || code == HitCorner0 || code == HitCorner1;
    // Two corners placed at a length from the two across from them.
    auto place = [&](size_t from0, size_t from1, size_t to0, size_t to1, double length, double a) {
        // The from corners stay where they are; the to corners are laid out from them.
        c[to0] = along(c[from0], length, a);
        c[to1] = along(c[from1], length, a);
    };
    // When the left side moves, corners 1 and 2 (the right side) hold, and corners 0 and 3 go -w
    // along the frame angle. Otherwise 0 and 3 hold and 1 and 2 go +w.
    auto setWidth = [&](double w) { leftMoves ? place(1, 2, 0, 3, -w, angle) : place(0, 3, 1, 2, w, angle); };
    // When the bottom moves, the top corners 3 and 2 hold. Otherwise the bottom corners 0 and 1
    // hold.
    auto setHeight = [&](double h) { bottomMoves ? place(3, 2, 0, 1, -h, down) : place(0, 1, 3, 2, h, down); };
    const bool boxText = (layoutBits & 2) != 0;

    if (keepAspect == 1 && !boxText) {
        const double W = distance(c[0], c[1]);
        const double H = isArc ? height : distance(c[0], c[3]);
        // A corner drags both sizes; the other follows the one the text is
        // sized by (its height, unless only its width is kept).
        const bool corner = code >= HitCorner0 && code <= HitCorner3;
        // Dragging the top or bottom changes the height, so the width follows it. For example,
        // height 20 with aspectWH 3 gives width 60. The body and centre codes match neither
        // branch, so neither size is changed.
        if (code == HitBottom || code == HitTop || (corner && (layoutBits & 8)))
            setWidth(H * aspectWH);
        else if (code == HitRight || code == HitLeft || corner)
            setHeight(W * aspectHW);
    } else if (layoutBits & 1) {
        // The width is first raised to the cell minimum. A frame that still has no width or height
        // gets one world unit.
        double W = distance(c[0], c[1]);
        if (W < minWidth) {
            setWidth(minWidth);
            W = minWidth;
        }
        if (W <= 0)
            setWidth(unit);
        if (distance(c[0], c[3]) <= 0)
            setHeight(unit);
    } else if (boxText && (layoutBits & (4 | 8))) {
        // Box text keeps the proportions of baseCorners. Zero sizes and a width below the minimum
        // are corrected first.
        double W = distance(c[0], c[1]);
        double H = isArc ? height : distance(c[0], c[3]);
        const double W0 = distance(baseCorners[0], baseCorners[1]);
        const double H0 = distance(baseCorners[0], baseCorners[3]);
        if (W <= 0) {
            W = unit;
            setWidth(W);
        }
        if (H <= 0) {
            H = unit;
            setHeight(H);
        }
        if (W < minWidth) {
            W = minWidth;
            setWidth(W);
        }
        // A base frame without extent has no aspect to keep.
        if (W0 > 0 && H0 > 0) {
            if (code == HitBottom || code == HitTop) {
                // For example, with a base of 100 by 20, a height of 8 gives a width of 40. If
                // minWidth is 48, the height becomes 48*20/100 = 9.6 and the width 48 instead.
                double w = H * W0 / H0;
                if (w < minWidth) {
                    setHeight(minWidth * H0 / W0);
                    w = minWidth;
                }
                setWidth(w);
            } else if (code == HitRight || code == HitLeft) {
                setHeight(W * H0 / W0);
            }
        }
    }

    // No turning inside out.
    if (code == HitCorner2 || code == HitTop || code == HitCorner3) {
        // The top is checked through side 1 to 2. Outside (pi/4, 3pi/4) the top corners are laid
        // onto the bottom ones, leaving a frame of zero height instead of a flipped one. A corner
        // drag can run two of these checks in turn.
        const double d = sideTurn(angle, c[1], c[2]);
        if (d < kQuarterPi || d > kThreeQuarterPi) {
            c[2] = c[1];
            c[3] = c[0];
        }
    }
    if (code == HitCorner2 || code == HitRight || code == HitCorner1) {
        // The right is checked through the top side 3 to 2. Outside a quarter turn of 0 the right
        // corners collapse onto the left ones.
        const double d = sideTurn(angle, c[3], c[2]);
        if (d > kQuarterPi && d < kSevenQuarterPi) {
            c[1] = c[0];
            c[2] = c[3];
        }
    }
    if (code == HitCorner0 || code == HitBottom || code == HitCorner1) {
        // The bottom is checked through side 0 to 3, and the bottom corners collapse onto the top
        // ones.
        const double d = sideTurn(angle, c[0], c[3]);
        if (d < kQuarterPi || d > kThreeQuarterPi) {
            c[1] = c[2];
            c[0] = c[3];
        }
    }
    if (code == HitCorner3 || code == HitLeft || code == HitCorner0) {
        // The left is checked with the same top-side test, and the left corners collapse onto the
        // right ones.
        const double d = sideTurn(angle, c[3], c[2]);
        if (d > kQuarterPi && d < kSevenQuarterPi) {
            c[3] = c[2];
            c[0] = c[1];
        }
    }
}

// ---- the drag loops ---------------------------------------------------------------------------

int32_t CRotateBox::Track(model::TrackingView& view, Point& point)
{
    // Nothing is hit, so the drag does not start: no capture and no feedback.
    const int32_t code = HitTest(point);
    if (code == HitNothing)
        return 0;
    bool centreDrag = false;
    double a0 = 0;
    if (mode == 0 || isArc) {
        // The snapped press point is written back through the reference, so the caller sees it.
        theDisplay.SnapDevicePoint(point.x, point.y);
    } else {
        // The start angle from the centre to the press point. A corner drag in this mode rotates
        // by the change from it.
        a0 = LineAngle(centre.x, centre.y, point.x, point.y);
        if (centreHandle.HitTest(point)) {
            centreDrag = true;
            view.setCursor(FrameCursor::SizeAll);
        }
    }

    // The shape is saved before any change, so a drag that is not committed can be undone by
    // Restore.
    Backup();
    // Esc leaves a moved centre handle where it went; a modal window, which
    // the user did not ask for, takes it back too.
    const CDragBox savedHandle = centreHandle;
    const Point savedCentre = centre;
    const CDoublePoint savedCentreWorld = centreWorld;
    const auto savedCustomCentre = customCentre;
    platform::EventSource& events = view.events();
    events.captureMouse();
    // Starts the unchanged-position filter from the (snapped) press point.
    Point last = point;
    platform::DrawSurface& dc = view.acquireSurface();
    // Kept for the horizontal guide line, which reaches to windowRect.right.
    windowRect = view.windowRect();
    // Any feedback left on screen is removed before the first image, so it is not inverted twice.
    EraseFeedback(dc, 0);
    ShowFeedback(dc, point, 0);

    bool changed = false;
    double delta = 0;
    // The two corners an edge handle (codes 1 to 4) moves.
    static const int edgeMoved[5][2] = {{0, 0}, {0, 1}, {1, 2}, {3, 2}, {0, 3}};
    // For a corner handle (codes 5 to 8): the moved corner, its first and second neighbour, the opposite corner.
    static const int cornerTable[4][4] = {{0, 3, 1, 2}, {1, 2, 0, 3}, {2, 1, 3, 0}, {3, 0, 2, 1}};

    auto onMove = [&](int32_t x, int32_t y) {
        if (mode == 0 || centreDrag)
            theDisplay.SnapDevicePoint(x, y);
        // A move that snaps to the same pixel as before changes nothing and draws nothing.
        if (x == last.x && y == last.y)
            return;
        const double px = x, py = y;
        if (centreDrag) {
            // The centre handle moves on its own, drawn inverted at its old and its new place.
            const platform::RasterOp oldRop = dc.setRasterOp(platform::RasterOp::Not);
            drawCentreHandle(dc);
            centreHandle.Place(CDoublePoint(px, py), kCentreHandleSize, 0);
            drawCentreHandle(dc);
            dc.setRasterOp(oldRop);
            centre = Point{x, y};
            centreWorld = CDoublePoint(theDisplay.ToWorldX(px), theDisplay.ToWorldY(py));
            customCentre = 1;
        } else if (code == HitBody) {
            // In other modes the body does not move.
            if (mode == 0)
                MoveBy(Point{x, y}, last);
        } else if (!isArc && (code == HitRight || code == HitLeft)) {
            // Each moved corner goes where the line through its base corner, along the frame
            // angle, meets the perpendicular through the pointer. The side follows the pointer
            // without turning.
            for (int i : edgeMoved[code])
                corners[static_cast<size_t>(i)] = meet(baseCorners[static_cast<size_t>(i)], angle, px, py, angle + kHalfPi);
        } else if (!isArc && (code == HitBottom || code == HitTop)) {
            for (int i : edgeMoved[code])
                corners[static_cast<size_t>(i)] = meet(baseCorners[static_cast<size_t>(i)], angle + kHalfPi, px, py, angle);
        } else if (!isArc && code >= HitCorner0 && code <= HitCorner3) {
            if (mode == 0) {
                const int* t = cornerTable[code - HitCorner0];
                const CDoublePoint& opposite = baseCorners[static_cast<size_t>(t[3])];
                // The dragged corner follows the pointer. Its neighbours are where the sides from
                // the base opposite corner meet lines through the pointer, so the frame keeps its
                // angle.
                corners[static_cast<size_t>(t[0])] = CDoublePoint(px, py);
                corners[static_cast<size_t>(t[1])] = meet(opposite, angle, px, py, angle + kHalfPi);
                corners[static_cast<size_t>(t[2])] = meet(opposite, angle + kHalfPi, px, py, angle);
            } else {
                // In this mode a corner turns the frame by the change in angle about the centre.
                delta = LineAngle(centre.x, centre.y, px, py) - a0;
                RotateBy(delta, 0);
                rotated = 1;
            }
        } else if (isArc && (code == HitLeft || code == HitRight)) {
            const double t = LineAngle(centreX, centreY, px, py);
            // Outside mode 0 the span is kept, so the whole band turns. For example, with a span
            // of 1 rad, dragging the start to 0.5 puts the end at 1.5.
            const double span = endAngle - angle;
            if (code == HitLeft) {
                angle = t;
                if (mode != 0)
                    endAngle = t + span;
            } else {
                endAngle = t;
                if (mode != 0)
                    angle = t - span;
            }
            normaliseArcAngles(angle, endAngle);
            BuildBand();
        } else if (isArc && (code == HitTop || code == HitBottom)) {
            const double d = std::sqrt((px - centreX) * (px - centreX) + (py - centreY) * (py - centreY));
            if (code == HitTop) {
                // The outer arc goes to the pointer's distance from the centre.
                height = d - radius;
            } else if (mode == 0) {
                // In mode 0 the inner arc moves while the outer arc holds. With radius 100, height
                // 30 and d 90, the height becomes 40 and the radius 90.
                height += radius - d;
                radius = d;
            } else {
                // In other modes the band keeps its height and moves out or in as a whole.
                radius = d;
            }
            BuildBand();
        }
        if (mode == 0)
            ApplyConstraints(code);
        // The old image goes before the new one is drawn, leaving only one image inverted at a
        // time.
        EraseFeedback(dc, 0);
        ShowFeedback(dc, Point{x, y}, 0);
        last = Point{x, y};
        changed = true;
    };

    const LoopEnd end = runMouseLoop(events, onMove);
    // The last image is erased however the loop ended.
    EraseFeedback(dc, 0);
    if (end == LoopEnd::Interrupted && centreDrag && changed) {
        const platform::RasterOp oldRop = dc.setRasterOp(platform::RasterOp::Not);
        drawCentreHandle(dc);
        centreHandle = savedHandle;
        drawCentreHandle(dc);
        dc.setRasterOp(oldRop);
        centre = savedCentre;
        centreWorld = savedCentreWorld;
        customCentre = savedCustomCentre;
    }
    view.releaseSurface(dc);
    events.releaseCapture();

    // Only a button release after a real change commits. delta stays 0 unless a corner rotated, so
    // otherwise SetAngle just brings the angle into range.
    if (changed && end == LoopEnd::ButtonUp) {
        if (mode != 0)
            SetAngle(angle + delta);
        else
            Rebuild();
        return 1;
    }
    // Any other ending puts back the shape saved by Backup.
    Restore();
    return 0;
}

int32_t CRotateBox::TrackRotate(model::TrackingView& view, Point pivot)
{
    platform::EventSource& events = view.events();
    events.captureMouse();
    Backup();
    // RotateBy turns an arc from these base angles.
    baseStart = angle;
    baseEnd = endAngle;
    platform::DrawSurface& dc = view.acquireSurface();
    windowRect = view.windowRect();
    // RotateBy turns the frame about `centre`, which here becomes the pivot.
    centre = pivot;
    // Drawn with the guide lines, which are erased with the same withLine value.
    EraseFeedback(dc, 1);
    ShowFeedback(dc, pivot, 1);

    bool changed = false;
    double delta = 0;
    const LoopEnd end = runMouseLoop(events, [&](int32_t x, int32_t y) {
        // The angle is absolute, measured from the horizontal guide line. A pointer straight below
        // the pivot turns the frame by pi/2 from its base.
        const double d = LineAngle(pivot.x, pivot.y, x, y);
        if (RotateBy(d, 0)) {
            changed = true;
            delta = d;
            EraseFeedback(dc, 1);
            ShowFeedback(dc, Point{x, y}, 1);
        }
    });
    EraseFeedback(dc, 1);
    view.releaseSurface(dc);
    events.releaseCapture();

    // A cancelled, interrupted or unchanged rotation is undone.
    if (end != LoopEnd::ButtonUp || !changed) {
        Restore();
        return 0;
    }
    // An arc already has its final angles from RotateBy. A rectangle takes its new angle here.
    if (!isArc)
        SetAngle(angle + delta);
    return 1;
}
