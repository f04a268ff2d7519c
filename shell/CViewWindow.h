#pragma once
// The window of the view: a backing image that the view draws into, the
// mouse position for the status bar, the context menu, printing.

#include "document/ViewWindowHost.h"
#include "platform/qt/PainterSurface.h"
#include "platform/qt/PrintSupport.h"
#include "shell/ViewEventSource.h"

#include <QImage>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class CTarnvik4View;

class CViewWindow : public QWidget, public ViewWindowHost {
public:
    CViewWindow(CTarnvik4View& view, QWidget* parent = nullptr);

    // Marks the whole picture for redrawing.
    void InvalidateAll();
    // After every input: a picture kept from another display mapping (a
    // zoom, a pan, an origin, a file's own mapping) is drawn anew as a whole.
    void KeepPictureCurrent();
    // The picture as it is now (drawn first when it is out of date).
    const QImage& Picture();
    // The pixels of the picture drawn anew so far: what the repaints cost.
    long long PixelsDrawn() const { return m_pixelsDrawn; }
    // Mouse positions in world coordinates go here.
    void SetPositionSink(std::function<void(double, double)> sink) { positionSink_ = std::move(sink); }

    // The print routine of the view: callbacks for one A4 landscape page.
    platform::PrintCallbacks PrintCallbacks();

    // ---- ViewWindowHost: what the view's mouse handling and loops use ----
    platform::EventSource& events() override { return *m_events; }
    platform::DrawSurface& acquireSurface() override;
    void releaseSurface(platform::DrawSurface& surface) override;
    platform::Rect windowRect() const override;
    platform::Point cursorPosition() const override;
    void setCursor(model::FrameCursor cursor) override;
    using QWidget::setCursor;
    void InvalidateRect(const platform::Rect& rect, bool erase) override;
    bool ScrollPicture(int dx, int dy) override;
    bool SwapColour(const platform::Rect& area, platform::ColorRef from, platform::ColorRef to) override;
    bool ReplaceUnderTexts(std::span<const platform::Rect> areas,
                           const std::function<void(platform::DrawSurface&, bool)>& draw) override;
    platform::DrawSurface* BeginOverlay() override;
    bool MoveOverlay(platform::Point offset) override;
    void EndOverlay() override;
    void ShowCursorKind(int kind) override;
    void SetCapture() override;
    void ReleaseCapture() override;
    ViewEventSource& EventSource() { return *m_events; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void redraw();
    // The Edit menu at the screen point, unless the view's mouse is busy.
    void showEditMenu(QPoint at);
    // Marks the area for redrawing and asks Qt to show it.
    void invalidate(const QRect& area);
    // The pointer shape of the view's cursor kind.
    void applyCursorKind();
    // The pointer as the view asks for it where the mouse is now.
    void updatePointer();
    void handleMove(QPointF position, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

    CTarnvik4View& view_;
    // Where the left button went down last.
    QPointF m_pressPoint;
    QImage image_;
    // What waits to be drawn anew: a few rectangles, or the one around them all.
    std::vector<QRect> dirty_;
    bool wholeDirty_ = true;
    // The display mapping the picture shows: a paint at any other draws all of it.
    std::array<double, 8> m_pictureMapping{};
    std::function<void(double, double)> positionSink_;
    ViewEventSource* m_events = nullptr;
    std::unique_ptr<platform::PainterSurface> m_surface;
    int m_surfaceUsers = 0;
    // The moving inverted picture: black where nothing changes, white where
    // the screen is inverted; the view's (0, 0) lies at (margin, margin) of it.
    QImage m_overlay;
    std::unique_ptr<platform::PainterSurface> m_overlaySurface;
    QPoint m_overlayOffset;
    bool m_overlayShown = false;
    int m_overlayMargin = 0;
    // For each row of the overlay the columns [first, last) that hold
    // anything; found again when the overlay was drawn on.
    std::vector<std::pair<int, int>> m_overlaySpans;
    bool m_overlaySpansKnown = false;
    // The picture with the overlay on it, kept from paint to paint.
    QImage m_composed;
    long long m_pixelsDrawn = 0;
    // Where ReplaceUnderTexts draws the layer under the texts, and the shown
    // layer's pixels of its areas.
    QImage m_underLayer;
    std::vector<uint32_t> m_underShown;
};
