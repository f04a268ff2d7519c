/*
 * Hooks the settings command into the shared command dispatcher and installs the document's
 * settings-dialog runner. The command handler looks up the document on every run and does nothing
 * while there is none. The runner copies the data into a modal dialog and writes the edits back
 * only when the dialog returns 1, and it returns that result to the caller.
 */
#include "shell/SettingsCommand.h"

#include "document/CTarnvik4Doc.h"
#include "platform/CommandDispatcher.h"
#include "shell/CSettingsDlg.h"
#include "shell/CommandIds.h"

void RegisterSettingsCommand(std::function<CTarnvik4Doc*()> document, std::function<QWidget*()> owner)
{
    platform::commands().on(platform::CommandTarget::Document, ids::ID_SETTINGS_BTN, [document] {
        if (CTarnvik4Doc* doc = document())
            doc->OnSettingsBtn();
    });
    CTarnvik4Doc::SetSettingsDialogRunner([owner](CTarnvik4Doc::SettingsDialogData& data) {
        CSettingsDlg dialog(owner());
        dialog.m_currentLanguage = data.language;
        dialog.m_lines = data.lines;
        dialog.m_dynamicWidth = data.dynamicWidth;
        const int result = dialog.DoModal();
        if (result == 1) {
            data.lines = dialog.m_lines;
            data.dynamicWidth = dialog.m_dynamicWidth;
            // An empty choice keeps the language already in use.
            data.chosenLanguage = dialog.m_chosenLanguage.empty() ? data.language : dialog.m_chosenLanguage;
            data.reset = dialog.m_reset;
            data.saveFailure = dialog.m_saveFailure;
        }
        return result;
    });
}
