#include "platform/qt/ModalActivation.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QTimer>

namespace platform {

namespace {

class ModalActivation : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Hide)
            return false;
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (!dialog || !dialog->isWindow() || !dialog->isModal() || !dialog->parentWidget())
            return false;
        QPointer<QWidget> owner = dialog->parentWidget()->window();
        // After the dialog's own activation change has been delivered.
        QTimer::singleShot(0, owner, [owner] {
            if (owner && owner->isVisible() && !QApplication::activeWindow() && !QApplication::activeModalWidget())
                owner->activateWindow();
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

} // namespace platform
