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
        owner_ = window->parentWidget() ? window->parentWidget()->window() : nullptr;
        pending_ = true;
        // After the closing's own activation changes have been delivered; by
        // then the next modal window of a sequence may be open, and keeps the keyboard.
        QTimer::singleShot(0, this, [this] { handBack(); });
        return false;
    }

public:
    // The keyboard handed back after the last modal window that closed, when
    // that is still to be done.
    void handBack()
    {
        if (!pending_)
            return;
        pending_ = false;
        QWidget* next = QApplication::activeModalWidget();
        if (!next && owner_ && owner_->isVisible())
            next = owner_;
        if (!next)
            next = shownWorkWindow();
        if (next)
            activate(next, false);
    }

private:
    QPointer<QWidget> owner_;
    bool pending_ = false;
};

QPointer<ModalActivation>& activationFilter()
{
    static QPointer<ModalActivation> filter;
    return filter;
}

} // namespace

void returnActivationAfterModalDialogs()
{
    // Goes with the application; a later application gets a filter of its own.
    QPointer<ModalActivation>& filter = activationFilter();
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

void handKeyboardBackNow()
{
    if (ModalActivation* filter = activationFilter())
        filter->handBack();
}

} // namespace platform
