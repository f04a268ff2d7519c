#include "platform/Process.h"

#include "platform/PathUtil.h"
#include "platform/StorePath.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

// The signals as the starter gave them, noted before anything of this program
// runs: those it set aside and those it blocked.
struct StarterSignals {
    sigset_t ignored;
    sigset_t blocked;
};
StarterSignals starterSignals;

__attribute__((constructor(101))) void noteStarterSignals()
{
    sigemptyset(&starterSignals.ignored);
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction given {};
        if (::sigaction(signal, nullptr, &given) == 0 && (given.sa_flags & SA_SIGINFO) == 0
            && given.sa_handler == SIG_IGN)
            sigaddset(&starterSignals.ignored, signal);
    }
    ::sigprocmask(SIG_BLOCK, nullptr, &starterSignals.blocked);
}

// The signals this program set aside itself, which a program it starts gets
// back at their default. A handler of this program's goes with the start anyway.
sigset_t signalsSetAsideHere()
{
    sigset_t here;
    sigemptyset(&here);
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction now {};
        if (signal != SIGKILL && signal != SIGSTOP && ::sigaction(signal, nullptr, &now) == 0
            && (now.sa_flags & SA_SIGINFO) == 0 && now.sa_handler == SIG_IGN
            && !sigismember(&starterSignals.ignored, signal))
            sigaddset(&here, signal);
    }
    return here;
}

// The variable that names the descriptor of a started program's channel to its starter.
constexpr const char* kUserWaitVariable = "TARNVIK_USER_WAIT_FD";
constexpr int kUserWaitDescriptor = 3;
// What goes over it: the program begins to wait for its user, or works again.
constexpr char kWaitBegins = 'w';
constexpr char kWaitEnds = 'd';

int starterChannel = -1;

bool isFolder(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string currentFolder()
{
    std::string buffer(4096, '\0');
    while (!::getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            return "/";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.c_str();
}

StartError errorFromErrno(int err, const std::string& program)
{
    switch (err) {
    case ENOENT: {
        std::string folder = folderOf(program);
        return (folder.empty() || isFolder(folder)) ? StartError::FileNotFound : StartError::PathNotFound;
    }
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return StartError::PathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
        return StartError::AccessDenied;
    case ENOMEM:
        return StartError::NotEnoughMemory;
    case EAGAIN:
    case EMFILE:
    case ENFILE:
        return StartError::OutOfResources;
    case ENOEXEC:
    case EINVAL:
    case ELIBBAD:
        return StartError::BadFormat;
    case ETXTBSY:
        return StartError::SharingViolation;
    default:
        return StartError::Other;
    }
}

int exitCodeOf(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

// True when the process runs the executable (the link may say " (deleted)"
// after the file was replaced).
bool runsExecutable(pid_t pid, const std::string& executable)
{
    std::string link = "/proc/" + std::to_string(pid) + "/exe";
    char buffer[4096];
    ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
    if (n <= 0)
        return false;
    std::string target(buffer, static_cast<size_t>(n));
    static const std::string deleted = " (deleted)";
    if (target == executable)
        return true;
    return target.size() == executable.size() + deleted.size() && target.compare(0, executable.size(), executable) == 0 &&
           target.compare(executable.size(), deleted.size(), deleted) == 0;
}

std::string canonicalExecutable(const std::string& path)
{
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved) {
        std::string out = resolved;
        std::free(resolved);
        return out;
    }
    return normalisePath(path);
}

void sleepMilliseconds(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// A handle that becomes readable when the child ends; -1 where the system
// has none.
int openProcessHandle(pid_t pid)
{
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

// Sleeps until the child has ended, has told something on its channel (-1:
// none) or the time left has run out: on the child's handle without waking
// before, or without one in short naps.
void sleepUntilEndOr(int handle, std::chrono::steady_clock::duration left, int channel = -1)
{
    using std::chrono::milliseconds;
    const long long wanted = std::chrono::ceil<milliseconds>(left).count();
    const int most = handle < 0 ? 20 : 60 * 60 * 1000;
    const int ms = static_cast<int>(std::clamp<long long>(wanted, 1, most));
    pollfd watched[2];
    nfds_t count = 0;
    if (handle >= 0)
        watched[count++] = {handle, POLLIN, 0};
    if (channel >= 0)
        watched[count++] = {channel, POLLIN, 0};
    if (count == 0)
        sleepMilliseconds(ms);
    else
        ::poll(watched, count, ms);
}

// Reads what the child told on its channel so far into the result; false
// once the channel has closed.
bool hearChild(int channel, ProcessResult& result)
{
    char words[64];
    for (;;) {
        const ssize_t n = ::read(channel, words, sizeof words);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK;
        if (n == 0)
            return false;
        for (ssize_t i = 0; i < n; ++i) {
            if (words[i] == kWaitBegins) {
                result.waitingForUser = true;
            } else if (words[i] == kWaitEnds && result.waitingForUser) {
                result.waitingForUser = false;
                ++result.userWaits;
            }
        }
    }
}

// Sleeps until `running` finds no process or the time runs out, asleep on the
// handle of one that still runs (a process of any parent) until it ends.
template <typename Running>
bool sleepUntilNoneRuns(int timeoutMilliseconds, Running running)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    for (;;) {
        const std::vector<pid_t> left = running();
        if (left.empty())
            return true;
        const auto rest = deadline - std::chrono::steady_clock::now();
        if (rest <= std::chrono::steady_clock::duration::zero())
            return false;
        const int handle = openProcessHandle(left.front());
        // (Checked again once the handle is open, in case the number went to another program.)
        if (running() == left)
            sleepUntilEndOr(handle, rest);
        if (handle >= 0)
            ::close(handle);
    }
}

} // namespace

ProcessResult startProgram(const std::string& program, const std::vector<std::string>& arguments,
                           const StartOptions& options)
{
    ProcessResult result;
    if (program.empty()) {
        result.error = StartError::FileNotFound;
        result.systemError = ENOENT;
        return result;
    }
    // A program with a folder is made absolute first, so a change of working
    // folder cannot change which file runs.
    bool hasFolder = program.find_first_of("/\\") != std::string::npos;
    std::string path = hasFolder ? makeAbsolute(program, currentFolder()) : program;
    std::string workingFolder = options.workingFolder;
    if (workingFolder.empty() && hasFolder)
        workingFolder = folderOf(path);
    if (!workingFolder.empty() && !isFolder(workingFolder)) {
        result.error = StartError::PathNotFound;
        result.systemError = ENOENT;
        return result;
    }

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    // The channel on which a program that tells its waits for the user tells them.
    UniqueFd channel;
    int childEnd = -1;
    std::vector<std::string> told;
    std::vector<char*> envp;
    if (options.wait && options.tellsUserWaits) {
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0) {
            channel.reset(ends[0]);
            childEnd = ends[1];
            ::fcntl(channel.get(), F_SETFL, O_NONBLOCK);
            ::shutdown(channel.get(), SHUT_WR);
            const std::string name = std::string(kUserWaitVariable) + "=";
            for (char** v = environ; *v; ++v)
                if (std::string(*v).compare(0, name.size(), name) != 0)
                    envp.push_back(*v);
            told.push_back(name + std::to_string(kUserWaitDescriptor));
            envp.push_back(told.back().data());
            envp.push_back(nullptr);
        }
    }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attr);
    if (!workingFolder.empty())
        ::posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    if (childEnd >= 0)
        ::posix_spawn_file_actions_adddup2(&actions, childEnd, kUserWaitDescriptor);
    ::posix_spawn_file_actions_addclosefrom_np(&actions, childEnd >= 0 ? kUserWaitDescriptor + 1 : 3);
    sigset_t defaults = signalsSetAsideHere();
    ::posix_spawnattr_setsigmask(&attr, &starterSignals.blocked);
    ::posix_spawnattr_setsigdefault(&attr, &defaults);
    ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    int err = ::posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(), envp.empty() ? environ : envp.data());
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attr);
    if (childEnd >= 0)
        ::close(childEnd);
    if (err != 0) {
        result.error = errorFromErrno(err, path);
        result.systemError = err;
        return result;
    }
    result.started = true;
    result.pid = pid;

    if (!options.wait) {
        // Reap the child when it ends so that it never lingers as a zombie.
        std::thread([pid] {
            int status;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
        return result;
    }
    int status = 0;
    pid_t r;
    if (options.timeoutMilliseconds > 0 || channel) {
        using Clock = std::chrono::steady_clock;
        const Clock::duration limit = options.timeoutMilliseconds > 0
                                          ? Clock::duration(std::chrono::milliseconds(options.timeoutMilliseconds))
                                          : Clock::duration(std::chrono::hours(24 * 365 * 100));
        const Clock::duration grace = std::chrono::milliseconds(2000);
        // The time the child worked: a wait for its user does not count.
        Clock::duration worked{};
        auto last = Clock::now();
        // The wait sleeps until the child ends, tells something, or the next
        // step is due: a program waiting for the updater's check uses no processor.
        const int handle = openProcessHandle(pid);
        // Counts the time since the last count as work unless the child waited for its user.
        const auto tally = [&] {
            const auto now = Clock::now();
            if (!result.waitingForUser || result.timedOut)
                worked += now - last;
            last = now;
        };
        for (;;) {
            r = ::waitpid(pid, &status, WNOHANG);
            if (r == pid || (r < 0 && errno != EINTR))
                break;
            tally();
            if (worked >= limit + grace) {
                ::kill(pid, SIGKILL);
                while ((r = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
                }
                break;
            }
            if (worked >= limit && !result.timedOut) {
                result.timedOut = true;
                ::kill(pid, SIGTERM);
            }
            const bool paused = result.waitingForUser && !result.timedOut;
            sleepUntilEndOr(handle, paused ? Clock::duration(std::chrono::hours(1))
                                           : (worked < limit ? limit : limit + grace) - worked,
                            channel.get());
            tally();
            if (channel && !hearChild(channel.get(), result)) {
                // Gone quiet for good: what it told last stands.
                channel.reset();
            }
        }
        if (channel)
            hearChild(channel.get(), result);
        if (handle >= 0)
            ::close(handle);
    } else {
        while ((r = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
        }
    }
    result.exitCode = r == pid ? exitCodeOf(status) : -1;
    return result;
}

void takeStarterChannel()
{
    const char* named = std::getenv(kUserWaitVariable);
    if (!named)
        return;
    char* end = nullptr;
    const long fd = std::strtol(named, &end, 10);
    const bool number = end != named && *end == '\0' && fd >= 0 && fd < 1024;
    ::unsetenv(kUserWaitVariable);
    struct stat st {};
    // Only a channel as a starter makes it: a socket at the descriptor named.
    if (number && ::fstat(static_cast<int>(fd), &st) == 0 && S_ISSOCK(st.st_mode)) {
        starterChannel = static_cast<int>(fd);
        ::fcntl(starterChannel, F_SETFD, FD_CLOEXEC);
    }
}

void tellStarterUserWait(bool waiting)
{
    if (starterChannel < 0)
        return;
    const char word = waiting ? kWaitBegins : kWaitEnds;
    while (::send(starterChannel, &word, 1, MSG_NOSIGNAL) < 0 && errno == EINTR) {
    }
}

const char* startErrorText(StartError error)
{
    switch (error) {
    case StartError::None:
        return "";
    case StartError::OutOfResources:
        return "The operating system is out of memory or resources";
    case StartError::FileNotFound:
        return "The specified file was not found";
    case StartError::PathNotFound:
        return "The specified path was not found";
    case StartError::AccessDenied:
        return "The operating system denied access to the specified file";
    case StartError::NotEnoughMemory:
        return "There was not enough memory to complete the operation";
    case StartError::BadFormat:
        return "The file is not a valid program";
    case StartError::SharingViolation:
        return "A sharing violation occurred";
    case StartError::Other:
        break;
    }
    return "The program could not be started";
}

std::vector<pid_t> findProcessesByPath(const std::string& executablePath)
{
    std::vector<pid_t> pids;
    std::string target = canonicalExecutable(executablePath);
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return pids;
    pid_t self = ::getpid();
    while (dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        long value = std::strtol(entry->d_name, &end, 10);
        if (!end || *end != '\0' || value <= 0)
            continue;
        pid_t pid = static_cast<pid_t>(value);
        if (pid != self && runsExecutable(pid, target))
            pids.push_back(pid);
    }
    ::closedir(proc);
    return pids;
}

size_t endProcessesByPath(const std::string& executablePath, int graceMilliseconds)
{
    std::string target = canonicalExecutable(executablePath);
    std::vector<pid_t> pids = findProcessesByPath(target);
    for (pid_t pid : pids)
        ::kill(pid, SIGTERM);
    const bool ended = sleepUntilNoneRuns(graceMilliseconds, [&] {
        std::vector<pid_t> left;
        for (pid_t pid : pids)
            if (runsExecutable(pid, target))
                left.push_back(pid);
        return left;
    });
    if (!ended)
        for (pid_t pid : pids)
            if (runsExecutable(pid, target))
                ::kill(pid, SIGKILL);
    return pids.size();
}

bool waitForProcessesToEnd(const std::string& executablePath, int timeoutMilliseconds)
{
    std::string target = canonicalExecutable(executablePath);
    return sleepUntilNoneRuns(timeoutMilliseconds, [&] { return findProcessesByPath(target); });
}

} // namespace platform
