#include "shared/Launchers.h"

#include <cstdint>
#include <cstdio>
#include <unistd.h>

#include "platform/ProgramFolder.h"
#include "shared/FuncMix.h"
#include "shared/LangText.h"
#include "shared/Messages.h"
#include "shared/SettingsFile.h"
#include "shared/SettingsStore.h"

namespace {
const char* const kRunUpdaterFlag = "RunUpdaterOnNextStart";

// The updater ends a check within a minute whatever its server does; the margin
// covers its start and its own local work. Its boxes do not count: the user
// reads them as long as they like.
constexpr int kUpdateCheckLimitMs = (60 + 30) * 1000;
int g_updateCheckLimitMs = 0;
// The user's Yes of this run, also when the store could not keep it.
bool g_updateAgreed = false;

// An updater killed while it replaced itself may have left only its "old." copy.
void RestoreUpdater()
{
    const std::string updater = shared::UpdaterFile();
    const auto slash = updater.rfind('/');
    const std::string old = updater.substr(0, slash + 1) + "old." + updater.substr(slash + 1);
    if (::access(updater.c_str(), F_OK) != 0 && ::access(old.c_str(), F_OK) == 0)
        std::rename(old.c_str(), updater.c_str());
}
} // namespace

namespace shared {

std::string UpdaterFile()
{
    return platform::programFilePath("Update.exe");
}

void SetUpdateCheckLimit(int milliseconds)
{
    g_updateCheckLimitMs = milliseconds;
}

bool UpdateWanted()
{
    int run = 0;
    return g_updateAgreed || (ReadSettingInt(kStoreAllUsers, kRunUpdaterFlag, &run) && run == 1);
}

void ForgetUpdateAgreement()
{
    g_updateAgreed = false;
}

} // namespace shared

bool CheckForUpdates()
{
    RestoreUpdater();
    std::uint32_t exitCode = 0;
    int boxesAnswered = 0;
    const int limit = g_updateCheckLimitMs > 0 ? g_updateCheckLimitMs : kUpdateCheckLimitMs;
    if (!FuncMix::RunProgram(shared::UpdaterFile(), "/check", 1, &exitCode, limit, &boxesAnswered)) {
        shared::ShowMessage(GetLangText("Can not run the updater."));
        return false;
    }
    if (exitCode == 1) {
        if (!shared::AskYesNo(GetLangText("New updates found. Do you you want to download and install them?\n"
                                          "Download and installation will perform after aplikation closed.")))
            return false;
        g_updateAgreed = true;
        WriteSettingInt(shared::kStoreAllUsers, kRunUpdaterFlag, 1);
        return true;
    }
    // A check that failed otherwise is said once: by the updater's own box
    // when the user answered one (it shows one only to say why it stops), else
    // here, whether it ended with its failure code, ran past its time, crashed
    // or was killed (its box, if one was open, gone unread).
    if (exitCode == 0)
        shared::ShowMessage(GetLangText("No updates found, You have the latest version"));
    else if (boxesAnswered == 0)
        shared::ShowMessage(GetLangText("The update check failed."));
    return false;
}

bool RunUpdater()
{
    RestoreUpdater();
    FuncMix::RunProgram(shared::UpdaterFile(), "/update", 0, nullptr);
    g_updateAgreed = false;
    WriteSettingInt(shared::kStoreAllUsers, kRunUpdaterFlag, 0);
    return true;
}
