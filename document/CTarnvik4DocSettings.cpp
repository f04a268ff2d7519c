// The settings command of the document: the settings dialog's lines per
// spline segment, language and reset request.
#include "document/CTarnvik4Doc.h"

#include "platform/FileRead.h"
#include "platform/MessageHook.h"
#include "shared/LangText.h"
#include "shared/Messages.h"
#include "shared/SettingsFile.h"
#include "shared/SettingsStore.h"

namespace {

CTarnvik4Doc::SettingsDialogRunner& settingsRunner()
{
    static CTarnvik4Doc::SettingsDialogRunner runner;
    return runner;
}

} // namespace

void CTarnvik4Doc::SetSettingsDialogRunner(SettingsDialogRunner runner)
{
    settingsRunner() = std::move(runner);
}

void CTarnvik4Doc::OnSettingsBtn()
{
    const std::string language = shared::LanguageCode();

    SettingsDialogData data;
    data.lines = m_linesBezier;
    data.dynamicWidth = m_dynamicTextWidth;
    data.language = language;
    data.chosenLanguage = language;
    if (!settingsRunner() || settingsRunner()(data) != platform::IDOK)
        return;

    if (data.reset) {
        // Looked up while the settings file still names the user's language.
        const std::string done = GetLangText("Settings have bean reseted to default Pleas restart Tarnvik");
        // The next start takes every per-user key from its default and asks
        // the unit question again.
        platform::FileError why;
        if (DeleteSettingsFile(1, &why) || why.kind == platform::FileError::Kind::None)
            shared::ShowMessage(done);
        else
            shared::ShowSettingsNotSaved(shared::kStoreUser, "The settings could not be reset to their defaults.", why);
        return;
    }
    // What the user chose holds for this run whatever the store keeps; a
    // store that keeps none of it is said once.
    m_linesBezier = data.lines;
    m_dynamicTextWidth = data.dynamicWidth;
    // The dialog's OK and these writes are one action: a store another
    // program is changing is waited for once and said once.
    shared::SettingsAction action("The settings could not be saved.");
    action.Refused(data.saveFailure);
    platform::FileError why = data.saveFailure;
    bool kept = why.kind == platform::FileError::Kind::None &&
                WriteSettingInt(1, "Settings.LinesBezier", m_linesBezier, &why);
    // The first failure is the one said.
    platform::FileError later;
    kept = ApplyLanguage(data.chosenLanguage, language, kept ? &why : &later) && kept;
    if (!kept)
        shared::ShowSettingsNotSaved(shared::kStoreUser, "The settings could not be saved.", why);
}
