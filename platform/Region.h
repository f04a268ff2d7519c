#pragma once
// Regions for hit tests and fills: a polygon (alternate or winding rule), an
// ellipse or a rectangle, in whole device pixels.
//
// Edge rule: a pixel (x, y) is the sample point (x, y). A point on a left or top
// edge of a polygon is inside, a point on a right or bottom edge is outside, so
// the square (0,0)-(10,0)-(10,10)-(0,10) holds the pixels 0..9 in both
// directions and two polygons that share an edge never both hold its pixels.
// An ellipse holds the pixels whose centres (x + 0.5, y + 0.5) lie in the
// ellipse inscribed in its box, so it stays within [left, right) x [top, bottom).

#include "platform/PixelGeometry.h"

#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace platform {

class Region {
public:
    // Coordinates beyond this magnitude cannot be held by a region.
    static constexpr int32_t kMaxCoordinate = 1 << 27;

    // No region for fewer than three points or a coordinate out of range.
    static std::optional<Region> polygon(std::span<const Point> points, FillMode mode);
    // The ellipse inscribed in the box (any corner order); empty when flat.
    // A box beyond kMaxCoordinate is cut to it.
    static Region ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // [left, right) x [top, bottom) (any corner order).
    static Region rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom);

    bool contains(int32_t x, int32_t y) const;
    bool contains(Point p) const { return contains(p.x, p.y); }
    // Smallest rectangle (right and bottom outside) around the region's
    // outline; empty rectangle (all 0) for an empty region.
    Rect boundingBox() const;
    bool empty() const;

    // Calls f(y, x0, x1) for each horizontal run [x0, x1) of the region, rows
    // from top to bottom, runs from left to right.
    void forEachSpan(const std::function<void(int32_t y, int32_t x0, int32_t x1)>& f) const;
    // The same, only for the rows from top up to (not including) bottom.
    void forEachSpan(int32_t top, int32_t bottom, const std::function<void(int32_t y, int32_t x0, int32_t x1)>& f) const;

private:
    enum class Kind { Polygon, Ellipse, Rectangle };
    Region() = default;
    // The runs of one row (pairs of start and end, ascending).
    void rowSpans(int32_t y, std::vector<int32_t>& runs) const;

    Kind kind_ = Kind::Rectangle;
    FillMode mode_ = FillMode::Alternate;
    std::vector<Point> points_;
    Rect box_; // polygon: bounds of the points; ellipse and rectangle: the normalised box
};

} // namespace platform
