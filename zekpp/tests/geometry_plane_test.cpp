/*
 * Checks the plane-geometry helpers on small traced cases: direction angles, wrapping angles into
 * one turn, sweeps between two angles, stepping an angle past a reference, intersecting two
 * circles, filling in a segment from partial data and cutting an arc at quadrant boundaries.
 * Angles are radians throughout. The split test builds its arcs with CompleteSegment, so it
 * depends on that function too.
 */
#include "zekpp/geometry/PlaneGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zekpp;

namespace {

double Deg(double d) { return DegToRad(d); }

}  // namespace

TEST(GeometryPlane, DirectionAngleQuadrantsAndEqualPoints)
{
    EXPECT_EQ(DirectionAngle(1, 1, 1, 1), 0.0);
    // Straight down comes back as 3π/2, yet (2,-1) gives atan2's own -0.4636…, so callers cannot
    // assume a result in [0, 2π).
    EXPECT_NEAR(DirectionAngle(0, 0, 0, -1), 3 * kPi / 2, 1e-15);
    EXPECT_NEAR(DirectionAngle(0, 0, -1, 0), kPi, 1e-15);
    EXPECT_NEAR(DirectionAngle(0, 0, 2, -1), -0.4636476090008061, 1e-15);  // not normalised
    EXPECT_NEAR(DirectionAngle(0, 0, 0, 1), kPi / 2, 1e-15);
    EXPECT_NEAR(DirectionAngle(0, 0, -1, -1.0000001), 5 * kPi / 4, 1e-6);
}

TEST(GeometryPlane, NormalizeAndConvert)
{
    // NormalizeAngle wraps into [0, 2π), so 2π becomes exactly 0; NormalizeAngleSigned wraps into
    // (-π, π], so -π becomes π.
    EXPECT_NEAR(NormalizeAngle(-kPi / 2), 3 * kPi / 2, 1e-15);
    EXPECT_NEAR(NormalizeAngle(5 * kPi), kPi, 1e-12);
    EXPECT_EQ(NormalizeAngle(kTwoPi), 0.0);
    EXPECT_NEAR(NormalizeAngleSigned(kPi), kPi, 1e-15);
    EXPECT_NEAR(NormalizeAngleSigned(-kPi), kPi, 1e-15);
    EXPECT_NEAR(NormalizeAngleSigned(3 * kPi / 2), -kPi / 2, 1e-15);
    EXPECT_NEAR(RadToDeg(kPi), 180.0, 1e-12);
    EXPECT_NEAR(DegToRad(90.0), kPi / 2, 1e-15);
    // Huge and non-finite angles end (no endless stepping).
    const double big = NormalizeAngle(1e300);
    EXPECT_TRUE(big >= 0.0 && big < kTwoPi);
    EXPECT_TRUE(std::isinf(NormalizeAngle(INFINITY)));
    // A reference itself so far out that a whole turn no longer moves it.
    const double far = 1e17;
    const double sweep = SweepCounterClockwise(far, far - 100);
    EXPECT_TRUE(sweep > 0.0 && sweep <= kTwoPi + 1e-9) << sweep;
    const double cw = SweepClockwise(far, far - 100);
    EXPECT_TRUE(cw < 0.0 && cw >= -kTwoPi - 1e-9) << cw;
    EXPECT_TRUE(std::isfinite(AngleJustBelow(far, far - 100)));
    EXPECT_TRUE(std::isfinite(AngleJustAbove(-far, -far + 100)));
}

TEST(GeometryPlane, SweepsTakeEqualAnglesAsFullTurn)
{
    // Equal angles give a whole turn in the chosen direction, never zero. From π/2 to 0 the
    // clockwise sweep is -π/2 and the counter-clockwise one 3π/2.
    EXPECT_DOUBLE_EQ(SweepClockwise(1.0, 1.0), -kTwoPi);
    EXPECT_DOUBLE_EQ(SweepCounterClockwise(1.0, 1.0), kTwoPi);
    EXPECT_NEAR(SweepClockwise(kPi / 2, 0.0), -kPi / 2, 1e-15);
    EXPECT_NEAR(SweepCounterClockwise(kPi / 2, 0.0), 3 * kPi / 2, 1e-15);
    // A target 1e-12 short of a full turn stays just below 2π, while a target only 5e-11 ahead is
    // taken as the start itself and gains a full turn.
    const double justUnder = SweepCounterClockwise(0.0, kTwoPi - 1e-12);
    EXPECT_LT(justUnder, kTwoPi);
    EXPECT_GT(justUnder, kTwoPi - 1e-11);
    EXPECT_DOUBLE_EQ(SweepCounterClockwise(0.0, 5e-11), 5e-11 + kTwoPi);
}

TEST(GeometryPlane, AngleJustBelowAndAbove)
{
    // Moves the second angle by whole turns to the nearest value above the reference: 0 with
    // reference 10° becomes 360°, while 90° stays. AngleJustBelow(10°, 90°) gives 90° - 360°.
    EXPECT_NEAR(AngleJustAbove(Deg(10), 0.0), kTwoPi, 1e-15);
    EXPECT_NEAR(AngleJustAbove(Deg(10), Deg(90)), Deg(90), 1e-15);
    EXPECT_NEAR(AngleJustAbove(0.0, 0.0), kTwoPi, 1e-15);  // closer than the tolerance: next turn
    EXPECT_NEAR(AngleJustBelow(Deg(10), Deg(90)), Deg(90) - kTwoPi, 1e-15);
    EXPECT_NEAR(AngleJustBelow(0.0, 0.0), -kTwoPi, 1e-15);
}

TEST(GeometryPlane, CircleIntersectionStatusAndTouching)
{
    CircleIntersection r;
    EXPECT_EQ(CircleCircleIntersect(0, 0, 1, 0, 0, 2, 0, r), kIntersectSameCentre);
    EXPECT_EQ(CircleCircleIntersect(0, 0, 0, 1, 0, 1, 0, r), kIntersectNone);

    // A gap of 0.0005 between the circles still counts as touching, with the one point (1,0)
    // stored twice; a gap of 0.003 gives no intersection.
    ASSERT_EQ(CircleCircleIntersect(0, 0, 1, 2.0005, 0, 1, 0, r), kIntersectFound);
    EXPECT_EQ(r.touching, 1);
    EXPECT_DOUBLE_EQ(r.x[0], r.x[1]);
    EXPECT_DOUBLE_EQ(r.y[0], r.y[1]);
    EXPECT_NEAR(r.x[0], 1.0, 1e-15);
    EXPECT_EQ(CircleCircleIntersect(0, 0, 1, 2.003, 0, 1, 0, r), kIntersectNone);
    // Slightly overlapping circles count as touching, unless flag 1 asks for the two points.
    ASSERT_EQ(CircleCircleIntersect(0, 0, 1, 1.999, 0, 1, 0, r), kIntersectFound);
    EXPECT_EQ(r.touching, 1);
    ASSERT_EQ(CircleCircleIntersect(0, 0, 1, 1.999, 0, 1, 1, r), kIntersectFound);
    EXPECT_EQ(r.touching, 0);
    EXPECT_GT(r.y[0], 0.0);
    EXPECT_LT(r.y[1], 0.0);

    // Centre distance 6 and radii 5 put the chord foot at 3 and the half chord at sqrt(25 - 9) =
    // 4; index 0 holds the point to the left of the line between the centres.
    ASSERT_EQ(CircleCircleIntersect(0, 0, 5, 6, 0, 5, 0, r), kIntersectFound);
    EXPECT_EQ(r.touching, 0);
    EXPECT_NEAR(r.x[0], 3.0, 1e-12);
    EXPECT_NEAR(r.y[0], 4.0, 1e-12);   // left of the centre line
    EXPECT_NEAR(r.y[1], -4.0, 1e-12);  // right of it
    EXPECT_NEAR(r.distance, 6.0, 1e-15);
    EXPECT_EQ(r.direction, 0.0);
}

TEST(GeometryPlane, CompleteLine)
{
    SegmentGeometry s;
    s.endX = 0;
    s.endY = -2;
    // Mode 1 derives angles and length from start and end: heading down gives a start angle of
    // 3π/2, an end angle of π/2 (the reverse) and a length of 2.
    ASSERT_EQ(CompleteSegment(1, kSegmentLine, s), 0);
    EXPECT_NEAR(s.startAngle, 3 * kPi / 2, 1e-15);
    EXPECT_NEAR(s.endAngle, kPi / 2, 1e-15);
    EXPECT_DOUBLE_EQ(s.lengthOrRadius, 2.0);

    SegmentGeometry m;
    m.startX = 1;
    m.startAngle = -kPi / 2;
    m.lengthOrRadius = -3;  // a negative length becomes 0
    // Mode 2 derives the end from start, angle and length; a length clamped to 0 leaves the end on
    // the start, and the angle is still normalised.
    ASSERT_EQ(CompleteSegment(2, kSegmentLine, m), 0);
    EXPECT_EQ(m.lengthOrRadius, 0.0);
    EXPECT_DOUBLE_EQ(m.endX, 1.0);
    EXPECT_NEAR(m.startAngle, 3 * kPi / 2, 1e-15);

    // Mode 3 is rejected with 1; a kind that is neither line nor arc returns 0 and leaves the
    // segment untouched.
    EXPECT_EQ(CompleteSegment(3, kSegmentLine, s), 1);
    SegmentGeometry other;
    other.endX = 5;
    EXPECT_EQ(CompleteSegment(1, 0x1, other), 0);  // neither line nor arc: left alone
    EXPECT_EQ(other.lengthOrRadius, 0.0);
}

TEST(GeometryPlane, CompleteArc)
{
    SegmentGeometry a;
    a.centreX = 1;
    a.centreY = 1;
    a.startAngle = -kPi / 2;
    a.zOrSweep = 7.0;  // clamped to a full turn
    a.lengthOrRadius = 2;
    // Mode 1 places the start at centre + radius × (cos, sin) of the start angle: (1,1) + 2 ×
    // (0,-1) = (1,-1).
    ASSERT_EQ(CompleteSegment(1, kSegmentArc, a), 0);
    EXPECT_NEAR(a.startAngle, 3 * kPi / 2, 1e-15);
    EXPECT_DOUBLE_EQ(a.zOrSweep, kTwoPi);
    EXPECT_DOUBLE_EQ(a.endAngle, a.startAngle + kTwoPi);
    EXPECT_NEAR(a.startX, 1.0, 1e-12);
    EXPECT_NEAR(a.startY, -1.0, 1e-12);

    // Mode 2 moves the end onto the circle through the start.
    SegmentGeometry b;
    b.startX = 2;
    b.endX = 0;
    b.endY = 3;
    b.zOrSweep = 1;  // counter-clockwise
    // The radius is the start's distance of 2 from the centre, the end (0,3) is pulled in to
    // (0,2), and the positive zOrSweep makes the sweep π/2 counter-clockwise.
    ASSERT_EQ(CompleteSegment(2, kSegmentArc, b), 0);
    EXPECT_DOUBLE_EQ(b.lengthOrRadius, 2.0);
    EXPECT_NEAR(b.zOrSweep, kPi / 2, 1e-15);
    EXPECT_NEAR(b.endX, 0.0, 1e-15);
    EXPECT_NEAR(b.endY, 2.0, 1e-15);

    SegmentGeometry full;
    full.startX = 1;
    full.endX = 1;
    full.zOrSweep = -1;  // clockwise, same points: full circle
    CompleteSegment(2, kSegmentArc, full);
    EXPECT_DOUBLE_EQ(full.zOrSweep, -kTwoPi);
}

namespace {

SegmentGeometry ArcFrom(double startDeg, double sweepDeg)
{
    SegmentGeometry a;
    a.startAngle = DegToRad(startDeg);
    a.zOrSweep = DegToRad(sweepDeg);
    a.lengthOrRadius = 1.0;
    CompleteSegment(1, kSegmentArc, a);
    return a;
}

}  // namespace

TEST(GeometryPlane, SplitArcAtQuadrants)
{
    struct Case {
        double start, sweep;
        std::vector<double> ends;  // end angle of each piece, degrees
    };
    // Pieces end at each multiple of 90° crossed and then at the arc's own end. A start on 0°
    // creates no empty piece, a full turn from 45° fills all five slots, and a clockwise arc steps
    // down through 90° and 0°.
    const Case cases[] = {
        {10, 300, {90, 180, 270, 310}},
        {0, 100, {90, 100}},
        {45, 360, {90, 180, 270, 360, 405}},
        {100, -120, {90, 0, -20}},
        {30, 20, {50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        std::array<SegmentGeometry, 5> pieces;
        const int n = SplitArcAtQuadrants(ArcFrom(c.start, c.sweep), pieces);
        ASSERT_EQ(n, static_cast<int>(c.ends.size()));
        double expectStart = c.start;
        for (int i = 0; i < n; ++i) {
            // Angles are compared after normalising, so 405° matches 45°; each piece must start
            // where the previous one ended and end on the unit circle.
            EXPECT_NEAR(NormalizeAngle(pieces[i].startAngle), NormalizeAngle(DegToRad(expectStart)), 1e-9);
            const double endDeg = RadToDeg(pieces[i].startAngle + pieces[i].zOrSweep);
            EXPECT_NEAR(NormalizeAngle(DegToRad(endDeg)), NormalizeAngle(DegToRad(c.ends[i])), 1e-9);
            EXPECT_NEAR(std::hypot(pieces[i].endX, pieces[i].endY), 1.0, 1e-12);
            expectStart = c.ends[i];
        }
    }
}
