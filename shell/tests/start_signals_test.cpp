// The installed programs as a user starts them: a signal the starter set
// aside (SIGHUP under nohup, SIGINT for a script's background job) leaves
// them running; a signal that ends them takes the files of the writes under
// way with it, the program's own and those of a library it loaded.

#include "platform/Process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kLimit = std::chrono::seconds(10);

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A folder of the test's own for all that a run writes (home, settings, temporary
// files, a program folder where one is needed), gone after.
class Sandbox {
public:
    Sandbox()
    {
        std::string pattern = (fs::temp_directory_path() / "tvsignals-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            root = pattern;
        for (const char* folder : {"home/.config/Tarnvik5", "home/.local/share", "home/.cache", "run", "tmp", "program"})
            fs::create_directories(root + "/" + folder);
        fs::permissions(root + "/run", fs::perms::owner_all);
        // A later start: the unit was chosen, nothing asks before the start's write.
        std::ofstream(settings(), std::ios::binary) << std::string("\xFF\xFE", 2)
                                                    << utf16("[LAST_USED_VALUES]\r\nSettings.UseInch=0\r\n");
    }
    ~Sandbox()
    {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    std::string settings() const { return root + "/home/.config/Tarnvik5/settingsW.ini"; }

    // The environment of a start from this sandbox, with more variables when given.
    std::vector<std::string> environment(const std::vector<std::string>& more = {}) const
    {
        std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen",
                                        "HOME=" + root + "/home",
                                        "XDG_CONFIG_HOME=" + root + "/home/.config",
                                        "XDG_DATA_HOME=" + root + "/home/.local/share",
                                        "XDG_CACHE_HOME=" + root + "/home/.cache",
                                        "XDG_RUNTIME_DIR=" + root + "/run",
                                        "TMPDIR=" + root + "/tmp"};
        env.insert(env.end(), more.begin(), more.end());
        return env;
    }

    // The files of writes under way anywhere in the sandbox, temporary and
    // lock files, by their paths in it (a temporary file's up to ".tmp").
    std::vector<std::string> writeFiles() const
    {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            const std::string path = entry.path().string().substr(root.size());
            const std::string name = entry.path().filename().string();
            if (const std::size_t tmp = path.rfind(".tmp"); name.find(".tmp") != std::string::npos)
                found.push_back(path.substr(0, tmp + 4));
            else if (name.find(".lock") != std::string::npos)
                found.push_back(path);
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    std::string root;

private:
    static std::string utf16(const std::string& text)
    {
        std::string out;
        for (const char c : text)
            out += std::string{c, '\0'};
        return out;
    }
};

// The updater copied into the sandbox's program folder, where it writes its
// log; its settings file unreadable (a folder), so it waits in its box
// without going to the network.
std::string updaterIn(const Sandbox& box)
{
    const std::string program = box.root + "/program/update";
    fs::copy_file(TARNVIK_STAGE_DIR "/update", program);
    fs::create_directory(box.root + "/program/update.ini");
    return program;
}

// Starts the program as a starter that set aside the signal given (0: none)
// and left the others as they come; its output goes to the sandbox.
pid_t start(const std::string& program, const Sandbox& box, int setAside, const std::vector<std::string>& env,
            int keep = -1)
{
    std::vector<char*> envp;
    for (const std::string& v : env)
        envp.push_back(const_cast<char*>(v.c_str()));
    envp.push_back(nullptr);
    const std::string output = box.root + "/output.txt";
    const pid_t pid = ::fork();
    if (pid == 0) {
        sigset_t none;
        ::sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        for (const int signal : {SIGTERM, SIGINT, SIGHUP})
            ::signal(signal, signal == setAside ? SIG_IGN : SIG_DFL);
        std::FILE* out = std::fopen(output.c_str(), "w");
        if (out) {
            ::dup2(::fileno(out), 1);
            ::dup2(::fileno(out), 2);
        }
        for (int fd = 3; fd < 1024; ++fd)
            if (fd != keep)
                ::close(fd);
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        ::execve(program.c_str(), argv, envp.data());
        ::_exit(127);
    }
    return pid;
}

// A signal mask line of /proc/PID/status ("SigIgn", "SigCgt"); 0 once the process is gone.
unsigned long long signalMask(pid_t pid, const std::string& line)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string text;
    while (std::getline(status, text))
        if (text.rfind(line + ":", 0) == 0)
            return std::stoull(text.substr(line.size() + 1), nullptr, 16);
    return 0;
}

bool inMask(unsigned long long mask, int signal) { return (mask >> (signal - 1)) & 1u; }

// Waits until the program has its handlers (SIGTERM caught): false when it
// ended or did not get there in time.
bool handlersInstalled(pid_t pid)
{
    const auto deadline = Clock::now() + kLimit;
    while (Clock::now() < deadline) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) != 0)
            return false;
        if (inMask(signalMask(pid, "SigCgt"), SIGTERM))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// The signal that ended the program (0 when it exited); a program still
// running after the limit is killed and counts as SIGKILL.
int endingSignal(pid_t pid)
{
    const auto deadline = Clock::now() + kLimit;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return SIGKILL;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

} // namespace

TEST(StartSignals, ASignalSetAsideAtStartLeavesTheProgramRunning)
{
    for (const char* name : {"Tarnvik5", "update"})
        for (const int setAside : {SIGHUP, SIGINT}) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(setAside));
            Sandbox box;
            const std::string program = name == std::string("update") ? updaterIn(box)
                                                                       : std::string(TARNVIK_STAGE_DIR "/Tarnvik5");
            const pid_t pid = start(program, box, setAside, box.environment());
            ASSERT_GT(pid, 0);
            if (!handlersInstalled(pid)) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
                FAIL() << "no handlers: " << fileBytes(box.root + "/output.txt");
            }
            EXPECT_TRUE(inMask(signalMask(pid, "SigIgn"), setAside)) << "still set aside";
            ::kill(pid, setAside);
            // Delivered after the one sent first, which would have ended it.
            ::kill(pid, SIGTERM);
            EXPECT_EQ(endingSignal(pid), SIGTERM);
            EXPECT_EQ(box.writeFiles(), std::vector<std::string>{});
        }
}

TEST(StartSignals, ASignalDuringAWriteLeavesNoTemporaryFile)
{
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        Sandbox box;
        const std::string settings = fileBytes(box.settings());
        int told[2];
        ASSERT_EQ(::pipe(told), 0);
        const pid_t pid =
            start(TARNVIK_STAGE_DIR "/Tarnvik5", box, 0,
                  box.environment({"LD_PRELOAD=" STOP_IN_WRITE, "TARNVIK_STOP_FD=" + std::to_string(told[1]),
                                   "TARNVIK_STOP_LIBRARY=" TARNVIK_STAGE_DIR "/libzekpp.so",
                                   "TARNVIK_STOP_BEA=" + box.root + "/tmp/tempbea.zek"}),
                  told[1]);
        ASSERT_GT(pid, 0);
        ::close(told[1]);
        pollfd wait{told[0], POLLIN, 0};
        char c = 0;
        const bool stopped = ::poll(&wait, 1, static_cast<int>(std::chrono::milliseconds(kLimit).count())) == 1
                             && ::read(told[0], &c, 1) == 1;
        ::close(told[0]);
        if (!stopped || c != 'y') {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            FAIL() << "not stopped in its start's write with the library's begun: "
                   << fileBytes(box.root + "/output.txt");
        }
        // The settings' temporary and lock files, and the library's temporary machining file.
        EXPECT_EQ(box.writeFiles(),
                  (std::vector<std::string>{"/home/.config/Tarnvik5/.settingsW.ini.lock",
                                            "/home/.config/Tarnvik5/.settingsW.ini.tmp", "/tmp/.tempbea.zek.tmp"}));
        ::kill(pid, signal);
        EXPECT_EQ(endingSignal(pid), signal);
        EXPECT_EQ(box.writeFiles(), std::vector<std::string>{});
        EXPECT_EQ(fileBytes(box.settings()), settings);
    }
}

// A start, also one without a document that never makes an undo folder of its
// own, removes the undo folders of copies that no longer run; a running
// copy's (held by its lock) stays, and a link there is taken away, never followed.
TEST(StartSignals, AStartRemovesTheUndoFoldersOfCopiesThatNoLongerRun)
{
    Sandbox box;
    const std::string undo = box.root + "/tmp/tarnvik-" + std::to_string(::getuid()) + "/_Tarnvik_Undo";
    for (const char* folder : {"/4194304-Gone12", "/1-Runs12"}) {
        fs::create_directories(undo + folder);
        std::ofstream(undo + folder + "/QO_Undo_1.vrl5") << "snapshot";
    }
    fs::permissions(box.root + "/tmp/tarnvik-" + std::to_string(::getuid()), fs::perms::owner_all);
    const int running = ::open((undo + "/1-Runs12").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(::flock(running, LOCK_EX | LOCK_NB), 0);
    fs::create_directories(box.root + "/outside");
    std::ofstream(box.root + "/outside/keep") << "not the program's";
    fs::create_directory_symlink(box.root + "/outside", undo + "/2-Link12");

    const pid_t pid = start(TARNVIK_STAGE_DIR "/Tarnvik5", box, 0, box.environment());
    ASSERT_GT(pid, 0);
    const auto deadline = Clock::now() + kLimit;
    while (fs::exists(undo + "/4194304-Gone12") && Clock::now() < deadline && ::waitpid(pid, nullptr, WNOHANG) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ::kill(pid, SIGTERM);
    EXPECT_EQ(endingSignal(pid), SIGTERM) << fileBytes(box.root + "/output.txt");
    ::close(running);
    EXPECT_FALSE(fs::exists(undo + "/4194304-Gone12"));
    EXPECT_TRUE(fs::exists(undo + "/1-Runs12/QO_Undo_1.vrl5"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(undo + "/2-Link12")));
    EXPECT_EQ(fileBytes(box.root + "/outside/keep"), "not the program's");
}

// The updater tells its starter while its box waits for the user: the time
// the starter allows the check runs only while the updater works, so a box
// the user reads past it is not taken away.
TEST(StartSignals, TheUpdatersBoxStopsItsStartersClock)
{
    Sandbox box;
    const std::string program = updaterIn(box);
    // The user who never answers: the box is closed from outside well past the limit.
    std::thread user([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(4500));
        for (const pid_t pid : platform::findProcessesByPath(program))
            ::kill(pid, SIGTERM);
    });
    platform::StartOptions options;
    options.timeoutMilliseconds = 3000;
    options.tellsUserWaits = true;
    const platform::ProcessResult r = platform::startProgram(program, {"/check"}, options);
    user.join();
    ASSERT_TRUE(r.started);
    EXPECT_FALSE(r.timedOut);
    EXPECT_TRUE(r.waitingForUser);
    EXPECT_EQ(r.exitCode, 128 + SIGTERM);
    EXPECT_EQ(box.writeFiles(), std::vector<std::string>{});
}
