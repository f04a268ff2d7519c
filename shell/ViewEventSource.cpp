#include "shell/ViewEventSource.h"

#include "platform/CommandDispatcher.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWindow>

using platform::LoopEvent;
using platform::LoopEventKind;

ViewEventSource::ViewEventSource(QWidget& view)
    : QObject(&view)
    , m_view(&view)
{
}

ViewEventSource::~ViewEventSource()
{
    if (m_filtering)
        qApp->removeEventFilter(this);
}

void ViewEventSource::updateFilter()
{
    const bool wanted = m_captured || m_holding || m_pressing;
    if (wanted == m_filtering)
        return;
    m_filtering = wanted;
    if (wanted)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

void ViewEventSource::BeginPress()
{
    m_pressing = true;
    if (!m_endPending)
        m_interrupted = false;
    updateFilter();
}

void ViewEventSource::SetHolding(bool holding)
{
    m_holding = holding && !m_interrupted;
    updateFilter();
}

void ViewEventSource::captureMouse()
{
    if (!m_view)
        return;
    m_lost = false;
    m_quit = false;
    m_queue.clear();
    m_captured = true;
    updateFilter();
    // A loop of a press that a modal window has ended takes nothing.
    if (m_interrupted)
        return;
    m_view->grabMouse();
    m_view->grabKeyboard();
    // A grab taken by another window sends the view nothing: looked at
    // whenever the thread has handled what came and is about to wait.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        m_grabWatch = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { checkGrab(); });
}

void ViewEventSource::releaseGrabs()
{
    if (!m_view)
        return;
    if (QWidget::mouseGrabber() == m_view)
        m_view->releaseMouse();
    if (QWidget::keyboardGrabber() == m_view)
        m_view->releaseKeyboard();
}

void ViewEventSource::releaseCapture()
{
    if (!m_captured)
        return;
    m_captured = false;
    QObject::disconnect(m_grabWatch);
    releaseGrabs();
    m_queue.clear();
    // A loop of no press: what the modal window ended is over with it.
    if (!m_endPending)
        m_interrupted = false;
    updateFilter();
}

LoopEvent ViewEventSource::nextEvent()
{
    for (;;) {
        if (!m_queue.empty()) {
            const LoopEvent e = m_queue.front();
            m_queue.pop_front();
            return e;
        }
        checkGrab();
        if (m_quit)
            return LoopEvent{LoopEventKind::Quit};
        if (m_interrupted)
            return LoopEvent{LoopEventKind::ModalOpened};
        if (m_lost || !m_captured)
            return LoopEvent{LoopEventKind::CaptureLost};
        // Bring the screen up to date with what the loop has drawn so far.
        if (m_view)
            m_view->update();
        QEventLoop loop;
        m_loop = &loop;
        m_woken = false;
        loop.exec();
        m_loop = nullptr;
        // Not woken by us: the application was asked to end, which tells
        // every event loop of the thread to exit; the request stays pending
        // for the program's own loop.
        if (!m_woken)
            m_quit = true;
    }
}

void ViewEventSource::dispatch(const LoopEvent& event)
{
    if (m_dispatcher)
        m_dispatcher(event);
}

void ViewEventSource::push(const LoopEvent& event)
{
    m_queue.push_back(event);
    wake();
}

void ViewEventSource::wake()
{
    m_woken = true;
    if (m_loop)
        m_loop->exit(0);
}

void ViewEventSource::loseCapture()
{
    // The modal window that took the activation may have come first.
    if (QGuiApplication::modalWindow()) {
        interrupt();
        return;
    }
    m_lost = true;
    wake();
}

void ViewEventSource::interrupt()
{
    if (m_interrupted || !(m_captured || m_holding || m_pressing))
        return;
    m_interrupted = true;
    releaseGrabs();
    wake();
    // The view's release follows once the input the window came in is handled.
    m_endPending = m_pressing || m_holding;
    if (m_endPending)
        platform::commands().whenIdle([self = QPointer<ViewEventSource>(this)] {
            if (self)
                self->endInterruptedPress();
        });
}

void ViewEventSource::endInterruptedPress()
{
    if (!m_endPending)
        return;
    m_endPending = false;
    m_pressing = false;
    if (m_pressEnder)
        m_pressEnder();
    m_holding = false;
    m_interrupted = false;
    updateFilter();
}

void ViewEventSource::checkGrab()
{
    if (!m_captured || m_lost || m_interrupted)
        return;
    if (!m_view || QWidget::mouseGrabber() != m_view.data() || !m_view->isVisible())
        loseCapture();
}

bool ViewEventSource::keepsKeys() const
{
    if (m_interrupted)
        return false;
    return m_captured || (m_holding && m_view && QWidget::mouseGrabber() == m_view.data());
}

bool ViewEventSource::filterKey(QEvent* event)
{
    if (!keepsKeys()) {
        // The press that held the mouse has lost it without its release.
        if (m_holding && !m_interrupted)
            SetHolding(false);
        return false;
    }
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Taken as the focus widget's own key: no shortcut runs, and the
        // key press that follows is eaten below.
        event->accept();
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
            return true;
        if (!m_captured)
            return false; // Esc while the view holds the mouse: the view's own
        if (event->type() == QEvent::KeyPress)
            push(LoopEvent{LoopEventKind::Escape});
        return true;
    default:
        return true;
    }
}

bool ViewEventSource::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return filterKey(event);
    case QEvent::WindowBlocked:
        if (m_view && (watched == m_view->window() || watched == m_view->window()->windowHandle()))
            interrupt();
        return false;
    case QEvent::MouseButtonRelease:
        // Wherever it goes, the left button's release ends the press.
        if (m_pressing && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            m_pressing = false;
            updateFilter();
        }
        break;
    default:
        break;
    }
    if (!m_captured)
        return false;
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
        if (watched != m_view.data())
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint p = mouse->position().toPoint();
        LoopEvent e{LoopEventKind::MouseMove, p.x(), p.y()};
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) {
            const bool down = event->type() == QEvent::MouseButtonPress;
            if (mouse->button() == Qt::LeftButton)
                e.kind = down ? LoopEventKind::LeftButtonDown : LoopEventKind::LeftButtonUp;
            else if (mouse->button() == Qt::RightButton)
                e.kind = down ? LoopEventKind::RightButtonDown : LoopEventKind::RightButtonUp;
            else
                return false; // the middle button goes on as usual
        }
        push(e);
        return true;
    }
    case QEvent::Wheel: {
        if (watched != m_view.data())
            return false;
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->angleDelta().y() == 0)
            return true; // sideways: nothing
        const QPoint p = wheel->position().toPoint();
        LoopEvent e{LoopEventKind::Wheel, p.x(), p.y()};
        e.wheelDelta = wheel->angleDelta().y();
        push(e);
        return true;
    }
    case QEvent::WindowDeactivate:
        if (m_view && watched == m_view->window())
            loseCapture();
        return false;
    case QEvent::ApplicationStateChange:
        if (static_cast<QApplicationStateChangeEvent*>(event)->applicationState() != Qt::ApplicationActive)
            loseCapture();
        return false;
    case QEvent::UngrabMouse:
    case QEvent::Hide:
        checkGrab();
        return false;
    default:
        return false;
    }
}
