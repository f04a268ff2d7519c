#pragma once
// Plane geometry of the post-processor library: free functions on doubles, no state.
// Angles are radians, counter-clockwise from the positive X axis.

#include <array>
#include <cstdint>

namespace zekpp {

inline constexpr double kPi = 3.141592653589793;
inline constexpr double kTwoPi = 6.283185307179586;

// Smallest sweep the sweep routines return, and the margin of the quadrant split.
extern double AngleTolerance;
// How far the cosine of a circle-circle intersection may lie beyond +-1 and still count as touching.
extern double TouchTolerance;

// Kind bits that select how a segment is completed.
inline constexpr std::int32_t kSegmentLine = 0x2;
inline constexpr std::int32_t kSegmentArc = 0x4;

// Geometry of one line or arc move, as the machining file stores it.
//   line: start, end, start angle = direction of travel, end angle = reverse direction,
//         zOrSweep = z of the end point, lengthOrRadius = length; centre unused.
//   arc:  start, end, centre, start angle = angle of the start seen from the centre,
//         end angle = start angle + sweep (not normalised), zOrSweep = signed sweep
//         (negative = clockwise), lengthOrRadius = radius.
struct SegmentGeometry {
    double startX = 0.0;
    double startY = 0.0;
    double endX = 0.0;
    double endY = 0.0;
    double centreX = 0.0;
    double centreY = 0.0;
    double startAngle = 0.0;
    double endAngle = 0.0;
    double zOrSweep = 0.0;
    double lengthOrRadius = 0.0;
};

double Distance2D(double x1, double y1, double x2, double y2);
// Direction of the vector from point 1 to point 2, in (-pi/4, 7pi/4]; equal points give 0.
double DirectionAngle(double x1, double y1, double x2, double y2);
// Into [0, 2pi).
double NormalizeAngle(double a);
// Into (-pi, pi].
double NormalizeAngleSigned(double a);
double RadToDeg(double a);
double DegToRad(double a);
// Negative sweep turning clockwise from start to end; equal angles give a full turn (-2pi).
double SweepClockwise(double start, double end);
// Positive sweep turning counter-clockwise from start to end; equal angles give +2pi.
double SweepCounterClockwise(double start, double end);
// a shifted by whole turns into (ref - 2pi - AngleTolerance, ref - AngleTolerance].
double AngleJustBelow(double ref, double a);
// a shifted by whole turns into [ref + AngleTolerance, ref + 2pi + AngleTolerance).
double AngleJustAbove(double ref, double a);

struct CircleIntersection {
    std::array<double, 2> x{};       // point 0 left of the centre line, point 1 right of it
    std::array<double, 2> y{};
    std::array<double, 2> angle{};   // angle of each point seen from centre 1
    double direction = 0.0;          // direction from centre 1 to centre 2
    double distance = 0.0;           // distance between the centres
    int touching = 0;                // the circles only touch (both points equal)
};

inline constexpr int kIntersectFound = 0;
inline constexpr int kIntersectNone = 1;
inline constexpr int kIntersectSameCentre = 2;

// Intersection of two circles. Bit value 1 of flags makes touching exact (no tolerance).
// Returns kIntersectFound, kIntersectNone (a zero radius or circles apart) or kIntersectSameCentre.
int CircleCircleIntersect(double c1x, double c1y, double r1, double c2x, double c2y, double r2,
                          int flags, CircleIntersection& result);

// Fills in the derived fields of a line (kind bit 2) or arc (kind bit 4).
//   mode 1, line: from the two points.            arc: from centre, start angle, sweep, radius.
//   mode 2, line: from start, start angle, length. arc: from start, end, centre, with the
//           direction in zOrSweep (> 0 counter-clockwise); the end is moved onto the circle.
// Returns 0, or 1 for an unknown mode. Any other kind is left alone (result 0).
int CompleteSegment(int mode, std::int32_t kind, SegmentGeometry& segment);

// Splits an arc at the angles 0, 90, 180 and 270 degrees into consecutive pieces (1 to 5),
// each completed as an arc with its points on the arc's circle. Returns the count.
int SplitArcAtQuadrants(const SegmentGeometry& arc, std::array<SegmentGeometry, 5>& pieces);

}  // namespace zekpp
