// The program launcher, the updater check and start, and the character map,
// with small scripts standing in for the started programs.

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "SharedTestEnv.h"
#include "platform/RegistryStore.h"
#include "platform/TextCodec.h"
#include "shared/CRegistry.h"
#include "shared/FuncMix.h"
#include "shared/LangText.h"
#include "shared/Launchers.h"
#include "shared/SettingsStore.h"

namespace {

using sharedtest::readBytes;
using sharedtest::writeBytes;

class LauncherTest : public sharedtest::SharedEnv {
protected:
    void TearDown() override
    {
        shared::SetCharacterMapProgram("");
        SharedEnv::TearDown();
    }

    void writeScript(const std::string& path, const std::string& body)
    {
        writeBytes(path, "#!/bin/sh\n" + body);
        ::chmod(path.c_str(), 0755);
    }

    // The stand-in updater: records its arguments and working folder, ends with the code given.
    void installUpdater(int exitCode) { installUpdaterEnding("exit " + std::to_string(exitCode)); }
    // The same, ending with the lines given (no core when it crashes).
    void installUpdaterEnding(const std::string& end)
    {
        writeScript(programDir + "/update", "ulimit -c 0\necho \"$@\" > \"" + root + "/updater-args\"\npwd > \"" + root +
                                                "/updater-cwd\"\n" + end + "\n");
    }

    int flag() const
    {
        int value = -1;
        ReadSettingInt(2, "RunUpdaterOnNextStart", &value);
        return value;
    }

    // Waits for a file that a program started without waiting writes.
    std::string waitForFile(const std::string& path)
    {
        for (int i = 0; i < 500 && readBytes(path).empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return readBytes(path);
    }
};

// Every end of the check says one box: its result, or that it failed, once.
TEST_F(LauncherTest, CheckForUpdatesByExitCode)
{
    const std::wstring question = L"New updates found. Do you you want to download and install them? \n"
                                  L"Download and installation will perform after aplikation closed.";
    const std::wstring none = L"No updates found, You have the latest version";
    const std::wstring failed = L"The update check failed. Please try again later.";
    // The updater's box, as it tells it on its channel: open, answered.
    const std::string itsBox = "printf w >&$TARNVIK_USER_WAIT_FD; printf d >&$TARNVIK_USER_WAIT_FD; ";
    struct Case {
        std::string end;
        int answer;
        int flagBefore;
        bool result;
        int flagAfter;
        std::vector<std::wstring> boxes;
    } cases[] = {
        {"exit 1", platform::IDYES, 0, true, 1, {question}},
        {"exit 1", platform::IDNO, 0, false, 0, {question}},
        {"exit 1", platform::IDNO, -1, false, -1, {question}},
        {"exit 0", 0, 1, false, 1, {none}},
        // A failed check that the updater did not say (a file list that is an HTML page).
        {"exit 2", 0, 0, false, 0, {failed}},
        // A failed check that the updater's own box said: that box is the only one.
        {itsBox + "exit 2", 0, 0, false, 0, {}},
        // Killed (the out-of-memory killer), crashed, or killed while its box was open.
        {"kill -KILL $$", 0, 1, false, 1, {failed}},
        {"kill -SEGV $$", 0, 0, false, 0, {failed}},
        {"printf w >&$TARNVIK_USER_WAIT_FD; kill -KILL $$", 0, 0, false, 0, {failed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end + "/" + std::to_string(c.answer));
        hook.clear();
        DeleteSettingsFile(2);
        if (c.flagBefore >= 0)
            WriteSettingInt(2, "RunUpdaterOnNextStart", c.flagBefore);
        installUpdaterEnding(c.end);
        if (c.answer)
            hook.answerBoxes({c.answer});
        EXPECT_EQ(CheckForUpdates(), c.result);
        EXPECT_EQ(flag(), c.flagAfter);
        EXPECT_EQ(boxTexts(), c.boxes);
        EXPECT_EQ(readBytes(root + "/updater-args"), "/check\n");
    }
}

// The bound covers the updater's work, not the time the user takes to answer
// its box: a box open past the bound stays, and is the only one.
TEST_F(LauncherTest, AnUpdaterBoxTheUserIsSlowToAnswerIsNotTakenAway)
{
    installUpdaterEnding("sleep 0.2; printf w >&$TARNVIK_USER_WAIT_FD; sleep 1; printf d >&$TARNVIK_USER_WAIT_FD; exit 2");
    shared::SetUpdateCheckLimit(400);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(CheckForUpdates());
    const auto took = std::chrono::steady_clock::now() - start;
    shared::SetUpdateCheckLimit(0);
    EXPECT_GE(took, std::chrono::milliseconds(1200));
    EXPECT_LT(took, std::chrono::seconds(5));
    EXPECT_TRUE(boxTexts().empty());
}

TEST_F(LauncherTest, CheckForUpdatesAsksYesNoWithInformationIcon)
{
    installUpdater(1);
    // The question says in both languages that the installation waits until the program closes.
    const struct {
        const char* language;
        const wchar_t* question;
    } cases[] = {
        {"ENG", L"New updates found. Do you you want to download and install them? \n"
                L"Download and installation will perform after aplikation closed."},
        {"SVE", L"Nya uppdateringar finns. Vill du h\u00E4mta och installera dem? \n"
                L"H\u00E4mtningen och installationen sker n\u00E4r programmet har st\u00E4ngts."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        hook.clear();
        WriteLanguage(c.language);
        hook.answerBoxes({platform::IDYES});
        EXPECT_TRUE(CheckForUpdates());
        EXPECT_EQ(boxTexts(), std::vector<std::wstring>{c.question});
    }
    ASSERT_EQ(hook.boxes().size(), 1u);
    EXPECT_EQ(hook.boxes()[0].flags & platform::MB_TYPEMASK, platform::MB_YESNO);
    EXPECT_EQ(hook.boxes()[0].flags & platform::MB_ICONMASK, platform::MB_ICONINFORMATION);
    // The updater runs in its own folder.
    EXPECT_EQ(readBytes(root + "/updater-cwd"), std::filesystem::canonical(programDir).string() + "\n");
}

TEST_F(LauncherTest, MissingUpdaterIsReportedTwiceByTheCheck)
{
    EXPECT_FALSE(CheckForUpdates());
    EXPECT_EQ(boxTexts(), (std::vector<std::wstring>{
                              L"The specified file was not found " + platform::utf8ToWide(programDir + "/update"),
                              L"Can not run the updater."}));
}

TEST_F(LauncherTest, CheckThatHangsIsEndedAndReported)
{
    writeScript(programDir + "/update", "exec sleep 30\n");
    shared::SetUpdateCheckLimit(300);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(CheckForUpdates());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    shared::SetUpdateCheckLimit(0);
    EXPECT_EQ(boxTexts(), (std::vector<std::wstring>{L"The update check failed. Please try again later."}));
}

TEST_F(LauncherTest, UpdaterLeftAsItsOldCopyIsPutBack)
{
    installUpdater(0);
    std::filesystem::rename(programDir + "/update", programDir + "/old.update");
    EXPECT_FALSE(CheckForUpdates());
    EXPECT_EQ(readBytes(root + "/updater-args"), "/check\n");
    EXPECT_FALSE(std::filesystem::exists(programDir + "/old.update"));
}

TEST_F(LauncherTest, RunUpdaterClearsTheConsentInEveryCase)
{
    WriteSettingInt(2, "RunUpdaterOnNextStart", 1);
    // No updater: the message once, and the consent is gone so it is not shown at every close.
    EXPECT_TRUE(RunUpdater());
    EXPECT_EQ(flag(), 0);
    EXPECT_EQ(boxTexts(), (std::vector<std::wstring>{L"The specified file was not found " +
                                                     platform::utf8ToWide(programDir + "/update")}));

    hook.clear();
    WriteSettingInt(2, "RunUpdaterOnNextStart", 1);
    installUpdater(0);
    EXPECT_TRUE(RunUpdater());
    EXPECT_EQ(flag(), 0);
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_EQ(waitForFile(root + "/updater-args"), "/update\n");
}

// The user's Yes to the updates holds for the run also when the all-users
// store cannot keep it (its file has no write bit): the installation still
// runs when the program closes, and once it ran nothing more is wanted.
TEST_F(LauncherTest, TheConsentHoldsForTheRunWhenTheStoreKeepsNothing)
{
    std::string file;
    ASSERT_TRUE(shared::SettingsFilePath(2, file));
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    writeBytes(file, std::string("\xFF\xFE", 2));
    ::chmod(file.c_str(), 0444);
    installUpdater(1);
    hook.answerBoxes({platform::IDYES});
    EXPECT_FALSE(shared::UpdateWanted());
    EXPECT_TRUE(CheckForUpdates());
    EXPECT_EQ(flag(), -1);
    EXPECT_TRUE(shared::UpdateWanted());
    installUpdater(0);
    RunUpdater();
    EXPECT_FALSE(shared::UpdateWanted());
    EXPECT_EQ(readBytes(file), std::string("\xFF\xFE", 2));
    ::chmod(file.c_str(), 0644);
}

TEST_F(LauncherTest, RunProgramModes)
{
    const std::string program = root + "/tool";
    writeScript(program, "echo \"$#:$1\" > \"" + root + "/tool-args\"\nexit 7\n");
    std::uint32_t code = 0;
    EXPECT_EQ(FuncMix::RunProgram(program, "", 1, &code), 1);
    EXPECT_EQ(code, 7u);
    EXPECT_EQ(readBytes(root + "/tool-args"), "0:\n");
    // Parameters are one argument, never split or expanded by a shell.
    EXPECT_EQ(FuncMix::RunProgram(program, "a b $HOME;x", 1, &code), 1);
    EXPECT_EQ(readBytes(root + "/tool-args"), "1:a b $HOME;x\n");

    std::filesystem::remove(root + "/tool-args");
    code = 99;
    EXPECT_EQ(FuncMix::RunProgram(program, "nowait", 0, &code), 1);
    EXPECT_EQ(code, 99u);
    EXPECT_EQ(waitForFile(root + "/tool-args"), "1:nowait\n");

    std::filesystem::remove(root + "/tool-args");
    EXPECT_EQ(FuncMix::RunProgram(program, "", 2, &code), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(std::filesystem::exists(root + "/tool-args"));
    EXPECT_TRUE(boxTexts().empty());

    writeBytes(root + "/notexec", "data");
    EXPECT_EQ(FuncMix::RunProgram(root + "/notexec", "", 1, &code), 0);
    EXPECT_EQ(boxTexts(), (std::vector<std::wstring>{L"The operating system denied access to the specified file " +
                                                     platform::utf8ToWide(root + "/notexec")}));
}

TEST_F(LauncherTest, CharacterMapFindsTheFontWrittenAndIsWaitedFor)
{
    const std::string registryFile = platform::RegistryStore::defaultFile();
    // The stand-in character map notes its arguments, keeps the registry file as it finds it
    // at its start and leaves a mark once it has taken its time; like the real program it
    // never edits the file of this system's registry store.
    const std::string charmap = root + "/charmap";
    writeScript(charmap, "echo \"$@\" > '" + root + "/charmap-args'\ncp '" + registryFile + "' '" + root +
                             "/seen'\nsleep 0.2\necho done > '" + root + "/closed'\n");
    shared::SetCharacterMapProgram(charmap);

    for (const auto& [given, shown] : {std::pair<std::string, std::string>{"Courier New", "Courier New"},
                                       {"", "Arial"}}) {
        std::filesystem::remove(root + "/seen");
        std::filesystem::remove(root + "/closed");
        std::string font = given;
        FuncMix::ShowCharacterMap(font);
        EXPECT_EQ(readBytes(root + "/closed"), "done\n") << "returned before the character map ended";
        EXPECT_NE(readBytes(root + "/seen").find("\"Font\"=\"" + shown + "\""), std::string::npos)
            << "the character map did not find the font in the registry: " << readBytes(root + "/seen");
        EXPECT_EQ(font, shown);
        EXPECT_EQ(platform::RegistryStore().getString(L"SOFTWARE\\Microsoft\\CharMap", L"Font"),
                  platform::cp1252ToWide(shown));
    }
    EXPECT_TRUE(boxTexts().empty());
    // It opened with the chosen font; a Windows-1252 name reaches it as UTF-8.
    EXPECT_EQ(readBytes(root + "/charmap-args"), "--font=Arial\n");
    std::string named = "Tr\xe4" "d";
    FuncMix::ShowCharacterMap(named);
    EXPECT_EQ(readBytes(root + "/charmap-args"), "--font=Tr\xc3\xa4" "d\n");

    // A character map that cannot be started: its message, the font stays as written.
    shared::SetCharacterMapProgram(root + "/no-charmap");
    std::string font = "Times New Roman";
    FuncMix::ShowCharacterMap(font);
    EXPECT_EQ(font, "Times New Roman");
    EXPECT_EQ(platform::RegistryStore().getString(L"SOFTWARE\\Microsoft\\CharMap", L"Font"), L"Times New Roman");
    EXPECT_EQ(boxTexts(), (std::vector<std::wstring>{L"The specified file was not found " +
                                                     platform::utf8ToWide(root + "/no-charmap")}));
}

TEST_F(LauncherTest, RegistryValueOfTheCharacterMap)
{
    const std::string file = root + "/registry.ini";
    CRegistry registry(CRegistry::RootKey::CurrentUser, file);
    std::string font = "unchanged";
    EXPECT_FALSE(registry.ReadFontValue(font));
    EXPECT_EQ(font, "unchanged");
    registry.SetString("Bj\xF6rk");
    EXPECT_TRUE(registry.WriteFontValue());
    EXPECT_TRUE(registry.ReadFontValue(font));
    EXPECT_EQ(font, "Bj\xF6rk");
    platform::RegistryStore(file).setInt(L"SOFTWARE\\Microsoft\\CharMap", L"Font", 5);
    font = "unchanged";
    EXPECT_FALSE(registry.ReadFontValue(font));
    EXPECT_EQ(font, "unchanged");
}

} // namespace
