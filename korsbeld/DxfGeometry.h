#pragma once
// Geometry of the DXF reader: the placement of inserted blocks as an affine
// map, drawing objects carried through it, polylines with bulges and splines
// as the objects the library hands out.

#include "korsbeld/DrawingFile.h"

#include <numbers>
#include <vector>

namespace korsbeld {

inline constexpr double kTurn = 2 * std::numbers::pi;
// A sweep within this of none or of a whole turn is a whole turn: CAD programs
// write the end of a whole turn as the start plus a turn rounded to some
// digits, a little above or below.
inline constexpr double kTurnTolerance = 1e-9;

// The counter-clockwise sweep from start to end (radians) in (0, kTurn];
// exactly kTurn for a whole turn.
double SweepUp(double start, double end);

// x' = a x + b y + e, y' = c x + d y + f.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    static Affine Translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static Affine Scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Affine Rotation(double radians);
    static Affine MirrorX() { return {-1, 0, 0, 1, 0, 0}; }

    // The map that applies other first, then this.
    Affine operator*(const Affine& other) const;
    void Apply(double& x, double& y) const;
    double Determinant() const { return a * d - b * c; }
};

// A polyline vertex (w: the bulge of the segment that starts here) or a
// spline point (w: its weight).
struct Vertex {
    double x, y, w;
};

DrawingObject LineObject(double x1, double y1, double x2, double y2);

// Appends the object carried through the map. Circles and arcs stay so under
// turns, mirrors and even scaling; under uneven scaling they become ellipses.
// Objects whose numbers are no longer finite are left out.
void EmitObject(const DrawingObject& object, const Affine& m, std::vector<DrawingObject>& out);

// The segments of a polyline: lines, and arcs where a vertex has a bulge. A
// closed one is closed by a segment back to its first vertex unless that
// segment has no length.
void PolylineObjects(const std::vector<Vertex>& vertices, bool closed, const Affine& m, std::vector<DrawingObject>& out);

// Points along a B-spline (rational where weights differ from 1), linesPerSpan
// lines to each knot span. Knots that do not fit the control points are
// replaced by a clamped uniform vector.
std::vector<Vertex> SplineFromControlPoints(int degree, const std::vector<Vertex>& controls, std::vector<double> knots,
                                            int linesPerSpan);
// Points along a smooth curve through the fit points, linesPerSpan lines between two.
std::vector<Vertex> SplineThroughFitPoints(const std::vector<Vertex>& fit, int linesPerSpan);

} // namespace korsbeld
