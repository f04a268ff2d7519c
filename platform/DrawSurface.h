#pragma once
// The drawing surface: what the model draws on (the view's window, a printer
// page, a preview cell). It keeps the drawing state (pen, brush, raster
// operation, fill mode, current position); an implementation draws the
// primitives with that state.
//
// Rules every implementation follows:
//   - Coordinates are whole device pixels, origin top left, Y down.
//   - A line leaves out its end pixel: lineTo(x, y) from (x0, y0) sets the
//     pixels from (x0, y0) up to but not including (x, y) (pen width 1).
//     A polyline is its segments one after the other, so its last point is
//     not set either.
//   - RasterOp::Not inverts every pixel that a primitive covers, whatever the
//     pen and brush colours, each pixel once per primitive; drawing the same
//     thing twice in this mode leaves the surface exactly as it was.
//   - rectangle() and ellipse() cover [left, right) x [top, bottom): the pen
//     draws the outline on the border pixels, the brush fills the rest.
//   - polygon() fills its inside (the fill mode, edges as platform::Region
//     decides them) with the brush and draws its closed outline with the pen.
//   - fillRect() and setPixel() ignore the raster operation and the pen, as
//     area fills and single pixels always set their colour.
//   - A null pen draws no outline; a null brush fills nothing.
//   - A dotted pen sets one pixel and leaves the next alone along each
//     segment, starting with a set pixel; a pen wider than 1 draws round dots
//     of its width centred on every pixel of the line, end points included.

#include "platform/PixelGeometry.h"

#include <cstdint>
#include <span>

namespace platform {

// A colour as 0x00BBGGRR (red in the low byte).
using ColorRef = uint32_t;

constexpr ColorRef Rgb(uint8_t r, uint8_t g, uint8_t b)
{
    return static_cast<ColorRef>(r) | (static_cast<ColorRef>(g) << 8) | (static_cast<ColorRef>(b) << 16);
}
constexpr uint8_t RedOf(ColorRef c) { return static_cast<uint8_t>(c & 0xFF); }
constexpr uint8_t GreenOf(ColorRef c) { return static_cast<uint8_t>((c >> 8) & 0xFF); }
constexpr uint8_t BlueOf(ColorRef c) { return static_cast<uint8_t>((c >> 16) & 0xFF); }

enum class PenStyle { Solid, Dot, Null };

struct Pen {
    PenStyle style = PenStyle::Solid;
    int32_t width = 1; // pixels; 0 counts as 1
    ColorRef colour = 0;
    friend bool operator==(const Pen&, const Pen&) = default;
};

enum class BrushStyle { Solid, Null };

struct Brush {
    BrushStyle style = BrushStyle::Solid;
    ColorRef colour = 0xFFFFFF;
    friend bool operator==(const Brush&, const Brush&) = default;
};

enum class RasterOp {
    CopyPen, // the pen or brush colour replaces the pixel
    Not,     // the pixel is inverted
};

class DrawSurface {
public:
    virtual ~DrawSurface() = default;

    // State. Each setter returns what was selected before, so a caller can put
    // it back. A new surface has a black solid pen of width 1, a white solid
    // brush, RasterOp::CopyPen, FillMode::Alternate and position (0, 0).
    Pen selectPen(const Pen& pen);
    Brush selectBrush(const Brush& brush);
    RasterOp setRasterOp(RasterOp op);
    FillMode setFillMode(FillMode mode);
    const Pen& pen() const { return pen_; }
    const Brush& brush() const { return brush_; }
    RasterOp rasterOp() const { return rop_; }
    FillMode fillMode() const { return fillMode_; }

    // Current position.
    void moveTo(int32_t x, int32_t y) { position_ = Point{x, y}; }
    // A line from the current position to (x, y), end pixel left out; (x, y)
    // becomes the current position.
    void lineTo(int32_t x, int32_t y);
    Point currentPosition() const { return position_; }

    // Primitives (the current position is neither used nor changed).
    virtual void polyline(std::span<const Point> points);
    virtual void polygon(std::span<const Point> points) = 0;
    virtual void rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    virtual void ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    virtual void fillRect(const Rect& rect, ColorRef colour) = 0;
    virtual void setPixel(int32_t x, int32_t y, ColorRef colour) = 0;

protected:
    // One segment with the current pen and raster operation, end pixel left out.
    virtual void line(Point from, Point to) = 0;

private:
    Pen pen_{};
    Brush brush_{};
    RasterOp rop_ = RasterOp::CopyPen;
    FillMode fillMode_ = FillMode::Alternate;
    Point position_{};
};

} // namespace platform
