#include "shell/CWizardPage.h"

#include "platform/qt/QtText.h"
#include "shell/CWizardSheet.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QVBoxLayout>

CWizardPage::CWizardPage()
    : CWizardPage({}, 2)
{
}

CWizardPage::CWizardPage(const std::vector<platform::ControlSpec>& table, int position)
    : m_nPagePosition(position)
{
    m_panel = new platform::ControlPanel(table, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 8, 8);
    layout->addWidget(m_panel);
    m_panel->setNotify([this](int id, int code, int) { OnNotify(id, code); });
    for (int id : m_panel->ids()) {
        if (auto* edit = qobject_cast<QLineEdit*>(m_panel->control(id))) {
            edit->installEventFilter(this);
            connect(edit, &QLineEdit::textEdited, this, [this, id] { m_edited.insert(id); });
        }
    }
}

CWizardPage::~CWizardPage() = default;

int CWizardPage::ButtonsOfPosition(int position)
{
    switch (position) {
    case 0: return CWizardSheet::PSWIZB_FINISH;
    case 1: return CWizardSheet::PSWIZB_NEXT;
    case 2: return CWizardSheet::PSWIZB_BACK | CWizardSheet::PSWIZB_NEXT;
    case 3: return CWizardSheet::PSWIZB_BACK | CWizardSheet::PSWIZB_FINISH;
    default: return -1;
    }
}

CWizardSheet* CWizardPage::Sheet() const { return dynamic_cast<CWizardSheet*>(wizard()); }

int CWizardPage::OnSetActive()
{
    CWizardSheet* sheet = Sheet();
    const int buttons = ButtonsOfPosition(m_nPagePosition);
    if (sheet && buttons >= 0)
        sheet->PostWizardButtons(buttons);
    QMetaObject::invokeMethod(this, [this] { OnDeferredActivate(0, 0); }, Qt::QueuedConnection);
    return 1;
}

void CWizardPage::FieldChecked(int id, bool accepted)
{
    m_edited.erase(id);
    if (accepted)
        m_refused.erase(id);
    else
        m_refused.insert(id);
}

int CWizardPage::OnKillActive()
{
    if (!m_panel)
        return 1;
    // A field typed in has not always lost the focus: Enter leaves it there,
    // and so does a click on Finish in a window that was not active yet. Each
    // field typed in since its check and each refused field is checked now,
    // in the order of the page; the first one refused keeps the page.
    for (int id : m_panel->ids()) {
        if (!m_edited.count(id) && !m_refused.count(id))
            continue;
        QWidget* field = m_panel->control(id);
        if (!field || !field->isEnabled() || !field->isVisible())
            continue;
        OnKillFocus(id);
        if (m_refused.count(id)) {
            field->setFocus();
            return 0;
        }
    }
    return 1;
}

int CWizardPage::OnWizardFinish()
{
    if (OnKillActive() != 1)
        return 0;
    return 1;
}

intptr_t CWizardPage::OnPageActivated(uintptr_t, intptr_t) { return 0; }

void CWizardPage::OnNotify(int, int) {}

void CWizardPage::OnKillFocus(int) {}

void CWizardPage::SetPageTitle(const std::string& text)
{
    m_title = text;
    setTitle(platform::fromAnsi(text));
}

bool CWizardPage::validatePage()
{
    if (!wizard() || wizard()->nextId() != -1)
        return OnKillActive() == 1;
    return OnWizardFinish() != 0;
}

bool CWizardPage::eventFilter(QObject* watched, QEvent* event)
{
    // A message box or another window taking the activation does not leave
    // the field (the check's own message would otherwise check it again);
    // neither does the page going away: Cancel discards what was typed, and
    // Finish checks it before.
    const auto reason
        = event->type() == QEvent::FocusOut ? static_cast<QFocusEvent*>(event)->reason() : Qt::OtherFocusReason;
    if (event->type() == QEvent::FocusOut && m_panel && reason != Qt::ActiveWindowFocusReason
        && reason != Qt::PopupFocusReason && static_cast<QWidget*>(watched)->isVisible()) {
        for (int id : m_panel->ids()) {
            if (m_panel->control(id) == watched) {
                OnKillFocus(id);
                break;
            }
        }
    }
    return QWizardPage::eventFilter(watched, event);
}
