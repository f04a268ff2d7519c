#pragma once
// A drawing surface that draws nothing and records every primitive with the
// state it was drawn in, for tests that check what was drawn.

#include "platform/DrawSurface.h"

#include <string>
#include <vector>

namespace platform {

class RecordingSurface : public DrawSurface {
public:
    enum class Kind { Line, Polyline, Polygon, Rectangle, Ellipse, FillRect, Pixel };

    struct Call {
        Kind kind = Kind::Line;
        std::vector<Point> points; // Line: from, to; Rectangle/Ellipse/FillRect: the two corners as given
        Pen pen;
        Brush brush;
        RasterOp rop = RasterOp::CopyPen;
        FillMode fillMode = FillMode::Alternate;
        ColorRef colour = 0; // FillRect and Pixel
    };

    const std::vector<Call>& calls() const { return calls_; }
    void clear() { calls_.clear(); }
    // Only the calls of one kind.
    std::vector<Call> callsOf(Kind kind) const;
    // One line per call, for failure messages.
    std::string describe() const;

    void polyline(std::span<const Point> points) override;
    void polygon(std::span<const Point> points) override;
    void rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void fillRect(const Rect& rect, ColorRef colour) override;
    void setPixel(int32_t x, int32_t y, ColorRef colour) override;

protected:
    void line(Point from, Point to) override;

private:
    Call make(Kind kind, std::vector<Point> points) const;
    std::vector<Call> calls_;
};

} // namespace platform
