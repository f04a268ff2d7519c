#pragma once
// The property sheet of the new-text wizard: a QWizard whose Back, Next and
// Finish buttons are set by the pages with the wizard-button values (1 Back,
// 2 Next, 4 Finish, 8 greyed Finish), posted so that they change only when
// the event loop reaches them, in the order they were posted.

#include <QWizard>

#include <functional>

class CWizardPage;

class CWizardSheet : public QWizard {
public:
    enum : int { PSWIZB_BACK = 1, PSWIZB_NEXT = 2, PSWIZB_FINISH = 4, PSWIZB_DISABLEDFINISH = 8 };

    explicit CWizardSheet(QWidget* parent = nullptr);

    void AddPage(CWizardPage* page);
    // The buttons at once, or when the event loop gets to it.
    void SetWizardButtons(int value);
    void PostWizardButtons(int value);
    int WizardButtons() const { return m_buttons; }
    // Runs the wizard: 1 (IDOK) after Finish, 2 (IDCANCEL) otherwise.
    int DoModal();

    // The pressing of the buttons as the user does it.
    void PressNext() { next(); }
    void PressBack() { back(); }
    void PressFinish();
    void PressCancel() { reject(); }

    // Tests: runs once the modal wizard is up (on the event loop).
    static std::function<void(CWizardSheet&)>& Script();

    void setVisible(bool visible) override;

private:
    void OnPageChanged(int id);
    CWizardPage* m_lastPage = nullptr;
    int m_buttons = 0;
};
