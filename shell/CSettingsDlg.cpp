/*
 * Builds and runs the settings dialog from a fixed control table and keeps the user's choices in
 * public fields for the caller. The constructor sends combo selection changes and button clicks to
 * the On handlers, and treats a close with no recorded result as Cancel. DoModal clears the
 * result, fills the controls and shows the dialog. OK reads the line count and dynamic-width box,
 * stores the width setting itself and then closes. Cancel, and a close without a result, set the
 * chosen language back to the current one.
 */
#include "shell/CSettingsDlg.h"

#include "document/CTarnvik4Doc.h"
#include "platform/CommandDispatcher.h"
#include "platform/MessageHook.h"
#include "platform/qt/QtText.h"
#include "shared/FuncMix.h"
#include "shared/LangText.h"
#include "shared/Launchers.h"
#include "shared/Messages.h"
#include "shared/SettingsFile.h"
#include "shared/SettingsStore.h"

#include <string>

namespace {

using K = platform::ControlKind;

// Dialog 360, 316 x 183 dialog units.
const std::vector<platform::ControlSpec>& SettingsTable()
{
    // Positions are in dialog units. A spec with a non-empty key gets its text from GetLangText in
    // UpdateTexts, and one with an empty key keeps its template text. Ids 1 and 2 are the OK and
    // Cancel buttons.
    static const std::vector<platform::ControlSpec> table = {
        {CSettingsDlg::IDC_STATIC_LANG, K::Static, "Language", 10, 10, 90, 10, "IDC_SETDLG_STATIC_LANG"},
        {CSettingsDlg::IDC_COMBO_LANG, K::DropEdit, "", 105, 8, 130, 80, ""},
        {CSettingsDlg::IDC_EDIT_LINES, K::Edit, "", 10, 34, 40, 14, ""},
        {CSettingsDlg::IDC_STATIC_BEZIER, K::Static, "Linjer/bezierkurva TrueType", 56, 36, 250, 10,
         "IDC_SETDLG_STATIC_BEZIER"},
        {CSettingsDlg::IDC_STATIC_BEZIER2, K::Static,
         "\xd6kat v\xe4rde g\xf6r att b\xe5gar delas upp i fler linjesegment.", 10, 52, 296, 10,
         "IDC_SETDLG_STATIC_BEZIER2"},
        {CSettingsDlg::IDC_CHECK_DYNTEXT, K::Check, "*dynamisk textbredd vid redigering av text", 10, 72, 296, 12,
         "IDC_SETDLG_CHECK_DYNTEXT"},
        {CSettingsDlg::IDC_BTN_RESET, K::Button, "\xc5terst\xe4ll till standardinst\xe4llningar", 10, 100, 200, 16,
         "IDC_SETDLG_BTN_RESETTE"},
        {CSettingsDlg::IDC_BTN_UPDATE, K::Button, "S\xf6k efter uppdatering", 10, 124, 200, 16,
         "IDC_SETDLG_BTN_UPDATE"},
        {1, K::DefButton, "OK", 200, 160, 50, 14, ""},
        {2, K::Button, "Cancel", 256, 160, 50, 14, ""},
    };
    return table;
}

} // namespace

CSettingsDlg::CSettingsDlg(QWidget* parent)
    : m_dialog(SettingsTable(), 316, 183, parent)
{
    m_dialog.setWindowTitle(QStringLiteral("Settings"));
    // True means the click was handled. A language selection change is recorded but returns false,
    // as do notifications that are not clicks.
    m_dialog.setHandler([this](int id, int code, int) {
        if (code == platform::kNotifySelChange && id == IDC_COMBO_LANG) {
            OnLanguageSelChange();
            return false;
        }
        if (code != platform::kNotifyClicked)
            return false;
        switch (id) {
        case 1:
            OnOK();
            return true;
        case 2:
            OnCancel();
            return true;
        case IDC_BTN_UPDATE:
            OnCheckForUpdate();
            return true;
        case IDC_BTN_RESET:
            OnResetDefaults();
            return true;
        default:
            return false;
        }
    });
    // The close box and Escape are Cancel.
    QObject::connect(&m_dialog, &QDialog::rejected, &m_dialog, [this] {
        // A zero result means End has not run, so a rejection after OK or Cancel cannot overwrite
        // their result.
        if (m_result == 0) {
            m_result = platform::IDCANCEL;
            KeepCurrentLanguage();
        }
    });
}

int CSettingsDlg::DoModal()
{
    m_result = 0;
    DoDataExchange();
    m_dialog.DoModal();
    // A dialog closed without any recorded result reports Cancel.
    return m_result == 0 ? platform::IDCANCEL : m_result;
}

void CSettingsDlg::DoDataExchange()
{
    // Only the first call fills the controls. Later calls, such as the one in OnOK, only refresh
    // the translated texts, so what the user typed is not reset.
    if (m_firstFill)
        FillControls();
    UpdateTexts();
}

void CSettingsDlg::FillControls()
{
    platform::ControlPanel& panel = Panel();
    // Zero means the caller set no count, so 3 is shown.
    if (m_lines == 0)
        m_lines = 3;
    if (m_currentLanguage.empty())
        m_currentLanguage = shared::LanguageCode();
    m_languageNames.clear();
    m_languageCodes.clear();
    ReadSupportedLanguages(&m_languageCodes, &m_languageNames);
    panel.ResetContent(IDC_COMBO_LANG);
    for (size_t i = 0; i < m_languageNames.size(); ++i) {
        const int index = panel.AddString(IDC_COMBO_LANG, m_languageNames[i]);
        // Codes and names are paired by index. Names beyond the code list are listed but never
        // preselected, and a current language matching no code leaves the combo unselected.
        if (i < m_languageCodes.size() && m_languageCodes[i] == m_currentLanguage)
            panel.SetCurSel(IDC_COMBO_LANG, index);
    }
    FuncMix::SetDlgInt(panel, IDC_EDIT_LINES, m_lines);
    m_firstFill = false;
    // Any value other than 1 shows the box unchecked.
    panel.CheckItem(IDC_CHECK_DYNTEXT, m_dynamicWidth == 1 ? 1 : 0);
}

void CSettingsDlg::UpdateTexts()
{
    platform::ControlPanel& panel = Panel();
    for (const auto& spec : SettingsTable())
        if (!spec.key.empty())
            panel.SetItemText(spec.id, GetLangText(spec.key));
    m_dialog.setWindowTitle(platform::fromAnsi(GetLangText("IDD_SETTINGS")));
}

void CSettingsDlg::OnOK()
{
    platform::ControlPanel& panel = Panel();
    int lines = 0;
    // Only a value the call accepts within the document's min..max replaces m_lines; otherwise the
    // previous count stays.
    if (FuncMix::GetDlgIntInRange(panel, IDC_EDIT_LINES, IDC_STATIC_BEZIER, CTarnvik4Doc::kMinLinesBezier,
                                  CTarnvik4Doc::kMaxLinesBezier, &lines))
        m_lines = lines;
    m_dynamicWidth = panel.IsChecked(IDC_CHECK_DYNTEXT) ? 1 : 0;
    WriteSettingInt(1, "Settings.dynamicTextWidth", m_dynamicWidth, &m_saveFailure);
    // Without a selection change the chosen language equals the current one, so the caller sees no
    // language change.
    if (m_chosenLanguage.empty())
        m_chosenLanguage = m_currentLanguage;
    DoDataExchange();
    End(platform::IDOK);
}

void CSettingsDlg::OnCancel()
{
    KeepCurrentLanguage();
    End(platform::IDCANCEL);
}

void CSettingsDlg::KeepCurrentLanguage()
{
    // An empty current language falls back to "ENG", so the chosen language is never left empty
    // after Cancel.
    if (m_currentLanguage.empty())
        m_currentLanguage = "ENG";
    m_chosenLanguage = m_currentLanguage;
}

void CSettingsDlg::OnLanguageSelChange()
{
    const int index = Panel().GetCurSel(IDC_COMBO_LANG);
    // An index of -1 (no selection) or past the code list leaves the chosen language as it was.
    if (index >= 0 && static_cast<size_t>(index) < m_languageCodes.size())
        m_chosenLanguage = m_languageCodes[static_cast<size_t>(index)];
}

void CSettingsDlg::OnCheckForUpdate() { CheckForUpdates(); }

void CSettingsDlg::OnResetDefaults()
{
    shared::ShowMessage(GetLangText("Default settings selected Click Cancel button in Settings dialog to abort"));
    // Only the request is recorded here; the caller applies the reset after OK.
    m_reset = true;
}

void CSettingsDlg::End(int result)
{
    // The result is set before EndDialog so the rejected handler's zero check sees it.
    m_result = result;
    m_dialog.EndDialog(result);
}
