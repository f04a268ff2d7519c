#pragma once
// Processes a test forks: ended and waited for however the test ends, never
// waited for without a limit; and a child that acts as another user.

#include "TestWatchdog.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace platform::test {

// The signals that end a program and that its starter may have set aside
// (SIGHUP under nohup, SIGINT and SIGQUIT for a script's background job): a
// child that is to be ended by one of them gets them back at their default.
inline void defaultEndingSignals()
{
    for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM})
        ::signal(signal, SIG_DFL);
}

// A forked child running body, which it exits with. Ended (SIGKILL) and
// waited for when the test leaves it, also when an ASSERT ends the test.
class Child {
public:
    explicit Child(const std::function<int()>& body)
    {
        pid_ = ::fork();
        if (pid_ == 0) {
            const int code = body();
            std::fflush(nullptr);
            ::_exit(code);
        }
    }
    ~Child() { end(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }
    bool started() const { return pid_ > 0; }

    // Its wait status once it has ended, waiting at most the limit; -1 when
    // it had not ended by then (it is ended now) or was waited for already.
    int wait(std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        if (pid_ <= 0)
            return -1;
        const auto until = std::chrono::steady_clock::now() + limit;
        int status = 0;
        pid_t got = 0;
        while ((got = ::waitpid(pid_, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (got != pid_) {
            end();
            return -1;
        }
        pid_ = -1;
        return status;
    }

    // Its exit code once it has ended (see wait), or 100 + the signal that ended it.
    int exitCode(std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        const int status = wait(limit);
        return status < 0 ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
    }

    // Ends it at once and waits for it.
    void end()
    {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGKILL);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

// The processes whose parent is this one, ended ones not yet waited for among them.
inline std::vector<pid_t> childrenOfThisProcess()
{
    return tarnvik::testing::ProcessesByParent()[::getpid()];
}

// Waits until the programs this one started without waiting have ended and
// been waited for (the starter's own reaper does that), at most the limit;
// true when none is left.
inline bool startedProgramsEnded(std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!childrenOfThisProcess().empty()) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// In a child of root's, before it gives root up: the test's temporary folder
// made reachable for every user where a folder above it lets no other user
// pass (TMPDIR made by mktemp -d), in a mount namespace of the child's own,
// so that the other user finds the test's files at the same paths and
// nothing is written outside the temporary folder. True when reachable.
inline bool openTempFolderToEveryone()
{
    namespace fs = std::filesystem;
    const fs::path temp = fs::temp_directory_path();
    // The highest folder on the way that others may not pass.
    fs::path closed;
    for (fs::path at = temp.parent_path();; at = at.parent_path()) {
        struct stat st {};
        if (::stat(at.c_str(), &st) != 0)
            return false;
        if (!(st.st_mode & S_IXOTH))
            closed = at;
        if (at == at.root_path())
            break;
    }
    if (closed.empty())
        return true;
    // Over it an empty folder open to all, holding only the way down to the
    // temporary folder, which is put back there (taken in the new namespace:
    // a bind takes no folder of another).
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    const int kept = ::open(temp.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (kept < 0 || ::mount("tmpfs", closed.c_str(), "tmpfs", 0, "mode=0755") != 0)
        return false;
    std::error_code ec;
    fs::create_directories(temp, ec);
    for (fs::path at = temp; at != closed; at = at.parent_path())
        ::chmod(at.c_str(), 0755);
    const std::string source = "/proc/self/fd/" + std::to_string(kept);
    return ::mount(source.c_str(), temp.c_str(), nullptr, MS_BIND | MS_REC, nullptr) == 0;
}

// In a child of root's: becomes the user, with no groups and none of root's
// rights, reaching the test's temporary folder (see openTempFolderToEveryone).
inline bool becomeUser(uid_t user)
{
    if (::geteuid() != 0)
        return false;
    return openTempFolderToEveryone() && ::setgroups(0, nullptr) == 0 && ::setresgid(user, user, user) == 0
           && ::setresuid(user, user, user) == 0;
}

} // namespace platform::test
