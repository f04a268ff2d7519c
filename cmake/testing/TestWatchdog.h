#pragma once
// Every GoogleTest program of the project runs each test under a watchdog: a
// test that has not ended within its limit (kDefaultLimit, or the test's own)
// is named on stderr, the processes it forked are ended and the program
// exits with a failure, so that a test that waits for ever fails within
// seconds instead of holding the run, and leaves nothing running.

#include <chrono>
#include <map>
#include <vector>
#include <sys/types.h>

namespace tarnvik::testing {

// The limit of a test that states none: above the slowest test of the
// project in the plain and the sanitizer build, with room for a busy machine.
inline constexpr std::chrono::seconds kDefaultLimit{30};

// Gives the running test its own limit, counted from now. For a test that
// legitimately needs longer than the default.
void SetTestTimeLimit(std::chrono::seconds limit);

// Every process there is now, under its parent's id (ended ones not yet
// waited for among them), as /proc lists them.
std::map<pid_t, std::vector<pid_t>> ProcessesByParent();

} // namespace tarnvik::testing
