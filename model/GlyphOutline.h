#pragma once
// The native outline of one TrueType character (polygon headers with line and
// quadratic-spline records in 16.16 fixed point, platform/TrueTypeFonts.h)
// turned into closed polylines: each point either starts a contour (flag 0)
// or draws a straight line to it from the point before (flag 1). Quadratic
// spline segments are cut into a chosen number of straight pieces.
// Coordinates are the outline's own units, Y up, origin at the character's
// pen origin on the baseline.

#include "platform/TrueTypeFonts.h"

#include <cstddef>
#include <cstdint>
#include <memory>

struct GlyphOutlinePoint {
    double x = 0.0;
    double y = 0.0;
    uint32_t flag = 0; // 0 starts a contour, 1 draws a line to the point
};

// A point of the native outline in 16.16 fixed point.
struct FixedPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// The most straight pieces a spline segment is cut into; more are capped.
inline constexpr uint32_t kMaxLinesPerSpline = 256;
// The most points one character may yield; a character over it is refused.
inline constexpr size_t kMaxGlyphOutlinePoints = 65535;

// The closed polylines of one character of the face in dc: null when the
// character has no outline (a blank), the face reports an error, the outline
// is malformed, or it would yield more than kMaxGlyphOutlinePoints points.
// On success count is the number of points written into the array (possibly
// 0); otherwise count is left as it was.
std::unique_ptr<GlyphOutlinePoint[]> GetGlyphPolygon(platform::GlyphOutlineSource& dc, uint32_t character,
                                                     uint32_t steps, int32_t& count);

// Cuts the quadratic segment from A over the control point B to C into n
// straight pieces: n - 1 inner points rounded to whole units and C itself,
// all flag 1, written to points; returns n. With n of 0 or 1 only C is
// written and the result is n (so with 0 the point is written but not
// counted). points must have room for max(n, 1) points.
size_t SubdivideQuadSpline(FixedPoint A, FixedPoint B, FixedPoint C, uint32_t n, GlyphOutlinePoint* points);
