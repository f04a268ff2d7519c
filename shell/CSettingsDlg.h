#pragma once
// The settings dialog: line segments per TrueType curve, the interface
// language, the dynamic text width, the check for updates and the request to
// go back to the default settings. The caller applies lines, language, the
// dynamic width and the reset after OK; the dialog stores
// "Settings.dynamicTextWidth" itself.

#include "platform/FileRead.h"
#include "platform/qt/ControlPanel.h"

#include <string>
#include <vector>

class QWidget;

class CSettingsDlg {
public:
    explicit CSettingsDlg(QWidget* parent = nullptr);

    // IDOK (1) or IDCANCEL (2).
    int DoModal();
    platform::ControlDialog& Dialog() { return m_dialog; }
    platform::ControlPanel& Panel() { return m_dialog.panel(); }

    // Fills the controls the first time; sets the translated texts every time.
    void DoDataExchange();
    void UpdateTexts();
    void OnOK();
    void OnCancel();
    void OnLanguageSelChange();
    void OnCheckForUpdate();
    void OnResetDefaults();

    // The result of the last close: IDOK, IDCANCEL, or 0 while open.
    int Result() const { return m_result; }

    // Line segments per curve; OK takes only the document's range of them.
    int m_lines = 0;
    // The dynamic text width (1 on) the caller has in force; after OK the user's choice.
    int m_dynamicWidth = 0;
    std::string m_chosenLanguage;
    std::string m_currentLanguage;
    std::vector<std::string> m_languageNames;
    std::vector<std::string> m_languageCodes;
    bool m_firstFill = true;
    bool m_reset = false;
    // Why the setting OK writes itself was not kept (kind None when it was).
    platform::FileError m_saveFailure;

    // Control ids.
    enum : int {
        IDC_STATIC_LANG = 1099,
        IDC_COMBO_LANG = 1098,
        IDC_EDIT_LINES = 1004,
        IDC_STATIC_BEZIER = 1092,
        IDC_STATIC_BEZIER2 = 1100,
        IDC_CHECK_DYNTEXT = 1123,
        IDC_BTN_RESET = 1122,
        IDC_BTN_UPDATE = 1007,
    };

private:
    void FillControls();
    void KeepCurrentLanguage();
    void End(int result);

    platform::ControlDialog m_dialog;
    int m_result = 0;
};
