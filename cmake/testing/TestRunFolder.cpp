// The run's folder of every test program (see TestRunFolder.h).
#include "TestRunFolder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnvik::testing {

namespace {

struct RunFolder {
    std::string path;
    pid_t owner = 0;
};

RunFolder& runFolder()
{
    static RunFolder* const folder = new RunFolder; // still there for the watchdog's thread at exit
    return *folder;
}

void makeRunFolder()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/tvrun-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        std::perror(("test run folder " + pattern).c_str());
        std::exit(1);
    }
    // Other users may pass through it (not list it): the tests that run a
    // second user reach the folders they make for it below.
    ::chmod(pattern.c_str(), 0711);
    const std::string runtime = pattern + "/runtime"; // Qt wants it the user's alone
    ::mkdir(runtime.c_str(), 0700);
    ::setenv("TMPDIR", pattern.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (pattern + "/config").c_str(), 1);
    runFolder() = {pattern, ::getpid()};
    std::atexit(RemoveRunFolder);
}

const bool made = (makeRunFolder(), true);

} // namespace

void RemoveRunFolder()
{
    const RunFolder& folder = runFolder();
    if (folder.path.empty() || folder.owner != ::getpid())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(folder.path, ignored);
}

} // namespace tarnvik::testing
