#pragma once
// The window of the view: a backing image that the view draws into, the
// mouse position for the status bar, the context menu, printing.

#include "platform/qt/PrintSupport.h"

#include <QImage>
#include <QWidget>

#include <functional>

class CTarnvik4View;

class CViewWindow : public QWidget {
public:
    CViewWindow(CTarnvik4View& view, QWidget* parent = nullptr);

    // Marks the whole picture for redrawing.
    void InvalidateAll();
    // The picture as it is now (drawn first when it is out of date).
    const QImage& Picture();
    // Mouse positions in world coordinates go here.
    void SetPositionSink(std::function<void(double, double)> sink) { positionSink_ = std::move(sink); }

    // The print routine of the view: callbacks for one A4 landscape page.
    platform::PrintCallbacks PrintCallbacks();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void redraw();

    CTarnvik4View& view_;
    QImage image_;
    bool dirty_ = true;
    std::function<void(double, double)> positionSink_;
};
