#include "platform/Process.h"

#include "platform/PathUtil.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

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

// Sleeps until the child has ended or the time left has run out: on the
// child's handle without waking before, or without one in short naps.
void sleepUntilEndOr(int handle, std::chrono::steady_clock::duration left)
{
    using std::chrono::milliseconds;
    const long long wanted = std::chrono::ceil<milliseconds>(left).count();
    const int most = handle < 0 ? 20 : 60 * 60 * 1000;
    const int ms = static_cast<int>(std::clamp<long long>(wanted, 1, most));
    if (handle < 0) {
        sleepMilliseconds(ms);
        return;
    }
    pollfd end{handle, POLLIN, 0};
    ::poll(&end, 1, ms);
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

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attr);
    if (!workingFolder.empty())
        ::posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    ::posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int sig : {SIGPIPE, SIGCHLD, SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2})
        sigaddset(&defaults, sig);
    ::posix_spawnattr_setsigmask(&attr, &none);
    ::posix_spawnattr_setsigdefault(&attr, &defaults);
    ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    int err = ::posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attr);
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
    if (options.timeoutMilliseconds > 0) {
        const auto start = std::chrono::steady_clock::now();
        const auto limit = std::chrono::milliseconds(options.timeoutMilliseconds);
        const auto grace = std::chrono::milliseconds(2000);
        // The wait sleeps until the child ends or the next step is due: a
        // program waiting for the updater's check uses no processor.
        const int handle = openProcessHandle(pid);
        for (;;) {
            r = ::waitpid(pid, &status, WNOHANG);
            if (r == pid || (r < 0 && errno != EINTR))
                break;
            const auto elapsed = std::chrono::steady_clock::now() - start;
            if (elapsed >= limit + grace) {
                ::kill(pid, SIGKILL);
                while ((r = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
                }
                break;
            }
            if (elapsed >= limit && !result.timedOut) {
                result.timedOut = true;
                ::kill(pid, SIGTERM);
            }
            sleepUntilEndOr(handle, (elapsed < limit ? limit : limit + grace) - elapsed);
        }
        if (handle >= 0)
            ::close(handle);
    } else {
        while ((r = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
        }
    }
    result.exitCode = r == pid ? exitCodeOf(status) : -1;
    return result;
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
