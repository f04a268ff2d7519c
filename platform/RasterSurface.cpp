/*
 * Draws into a row-major vector of ColorRef, one primitive at a time, in two phases. First the
 * primitive's pixels are marked: marks_ holds the colour, marked_ flags the pixel and touched_
 * lists each marked index once. Then apply writes them all with the raster operation, so a pixel
 * covered twice within one primitive (overlapping pen dots, fill under outline) changes only once;
 * under Not it is inverted once, not twice. Lines run through markSegment (Bresenham, cut first
 * when very long) and markPenPixel (pen style, dots, width). Polygon fills use Region spans.
 * fillRect and setPixel write pixels directly, with no marks and no raster operation.
 */
#include "platform/RasterSurface.h"

#include "platform/Region.h"

#include <algorithm>
#include <cstdlib>

namespace platform {

// Negative sizes become 0, giving an empty image. The pixel count is multiplied in size_t so that
// large int32 sizes cannot overflow.
RasterSurface::RasterSurface(int32_t width, int32_t height, ColorRef background)
    : width_(std::max(width, 0))
    , height_(std::max(height, 0))
    , pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), background)
    , marks_(pixels_.size(), 0)
    , marked_(pixels_.size(), 0)
{
}

ColorRef RasterSurface::pixel(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return 0xFFFFFFFF;
    return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

size_t RasterSurface::count(ColorRef colour) const
{
    return static_cast<size_t>(std::count(pixels_.begin(), pixels_.end(), colour));
}

void RasterSurface::mark(int64_t x, int64_t y, ColorRef colour)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    const size_t i = static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
    // Only the first mark of a pixel adds its index to touched_. Later marks only replace the
    // colour, so apply visits each pixel once.
    if (!marked_[i]) {
        marked_[i] = 1;
        touched_.push_back(i);
    }
    marks_[i] = colour;
}

void RasterSurface::apply()
{
    for (size_t i : touched_) {
        // Not ignores the marked colour and inverts the low 24 bits of the existing pixel,
        // clearing the top byte: 0x00FF00 becomes 0xFF00FF. Every other operation copies the
        // marked colour.
        pixels_[i] = rasterOp() == RasterOp::Not ? (~pixels_[i] & 0xFFFFFFu) : marks_[i];
        // Clearing the flags and touched_ leaves the marks ready for the next primitive. marks_
        // itself is not reset, because it is only read where marked_ was set.
        marked_[i] = 0;
    }
    touched_.clear();
}

// One pixel of a line; `step` is its index along the segment (for dots).
void RasterSurface::markPenPixel(int64_t x, int64_t y, int64_t step)
{
    const Pen& p = pen();
    if (p.style == PenStyle::Null)
        return;
    // Dots skip odd steps, so steps 0, 2, 4 … are drawn. Step counting restarts for each segment.
    if (p.style == PenStyle::Dot && (step & 1) != 0)
        return;
    const int32_t w = std::max(p.width, 1);
    if (w == 1) {
        mark(x, y, p.colour);
        return;
    }
    // A round dot of diameter w about the pixel.
    const int32_t r = w / 2;
    // The test 4(dx² + dy²) <= w² keeps the offsets within diameter w. For w = 3 (r = 1) this
    // gives the full 3×3 square; for w = 4 (r = 2) it gives 21 pixels, leaving out the corners at
    // (±2, ±2).
    for (int64_t dy = -r; dy <= r; ++dy)
        for (int64_t dx = -r; dx <= r; ++dx)
            if (4 * (dx * dx + dy * dy) <= int64_t(w) * w)
                mark(x + dx, y + dy, p.colour);
}

namespace {

// Cuts a long segment to the part that can touch an area of the given size
// (with a margin), so that far-off coordinates cost no time. Returns false when
// nothing of it is near the area.
bool clipLong(Point& from, Point& to, int32_t width, int32_t height, int32_t margin)
{
    // Describes the segment as from + t·(to − from), with t starting in [0, 1]. Each axis narrows
    // t to the part inside [−margin, size + margin].
    const double x0 = from.x, y0 = from.y, dx = double(to.x) - from.x, dy = double(to.y) - from.y;
    double t0 = 0, t1 = 1;
    const double lo[2] = {-double(margin), -double(margin)};
    const double hi[2] = {double(width) + margin, double(height) + margin};
    const double p[2] = {x0, y0}, d[2] = {dx, dy};
    for (int k = 0; k < 2; ++k) {
        // A segment parallel to this axis either lies within the band for its whole length or
        // misses it entirely.
        if (d[k] == 0) {
            if (p[k] < lo[k] || p[k] > hi[k])
                return false;
            continue;
        }
        // These are the t values where the segment meets the low and high bounds; with a negative
        // direction they come reversed. Example: (−1000, 5) to (1000, 5) in a 100-wide image with
        // margin 3 gives t in [0.4985, 0.5515], which is the segment from (−3, 5) to (103, 5).
        double a = (lo[k] - p[k]) / d[k], b = (hi[k] - p[k]) / d[k];
        if (a > b)
            std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
    }
    if (t0 > t1)
        return false;
    // The casts truncate toward zero, so a cut end can move by less than a pixel; it still lies in
    // the margin.
    const Point a{static_cast<int32_t>(x0 + t0 * dx), static_cast<int32_t>(y0 + t0 * dy)};
    const Point b{static_cast<int32_t>(x0 + t1 * dx), static_cast<int32_t>(y0 + t1 * dy)};
    // Keep the true end point when it is inside, so that the left-out end pixel stays left out.
    from = t0 > 0 ? a : from;
    to = t1 < 1 ? b : to;
    return true;
}

} // namespace

void RasterSurface::markSegment(Point from, Point to)
{
    const int64_t span = std::llabs(static_cast<int64_t>(to.x) - from.x) + std::llabs(static_cast<int64_t>(to.y) - from.y);
    // The span is the Manhattan length. Only segments longer than 4(width + height) + 64 are cut;
    // for a 100×50 image that is 664.
    if (span > 4 * (static_cast<int64_t>(width_) + height_) + 64) {
        // A cut end lies outside the image (by the margin), so whether its
        // pixel is set does not show.
        if (!clipLong(from, to, width_, height_, std::max(pen().width, 1) + 2))
            return;
    }
    // Bresenham from `from` towards `to`; the end pixel is left out for
    // width 1 (wide pens include it, their dots are the line's caps).
    int64_t x = from.x, y = from.y;
    const int64_t dx = std::llabs(static_cast<int64_t>(to.x) - from.x);
    const int64_t dy = -std::llabs(static_cast<int64_t>(to.y) - from.y);
    const int sx = from.x < to.x ? 1 : -1;
    const int sy = from.y < to.y ? 1 : -1;
    const bool wide = pen().width > 1;
    int64_t err = dx + dy;
    int64_t step = 0;
    // The loop is bounded by the number of Bresenham steps, dx + |dy| + 1. Trace for (0,0) to
    // (3,1): dx = 3, dy = −1, err = 2. The pixels (0,0), (1,0) and (2,1) are marked, then (3,1) is
    // reached and, with a width-1 pen, left out.
    const int64_t limit = dx - dy + 1;
    for (; step < limit; ++step) {
        // The end check comes before marking, so a width-1 pen stops without the end pixel, while
        // a wide pen marks it and then stops.
        const bool atEnd = x == to.x && y == to.y;
        if (atEnd && !wide)
            break;
        markPenPixel(x, y, step);
        if (atEnd)
            break;
        const int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void RasterSurface::line(Point from, Point to)
{
    markSegment(from, to);
    // Each line is applied on its own, so two separate calls over the same pixel change it twice.
    apply();
}

void RasterSurface::polyline(std::span<const Point> points)
{
    // All segments are marked before a single apply, so shared vertices change once. With fewer
    // than two points nothing is marked.
    for (size_t i = 1; i < points.size(); ++i)
        markSegment(points[i - 1], points[i]);
    apply();
}

void RasterSurface::polygon(std::span<const Point> points)
{
    // With exactly two points Region::polygon gives no region, so there is no fill; the outline
    // runs there and back.
    if (points.size() < 2)
        return;
    if (brush().style != BrushStyle::Null) {
        if (auto region = Region::polygon(points, fillMode())) {
            const ColorRef c = brush().colour;
            // Only rows 0 to height_ are asked for, and x is clamped to the image. The fill is
            // marked before the outline, so outline pixels keep the pen colour.
            region->forEachSpan(0, height_, [&](int32_t y, int32_t x0, int32_t x1) {
                for (int32_t x = std::max(x0, 0); x < std::min(x1, width_); ++x)
                    mark(x, y, c);
            });
        }
    }
    // The modulo adds the closing edge from the last point back to the first.
    for (size_t i = 0; i < points.size(); ++i)
        markSegment(points[i], points[(i + 1) % points.size()]);
    apply();
}

void RasterSurface::rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    // Right and bottom are exclusive, so a box with no width or no height draws nothing.
    if (left == right || top == bottom)
        return;
    if (brush().style != BrushStyle::Null)
        for (int32_t y = std::max(top, 0); y < std::min(bottom, height_); ++y)
            for (int32_t x = std::max(left, 0); x < std::min(right, width_); ++x)
                mark(x, y, brush().colour);
    if (pen().style != PenStyle::Null) {
        // The outline runs through right − 1 and bottom − 1, the last pixels inside the exclusive
        // box.
        const Point pts[5] = {{left, top}, {right - 1, top}, {right - 1, bottom - 1}, {left, bottom - 1}, {left, top}};
        // A box one pixel thick has every one of its pixels marked as a pen pixel. Step 0 means a
        // Dot pen skips none of them.
        if (int64_t(right) - left == 1 || int64_t(bottom) - top == 1) {
            for (int64_t y = top; y < bottom; ++y)
                for (int64_t x = left; x < right; ++x)
                    markPenPixel(x, y, 0);
        } else {
            for (int i = 0; i < 4; ++i)
                markSegment(pts[i], pts[i + 1]);
        }
    }
    apply();
}

void RasterSurface::ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    const Region region = Region::ellipse(left, top, right, bottom);
    const Rect box{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
    const bool fill = brush().style != BrushStyle::Null;
    const bool outline = pen().style != PenStyle::Null;
    const int32_t y0 = std::max(box.top, 0), y1 = std::min(box.bottom, height_);
    for (int32_t y = y0; y < y1; ++y) {
        const int32_t x0 = std::max(box.left, 0), x1 = std::min(box.right, width_);
        for (int32_t x = x0; x < x1; ++x) {
            if (!region.contains(x, y))
                continue;
            // Inside the region means inside its box, so x - 1 ... y + 1 stay in range.
            const bool border = !region.contains(x - 1, y) || !region.contains(x + 1, y)
                || !region.contains(x, y - 1) || !region.contains(x, y + 1);
            if (border && outline)
                markPenPixel(x, y, 0);
            else if (fill)
                mark(x, y, brush().colour);
        }
    }
    apply();
}

void RasterSurface::fillRect(const Rect& rect, ColorRef colour)
{
    // Writes directly: no marks and no raster operation. Parts outside the image are dropped, and
    // a reversed rectangle writes nothing.
    for (int32_t y = std::max(rect.top, 0); y < std::min(rect.bottom, height_); ++y)
        for (int32_t x = std::max(rect.left, 0); x < std::min(rect.right, width_); ++x)
            pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = colour;
}

void RasterSurface::setPixel(int32_t x, int32_t y, ColorRef colour)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    // Like fillRect, this bypasses marking and the raster operation.
    pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = colour;
}

} // namespace platform
