#include "platform/qt/ModalActivation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace platform {

namespace {

struct WorkWindow {
    QPointer<QWidget> window;
    std::function<QWidget*()> area;
};

WorkWindow& work()
{
    static WorkWindow w;
    return w;
}

QWidget* shownWorkWindow()
{
    QWidget* window = work().window;
    return window && window->isVisible() ? window : nullptr;
}

// Activates the window. The work window keeps its own focus widget where
// the user was typing (a field of a pane); a button that started the
// closed window, or nothing that can take keys, leaves them to the work area.
void activate(QWidget* window, bool toWorkArea)
{
    if (window == work().window && work().area) {
        QWidget* focus = window->focusWidget();
        if (toWorkArea || !focus || !focus->isVisible() || !focus->isEnabled()
            || qobject_cast<QAbstractButton*>(focus)) {
            if (QWidget* area = work().area())
                area->setFocus(Qt::OtherFocusReason);
        }
    }
    if (QApplication::activeWindow() != window || QGuiApplication::focusWindow() != window->windowHandle())
        window->activateWindow();
}

class ModalActivation : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A window the system hides (minimised) hands nothing over.
        if (event->type() != QEvent::Hide || event->spontaneous())
            return false;
        auto* window = qobject_cast<QWidget*>(watched);
        if (!window || !window->isWindow() || !window->isModal())
            return false;
        QPointer<QWidget> owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
        // After the closing's own activation changes have been delivered; by
        // then the next modal window of a sequence may be open, and keeps the keyboard.
        QTimer::singleShot(0, this, [owner] {
            QWidget* next = QApplication::activeModalWidget();
            if (!next && owner && owner->isVisible())
                next = owner;
            if (!next)
                next = shownWorkWindow();
            if (next)
                activate(next, false);
        });
        return false;
    }
};

} // namespace

void returnActivationAfterModalDialogs()
{
    // Goes with the application; a later application gets a filter of its own.
    static QPointer<ModalActivation> filter;
    if (!filter && qApp) {
        filter = new ModalActivation(qApp);
        qApp->installEventFilter(filter);
    }
}

void setWorkWindow(QWidget* window, std::function<QWidget*()> workArea)
{
    work().window = window;
    work().area = std::move(workArea);
}

QWidget* dialogOwner()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    return shownWorkWindow();
}

void giveKeyboardToWork()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        activate(modal, false);
    else if (QWidget* window = shownWorkWindow())
        activate(window, true);
}

} // namespace platform
