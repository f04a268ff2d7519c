/*
 * Angle and plane geometry in radians for line and arc segments. The normalising, sweep and
 * just-beyond functions first bring huge angles near their reference by whole turns, so their
 * stepping loops stay short, and they leave non-finite input unstepped. CompleteSegment fills a
 * segment's missing fields from those a mode supplies. SplitArcAtQuadrants cuts an arc at the
 * quarter turns it crosses and completes each piece with CompleteSegment. Both tolerances are
 * writable globals, read on every call.
 */
#include "zekpp/geometry/PlaneGeometry.h"

#include <cmath>

namespace zekpp {

// A sweep or a just-below/above search treats any angle within this of the reference as already
// reached and steps a further turn, so equal start and end give a full turn: -2π clockwise, 2π
// counter-clockwise.
double AngleTolerance = 1e-10;
// In CircleCircleIntersect, |t| may exceed 1 by up to this and still count as touching, with t
// snapped to ±1; unless flag bit 1 is set, |t| down to 1 minus this is snapped too.
double TouchTolerance = 0.001;

namespace {

// Removes whole turns from a so that it lies within a few turns of ref. The stepping loops below
// then end after a handful of steps even for huge angles; non-finite input is left as it is and
// the callers skip their loops for it.
double NearRef(double a, double ref)
{
    // Example: a = 1000, ref = 0 gives a diff beyond 64 turns (about 402.1), trunc(1000 / 2π) =
    // 159, and a becomes about 0.97.
    const double diff = a - ref;
    if (std::fabs(diff) > 64.0 * kTwoPi)
        a -= kTwoPi * std::trunc(diff / kTwoPi);
    return a;
}

// Brings a near ref. A reference beyond 64 turns may be past what a whole turn can move in a
// double, so then both are first taken near 0 by the same whole turns; the result is what was
// taken off them.
double BringNear(double& ref, double& a)
{
    double shift = 0.0;
    if (std::fabs(ref) > 64.0 * kTwoPi) {
        // fmod keeps the sign of ref, so shift is whole turns towards zero: ref = -500 gives fmod
        // about -3.63, shift about -496.37, and ref ends near -3.63.
        shift = ref - std::fmod(ref, kTwoPi);
        ref -= shift;
        a -= shift;
    }
    a = NearRef(a, ref);
    return shift;
}

bool Finite(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

}  // namespace

double Distance2D(double x1, double y1, double x2, double y2)
{
    const double dx = x1 - x2;
    const double dy = y1 - y2;
    return std::sqrt(dx * dx + dy * dy);
}

double DirectionAngle(double x1, double y1, double x2, double y2)
{
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    if (dx == 0.0 && dy == 0.0)
        return 0.0;
    // Dividing by the larger component keeps the atan argument within [-1, 1] and never divides by
    // zero; results lie in (-π/4, 7π/4], so a direction such as (1, -0.5) comes out negative.
    if (std::fabs(dy) < std::fabs(dx)) {
        double a = std::atan(dy / dx);
        if (x2 < x1)
            a += kPi;
        return a;
    }
    double a = kPi / 2.0 - std::atan(dx / dy);
    if (y1 > y2)
        a += kPi;
    return a;
}

double NormalizeAngle(double a)
{
    if (!std::isfinite(a))
        return a;
    a = NearRef(a, 0.0);
    while (a >= kTwoPi)
        a -= kTwoPi;
    while (a < 0.0)
        a += kTwoPi;
    return a;
}

double NormalizeAngleSigned(double a)
{
    if (!std::isfinite(a))
        return a;
    a = NearRef(a, 0.0);
    while (a > kPi)
        a -= kTwoPi;
    while (a <= -kPi)
        a += kTwoPi;
    return a;
}

double RadToDeg(double a) { return a * 180.0 / kPi; }

double DegToRad(double a) { return a * kPi / 180.0; }

double SweepClockwise(double start, double end)
{
    if (Finite(start, end)) {
        BringNear(start, end);
        // BringNear's shift is dropped because only end - start is returned; the result is
        // negative and at most a full turn, e.g. start 0.5, end 0.2 gives -0.3.
        while (end < start)
            end += kTwoPi;
        while (end > start - AngleTolerance)
            end -= kTwoPi;
    }
    return end - start;
}

double SweepCounterClockwise(double start, double end)
{
    if (Finite(start, end)) {
        BringNear(start, end);
        while (end > start)
            end -= kTwoPi;
        // Mirror of the clockwise case: start 0.2, end 0.5 gives 0.3.
        while (end < start + AngleTolerance)
            end += kTwoPi;
    }
    return end - start;
}

double AngleJustBelow(double ref, double a)
{
    if (Finite(ref, a)) {
        // Finds the whole-turn copy of a that lies at least AngleTolerance below ref and within
        // about a turn of it, then adds shift back to return to ref's own scale; ref 1, a 1 gives
        // 1 - 2π.
        const double shift = BringNear(ref, a);
        while (a < ref)
            a += kTwoPi;
        while (a > ref - AngleTolerance)
            a -= kTwoPi;
        a += shift;
    }
    return a;
}

double AngleJustAbove(double ref, double a)
{
    if (Finite(ref, a)) {
        const double shift = BringNear(ref, a);
        while (a > ref)
            a -= kTwoPi;
        while (a < ref + AngleTolerance)
            a += kTwoPi;
        a += shift;
    }
    return a;
}

int CircleCircleIntersect(double c1x, double c1y, double r1, double c2x, double c2y, double r2,
                          int flags, CircleIntersection& result)
{
    result.touching = 0;
    const double d = Distance2D(c1x, c1y, c2x, c2y);
    const double theta = DirectionAngle(c1x, c1y, c2x, c2y);
    result.distance = d;
    result.direction = theta;
    // Distance and direction are stored before either early return; concentric circles are
    // reported before zero radii are checked.
    if (std::fabs(d) < 1e-10)
        return kIntersectSameCentre;
    if (std::fabs(r1) < 1e-10 || std::fabs(r2) < 1e-10)
        return kIntersectNone;

    // By the law of cosines, t is the cosine of the angle at the first centre between the centre
    // line and a crossing point. Example: centres (0,0) and (2,0), both radii 2: t = 0.5, phi =
    // π/3, points (1, ±1.732).
    double t = (d * d + r1 * r1 - r2 * r2) / (2.0 * d * r1);
    const double u = std::fabs(t) - 1.0;
    const double threshold = (flags & 1) ? 0.0 : -TouchTolerance;
    if (u > threshold) {
        if (u > TouchTolerance)
            return kIntersectNone;
        result.touching = 1;
        t = t < 0.0 ? -1.0 : 1.0;
    }
    const double phi = std::acos(t);
    result.angle[0] = theta + phi;
    result.angle[1] = theta - phi;
    for (int i = 0; i < 2; ++i) {
        result.x[i] = c1x + r1 * std::cos(result.angle[i]);
        result.y[i] = c1y + r1 * std::sin(result.angle[i]);
    }
    return kIntersectFound;
}

int CompleteSegment(int mode, std::int32_t kind, SegmentGeometry& s)
{
    // Line mode 1 takes angle and length from both points; mode 2 builds the end from start, angle
    // and a length raised to at least 0. endAngle is the reverse direction; other modes return 1,
    // and a kind with neither flag returns 0 unchanged.
    if (kind & kSegmentLine) {
        if (mode == 1) {
            s.startAngle = DirectionAngle(s.startX, s.startY, s.endX, s.endY);
            s.lengthOrRadius = Distance2D(s.startX, s.startY, s.endX, s.endY);
        } else if (mode == 2) {
            if (s.lengthOrRadius < 0.0)
                s.lengthOrRadius = 0.0;
            s.endX = s.startX + s.lengthOrRadius * std::cos(s.startAngle);
            s.endY = s.startY + s.lengthOrRadius * std::sin(s.startAngle);
        } else {
            return 1;
        }
        s.startAngle = NormalizeAngle(s.startAngle);
        s.endAngle = NormalizeAngle(s.startAngle + kPi);
        return 0;
    }
    if (kind & kSegmentArc) {
        if (mode == 1) {
            s.startAngle = NormalizeAngle(s.startAngle);
            // Mode 1 builds both points from centre, radius, start angle and a sweep clamped to
            // one turn; endAngle is left unnormalised so it keeps the sweep's direction.
            if (s.zOrSweep > kTwoPi)
                s.zOrSweep = kTwoPi;
            else if (s.zOrSweep < -kTwoPi)
                s.zOrSweep = -kTwoPi;
            s.endAngle = s.startAngle + s.zOrSweep;
            if (s.lengthOrRadius < 0.0)
                s.lengthOrRadius = 0.0;
            s.startX = s.centreX + s.lengthOrRadius * std::cos(s.startAngle);
            s.startY = s.centreY + s.lengthOrRadius * std::sin(s.startAngle);
            s.endX = s.centreX + s.lengthOrRadius * std::cos(s.endAngle);
            s.endY = s.centreY + s.lengthOrRadius * std::sin(s.endAngle);
        } else if (mode == 2) {
            // Mode 2 keeps only the sweep's sign, non-positive meaning clockwise; the radius comes
            // from the start point, and the end point is moved onto that circle along its own
            // direction.
            const bool counterClockwise = s.zOrSweep > 0.0;
            s.lengthOrRadius = Distance2D(s.startX, s.startY, s.centreX, s.centreY);
            s.startAngle = NormalizeAngle(DirectionAngle(s.centreX, s.centreY, s.startX, s.startY));
            const double e = DirectionAngle(s.centreX, s.centreY, s.endX, s.endY);
            s.zOrSweep = counterClockwise ? SweepCounterClockwise(s.startAngle, e)
                                          : SweepClockwise(s.startAngle, e);
            s.endAngle = s.startAngle + s.zOrSweep;
            s.endX = s.centreX + s.lengthOrRadius * std::cos(s.endAngle);
            s.endY = s.centreY + s.lengthOrRadius * std::sin(s.endAngle);
        } else {
            return 1;
        }
        return 0;
    }
    return 0;
}

int SplitArcAtQuadrants(const SegmentGeometry& arc, std::array<SegmentGeometry, 5>& pieces)
{
    const bool counterClockwise = arc.zOrSweep > 0.0;
    // boundary[i] is quarter turn i placed just beyond the start in the arc's direction; index
    // ends on the nearest of them, where the walk begins.
    std::array<double, 4> boundary{};
    int index = 0;
    for (int i = 0; i < 4; ++i) {
        const double quadrant = i * kPi / 2.0;
        boundary[i] = counterClockwise ? AngleJustAbove(arc.startAngle, quadrant)
                                       : AngleJustBelow(arc.startAngle, quadrant);
        if (counterClockwise ? boundary[i] < boundary[index] : boundary[i] > boundary[index])
            index = i;
    }

    double current = arc.startAngle;
    int count = 0;
    for (;;) {
        SegmentGeometry& piece = pieces[count];
        piece = arc;
        piece.startAngle = current;
        const double b = boundary[index];
        const bool beyond = counterClockwise ? arc.endAngle - AngleTolerance > b
                                             : arc.endAngle + AngleTolerance < b;
        // A piece ends at the next boundary while the arc ends more than AngleTolerance beyond it;
        // a fifth piece takes the rest. Example: counter-clockwise from 0.1 with sweep π gives
        // pieces to π/2, to π, then 0.1 more, returning 3.
        const bool last = count >= 4 || !beyond;
        if (last) {
            piece.zOrSweep = arc.endAngle - current;
        } else {
            piece.zOrSweep = b - current;
            current = b;
            index = counterClockwise ? (index + 1) % 4 : (index + 3) % 4;
        }
        CompleteSegment(1, kSegmentArc, piece);
        ++count;
        if (last)
            return count;
    }
}

}  // namespace zekpp
