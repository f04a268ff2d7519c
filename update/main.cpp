// The updater program: brings the installation up to date from its update server.
//   update [/check | /update | /mode=1] [/silent] [/debug] [/version=.. /kund=.. /kundnr=.. /prod=..]
// Exit codes: 1 after "/check" when updates exist, 2 when the run failed, else 0.

#include "update/UpdateRun.h"
#include "update/UpdateSystem.h"
#include "platform/qt/QtMessageHook.h"
#include "platform/qt/QtText.h"
#include "update/qt/TfrmProgress.h"

#include "platform/MessageHook.h"
#include "platform/Process.h"
#include "platform/ProgramFolder.h"
#include "platform/ReplacingFile.h"

#include <QApplication>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The machine as it is, with the Qt progress window.
class QtUpdateSystem : public update::PlatformUpdateSystem {
public:
    std::unique_ptr<update::ProgressWindow> CreateProgressWindow() override
    {
        return std::make_unique<update::TfrmProgress>();
    }
};

// The boxes and dialogs, told to the program that started the updater and
// waits for it: the time it allows counts the updater's work, not the user's
// reading.
class TellingMessageHook : public platform::QtMessageHook {
public:
    int messageBox(const platform::MessageBoxRequest& request) override
    {
        platform::tellStarterUserWait(true);
        const int answer = QtMessageHook::messageBox(request);
        platform::tellStarterUserWait(false);
        return answer;
    }
    std::optional<std::string> fileDialog(const platform::FileDialogRequest& request) override
    {
        platform::tellStarterUserWait(true);
        std::optional<std::string> chosen = QtMessageHook::fileDialog(request);
        platform::tellStarterUserWait(false);
        return chosen;
    }
};

std::string OwnFileName()
{
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string("update") : self.filename().string();
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    platform::takeStarterChannel();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("update"));
    platform::removeWriteFilesOnSignals();
    // The message boxes' buttons in the system's language.
    platform::installSystemTranslations();

    TellingMessageHook hook;
    platform::setMessageHook(&hook);
    QtUpdateSystem system;

    update::UpdateEnvironment env;
    env.programDir = platform::programFolder() + "/";
    env.ownName = OwnFileName();
    env.system = &system;
    const int exitCode = update::UpdateMain(args, env);
    platform::setMessageHook(nullptr);
    return exitCode;
}
