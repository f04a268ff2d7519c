#pragma once
// The events of a modal mouse loop taken from Qt: while the loop runs, the
// view window holds the mouse and keyboard grab, and nextEvent waits in a
// nested QEventLoop until the view is moved over, clicked, wheeled or sent
// Esc. Everything else (painting, timers, other windows) is handled by Qt
// as usual meanwhile. A grab that goes elsewhere, a hidden view or an
// inactive application counts as lost: the loop hears CaptureLost, as for Esc.
//
// Like a modal mouse loop on the original platform, a loop translates no
// shortcuts and hands no key but Esc to anyone: no command can change or
// replace the document under a loop. The same holds while the view keeps the
// mouse between a press and its release (a pan, an origin click), there with
// Esc going on to the view. What a loop has drawn reaches the screen each
// time it waits for the next event.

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
    // The view holds the mouse from a press to its release.
    void SetHolding(bool holding);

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
    bool keepsKeys() const;
    bool filterKey(QEvent* event);

    QPointer<QWidget> m_view;
    bool m_captured = false;
    bool m_holding = false;
    bool m_lost = false;
    bool m_quit = false;
    bool m_woken = false;
    std::deque<platform::LoopEvent> m_queue;
    QEventLoop* m_loop = nullptr;
    std::function<void(const platform::LoopEvent&)> m_dispatcher;
};
