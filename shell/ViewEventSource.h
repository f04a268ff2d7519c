#pragma once
// The events of a modal mouse loop taken from Qt: while the loop runs, the
// view window holds the mouse and keyboard grab, and nextEvent waits in a
// nested QEventLoop until the view is moved over, clicked, wheeled or sent
// Esc. Everything else (painting, timers, other windows) is handled by Qt
// as usual meanwhile. A grab that goes elsewhere, a hidden view or an
// inactive application counts as lost: the loop hears CaptureLost, as for
// Esc. Whether the grab is still the view's is looked at each time the
// thread is about to wait, so a loop that waits wakes for nothing else.
//
// A modal window that opens while the view holds the mouse (a press being
// handled, a pan or origin click held, a loop) ends that hold: the grabs go
// at once, so the window takes the mouse and keys; every loop of the press
// hears ModalOpened, and once the press's handling is done the view gets its
// release at the press point. Until the next press the pointer does nothing.
//
// Like a modal mouse loop on the original platform, a loop translates no
// shortcuts and hands no key but Esc to anyone: no command can change or
// replace the document under a loop. The same holds while the view keeps the
// mouse between a press and its release (a pan, an origin click), there with
// Esc going on to the view. What a loop has drawn reaches the screen each
// time it waits for the next event.

#include "platform/EventSource.h"

#include <QMetaObject>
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
    // What ends a press that a modal window came into: the view's release
    // where it was pressed.
    void SetPressEnder(std::function<void()> ender) { m_pressEnder = std::move(ender); }
    bool IsCaptured() const { return m_captured; }
    // The left button went down on the view; its press lasts to its release.
    void BeginPress();
    bool Pressing() const { return m_pressing; }
    // The view holds the mouse from a press to its release.
    void SetHolding(bool holding);
    // A modal window came while the view held the mouse: the press is over.
    bool Interrupted() const { return m_interrupted; }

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
    void interrupt();
    void endInterruptedPress();
    void releaseGrabs();
    // The application's events are watched while the view holds the mouse.
    void updateFilter();
    bool keepsKeys() const;
    bool filterKey(QEvent* event);

    QPointer<QWidget> m_view;
    bool m_captured = false;
    bool m_holding = false;
    bool m_pressing = false;
    bool m_interrupted = false;
    bool m_endPending = false; // the view's release waits for the input to be handled
    bool m_filtering = false;
    bool m_lost = false;
    bool m_quit = false;
    bool m_woken = false;
    std::deque<platform::LoopEvent> m_queue;
    QEventLoop* m_loop = nullptr;
    QMetaObject::Connection m_grabWatch;
    std::function<void(const platform::LoopEvent&)> m_dispatcher;
    std::function<void()> m_pressEnder;
};
