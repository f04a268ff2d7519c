/*
 * Draws lines, shapes and pixels either onto a QImage, through a QPainter opened on it at first
 * use, or through a QPainter the caller owns. With an image, thin lines, rectangle fills and
 * single pixels are written straight into its 32-bit pixels, clipped to clip_, while wide lines
 * and shapes go through the painter. pixels() ends that painter before such writes and painter()
 * opens it again, so the two ways take turns. Before each painter drawing, applyState turns pen(),
 * brush() and rasterOp() into painter settings.
 */
#include "platform/qt/PainterSurface.h"

#include <QPainterPath>

#include <algorithm>
#include <cstdlib>

namespace platform {

namespace {

// Packs the colour as an opaque 0xAARRGGBB word, the layout the direct pixel writes store, with
// alpha always 0xFF.
uint32_t argbOf(ColorRef c)
{
    return 0xFF000000u | (static_cast<uint32_t>(RedOf(c)) << 16) | (static_cast<uint32_t>(GreenOf(c)) << 8)
           | BlueOf(c);
}

} // namespace

PainterSurface::PainterSurface(QImage& image)
    : image_(&image)
    , clip_{0, 0, image.width(), image.height()}
{
}

PainterSurface::PainterSurface(QPainter& painter)
    : painter_(&painter)
{
}

PainterSurface::~PainterSurface()
{
    if (own_.isActive())
        own_.end();
}

void PainterSurface::setClip(const Rect& clip)
{
    if (!image_)
        return;
    // Clamped to the image. For example, a clip of {-5, 0, 500, 40} on a 100x50 image becomes {0,
    // 0, 100, 40}.
    clip_ = Rect{std::max(clip.left, 0), std::max(clip.top, 0), std::min(clip.right, image_->width()),
                 std::min(clip.bottom, image_->height())};
    // A painter already open gets the new clip at once; otherwise painter() sets it when it opens.
    if (own_.isActive())
        own_.setClipRect(QRect(clip_.left, clip_.top, clip_.right - clip_.left, clip_.bottom - clip_.top));
}

QPainter& PainterSurface::painter()
{
    // Opened lazily and again after pixels() ended it, so painter and direct writes never hold the
    // image at once. The clip is set only when it is narrower than the image.
    if (image_ && !own_.isActive()) {
        own_.begin(image_);
        own_.setRenderHint(QPainter::Antialiasing, false);
        if (clip_.left > 0 || clip_.top > 0 || clip_.right < image_->width() || clip_.bottom < image_->height())
            own_.setClipRect(QRect(clip_.left, clip_.top, clip_.right - clip_.left, clip_.bottom - clip_.top));
        painter_ = &own_;
    }
    return *painter_;
}

uint32_t* PainterSurface::pixels()
{
    // Ends the painter so that what it drew is in the image before the bits are read or written.
    if (own_.isActive())
        own_.end();
    return reinterpret_cast<uint32_t*>(image_->bits());
}

void PainterSurface::applyState(bool forFill)
{
    QPainter& p = painter();
    const bool invert = rasterOp() == RasterOp::Not;
    p.setCompositionMode(invert ? QPainter::RasterOp_NotDestination : QPainter::CompositionMode_SourceOver);
    const Pen& pn = pen();
    if (pn.style == PenStyle::Null) {
        p.setPen(Qt::NoPen);
    } else {
        QPen qp(toQColor(pn.colour));
        // A width of 0 or 1 becomes Qt's cosmetic one-pixel pen.
        qp.setWidth(pn.width <= 1 ? 0 : pn.width);
        qp.setCapStyle(Qt::RoundCap);
        qp.setJoinStyle(Qt::RoundJoin);
        if (pn.style == PenStyle::Dot)
            qp.setStyle(Qt::DotLine);
        p.setPen(qp);
    }
    if (forFill && brush().style == BrushStyle::Solid)
        p.setBrush(toQColor(brush().colour));
    else
        p.setBrush(Qt::NoBrush);
}

void PainterSurface::line(Point from, Point to)
{
    if (pen().style == PenStyle::Null)
        return;
    // With an origin set, the ends are moved into image coordinates first. Wide lines are then
    // drawn here with the moved ends, and thin ones go on to the pixel walk below.
    if (image_ && (origin_.x != 0 || origin_.y != 0)) {
        from = Point{from.x + origin_.x, from.y + origin_.y};
        to = Point{to.x + origin_.x, to.y + origin_.y};
        if (pen().width > 1) {
            // The painter draws in the drawing's own coordinates.
            applyState(false);
            painter_->drawLine(QPoint(from.x, from.y), QPoint(to.x, to.y));
            return;
        }
    }
    if (!image_ || pen().width > 1) {
        applyState(false);
        painter_->drawLine(QPoint(from.x, from.y), QPoint(to.x, to.y));
        return;
    }
    // The pixels from the start up to the end pixel, which is left out
    // (every second one when dotted), walked in whole steps; a far-off end
    // point is walked only as far as the image can be reached.
    const Rect c = clip_;
    // Every pixel of a segment lies in the box of its two ends.
    if (std::max(from.x, to.x) < c.left || std::min(from.x, to.x) >= c.right || std::max(from.y, to.y) < c.top
        || std::min(from.y, to.y) >= c.bottom)
        return;
    uint32_t* bits = pixels();
    const qsizetype stride = image_->bytesPerLine() / 4;
    const bool dotted = pen().style == PenStyle::Dot;
    const bool invert = rasterOp() == RasterOp::Not;
    const uint32_t colour = argbOf(pen().colour);
    // Caps the number of steps. For example, a 100x50 image allows 4*(4*150+64) = 2656 steps, so a
    // far-off end point cannot make the walk unbounded.
    const int64_t limit = 4 * (4 * (static_cast<int64_t>(image_->width()) + image_->height()) + 64);
    auto put = [&](int64_t px, int64_t py) {
        uint32_t& p = bits[py * stride + px];
        // Not flips only the colour bits and leaves alpha as it is. Drawing the same pixel twice
        // restores it.
        p = invert ? (p ^ 0x00FFFFFFu) : colour;
    };
    // Straight across or down: only the steps inside the clip are taken.
    if (from.x == to.x || from.y == to.y) {
        const bool across = from.y == to.y;
        const int64_t start = across ? from.x : from.y;
        const int64_t end = across ? to.x : to.y;
        const int64_t fixed = across ? from.y : from.x;
        if (fixed < (across ? c.top : c.left) || fixed >= (across ? c.bottom : c.right))
            return;
        const int64_t lo = across ? c.left : c.top, hi = across ? c.right : c.bottom;
        const int64_t n = std::min<int64_t>(std::llabs(end - start), limit);
        const int dir = start < end ? 1 : -1;
        // The steps k in [0, n) whose position start + dir * k lies in [lo, hi).
        int64_t k0 = 0, k1 = n;
        if (dir > 0) {
            k0 = std::max<int64_t>(k0, lo - start);
            k1 = std::min<int64_t>(k1, hi - start);
        } else {
            // Walking down, for example with start 10, end -3, lo 0 and hi 8: k0 is 3 and k1 is
            // 11, which gives positions 7 down to 0.
            k0 = std::max<int64_t>(k0, start - (hi - 1));
            k1 = std::min<int64_t>(k1, start - lo + 1);
        }
        for (int64_t k = k0; k < k1; ++k) {
            if (dotted && k % 2 != 0)
                continue;
            const int64_t v = start + dir * k;
            if (across)
                put(v, fixed);
            else
                put(fixed, v);
        }
        return;
    }
    // Bresenham's walk. err tracks the distance from the ideal line, and dy is kept negative so
    // that one error term steps x, y or both.
    int64_t x = from.x, y = from.y;
    const int64_t dx = std::llabs(static_cast<int64_t>(to.x) - from.x);
    const int64_t dy = -std::llabs(static_cast<int64_t>(to.y) - from.y);
    const int sx = from.x < to.x ? 1 : -1;
    const int sy = from.y < to.y ? 1 : -1;
    int64_t err = dx + dy;
    for (int64_t step = 0; !(x == to.x && y == to.y) && step < limit; ++step) {
        if ((!dotted || step % 2 == 0) && x >= c.left && x < c.right && y >= c.top && y < c.bottom)
            put(x, y);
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

void PainterSurface::polyline(std::span<const Point> points)
{
    if (points.size() < 2)
        return;
    if (image_ && pen().width <= 1) {
        // Each segment leaves out its end pixel, so a shared corner is set only once. With the Not
        // raster op, a second set would invert it back.
        for (size_t i = 1; i < points.size(); ++i)
            line(points[i - 1], points[i]);
        return;
    }
    applyState(false);
    QPolygon poly;
    for (const Point& p : points)
        poly << QPoint(p.x, p.y);
    painter_->drawPolyline(poly);
}

void PainterSurface::polygon(std::span<const Point> points)
{
    if (points.empty())
        return;
    applyState(true);
    QPolygon poly;
    for (const Point& p : points)
        poly << QPoint(p.x, p.y);
    painter_->drawPolygon(poly, fillMode() == FillMode::Winding ? Qt::WindingFill : Qt::OddEvenFill);
}

void PainterSurface::rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (right <= left || bottom <= top)
        return;
    applyState(true);
    // QRect's width here is one less than the span, because drawRect's outline covers width+1
    // pixels. So right and bottom stay exclusive; for example, left 0 and right 10 cover x from 0
    // to 9.
    painter_->drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
}

void PainterSurface::ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (right <= left || bottom <= top)
        return;
    applyState(true);
    painter_->drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
}

void PainterSurface::fillRect(const Rect& rect, ColorRef colour)
{
    if (!image_) {
        // A Not left by an earlier applyState would otherwise invert the fill instead of painting
        // it.
        painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter_->fillRect(QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top),
                           toQColor(colour));
        return;
    }
    // In the image, the fill is cut to the clip and written directly. It takes no origin shift and
    // no raster op.
    const int left = std::max(rect.left, clip_.left), right = std::min(rect.right, clip_.right);
    const int top = std::max(rect.top, clip_.top), bottom = std::min(rect.bottom, clip_.bottom);
    if (left >= right || top >= bottom)
        return;
    uint32_t* bits = pixels();
    const qsizetype stride = image_->bytesPerLine() / 4;
    const uint32_t value = argbOf(colour);
    for (int y = top; y < bottom; ++y)
        std::fill(bits + y * stride + left, bits + y * stride + right, value);
}

void PainterSurface::setPixel(int32_t x, int32_t y, ColorRef colour)
{
    if (image_) {
        // Unlike fillRect, a single pixel is moved by the origin before the clip test.
        x += origin_.x;
        y += origin_.y;
        if (x >= clip_.left && y >= clip_.top && x < clip_.right && y < clip_.bottom)
            pixels()[y * (image_->bytesPerLine() / 4) + x] = argbOf(colour);
        return;
    }
    painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter_->fillRect(QRect(x, y, 1, 1), toQColor(colour));
}

} // namespace platform
