// The modal mouse loops' events taken from Qt: moves, the left button and
// Esc reach the loop through the view's grab; a grab lost counts as Esc.

#include "ShellTestEnv.h"

#include "shell/ViewEventSource.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

using platform::LoopEventKind;

namespace {

void post(QWidget& target, QEvent::Type type, QPointF at, Qt::MouseButton button)
{
    // A release reports no button held and any other event reports its own button as held, so Qt
    // sees a consistent button state; the event is posted, not sent, so it waits in the queue
    // until nextEvent lets Qt deliver it.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QCoreApplication::postEvent(&target, new QMouseEvent(type, at, target.mapToGlobal(at), button, held, Qt::NoModifier));
}

TEST(ViewEventSourceTest, MovesButtonsAndEscReachTheLoopAndOtherEventsGoOn)
{
    shelltest::qtApp();
    QWidget view;
    view.resize(300, 200);
    view.show();
    ViewEventSource source(view);
    std::vector<LoopEventKind> dispatched;
    source.SetDispatcher([&](const platform::LoopEvent& e) { dispatched.push_back(e.kind); });

    // The four events are queued while the grab is held and come back from nextEvent in the order
    // posted.
    source.captureMouse();
    EXPECT_EQ(QWidget::mouseGrabber(), &view);
    post(view, QEvent::MouseMove, QPointF(12, 34), Qt::NoButton);
    post(view, QEvent::MouseButtonPress, QPointF(5, 6), Qt::RightButton);
    post(view, QEvent::MouseButtonRelease, QPointF(7, 8), Qt::LeftButton);
    QCoreApplication::postEvent(&view, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));

    platform::LoopEvent e = source.nextEvent();
    EXPECT_EQ(e.kind, LoopEventKind::MouseMove);
    EXPECT_EQ(e.x, 12);
    EXPECT_EQ(e.y, 34);
    // Only this event is handed to dispatch; the others are just returned by nextEvent, so the
    // dispatcher records exactly one MouseMove.
    source.dispatch(e);
    EXPECT_EQ(source.nextEvent().kind, LoopEventKind::RightButtonDown);
    e = source.nextEvent();
    EXPECT_EQ(e.kind, LoopEventKind::LeftButtonUp);
    EXPECT_EQ(e.x, 7);
    EXPECT_EQ(source.nextEvent().kind, LoopEventKind::Escape);
    EXPECT_EQ(dispatched, std::vector<LoopEventKind>{LoopEventKind::MouseMove});

    source.releaseCapture();
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    // With the grab released, nextEvent reports CaptureLost instead of waiting for input.
    EXPECT_EQ(source.nextEvent().kind, LoopEventKind::CaptureLost);
}

TEST(ViewEventSourceTest, AGrabTakenByAnotherWindowEndsTheLoopAsLost)
{
    shelltest::qtApp();
    QWidget view, other;
    view.show();
    other.show();
    ViewEventSource source(view);
    source.captureMouse();
    // The timer fires only once nextEvent runs Qt's queue, so the other window takes the grab
    // while the source is waiting.
    QTimer::singleShot(0, &other, [&] { other.grabMouse(); });
    EXPECT_EQ(source.nextEvent().kind, LoopEventKind::CaptureLost);
    // A second call still reports CaptureLost: the lost grab stays lost.
    EXPECT_EQ(source.nextEvent().kind, LoopEventKind::CaptureLost);
    source.releaseCapture();
    other.releaseMouse();
}

} // namespace
