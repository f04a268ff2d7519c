#pragma once
// The base of every page of the new-text wizard. The page knows its place in
// the wizard (0 the only page, 1 first, 2 middle, 3 last) and sets the
// wizard's buttons from it at every activation; after the activation a
// deferred call runs the page's OnPageActivated, in which it fills its
// controls. Finish goes through the page's OnKillActive.

#include "platform/qt/ControlPanel.h"

#include <QWizardPage>

#include <cstdint>
#include <set>
#include <vector>

class CWizardSheet;

class CWizardPage : public QWizardPage {
public:
    // A page created by class name: no controls, position 2.
    CWizardPage();
    CWizardPage(const std::vector<platform::ControlSpec>& table, int position);
    ~CWizardPage() override;

    int m_nPagePosition = 2;

    // The wizard-button value of a page position; -1 leaves the buttons.
    static int ButtonsOfPosition(int position);

    // Run by the sheet each time the page becomes the shown page.
    virtual int OnSetActive();
    // Nonzero when the wizard may finish.
    virtual int OnWizardFinish();
    // The check before the page is left or finished; 1 lets it go. The fields
    // typed in since their last check are checked first; a page with a
    // refused field that is in use stays, with the focus in that field.
    virtual int OnKillActive();
    // Fills the controls; called only through the deferred activation.
    virtual intptr_t OnPageActivated(uintptr_t wParam, intptr_t lParam);
    intptr_t OnDeferredActivate(uintptr_t wParam, intptr_t lParam) { return OnPageActivated(wParam, lParam); }
    // Sets the language texts; run when the page is first shown and each time it is left.
    virtual void DoDataExchange() {}

    // Control notifications of the page (clicked, edit changed, selection
    // changed) and the loss of the focus of an edit field.
    virtual void OnNotify(int id, int code);
    virtual void OnKillFocus(int id);

    platform::ControlPanel& Panel() { return *m_panel; }
    CWizardSheet* Sheet() const;
    // The page title (the property page's caption).
    void SetPageTitle(const std::string& text);
    const std::string& PageTitle() const { return m_title; }

protected:
    bool validatePage() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The pages' field checks report here whether they took or refused a field.
    void FieldChecked(int id, bool accepted);

private:
    platform::ControlPanel* m_panel = nullptr;
    std::string m_title;
    std::set<int> m_refused;
    std::set<int> m_edited; // typed in since the field was last checked
};
