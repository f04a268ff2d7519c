#include "update/UpdateSystem.h"

#include "TestSupport.h"

#include "platform/Process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

// A program of the installation, found by its full path and ended.
TEST(UpdaterSiblingPrograms, RunningProgramIsFoundByPathAndEnded)
{
    update_test::TempFolder folder;
    const std::string program = folder.File("Ostrand");
    std::filesystem::copy_file("/bin/sleep", program);
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);

    platform::StartOptions options;
    options.wait = false;
    ASSERT_TRUE(platform::startProgram(program, {"30"}, options).started);

    update::PlatformUpdateSystem system;
    bool running = false;
    for (int i = 0; i < 100 && !running; ++i) {
        running = system.IsProcessRunning(program);
        if (!running)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(running);
    // The same program under another path is not this installation's.
    EXPECT_FALSE(system.IsProcessRunning(folder.File("other/Ostrand")));

    system.KillProcessByPath(program);
    EXPECT_FALSE(system.IsProcessRunning(program));
}

} // namespace
