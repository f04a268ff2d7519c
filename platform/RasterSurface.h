#pragma once
// A drawing surface that draws into an image in memory (one ColorRef per
// pixel), following the rules of DrawSurface exactly; pixels outside the
// image are left out. Tests use it to look at what reached the screen.

#include "platform/DrawSurface.h"

#include <vector>

namespace platform {

class RasterSurface : public DrawSurface {
public:
    RasterSurface(int32_t width, int32_t height, ColorRef background = 0xFFFFFF);

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    // The pixel's colour; `background` outside the image is never returned:
    // out-of-range coordinates give 0xFFFFFFFF.
    ColorRef pixel(int32_t x, int32_t y) const;
    // All pixels, row by row.
    const std::vector<ColorRef>& pixels() const { return pixels_; }
    // Number of pixels of the given colour.
    size_t count(ColorRef colour) const;

    void polyline(std::span<const Point> points) override;
    void polygon(std::span<const Point> points) override;
    void rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void fillRect(const Rect& rect, ColorRef colour) override;
    void setPixel(int32_t x, int32_t y, ColorRef colour) override;

protected:
    void line(Point from, Point to) override;

private:
    // The pixels of one primitive, each with the colour it gets; a pixel
    // marked twice keeps the last colour and is still changed only once.
    void mark(int64_t x, int64_t y, ColorRef colour);
    void markPenPixel(int64_t x, int64_t y, int64_t step);
    void markSegment(Point from, Point to);
    // Applies the marked pixels with the raster operation and clears the marks.
    void apply();

    int32_t width_;
    int32_t height_;
    std::vector<ColorRef> pixels_;
    std::vector<ColorRef> marks_;
    std::vector<uint8_t> marked_;
    std::vector<size_t> touched_;
};

} // namespace platform
