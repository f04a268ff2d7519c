/*
 * Records each primitive as a Call holding its points plus a copy of the pen, brush, raster
 * operation and fill mode, all taken by make at the moment of the call. Changes to that state
 * afterwards do not alter calls already recorded. Nothing is drawn. callsOf filters the calls by
 * kind, and describe prints one line per call.
 */
#include "platform/RecordingSurface.h"

#include <cstdio>

namespace platform {

RecordingSurface::Call RecordingSurface::make(Kind kind, std::vector<Point> points) const
{
    Call c;
    c.kind = kind;
    c.points = std::move(points);
    c.pen = pen();
    c.brush = brush();
    c.rop = rasterOp();
    c.fillMode = fillMode();
    return c;
}

std::vector<RecordingSurface::Call> RecordingSurface::callsOf(Kind kind) const
{
    std::vector<Call> out;
    for (const Call& c : calls_)
        if (c.kind == kind)
            out.push_back(c);
    return out;
}

std::string RecordingSurface::describe() const
{
    // These names are indexed by the Kind value, so their order must follow the enum, Line through
    // Pixel.
    static const char* const names[] = {"line", "polyline", "polygon", "rectangle", "ellipse", "fillRect", "pixel"};
    std::string out;
    for (const Call& c : calls_) {
        out += names[static_cast<int>(c.kind)];
        // Only Not is named; every other raster operation prints as "copy".
        out += c.rop == RasterOp::Not ? " not" : " copy";
        char buf[64];
        for (const Point& p : c.points) {
            std::snprintf(buf, sizeof buf, " (%d,%d)", p.x, p.y);
            out += buf;
        }
        // The line shows the pen style as a number, the pen width and the pen colour as six hex
        // digits. The brush, fill mode and colour field are not printed.
        std::snprintf(buf, sizeof buf, " pen %d/%d/%06X\n", static_cast<int>(c.pen.style), c.pen.width, c.pen.colour);
        out += buf;
    }
    return out;
}

void RecordingSurface::line(Point from, Point to)
{
    calls_.push_back(make(Kind::Line, {from, to}));
}

void RecordingSurface::polyline(std::span<const Point> points)
{
    calls_.push_back(make(Kind::Polyline, {points.begin(), points.end()}));
}

void RecordingSurface::polygon(std::span<const Point> points)
{
    calls_.push_back(make(Kind::Polygon, {points.begin(), points.end()}));
}

void RecordingSurface::rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    calls_.push_back(make(Kind::Rectangle, {Point{left, top}, Point{right, bottom}}));
}

void RecordingSurface::ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    calls_.push_back(make(Kind::Ellipse, {Point{left, top}, Point{right, bottom}}));
}

void RecordingSurface::fillRect(const Rect& rect, ColorRef colour)
{
    // The colour is set after make, which leaves it at 0.
    Call c = make(Kind::FillRect, {Point{rect.left, rect.top}, Point{rect.right, rect.bottom}});
    c.colour = colour;
    calls_.push_back(std::move(c));
}

void RecordingSurface::setPixel(int32_t x, int32_t y, ColorRef colour)
{
    Call c = make(Kind::Pixel, {Point{x, y}});
    c.colour = colour;
    calls_.push_back(std::move(c));
}

} // namespace platform
