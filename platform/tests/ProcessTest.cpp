#include "platform/Process.h"

#include "platform/tests/TestTempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace platform;

namespace {

void writeFile(const std::string& path, const std::string& content, mode_t mode)
{
    {
        std::ofstream out(path, std::ios::binary);
        out << content;
    }
    ::chmod(path.c_str(), mode);
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool fileExists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Polls the condition for up to five seconds.
template <class F>
bool eventually(F condition)
{
    for (int i = 0; i < 500; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

// A copy of a system program under a name of its own, so that its processes
// can be told apart from every other process.
std::string copyProgram(const std::string& from, const std::string& to)
{
    writeFile(to, readFile(from), 0755);
    return to;
}

// The test program started again as a starter of its own (see the test of
// the signals a started program keeps): it sets SIGINT aside itself, then
// starts the program named and ends with its exit code. Before main, as a
// program's start is.
__attribute__((constructor)) void runAsStarter()
{
    const char* program = std::getenv("TARNVIK_TEST_STARTER_STARTS");
    if (!program)
        return;
    ::signal(SIGINT, SIG_IGN);
    const ProcessResult r = startProgram(program, {});
    std::exit(r.started ? r.exitCode : 127);
}

// A signal mask line of /proc/PID/status ("SigIgn", "SigBlk") as the file holds it.
bool inMask(const std::string& status, const std::string& line, int signal)
{
    const size_t at = status.find(line + ":");
    if (at == std::string::npos)
        return false;
    return (std::stoull(status.substr(at + line.size() + 1), nullptr, 16) >> (signal - 1)) & 1u;
}

} // namespace

// A program started keeps what the starter of this program set aside (SIGHUP
// under nohup) and blocked; what this program set aside itself is given back
// its default.
TEST(ProcessTest, AProgramStartedKeepsTheSignalsItsStarterSetAside)
{
    test::TempDir dir;
    const std::string script = dir.file("signals.sh");
    const std::string out = dir.file("signals.txt");
    writeFile(script, "#!/bin/sh\nexec grep -E '^Sig(Ign|Blk):' /proc/self/status > '" + out + "'\n", 0755);
    const pid_t starter = ::fork();
    ASSERT_GE(starter, 0);
    if (starter == 0) {
        ::signal(SIGHUP, SIG_IGN);
        ::signal(SIGINT, SIG_DFL);
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGUSR2);
        ::sigprocmask(SIG_SETMASK, &blocked, nullptr);
        ::setenv("TARNVIK_TEST_STARTER_STARTS", script.c_str(), 1);
        ::execl("/proc/self/exe", "/proc/self/exe", static_cast<char*>(nullptr));
        ::_exit(126);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(starter, &status, 0), starter);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string seen = readFile(out);
    EXPECT_TRUE(inMask(seen, "SigIgn", SIGHUP)) << seen;
    EXPECT_FALSE(inMask(seen, "SigIgn", SIGINT)) << seen;
    EXPECT_TRUE(inMask(seen, "SigBlk", SIGUSR2)) << seen;
    EXPECT_FALSE(inMask(seen, "SigBlk", SIGTERM)) << seen;
}

// A program that tells when it waits for its user: the limit counts only
// its work, so a box the user reads is never taken away, and what it told
// is in the result.
TEST(ProcessTest, TheLimitDoesNotRunWhileTheProgramWaitsForItsUser)
{
    test::TempDir dir;
    const std::string script = dir.file("box.sh");
    struct Case {
        const char* body;
        bool timedOut;
        int userWaits;
        bool waitingAtEnd;
        int exitCode;
    } cases[] = {
        // Work before and after a box, together under the limit, the whole run past it.
        {"sleep 0.2; printf w >&$TARNVIK_USER_WAIT_FD; sleep 1; printf d >&$TARNVIK_USER_WAIT_FD; sleep 0.2; exit 2",
         false, 1, false, 2},
        // Ended while its box was open (a crash, a kill): not by the limit.
        {"printf w >&$TARNVIK_USER_WAIT_FD; sleep 1; kill -9 $$", false, 0, true, 128 + 9},
        // Two boxes.
        {"printf wd >&$TARNVIK_USER_WAIT_FD; printf w >&$TARNVIK_USER_WAIT_FD; sleep 1; printf d >&$TARNVIK_USER_WAIT_FD",
         false, 2, false, 0},
        // Work past the limit after the box ended.
        {"printf wd >&$TARNVIK_USER_WAIT_FD; exec sleep 30", true, 1, false, 128 + SIGTERM},
        // A program that tells nothing is bounded as before.
        {"exec sleep 30", true, 0, false, 128 + SIGTERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        writeFile(script, std::string("#!/bin/sh\n[ \"$TARNVIK_USER_WAIT_FD\" = 3 ] || exit 99\n") + c.body + "\n", 0755);
        StartOptions options;
        options.timeoutMilliseconds = 600;
        options.tellsUserWaits = true;
        const auto start = std::chrono::steady_clock::now();
        const ProcessResult r = startProgram(script, {}, options);
        ASSERT_TRUE(r.started);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.timedOut, c.timedOut);
        EXPECT_EQ(r.userWaits, c.userWaits);
        EXPECT_EQ(r.waitingForUser, c.waitingAtEnd);
    }
    // Without being asked the program gets no channel.
    writeFile(script, "#!/bin/sh\n[ -z \"$TARNVIK_USER_WAIT_FD\" ] && ! (: >&3) 2>/dev/null\n", 0755);
    EXPECT_EQ(startProgram(script, {}).exitCode, 0);
}

TEST(ProcessTest, WaitsAndReturnsTheExitCode)
{
    test::TempDir dir;
    std::string script = dir.file("exit.sh");
    writeFile(script, "#!/bin/sh\nexit \"$1\"\n", 0755);
    for (int code : {0, 1, 3, 255}) {
        ProcessResult r = startProgram(script, {std::to_string(code)});
        ASSERT_TRUE(r.started) << startErrorText(r.error);
        EXPECT_EQ(r.exitCode, code);
    }
    std::string killed = dir.file("killed.sh");
    writeFile(killed, "#!/bin/sh\nkill -9 $$\n", 0755);
    EXPECT_EQ(startProgram(killed, {}).exitCode, 128 + 9);
}

// A wait with a limit sleeps until the program ends: the waiting thread
// does not wake again and again meanwhile (as a poll would, some fifty
// times a second), and the end is seen at once, not at the limit.
TEST(ProcessTest, WaitWithALimitSleepsUntilTheEnd)
{
    test::TempDir dir;
    std::string script = dir.file("nap.sh");
    writeFile(script, "#!/bin/sh\nsleep 0.6\nexit 4\n", 0755);
    StartOptions options;
    options.timeoutMilliseconds = 20000;
    rusage before{}, after{};
    ASSERT_EQ(::getrusage(RUSAGE_THREAD, &before), 0);
    const auto start = std::chrono::steady_clock::now();
    ProcessResult r = startProgram(script, {}, options);
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(::getrusage(RUSAGE_THREAD, &after), 0);
    ASSERT_TRUE(r.started) << startErrorText(r.error);
    EXPECT_EQ(r.exitCode, 4);
    EXPECT_FALSE(r.timedOut);
    EXPECT_LT(took, std::chrono::seconds(5));
    EXPECT_LT(after.ru_nvcsw - before.ru_nvcsw, 10);
}

TEST(ProcessTest, ArgumentsPassWithoutAShell)
{
    test::TempDir dir;
    std::string script = dir.file("args.sh");
    std::string out = dir.file("args.txt");
    writeFile(script, "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"" + out + "\"\n", 0755);
    const std::vector<std::string> args = {"/check", "two words", "$(touch " + dir.file("pwned") + ")", "a;b", "'q'", ""};
    ProcessResult r = startProgram(script, args);
    ASSERT_TRUE(r.started);
    EXPECT_EQ(readFile(out), "[/check]\n[two words]\n[$(touch " + dir.file("pwned") + ")]\n[a;b]\n['q']\n[]\n");
    EXPECT_FALSE(fileExists(dir.file("pwned")));
}

TEST(ProcessTest, RunsInTheProgramsOwnFolder)
{
    test::TempDir dir;
    std::string sub = dir.file("bin");
    ::mkdir(sub.c_str(), 0755);
    std::string script = sub + "/where.sh";
    writeFile(script, "#!/bin/sh\npwd -P > \"$1\"\n", 0755);
    std::string out = dir.file("where.txt");
    ASSERT_TRUE(startProgram(script, {out}).started);
    char real[4096];
    ASSERT_NE(::realpath(sub.c_str(), real), nullptr);
    EXPECT_EQ(readFile(out), std::string(real) + "\n");

    StartOptions elsewhere;
    elsewhere.workingFolder = dir.path();
    ASSERT_TRUE(startProgram(script, {out}, elsewhere).started);
    ASSERT_NE(::realpath(dir.path().c_str(), real), nullptr);
    EXPECT_EQ(readFile(out), std::string(real) + "\n");
}

TEST(ProcessTest, StartFailuresMapToTheLaunchersCodes)
{
    test::TempDir dir;
    writeFile(dir.file("not-executable.sh"), "#!/bin/sh\nexit 0\n", 0644);
    writeFile(dir.file("garbage"), "\x01\x02\x03 no program here\n", 0755);
    const struct {
        std::string program;
        StartError error;
    } cases[] = {
        {dir.file("missing"), StartError::FileNotFound},
        {dir.file("no-folder/missing"), StartError::PathNotFound},
        {dir.file("not-executable.sh"), StartError::AccessDenied},
        {dir.path(), StartError::AccessDenied},
        {dir.file("garbage"), StartError::BadFormat},
        {"", StartError::FileNotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        ProcessResult r = startProgram(c.program, {});
        EXPECT_FALSE(r.started);
        EXPECT_EQ(static_cast<int>(r.error), static_cast<int>(c.error));
        EXPECT_EQ(startProgram(c.program, {}, StartOptions{"", false}).error, c.error);
    }
    EXPECT_EQ(static_cast<int>(StartError::FileNotFound), 2);
    EXPECT_EQ(static_cast<int>(StartError::PathNotFound), 3);
    EXPECT_EQ(static_cast<int>(StartError::AccessDenied), 5);
    EXPECT_STREQ(startErrorText(StartError::FileNotFound), "The specified file was not found");
}

TEST(ProcessTest, StartWithoutWaitingLeavesNoZombie)
{
    test::TempDir dir;
    std::string script = dir.file("later.sh");
    std::string out = dir.file("done.txt");
    std::string go = dir.file("go");
    // The program ends only once the test lets it (or after some five seconds).
    writeFile(script,
              "#!/bin/sh\nfor i in $(seq 100); do [ -e \"$2\" ] && break; sleep 0.05; done\necho done > \"$1\"\n",
              0755);
    ProcessResult r = startProgram(script, {out, go}, StartOptions{"", false});
    ASSERT_TRUE(r.started);
    EXPECT_EQ(readFile(out), "") << "the start waited for the program's end";
    writeFile(go, "", 0644);
    EXPECT_TRUE(eventually([&] { return readFile(out) == "done\n"; }));
    // Once ended the process is reaped: its /proc entry goes away.
    std::string procEntry = "/proc/" + std::to_string(r.pid);
    EXPECT_TRUE(eventually([&] { return !fileExists(procEntry); }));
}

TEST(ProcessTest, FindsAndEndsTheProcessesOfAProgram)
{
    test::TempDir dir;
    std::string sleeper = copyProgram("/bin/sleep", dir.file("sleeper"));
    EXPECT_TRUE(findProcessesByPath(sleeper).empty());

    const test::AtEnd ended([&] { endProcessesByPath(sleeper, 0); });
    ProcessResult a = startProgram(sleeper, {"30"}, StartOptions{"", false});
    ProcessResult b = startProgram(sleeper, {"30"}, StartOptions{"", false});
    ASSERT_TRUE(a.started && b.started);
    ASSERT_TRUE(eventually([&] { return findProcessesByPath(sleeper).size() == 2; }));
    // Another program is not matched.
    std::vector<pid_t> system = findProcessesByPath("/bin/sleep");
    EXPECT_EQ(std::count(system.begin(), system.end(), a.pid), 0);

    EXPECT_EQ(endProcessesByPath(sleeper, 2000), 2u);
    EXPECT_TRUE(waitForProcessesToEnd(sleeper, 2000));
}

TEST(ProcessTest, KillsWhatIgnoresTheRequestToEnd)
{
    test::TempDir dir;
    std::string sleeper = copyProgram("/bin/sleep", dir.file("stubborn"));
    const test::AtEnd ended([&] { endProcessesByPath(sleeper, 0); });
    // An ignored SIGTERM stays ignored across exec.
    ProcessResult r = startProgram("/bin/sh", {"-c", "trap '' TERM; exec \"$0\" 30", sleeper}, StartOptions{"", false});
    ASSERT_TRUE(r.started);
    ASSERT_TRUE(eventually([&] { return findProcessesByPath(sleeper).size() == 1; }));
    auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(endProcessesByPath(sleeper, 300), 1u);
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(250));
    EXPECT_TRUE(waitForProcessesToEnd(sleeper, 2000));
}

// Waiting for another program to end sleeps until it has ended: the updater
// waiting for the main program uses no processor meanwhile.
TEST(ProcessTest, WaitingForAProgramToEndSleeps)
{
    test::TempDir dir;
    std::string sleeper = copyProgram("/bin/sleep", dir.file("napper"));
    const test::AtEnd ended([&] { endProcessesByPath(sleeper, 0); });
    const std::function<bool()> waits[] = {
        [&] { return waitForProcessesToEnd(sleeper, 20000); },
        [&] { return endProcessesByPath(sleeper, 20000) == 1; },
    };
    for (const auto& wait : waits) {
        // An ignored SIGTERM stays ignored across exec: the second wait lasts the whole nap too.
        ProcessResult r = startProgram("/bin/sh", {"-c", "trap '' TERM; exec \"$0\" 1", sleeper}, StartOptions{"", false});
        ASSERT_TRUE(r.started);
        ASSERT_TRUE(eventually([&] { return findProcessesByPath(sleeper).size() == 1; }));
        rusage before{}, after{};
        ASSERT_EQ(::getrusage(RUSAGE_THREAD, &before), 0);
        EXPECT_TRUE(wait());
        ASSERT_EQ(::getrusage(RUSAGE_THREAD, &after), 0);
        EXPECT_TRUE(findProcessesByPath(sleeper).empty());
        EXPECT_LT(after.ru_nvcsw - before.ru_nvcsw, 10);
    }
}

TEST(ProcessTest, FindsAProgramWhoseFileWasReplaced)
{
    test::TempDir dir;
    std::string sleeper = copyProgram("/bin/sleep", dir.file("replaced"));
    const test::AtEnd ended([&] { endProcessesByPath(sleeper, 0); });
    ProcessResult r = startProgram(sleeper, {"30"}, StartOptions{"", false});
    ASSERT_TRUE(r.started);
    ASSERT_TRUE(eventually([&] { return findProcessesByPath(sleeper).size() == 1; }));
    // The updater replaces the file while the old program still runs.
    ::unlink(sleeper.c_str());
    copyProgram("/bin/sleep", sleeper);
    EXPECT_EQ(findProcessesByPath(sleeper).size(), 1u);
    EXPECT_EQ(endProcessesByPath(sleeper, 2000), 1u);
    EXPECT_TRUE(waitForProcessesToEnd(sleeper, 2000));
}
