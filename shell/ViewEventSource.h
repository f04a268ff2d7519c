#pragma once
// The events of a modal mouse loop taken from Qt: while the loop runs, the
// view window holds the mouse and keyboard grab, and nextEvent waits in a
// nested QEventLoop until the view is moved over, clicked, wheeled or sent
// Esc. Everything else (painting, timers, other windows) is handled by Qt
// as usual meanwhile. A grab that goes elsewhere, a hidden view or an
// inactive application counts as lost: the loop hears CaptureLost, as for Esc.

#include "platform/EventSource.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <deque>
#include <functional>

class QEventLoop;

class ViewEventSource : public QObject, public platform::EventSource {
public:
    explicit ViewEventSource(QWidget& view);
    ~ViewEventSource() override;

    // Normal handling of the events a loop hands back (mouse moves, wheel).
    void SetDispatcher(std::function<void(const platform::LoopEvent&)> dispatcher)
    {
        m_dispatcher = std::move(dispatcher);
    }
    bool IsCaptured() const { return m_captured; }

    void captureMouse() override;
    void releaseCapture() override;
    platform::LoopEvent nextEvent() override;
    void dispatch(const platform::LoopEvent& event) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void push(const platform::LoopEvent& event);
    void checkGrab();
    void wake();
    void loseCapture();

    QPointer<QWidget> m_view;
    bool m_captured = false;
    bool m_lost = false;
    bool m_quit = false;
    bool m_woken = false;
    std::deque<platform::LoopEvent> m_queue;
    QEventLoop* m_loop = nullptr;
    std::function<void(const platform::LoopEvent&)> m_dispatcher;
};
