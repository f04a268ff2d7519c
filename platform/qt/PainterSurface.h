#pragma once
// The drawing surface on a QPainter: the view's backing image on screen, the
// printer page when printing. On an image, lines of width 1 and single pixels
// are written straight into the image's memory with the end pixel left out,
// and RasterOp::Not inverts the covered pixels, so inverted feedback drawn
// twice disappears and can be drawn outside a paint event (the widget then
// shows the image again). Fills and wide pens go through a painter that is
// opened only while they draw.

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

    // On an image: nothing is drawn outside the rectangle (the whole image
    // when it is not set).
    void setClip(const Rect& clip);
    const Rect& clip() const { return clip_; }
    // On an image: the point that (0, 0) of the drawing falls on.
    void setOrigin(Point origin) { origin_ = origin; }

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
    // The painter, opened on the image when it is not open yet.
    QPainter& painter();
    // The image's memory for a direct write (the painter closed first, so
    // that the two never hold different copies of a shared image).
    uint32_t* pixels();

    QImage* image_ = nullptr;
    QPainter own_;
    QPainter* painter_ = nullptr;
    Rect clip_{};
    Point origin_{};
};

} // namespace platform
