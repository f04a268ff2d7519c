#include "model/TextObject.h"

#include "model/CMMDisplay.h"
#include "model/DocumentServices.h"
#include "model/PlaneGeometry.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>

using platform::Point;
using platform::Rect;

// A new object owes no layout: what it holds (a loaded frame, say) stays
// until the mapping changes.
TextObject::TextObject() : laidOutAt(s_mapping), frame(Rect{}) {}

// ---- the record -----------------------------------------------------------------------

void TextObject::Serialize(platform::Archive& ar)
{
    // The stored frame is the one of the present mapping.
    if (ar.isStoring())
        SettleLayout();
    if (ar.isStoring()) {
        const int32_t storedKind = kind == KindMaterial ? kFileVersion : kind;
        ar << selected << movable << shown;
        ar.writeInt32(boundingRect.left);
        ar.writeInt32(boundingRect.top);
        ar.writeInt32(boundingRect.right);
        ar.writeInt32(boundingRect.bottom);
        ar << X << Y << W << H << storedKind << angle << endAngle << radius << onArc << mirrorX << mirrorY;
        ar << layoutFlags << boxWidth << ratioWH << ratioHW;
    } else {
        ar >> selected >> movable >> shown;
        uint8_t block[16];
        ar.readBytes(block, sizeof block);
        auto at = [&block](int i) {
            return static_cast<int32_t>(static_cast<uint32_t>(block[i]) | (static_cast<uint32_t>(block[i + 1]) << 8) |
                                        (static_cast<uint32_t>(block[i + 2]) << 16) |
                                        (static_cast<uint32_t>(block[i + 3]) << 24));
        };
        boundingRect = Rect{at(0), at(4), at(8), at(12)};
        ar >> X >> Y >> W >> H >> kind >> angle >> endAngle >> radius >> onArc >> mirrorX >> mirrorY;
        // The first record of a file (the workpiece) carries the file's
        // version in its kind; no later record may change it.
        const bool marker = kind == KindMaterial || kind > 1024;
        if (marker && !ar.versionFixed) {
            ar.version = kind == KindMaterial ? 1 : kind;
            if (model::DocumentServices* doc = model::LoadDocument(ar))
                doc->SetFileVersion(ar.version);
        }
        ar.versionFixed = true;
        if (kind > 1024)
            kind = KindMaterial;
        if (ar.version >= 2000)
            ar >> layoutFlags >> boxWidth >> ratioWH >> ratioHW;
        ar.requireFinite({X, Y, W, H, angle, endAngle, radius, boxWidth, ratioWH, ratioHW});
        // What the properties pane shows: a value it would show as another
        // number (a workpiece of 1e308 as 0) makes the file damaged. The angles
        // show in degrees.
        constexpr double kDegrees = 57.29577951308232;
        ar.requireFieldNumbers({X, Y, W, H, angle * kDegrees, endAngle * kDegrees, radius, boxWidth});
    }
    frame.Serialize(ar);
    params.Serialize(ar);
}

// ---- drawing and passes ----------------------------------------------------------------

void TextObject::Draw(platform::DrawSurface* dc)
{
    if (inPass() || !selected || !shown || !dc)
        return;
    if (groupSelected) {
        frame.altHandles = 1;
        frame.Draw(*dc);
        frame.altHandles = 0;
    } else {
        frame.Draw(*dc);
    }
}

void TextObject::WriteDxf(COutputStream* stream)
{
    dxfTarget = stream;
    dxfPass = 1;
    Draw(nullptr);
    dxfPass = 0;
    dxfTarget = nullptr;
}

void TextObject::WriteRit(model::RitTarget* rit)
{
    ritTarget = rit;
    ritPass = 1;
    Draw(nullptr);
    ritPass = 0;
    ritTarget = nullptr;
}

void TextObject::WritePathList(CBeaElemList* list)
{
    pathTarget = list;
    pathPass = 1;
    Draw(nullptr);
    pathPass = 0;
    pathTarget = nullptr;
}

void TextObject::WriteBea(model::BeaTarget* bea)
{
    beaTarget = bea;
    beaPass = 1;
    Draw(nullptr);
    beaPass = 0;
    beaTarget = nullptr;
}

// ---- position and size ----------------------------------------------------------------

namespace {

// A place or an angle of 0 is stored as 0, never as -0 (a negated 0, or a
// sum of two zeros of which one is -0): the record and the fields show what
// the user asked for.
double unsignedZero(double v)
{
    return v + 0.0;
}

} // namespace

void TextObject::MoveToSnapped(double x, double y)
{
    theDisplay.SnapToGrid(x, y);
    X = unsignedZero(x);
    Y = unsignedZero(y);
    UpdateRect();
}

void TextObject::MoveTo(double x, double y)
{
    X = unsignedZero(x);
    Y = unsignedZero(y);
    UpdateRect();
}

void TextObject::MoveBy(double dx, double dy)
{
    frame.centreWorld = CDoublePoint(frame.centreWorld.x + dx, frame.centreWorld.y + dy);
    // The place the shift aims at, not the rounding of the sum: a text
    // shifted onto a grid point (a group drag's reference) stores the point.
    MoveTo(KeptDecimals(X + dx), KeptDecimals(Y + dy));
}

void TextObject::SetWidth(double) {}

void TextObject::SetHeight(double) {}

void TextObject::GetSize(double& w, double& h) const
{
    w = W;
    h = H;
}

void TextObject::SetAngle(double a)
{
    angle = unsignedZero(a);
    frame.SetAngle(angle);
}

void TextObject::Relayout()
{
    SetSize(W, H);
    UpdateRect();
}

void TextObject::SetArcGeometry(double x, double y, double w, double h, double startAngle, double endAngle_,
                                double r)
{
    X = unsignedZero(x);
    Y = unsignedZero(y);
    angle = unsignedZero(startAngle);
    endAngle = unsignedZero(endAngle_);
    if (r != 0.0)
        radius = r;
    SetSize(w, h);
}

void TextObject::SetStartAngle(double a)
{
    angle = unsignedZero(a);
    SetSize(W, H);
}

void TextObject::SetRadius(double r)
{
    if (r != 0.0)
        radius = r;
    SetSize(W, H);
}

void TextObject::ApplyAngle(double a)
{
    SetAngle(a);
    if (!onArc)
        frame.RotateBy(a, 1);
    frame.SetAngle(a);
    Relayout();
}

void TextObject::SetAngleKeepCenter(double a)
{
    if (onArc) {
        ApplyAngle(a);
        return;
    }
    const CDoublePoint before = FrameCentreOffset();
    ApplyAngle(a);
    const CDoublePoint after = FrameCentreOffset();
    MoveTo(X + (before.x - after.x), Y + (before.y - after.y));
}

CDoublePoint TextObject::FrameCentreOffset() const
{
    // The frame is laid out from (X, Y), W along the baseline and H across
    // it (world Y up, the angle turning clockwise on screen).
    const double c = std::cos(angle), s = std::sin(angle);
    return CDoublePoint(W / 2 * c + H / 2 * s, H / 2 * c - W / 2 * s);
}

CDoublePoint TextObject::FrameCentre() const
{
    const CDoublePoint d = FrameCentreOffset();
    return CDoublePoint(X + d.x, Y + d.y);
}

namespace {

int32_t devX(double x)
{
    return RoundToInt(theDisplay.ToDeviceX(x));
}

int32_t devY(double y)
{
    return RoundToInt(theDisplay.ToDeviceY(y));
}

bool isEmpty(const Rect& r)
{
    return r.left >= r.right || r.top >= r.bottom;
}

// Windows' UnionRect: an empty rectangle adds nothing.
Rect unionRect(const Rect& a, const Rect& b)
{
    if (isEmpty(a))
        return b;
    if (isEmpty(b))
        return a;
    return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// Windows' SubtractRect: a, less b where b covers a across its whole width or height.
Rect subtractRect(const Rect& a, const Rect& b)
{
    Rect cut{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
             std::min(a.bottom, b.bottom)};
    if (isEmpty(a))
        return Rect{};
    if (isEmpty(cut))
        return a;
    if (cut == a)
        return Rect{};
    Rect out = a;
    if (cut.left == a.left && cut.right == a.right) {
        if (cut.top == a.top)
            out.top = cut.bottom;
        else if (cut.bottom == a.bottom)
            out.bottom = cut.top;
    } else if (cut.top == a.top && cut.bottom == a.bottom) {
        if (cut.left == a.left)
            out.left = cut.right;
        else if (cut.right == a.right)
            out.right = cut.left;
    }
    return out;
}

// The rectangle widened by d on every side, held inside the int32 range.
Rect inflated(const Rect& r, int32_t d)
{
    auto clamp = [](int64_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    };
    return Rect{clamp(int64_t{r.left} - d), clamp(int64_t{r.top} - d), clamp(int64_t{r.right} + d),
                clamp(int64_t{r.bottom} + d)};
}

} // namespace

void TextObject::UpdateRect()
{
    const double extra = (layoutFlags & LayoutSpaceWithTool) ? params.ToolDia : 0.0;
    const double s = theDisplay.scale;
    const double px = devX(X), py = devY(Y);
    int32_t n = 0;
    if (kind == KindStdText || onArc) {
        const char* t = GetText();
        n = t ? static_cast<int32_t>(std::char_traits<char>::length(t)) : 0;
    } else {
        n = static_cast<int32_t>(GetTextW().size());
    }
    if (onArc) {
        if (layoutFlags & LayoutBox)
            frame.SetArcEx(layoutFlags, n, px, py, W * s, H * s, angle, endAngle, radius * s, boxWidth,
                           params.CharSpace);
        else
            frame.SetArc(px, py, W * s, H * s, angle, endAngle, radius * s);
    } else if (!(layoutFlags & (LayoutStretch | LayoutBox | LayoutAspectByWidth | LayoutAspectByHeight))) {
        if (angle == 0.0)
            frame.SetRect(Rect{devX(X), devY(Y + H), devX(X + W), devY(Y)});
        else
            frame.SetRotatedRect(px, py, W * s, H * s, angle);
    } else {
        frame.SetRotatedRectEx(layoutFlags, n, px, py, W * s, H * s, angle, boxWidth * s,
                               (params.CharSpace + extra) * s);
    }
    // A straight text turns about the world middle of its frame, unless the
    // user placed the centre elsewhere.
    if (!onArc && frame.customCentre != 1)
        frame.PlaceCentre(FrameCentre());
    Rect r = frame.bodyRegion ? frame.bodyRegion->boundingBox() : Rect{};
    NormalizeRect(r);
    boundingRect = inflated(r, frame.handleSize);

    MeasureExtents();

    boundingRect = unionRect(boundingRect, measuredDeviceExtents);
    boundingRect = inflated(boundingRect, TruncToInt(params.ToolDia * s + 1.0));
    keepPaintBox();
    laidOutAt = s_mapping;
    laidOutPaintRect = paintRectNow();
}

void TextObject::MeasureExtents()
{
    measurePass = 1;
    Draw(nullptr);
    measurePass = 0;
    // What the pass read as it left it (a pass turns the glyphs of an arc).
    extentsFrom = MeasureInputs();
    extentsKnown = true;
}

uint64_t TextObject::MeasureInputs() const
{
    uint64_t h = 0;
    for (int32_t v : {shown, kind, onArc, mirrorX, mirrorY, layoutFlags})
        h = Fold(h, v);
    for (double v : {X, Y, W, H, angle, endAngle, radius, boxWidth, params.ToolDia, params.CharSpace})
        h = Fold(h, v);
    return h;
}

// The frame's outline (not its region, which keeps to the client area) and
// the measured ink, in world units, a pixel wider for the rounding.
void TextObject::keepPaintBox()
{
    const double s = theDisplay.scale;
    // The texts' boxes are what the count follows (the workpiece is drawn
    // at every paint, and laid out anew after every change of the mapping).
    if (IsText())
        ++s_layouts;
    paintBoxValid = false;
    if (!(s > 0.0) || !std::isfinite(s))
        return;
    double left = DBL_MAX, top = DBL_MAX, right = -DBL_MAX, bottom = -DBL_MAX;
    auto grow = [&](double x, double y) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    };
    if (frame.isArc) {
        for (const CDoublePoint& p : frame.band)
            grow(p.x, p.y);
    } else {
        for (const CDoublePoint& p : frame.corners)
            grow(p.x, p.y);
    }
    const Rect& ink = measuredDeviceExtents;
    if (!isEmpty(ink)) {
        grow(ink.left, ink.top);
        grow(ink.right, ink.bottom);
    }
    if (left > right || !std::isfinite(left) || !std::isfinite(right) || !std::isfinite(top) || !std::isfinite(bottom))
        return;
    paintBox[0] = theDisplay.ToWorldX(left - 1.0);
    paintBox[1] = theDisplay.ToWorldY(bottom + 1.0);
    paintBox[2] = theDisplay.ToWorldX(right + 1.0);
    paintBox[3] = theDisplay.ToWorldY(top - 1.0);
    paintTool = params.ToolDia;
    paintExtra = std::max(0.0, static_cast<double>(frame.handleSize) - kHandleReach);
    paintBoxValid = true;
}

Rect TextObject::RepaintRect() const
{
    Rect paint = LayoutOwed() ? paintRectNow() : laidOutPaintRect;
    if (paintBoxValid)
        paint = inflated(paint, kHandleReach);
    if (LayoutOwed() || !paintBoxValid)
        return paint;
    return Rect{std::max(paint.left, boundingRect.left), std::max(paint.top, boundingRect.top),
                std::min(paint.right, boundingRect.right), std::min(paint.bottom, boundingRect.bottom)};
}

Rect TextObject::paintRectNow() const
{
    const double s = theDisplay.scale;
    if (!paintBoxValid || !(s > 0.0))
        return boundingRect;
    // A wide pen draws round its strokes (a selected object's handles
    // reach further: PaintRect adds them).
    const double margin = 2.0 + std::max(0.0, paintTool * s + 1.0) + paintExtra;
    const double left = (paintBox[0] - theDisplay.x0) * s - margin;
    const double right = (paintBox[2] - theDisplay.x0) * s + margin;
    const double top = theDisplay.clientHeight - (paintBox[3] - theDisplay.y0) * s - margin;
    const double bottom = theDisplay.clientHeight - (paintBox[1] - theDisplay.y0) * s + margin;
    auto pixel = [](double v) { return std::isnan(v) ? 0 : static_cast<int32_t>(std::clamp(v, -1.0e9, 1.0e9)); };
    return Rect{pixel(left) - 1, pixel(top) - 1, pixel(right) + 1, pixel(bottom) + 1};
}

// ---- taking over a dragged frame ----------------------------------------------------------

namespace {

// The sides of a straight text that a resize handle drags (corner 0 is the
// left end of the bottom side, corner 2 the right end of the top side).
struct Sides {
    bool left = false, right = false, bottom = false, top = false;
    bool any() const { return left || right || bottom || top; }
};

// For the handle codes 1 to 8 (bottom, right, top and left edge, corners 0 to 3).
constexpr Sides kDraggedSides[8] = {
    {false, false, true, false}, {false, true, false, false}, {false, false, false, true}, {true, false, false, false},
    {true, false, true, false},  {false, true, true, false},  {false, true, false, true},  {true, false, false, true},
};

Sides sidesOf(int32_t handle)
{
    return handle >= CRotateBox::HitBottom && handle <= CRotateBox::HitCorner3 ? kDraggedSides[handle - 1] : Sides{};
}

// The grid line nearest a world X or Y (the value itself while snapping is off).
double gridX(double x)
{
    double y = 0.0;
    theDisplay.SnapToGrid(x, y);
    return x;
}

double gridY(double y)
{
    double x = 0.0;
    theDisplay.SnapToGrid(x, y);
    return y;
}

} // namespace

// The frame's pixels give only what the mouse moved: the dragged sides, or
// the way the body went. Every side the drag left keeps its world value.
void TextObject::applyFrame(bool snapAllowed, int32_t handle)
{
    const double s = theDisplay.scale;
    const Sides dragged = sidesOf(handle);
    if (!dragged.any()) {
        // The body: the text goes the way the frame went, its size stays.
        const CDoublePoint& from = frame.savedBand[0];
        const CDoublePoint& to = frame.corners[0];
        MoveToSnapped(X + (to.x - from.x) / s, Y - (to.y - from.y) / s);
        return;
    }
    // A kept aspect makes the other size follow the dragged one.
    const bool byHeight = (layoutFlags & LayoutAspectByHeight) != 0;
    const bool byWidth = !byHeight && (layoutFlags & LayoutAspectByWidth) != 0;
    const bool aspect = byHeight || byWidth;
    double w = W, h = H;
    if (dragged.left || dragged.right || aspect)
        w = std::hypot(frame.corners[1].x - frame.corners[0].x, frame.corners[1].y - frame.corners[0].y) / s;
    if (dragged.bottom || dragged.top || aspect)
        h = frame.GetHeight() / s;
    auto keep = [](double& v, double current) {
        if (std::fabs(v - current) <= 0.001)
            v = current;
    };
    // A size the drag changed by no more than the tolerance stays as it was
    // (of a kept aspect, the one the text is sized by).
    if (layoutFlags & LayoutAspectByHeight) {
        keep(h, H);
    } else if (layoutFlags & LayoutAspectByWidth) {
        keep(w, W);
    } else {
        keep(w, W);
        keep(h, H);
    }
    // The sides whose place the snapping sets: of a text that keeps its
    // aspect, those of the size it is sized by (a side handle of a text kept
    // by height moves its top with the height, one of a text kept by width
    // its right side with the width), else the dragged ones.
    Sides snapped = dragged;
    if (byHeight) {
        snapped.left = snapped.right = false;
        snapped.top = !dragged.bottom;
    } else if (byWidth) {
        snapped.bottom = snapped.top = false;
        snapped.right = !dragged.left;
    }
    // With snapping on, such a side of an upright text lands on a grid line;
    // a turned one goes through the grid point the pointer was taken to.
    // (A side that the grid would take across the other one meets it.)
    const bool snapping = snapAllowed && angle == 0.0;
    const double right = X + W, top = Y + H;
    double left = X, bottom = Y;
    // The size between a grid line and a kept side is the difference of the
    // two as the fields show them.
    if (snapping) {
        if (snapped.right)
            w = std::max(0.0, KeptDecimals(gridX(X + w) - X));
        if (snapped.left) {
            left = std::min(gridX(right - w), right);
            w = KeptDecimals(right - left);
        }
        if (snapped.top)
            h = std::max(0.0, KeptDecimals(gridY(Y + h) - Y));
        if (snapped.bottom) {
            bottom = std::min(gridY(top - h), top);
            h = KeptDecimals(top - bottom);
        }
    }
    // Of a text that keeps its aspect the other size follows, at the ratio
    // the frame kept while it was dragged, whatever handle moved and wherever
    // the grid took the size it is sized by. (That size unchanged leaves the
    // other as it was. A stretched text's frame keeps no ratio, and a box
    // text's width is that of its cells.)
    auto follow = [](double sized, double ratio, double dragged) {
        return std::isfinite(ratio) && ratio > 0.0 ? KeptDecimals(sized * ratio) : dragged;
    };
    const bool ratioKept = (layoutFlags & (LayoutStretch | LayoutBox)) == 0;
    if (ratioKept && byHeight)
        w = h == H ? W : follow(h, frame.aspectWH, w);
    else if (ratioKept && byWidth)
        h = w == W ? H : follow(w, frame.aspectHW, h);
    const double oldW = W, oldH = H;
    const double askedW = w, askedH = h;
    SetSize(w, h);
    // A dragged left (bottom) side moves the reference corner; the right
    // (top) side stays where it was, whatever size the layout took.
    if (!dragged.left && !dragged.bottom) {
        UpdateRect();
        return;
    }
    if (angle == 0.0) {
        // Upright, the moved side is set from where it goes: the grid line
        // when the layout took the size asked for, else the kept side less
        // the size, so the stored place is the place itself. (A size that
        // stayed leaves the place as it was.)
        double x = X, y = Y;
        if (dragged.left && W != oldW)
            x = snapping && snapped.left && W == askedW ? left : KeptDecimals(right - W);
        if (dragged.bottom && H != oldH)
            y = snapping && snapped.bottom && H == askedH ? bottom : KeptDecimals(top - H);
        MoveTo(x, y);
        return;
    }
    const double along = dragged.left ? oldW - W : 0.0;
    const double across = dragged.bottom ? oldH - H : 0.0;
    const double c = std::cos(angle), sn = std::sin(angle);
    MoveTo(X + along * c + across * sn, Y - along * sn + across * c);
}

void TextObject::applyArcFrame(int32_t hit, bool rotating)
{
    // The arc's centre and the edges the drag left keep their values.
    const double s = theDisplay.scale;
    double x = X, y = Y, h = H, r = radius;
    switch (hit) {
    case CRotateBox::HitBody:
        if (!rotating) {
            x += (frame.centreX - frame.savedCentreX) / s;
            y -= (frame.centreY - frame.savedCentreY) / s;
        }
        break;
    case CRotateBox::HitTop: // the outer edge
        h = frame.height / s;
        break;
    case CRotateBox::HitBottom: // the inner edge; resizing, the outer one stays
        r = frame.radius / s;
        if (!rotating)
            h = (radius + H) - r;
        break;
    default: // the ends: the angles
        break;
    }
    SetArcGeometry(x, y, W, h, frame.angle, frame.endAngle, r);
}

void TextObject::turnTo(double a)
{
    // About the middle of the frame, or about the centre the user placed.
    const CDoublePoint pivot = frame.customCentre == 1 ? frame.centreWorld : FrameCentre();
    const double d = a - angle;
    const double c = std::cos(d), s = std::sin(d);
    const double dx = X - pivot.x, dy = Y - pivot.y;
    SetAngle(a);
    MoveTo(pivot.x + dx * c + dy * s, pivot.y - dx * s + dy * c);
}

void TextObject::ApplyTrackedFrame(int32_t handle)
{
    applyFrame(true, handle);
}

void TextObject::ApplyTrackedFrameNoSnap()
{
    applyFrame(false, CRotateBox::HitBody);
}

TextObject* TextObject::Track(Point point, model::ObjectView& view, int32_t& modified)
{
    const int32_t hit = frame.HitTest(point);
    if (hit <= 0) {
        modified = 0;
        return nullptr;
    }
    const bool rotating = frame.mode != 0;
    const Rect old = boundingRect;
    tracking = 1;
    modified = 0;
    if (movable && frame.Track(view, point)) {
        if (onArc) {
            applyArcFrame(hit, rotating);
        } else if (rotating && hit != CRotateBox::HitBody) {
            // Turned by a corner, the text turns about the centre; a moved
            // centre handle alone moves nothing.
            if (frame.angle != angle)
                turnTo(frame.angle);
        } else if (rotating) {
            // The body does not move while the corners turn.
            UpdateRect();
        } else if (hit == CRotateBox::HitBody) {
            ApplyTrackedFrameNoSnap();
        } else {
            ApplyTrackedFrame(hit);
        }
        modified = 1;
        const Rect left = subtractRect(old, boundingRect);
        if (!isEmpty(left))
            view.InvalidateRect(left, true);
    }
    tracking = 0;
    if (modified) {
        if (model::DocumentServices* doc = model::ActiveDocument())
            doc->SetModifiedFlag(true);
    }
    return this;
}

void TextObject::BeginDragFeedback(platform::DrawSurface& dc, double dx, double dy)
{
    frame.ShiftBy(dx, dy);
    frame.EraseFeedback(dc, 0);
    frame.drawing = 1;
    frame.ShowFeedback(dc, frame.centre, 0);
    frame.drawing = 0;
}

uint64_t TextObject::StoredHash() const
{
    auto pair = [](int32_t a, int32_t b) {
        return static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32 | static_cast<uint32_t>(b);
    };
    // Doubles by their bits: the record holds the bits.
    auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
    const uint64_t words[] = {pair(selected, movable), pair(shown, kind), pair(onArc, mirrorX), pair(mirrorY, layoutFlags),
                              bits(X),           bits(Y),             bits(W),           bits(H),
                              bits(angle),       bits(endAngle),      bits(radius),      bits(boxWidth),
                              bits(ratioWH),     bits(ratioHW)};
    // Each word times an odd number of its own: a change of any one word
    // always changes the sum, and the products do not wait for each other.
    static constexpr uint64_t kOdd[std::size(words)] = {
        0x9E3779B97F4A7C15, 0xBF58476D1CE4E5B9, 0x94D049BB133111EB, 0xD6E8FEB86659FD93, 0xA0761D6478BD642F,
        0xE7037ED1A0B428DB, 0x8EBC6AF09C88C6E3, 0x589965CC75374CC3, 0x1D8E4E27C47D124F, 0xC2B2AE3D27D4EB4F,
        0x165667B19E3779F9, 0x27D4EB2F165667C5, 0x85EBCA77C2B2AE63, 0xFF51AFD7ED558CCD};
    uint64_t h = 0;
    for (size_t i = 0; i < std::size(words); ++i)
        h += words[i] * kOdd[i];
    return h;
}

void TextObject::CopyParamsFrom(const TextObject& o)
{
    selected = o.selected;
    movable = o.movable;
    shown = o.shown;
    dxfPass = o.dxfPass;
    ritPass = o.ritPass;
    pathPass = o.pathPass;
    beaPass = o.beaPass;
    tracking = o.tracking;
    dxfTarget = o.dxfTarget;
    groupSelected = o.groupSelected;
    measurePass = o.measurePass;
    ritTarget = o.ritTarget;
    pathTarget = o.pathTarget;
    X = o.X;
    Y = o.Y;
    W = o.W;
    H = o.H;
    kind = o.kind;
    angle = o.angle;
    endAngle = o.endAngle;
    radius = o.radius;
    onArc = o.onArc;
    boxWidth = o.boxWidth;
    params = o.params;
    mirrorY = o.mirrorY;
    mirrorX = o.mirrorX;
    usesArcs = o.usesArcs;
    dynamicWidth = o.dynamicWidth;
    layoutFlags = o.layoutFlags;
    ratioWH = o.ratioWH;
    ratioHW = o.ratioHW;
    frame.CopyGeometry(o.frame);
    // A text whose font keeps its shape keeps it in the copy's frame too.
    frame.keepAspect = o.frame.keepAspect;
}
