/*
 * Checks the plane geometry helpers against fixed cases: measuring, normalising and sweeping
 * angles, integer conversion, rectangles, line and circle intersections, the stored form of a
 * point, and polygon clipping. Each table case is named in its failure message. One test bounds
 * the run time, showing that the angle routines finish on infinite, not-a-number and huge inputs.
 */
#include "model/CDoublePoint.h"
#include "model/CDoubleRect.h"
#include "model/PlaneGeometry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

TEST(PlaneGeometry, AnglesAndSweeps)
{
    struct Case {
        const char* what;
        double got, want;
    } cases[] = {
        {"LineAngle to (-1, 0)", LineAngle(0, 0, -1, 0), kPi},
        {"LineAngle to (0, -1)", LineAngle(0, 0, 0, -1), 3 * kPi / 2},
        {"LineAngle to (1, -0.5)", LineAngle(0, 0, 1, -0.5), std::atan(-0.5)},
        {"LineAngle of equal points", LineAngle(2, 3, 2, 3), 0},
        {"LineAngle to (1, 1)", LineAngle(0, 0, 1, 1), kPi / 4},
        {"LineAngle to (-1, -1)", LineAngle(0, 0, -1, -1), 5 * kPi / 4},
        {"NormalizeAngle(2pi)", NormalizeAngle(kTwoPi), 0},
        {"NormalizeAngle(-pi/2)", NormalizeAngle(-kPi / 2), 3 * kPi / 2},
        {"SweepNegative(a, a)", SweepNegative(1.0, 1.0), -kTwoPi},
        {"SweepPositive(a, a)", SweepPositive(1.0, 1.0), kTwoPi},
        {"SweepPositive(0, pi/2)", SweepPositive(0, kPi / 2), kPi / 2},
        {"SweepNegative(0, pi/2)", SweepNegative(0, kPi / 2), -3 * kPi / 2},
        {"AngleDiffPi(0, pi)", AngleDiffPi(0, kPi), kPi},
        {"AngleDiffPi(0, -pi)", AngleDiffPi(0, -kPi), -kPi},
        {"AngleDiffPi(0, 3pi/2)", AngleDiffPi(0, 3 * kPi / 2), -kPi / 2},
        {"AngleBelow(1, 1)", AngleBelow(1, 1), 1 - kTwoPi},
        {"AngleAbove(1, 1)", AngleAbove(1, 1), 1 + kTwoPi},
        {"AngleBelow(0, 0.5)", AngleBelow(0, 0.5), 0.5 - kTwoPi},
        {"AngleAbove(0, -0.5)", AngleAbove(0, -0.5), kTwoPi - 0.5},
        {"WrapClosedTurn(2pi)", WrapClosedTurn(kTwoPi), kTwoPi},
        {"WrapClosedTurn(-pi/2)", WrapClosedTurn(-kPi / 2), 3 * kPi / 2},
    };
    // LineAngle results are not confined to one range: down-right gives the negative atan(-0.5),
    // while straight down gives 3π/2. Equal angles sweep a whole turn either way. AngleBelow and
    // AngleAbove move an equal angle a full turn away. WrapClosedTurn keeps 2π where
    // NormalizeAngle gives 0.
    for (const Case& c : cases)
        EXPECT_NEAR(c.got, c.want, 1e-12) << c.what;
}

TEST(PlaneGeometry, AngleRoutinesEndForValuesOutOfAllProportion)
{
    const auto start = std::chrono::steady_clock::now();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(std::isinf(NormalizeAngle(inf)));
    EXPECT_TRUE(std::isnan(NormalizeAngle(std::nan(""))));
    const double big = NormalizeAngle(1e300);
    EXPECT_GE(big, 0);
    EXPECT_LT(big, kTwoPi);
    EXPECT_LE(SweepPositive(0, -1e300), kTwoPi + GeomEpsilon);
    EXPECT_GE(WrapClosedTurn(-1e250), 0);
    // A reference itself so far out that a whole turn no longer moves it.
    const double far = 1e17;
    const double ccw = SweepPositive(far, far - 100);
    EXPECT_TRUE(ccw > 0 && ccw <= kTwoPi + GeomEpsilon) << ccw;
    const double cw = SweepNegative(far, far - 100);
    EXPECT_TRUE(cw < 0 && cw >= -kTwoPi - GeomEpsilon) << cw;
    EXPECT_LE(std::fabs(AngleDiffPi(-far, -far + 100)), kPi);
    EXPECT_TRUE(std::isfinite(AngleBelow(far, far - 100)));
    EXPECT_TRUE(std::isfinite(AngleAbove(far, far + 100)));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST(PlaneGeometry, RoundingAndTruncation)
{
    struct Case {
        double v;
        int32_t rounded, truncated;
    } cases[] = {
        {2.5, 3, 2}, {-2.5, -3, -2}, {2.49, 2, 2}, {-0.5, -1, 0}, {0.0, 0, 0}, {-1.7, -2, -1},
        // Out of range and not a number: the processor's "integer indefinite".
        {3e9, INT32_MIN, INT32_MIN}, {-3e9, INT32_MIN, INT32_MIN}, {std::nan(""), INT32_MIN, INT32_MIN},
    };
    // RoundToInt rounds halves away from zero (2.5 to 3, -2.5 to -3), and TruncToInt drops the
    // fraction toward zero (-1.7 to -1). Values beyond int32, and NaN, give INT32_MIN from both.
    for (const Case& c : cases) {
        EXPECT_EQ(RoundToInt(c.v), c.rounded) << c.v;
        EXPECT_EQ(TruncToInt(c.v), c.truncated) << c.v;
    }
}

TEST(PlaneGeometry, Rectangles)
{
    platform::Rect r{10, 20, 1, 2};
    NormalizeRect(r);
    EXPECT_EQ(r, (platform::Rect{1, 2, 10, 20}));

    CDoubleRect d(5, 6, 1, 2);
    d.Normalize();
    EXPECT_EQ(d, CDoubleRect(1, 2, 5, 6));
    // ToRect truncates toward zero, so -1.7 gives -1 and 4.9 gives 4. Union takes the smaller left
    // and top and the larger right and bottom.
    EXPECT_EQ(CDoubleRect(-1.7, 2.7, 3.2, 4.9).ToRect(), (platform::Rect{-1, 2, 3, 4}));
    EXPECT_EQ(CDoubleRect::Union(CDoubleRect(0, 1, 4, 5), CDoubleRect(-1, 2, 3, 9)), CDoubleRect(-1, 1, 4, 9));
}

TEST(PlaneGeometry, IntersectLines)
{
    IntersectionResult r;
    r.x2 = 77; // not written by the routine
    // The line from (0, 0) at angle 0 and the line from (3, 5) at π/2 meet at (3, 0). That point
    // is 3 along the first line and 5 backwards along the second, hence dist2 = -5. Return 0 means
    // they cross.
    ASSERT_EQ(IntersectLines(0, 0, 0, 3, 5, kPi / 2, r), 0);
    EXPECT_NEAR(r.x1, 3, 1e-12);
    EXPECT_NEAR(r.y1, 0, 1e-12);
    EXPECT_NEAR(r.dist1, 3, 1e-12);
    EXPECT_NEAR(r.dist2, -5, 1e-12);
    EXPECT_EQ(r.x2, 77);

    IntersectionResult p;
    p.x1 = 42;
    // Angles 0.3 and 0.3 + π are parallel, so the return is 1 and the result is left as it was.
    EXPECT_EQ(IntersectLines(0, 0, 0.3, 5, 5, 0.3 + kPi, p), 1); // parallel
    EXPECT_EQ(p.x1, 42);
}

TEST(PlaneGeometry, IntersectCirclesWithTheirTolerances)
{
    struct Case {
        double distance;
        bool strict;
        int32_t result;
        int32_t touching;
    } cases[] = {
        {2.0005, false, 0, 1}, {2.0005, true, 0, 1},  // just apart: touching either way
        {1.999, false, 0, 1},  {1.999, true, 0, 0},   // just overlapping: touching only when not strict
        {2.004, false, 1, 0},  {2.004, true, 1, 0},   // too far apart
        {1.0, true, 0, 0},
    };
    // Unit circles with centres the given distance apart. At 2.0005 they touch at the single point
    // (1, 0), strict or not. At 1.999 they touch only when not strict. At 2.004 the call returns
    // 1. Otherwise both returned points lie on both circles.
    for (const Case& c : cases) {
        IntersectionResult r;
        const int32_t got = IntersectCircles(0, 0, 1, c.distance, 0, 1, c.strict, r);
        EXPECT_EQ(got, c.result) << c.distance << " strict " << c.strict;
        if (got != 0)
            continue;
        EXPECT_EQ(r.touching, c.touching) << c.distance << " strict " << c.strict;
        EXPECT_NEAR(r.centreDistance, c.distance, 1e-12);
        if (c.touching) {
            EXPECT_NEAR(r.x1, 1, 1e-12);
            EXPECT_NEAR(r.y1, 0, 1e-12);
            EXPECT_NEAR(r.x2, r.x1, 1e-12);
            EXPECT_NEAR(r.y2, r.y1, 1e-12);
        } else {
            EXPECT_GT(std::fabs(r.y1 - r.y2), 0.01);
            // Both points lie on both circles.
            EXPECT_NEAR(std::hypot(r.x1, r.y1), 1, 1e-9);
            EXPECT_NEAR(std::hypot(r.x1 - c.distance, r.y1), 1, 1e-9);
        }
    }
    IntersectionResult r;
    // Return 2 marks equal centres; return 1 also covers a zero radius.
    EXPECT_EQ(IntersectCircles(1, 1, 2, 1, 1, 3, false, r), 2); // same centre
    EXPECT_EQ(IntersectCircles(0, 0, 0, 1, 0, 1, false, r), 1); // void radius
}

TEST(PlaneGeometry, DoublePointRecordIsTwoDoubles)
{
    CDoublePoint p(1.5, -2.0);
    platform::Archive out = platform::Archive::forStoring();
    p.Serialize(out);
    const std::vector<uint8_t> want{0, 0, 0, 0, 0, 0, 0xF8, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0xC0};
    EXPECT_EQ(out.bytes(), want);
    platform::Archive in = platform::Archive::forLoading(want);
    CDoublePoint q;
    q.Serialize(in);
    EXPECT_EQ(q, p);
    // Twelve bytes are fewer than the sixteen the record needs, so loading throws.
    platform::Archive shortIn = platform::Archive::forLoading(std::vector<uint8_t>(12, 0));
    EXPECT_THROW(q.Serialize(shortIn), platform::ArchiveError);
}

TEST(PlaneGeometry, ClipPolygonToRect)
{
    const std::vector<CDoublePoint> inside{{1.7, 1}, {5, 1}, {5, 5.2}};
    // Points inside are truncated to pixels, so 1.7 becomes 1 and 5.2 becomes 5.
    EXPECT_EQ(ClipPolygonToRect(inside, 0, 0, 10, 10), (std::vector<platform::Point>{{1, 1}, {5, 1}, {5, 5}}));
    const std::vector<CDoublePoint> across{{-1e12, 2}, {1e12, 2}, {1e12, 8}, {-1e12, 8}};
    // A band from -1e12 to 1e12 is cut at x = 0 and x = 10, leaving four points.
    const auto clipped = ClipPolygonToRect(across, 0, 0, 10, 10);
    for (const auto& p : clipped) {
        EXPECT_GE(p.x, 0);
        EXPECT_LE(p.x, 10);
    }
    EXPECT_EQ(clipped.size(), 4u);
    const std::vector<CDoublePoint> away{{20, 20}, {30, 20}, {30, 30}};
    EXPECT_TRUE(ClipPolygonToRect(away, 0, 0, 10, 10).empty());
}
