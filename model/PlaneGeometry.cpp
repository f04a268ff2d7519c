/*
 * Plane helpers in radians and a few integer conversions. The angle functions bring a value into a
 * range by adding or taking off whole turns in loops. nearAngle and bringNear first pull very
 * distant values close, so those loops stay short. Integer conversions return INT32_MIN for values
 * they cannot represent, and ClipPolygonToRect uses TruncToInt for its output points.
 */
#include "model/PlaneGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// Whole turns are taken off by the loops below; a value this far out would
// keep them busy for ever, so it is first brought near by a remainder.
constexpr double kFarAngle = 1e6;

// fmod keeps the sign of a - ref, so the result lies within one turn of ref on the same side.
// Values that are not finite are returned as they came.
double nearAngle(double a, double ref)
{
    if (std::isfinite(a) && std::isfinite(ref) && std::fabs(a - ref) > kFarAngle)
        return ref + std::fmod(a - ref, kTwoPi);
    return a;
}

// Brings b near the reference a. A reference this far out is itself beyond
// what a whole turn can move in a double, so then both are first taken near 0
// by the same whole turns; the result is what was taken off them.
double bringNear(double& a, double& b)
{
    // shift is a whole number of turns: for a = 1e7 it is a - fmod(a, 2π), and a is left below one
    // turn. AngleBelow and AngleAbove add shift back; the sweeps return only a difference and drop
    // it.
    double shift = 0;
    if (std::fabs(a) > kFarAngle) {
        shift = a - std::fmod(a, kTwoPi);
        a -= shift;
        b -= shift;
    }
    b = nearAngle(b, a);
    return shift;
}

bool finite(double a, double b)
{
    return std::isfinite(a) && std::isfinite(b);
}

} // namespace

double KeptDecimals(double v)
{
    // The negated test also passes NaN and infinities through.
    if (!(std::fabs(v) < 1e6))
        return v;
    // Only the rounding goes: a value further than a few of its last bits
    // from a nine-decimal number is kept as it is.
    const double kept = std::round(v * 1e9) / 1e9;
    const double noise = 64.0 * std::numeric_limits<double>::epsilon() * std::max(1.0, std::fabs(v));
    // 0.1 + 0.2 (0.30000000000000004) becomes 0.3. Adding 0.0 turns -0.0 into +0.0.
    return (std::fabs(kept - v) <= noise ? kept : v) + 0.0;
}

int32_t RoundToInt(double v)
{
    // Bounds chosen so rounding half away from zero stays in int32: 2.5 gives 3, -2.5 gives -3.
    // NaN fails both comparisons and gives INT32_MIN.
    if (!(v > -2147483648.5 && v < 2147483647.5))
        return INT32_MIN;
    return v >= 0 ? static_cast<int32_t>(v + 0.5) : static_cast<int32_t>(v - 0.5);
}

int32_t TruncToInt(double v)
{
    // Truncates toward zero; the exclusive bounds admit -2147483648.9 down to INT32_MIN and
    // 2147483647.9 up to INT32_MAX.
    if (!(v > -2147483649.0 && v < 2147483648.0))
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

void NormalizeRect(platform::Rect& rect)
{
    if (rect.left > rect.right)
        std::swap(rect.left, rect.right);
    if (rect.top > rect.bottom)
        std::swap(rect.top, rect.bottom);
}

double LineAngle(double x1, double y1, double x2, double y2)
{
    const double dx = x2 - x1, dy = y2 - y1;
    // Two equal points have no direction and get 0.
    if (dx == 0 && dy == 0)
        return 0;
    // atan of the smaller ratio avoids dividing by a near-zero dx. The result lies in [-π/2,
    // 3π/2): (0,0)→(-1,0) gives π, (0,0)→(0,-1) gives 3π/2.
    if (std::fabs(dy) < std::fabs(dx)) {
        double a = std::atan(dy / dx);
        if (x1 > x2)
            a += kPi;
        return a;
    }
    double a = kHalfPi - std::atan(dx / dy);
    if (y1 > y2)
        a += kPi;
    return a;
}

double NormalizeAngle(double a)
{
    if (!std::isfinite(a))
        return a;
    a = nearAngle(a, 0);
    // Result in [0, 2π).
    while (a >= kTwoPi)
        a -= kTwoPi;
    while (a < 0)
        a += kTwoPi;
    return a;
}

double WrapClosedTurn(double a)
{
    if (!std::isfinite(a))
        return a;
    a = nearAngle(a, 0);
    // Unlike NormalizeAngle this keeps exactly 2π, so a full turn is not folded to 0; range [0,
    // 2π].
    while (a < 0)
        a += kTwoPi;
    while (a > kTwoPi)
        a -= kTwoPi;
    return a;
}

double SweepNegative(double a, double b)
{
    if (!finite(a, b))
        return b - a;
    bringNear(a, b);
    while (b < a)
        b += kTwoPi;
    // The sweep ends in (-2π - ε, -ε]; equal angles give -2π, a full clockwise turn.
    while (b > a - GeomEpsilon)
        b -= kTwoPi;
    return b - a;
}

double SweepPositive(double a, double b)
{
    if (!finite(a, b))
        return b - a;
    bringNear(a, b);
    while (b > a)
        b -= kTwoPi;
    // The sweep ends in [ε, 2π + ε); equal angles give 2π.
    while (b < a + GeomEpsilon)
        b += kTwoPi;
    return b - a;
}

double AngleDiffPi(double a, double b)
{
    if (!finite(a, b))
        return b - a;
    bringNear(a, b);
    while (b > a + kPi)
        b -= kTwoPi;
    // The result lies in [-π, π]: a = 0, b = 3π/2 gives -π/2.
    while (b < a - kPi)
        b += kTwoPi;
    return b - a;
}

double AngleBelow(double a, double b)
{
    if (!finite(a, b))
        return b;
    const double shift = bringNear(a, b);
    while (b < a)
        b += kTwoPi;
    while (b > a - GeomEpsilon)
        b -= kTwoPi;
    return b + shift;
}

double AngleAbove(double a, double b)
{
    if (!finite(a, b))
        return b;
    const double shift = bringNear(a, b);
    while (b > a)
        b -= kTwoPi;
    while (b < a + GeomEpsilon)
        b += kTwoPi;
    return b + shift;
}

int32_t IntersectLines(double ax, double ay, double a1, double bx, double by, double a2, IntersectionResult& result)
{
    // A near-zero sine of the angle between the directions means the lines are parallel, and 1 is
    // returned with result untouched.
    const double s = std::sin(a1 - a2);
    if (std::fabs(s) < GeomEpsilon)
        return 1;
    const double t1 = ((ax - bx) * std::sin(a2) + (by - ay) * std::cos(a2)) / s;
    result.dist1 = t1;
    result.x1 = ax + t1 * std::cos(a1);
    result.y1 = ay + t1 * std::sin(a1);
    // The divisor is whichever of sin and cos is larger, so it is at least 0.5 in size.
    if (std::fabs(std::sin(a2)) > 0.5)
        result.dist2 = (result.y1 - by) / std::sin(a2);
    else
        result.dist2 = (result.x1 - bx) / std::cos(a2);
    return 0;
}

int32_t IntersectCircles(double ax, double ay, double r1, double bx, double by, double r2, bool strict,
                         IntersectionResult& result)
{
    // touching, direction and centreDistance are set before any early return, so callers can read
    // them on codes 1 and 2 too.
    result.touching = 0;
    result.direction = LineAngle(ax, ay, bx, by);
    const double d = std::sqrt((ax - bx) * (ax - bx) + (ay - by) * (ay - by));
    result.centreDistance = d;
    if (d < GeomEpsilon)
        return 2;
    if (std::fabs(r1) < GeomEpsilon || std::fabs(r2) < GeomEpsilon)
        return 1;
    // The cosine of the angle at A between the centre line and an intersection, by the law of
    // cosines. A at 0 with r1 = 1 and B at 2 with r2 = 1 give c = 1 and e = 0: touching, with both
    // points at (1, 0).
    double c = (d * d + r1 * r1 - r2 * r2) / (2 * r1 * d);
    const double e = std::fabs(c) - 1;
    // Non-strict snaps circles that only nearly touch from inside the tolerance to tangency.
    // Strict snaps only when |c| is over 1.
    const double limit = strict ? 0.0 : -TangencyTolerance;
    if (e > limit) {
        if (e > TangencyTolerance)
            return 1;
        result.touching = 1;
        c = c > 0 ? 1.0 : (c < 0 ? -1.0 : 0.0);
    }
    const double alpha = std::acos(c);
    result.angle1 = result.direction + alpha;
    result.angle2 = result.direction - alpha;
    result.x1 = ax + r1 * std::cos(result.angle1);
    result.y1 = ay + r1 * std::sin(result.angle1);
    result.x2 = ax + r1 * std::cos(result.angle2);
    result.y2 = ay + r1 * std::sin(result.angle2);
    return 0;
}

std::vector<platform::Point> ClipPolygonToRect(const std::vector<CDoublePoint>& polygon, double left, double top,
                                               double right, double bottom)
{
    struct P {
        double x, y;
    };
    std::vector<P> pts;
    pts.reserve(polygon.size());
    // Coordinates are truncated toward zero before clipping.
    for (const CDoublePoint& p : polygon)
        pts.push_back(P{std::trunc(p.x), std::trunc(p.y)});

    // One edge of the rectangle at a time: keep what lies on its inner side.
    auto clip = [&](auto inside, auto cross) {
        std::vector<P> out;
        out.reserve(pts.size() * 2);
        for (size_t i = 0; i < pts.size(); ++i) {
            const P& a = pts[i];
            const P& b = pts[(i + 1) % pts.size()];
            const bool ina = inside(a), inb = inside(b);
            if (ina)
                out.push_back(a);
            if (ina != inb)
                out.push_back(cross(a, b));
        }
        pts.swap(out);
    };
    // Only called for an edge with its ends on opposite sides, so b.x differs from a.x; atY
    // likewise for y.
    auto atX = [](const P& a, const P& b, double x) { return P{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)}; };
    auto atY = [](const P& a, const P& b, double y) { return P{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y}; };
    clip([&](const P& p) { return p.x >= left; }, [&](const P& a, const P& b) { return atX(a, b, left); });
    clip([&](const P& p) { return p.x <= right; }, [&](const P& a, const P& b) { return atX(a, b, right); });
    // top is the smaller y here, so inside means y at or below top's value upward, screen style.
    clip([&](const P& p) { return p.y >= top; }, [&](const P& a, const P& b) { return atY(a, b, top); });
    clip([&](const P& p) { return p.y <= bottom; }, [&](const P& a, const P& b) { return atY(a, b, bottom); });

    std::vector<platform::Point> out;
    out.reserve(pts.size());
    for (const P& p : pts)
        out.push_back(platform::Point{TruncToInt(p.x), TruncToInt(p.y)});
    return out;
}
