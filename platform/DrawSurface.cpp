/*
 * Setters swap in the new drawing state and return the old one; lineTo and polyline are built on
 * the implementation's line().
 */
#include "platform/DrawSurface.h"

#include <utility>

namespace platform {

Pen DrawSurface::selectPen(const Pen& pen)
{
    return std::exchange(pen_, pen);
}

Brush DrawSurface::selectBrush(const Brush& brush)
{
    return std::exchange(brush_, brush);
}

RasterOp DrawSurface::setRasterOp(RasterOp op)
{
    return std::exchange(rop_, op);
}

FillMode DrawSurface::setFillMode(FillMode mode)
{
    return std::exchange(fillMode_, mode);
}

void DrawSurface::lineTo(int32_t x, int32_t y)
{
    const Point to{x, y};
    line(position_, to);
    position_ = to;
}

void DrawSurface::polyline(std::span<const Point> points)
{
    // Starts at 1 so each segment joins a point to the one before it; fewer than two points draw
    // nothing.
    for (size_t i = 1; i < points.size(); ++i)
        line(points[i - 1], points[i]);
}

} // namespace platform
