// The per-test watchdog, linked into every test program (see TestWatchdog.h).
#include "TestWatchdog.h"
#include "TestRunFolder.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

namespace tarnvik::testing {

std::map<pid_t, std::vector<pid_t>> ProcessesByParent()
{
    std::map<pid_t, std::vector<pid_t>> children;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream in(entry.path() / "stat");
        std::string stat;
        std::getline(in, stat);
        // "pid (name) state ppid ...": the name may hold spaces and parentheses.
        const std::size_t close = stat.rfind(')');
        long parent = 0;
        char state = 0;
        if (close != std::string::npos && std::sscanf(stat.c_str() + close + 1, " %c %ld", &state, &parent) == 2)
            children[static_cast<pid_t>(parent)].push_back(static_cast<pid_t>(std::stol(name)));
    }
    return children;
}

namespace {

using Clock = std::chrono::steady_clock;

// The processes the running test forked, and theirs, stopped where they are:
// they would otherwise stay (a lock holder paused for ever) once the program
// is gone. Stopped, they write nothing more while the run's folder goes.
std::vector<pid_t> stopDescendants()
{
    std::vector<pid_t> stopped;
    // Twice: a child may have forked while the first look was under way.
    for (int round = 0; round < 2; ++round) {
        std::map<pid_t, std::vector<pid_t>> children = ProcessesByParent();
        std::vector<pid_t> found{::getpid()};
        for (std::size_t i = 0; i < found.size(); ++i)
            for (const pid_t child : children[found[i]])
                found.push_back(child);
        for (std::size_t i = 1; i < found.size(); ++i)
            if (::kill(found[i], SIGSTOP) == 0)
                stopped.push_back(found[i]);
    }
    return stopped;
}

// One thread for the whole run, asleep until the running test's deadline or a change of it.
// Never destroyed: the thread may still wait on it while the program exits.
struct Watchdog {
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<Clock::time_point> deadline;
    std::chrono::seconds limit{0};
    std::string test;
    bool started = false;

    void arm(std::string name, std::chrono::seconds seconds)
    {
        std::lock_guard lock(mutex);
        test = std::move(name);
        limit = seconds;
        deadline = Clock::now() + seconds;
        if (!started) {
            started = true;
            std::thread([this] { watch(); }).detach();
        }
        changed.notify_one();
    }

    void disarm()
    {
        std::lock_guard lock(mutex);
        deadline.reset();
        changed.notify_one();
    }

    [[noreturn]] void watch()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            if (!deadline) {
                changed.wait(lock);
                continue;
            }
            const Clock::time_point until = *deadline;
            if (changed.wait_until(lock, until) == std::cv_status::timeout && deadline == until) {
                std::fprintf(stderr, "\n[  TIMEOUT ] %s did not end within %lld s\n", test.c_str(),
                             static_cast<long long>(limit.count()));
                std::fflush(stderr);
                const std::vector<pid_t> stopped = stopDescendants();
                RemoveRunFolder(); // the destructors and exit handlers that would remove it never run
                for (const pid_t pid : stopped)
                    ::kill(pid, SIGKILL);
                std::_Exit(1);
            }
        }
    }
};

Watchdog& watchdog()
{
    static Watchdog* const instance = new Watchdog;
    return *instance;
}

// The default limit; TARNVIK_TEST_TIME_LIMIT (whole seconds) replaces it for a run on a slow
// machine or under a debugger.
std::chrono::seconds defaultLimit()
{
    const char* set = std::getenv("TARNVIK_TEST_TIME_LIMIT");
    char* end = nullptr;
    const long seconds = set ? std::strtol(set, &end, 10) : 0;
    return seconds > 0 && end && *end == '\0' ? std::chrono::seconds(seconds) : kDefaultLimit;
}

class WatchdogListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& info) override
    {
        watchdog().arm(std::string(info.test_suite_name()) + "." + info.name(), defaultLimit());
    }
    void OnTestEnd(const ::testing::TestInfo&) override { watchdog().disarm(); }
};

// Registered before main runs the tests; GoogleTest owns the listener.
const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new WatchdogListener);
    return true;
}();

} // namespace

void SetTestTimeLimit(std::chrono::seconds limit)
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (info)
        watchdog().arm(std::string(info->test_suite_name()) + "." + info->name(), limit);
}

} // namespace tarnvik::testing
