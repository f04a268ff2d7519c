#pragma once
// Plane geometry of the main program: free functions on doubles, no state,
// no failures. Angles are radians, counter-clockwise from the positive X axis
// with Y up (in device pixels, with Y down, the same formulas turn clockwise).

#include "model/CDoublePoint.h"
#include "platform/PixelGeometry.h"

#include <cstdint>
#include <vector>

inline constexpr double kPi = 3.141592653589793;
inline constexpr double kHalfPi = 1.5707963267948966;
inline constexpr double kTwoPi = 6.283185307179586;

// Under this two centres coincide, a radius is void, two lines are parallel;
// also the margin of the angle-shift routines.
inline constexpr double GeomEpsilon = 1e-10;
// How far the cosine of a circle-circle intersection may lie beyond +-1 and
// still count as touching.
inline constexpr double TangencyTolerance = 0.001;

// Out-record of IntersectLines and IntersectCircles; each routine writes only
// its own fields and leaves the others as the caller set them.
struct IntersectionResult {
    double x1 = 0, x2 = 0;
    double y1 = 0, y2 = 0;
    double angle1 = 0, angle2 = 0;
    double dist1 = 0, dist2 = 0;
    double direction = 0;
    double centreDistance = 0;
    int32_t touching = 0;
};

// Half away from zero. A value outside the int32 range (or NaN) gives
// INT32_MIN, as the processor's own conversion does.
// A place or size that a command computes from others, without the rounding
// of the sums that found it: a value within a few of its last bits of a
// number of at most nine decimals becomes that number, so that the value
// stored is the value the fields show (and 0, never -0). Any other value,
// those beyond a million and those not finite stay as they are.
double KeptDecimals(double v);

int32_t RoundToInt(double v);
// Truncation toward zero, with the same out-of-range answer.
int32_t TruncToInt(double v);

// Swaps left/right, then top/bottom, where they are the wrong way round.
void NormalizeRect(platform::Rect& rect);

// Direction of the vector from point 1 to point 2, in (-pi/4, 7pi/4]; 0 for equal points.
double LineAngle(double x1, double y1, double x2, double y2);
// Into [0, 2pi).
double NormalizeAngle(double a);
// Clockwise sweep from a to b: negative, a full turn for equal angles.
double SweepNegative(double a, double b);
// Counter-clockwise sweep from a to b: positive, a full turn for equal angles.
double SweepPositive(double a, double b);
// Into [0, 2pi] (both ends kept): 2pi added while below 0, taken off while above 2pi.
double WrapClosedTurn(double a);
// b - a brought into [-pi, pi].
double AngleDiffPi(double a, double b);
// b shifted by whole turns into (a - 2pi - eps, a - eps].
double AngleBelow(double a, double b);
// b shifted by whole turns into [a + eps, a + 2pi + eps).
double AngleAbove(double a, double b);

// Meeting point of the line through (ax, ay) at angle a1 and the line through
// (bx, by) at angle a2: 1 when parallel (result untouched), else 0 with x1, y1,
// dist1 (along the first line) and dist2 (along the second).
int32_t IntersectLines(double ax, double ay, double a1, double bx, double by, double a2, IntersectionResult& result);
// Meeting points of two circles: 0 with both points, 1 when they do not meet or
// a radius is void, 2 when the centres coincide. `strict` makes only cosines up
// to 1 + TangencyTolerance count as touching; without it also those from 1 - it.
int32_t IntersectCircles(double ax, double ay, double r1, double bx, double by, double r2, bool strict,
                         IntersectionResult& result);

// The part of a polygon inside [left, right] x [top, bottom] (Sutherland-Hodgman),
// its points truncated to whole pixels; empty when nothing is inside. The
// input points are truncated first, but kept as doubles, so that points far
// outside the int32 range still clip right.
std::vector<platform::Point> ClipPolygonToRect(const std::vector<CDoublePoint>& polygon, double left, double top,
                                               double right, double bottom);
