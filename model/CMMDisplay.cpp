#include "model/CMMDisplay.h"

#include "model/PlaneGeometry.h"

#include <algorithm>
#include <cmath>

constinit CMMDisplay theDisplay;

namespace {

bool usableScale(double s)
{
    return std::isfinite(s) && s != 0;
}

// v + d kept within the int32 range (a far-off axis must not wrap round).
int32_t offsetBy(int32_t v, int32_t d)
{
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t(v) + d, INT32_MIN, INT32_MAX));
}

// Length of one tick on the axes: 7 px every 10th, 5 px every 5th, else 3 px.
int32_t tickLength(int64_t i)
{
    if (i % 10 == 0)
        return 7;
    if (i % 5 == 0)
        return 5;
    return 3;
}

} // namespace

void CMMDisplay::Serialize(platform::Archive& ar)
{
    std::array<double, 8> v = Mapping();
    for (double& d : v)
        ar.io(d);
    if (ar.isLoading()) {
        // A mapping that is not a number would spoil every drawing; such a
        // record brings back the start-up view instead (the document then
        // applies its client size again), and the document's objects load as usual.
        if (!std::ranges::all_of(v, [](double d) { return std::isfinite(d); }))
            v = CMMDisplay().Mapping();
        SetMapping(v);
    }
}

// ---- size and zoom -------------------------------------------------------

void CMMDisplay::SetClientSize(int32_t cx, int32_t cy)
{
    clientWidth = cx;
    clientHeight = cy;
    if (cx != 0 && width != 0)
        scale = clientWidth / width;
    // Before the first usable scale the visible height stays as it is.
    if (usableScale(scale))
        height = clientHeight / scale;
}

void CMMDisplay::RecalcFromClient()
{
    SetClientSize(TruncToInt(clientWidth), TruncToInt(clientHeight));
}

namespace {

// Widens or narrows the visible window to newWidth about its centre.
void zoomAboutCentre(CMMDisplay& d, double newWidth)
{
    const double w = d.width, h = d.height;
    d.x0 -= (newWidth - w) / 2;
    d.width = newWidth;
    d.RecalcFromClient();
    d.y0 -= (d.height - h) / 2;
}

bool zoomInBy(CMMDisplay& d, double factor)
{
    if (d.scale > CMMDisplay::kMaxScale || !(factor > 0))
        return false;
    zoomAboutCentre(d, d.width * factor);
    return true;
}

bool zoomOutBy(CMMDisplay& d, double factor)
{
    const double w = d.width * factor;
    // No floor would let the width grow to infinity and the scale to 0.
    if (!std::isfinite(w) || (d.scale != 0 && std::fabs(d.scale) < CMMDisplay::kMinScale))
        return false;
    zoomAboutCentre(d, w);
    return true;
}

} // namespace

void CMMDisplay::ZoomOut()
{
    zoomOutBy(*this, 1.25);
}

void CMMDisplay::ZoomPercent(int32_t n)
{
    zoomInBy(*this, (100.0 - n) / 100.0);
}

void CMMDisplay::ZoomIn()
{
    zoomInBy(*this, 0.75);
}

void CMMDisplay::ZoomInAt(int32_t px, int32_t py)
{
    if (!usableScale(scale))
        return;
    const double wx = ToWorldX(px), wy = ToWorldY(py);
    if (!zoomInBy(*this, 0.75))
        return;
    if (!usableScale(scale))
        return;
    x0 = wx - px / scale;
    y0 = wy - (clientHeight - py) / scale;
    RecalcFromClient();
}

void CMMDisplay::ZoomOutAt(int32_t px, int32_t py)
{
    if (!usableScale(scale))
        return;
    const double wx = ToWorldX(px), wy = ToWorldY(py);
    if (!zoomOutBy(*this, 1.25))
        return;
    if (!usableScale(scale))
        return;
    x0 = wx - px / scale;
    y0 = wy - (clientHeight - py) / scale;
    RecalcFromClient();
}

void CMMDisplay::ZoomToRect(platform::Rect& rect)
{
    if (scale > kMaxScale || !usableScale(scale))
        return;
    NormalizeRect(rect);
    if (rect.right == rect.left)
        return;
    x0 = rect.left / scale + x0;
    y0 = (clientHeight - rect.bottom) / scale + y0;
    width = (rect.right - rect.left) / scale;
    RecalcFromClient();
}

void CMMDisplay::ZoomToBox(double x1, double y1, double x2, double y2)
{
    const double dx = x2 - x1, dy = y2 - y1;
    // A box of no extent, or a client area of none, gives no scale to fit with.
    if (!std::isfinite(dx) || !std::isfinite(dy) || !std::isfinite(x1) || !std::isfinite(y1))
        return;
    if (!(dx > 0) && !(dy > 0))
        return;
    if (TruncToInt(clientWidth) < 1 || TruncToInt(clientHeight) < 1)
        return;
    if (dx > 0) {
        width = fitMargin * dx;
        x0 = x1 - (width - dx) / 2;
        y0 = y1;
        RecalcFromClient();
        if (fitMargin * dy <= height) {
            y0 = y1 - (height - dy) / 2;
            return;
        }
    }
    // The height decides.
    height = fitMargin * dy;
    y0 = y1 - (height - dy) / 2;
    clientWidth = TruncToInt(clientWidth);
    clientHeight = TruncToInt(clientHeight);
    scale = clientHeight / height;
    width = clientWidth / scale;
    x0 = x1 - (width - dx) / 2;
}

// ---- snapping -------------------------------------------------------------

void CMMDisplay::SnapToGrid(double& x, double& y) const
{
    if (snap == 0)
        return;
    // A grid step of 0 or below (or not a number) has no grid points. The
    // point is the grid line as the fields write it: 388 steps of 0.2 are
    // 77.6, not the product's 77.60000000000001.
    if (gridX > 0 && std::isfinite(gridX))
        x = KeptDecimals(gridX * RoundToInt(x / gridX));
    if (gridY > 0 && std::isfinite(gridY))
        y = KeptDecimals(gridY * RoundToInt(y / gridY));
}

void CMMDisplay::SnapDevicePoint(int32_t& px, int32_t& py) const
{
    double x = px, y = py;
    SnapDevicePointD(x, y);
    if (snap == 0 || !usableScale(scale))
        return;
    px = RoundToInt(x);
    py = RoundToInt(y);
}

void CMMDisplay::SnapDevicePointD(double& px, double& py) const
{
    if (snap == 0 || !usableScale(scale))
        return;
    double wx = ToWorldX(px), wy = ToWorldY(py);
    SnapToGrid(wx, wy);
    px = ToDeviceX(wx);
    py = ToDeviceY(wy);
}

// ---- drawing ----------------------------------------------------------------

void CMMDisplay::MoveTo(platform::DrawSurface& dc, double wx, double wy) const
{
    dc.moveTo(RoundToInt(ToDeviceX(wx)), RoundToInt(ToDeviceY(wy)));
}

void CMMDisplay::LineToWithEndPixel(platform::DrawSurface& dc, double wx, double wy) const
{
    const int32_t x = RoundToInt(ToDeviceX(wx)), y = RoundToInt(ToDeviceY(wy));
    dc.lineTo(x, y);
    dc.setPixel(x, y, dc.pen().colour);
}

void CMMDisplay::DrawLine(platform::DrawSurface& dc, double x1, double y1, double x2, double y2) const
{
    const double left = x0, right = x0 + width, bottom = y0, top = y0 + height;
    auto outcode = [&](double x, double y) {
        int c = 0;
        if (x < left)
            c |= 1;
        else if (x > right)
            c |= 2;
        if (y < bottom)
            c |= 4;
        else if (y > top)
            c |= 8;
        return c;
    };
    const int c1 = outcode(x1, y1), c2 = outcode(x2, y2);
    if (c1 & c2)
        return;
    // Brings one end onto the window's edge; false when the line misses the window.
    auto clip = [&](int code, double& x, double& y) {
        if (code == 0)
            return true;
        double cx = x, cy = y;
        if (code & 3) {
            const double xe = (code & 1) ? left : right;
            cy = y1 + (y2 - y1) * (xe - x1) / (x2 - x1);
            cx = xe;
        }
        if (cy < bottom || cy > top) {
            const double ye = cy < bottom ? bottom : top;
            cx = x1 + (x2 - x1) * (ye - y1) / (y2 - y1);
            cy = ye;
        }
        if (cx < left || cx > right)
            return false;
        x = cx;
        y = cy;
        return true;
    };
    double ax = x1, ay = y1, bx = x2, by = y2;
    if (!clip(c1, ax, ay))
        return;
    x1 = ax;
    y1 = ay;
    if (!clip(c2, bx, by))
        return;
    MoveTo(dc, ax, ay);
    LineToWithEndPixel(dc, bx, by);
}

void CMMDisplay::DrawArcCcw(platform::DrawSurface& dc, double p1x, double p1y, double cx, double cy, double p2x,
                            double p2y) const
{
    const double a1 = NormalizeAngle(LineAngle(cx, cy, p1x, p1y));
    const double a2 = NormalizeAngle(LineAngle(cx, cy, p2x, p2y));
    // An arc that ends where it starts is the whole circle, as every output has it.
    DrawArc(dc, p1x, p1y, cx, cy, a1, p1x == p2x && p1y == p2y ? a1 + kTwoPi : a2);
}

void CMMDisplay::DrawArcCw(platform::DrawSurface& dc, double p1x, double p1y, double cx, double cy, double p2x,
                           double p2y) const
{
    const double a1 = NormalizeAngle(LineAngle(cx, cy, p1x, p1y));
    const double a2 = NormalizeAngle(LineAngle(cx, cy, p2x, p2y));
    DrawArc(dc, p2x, p2y, cx, cy, a2, p1x == p2x && p1y == p2y ? a2 + kTwoPi : a1);
}

void CMMDisplay::DrawArc(platform::DrawSurface& dc, double px, double py, double cx, double cy, double a,
                         double b) const
{
    const double left = x0, right = x0 + width, bottom = y0, top = y0 + height;
    const double r = std::sqrt((px - cx) * (px - cx) + (py - cy) * (py - cy));
    if (r == 0 || !std::isfinite(r))
        return;
    if (cx + r < left || cx - r > right || cy + r < bottom || cy - r > top)
        return;
    if (b < a)
        b += kTwoPi;

    int crossed = 0;
    if (cx + r > right)
        crossed |= 1;
    if (cx - r < left)
        crossed |= 2;
    if (cy + r > top)
        crossed |= 4;
    if (cy - r < bottom)
        crossed |= 8;
    if (crossed == 0) {
        DrawArcPolyline(dc, cx, cy, r, a, b);
        return;
    }

    double angles[8];
    int count = 0;
    auto verticalEdge = [&](double xe) {
        const double alpha = std::acos(std::clamp((xe - cx) / r, -1.0, 1.0));
        const double s = r * std::sin(alpha);
        if (cy + s >= bottom && cy + s <= top)
            angles[count++] = alpha;
        if (cy - s >= bottom && cy - s <= top)
            angles[count++] = -alpha;
    };
    auto horizontalEdge = [&](double ye) {
        const double beta = std::asin(std::clamp((ye - cy) / r, -1.0, 1.0));
        const double c = r * std::cos(beta);
        if (cx + c >= left && cx + c <= right)
            angles[count++] = beta;
        if (cx - c >= left && cx - c <= right)
            angles[count++] = kPi - beta;
    };
    if (crossed & 1)
        verticalEdge(right);
    if (crossed & 2)
        verticalEdge(left);
    if (crossed & 4)
        horizontalEdge(top);
    if (crossed & 8)
        horizontalEdge(bottom);

    // Into [a, b]; what lies beyond b is dropped (the last one takes its place).
    for (int i = 0; i < count;) {
        double t = angles[i];
        if (t < a || t > b)
            t = a + NormalizeAngle(t - a);
        if (t > b) {
            angles[i] = angles[--count];
            continue;
        }
        angles[i++] = t;
    }
    // At most eight, in order.
    for (int i = 1; i < count; ++i)
        for (int j = i; j > 0 && angles[j] < angles[j - 1]; --j)
            std::swap(angles[j], angles[j - 1]);

    bool visible = px >= left && px <= right && py >= bottom && py <= top;
    double start = a;
    for (int i = 0; i < count; ++i) {
        if (visible)
            DrawArcPolyline(dc, cx, cy, r, start, angles[i]);
        visible = !visible;
        start = angles[i];
    }
    if (visible)
        DrawArcPolyline(dc, cx, cy, r, start, b);
}

void CMMDisplay::DrawArcPolyline(platform::DrawSurface& dc, double cx, double cy, double r, double a,
                                 double b) const
{
    const double rp = r * scale;
    double step = 0.08726638888888888;
    if (rp < 22.918331163519113)
        step = 2 / rp;
    else if (rp > 572.9582790879778)
        step = 50 / rp;
    if (b < a)
        b += kTwoPi;
    const double dcx = (cx - x0) * scale;
    const double dcy = clientHeight - (cy - y0) * scale;
    auto at = [&](double t) { return platform::Point{RoundToInt(dcx + rp * std::cos(t)), RoundToInt(dcy - rp * std::sin(t))}; };

    platform::Point points[kMaxArcPoints + 1];
    int n = 0;
    points[n++] = at(a);
    for (int k = 1; n < kMaxArcPoints - 1; ++k) {
        const double t = a + k * step;
        if (!(t < b))
            break;
        points[n++] = at(t);
    }
    points[n++] = at(b);
    dc.polyline(std::span<const platform::Point>(points, static_cast<size_t>(n)));
}

void CMMDisplay::DrawArcDevice(platform::DrawSurface& dc, int32_t px, int32_t py, double r, double a, double b) const
{
    DrawArcPolyline(dc, ToWorldX(px), ToWorldY(py), r / scale, a, b);
}

void CMMDisplay::DrawGrid(platform::DrawSurface& dc) const
{
    if (!usableScale(scale))
        return;
    const int32_t cw = TruncToInt(clientWidth), ch = TruncToInt(clientHeight);
    // Steps below one pixel fill every column or row anyway; one pixel draws
    // the same picture without running for ever.
    auto pixelStep = [&](double grid) {
        const double s = scale * grid;
        if (!(grid > 0) || !std::isfinite(s) || !(s > 0))
            return 0.0;
        return s < 1 ? 1.0 : s;
    };
    const double sx = pixelStep(gridX);
    if (sx > 0) {
        const int32_t n = RoundToInt(ToWorldX(0) / gridX);
        double x = RoundToInt((n * gridX - x0) * scale);
        if (x < -sx)
            x += std::floor(-x / sx) * sx;
        for (; x < clientWidth; x += sx) {
            dc.moveTo(RoundToInt(x), 0);
            dc.lineTo(RoundToInt(x), ch);
        }
    }
    const double sy = pixelStep(gridY);
    if (sy > 0) {
        const int32_t n = RoundToInt(ToWorldY(0) / gridY);
        double y = RoundToInt(clientHeight - (n * gridY - y0) * scale);
        if (y < -sy)
            y += std::floor(-y / sy) * sy;
        for (; y < clientHeight; y += sy) {
            dc.moveTo(0, RoundToInt(y));
            dc.lineTo(cw, RoundToInt(y));
        }
    }
}

void CMMDisplay::DrawAxes(platform::DrawSurface& dc) const
{
    const int32_t cw = TruncToInt(clientWidth), ch = TruncToInt(clientHeight);
    const double t = 10 * scale;
    // Ticks closer than a pixel would merge into a band; none are drawn then.
    const bool ticks = std::isfinite(t) && t >= 1;

    // Ticks from the origin towards lower positions while pos >= 0, then from
    // the origin towards higher ones while pos <= the client size; the counter
    // restarts at 0 for each pass. Ticks beyond the far side are skipped by
    // counting, not by walking.
    auto passes = [&](double origin, double size, auto tick) {
        if (!ticks || !std::isfinite(origin))
            return;
        int64_t i = 0;
        double p = origin;
        if (p > size) {
            const double k = std::floor((p - size) / t);
            if (k > 1e15)
                return;
            i = static_cast<int64_t>(k);
            p = origin - static_cast<double>(i) * t;
        }
        for (; p >= 0; p -= t, ++i)
            tick(p, i);
        i = 0;
        p = origin;
        if (p < 0) {
            const double k = std::floor(-p / t);
            if (k > 1e15)
                return;
            i = static_cast<int64_t>(k);
            p = origin + static_cast<double>(i) * t;
        }
        for (; p <= size; p += t, ++i)
            tick(p, i);
    };

    const int32_t yA = RoundToInt(ToDeviceY(0));
    dc.moveTo(0, yA);
    dc.lineTo(cw, yA);
    passes(ToDeviceX(0), clientWidth, [&](double x, int64_t i) {
        const int32_t L = tickLength(i), px = RoundToInt(x);
        dc.moveTo(px, offsetBy(yA, -L));
        dc.lineTo(px, offsetBy(yA, L));
    });

    const int32_t xA = RoundToInt(ToDeviceX(0));
    dc.moveTo(xA, 0);
    dc.lineTo(xA, ch);
    passes(ToDeviceY(0), clientHeight, [&](double y, int64_t i) {
        const int32_t L = tickLength(i), py = RoundToInt(y);
        dc.moveTo(offsetBy(xA, -L), py);
        dc.lineTo(offsetBy(xA, L), py);
    });
}
