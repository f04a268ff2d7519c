#pragma once
// Starting other programs: directly with an argument list (never through a
// shell), waiting for the exit code or not; and finding and ending the running
// processes of a program by its executable path.

#include <string>
#include <vector>
#include <sys/types.h>

namespace platform {

// Start failures in the launcher's terms (the Windows error codes it reports).
enum class StartError : int {
    None = -1,
    OutOfResources = 0,   // "The operating system is out of memory or resources"
    FileNotFound = 2,
    PathNotFound = 3,
    AccessDenied = 5,
    NotEnoughMemory = 8,
    BadFormat = 11,       // not an executable file
    SharingViolation = 26, // the file is being written
    Other = 1,            // no text of its own
};

struct ProcessResult {
    bool started = false;
    StartError error = StartError::None; // when not started
    int systemError = 0;                 // errno of the failure
    // Exit code when waited for: the program's exit status, or 128 + signal
    // number when a signal ended it.
    int exitCode = 0;
    pid_t pid = 0;
    bool timedOut = false; // waited past the time limit; the program was ended
    // With tellsUserWaits: the waits for its user that the program told and
    // that ended (its box answered), and whether it still waited at its end.
    int userWaits = 0;
    bool waitingForUser = false;
};

struct StartOptions {
    // Working folder of the new process; empty: the program's own folder
    // when the program path names one, else the current folder.
    std::string workingFolder;
    bool wait = true;
    // Waiting: after this many milliseconds the program is asked to end, and ended after a
    // short grace; 0 waits without a limit.
    int timeoutMilliseconds = 0;
    // Waiting: the program is given a channel on which it tells when it waits
    // for its user (tellStarterUserWait); the time limit does not run meanwhile,
    // so it bounds the program's work and never takes a box the user reads.
    bool tellsUserWaits = false;
};

// Starts the program (UTF-8 path; a name without "/" is looked for only in
// the current folder, never on PATH) with the arguments (argv[1...]). It gets
// the signals as this program got them from its starter: one set aside there
// (SIGHUP under nohup) stays aside, one this program set aside itself is
// given back its default, and the signals blocked at this program's start
// are the ones blocked.
// Waiting: returns after the program has ended, with its exit code. Not
// waiting: returns at once; the ended process is reaped in the background, so
// no zombie is left.
ProcessResult startProgram(const std::string& program, const std::vector<std::string>& arguments,
                           const StartOptions& options = {});

// The started program's side of StartOptions::tellsUserWaits. takeStarterChannel,
// once at start, takes the channel the starter gave (none when it asked for
// none) and keeps it from the programs this one starts; tellStarterUserWait
// then tells whether the program now waits for its user (a box is open) or
// works again. Nothing is told without a channel, and a starter that has
// gone is no failure.
void takeStarterChannel();
void tellStarterUserWait(bool waiting);

// Short English description of a start error ("The specified file was not found").
const char* startErrorText(StartError error);

// The processes (other than this one) whose executable is the file at the
// absolute path, also when that file has since been replaced or deleted.
std::vector<pid_t> findProcessesByPath(const std::string& executablePath);

// Asks each process running the program to end (SIGTERM), waits up to
// graceMilliseconds for them, then kills what is left (SIGKILL). Returns the
// number of processes that were running it.
size_t endProcessesByPath(const std::string& executablePath, int graceMilliseconds = 3000);

// Waits until no process runs the program, at most timeoutMilliseconds; true
// when none is left.
bool waitForProcessesToEnd(const std::string& executablePath, int timeoutMilliseconds);

} // namespace platform
