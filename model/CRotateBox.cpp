/*
 * Keeps the on-screen frame of a placed object in client pixels: either a turned rectangle of four
 * corners or an arc band of outer and inner circle points, with its drag handles and a region for
 * its body. Every setter stores its geometry and ends in Rebuild, which clips the outline to
 * theDisplay's client area, makes the body region and places the handles. HitTest then maps a
 * pixel to a handle code, HitCentre, HitBody or HitNothing. Draw paints the frame and whichever
 * handles the mode and layout bits allow. Serialize reads or writes the state in one order and
 * rebuilds on load.
 */
#include "model/CRotateBox.h"

#include "model/CMMDisplay.h"
#include "model/PlaneGeometry.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace {

using platform::Brush;
using platform::BrushStyle;
using platform::Pen;
using platform::PenStyle;
using platform::Point;
using platform::RasterOp;

// The shared drawing objects of the frames.
const Pen kDottedPen{PenStyle::Dot, 1, 0xFF9933};
const Pen kWorkpiecePen{PenStyle::Solid, 1, 0xFF9933};
const Pen kNoPen{PenStyle::Null, 1, 0};
constexpr platform::ColorRef kDarkHandle = 0x555555;
constexpr platform::ColorRef kGroupHandle = 0xB4B4B4;
constexpr platform::ColorRef kWhite = 0xFFFFFF;

// Cuts both coordinates toward zero with TruncToInt, so (3.7, -3.7) becomes (3, -3); the handle
// squares and discs round instead.
Point truncated(const CDoublePoint& p)
{
    return Point{TruncToInt(p.x), TruncToInt(p.y)};
}

// The point length away from p in direction a, in radians, with no flip of Y.
CDoublePoint along(const CDoublePoint& p, double length, double a)
{
    return CDoublePoint(p.x + length * std::cos(a), p.y + length * std::sin(a));
}

// An arc's end angle moved by whole turns to the smallest value not below its
// start, a full turn on; stored angles however far out are brought near first.
double endNotBelow(double start, double end)
{
    // Non-finite angles, and ends already at or above the start, pass through unchanged; an end
    // equal to the start stays equal, which BuildBand treats as its own case.
    if (std::isfinite(start) && std::isfinite(end) && end < start)
        return start + NormalizeAngle(end - start);
    return end;
}

CDoublePoint middle(const CDoublePoint& a, const CDoublePoint& b)
{
    return CDoublePoint((a.x + b.x) / 2, (a.y + b.y) / 2);
}

// Normal draws a dark square with a white inside, Group a lighter grey one; round handles ignore
// the style.
enum class HandleStyle { Normal, Group };

// A square of the given side about (cx, cy), turned by theta, filled.
void fillSquare(platform::DrawSurface& dc, double cx, double cy, int side, double theta, platform::ColorRef colour)
{
    // Corner offsets of the unturned square about its centre (side 7 gives ±3.5), each then turned
    // by theta with the usual rotation.
    const double h = side / 2.0;
    const double off[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
    Point pts[4];
    const double c = std::cos(theta), s = std::sin(theta);
    for (int i = 0; i < 4; ++i) {
        const double x = cx + off[i][0] * c - off[i][1] * s;
        const double y = cy + off[i][0] * s + off[i][1] * c;
        // Rounds half up through floor(x + 0.5), so 2.5 gives 3 and -2.5 gives -2.
        pts[i] = Point{TruncToInt(std::floor(x + 0.5)), TruncToInt(std::floor(y + 0.5))};
    }
    // The null pen keeps the polygon to its fill; brush and pen are put back in reverse order of
    // selection.
    const Pen oldPen = dc.selectPen(kNoPen);
    const Brush oldBrush = dc.selectBrush(Brush{BrushStyle::Solid, colour});
    dc.polygon(pts);
    dc.selectBrush(oldBrush);
    dc.selectPen(oldPen);
}

void fillDisc(platform::DrawSurface& dc, int32_t cx, int32_t cy, int diameter, platform::ColorRef colour)
{
    // lo and hi split the diameter so the box spans exactly diameter pixels: 10 gives 5 and 5,
    // while 5 would give 2 and 3.
    const int lo = diameter / 2, hi = diameter - diameter / 2;
    const Pen oldPen = dc.selectPen(kNoPen);
    const Brush oldBrush = dc.selectBrush(Brush{BrushStyle::Solid, colour});
    dc.ellipse(cx - lo, cy - lo, cx + hi, cy + hi);
    dc.selectBrush(oldBrush);
    dc.selectPen(oldPen);
}

void drawHandle(platform::DrawSurface& dc, const CDragBox& box, HandleStyle style)
{
    const CDoublePoint m = box.Middle();
    // A handle this far off the client area cannot be seen.
    if (!(std::fabs(m.x) < platform::Region::kMaxCoordinate && std::fabs(m.y) < platform::Region::kMaxCoordinate))
        return;
    // A round handle becomes three nested discs of 10, 8 and 4 pixels: dark, white, dark.
    if (box.round) {
        const int32_t cx = TruncToInt(std::floor(m.x + 0.5)), cy = TruncToInt(std::floor(m.y + 0.5));
        fillDisc(dc, cx, cy, 10, kDarkHandle);
        fillDisc(dc, cx, cy, 8, kWhite);
        fillDisc(dc, cx, cy, 4, kDarkHandle);
        return;
    }
    // Turned as its first edge, which runs along +Y before turning.
    const double theta = LineAngle(box.points[0].x, box.points[0].y, box.points[1].x, box.points[1].y) - kHalfPi;
    // The outer square sets the rim: 7 against 5 leaves a dark rim, 6 against 5 a thinner grey
    // one.
    if (style == HandleStyle::Group) {
        fillSquare(dc, m.x, m.y, 6, theta, kGroupHandle);
        fillSquare(dc, m.x, m.y, 5, theta, kWhite);
    } else {
        fillSquare(dc, m.x, m.y, 7, theta, kDarkHandle);
        fillSquare(dc, m.x, m.y, 5, theta, kWhite);
    }
}

} // namespace

// ---- construction and setters ---------------------------------------------------

CRotateBox::CRotateBox()
{
    // Only the centre handle is round, so drawHandle draws it as discs.
    centreHandle.round = 1;
}

CRotateBox::CRotateBox(const platform::Rect& rect)
{
    centreHandle.round = 1;
    SetRect(rect);
}

void CRotateBox::SetRect(platform::Rect rect)
{
    NormalizeRect(rect);
    // Y grows downward on the client, so corner 0 is the lower left and the others run lower
    // right, upper right, upper left, the order rotatedCorners gives at angle 0.
    corners[0] = CDoublePoint(rect.left, rect.bottom);
    corners[1] = CDoublePoint(rect.right, rect.bottom);
    corners[2] = CDoublePoint(rect.right, rect.top);
    corners[3] = CDoublePoint(rect.left, rect.top);
    baseCorners = corners;
    Rebuild();
}

namespace {

// Walks the outline from (x, y): w along a, h along a minus a quarter turn, then w back. With x
// 10, y 50, w 30, h 20, a 0 the corners are (10,50), (40,50), (40,30), (10,30).
void rotatedCorners(std::array<CDoublePoint, 4>& c, double x, double y, double w, double h, double a)
{
    c[0] = CDoublePoint(x, y);
    c[1] = along(c[0], w, a);
    c[2] = along(c[1], h, a - kHalfPi);
    c[3] = along(c[2], w, a - kPi);
}

} // namespace

void CRotateBox::SetRotatedRect(double x, double y, double w, double h, double a)
{
    rotatedCorners(corners, x, y, w, h, a);
    baseCorners = corners;
    Rebuild();
}

void CRotateBox::SetRotatedRectEx(int32_t bits, int32_t count, double x, double y, double w, double h, double a,
                                  double cell, double gap)
{
    rotatedCorners(corners, x, y, w, h, a);
    layoutBits = bits;
    charCount = count;
    // centreX and centreY hold (x, y), the first corner, and CopyGeometry hands them back as that
    // same corner.
    centreX = baseCentreX = x;
    centreY = baseCentreY = y;
    width = w;
    height = h;
    angle = a;
    cellWidth = cell;
    cellGap = gap;
    baseCorners = corners;
    Rebuild();
}

// Here angle is the start and endAngle the end, radius is the inner circle and height the band's
// depth beyond it; the corners are left as they are.
void CRotateBox::SetArc(double cx, double cy, double w, double h, double start, double end, double r)
{
    centreX = baseCentreX = cx;
    centreY = baseCentreY = cy;
    width = w;
    height = h;
    angle = start;
    endAngle = end;
    radius = r;
    Rebuild();
}

void CRotateBox::SetArcEx(int32_t bits, int32_t count, double cx, double cy, double w, double h, double start,
                          double end, double r, double cell, double gap)
{
    layoutBits = bits;
    charCount = count;
    cellWidth = cell;
    cellGap = gap;
    SetArc(cx, cy, w, h, start, end, r);
}

double CRotateBox::SetAngle(double a)
{
    // The caller gets the stored, wrapped value back. Rebuild then uses it as the arc's start, or
    // to turn a rectangle's handles, whose corners stay as they are.
    angle = WrapClosedTurn(a);
    Rebuild();
    return angle;
}

void CRotateBox::CopyGeometry(const CRotateBox& from)
{
    isArc = from.isArc;
    aspectWH = from.aspectWH;
    aspectHW = from.aspectHW;
    // The copy leaves any other mode of this box and starts at mode 0.
    mode = 0;
    // isArc is copied first because it picks the setter, and the setter's Rebuild builds the band
    // only for an arc.
    if (isArc)
        SetArcEx(from.layoutBits, from.charCount, from.centreX, from.centreY, from.width, from.height, from.angle,
                 from.endAngle, from.radius, from.cellWidth, from.cellGap);
    else
        SetRotatedRectEx(from.layoutBits, from.charCount, from.centreX, from.centreY, from.width, from.height,
                         from.angle, from.cellWidth, from.cellGap);
}

// ---- rebuilding -------------------------------------------------------------------

void CRotateBox::BuildBand()
{
    const double s = angle;
    // For finite angles e lands at or beyond s, so the points below walk the arc the
    // increasing-angle way.
    const double e = endNotBelow(s, endAngle);
    // Seventeen steps join eighteen points, so both ends are hit: s 0 and e π give a step of π/17
    // and points at 0, π/17, …, π. A start equal to the end takes a fixed step instead.
    const double step = s == e ? 0.36959913571644626 : (e - s) / 17;
    const double outer = radius + height;
    // Entries 0 to 17 run along the outer circle (radius plus height) from start to end; entries
    // 18 to 35 run back along the inner circle from end to start. Together the 36 points make one
    // closed ring piece.
    for (int i = 0; i < 18; ++i) {
        const double t = s + i * step;
        band[static_cast<size_t>(i)] = CDoublePoint(centreX + outer * std::cos(t), centreY + outer * std::sin(t));
    }
    for (int i = 0; i < 18; ++i) {
        const double t = e - i * step;
        band[static_cast<size_t>(18 + i)] = CDoublePoint(centreX + radius * std::cos(t), centreY + radius * std::sin(t));
    }
}

void CRotateBox::Rebuild()
{
    std::vector<CDoublePoint> outline;
    if (isArc) {
        BuildBand();
        outline.assign(band.begin(), band.end());
    } else {
        outline.assign(corners.begin(), corners.end());
    }
    // Clipped to the client area: the region stays within what can be shown
    // and what a region can hold.
    const std::vector<Point> clipped
        = ClipPolygonToRect(outline, 0, 0, theDisplay.clientWidth, theDisplay.clientHeight);
    // The region depends on theDisplay's client size at the time of this call.
    bodyRegion = platform::Region::polygon(clipped, platform::FillMode::Winding);
    // When no region results, a 1 by 1 rectangle at the client's corner is used, so bodyRegion is
    // set after Rebuild.
    if (!bodyRegion)
        bodyRegion = platform::Region::rectangle(0, 0, 1, 1);

    if (!isArc) {
        // Handles 0 to 3 sit at the edge middles (bottom, right, top, left at angle 0) and 4 to 7
        // at the corners; HitTest code n maps to handles[n - 1].
        handles[0].Place(middle(corners[0], corners[1]), handleSize, angle);
        handles[1].Place(middle(corners[1], corners[2]), handleSize, angle);
        handles[2].Place(middle(corners[2], corners[3]), handleSize, angle);
        handles[3].Place(middle(corners[3], corners[0]), handleSize, angle);
        for (size_t i = 0; i < 4; ++i)
            handles[4 + i].Place(corners[i], handleSize, angle);
        // A centre set by hand or after a rotation stays at its world point and only gets new
        // pixels. Otherwise it follows the frame's middle, and the world point is taken from that.
        if (customCentre == 1 || rotated == 1)
            CentreFromWorld();
        else
            UpdateCenterHandle();
        centreHandle.Place(CDoublePoint(centre.x, centre.y), kCentreHandleSize, 0);
        return;
    }
    // Handle 0 sits on the inner circle and handle 2 on the outer one, both at the middle angle m.
    // Handles 1 and 3 sit halfway through the band at the end and the start. Each is turned by its
    // own angle.
    const double end = endNotBelow(angle, endAngle);
    const double m = angle + (end - angle) / 2;
    auto at = [&](double t, double r) { return CDoublePoint(centreX + r * std::cos(t), centreY + r * std::sin(t)); };
    handles[0].Place(at(m, radius), handleSize, m);
    handles[1].Place(at(end, radius + height / 2), handleSize, end);
    handles[2].Place(at(m, radius + height), handleSize, m);
    handles[3].Place(at(angle, radius + height / 2), handleSize, angle);
}

void CRotateBox::FreeRegions()
{
    // Only the regions are dropped; Rebuild makes them again.
    bodyRegion.reset();
    for (CDragBox& h : handles)
        h.FreeRegion();
}

// ---- queries ------------------------------------------------------------------------

int32_t CRotateBox::HitTest(Point pt) const
{
    // Mode 0 tries the edge handles first, skipping code 2 while layout bit 2 is set. It then
    // tries the corners, unless the box is an arc or keepAspect is 1.
    if (mode == 0) {
        for (int32_t code = 1; code <= 4; ++code) {
            if (code == 2 && (layoutBits & 2))
                continue;
            if (handles[static_cast<size_t>(code - 1)].HitTest(pt))
                return code;
        }
        if (!isArc && keepAspect != 1)
            for (int32_t code = 5; code <= 8; ++code)
                if (handles[static_cast<size_t>(code - 1)].HitTest(pt))
                    return code;
    } else if (isArc) {
        // Outside mode 0, an arc answers only on codes 1, 4 and 2, in that order; a rectangle
        // answers on its corners and then its centre handle.
        for (int32_t code : {1, 4, 2})
            if (handles[static_cast<size_t>(code - 1)].HitTest(pt))
                return code;
    } else {
        for (int32_t code = 5; code <= 8; ++code)
            if (handles[static_cast<size_t>(code - 1)].HitTest(pt))
                return code;
        if (centreHandle.HitTest(pt))
            return HitCentre;
    }
    // The first hit wins, so a handle lying over the body returns its code and not HitBody.
    if (bodyRegion && bodyRegion->contains(pt))
        return HitBody;
    return HitNothing;
}

namespace {

double distance(const CDoublePoint& a, const CDoublePoint& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}

} // namespace

double CRotateBox::GetHeight() const
{
    // A rectangle's height is the pixel length of its edge from corner 0 to corner 3; an arc
    // stores it.
    return isArc ? height : distance(corners[0], corners[3]);
}

double CRotateBox::GetHeightWorld() const
{
    // Pixels over the display scale: 20 pixels at scale 4 are 5 world units.
    return GetHeight() / theDisplay.scale;
}

CDoublePoint CRotateBox::OutlineLeftTop() const
{
    CDoublePoint least(DBL_MAX, DBL_MAX);
    auto take = [&](double x, double y) {
        least.x = std::min(least.x, x);
        least.y = std::min(least.y, y);
    };
    if (isArc) {
        // The band and the dividers lie within the outer circle.
        const double reach = std::fabs(radius) + std::fabs(height);
        // The square reaching |radius| + |height| about the centre holds the whole outer circle,
        // and every band point lies within it.
        take(centreX - reach, centreY - reach);
        for (const CDoublePoint& p : band)
            take(p.x, p.y);
    } else {
        for (const CDoublePoint& p : corners)
            take(p.x, p.y);
    }
    return least;
}

CDoublePoint CRotateBox::GetCenter() const
{
    // Corner 0 plus half of each edge leaving it gives the middle of the parallelogram: the
    // corners (10,50), (40,50), (40,30), (10,30) give (25,40).
    return CDoublePoint(corners[0].x + (corners[1].x - corners[0].x) / 2 + (corners[3].x - corners[0].x) / 2,
                        corners[0].y + (corners[1].y - corners[0].y) / 2 + (corners[3].y - corners[0].y) / 2);
}

void CRotateBox::UpdateCenterHandle()
{
    const CDoublePoint c = GetCenter();
    // The pixel centre is truncated first, and the world point is taken from those pixels rather
    // than from the exact middle.
    centre = truncated(c);
    centreWorld = CDoublePoint(theDisplay.ToWorldX(centre.x), theDisplay.ToWorldY(centre.y));
}

void CRotateBox::CentreFromWorld()
{
    // The stored world point becomes truncated pixels through the display's present mapping.
    centre = Point{TruncToInt(theDisplay.ToDeviceX(centreWorld.x)), TruncToInt(theDisplay.ToDeviceY(centreWorld.y))};
}

void CRotateBox::PlaceCentre(const CDoublePoint& world)
{
    centreWorld = world;
    CentreFromWorld();
    // An arc's centre handle is not moved; only a rectangle's follows the point.
    if (!isArc)
        centreHandle.Place(CDoublePoint(centre.x, centre.y), kCentreHandleSize, 0);
}

// ---- drawing ------------------------------------------------------------------------

void CRotateBox::DrawFrame(platform::DrawSurface& dc)
{
    if (isArc) {
        Point pts[kBandPoints + 1];
        for (size_t i = 0; i < kBandPoints; ++i)
            pts[i] = truncated(band[i]);
        // Repeating the first point closes the band outline.
        pts[kBandPoints] = pts[0];
        dc.polyline(pts);
        if (layoutBits & 2) {
            const double degree = kPi / 180;
            // On an arc, the cell width and gap are degrees. Start 0, width 10, gap 2 and three
            // characters give dividers at 10, 12, 22 and 24 degrees: one line after each cell but
            // the last, or a pair when the gap is above 0.
            double t = angle + cellWidth * degree;
            auto radial = [&](double a) {
                dc.moveTo(TruncToInt(centreX + (radius + height) * std::cos(a)),
                          TruncToInt(centreY + (radius + height) * std::sin(a)));
                dc.lineTo(TruncToInt(centreX + radius * std::cos(a)), TruncToInt(centreY + radius * std::sin(a)));
            };
            for (int32_t i = 1; i < charCount; ++i) {
                radial(t);
                if (cellGap > 0)
                    radial(t + cellGap * degree);
                t += (cellWidth + cellGap) * degree;
            }
        }
        return;
    }
    // A frame shows when no layout bits are set or any of bits 1, 4 and 8 is set. Bit 2 adds
    // dividers only without those, and other bit sets draw nothing.
    const bool plain = layoutBits == 0 || (layoutBits & (1 | 4 | 8)) != 0;
    const bool boxText = !plain && (layoutBits & 2) != 0;
    if (!plain && !boxText)
        return;
    Point pts[5];
    for (size_t i = 0; i < 4; ++i)
        pts[i] = truncated(corners[i]);
    pts[4] = pts[0];
    dc.polyline(pts);
    // On a rectangle, the cell width and gap are pixels along the angle from the left edge; width
    // 10 with no gap and four characters gives dividers at 10, 20 and 30. They are left out while
    // drawing is set.
    if (boxText && !drawing) {
        double d = 0;
        auto divider = [&]() {
            const CDoublePoint a = along(corners[0], d, angle), b = along(corners[3], d, angle);
            dc.moveTo(TruncToInt(a.x), TruncToInt(a.y));
            dc.lineTo(TruncToInt(b.x), TruncToInt(b.y));
        };
        for (int32_t i = 1; i < charCount; ++i) {
            d += cellWidth;
            divider();
            if (cellGap > 0) {
                d += cellGap;
                divider();
            }
        }
    }
}

void CRotateBox::DrawOutline(platform::DrawSurface& dc)
{
    // The frame goes out twice with the dotted pen: first under the Not raster operation, then
    // with the earlier operation restored.
    EraseFeedback(dc, 0);
    const Pen oldPen = dc.selectPen(kDottedPen);
    const RasterOp oldRop = dc.setRasterOp(RasterOp::Not);
    DrawFrame(dc);
    dc.setRasterOp(oldRop);
    DrawFrame(dc);
    dc.selectPen(oldPen);
}

void CRotateBox::drawHandles(platform::DrawSurface& dc)
{
    auto draw = [&](int32_t code, HandleStyle style) { drawHandle(dc, handles[static_cast<size_t>(code - 1)], style); };
    // Group style reaches only the loops that pass group; the single pairs drawn for layout bits
    // 2, 4 and 8 are Normal.
    const HandleStyle group = altHandles == 1 ? HandleStyle::Group : HandleStyle::Normal;
    if (isArc) {
        if (mode == 0) {
            for (int32_t code = 1; code <= 4; ++code)
                if (!(code == 2 && (layoutBits & 2)))
                    draw(code, group);
        } else {
            for (int32_t code : {1, 2, 4})
                draw(code, group);
        }
        return;
    }
    if (mode == 0) {
        // Layout bits are checked in order: bit 2 or bit 8 shows only edge handles 1 and 3, bit 4
        // only 2 and 4.
        if (layoutBits & 2) {
            draw(1, HandleStyle::Normal);
            draw(3, HandleStyle::Normal);
        } else if (layoutBits & 4) {
            draw(2, HandleStyle::Normal);
            draw(4, HandleStyle::Normal);
        } else if (layoutBits & 8) {
            draw(1, HandleStyle::Normal);
            draw(3, HandleStyle::Normal);
        } else {
            for (int32_t code = 1; code <= 4; ++code)
                draw(code, group);
            if (keepAspect != 1)
                for (int32_t code = 5; code <= 8; ++code)
                    draw(code, group);
        }
        return;
    }
    for (int32_t code = 5; code <= 8; ++code)
        draw(code, group);
    // A hand-set centre is first moved to its world point's present pixels, so its handle follows
    // zooming.
    if (customCentre == 1) {
        CentreFromWorld();
        centreHandle.Place(CDoublePoint(centre.x, centre.y), kCentreHandleSize, 0);
    }
    drawCentreHandle(dc);
}

void CRotateBox::drawCentreHandle(platform::DrawSurface& dc)
{
    drawHandle(dc, centreHandle, HandleStyle::Normal);
}

void CRotateBox::Draw(platform::DrawSurface& dc)
{
    // keepAspect is read as bits here: bit 2 marks the workpiece and bit 4 makes it elliptical.
    // Elsewhere it is compared with 1.
    if (keepAspect & 2) {
        // The workpiece: a light area and its solid outline, no handles.
        const Point a = truncated(corners[0]), c = truncated(corners[2]);
        // The light area spans corners 0 and 2 and ignores any turn of the frame.
        platform::Rect r{a.x, a.y, c.x, c.y};
        NormalizeRect(r);
        if (keepAspect & 4) {
            const Brush oldBrush = dc.selectBrush(Brush{BrushStyle::Solid, kWorkpieceFill});
            dc.ellipse(r.left, r.top, r.right, r.bottom);
            dc.selectBrush(oldBrush);
        } else {
            dc.fillRect(r, kWorkpieceFill);
        }
        EraseFeedback(dc, 0);
        const Pen oldPen = dc.selectPen(kWorkpiecePen);
        const RasterOp oldRop = dc.setRasterOp(RasterOp::Not);
        DrawFrame(dc);
        dc.setRasterOp(oldRop);
        DrawFrame(dc);
        dc.selectPen(oldPen);
        return;
    }
    // Mode 0 draws the frame before the handles; other modes show the handles alone.
    if (mode == 0) {
        if (isArc) {
            EraseFeedback(dc, 0);
            const Pen oldPen = dc.selectPen(kDottedPen);
            const RasterOp oldRop = dc.setRasterOp(RasterOp::Not);
            DrawFrame(dc);
            dc.setRasterOp(oldRop);
            DrawFrame(dc);
            dc.selectPen(oldPen);
        } else {
            DrawOutline(dc);
        }
    }
    drawHandles(dc);
}

// ---- the stored record ------------------------------------------------------------------

void CRotateBox::Serialize(platform::Archive& ar)
{
    // Loading and storing walk one fixed order, so a field added or moved here changes the record
    // both ways.
    for (CDragBox& h : handles)
        h.Serialize(ar);
    for (size_t i = 0; i < 4; ++i) {
        corners[i].Serialize(ar);
        shownCorners[i].Serialize(ar);
        baseCorners[i].Serialize(ar);
    }
    for (size_t i = 0; i < kBandPoints; ++i) {
        band[i].Serialize(ar);
        shownBand[i].Serialize(ar);
    }
    ar.io(shownPoint.x).io(shownPoint.y);
    ar.io(feedbackShown);
    ar.io(windowRect.left).io(windowRect.top).io(windowRect.right).io(windowRect.bottom);
    ar.io(angle).io(lastRotation);
    ar.io(centre.x).io(centre.y);
    ar.io(handleSize).io(keepAspect);
    ar.io(endAngle).io(radius).io(centreX).io(centreY).io(width).io(height).io(aspectWH).io(aspectHW);
    // layoutBits, charCount, the cell sizes, customCentre, rotated and centreWorld are not part of
    // the record.
    ar.io(mode).io(isArc).io(altHandles);
    // The body region is not stored, so Rebuild makes it again and places the handles from the
    // loaded geometry and the present display.
    if (ar.isLoading())
        Rebuild();
}
