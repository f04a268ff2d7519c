#include "update/Crc32.h"
#include "update/UpdateRun.h"
#include "update/UpdateTexts.h"

#include "TestHttpServer.h"
#include "TestSupport.h"

#include "platform/MessageHook.h"
#include "platform/TextCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

using update_test::Answer;
using update_test::Exists;
using update_test::ReadFile;
using update_test::WriteFile;

std::string Crc(const std::string& bytes)
{
    return std::to_string(update::SignedCrc(update::BufferCrc32(bytes)));
}

class UpdateRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        update::SetThreadLocale(update::kLocaleEnglish);
        WriteFile(folder.File("update"), ownBytes);
        WriteSettings("");
        env.programDir = folder.Path();
        env.ownName = "update";
        env.system = &system;
        // The updater on the server is the running one unless a test says otherwise.
        server.Route("/updater2/updater.php", Crc(ownBytes) + "\r\n");
    }
    void TearDown() override { update::SetThreadLocale(update::kLocaleEnglish); }

    void WriteSettings(const std::string& extra)
    {
        WriteFile(folder.File("update.ini"),
                  "[Settings]\r\nUpdateURL=" + server.Origin() + "/base\r\nTimeoutSeconds=2\r\n" + extra);
    }
    void List(const std::string& lines) { server.Route(kList, lines + "EOF\r\n"); }
    // A file on the server: its download address and its list line.
    std::string Serve(const std::string& remote, const std::string& bytes, const std::string& target,
                      const std::string& product = "zek")
    {
        std::string cleaned = "\\" + product + remote;
        std::replace(cleaned.begin(), cleaned.end(), '/', '\\');
        server.Route("/base/get.php?f=" + cleaned, bytes);
        return remote + "|" + Crc(bytes) + "|" + target + "\r\n";
    }
    int Run(std::vector<std::string> args) { return update::UpdateMain(args, env); }
    std::string Log() const { return ReadFile(folder.File("update.log")); }
    bool Logged(const std::string& text) const { return Log().find(text) != std::string::npos; }
    std::vector<std::wstring> Boxes() const { return hook.boxTexts(); }
    bool Requested(const std::string& prefix) const
    {
        for (const std::string& t : server.Targets())
            if (t.rfind(prefix, 0) == 0)
                return true;
        return false;
    }

    static constexpr const char* kList = "/base/zek.update.asp.php";
    const std::string ownBytes = "updater program v1";
    update_test::TempFolder folder;
    update_test::TestHttpServer server;
    update_test::FakeSystem system;
    platform::ScriptedMessageHook hook;
    update::UpdateEnvironment env;
};

TEST_F(UpdateRunTest, NoUpdateStopsAllContact)
{
    WriteSettings("NoUpdate=1\r\n");
    EXPECT_EQ(Run({"/update"}), update::kExitNone);
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_TRUE(Logged("Skipping updates.\r\n"));
}

TEST_F(UpdateRunTest, CheckWithOneChangedFileFindsUpdatesAndWritesNothing)
{
    WriteFile(folder.File("FONTS/a.fnt"), "old font");
    List(Serve("/Fonts/a.fnt", "new font", "/FONTS") + Serve("/b.txt", "same", ""));
    WriteFile(folder.File("b.txt"), "same");
    EXPECT_EQ(Run({"/check"}), update::kExitUpdatesFound);
    EXPECT_EQ(system.windowsCreated, 0);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(ReadFile(folder.File("FONTS/a.fnt")), "old font");
    EXPECT_FALSE(Requested("/base/get.php"));
    // A mere check ends no program.
    EXPECT_TRUE(system.killed.empty());
    EXPECT_TRUE(Logged("File check, quitting with OK\r\n"));
    // Nothing but the log and the settings stays beside the program.
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder.Path()))
        names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"FONTS", "b.txt", "update", "update.ini", "update.log", "update.tmp"}));
}

TEST_F(UpdateRunTest, CheckMatchesTheSignedCrcOfFFFFFFFF)
{
    const std::string bytes = "font" + update_test::CrcForgeSuffix("font", 0xFFFFFFFFu);
    WriteFile(folder.File("FONTS/a.fnt"), bytes);
    List("/Fonts/a.fnt|-1|/FONTS\r\nNIL|0|\r\n");
    EXPECT_EQ(Run({"/check"}), update::kExitNone);
    EXPECT_TRUE(Logged("File check, quitting.\r\n"));
    // Written as an unsigned number the same CRC never matches.
    List("/Fonts/a.fnt|4294967295|/FONTS\r\n");
    EXPECT_EQ(Run({"/check"}), update::kExitUpdatesFound);
}

TEST_F(UpdateRunTest, CheckLogLinesInOrder)
{
    server.Route("/base/zek.reqs.php?452449259", "OS=51\r\nFW=4.0\r\n");
    List("NIL|0|\r\n");
    EXPECT_EQ(Run({"/check"}), update::kExitNone);
    const std::vector<std::string> expected = {
        std::string(36, '-'),
        "Updater started",
        "1033",
        "2023-11-14 22:13:20",
        "Checking updated update.exe...",
        "Kontrollerar programkrav...",
        "Krav: FW=4.0",
        "Krav: OS=51",
        "Downloading file list...",
        "File check, quitting.",
    };
    std::string joined;
    for (const std::string& line : expected)
        joined += line + "\r\n";
    EXPECT_EQ(Log(), joined);
    // The requests in order: self-check, requirements with the run stamp, list.
    EXPECT_EQ(server.Targets(), (std::vector<std::string>{"/updater2/updater.php", "/base/zek.reqs.php?452449259", kList}));
}

TEST_F(UpdateRunTest, CheckThatCannotReachTheListFails)
{
    EXPECT_EQ(Run({"/check"}), update::kExitFailed);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(hook.boxes()[0].caption, L"Anslutningsfel");
    EXPECT_EQ(Boxes()[0], L"Could not connect to the update server.\r\nPlease check that you are connected to the internet and try again.");
    EXPECT_TRUE(Logged("Could not connect to the update server, quitting.\r\nurl:" + server.Origin() + kList + "\r\n"));
}

TEST_F(UpdateRunTest, InstallFetchesOnlyMissingOrChangedFilesIntoTheirFolders)
{
    WriteFile(folder.File("same.dat"), "unchanged");
    List(Serve("/Fonts/a.fnt", "font data", "/FONTS") + Serve("/same.dat", "unchanged", "") +
         Serve("/x/changed.txt", "new text", "/sub/deeper"));
    WriteFile(folder.File("sub/deeper/changed.txt"), "old text");
    EXPECT_EQ(Run({"/update", "/version=5.1", "/kund=Acme AB", "/kundnr=42&1", "/prod=zek"}), update::kExitNone);

    EXPECT_EQ(ReadFile(folder.File("FONTS/a.fnt")), "font data");
    EXPECT_EQ(ReadFile(folder.File("sub/deeper/changed.txt")), "new text");
    EXPECT_EQ(server.Count("/base/get.php?f=\\zek\\Fonts\\a.fnt"), 1);
    EXPECT_EQ(server.Count("/base/get.php?f=\\zek\\same.dat"), 0);
    EXPECT_EQ(server.Count("/log/log.php?v=5.1&k=Acme%20AB&knr=42%261&p=zek"), 1);
    // No question in install mode; the closing box counts the files.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], L"Det fanns 2 st uppdaterade/nya filer och de laddades ner korrekt.");
    EXPECT_TRUE(Logged("Updates downloaded. There were 2 updated/new files.\r\n"));
    EXPECT_TRUE(Logged("Downloading updated file: \\zek\\\\Fonts\\a.fnt - Try: 1\r\n"));
    // The sibling programs of the installation are ended by their paths.
    EXPECT_EQ(system.killed, (std::vector<std::string>{folder.File("Ostrand.exe"), folder.File("Ostrand"),
                                                        folder.File("ZEKReader.exe"), folder.File("ZEKReader")}));
    EXPECT_FALSE(Exists(folder.File("update.tmp")));
    EXPECT_EQ(system.windowsCreated, 1);
}

TEST_F(UpdateRunTest, FontWithTheListedCrcMinusOneGoesIntoItsFolder)
{
    const std::string font = "stroke font" + update_test::CrcForgeSuffix("stroke font", 0xFFFFFFFFu);
    server.Route("/base/get.php?f=\\zek\\Fonts\\a.fnt", font);
    List("/Fonts/a.fnt|-1|/FONTS\r\n");
    EXPECT_EQ(Run({"/update", "/silent"}), update::kExitNone);
    EXPECT_EQ(server.Count("/base/get.php?f=\\zek\\Fonts\\a.fnt"), 1);
    EXPECT_EQ(ReadFile(folder.File("FONTS/a.fnt")), font);
    // The next run finds it up to date.
    EXPECT_EQ(Run({"/check"}), update::kExitNone);
    EXPECT_EQ(server.Count("/base/get.php?f=\\zek\\Fonts\\a.fnt"), 1);
}

TEST_F(UpdateRunTest, OnlyNilLinesMeanNoNewUpdates)
{
    List("NIL|0|\r\nNIL|0|\r\n");
    EXPECT_EQ(Run({}), update::kExitNone);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], L"There are no new updates at the moment.");
    EXPECT_EQ(hook.boxes()[0].caption, L"Updates");
}

TEST_F(UpdateRunTest, ListWithoutEofIsAskedForThreeTimes)
{
    server.Route(kList, "/a|1|\r\n");
    server.Route(std::string(kList) + "?u=1", "/a|1|\r\n");
    EXPECT_EQ(Run({"/update"}), update::kExitFailed);
    EXPECT_EQ(server.Count(kList), 1);
    EXPECT_EQ(server.Count(std::string(kList) + "?u=1"), 2);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], L"There was an unexpected error while trying to download the file-list.\r\nPlease try again later.");
    EXPECT_EQ(hook.boxes()[0].caption, L"Uppdatering");

    // A list that gets its "EOF" on the second request is taken.
    hook.clear();
    server.Route(std::string(kList) + "?u=1", Serve("/c.txt", "c", "") + "EOF\r\n");
    EXPECT_EQ(Run({"/update"}), update::kExitNone);
    EXPECT_EQ(ReadFile(folder.File("c.txt")), "c");
}

TEST_F(UpdateRunTest, HtmlListShowsTheConnectionBox)
{
    server.Route(kList, "\r\n<html><body>Maintenance</body></html>");
    EXPECT_EQ(Run({"/update"}), update::kExitFailed);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], L"There was an unexpected error while trying to connect to the update server.\r\n"
                          L"Please check that you are connected to the internet and try again.");
}

TEST_F(UpdateRunTest, TwoFailedAttemptsMarkTheRunFailedAndTheNextFileStillComes)
{
    WriteFile(folder.File("bad.dat"), "good old");
    const std::string badLine = "/bad.dat|" + Crc("expected") + "|\r\n";
    server.Route("/base/get.php?f=\\zek\\bad.dat", "something else");
    List(badLine + Serve("/next.dat", "next", ""));
    EXPECT_EQ(Run({"/update"}), update::kExitFailed);
    EXPECT_EQ(server.Count("/base/get.php?f=\\zek\\bad.dat"), 2);
    EXPECT_EQ(ReadFile(folder.File("bad.dat")), "good old");
    EXPECT_EQ(ReadFile(folder.File("next.dat")), "next");
    EXPECT_TRUE(Logged("Downloading updated file: \\zek\\\\bad.dat - Try: 2\r\n"));
    EXPECT_TRUE(Logged("The update was aborted with errors.\r\n"));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].substr(0, 40), L"There was an unknown errors while downlo");
}

TEST_F(UpdateRunTest, ErrorPageNeverReplacesAGoodFile)
{
    WriteFile(folder.File("keep.dat"), "good");
    List("/keep.dat|" + Crc("newer") + "|\r\n");  // the server has no such file: 404 page
    EXPECT_EQ(Run({"/update", "/silent"}), update::kExitFailed);
    EXPECT_EQ(ReadFile(folder.File("keep.dat")), "good");
    EXPECT_TRUE(Logged("Error at Open URL (HTTP 404)\r\n"));
}

TEST_F(UpdateRunTest, PathsOutsideTheProgramFolderAreRefused)
{
    const std::string outside = folder.Path() + "../";
    List("/x.dat|1|/../x\r\n/update.pub|1|\r\n" + Serve("/ok.dat", "ok", ""));
    WriteFile(folder.File("update.pub"), "the installation's key");
    EXPECT_EQ(Run({"/update"}), update::kExitNone);
    EXPECT_FALSE(Requested("/base/get.php?f=\\zek\\x.dat"));
    EXPECT_FALSE(Requested("/base/get.php?f=\\zek\\update.pub"));
    EXPECT_EQ(ReadFile(folder.File("update.pub")), "the installation's key");
    EXPECT_FALSE(Exists(outside + "x/x.dat"));
    EXPECT_TRUE(Logged("Skipping a disallowed path: /x.dat|1|/../x\r\n"));
    EXPECT_TRUE(Logged("Skipping a disallowed path: \\update.pub|\r\n"));
    EXPECT_EQ(ReadFile(folder.File("ok.dat")), "ok");
}

TEST_F(UpdateRunTest, InteractiveAsksBeforeDownloading)
{
    List(Serve("/a.dat", "a", ""));
    hook.answerBoxes({platform::IDNO});
    EXPECT_EQ(Run({}), update::kExitNone);
    EXPECT_FALSE(Exists(folder.File("a.dat")));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], L"There are new updates.\r\nDo you want to install them now?");
    EXPECT_EQ(hook.boxes()[0].flags & platform::MB_TYPEMASK, platform::MB_YESNO);

    hook.clear();
    hook.answerBoxes({platform::IDYES});
    EXPECT_EQ(Run({}), update::kExitNone);
    EXPECT_EQ(ReadFile(folder.File("a.dat")), "a");
    EXPECT_EQ(Boxes().size(), 2u);
}

TEST_F(UpdateRunTest, SilentAsksNothingButShowsTheRequirementRefusals)
{
    List(Serve("/a.dat", "a", ""));
    EXPECT_EQ(Run({"/silent"}), update::kExitNone);
    EXPECT_EQ(ReadFile(folder.File("a.dat")), "a");
    EXPECT_TRUE(Boxes().empty());

    struct Case {
        std::optional<int> windows;
        std::optional<std::vector<std::string>> net;
        const char* requirements;
        int exitCode;
        const wchar_t* box;
    } cases[] = {
        {51, std::nullopt, "OS=61\r\n", update::kExitFailed,
         L"Windowsversionen är för låg (51) för den senaste versionen av programvaran.\r\nKontakt Quarvel Brisendal AB för mer information."},
        {61, std::nullopt, "OS=61\r\n", update::kExitNone, nullptr},
        {std::nullopt, std::nullopt, "OS=99\r\nFW=9.9\r\n", update::kExitNone, nullptr},  // this build: met
        {61, std::vector<std::string>{"v3.5", "v2.0.50727"}, "FW=4.0\r\n", update::kExitFailed,
         L".NET Framework versionen som programvaran kräver är inte installerad på datorn. (4.0)\r\nKontakt Quarvel Brisendal AB för mer information."},
        {61, std::vector<std::string>{"v4.0.30319"}, "FW=4.0\r\n", update::kExitNone, nullptr},
        {51, std::vector<std::string>{}, "OS=abc\r\nFW=4.0\r\n", update::kExitNone, nullptr},  // not a number: no checks
    };
    for (const Case& c : cases) {
        hook.clear();
        system.windowsVersion = c.windows;
        system.netSubkeys = c.net;
        server.Route("/base/zek.reqs.php?452449259", c.requirements);
        EXPECT_EQ(Run({"/silent"}), c.exitCode) << c.requirements;
        if (c.box) {
            ASSERT_EQ(Boxes().size(), 1u) << c.requirements;
            EXPECT_EQ(Boxes()[0], c.box);
        } else {
            EXPECT_TRUE(Boxes().empty()) << c.requirements;
        }
        EXPECT_FALSE(Exists(folder.File("update4.tmp")));
    }
}

TEST_F(UpdateRunTest, CancelStopsTheDownloadsAndKeepsTheOldFile)
{
    WriteFile(folder.File("big.dat"), "good");
    List(Serve("/big.dat", std::string(300000, 'b'), "") + Serve("/later.dat", "later", ""));
    // The user clicks Cancel while the first file comes in, and confirms.
    system.onPump = [](update_test::FakeWindow& w) {
        if (!w.Cancelled() && !w.files.empty() && w.files.back().rfind("big.dat ", 0) == 0)
            w.Button1Click();
    };
    hook.answerBoxes({platform::IDYES});
    EXPECT_EQ(Run({"/update"}), update::kExitFailed);
    EXPECT_EQ(ReadFile(folder.File("big.dat")), "good");
    EXPECT_FALSE(Requested("/base/get.php?f=\\zek\\later.dat"));
    EXPECT_TRUE(Logged("Update aborted.\r\n"));
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1], L"The update was aborted!!\r\nThere might be partially downloaded files..");
}

TEST_F(UpdateRunTest, RunningProgramIsWaitedForOrSkipped)
{
    List(Serve("/Tool.exe", "tool v2", ""));
    system.running = {folder.File("Tool.exe")};
    system.runningChecksLeft = 1;
    hook.answerBoxes({platform::IDOK});
    EXPECT_EQ(Run({"/update"}), update::kExitNone);
    EXPECT_EQ(ReadFile(folder.File("Tool.exe")), "tool v2");
    ASSERT_GE(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], L"Filen \"\\Tool.exe\" körs. Tryck på OK för att försöka igen eller avbryt för att avbryta uppdateringen.");

    // Silent: a running program is a failure, and nothing is asked.
    hook.clear();
    List(Serve("/Tool.exe", "tool v3", ""));
    system.runningChecksLeft = 1;
    EXPECT_EQ(Run({"/update", "/silent"}), update::kExitFailed);
    EXPECT_EQ(ReadFile(folder.File("Tool.exe")), "tool v2");
}

TEST_F(UpdateRunTest, WriteErrorAsksAbortRetryIgnore)
{
    std::filesystem::create_directories(folder.File("locked.dat"));  // a folder where the file should go
    List(Serve("/locked.dat", "data", "") + Serve("/after.dat", "after", ""));
    hook.answerBoxes({platform::IDRETRY, platform::IDIGNORE});
    EXPECT_EQ(Run({"/update"}), update::kExitNone);
    ASSERT_GE(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0], L"An error occured while writing the file \"\\zek\\locked.dat\"\rPlease check that the file is not open in another program.\r\rDo you want to try again?");
    EXPECT_EQ(hook.boxes()[0].caption, L"Fel vid skrivning");
    EXPECT_EQ(Boxes()[1], Boxes()[0]);
    EXPECT_EQ(ReadFile(folder.File("after.dat")), "after");

    hook.clear();
    hook.answerBoxes({platform::IDABORT});
    EXPECT_EQ(Run({"/update"}), update::kExitFailed);
}

TEST_F(UpdateRunTest, DebugShowsEachRemotePath)
{
    List(Serve("/a.dat", "a", ""));
    EXPECT_EQ(Run({"/debug", "/update"}), update::kExitNone);
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0], L"\\zek\\\\a.dat");
}

TEST_F(UpdateRunTest, SwedishLocaleKeepsTheSwedishTexts)
{
    update::SetThreadLocale(update::kLocaleSwedish);
    List("NIL|0|\r\n");
    EXPECT_EQ(Run({}), update::kExitNone);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], L"Det finns inga nya uppdateringar för tillfället.");
    EXPECT_TRUE(Logged("Updateraren startad\r\n1053\r\n"));
}

TEST_F(UpdateRunTest, UnwritableProgramFolderWarnsAndFails)
{
    env.programDir = folder.Path() + "missing/";
    EXPECT_EQ(Run({"/update", "/silent"}), update::kExitFailed);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], L"The update was aborted. There are no write permission in the program folder.");
    hook.clear();
    EXPECT_EQ(Run({"/check"}), update::kExitFailed);
    EXPECT_TRUE(Boxes().empty());
}

// ---- the updater replacing itself ----

class UpdaterSelfReplace : public UpdateRunTest {
protected:
    void SetUp() override
    {
        UpdateRunTest::SetUp();
        WriteFile(folder.File("update.pub"), signer.PublicKeyPem());
    }
    update_test::Signer signer, stranger;
    const std::string newBytes = "updater program v2";
};

TEST_F(UpdaterSelfReplace, SelfCheckReplacesTheUpdaterWithAVerifiedCopy)
{
    server.Route("/updater2/updater.php", Crc(newBytes) + "\r\n");
    server.Route("/updater2/update", newBytes);
    server.Route("/updater2/update.sig", signer.Sign(newBytes));
    EXPECT_EQ(Run({"/check"}), update::kExitNone);
    EXPECT_EQ(ReadFile(folder.File("update")), newBytes);
    EXPECT_EQ(ReadFile(folder.File("old.update")), ownBytes);
    ASSERT_EQ(system.started.size(), 1u);
    EXPECT_EQ(system.started[0].program, folder.File("update"));
    EXPECT_TRUE(system.started[0].arguments.empty());
    EXPECT_TRUE(Logged("New update.\r\n"));
    EXPECT_TRUE(Logged("New update.exe, quitting.\r\n"));
    EXPECT_FALSE(Exists(folder.File("update3.tmp")));
    EXPECT_FALSE(Requested("/base/"));  // the run ended before the list
}

TEST_F(UpdaterSelfReplace, SelfCheckRefusesABadSignatureOrAWrongCopy)
{
    struct Case {
        std::string copy, signature;
        bool withKey;
    } cases[] = {
        {newBytes, stranger.Sign(newBytes), true},
        {newBytes, signer.Sign(newBytes), false},
        {newBytes + " tampered", signer.Sign(newBytes + " tampered"), true},  // not the announced CRC
    };
    for (const Case& c : cases) {
        server.Route("/updater2/updater.php", Crc(newBytes) + "\r\n");
        server.Route("/updater2/update", c.copy);
        server.Route("/updater2/update.sig", c.signature);
        if (!c.withKey)
            std::filesystem::remove(folder.File("update.pub"));
        List("NIL|0|\r\n");
        EXPECT_EQ(Run({"/update"}), update::kExitNone);
        EXPECT_EQ(ReadFile(folder.File("update")), ownBytes);
        EXPECT_FALSE(Exists(folder.File("update.sig")));
        EXPECT_TRUE(system.started.empty());
        EXPECT_TRUE(Requested(kList));  // the run went on
        WriteFile(folder.File("update.pub"), signer.PublicKeyPem());
    }
    EXPECT_TRUE(Logged("Invalid signature, not started: " + folder.File("update") + " (invalid signature)\r\n"));
    EXPECT_TRUE(Logged("(no public key update.pub)\r\n"));
}

TEST_F(UpdaterSelfReplace, SelfCheckAnswersThatMeanNoNewUpdater)
{
    const std::string ffff = "upd" + update_test::CrcForgeSuffix("upd", 0xFFFFFFFFu);
    WriteFile(folder.File("update"), ffff);
    struct Case {
        const char* answer;
    } cases[] = {{"-1\r\n"}, {"<html>x</html>"}, {"abc\r\n"}, {""}};
    for (const Case& c : cases) {
        server.Route("/updater2/updater.php", c.answer);
        List("NIL|0|\r\n");
        EXPECT_EQ(Run({"/update"}), update::kExitNone) << c.answer;
        EXPECT_EQ(ReadFile(folder.File("update")), ffff);
        EXPECT_EQ(server.Count("/updater2/update"), 0);
        EXPECT_FALSE(Exists(folder.File("update3.tmp")));
    }
    // Without the php page the asp and htm pages are asked.
    server.Route("/updater2/updater.php", Answer{404, "", Answer::Kind::Normal, {}});
    server.Route("/updater2/updater.htm", "-1\r\n");
    EXPECT_EQ(Run({"/update"}), update::kExitNone);
    EXPECT_EQ(server.Count("/updater2/updater.asp"), 1);
    EXPECT_EQ(server.Count("/updater2/updater.htm"), 1);
}

TEST_F(UpdaterSelfReplace, ListedUpdaterIsFetchedAloneAndRestartedWhenSigned)
{
    List(Serve("/update", newBytes, "") + Serve("/Fonts/a.fnt", "font", "/FONTS"));
    server.Route("/base/get.php?f=\\zek\\update.sig", signer.Sign(newBytes));
    EXPECT_EQ(Run({"/update"}), update::kExitNone);
    EXPECT_EQ(ReadFile(folder.File("update")), newBytes);
    EXPECT_FALSE(Requested("/base/get.php?f=\\zek\\Fonts"));
    ASSERT_EQ(system.started.size(), 1u);
    EXPECT_EQ(system.started[0].program, folder.File("update"));
    EXPECT_EQ(system.started[0].arguments, (std::vector<std::string>{"/selfupdate"}));
    EXPECT_TRUE(std::find(system.sleeps.begin(), system.sleeps.end(), 1000) != system.sleeps.end());
}

TEST_F(UpdaterSelfReplace, ListedUpdaterWithABadSignatureIsRemovedAndTheOldOneRestored)
{
    List(Serve("/update", newBytes, ""));
    server.Route("/base/get.php?f=\\zek\\update.sig", stranger.Sign(newBytes));
    EXPECT_EQ(Run({"/update", "/silent"}), update::kExitNone);
    EXPECT_EQ(ReadFile(folder.File("update")), ownBytes);
    EXPECT_FALSE(Exists(folder.File("old.update")));
    EXPECT_TRUE(system.started.empty());
    EXPECT_TRUE(Logged("Invalid signature, not started: "));
}

TEST_F(UpdaterSelfReplace, FailedFetchOfTheUpdaterPutsTheOldOneBack)
{
    List("/update|" + Crc(newBytes) + "|\r\n");  // the server does not have it
    EXPECT_EQ(Run({"/update"}), update::kExitFailed);
    EXPECT_EQ(ReadFile(folder.File("update")), ownBytes);
    EXPECT_FALSE(Exists(folder.File("old.update")));
    EXPECT_TRUE(system.started.empty());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].substr(0, 40), L"There was an unknown errors while downlo");
}

TEST_F(UpdaterSelfReplace, SettingsFileAloneIsFetchedThenTheUpdaterRestarts)
{
    const std::string newIni = "[Settings]\r\nUpdateURL=" + server.Origin() + "/base\r\nProduct=zek\r\n";
    // The settings file is asked for by its remote path as listed.
    server.Route("/base/get.php?f=\\zek\\\\update.ini", newIni);
    List("/update.ini|" + Crc(newIni) + "|\r\n" + Serve("/a.dat", "a", ""));
    EXPECT_EQ(Run({"/update", "/silent"}), update::kExitNone);
    EXPECT_EQ(ReadFile(folder.File("update.ini")), newIni);
    EXPECT_FALSE(Exists(folder.File("a.dat")));
    ASSERT_EQ(system.started.size(), 1u);
    EXPECT_EQ(system.started[0].arguments, (std::vector<std::string>{"/silent"}));
}

TEST_F(UpdaterSelfReplace, StagedCopyIsStartedWithUpdateWhenSigned)
{
    server.Route("/base/get.php?f=\\zek\\\\updated.update", newBytes);
    List("/updated.update|" + Crc(newBytes) + "|\r\n");
    server.Route("/base/get.php?f=\\zek\\\\updated.update.sig", signer.Sign(newBytes));
    EXPECT_EQ(Run({"/update"}), update::kExitNone);
    ASSERT_EQ(system.started.size(), 1u);
    EXPECT_EQ(system.started[0].program, folder.File("updated.update"));
    EXPECT_EQ(system.started[0].arguments, (std::vector<std::string>{"/update"}));
    EXPECT_TRUE(Logged("Updater found. Restarting updater.\r\n"));

    // Unsigned: deleted and never started.
    system.started.clear();
    server.Route("/base/get.php?f=\\zek\\\\updated.update.sig", Answer{404, "", Answer::Kind::Normal, {}});
    std::filesystem::remove(folder.File("updated.update"));
    EXPECT_EQ(Run({"/update"}), update::kExitNone);
    EXPECT_TRUE(system.started.empty());
    EXPECT_FALSE(Exists(folder.File("updated.update")));
}

TEST_F(UpdaterSelfReplace, NamesLeftByAnEarlierReplacement)
{
    // A second updater copies itself over the first and starts it.
    WriteFile(folder.File("update2"), "second updater");
    WriteFile(folder.File("update2.ini"), "[Settings]\r\nProduct=two\r\n");
    env.ownName = "update2";
    EXPECT_EQ(Run({"/update"}), update::kExitNone);
    EXPECT_EQ(ReadFile(folder.File("update")), "second updater");
    EXPECT_EQ(ReadFile(folder.File("update.ini")), "[Settings]\r\nProduct=two\r\n");
    ASSERT_EQ(system.started.size(), 1u);
    EXPECT_EQ(system.started[0].program, folder.File("update"));
    EXPECT_TRUE(server.Requests().empty());

    // A staged copy takes the own name after 2 s and starts it.
    system.started.clear();
    WriteFile(folder.File("updated.update"), "staged");
    env.ownName = "updated.update";
    EXPECT_EQ(Run({"/update"}), update::kExitNone);
    EXPECT_EQ(ReadFile(folder.File("update")), "staged");
    EXPECT_FALSE(Exists(folder.File("updated.update")));
    EXPECT_EQ(system.sleeps.back(), 2000);
    ASSERT_EQ(system.started.size(), 1u);
    EXPECT_EQ(system.started[0].program, folder.File("update"));

    // The updater itself clears what is left.
    WriteFile(folder.File("update2"), "x");
    WriteFile(folder.File("update2.ini"), "x");
    WriteFile(folder.File("old.update"), "x");
    env.ownName = "update";
    WriteSettings("NoUpdate=1\r\n");
    EXPECT_EQ(Run({"/update"}), update::kExitNone);
    for (const char* name : {"update2", "update2.ini", "old.update"})
        EXPECT_FALSE(Exists(folder.File(name))) << name;
}

TEST_F(UpdaterSelfReplace, StartAfterRunsOnlySignedDownloadsInsideTheFolder)
{
    WriteSettings("StartAfter=Tarnvik5\r\nStartAfterParam=/open \"my file.vrl5\"\r\n");
    List(Serve("/Tarnvik5", "main program", ""));
    server.Route("/base/get.php?f=\\zek\\Tarnvik5.sig", signer.Sign("main program"));
    EXPECT_EQ(Run({"/update", "/silent"}), update::kExitNone);
    ASSERT_EQ(system.started.size(), 1u);
    EXPECT_EQ(system.started[0].program, folder.File("Tarnvik5"));
    EXPECT_EQ(system.started[0].arguments, (std::vector<std::string>{"/open", "my file.vrl5"}));

    system.started.clear();
    List(Serve("/Tarnvik5", "main program 2", ""));
    server.Route("/base/get.php?f=\\zek\\Tarnvik5.sig", stranger.Sign("main program 2"));
    EXPECT_EQ(Run({"/update", "/silent"}), update::kExitNone);
    EXPECT_TRUE(system.started.empty());

    system.started.clear();
    WriteSettings("StartAfter=../elsewhere\r\n");
    List(Serve("/a.dat", "a", ""));
    EXPECT_EQ(Run({"/update", "/silent"}), update::kExitNone);
    EXPECT_TRUE(system.started.empty());
    EXPECT_TRUE(Logged("Not started, outside the program folder: ../elsewhere\r\n"));
}

} // namespace
