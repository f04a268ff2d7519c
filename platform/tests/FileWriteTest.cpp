#include "platform/FileWrite.h"

#include "platform/tests/TestTempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

using platform::test::TempDir;

// A file the caller names is made or emptied and written in place; a named
// pipe that no one reads is refused at once, never waited on; a folder, or a
// path below a plain file, gives the system's reason.
TEST(FileWrite, OpensInPlaceAndNeverWaitsForAPipesReader)
{
    TempDir dir;
    std::ofstream(dir.file("plain")) << "a file, not a folder";
    std::ofstream(dir.file("old")) << "the old contents";
    const struct {
        const char* name;
        std::string path;
        std::function<void(const std::string&)> make;
        int error; // 0: opened
    } cases[] = {
        {"a new file", dir.file("new"), nullptr, 0},
        {"an older file, emptied", dir.file("old"), nullptr, 0},
        {"a named pipe no one reads", dir.file("pipe"), [](const std::string& p) { ::mkfifo(p.c_str(), 0600); },
         ENXIO},
        {"a folder", dir.file("folder"), [](const std::string& p) { ::mkdir(p.c_str(), 0700); }, EISDIR},
        {"below a plain file", dir.file("plain") + "/file", nullptr, ENOTDIR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.make)
            c.make(c.path);
        auto opened = std::async(std::launch::async, [&] {
            errno = 0;
            std::FILE* file = platform::openFileForWriting(c.path);
            return std::make_pair(file, errno);
        });
        if (opened.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            ADD_FAILURE() << "the open waits";
            // A reader lets the waiting open go.
            const int reader = ::open(c.path.c_str(), O_RDONLY | O_NONBLOCK);
            auto [file, error] = opened.get();
            if (file)
                std::fclose(file);
            if (reader >= 0)
                ::close(reader);
            continue;
        }
        auto [file, error] = opened.get();
        if (c.error != 0) {
            EXPECT_EQ(file, nullptr);
            EXPECT_EQ(error, c.error) << std::strerror(error);
            continue;
        }
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(std::fputs("written", file) >= 0, true);
        EXPECT_EQ(std::fclose(file), 0);
        std::ifstream in(c.path);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "written");
    }
}
