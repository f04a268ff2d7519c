#include "platform/qt/InputHold.h"

#include "platform/qt/ModalActivation.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>
#include <QShortcut>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <deque>
#include <memory>

namespace platform {

namespace {

bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::ContextMenu:
    case QEvent::InputMethod: return true;
    default: return false;
    }
}

// The top-level widget an input went to: its own, or the one of its window.
QWidget* topLevelOf(QObject* to)
{
    if (to->isWidgetType())
        return static_cast<QWidget*>(to)->window();
    if (to->isWindowType())
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->windowHandle() == to)
                return top;
    return nullptr;
}

// The shortcut of the window that the key press stands for, where the
// object that has the keyboard does not take the key for itself.
QShortcut* shortcutOf(QObject* to, const QKeyEvent& key)
{
    QWidget* top = topLevelOf(to);
    if (!top || key.key() == 0 || key.key() == Qt::Key_unknown)
        return nullptr;
    QObject* focus = to->isWindowType() ? static_cast<QWindow*>(to)->focusObject() : to;
    QKeyEvent override(QEvent::ShortcutOverride, key.key(), key.modifiers(), key.text(), key.isAutoRepeat(),
                       key.count());
    override.ignore();
    if (focus)
        QCoreApplication::sendEvent(focus, &override);
    if (override.isAccepted())
        return nullptr;
    const QKeySequence pressed(key.keyCombination());
    for (QShortcut* shortcut : top->findChildren<QShortcut*>()) {
        QWidget* owner = qobject_cast<QWidget*>(shortcut->parent());
        if (shortcut->isEnabled() && owner && owner->window() == top && owner->isVisible() && owner->isEnabled()
            && shortcut->keys().contains(pressed))
            return shortcut;
    }
    return nullptr;
}

struct Kept {
    QPointer<QObject> to;
    std::unique_ptr<QEvent> event;
};

class InputKeeper : public QObject {
public:
    InputKeeper() { qApp->installEventFilter(this); }

    // A wait begins: input from now is kept for the windows it was aimed at,
    // the modal window on top now (or none).
    void begin()
    {
        if (keeping_)
            return;
        keeping_ = true;
        home_ = QApplication::activeModalWidget();
        homeIsModal_ = home_ != nullptr;
        // Deleted once control is back in the event loop that ran the
        // action that waits: never inside the action nor its boxes.
        marker_ = new QObject;
        connect(marker_, &QObject::destroyed, this, [this] { handOnWhenFree(); });
        marker_->deleteLater();
    }

    // Events delivered with the input kept, as in a wait.
    void deliverKeeping()
    {
        const bool was = waiting_;
        waiting_ = true;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        waiting_ = was;
        if (!waiting_)
            handOnLater();
    }

    bool keeping() const { return keeping_; }

protected:
    bool eventFilter(QObject* to, QEvent* event) override
    {
        // A window closed or no longer blocked: the one in the way may be gone.
        if (event->type() == QEvent::WindowUnblocked || event->type() == QEvent::Hide)
            handOnLater();
        if (!keeping_ || !event->spontaneous() || QApplication::activeModalWidget() != home_.data())
            return false;
        const bool shortcut = event->type() == QEvent::ShortcutOverride;
        if (!shortcut && !isInput(event->type()))
            return false;
        // Input after the wait, delivered where the action that waited has
        // returned (the marker goes only there): what was kept goes first,
        // then this as ever.
        if (!waiting_ && marker_) {
            QCoreApplication::sendPostedEvents(marker_, QEvent::DeferredDelete);
            if (!keeping_)
                return false;
        }
        // The key's own event follows: kept, it may stand for the shortcut then.
        if (shortcut) {
            event->accept();
            return true;
        }
        kept_.push_back({to, std::unique_ptr<QEvent>(event->clone())});
        return true;
    }

private:
    // Hands the input on once no wait is under way and no window opened
    // since is open, where the keyboard is once it is back from the box.
    void handOnWhenFree()
    {
        if (!keeping_)
            return;
        const bool homeGone = homeIsModal_ && (!home_ || !home_->isVisible());
        if (homeGone) {
            kept_.clear();
            keeping_ = false;
            return;
        }
        // Tried again when a window closes or the wait ends, not on a timer:
        // a box left open costs nothing meanwhile.
        if (waiting_ || QApplication::activeModalWidget() != home_.data()) {
            handOnDue_ = true;
            return;
        }
        handKeyboardBackNow();
        keeping_ = false;
        while (!kept_.empty() && !keeping_) {
            Kept next = std::move(kept_.front());
            kept_.pop_front();
            if (!next.to)
                continue;
            if (next.event->type() == QEvent::KeyPress)
                if (QShortcut* shortcut = shortcutOf(next.to, static_cast<const QKeyEvent&>(*next.event))) {
                    emit shortcut->activated();
                    continue;
                }
            QCoreApplication::sendEvent(next.to, next.event.get());
        }
        // What it set going waited again: the rest goes after that wait's box.
    }

    // The hand-on found a wait or a window in its way: tried again once
    // that has ended.
    void handOnLater()
    {
        if (!handOnDue_)
            return;
        handOnDue_ = false;
        // A moment later, as the window under it has the keyboard back.
        QTimer::singleShot(20, this, [this] { handOnWhenFree(); });
    }

    bool keeping_ = false;
    bool waiting_ = false;
    bool handOnDue_ = false;
    QPointer<QObject> marker_; // deleted once the action that waited has returned
    QPointer<QWidget> home_;
    bool homeIsModal_ = false;
    std::deque<Kept> kept_;
};

InputKeeper* keeper()
{
    static QPointer<InputKeeper> keeper;
    if (!keeper && qApp) {
        keeper = new InputKeeper;
        keeper->setParent(qApp); // goes with the application
    }
    return keeper;
}

} // namespace

void pumpKeepingInput()
{
    InputKeeper* k = keeper();
    if (!k)
        return;
    k->begin();
    k->deliverKeeping();
}

void keepInputOnItsWay()
{
    if (InputKeeper* k = keeper(); k && k->keeping())
        k->deliverKeeping();
}

} // namespace platform
