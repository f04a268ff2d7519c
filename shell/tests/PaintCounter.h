#pragma once
// Counts the paint events a widget gets, for the view's repaint tests and
// benchmarks: an input should reach the screen with one paint. The timer
// events tell whether something keeps a waiting window busy. Counting ends
// with the counter.

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace shelltest {

class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    int paints = 0;
    int timers = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        timers += event->type() == QEvent::Timer;
        return false;
    }
};

} // namespace shelltest
