#include "shared/Launchers.h"

#include <cstdint>

#include "platform/ProgramFolder.h"
#include "shared/FuncMix.h"
#include "shared/LangText.h"
#include "shared/Messages.h"
#include "shared/SettingsFile.h"
#include "shared/SettingsStore.h"

namespace {
const char* const kRunUpdaterFlag = "RunUpdaterOnNextStart";
}

namespace shared {

std::string UpdaterFile()
{
    return platform::programFilePath("Update.exe");
}

} // namespace shared

bool CheckForUpdates()
{
    std::uint32_t exitCode = 0;
    if (!FuncMix::RunProgram(shared::UpdaterFile(), "/check", 1, &exitCode)) {
        shared::ShowMessage(GetLangText("Can not run the updater."));
        return false;
    }
    if (exitCode == 1) {
        if (!shared::AskYesNo(GetLangText("New updates found. Do you you want to download and install them?")))
            return false;
        WriteSettingInt(shared::kStoreAllUsers, kRunUpdaterFlag, 1);
        return true;
    }
    if (exitCode == 0)
        shared::ShowMessage(GetLangText("No updates found, You have the latest version"));
    return false;
}

bool RunUpdater()
{
    if (!FuncMix::RunProgram(shared::UpdaterFile(), "/update", 0, nullptr))
        return false;
    WriteSettingInt(shared::kStoreAllUsers, kRunUpdaterFlag, 0);
    return true;
}
