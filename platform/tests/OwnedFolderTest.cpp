// Folders of running copies: each its own, kept while its owner runs, removed
// once the owner is gone however it ended.

#include "platform/OwnedFolder.h"
#include "TestTempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Another running copy: a child process that makes its folder, says where
// and waits until it is ended.
struct OtherCopy {
    pid_t pid = -1;
    std::string folder;

    explicit OtherCopy(const std::string& parent)
    {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0)
            return;
        pid = ::fork();
        if (pid == 0) {
            ::close(pipeFds[0]);
            auto made = platform::OwnedFolder::Create(parent);
            const std::string path = made ? made->Path() : std::string();
            (void)!::write(pipeFds[1], path.data(), path.size());
            ::close(pipeFds[1]);
            for (;;)
                ::pause();
        }
        ::close(pipeFds[1]);
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
            folder.append(buffer, static_cast<size_t>(n));
        ::close(pipeFds[0]);
    }
    void Kill()
    {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }
    ~OtherCopy()
    {
        if (pid > 0)
            Kill();
    }
};

TEST(OwnedFolderTest, EachCopyHasItsOwnAndOnlyFoldersOfCopiesThatRunStay)
{
    platform::test::TempDir temp;
    const std::string parent = temp.file("_Undo");
    OtherCopy running(parent), killed(parent);
    ASSERT_FALSE(running.folder.empty());
    ASSERT_FALSE(killed.folder.empty());
    std::ofstream(killed.folder + "/QO_Undo_1.vrl5") << "snapshot";
    killed.Kill();
    // Left by an older layout or by nobody: a plain file in the parent.
    std::ofstream(parent + "/QO_Undo_7.vrl5") << "old";

    auto mine = platform::OwnedFolder::Create(parent);
    ASSERT_NE(mine, nullptr);
    auto second = platform::OwnedFolder::Create(parent);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(mine->Path(), second->Path());
    EXPECT_NE(mine->Path(), running.folder);
    EXPECT_EQ(fs::path(mine->Path()).parent_path(), parent);
    EXPECT_TRUE(fs::is_directory(running.folder));
    EXPECT_FALSE(fs::exists(killed.folder));
    EXPECT_FALSE(fs::exists(parent + "/QO_Undo_7.vrl5"));

    // Our own folders are ours while we hold them, whoever cleans up.
    platform::OwnedFolder::RemoveAbandoned(parent);
    EXPECT_TRUE(mine->Intact());
    EXPECT_TRUE(second->Intact());
    const std::string secondPath = second->Path();
    second.reset();
    platform::OwnedFolder::RemoveAbandoned(parent);
    EXPECT_FALSE(fs::exists(secondPath));
    EXPECT_TRUE(fs::is_directory(running.folder));

    // Emptied, it stays ours; removed by someone else, it is no longer intact.
    std::ofstream(mine->Path() + "/a") << "a";
    fs::create_directories(mine->Path() + "/b/c");
    EXPECT_TRUE(mine->Empty());
    EXPECT_TRUE(fs::is_empty(mine->Path()));
    EXPECT_TRUE(mine->Intact());
    fs::remove_all(mine->Path());
    EXPECT_FALSE(mine->Intact());
    fs::create_directories(mine->Path()); // the same name made again is not the folder made
    EXPECT_FALSE(mine->Intact());
}

// Another copy's cleanup may remove a folder just made, before it is even
// opened: the next name is taken.
TEST(OwnedFolderTest, AFolderRemovedBeforeItsOpeningGivesWayToTheNextName)
{
    platform::test::TempDir temp;
    const std::string parent = temp.file("_Undo");
    static std::vector<std::string> made;
    made.clear();
    platform::OwnedFolder::SetAfterMakeForTests([](const std::string& path) {
        made.push_back(path);
        if (made.size() == 1) // the other copy's cleanup comes between
            platform::OwnedFolder::RemoveAbandoned(fs::path(path).parent_path().string());
    });
    auto folder = platform::OwnedFolder::Create(parent);
    platform::OwnedFolder::SetAfterMakeForTests(nullptr);
    ASSERT_NE(folder, nullptr);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_FALSE(fs::exists(made[0]));
    EXPECT_EQ(folder->Path(), made[1]);
    EXPECT_TRUE(folder->Intact());
}

} // namespace
