#pragma once
// The drawing surface on a QPainter: the view's backing image on screen, the
// printer page when printing. On an image, lines of width 1 are set pixel by
// pixel with the end pixel left out, and RasterOp::Not inverts the covered
// pixels, so inverted feedback drawn twice disappears and can be drawn
// outside a paint event (the widget then shows the image again).

#include "platform/DrawSurface.h"

#include <QImage>
#include <QPainter>

namespace platform {

class PainterSurface : public DrawSurface {
public:
    // Draws into the image (kept by the caller, Format_RGB32).
    explicit PainterSurface(QImage& image);
    // Draws on any painter (printer, preview); whole-pixel rules are not kept.
    explicit PainterSurface(QPainter& painter);
    ~PainterSurface() override;
    PainterSurface(const PainterSurface&) = delete;
    PainterSurface& operator=(const PainterSurface&) = delete;

    void polyline(std::span<const Point> points) override;
    void polygon(std::span<const Point> points) override;
    void rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void fillRect(const Rect& rect, ColorRef colour) override;
    void setPixel(int32_t x, int32_t y, ColorRef colour) override;

    static QColor toQColor(ColorRef c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

protected:
    void line(Point from, Point to) override;

private:
    void applyState(bool forFill);
    void segmentPixels(Point from, Point to, QPolygon& out, bool dotted) const;

    QImage* image_ = nullptr;
    QPainter own_;
    QPainter* painter_ = nullptr;
};

} // namespace platform
