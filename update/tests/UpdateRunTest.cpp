/*
 * Drives whole updater runs through UpdateMain against a local HTTP server, a scripted FakeSystem,
 * and a hook that records and answers message boxes. Each test then checks the exit code, the
 * files in the program folder, the log, the boxes and the requested addresses. The fixture
 * prepares a program folder holding the running updater and a settings file that points at the
 * test server. It routes the self-check page to that updater's CRC, so runs go on to the list
 * unless a test routes it otherwise. A second fixture adds Ed25519 key pairs for the cases where
 * the updater replaces itself. Several tests fork a child that a signal or _exit ends, to see what
 * a broken run leaves behind.
 */
#include "update/Crc32.h"
#include "update/HttpClient.h"
#include "update/UpdateRun.h"
#include "update/UpdateTexts.h"

#include "TestHttpServer.h"
#include "TestSupport.h"

#include "platform/MessageHook.h"
#include "platform/ReplacingFile.h"
#include "platform/TextCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <functional>

namespace {

using update_test::Answer;
using update_test::Exists;
using update_test::ReadFile;
using update_test::WriteFile;

std::string Crc(const std::string& bytes)
{
    // Gives the CRC as the list writes it: the CRC-32 of the bytes as a signed 32-bit number in
    // decimal, so 0xFFFFFFFF is written -1.
    return std::to_string(update::SignedCrc(update::BufferCrc32(bytes)));
}

class UpdateRunTest : public ::testing::Test {
protected:
    // UTC makes the fake clock's 1700000000 log as 2023-11-14 22:13:20 and gives the run stamp
    // 452449259 used in the requirements address.
    void SetUp() override
    {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        // Box texts follow the thread locale. English is set here and again in TearDown, so a test
        // that switches locale cannot change the next test's texts.
        update::SetThreadLocale(update::kLocaleEnglish);
        // The running updater is the file named by ownName. Its bytes give the CRC that the
        // self-check compares with the server's answer.
        WriteFile(folder.File("update"), ownBytes);
        WriteSettings("");
        env.programDir = folder.Path();
        env.ownName = "update";
        env.system = &system;
        // The updater on the server is the running one unless a test says otherwise.
        server.Route("/updater2/updater.php", Crc(ownBytes) + "\r\n");
    }
    void TearDown() override { update::SetThreadLocale(update::kLocaleEnglish); }

    // Points the run at the test server's /base folder and puts any extra lines into the Settings
    // section. The short timeout keeps failing requests quick.
    void WriteSettings(const std::string& extra, int timeoutSeconds = 2)
    {
        WriteFile(folder.File("update.ini"), "[Settings]\r\nUpdateURL=" + server.Origin() + "/base\r\nTimeoutSeconds=" +
                                                 std::to_string(timeoutSeconds) + "\r\n" + extra);
    }
    // Every list served through this ends in EOF with CRLF, so only the lines given vary.
    void List(const std::string& lines) { server.Route(kList, lines + "EOF\r\n"); }
    // A file on the server: its download address and its list line.
    std::string Serve(const std::string& remote, const std::string& bytes, const std::string& target,
                      const std::string& product = "zek")
    {
        // The download route has one backslash after the product, while the parsed remote path has
        // two. The route is keyed by the single-backslash form that ordinary downloads request.
        std::string cleaned = "\\" + product + remote;
        std::replace(cleaned.begin(), cleaned.end(), '/', '\\');
        server.Route("/base/get.php?f=" + cleaned, bytes);
        // The list line carries the signed CRC of the served bytes, so a local file with the same
        // bytes counts as up to date.
        return remote + "|" + Crc(bytes) + "|" + target + "\r\n";
    }
    int Run(std::vector<std::string> args) { return update::UpdateMain(args, env); }
    std::string Log() const { return ReadFile(folder.File("update.log")); }
    bool Logged(const std::string& text) const { return Log().find(text) != std::string::npos; }
    std::vector<std::wstring> Boxes() const { return hook.boxTexts(); }
    // True when the target of any request so far begins with prefix.
    bool Requested(const std::string& prefix) const
    {
        for (const std::string& t : server.Targets())
            if (t.rfind(prefix, 0) == 0)
                return true;
        return false;
    }

    std::set<std::string> FolderNames() const
    {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder.Path()))
            names.insert(e.path().filename().string());
        return names;
    }

    // The list address: the base folder, product zek, then the default list name with .php.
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
    // A list is served so that a run that did make contact would find something to read.
    List("NIL|0|\r\n");
    // Any value that is there and no zero keeps the updater off, also one
    // that is no number or does not fit an int; the log tells what was read.
    const std::string hugeDigits = "1" + std::string(400, '0');
    const struct {
        std::string value;
        bool skips;
    } cases[] = {{"1", true},          {"2", true},          {"-1", true},    {" 7 days", true},
                 {"true", true},       {"2147483648", true}, {hugeDigits, true}, {"0.5", true},
                 {"0", false},         {"-00", false},       {"+0", false},   {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Each round starts with no log, so Logged sees only this round's run.
        std::filesystem::remove(folder.File("update.log"));
        WriteSettings("NoUpdate=" + c.value + "\r\n");
        const auto before = server.Requests().size();
        EXPECT_EQ(Run({"/update"}), update::kExitNone);
        // Skipping means that not a single request reached the server in this round.
        EXPECT_EQ(server.Requests().size() == before, c.skips);
        EXPECT_EQ(Logged("Skipping updates.\r\n"), c.skips);
        // The logged value is the one read, without its leading spaces. No NoUpdate line is logged
        // when the value is empty.
        const std::string read = c.value.substr(std::min(c.value.find_first_not_of(' '), c.value.size()));
        EXPECT_EQ(Logged("NoUpdate=" + read + "\r\n"), !read.empty());
    }
}

// A settings file that is there but cannot be read (it may hold NoUpdate=1):
// no contact at all, and the log and the box say so with the file and why.
TEST_F(UpdateRunTest, SettingsThatCannotBeReadStopAllContactAndAreSaid)
{
    List("NIL|0|\r\n");
    const std::string ini = folder.File("update.ini");
    const std::string shown = ini;
    const struct {
        const char* kind;
        std::function<void()> make;
        std::string reason;
    } kinds[] = {
        {"named pipe", [&] { ::mkfifo(ini.c_str(), 0600); }, shown + " is not a regular file."},
        {"link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", ini); }, shown + " is not a regular file."},
        {"folder", [&] { std::filesystem::create_directory(ini); }, shown + " is not a regular file."},
        {"over 64 MiB", [&] {
             // Grows the file to one byte over 64 MiB. Its start still holds NoUpdate=1, which the
             // run must not act on.
             WriteFile(ini, "[Settings]\r\nNoUpdate=1\r\n");
             std::filesystem::resize_file(ini, (64u << 20) + 1);
         }, shown + " is larger than"},
        {"junk", [&] {
             // For this kind the logged reason is only the path, so the prefix check accepts any
             // text after it.
             static const char kUtf16be[] = "\xFE\xFF\0[\0S\0e\0t\0]\0\r\0\n";
             WriteFile(ini, std::string(kUtf16be, sizeof kUtf16be - 1));
         }, shown},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        std::filesystem::remove_all(ini);
        std::filesystem::remove(folder.File("update.log"));
        k.make();
        hook.clear();
        const auto requests = server.Requests().size();
        // No HTTP client may even be created, which catches contact the request count alone could
        // miss.
        const int clients = system.httpClientsCreated;
        EXPECT_EQ(Run({"/update"}), update::kExitFailed);
        EXPECT_EQ(server.Requests().size(), requests);
        EXPECT_EQ(system.httpClientsCreated, clients);
        EXPECT_TRUE(Logged("Cannot read the settings file, no contact with the update server: " + k.reason)) << Log();
        ASSERT_EQ(Boxes().size(), 1u);
        // The box must begin with the fixed sentence and the reason; rfind at position 0 tests for
        // that prefix.
        EXPECT_EQ(Boxes()[0].rfind(L"The updater cannot read its settings and does not contact the update server.\r\n" +
                                       platform::utf8ToWide(k.reason), 0),
                  0u) << platform::wideToUtf8(Boxes()[0]);
    }
    std::filesystem::remove_all(ini);
}

TEST_F(UpdateRunTest, CheckWithOneChangedFileFindsUpdatesAndWritesNothing)
{
    // The local font differs from the listed one while b.txt matches, so one file is out of date.
    WriteFile(folder.File("FONTS/a.fnt"), "old font");
    List(Serve("/Fonts/a.fnt", "new font", "/FONTS") + Serve("/b.txt", "same", ""));
    WriteFile(folder.File("b.txt"), "same");
    // A check only compares: no progress window, no box, no download, and no local file changed.
    EXPECT_EQ(Run({"/check"}), update::kExitUpdatesFound);
    EXPECT_EQ(system.windowsCreated, 0);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(ReadFile(folder.File("FONTS/a.fnt")), "old font");
    EXPECT_FALSE(Requested("/base/get.php"));
    // A mere check ends no program.
    EXPECT_TRUE(system.killed.empty());
    EXPECT_TRUE(Logged("File check, quitting with OK\r\n"));
    // Nothing but the log and the settings stays beside the program.
    EXPECT_EQ(FolderNames(), (std::set<std::string>{"FONTS", "b.txt", "update", "update.ini", "update.log", "update.tmp"}));
}

TEST_F(UpdateRunTest, CheckMatchesTheSignedCrcOfFFFFFFFF)
{
    // CrcForgeSuffix appends four bytes that make the CRC-32 of the whole 0xFFFFFFFF. Its signed
    // form is -1, so the listed -1 must match the local file.
    const std::string bytes = "font" + update_test::CrcForgeSuffix("font", 0xFFFFFFFFu);
    WriteFile(folder.File("FONTS/a.fnt"), bytes);
    List("/Fonts/a.fnt|-1|/FONTS\r\nNIL|0|\r\n");
    // The NIL line after the entry is ignored. With nothing out of date the check reports none.
    EXPECT_EQ(Run({"/check"}), update::kExitNone);
    EXPECT_TRUE(Logged("File check, quitting.\r\n"));
    // Written as an unsigned number the same CRC never matches.
    List("/Fonts/a.fnt|4294967295|/FONTS\r\n");
    EXPECT_EQ(Run({"/check"}), update::kExitUpdatesFound);
}

TEST_F(UpdateRunTest, CheckLogLinesInOrder)
{
    // The requirements address ends in the run stamp of the fake clock.
    server.Route("/base/zek.reqs.php?452449259", "OS=51\r\nFW=4.0\r\n");
    List("NIL|0|\r\n");
    EXPECT_EQ(Run({"/check"}), update::kExitNone);
    // The log begins with 36 dashes and a start line, then 1033 as the English locale number and
    // the fake clock's time in UTC. The requirement lines come in reverse order of the answer.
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
    // A server that has gone: nothing listens on its port any more.
    std::string gone;
    {
        // The server is made and destroyed inside this block, so nothing listens on its port any
        // more.
        update_test::TestHttpServer closed;
        gone = closed.Origin();
    }
    WriteFile(folder.File("update.ini"), "[Settings]\r\nUpdateURL=" + gone + "/base\r\nTimeoutSeconds=2\r\n");
    // An unreachable list is a failure with a connection box, and the log names the full list
    // address.
    EXPECT_EQ(Run({"/check"}), update::kExitFailed);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(hook.boxes()[0].caption, L"Anslutningsfel");
    EXPECT_EQ(Boxes()[0], L"Could not connect to the update server.\r\nPlease check that you are connected to the internet and try again.");
    EXPECT_TRUE(Logged("Could not connect to the update server, quitting.\r\nurl:" + gone + kList + "\r\n"));
}

TEST_F(UpdateRunTest, InstallFetchesOnlyMissingOrChangedFilesIntoTheirFolders)
{
    // same.dat is already up to date, a.fnt is missing and changed.txt differs, so two files are
    // fetched.
    WriteFile(folder.File("same.dat"), "unchanged");
    List(Serve("/Fonts/a.fnt", "font data", "/FONTS") + Serve("/same.dat", "unchanged", "") +
         Serve("/x/changed.txt", "new text", "/sub/deeper"));
    WriteFile(folder.File("sub/deeper/changed.txt"), "old text");
    // The report arguments go to the server's log page with the space and the & percent-encoded,
    // as the expected address below shows.
    EXPECT_EQ(Run({"/update", "/version=5.1", "/kund=Acme AB", "/kundnr=42&1", "/prod=zek"}), update::kExitNone);

    EXPECT_EQ(ReadFile(folder.File("FONTS/a.fnt")), "font data");
    EXPECT_EQ(ReadFile(folder.File("sub/deeper/changed.txt")), "new text");
    // Only the missing and the changed files are downloaded; same.dat, whose CRC matches, is never
    // requested.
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
    // The saved list is removed after an install, while a check leaves it.
    EXPECT_FALSE(Exists(folder.File("update.tmp")));
    EXPECT_EQ(system.windowsCreated, 1);
}

TEST_F(UpdateRunTest, FontWithTheListedCrcMinusOneGoesIntoItsFolder)
{
    // A font forged to CRC 0xFFFFFFFF is served under the listed -1. Its downloaded bytes match,
    // so it is kept in FONTS.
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
    // Only NIL lines: an interactive run reports that nothing is new, under the caption of that
    // box.
    List("NIL|0|\r\nNIL|0|\r\n");
    EXPECT_EQ(Run({}), update::kExitNone);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], L"There are no new updates at the moment.");
    EXPECT_EQ(hook.boxes()[0].caption, L"Updates");
}

TEST_F(UpdateRunTest, ListWithoutEofIsAskedForThreeTimes)
{
    // A list cut short, a transfer that stalls or breaks off once the address was opened, and
    // answers of a server that has no list to give.
    const Answer noEof{200, "/a|1|\r\n", Answer::Kind::Normal, {}};
    const Answer cut{200, "/a|1|\r\nEOF\r\n", Answer::Kind::Truncated, {}};  // 1,000 bytes short
    // The last two fields give the trickle: one byte each 200 ms, so the 1000 bytes would take 200
    // s. The run must give up on it.
    const Answer stalled{200, std::string(1000, 'x'), Answer::Kind::Trickle, {}, 1, 200};  // 5 B/s
    const struct {
        const char* name;
        Answer first, again;
        const char* mode;
    } cases[] = {
        {"no EOF", noEof, noEof, "/update"},
        {"HTTP errors", Answer{503, "<html>Busy</html>", Answer::Kind::Normal, {}},
         Answer{404, "<html>Not Found</html>", Answer::Kind::Normal, {}}, "/update"},
        {"cut short", cut, cut, "/update"},
        {"stalled, then cut short", stalled, cut, "/update"},
        {"cut short in a check", cut, cut, "/check"},
    };
    // first answers the plain list address, and again answers the ?u=1 address that later attempts
    // use.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hook.clear();
        std::filesystem::remove(folder.File("update.log"));
        const auto before = server.Requests().size();
        server.Route(kList, c.first);
        server.Route(std::string(kList) + "?u=1", c.again);
        EXPECT_EQ(Run({c.mode}), update::kExitFailed);
        std::vector<std::string> lists;
        const std::vector<std::string> targets = server.Targets();
        // Only requests made in this round, from index before on, are collected.
        for (auto t = targets.begin() + static_cast<long>(before); t != targets.end(); ++t)
            if (t->rfind(kList, 0) == 0)
                lists.push_back(*t);
        // Three attempts: the plain address once, then the ?u=1 address twice.
        EXPECT_EQ(lists, (std::vector<std::string>{kList, std::string(kList) + "?u=1", std::string(kList) + "?u=1"}));
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0], L"There was an unexpected error while trying to download the file-list.\r\nPlease try again later.");
        EXPECT_EQ(hook.boxes()[0].caption, L"Uppdatering");
        // A list that never comes whole is not reported as a connection failure.
        EXPECT_FALSE(Logged("Could not connect"));
        EXPECT_TRUE(Logged("No complete file list, attempt: 3\r\nNo complete file list after three attempts.\r\n"));
    }

    // A list that comes whole on the second request is taken.
    hook.clear();
    // The plain address is cut short but the first ?u=1 answer is whole, so the second attempt
    // succeeds and c.txt is installed.
    server.Route(kList, cut);
    server.Route(std::string(kList) + "?u=1", Serve("/c.txt", "c", "") + "EOF\r\n");
    EXPECT_EQ(Run({"/update"}), update::kExitNone);
    EXPECT_EQ(ReadFile(folder.File("c.txt")), "c");
}

TEST_F(UpdateRunTest, HtmlListShowsTheConnectionBox)
{
    // An HTML page, even after a leading blank line, gives the connection box rather than the
    // file-list box.
    server.Route(kList, "\r\n<html><body>Maintenance</body></html>");
    EXPECT_EQ(Run({"/update"}), update::kExitFailed);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], L"There was an unexpected error while trying to connect to the update server.\r\n"
                          L"Please check that you are connected to the internet and try again.");
}

TEST_F(UpdateRunTest, TwoFailedAttemptsMarkTheRunFailedAndTheNextFileStillComes)
{
    // bad.dat is listed with the CRC of the bytes expected, but the server sends other bytes, so
    // every download of it fails the check.
    WriteFile(folder.File("bad.dat"), "good old");
    const std::string badLine = "/bad.dat|" + Crc("expected") + "|\r\n";
    server.Route("/base/get.php?f=\\zek\\bad.dat", "something else");
    List(badLine + Serve("/next.dat", "next", ""));
    EXPECT_EQ(Run({"/update"}), update::kExitFailed);
    // Two attempts for a file whose bytes never match. The good old file stays, and the next file
    // is still fetched.
    EXPECT_EQ(server.Count("/base/get.php?f=\\zek\\bad.dat"), 2);
    EXPECT_EQ(ReadFile(folder.File("bad.dat")), "good old");
    EXPECT_EQ(ReadFile(folder.File("next.dat")), "next");
    EXPECT_TRUE(Logged("Downloading updated file: \\zek\\\\bad.dat - Try: 2\r\n"));
    EXPECT_TRUE(Logged("The update was aborted with errors.\r\n"));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].substr(0, 40), L"There was an unknown errors while downlo");
}

// Whatever the run refuses, the log says why, also when no box does.
TEST_F(UpdateRunTest, EveryRefusalSaysWhyInTheLog)
{
    // Serve registers the download route at once; the returned line is used by the running-program
    // case.
    const std::string tool = Serve("/Tool.exe", "tool v2", "");
    // Each case has a setup, a list (empty keeps the setup's own list route), an exit code, a text
    // the log must hold, and a target prefix that no request of the run may start with. An empty
    // prefix means no such check.
    const struct {
        const char* name;
        std::function<void()> setup;
        std::string list;
        int exitCode;
        std::string logged;
        std::string notRequested;
    } cases[] = {
        {"CRC above the signed range", [] {}, "/a.dat|4294967295|\r\n" + Serve("/b.dat", "b", ""), update::kExitFailed,
         "Invalid CRC-32 in the list, not downloaded: \\zek\\\\a.dat (4294967295)\r\n", "/base/get.php?f=\\zek\\a.dat"},
        {"CRC that is no number", [] {}, "/a.dat|12ab|\r\n", update::kExitFailed,
         "Invalid CRC-32 in the list, not downloaded: \\zek\\\\a.dat (12ab)\r\n", "/base/get.php?f=\\zek\\a.dat"},
        {"the updater's own file with such a CRC", [] {}, "/update.ini|4294967295|\r\n", update::kExitFailed,
         "Invalid CRC-32 in the list, not downloaded: \\zek\\\\update.ini (4294967295)\r\n", "/base/get.php"},
        {"folder that cannot be made", [this] { WriteFile(folder.File("sub"), "a file"); },
         Serve("/c.dat", "c", "/sub"), update::kExitFailed, "Cannot create the folder: " + folder.File("sub") + "\r\n", ""},
        {"program that keeps running",
         [this] {
             // Only the first running check says the program runs. In silent mode there is no
             // retry, so the file is refused.
             system.running = {folder.File("Tool.exe")};
             system.runningChecksLeft = 1;
         },
         tool, update::kExitFailed, "The program is running, not updated: \\Tool.exe\r\n", "/base/get.php"},
        {"file that cannot be written", [this] { std::filesystem::create_directories(folder.File("locked.dat")); },
         Serve("/locked.dat", "data", ""), update::kExitFailed,
         "File error: cannot replace " + folder.File("locked.dat") + ": Is a directory\r\n", ""},
        {"HTML page for a list", [this] { server.Route(kList, "<html>Maintenance</html>"); }, "", update::kExitFailed,
         "The file list is an HTML page.\r\n", "/base/get.php"},
        {"Windows too old",
         [this] {
             // The fake Windows version 51 is below the required 61. The list is never fetched,
             // because the requirements are checked first.
             system.windowsVersion = 51;
             server.Route("/base/zek.reqs.php?452449259", "OS=61\r\n");
         },
         Serve("/a.dat", "a", ""), update::kExitFailed, "Requirement not met: OS=61 (51)\r\n", kList},
        {"self-check answer that is no CRC", [this] { server.Route("/updater2/updater.php", "abc\r\n"); }, "NIL|0|\r\n",
         update::kExitNone, "The self-check answer is no CRC-32.\r\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(folder.File("update.log"));
        const auto before = server.Requests().size();
        c.setup();
        if (!c.list.empty())
            List(c.list);
        EXPECT_EQ(Run({"/update", "/silent"}), c.exitCode);
        EXPECT_TRUE(Logged(c.logged)) << Log();
        EXPECT_FALSE(Logged("a.dat - Try: "));  // no attempt is claimed for a refused file
        const std::vector<std::string> targets = server.Targets();
        for (auto t = targets.begin() + static_cast<long>(before); t != targets.end() && !c.notRequested.empty(); ++t)
            EXPECT_NE(t->rfind(c.notRequested, 0), 0u) << *t;

        // Undoes what the cases change: the Windows version, the requirements page (back to a
        // 404), and the self-check page (back to the running updater's CRC).
        system.windowsVersion.reset();
        server.Route("/base/zek.reqs.php?452449259", Answer{404, "", Answer::Kind::Normal, {}});
        server.Route("/updater2/updater.php", Crc(ownBytes) + "\r\n");
    }
    // The other files of the list still came.
    EXPECT_EQ(ReadFile(folder.File("b.dat")), "b");
}

TEST_F(UpdateRunTest, ErrorPageNeverReplacesAGoodFile)
{
    WriteFile(folder.File("keep.dat"), "good");
    // No route exists for keep.dat, so the server answers 404. That error page must not be written
    // in place of the good file.
    List("/keep.dat|" + Crc("newer") + "|\r\n");  // the server has no such file: 404 page
    EXPECT_EQ(Run({"/update", "/silent"}), update::kExitFailed);
    EXPECT_EQ(ReadFile(folder.File("keep.dat")), "good");
    EXPECT_TRUE(Logged("Error at Open URL (HTTP 404)\r\n"));
}

TEST_F(UpdateRunTest, PathsOutsideTheProgramFolderAreRefused)
{
    const std::string outside = folder.Path() + "../";
    // x.dat aims outside through .., and update.pub, the installation's key, may not be replaced
    // from the list. ok.dat is an ordinary file that still comes.
    List("/x.dat|1|/../x\r\n/update.pub|1|\r\n" + Serve("/ok.dat", "ok", ""));
    WriteFile(folder.File("update.pub"), "the installation's key");
    EXPECT_EQ(Run({"/update"}), update::kExitNone);
    EXPECT_FALSE(Requested("/base/get.php?f=\\zek\\x.dat"));
    EXPECT_FALSE(Requested("/base/get.php?f=\\zek\\update.pub"));
    EXPECT_EQ(ReadFile(folder.File("update.pub")), "the installation's key");
    EXPECT_FALSE(Exists(outside + "x/x.dat"));
    // The first skipped line is logged as read from the list. The key file is logged as its plain
    // path, a bar and its empty target.
    EXPECT_TRUE(Logged("Skipping a disallowed path: /x.dat|1|/../x\r\n"));
    EXPECT_TRUE(Logged("Skipping a disallowed path: \\update.pub|\r\n"));
    EXPECT_EQ(ReadFile(folder.File("ok.dat")), "ok");
}

TEST_F(UpdateRunTest, InteractiveAsksBeforeDownloading)
{
    List(Serve("/a.dat", "a", ""));
    // The hook answers the question box No, so nothing is downloaded.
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
    // Two boxes: the question and the closing count.
    EXPECT_EQ(Boxes().size(), 2u);
}

TEST_F(UpdateRunTest, SilentAsksNothingButShowsTheRequirementRefusals)
{
    List(Serve("/a.dat", "a", ""));
    // Silent mode installs with no question and no closing box.
    EXPECT_EQ(Run({"/silent"}), update::kExitNone);
    EXPECT_EQ(ReadFile(folder.File("a.dat")), "a");
    EXPECT_TRUE(Boxes().empty());

    // Each case sets the fake Windows version and .NET subkeys and the requirements answer. box is
    // the expected refusal text, or null when no box may show.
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
    // A requirement that is not met shows its box even with /silent and fails the run. Met
    // requirements let the silent install end with no box.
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
        // The requirements answer leaves no temporary file behind in any case.
        EXPECT_FALSE(Exists(folder.File("update4.tmp")));
    }
}

TEST_F(UpdateRunTest, CancelStopsTheDownloadsAndKeepsTheOldFile)
{
    WriteFile(folder.File("big.dat"), "good");
    // 300000 bytes make the download last several pumps of the window, so the click comes before
    // it ends. later.dat would come after it.
    List(Serve("/big.dat", std::string(300000, 'b'), "") + Serve("/later.dat", "later", ""));
    // The user clicks Cancel while the first file comes in, and confirms.
    system.onPump = [](update_test::FakeWindow& w) {
        if (!w.Cancelled() && !w.files.empty() && w.files.back().rfind("big.dat ", 0) == 0)
            w.Button1Click();
    };
    // The confirmation box that follows Cancel is answered Yes.
    hook.answerBoxes({platform::IDYES});
    EXPECT_EQ(Run({"/update"}), update::kExitFailed);
    EXPECT_EQ(ReadFile(folder.File("big.dat")), "good");
    EXPECT_FALSE(Requested("/base/get.php?f=\\zek\\later.dat"));
    EXPECT_TRUE(Logged("Update aborted.\r\n"));
    // Two boxes: the confirmation and the abort message.
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1], L"The update was aborted!!\r\nThere might be partially downloaded files..");
}

TEST_F(UpdateRunTest, RunningProgramIsWaitedForOrSkipped)
{
    List(Serve("/Tool.exe", "tool v2", ""));
    // Only the first running check reports the tool as running. The OK answer retries, and the
    // second check finds it stopped, so v2 is installed.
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
    // Again one running check says it runs, but silent mode fails instead of asking, and v2 stays.
    system.runningChecksLeft = 1;
    EXPECT_EQ(Run({"/update", "/silent"}), update::kExitFailed);
    EXPECT_EQ(ReadFile(folder.File("Tool.exe")), "tool v2");
}

TEST_F(UpdateRunTest, WriteErrorAsksAbortRetryIgnore)
{
    std::filesystem::create_directories(folder.File("locked.dat"));  // a folder where the file should go
    List(Serve("/locked.dat", "data", "") + Serve("/after.dat", "after", ""));
    // Retry brings the same box again, then Ignore skips the file. The run goes on to after.dat
    // and ends without failure.
    hook.answerBoxes({platform::IDRETRY, platform::IDIGNORE});
    EXPECT_EQ(Run({"/update"}), update::kExitNone);
    ASSERT_GE(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0], L"An error occured while writing the file \"\\zek\\locked.dat\"\rPlease check that the file is not open in another program.\r\rDo you want to try again?");
    EXPECT_EQ(hook.boxes()[0].caption, L"Fel vid skrivning");
    EXPECT_EQ(Boxes()[1], Boxes()[0]);
    EXPECT_EQ(ReadFile(folder.File("after.dat")), "after");

    hook.clear();
    // Abort instead ends the run as failed.
    hook.answerBoxes({platform::IDABORT});
    EXPECT_EQ(Run({"/update"}), update::kExitFailed);
}

TEST_F(UpdateRunTest, DebugShowsEachRemotePath)
{
    List(Serve("/a.dat", "a", ""));
    // With /debug as first argument, each remote path shows in a box before the closing box.
    EXPECT_EQ(Run({"/debug", "/update"}), update::kExitNone);
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0], L"\\zek\\\\a.dat");
}

TEST_F(UpdateRunTest, SwedishLocaleKeepsTheSwedishTexts)
{
    // With the Swedish locale the box is the Swedish text, and 1053 is logged as the locale
    // number.
    update::SetThreadLocale(update::kLocaleSwedish);
    List("NIL|0|\r\n");
    EXPECT_EQ(Run({}), update::kExitNone);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], L"Det finns inga nya uppdateringar för tillfället.");
    EXPECT_TRUE(Logged("Updateraren startad\r\n1053\r\n"));
}

TEST_F(UpdateRunTest, UnwritableProgramFolderWarnsAndFails)
{
    // A program folder that does not exist cannot be written. An install fails with a box, even in
    // silent mode.
    env.programDir = folder.Path() + "missing/";
    EXPECT_EQ(Run({"/update", "/silent"}), update::kExitFailed);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], L"The update was aborted. There are no write permission in the program folder.");
    hook.clear();
    // A check fails the same way but shows no box.
    EXPECT_EQ(Run({"/check"}), update::kExitFailed);
    EXPECT_TRUE(Boxes().empty());
}

// A run ended by a signal while it tries whether it may write the program
// folder leaves no file of its try there: runs that try again and again are
// ended at many moments, most of them while the try's file is there.
TEST_F(UpdateRunTest, ARunEndedWhileItTriesTheFolderLeavesNoFileThere)
{
    // The file that CanWriteProgramDir writes to try the folder.
    const std::string probe = env.InFolder("temp.tmp");
    int left = 0;
    for (int run = 0; run < 30; ++run) {
        // The child does nothing but try the folder in a loop, until the signal ends it.
        const pid_t pid = ::fork();
        if (pid == 0) {
            platform::removeWriteFilesOnSignals();
            for (;;)
                update::CanWriteProgramDir(env);
        }
        // Waits 2 to 8 ms, varying with the run number, so the signal lands at many points of the
        // try.
        std::this_thread::sleep_for(std::chrono::milliseconds(2 + run % 7));
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // The child must end by SIGTERM itself, not by an exit of its own.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
        std::error_code ec;
        // remove returns true when the file was there, so left counts the runs that left it
        // behind.
        left += std::filesystem::remove(probe, ec);
    }
    EXPECT_EQ(left, 0) << "runs that left the file";
}

// ---- the updater replacing itself ----

class UpdaterSelfReplace : public UpdateRunTest {
protected:
    void SetUp() override
    {
        UpdateRunTest::SetUp();
        // The installation's public key is signer's, so signatures made by stranger must fail
        // against it.
        WriteFile(folder.File("update.pub"), signer.PublicKeyPem());
    }
    update_test::Signer signer, stranger;
    const std::string newBytes = "updater program v2";
};

TEST_F(UpdaterSelfReplace, SelfCheckReplacesTheUpdaterWithAVerifiedCopy)
{
    // The self-check page announces the CRC of the new copy, which differs from the running one,
    // so the copy and its signature are fetched.
    server.Route("/updater2/updater.php", Crc(newBytes) + "\r\n");
    server.Route("/updater2/update", newBytes);
    server.Route("/updater2/update.sig", signer.Sign(newBytes));
    EXPECT_EQ(Run({"/check"}), update::kExitNone);
    // The verified copy replaces the updater, and no old.update is left.
    EXPECT_EQ(ReadFile(folder.File("update")), newBytes);
    EXPECT_FALSE(Exists(folder.File("old.update")));
    ASSERT_EQ(system.started.size(), 1u);
    EXPECT_EQ(system.started[0].program, folder.File("update"));
    // The new updater is started without arguments. The check ends there, before the list.
    EXPECT_TRUE(system.started[0].arguments.empty());
    EXPECT_TRUE(Logged("New update.\r\n"));
    EXPECT_TRUE(Logged("New update.exe, quitting.\r\n"));
    EXPECT_FALSE(Exists(folder.File("update3.tmp")));
    EXPECT_FALSE(Requested("/base/"));  // the run ended before the list
}

TEST_F(UpdaterSelfReplace, SelfCheckRefusesABadSignatureOrAWrongCopy)
{
    // Three ways to fail: a signature by the other key, no public key file, and signed bytes whose
    // CRC is not the announced one.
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
        // The key file is removed only for the second case, and is written back at the end of each
        // round.
        if (!c.withKey)
            std::filesystem::remove(folder.File("update.pub"));
        List("NIL|0|\r\n");
        EXPECT_EQ(Run({"/update"}), update::kExitNone);
        EXPECT_EQ(ReadFile(folder.File("update")), ownBytes);
        // No part file and no signature file may be left in the folder.
        for (const std::string& name : FolderNames())
            EXPECT_TRUE(name.find(".part-") == std::string::npos && name.find(".sig") == std::string::npos) << name;
        EXPECT_TRUE(system.started.empty());
        EXPECT_TRUE(Requested(kList));  // the run went on
        WriteFile(folder.File("update.pub"), signer.PublicKeyPem());
    }
    EXPECT_TRUE(Logged("Invalid signature, not installed: " + folder.File("update") + " (invalid signature)\r\n"));
    EXPECT_TRUE(Logged("(no public key update.pub)\r\n"));
    EXPECT_TRUE(Logged("Wrong CRC-32, not installed: " + folder.File("update") + " (" + Crc(newBytes + " tampered") +
                       ", expected " + Crc(newBytes) + ")\r\n"));
}

TEST_F(UpdaterSelfReplace, SelfCheckAnswersThatMeanNoNewUpdater)
{
    // The running updater is forged to CRC 0xFFFFFFFF, so -1 is its own CRC; the other answers are
    // no CRC at all. None of them leads to a download.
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
    // With the php page answering 404, the asp page, which is not routed here, is asked once, then
    // the htm page.
    server.Route("/updater2/updater.htm", "-1\r\n");
    EXPECT_EQ(Run({"/update"}), update::kExitNone);
    EXPECT_EQ(server.Count("/updater2/updater.asp"), 1);
    EXPECT_EQ(server.Count("/updater2/updater.htm"), 1);
}

TEST_F(UpdaterSelfReplace, ListedUpdaterIsFetchedAloneAndRestartedWhenSigned)
{
    // The updater and a font are listed, but only the updater is fetched in this run.
    List(Serve("/update", newBytes, "") + Serve("/Fonts/a.fnt", "font", "/FONTS"));
    server.Route("/base/get.php?f=\\zek\\update.sig", signer.Sign(newBytes));
    EXPECT_EQ(Run({"/update"}), update::kExitNone);
    EXPECT_EQ(ReadFile(folder.File("update")), newBytes);
    EXPECT_FALSE(Requested("/base/get.php?f=\\zek\\Fonts"));
    ASSERT_EQ(system.started.size(), 1u);
    EXPECT_EQ(system.started[0].program, folder.File("update"));
    // The restart gets /selfupdate, and a 1000 ms sleep is among the sleeps.
    EXPECT_EQ(system.started[0].arguments, (std::vector<std::string>{"/selfupdate"}));
    EXPECT_TRUE(std::find(system.sleeps.begin(), system.sleeps.end(), 1000) != system.sleeps.end());
}

TEST_F(UpdaterSelfReplace, ListedUpdaterWithABadSignatureIsRemovedAndTheOldOneRestored)
{
    // The listed updater is signed by the other key.
    List(Serve("/update", newBytes, ""));
    server.Route("/base/get.php?f=\\zek\\update.sig", stranger.Sign(newBytes));
    // A silent install fails, and the old updater is back in place.
    EXPECT_EQ(Run({"/update", "/silent"}), update::kExitFailed);
    EXPECT_EQ(ReadFile(folder.File("update")), ownBytes);
    EXPECT_FALSE(Exists(folder.File("old.update")));
    EXPECT_TRUE(system.started.empty());
    EXPECT_TRUE(Logged("Invalid signature, not installed: "));
    // Not even /silent hides the failure, and no success is reported.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].substr(0, 40), L"There was an unknown errors while downlo");
    EXPECT_FALSE(Logged("Updates downloaded."));
}

TEST_F(UpdaterSelfReplace, FailedFetchOfTheUpdaterPutsTheOldOneBack)
{
    // The updater is listed but not routed, so its download fails with 404.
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
    // A new settings file that points at the same server.
    const std::string newIni = "[Settings]\r\nUpdateURL=" + server.Origin() + "/base\r\nProduct=zek\r\n";
    // The settings file is asked for by its remote path as listed.
    server.Route("/base/get.php?f=\\zek\\\\update.ini", newIni);
    // The listed CRC matches newIni, so it replaces the settings. a.dat is left for the restarted
    // run.
    List("/update.ini|" + Crc(newIni) + "|\r\n" + Serve("/a.dat", "a", ""));
    EXPECT_EQ(Run({"/update", "/silent"}), update::kExitNone);
    EXPECT_EQ(ReadFile(folder.File("update.ini")), newIni);
    EXPECT_FALSE(Exists(folder.File("a.dat")));
    ASSERT_EQ(system.started.size(), 1u);
    // The restart gets only /silent.
    EXPECT_EQ(system.started[0].arguments, (std::vector<std::string>{"/silent"}));
}

TEST_F(UpdaterSelfReplace, StagedCopyIsStartedWithUpdateWhenSigned)
{
    // The staged copy and its signature are both requested by the remote path with two
    // backslashes.
    server.Route("/base/get.php?f=\\zek\\\\updated.update", newBytes);
    List("/updated.update|" + Crc(newBytes) + "|\r\n");
    server.Route("/base/get.php?f=\\zek\\\\updated.update.sig", signer.Sign(newBytes));
    EXPECT_EQ(Run({"/update"}), update::kExitNone);
    ASSERT_EQ(system.started.size(), 1u);
    EXPECT_EQ(system.started[0].program, folder.File("updated.update"));
    // The staged copy itself is started, with /update, not the installed updater.
    EXPECT_EQ(system.started[0].arguments, (std::vector<std::string>{"/update"}));
    EXPECT_TRUE(Logged("Updater found. Restarting updater.\r\n"));

    // Unsigned: deleted and never started; a failed run.
    system.started.clear();
    // Without a signature the staged copy is deleted and never started.
    server.Route("/base/get.php?f=\\zek\\\\updated.update.sig", Answer{404, "", Answer::Kind::Normal, {}});
    std::filesystem::remove(folder.File("updated.update"));
    EXPECT_EQ(Run({"/update"}), update::kExitFailed);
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
    // Running as updated.update, it waits 2000 ms, takes the name update and starts that.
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
    // NoUpdate=1 keeps this run from the server, yet the leftover names are still removed.
    WriteSettings("NoUpdate=1\r\n");
    EXPECT_EQ(Run({"/update"}), update::kExitNone);
    for (const char* name : {"update2", "update2.ini", "old.update"})
        EXPECT_FALSE(Exists(folder.File(name))) << name;
}

TEST_F(UpdaterSelfReplace, StartAfterRunsOnlySignedDownloadsInsideTheFolder)
{
    // StartAfterParam is split like a command line, so the quoted file name stays one argument.
    WriteSettings("StartAfter=Tarnvik5\r\nStartAfterParam=/open \"my file.vrl5\"\r\n");
    List(Serve("/Tarnvik5", "main program", ""));
    // The program is signed with the installation's key, so it may be started.
    server.Route("/base/get.php?f=\\zek\\Tarnvik5.sig", signer.Sign("main program"));
    EXPECT_EQ(Run({"/update", "/silent"}), update::kExitNone);
    ASSERT_EQ(system.started.size(), 1u);
    EXPECT_EQ(system.started[0].program, folder.File("Tarnvik5"));
    EXPECT_EQ(system.started[0].arguments, (std::vector<std::string>{"/open", "my file.vrl5"}));


    system.started.clear();
    // A StartAfter path that leads outside the folder is refused and logged, while the install
    // itself succeeds.
    WriteSettings("StartAfter=../elsewhere\r\n");
    List(Serve("/a.dat", "a", ""));
    EXPECT_EQ(Run({"/update", "/silent"}), update::kExitNone);
    EXPECT_TRUE(system.started.empty());
    EXPECT_TRUE(Logged("Not started, outside the program folder: ../elsewhere\r\n"));
}

// What must stay installed when the list or the server misbehaves: the updater is the old
// verified one or a new verified one, an unverified copy is never started, and the rest of the
// list still comes.
TEST_F(UpdaterSelfReplace, UnverifiedUpdaterNeverReplacesTheInstalledOne)
{
    // Bytes served as an updater that no one signed.
    const std::string script = "#!/bin/sh\necho owned\n";
    // A real signature followed by 2000 bytes, beyond the 1 KB a signature may have.
    const std::string padded = signer.Sign(newBytes) + std::string(2000, 'x');  // past the 1 KB cap
    struct Case {
        const char* name;
        std::string list;
        std::vector<std::pair<std::string, std::string>> routes;
        int exitCode;
        std::string updater;          // what "update" holds afterwards
        bool stagedLeft;              // "updated.update" still there
        bool restarted;
    } cases[] = {
        {"unsigned updater, then a settings file with a wrong CRC",
         Serve("/update", script, "") + "/update.ini|12345|\r\n" + Serve("/a.dat", "a", ""),
         {}, update::kExitFailed, ownBytes, false, false},
        {"unsigned updater with a staged copy",
         Serve("/update", script, "") + "/updated.update|" + Crc(script) + "|\r\n" + Serve("/a.dat", "a", ""),
         {{"/base/get.php?f=\\zek\\\\updated.update", script}}, update::kExitFailed, ownBytes, false, false},
        {"signed updater, unsigned staged copy",
         Serve("/update", newBytes, "") + "/updated.update|" + Crc(script) + "|\r\n",
         {{"/base/get.php?f=\\zek\\update.sig", signer.Sign(newBytes)},
          {"/base/get.php?f=\\zek\\\\updated.update", script}},
         update::kExitFailed, newBytes, false, false},
        {"signature larger than a signature can be",
         Serve("/update", newBytes, "") + Serve("/a.dat", "a", ""),
         {{"/base/get.php?f=\\zek\\update.sig", padded}}, update::kExitFailed, ownBytes, false, false},
        {"signed updater", Serve("/update", newBytes, "") + Serve("/a.dat", "a", ""),
         {{"/base/get.php?f=\\zek\\update.sig", signer.Sign(newBytes)}}, update::kExitNone, newBytes, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a folder holding only the settings, the key and the original
        // updater.
        for (const std::string& name : FolderNames())
            if (name != "update.ini" && name != "update.pub")
                std::filesystem::remove_all(folder.File(name));
        WriteFile(folder.File("update"), ownBytes);
        hook.clear();
        system.started.clear();
        // No signature exists for the listed updater unless a case routes one.
        server.Route("/base/get.php?f=\\zek\\update.sig", Answer{404, "", Answer::Kind::Normal, {}});
        for (const auto& [target, body] : c.routes)
            server.Route(target, body);
        List(c.list);
        EXPECT_EQ(Run({"/update", "/silent"}), c.exitCode);
        EXPECT_EQ(ReadFile(folder.File("update")), c.updater);
        EXPECT_EQ(Exists(folder.File("updated.update")), c.stagedLeft);
        // Only the signed-updater case restarts, and then only the installed updater.
        EXPECT_EQ(system.started.size(), c.restarted ? 1u : 0u);
        for (const auto& start : system.started)
            EXPECT_EQ(start.program, folder.File("update"));
        if (c.exitCode == update::kExitFailed) {
            // Reported as a failure, and the other files were not held back by the refusal.
            EXPECT_EQ(Boxes().size(), 1u);
            EXPECT_TRUE(Logged("The update was aborted with errors.\r\n"));
            EXPECT_FALSE(Logged("Updates downloaded."));
        }
        // A replaced updater restarts before the rest of the list, so a.dat is there exactly when
        // the updater was kept.
        if (c.list.find("/a.dat") != std::string::npos) {
            EXPECT_EQ(Exists(folder.File("a.dat")), c.updater == ownBytes);
        }
        for (const std::string& name : FolderNames())
            EXPECT_EQ(name.find(".part-"), std::string::npos) << name;
    }
}

// A client that ends the process at one request, the way a kill or a power cut would.
class KillingSystem : public update_test::FakeSystem {
public:
    explicit KillingSystem(std::string killAt) : killAt_(std::move(killAt)) {}
    std::unique_ptr<update::HttpClient> CreateHttpClient(const update::HttpTimeouts& timeouts) override
    {
        class Client : public update::HttpClient {
        public:
            Client(std::unique_ptr<update::HttpClient> real, std::string killAt)
                : real_(std::move(real)), killAt_(std::move(killAt)) {}
            // Requests whose URL ends in killAt get a sink that passes the first block on and then
            // ends the process with status 9, so the file is partly written when the process dies.
            // Other URLs go straight to the real client.
            update::HttpResult Get(const std::string& url, const BlockSink& sink, const KeepGoing& keepGoing,
                                   int maxSeconds) override
            {
                if (url.size() < killAt_.size() || url.compare(url.size() - killAt_.size(), killAt_.size(), killAt_) != 0)
                    return real_->Get(url, sink, keepGoing, maxSeconds);
                const BlockSink dying = [&sink](const char* data, std::size_t size) {
                    sink(data, size);
                    ::_exit(9);
                    // Never reached; it only gives the lambda the sink's return type.
                    return true;
                };
                return real_->Get(url, dying, keepGoing, maxSeconds);
            }

        private:
            std::unique_ptr<update::HttpClient> real_;
            std::string killAt_;
        };
        // Wraps the client that FakeSystem makes, so the client count still goes up.
        return std::make_unique<Client>(FakeSystem::CreateHttpClient(timeouts), killAt_);
    }

private:
    std::string killAt_;
};

TEST_F(UpdaterSelfReplace, KilledWhileReplacingItselfLeavesAWorkingUpdater)
{
    const std::string copyUrl = "/updater2/update";
    const std::string listedUrl = "/base/get.php?f=\\zek\\update";
    // Where an earlier version had already moved the installed updater away.
    for (const std::string& killAt : {copyUrl, copyUrl + ".sig", listedUrl, listedUrl + ".sig"}) {
        SCOPED_TRACE(killAt);
        WriteFile(folder.File("update"), ownBytes);
        // Kill points on the self-check copy are reached only when the self-check page announces a
        // new CRC. For the listed ones it announces the running updater's CRC, so the run goes on
        // to the list.
        const bool selfCheck = killAt.rfind(copyUrl, 0) == 0;
        server.Route("/updater2/updater.php", Crc(selfCheck ? newBytes : ownBytes) + "\r\n");
        server.Route(copyUrl, newBytes);
        server.Route(copyUrl + ".sig", signer.Sign(newBytes));
        server.Route(listedUrl + ".sig", signer.Sign(newBytes));
        List(Serve("/update", newBytes, ""));

        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Only the child swaps in the killing system; the parent keeps the fixture's.
            KillingSystem killing(killAt);
            env.system = &killing;
            update::UpdateMain({"/update", "/silent"}, env);
            ::_exit(0);  // the kill point was never reached
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        // Status 9 shows the kill point was reached, and the installed updater must still be the
        // original.
        EXPECT_EQ(WEXITSTATUS(status), 9);
        EXPECT_EQ(ReadFile(folder.File("update")), ownBytes);

        // The next start sweeps what the killed run left once it is old enough to be no one's.
        for (const std::string& name : FolderNames())
            if (name.find(".part-") != std::string::npos)
                std::filesystem::last_write_time(folder.File(name), std::filesystem::file_time_type::clock::now() -
                                                                        std::chrono::hours(1));
        // A normal run afterwards, with nothing new to fetch.
        server.Route("/updater2/updater.php", Crc(ownBytes) + "\r\n");
        List("NIL|0|\r\n");
        EXPECT_EQ(Run({"/update", "/silent"}), update::kExitNone);
        // Only these names remain: the aged part files were swept and no other leftovers stay.
        EXPECT_EQ(FolderNames(), (std::set<std::string>{"update", "update.ini", "update.log", "update.pub", "update.tmp"}));
    }
}

// A signal that ends the updater in the middle of a download takes the
// download's part file with it; none is left for the next run's sweep.
TEST_F(UpdateRunTest, ASignalDuringADownloadLeavesNoPartFile)
{
    // Both SIGTERM and SIGQUIT must leave no part file.
    for (const int signal : {SIGTERM, SIGQUIT}) {
        SCOPED_TRACE(signal);
        // 100000 bytes at 1000 every 100 ms take about 10 s, time enough to signal mid-transfer.
        Answer endless;
        endless.body = std::string(100000, '7');
        endless.kind = Answer::Kind::Trickle;
        endless.trickleBytes = 1000;
        endless.trickleMs = 100;
        server.Route("/updater2/updater.php", endless);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // SIGQUIT's default action dumps core; a zero limit keeps that from happening.
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            // Started with the signal at its default, as from a terminal.
            ::signal(signal, SIG_DFL);
            platform::removeWriteFilesOnSignals();
            ::_exit(Run({"/check"}) + 10);
        }
        // Polls up to 500 times, 10 ms apart, for the self-check download's part file before
        // signalling.
        bool downloading = false;
        for (int i = 0; i < 500 && !downloading; ++i) {
            for (const std::string& name : FolderNames())
                downloading = downloading || name.rfind(".update3.tmp.part-", 0) == 0;
            if (!downloading)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(downloading) << "no part file while the answer comes";
        ::kill(child, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The child must die of the signal, not exit with the run's code plus 10.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        std::set<std::string> parts;
        for (const std::string& name : FolderNames())
            if (name.find(".part-") != std::string::npos)
                parts.insert(name);
        EXPECT_EQ(parts, std::set<std::string>{});
    }
}

TEST_F(UpdaterSelfReplace, OldCopyWithoutTheInstalledUpdaterGoesBack)
{
    // With no update file but old.update present, the start puts old.update back under the own
    // name.
    std::filesystem::rename(folder.File("update"), folder.File("old.update"));
    // This part file is aged one hour, old enough to be swept. The fresh one and notes.part-Ab12Cd
    // stay, as the expected names below show.
    WriteFile(folder.File(".update.part-Ab12Cd"), "half a copy");
    std::filesystem::last_write_time(folder.File(".update.part-Ab12Cd"),
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    WriteFile(folder.File(".fresh.part-Xy34Zw"), "another run's download");  // too new to sweep
    WriteFile(folder.File("notes.part-Ab12Cd"), "not one of ours");
    // NoUpdate=1: the restore and the sweep happen with no server contact.
    WriteSettings("NoUpdate=1\r\n");
    EXPECT_EQ(Run({"/update"}), update::kExitNone);
    EXPECT_EQ(ReadFile(folder.File("update")), ownBytes);
    EXPECT_EQ(FolderNames(), (std::set<std::string>{".fresh.part-Xy34Zw", "notes.part-Ab12Cd", "update", "update.ini",
                                                     "update.log", "update.pub"}));
    EXPECT_TRUE(Logged("Updater restored: update\r\n"));
}

TEST_F(UpdaterSelfReplace, RefusedStartAfterProgramIsNeverStarted)
{
    WriteSettings("StartAfter=Tarnvik5\r\n");
    // The program to start after the run, installed as v1 and made executable.
    WriteFile(folder.File("Tarnvik5"), "main program v1");
    ::chmod(folder.File("Tarnvik5").c_str(), 0755);
    const std::string unsigned2 = "main program v2";
    List(Serve("/Tarnvik5", unsigned2, "") + Serve("/a.dat", "a", ""));
    // The listed v2 is signed by the wrong key.
    server.Route("/base/get.php?f=\\zek\\Tarnvik5.sig", stranger.Sign(unsigned2));
    // Refused twice: the installed program stays, the run fails, nothing starts.
    for (int run = 1; run <= 2; ++run) {
        EXPECT_EQ(Run({"/update", "/silent"}), update::kExitFailed) << run;
        EXPECT_EQ(ReadFile(folder.File("Tarnvik5")), "main program v1");
        EXPECT_TRUE(system.started.empty());
    }
    // Each refused run downloaded it again, twice in all.
    EXPECT_EQ(server.Count("/base/get.php?f=\\zek\\Tarnvik5"), 2);

    // Already "up to date" with what the list names, but not signed: still not started.
    WriteFile(folder.File("Tarnvik5"), unsigned2);
    // Now the local file equals the listed one, so it is not downloaded. Its signature is still
    // checked before starting, and it is refused.
    WriteFile(folder.File("a.dat"), "older");
    EXPECT_EQ(Run({"/update", "/silent"}), update::kExitNone);
    EXPECT_EQ(ReadFile(folder.File("a.dat")), "a");
    EXPECT_TRUE(system.started.empty());
    EXPECT_TRUE(Logged("Invalid signature, not started: " + folder.File("Tarnvik5") + " (invalid signature)\r\n"));
}

TEST_F(UpdateRunTest, CheckEndsInTimeWhateverTheServerDoes)
{
    // The whole check must end within about a second, whatever the server does.
    WriteSettings("DeadlineSeconds=1\r\n");
    const Answer trickle{200, std::string(1 << 20, 'x'), Answer::Kind::Trickle, {}, 1024, 50};  // 20 KB/s
    const Answer drip{200, std::string(1000, 'x'), Answer::Kind::Trickle, {}, 1, 200};           // 5 B/s
    const std::string kListAgain = std::string(kList) + "?u=1";
    struct Case {
        const char* name;
        std::vector<std::string> targets;
        Answer answer;
    } cases[] = {
        {"list above the low-speed limit", {kList, kListAgain}, trickle},
        {"list below the low-speed limit", {kList, kListAgain}, drip},
        {"every answer trickles", {"/updater2/updater.php", "/base/zek.reqs.php?452449259", kList, kListAgain}, trickle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hook.clear();
        server.Route("/updater2/updater.php", Crc(ownBytes) + "\r\n");
        for (const std::string& target : c.targets)
            server.Route(target, c.answer);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Run({"/check"}), update::kExitFailed);
        // Far below the transfer times: the 1 MiB trickle alone would take over 50 s at 20 KB/s.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3500));
        // In every case the list address is logged, so the run reached the list despite slow
        // earlier answers.
        EXPECT_TRUE(Logged("url:" + server.Origin() + kList));
        std::filesystem::remove(folder.File("update.log"));
    }
}

TEST_F(UpdateRunTest, OversizedListIsRefusedUnread)
{
    // 3 MiB of newlines, three times the 1048576-byte limit the log names.
    server.Route(kList, std::string(3 << 20, '\n') + "EOF\r\n");
    EXPECT_EQ(Run({"/update"}), update::kExitFailed);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].substr(0, 40), L"There was an unexpected error while tryi");
    EXPECT_TRUE(Logged("(more than 1048576 bytes)"));
    // The refused list is not saved.
    EXPECT_FALSE(Exists(folder.File("update.tmp")));
}

TEST_F(UpdateRunTest, CancelAnswersWhileTheRunReportWaits)
{
    // A 6 s timeout, so ending within 4 s shows that Cancel, not the timeout, ended the wait.
    WriteSettings("", 6);
    List(Serve("/a.dat", "a", ""));
    // The report page for this run's empty report arguments answers with kind Silent.
    server.Route("/log/log.php?v=&k=&knr=&p=", Answer{200, "", Answer::Kind::Silent, {}});
    // The user clicks Cancel half a second after the report went out.
    std::optional<std::chrono::steady_clock::time_point> reportSent;
    // Records when the status first reads Updating..., and clicks Cancel once 500 ms have passed
    // with that status.
    system.onPump = [&reportSent](update_test::FakeWindow& w) {
        if (w.Cancelled() || w.status.empty() || w.status.back() != "Updating...")
            return;
        const auto now = std::chrono::steady_clock::now();
        if (!reportSent)
            reportSent = now;
        else if (now - *reportSent > std::chrono::milliseconds(500))
            w.Button1Click();
    };
    hook.answerBoxes({platform::IDYES});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Run({"/update"}), update::kExitFailed);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    // The report was sent once, and no file was downloaded after the cancel.
    EXPECT_EQ(server.Count("/log/log.php?v=&k=&knr=&p="), 1);
    EXPECT_FALSE(Exists(folder.File("a.dat")));
}

} // namespace
