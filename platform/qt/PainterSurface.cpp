#include "platform/qt/PainterSurface.h"

#include <QPainterPath>

#include <cstdlib>

namespace platform {

PainterSurface::PainterSurface(QImage& image)
    : image_(&image)
{
    own_.begin(&image);
    painter_ = &own_;
    painter_->setRenderHint(QPainter::Antialiasing, false);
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

void PainterSurface::applyState(bool forFill)
{
    const bool invert = rasterOp() == RasterOp::Not;
    painter_->setCompositionMode(invert ? QPainter::RasterOp_NotDestination
                                        : QPainter::CompositionMode_SourceOver);
    const Pen& p = pen();
    if (p.style == PenStyle::Null) {
        painter_->setPen(Qt::NoPen);
    } else {
        QPen qp(toQColor(p.colour));
        qp.setWidth(p.width <= 1 ? 0 : p.width);
        qp.setCapStyle(Qt::RoundCap);
        qp.setJoinStyle(Qt::RoundJoin);
        if (p.style == PenStyle::Dot)
            qp.setStyle(Qt::DotLine);
        painter_->setPen(qp);
    }
    if (forFill && brush().style == BrushStyle::Solid)
        painter_->setBrush(toQColor(brush().colour));
    else
        painter_->setBrush(Qt::NoBrush);
}

// The pixels of a segment without its end pixel (every second one when dotted).
void PainterSurface::segmentPixels(Point from, Point to, QPolygon& out, bool dotted) const
{
    int64_t x = from.x, y = from.y;
    const int64_t dx = std::llabs(static_cast<int64_t>(to.x) - from.x);
    const int64_t dy = -std::llabs(static_cast<int64_t>(to.y) - from.y);
    const int sx = from.x < to.x ? 1 : -1;
    const int sy = from.y < to.y ? 1 : -1;
    int64_t err = dx + dy;
    // Far-off end points: only the part that can reach the image is walked.
    const int64_t limit = image_ ? 4 * (static_cast<int64_t>(image_->width()) + image_->height()) + 64 : 100000;
    int64_t step = 0;
    while (!(x == to.x && y == to.y) && step < limit * 4) {
        if (!dotted || step % 2 == 0)
            out << QPoint(static_cast<int>(x), static_cast<int>(y));
        ++step;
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

void PainterSurface::line(Point from, Point to)
{
    if (pen().style == PenStyle::Null)
        return;
    applyState(false);
    if (image_ && pen().width <= 1) {
        QPolygon pixels;
        segmentPixels(from, to, pixels, pen().style == PenStyle::Dot);
        QPen qp(toQColor(pen().colour));
        qp.setWidth(0);
        painter_->setPen(qp);
        painter_->drawPoints(pixels);
        return;
    }
    painter_->drawLine(QPoint(from.x, from.y), QPoint(to.x, to.y));
}

void PainterSurface::polyline(std::span<const Point> points)
{
    if (points.size() < 2)
        return;
    if (image_ && pen().width <= 1) {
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
    painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter_->fillRect(QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top),
                       toQColor(colour));
}

void PainterSurface::setPixel(int32_t x, int32_t y, ColorRef colour)
{
    if (image_) {
        if (x >= 0 && y >= 0 && x < image_->width() && y < image_->height()) {
            if (painter_->isActive())
                painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
            QPen qp(toQColor(colour));
            qp.setWidth(0);
            painter_->setPen(qp);
            painter_->drawPoint(x, y);
        }
        return;
    }
    painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter_->fillRect(QRect(x, y, 1, 1), toQColor(colour));
}

} // namespace platform
