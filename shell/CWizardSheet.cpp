#include "shell/CWizardSheet.h"

#include "shell/CWizardPage.h"

#include <QAbstractButton>
#include <QTimer>

CWizardSheet::CWizardSheet(QWidget* parent)
    : QWizard(parent)
{
    setWizardStyle(QWizard::ClassicStyle);
    setOptions(QWizard::IndependentPages | QWizard::NoBackButtonOnStartPage | QWizard::HaveFinishButtonOnEarlyPages);
    setOption(QWizard::NoBackButtonOnStartPage, false);
    setButtonLayout({QWizard::Stretch, QWizard::BackButton, QWizard::NextButton, QWizard::FinishButton,
                     QWizard::CancelButton});
    // Cancel discards the page as it is: a click on it takes no focus, so the
    // field the user leaves for it is not checked first.
    button(QWizard::CancelButton)->setFocusPolicy(Qt::TabFocus);
    connect(this, &QWizard::currentIdChanged, this, [this](int id) { OnPageChanged(id); });
}

std::function<void(CWizardSheet&)>& CWizardSheet::Script()
{
    static std::function<void(CWizardSheet&)> script;
    return script;
}

void CWizardSheet::AddPage(CWizardPage* page) { addPage(page); }

void CWizardSheet::setVisible(bool visible)
{
    // A property sheet has one size for all its pages: every page is as
    // large as the largest before the wizard takes its size, so that Next
    // and Back do not resize it.
    if (visible) {
        QSize largest(0, 0);
        for (int id : pageIds()) {
            page(id)->ensurePolished();
            if (auto* p = dynamic_cast<CWizardPage*>(page(id)))
                p->Panel().FitToTexts();
            largest = largest.expandedTo(page(id)->minimumSizeHint());
        }
        for (int id : pageIds())
            page(id)->setMinimumSize(largest);
    }
    QWizard::setVisible(visible);
}

void CWizardSheet::OnPageChanged(int id)
{
    // The page left sets its texts again, as the framework's data exchange does.
    if (m_lastPage)
        m_lastPage->DoDataExchange();
    auto* page = dynamic_cast<CWizardPage*>(this->page(id));
    m_lastPage = page;
    if (page)
        page->OnSetActive();
}

void CWizardSheet::SetWizardButtons(int value)
{
    m_buttons = value;
    QAbstractButton* backButton = button(QWizard::BackButton);
    QAbstractButton* nextButton = button(QWizard::NextButton);
    QAbstractButton* finishButton = button(QWizard::FinishButton);
    backButton->setVisible(true);
    backButton->setEnabled((value & PSWIZB_BACK) != 0);
    const bool finish = (value & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0;
    nextButton->setVisible(!finish);
    nextButton->setEnabled((value & PSWIZB_NEXT) != 0);
    finishButton->setVisible(finish);
    finishButton->setEnabled((value & PSWIZB_FINISH) != 0);
}

void CWizardSheet::PostWizardButtons(int value)
{
    QMetaObject::invokeMethod(this, [this, value] { SetWizardButtons(value); }, Qt::QueuedConnection);
}

void CWizardSheet::PressFinish()
{
    if (button(QWizard::FinishButton)->isEnabled())
        accept();
}

int CWizardSheet::DoModal()
{
    if (Script()) {
        auto script = Script();
        QTimer::singleShot(0, this, [this, script] { script(*this); });
    }
    return exec() == QDialog::Accepted ? 1 : 2;
}
