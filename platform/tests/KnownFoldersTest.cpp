/*
 * Tests the folder lookups. Environment variables choose the per-user config and data folders. The
 * all-users folder falls back to a per-user one when it cannot be used, and the refusal says why.
 * Folder creation makes parents. The private temp folder is created with mode 0700, reused, and
 * refused when a link, a plain file or another user's folder sits at its name. Each test points
 * the variables into a fresh test::TempDir, and the last test runs part of its checks in a child
 * process that has switched to another user.
 */
#include "platform/KnownFolders.h"

#include "ChildProcess.h"
#include "TestTempDir.h"
#include "platform/IniProfile.h"
#include "platform/StorePath.h"
#include "platform/TextCodec.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

TEST(KnownFolders, EnvironmentChoosesTheFolders)
{
    test::TempDir dir;
    {
        // The own variable wins even when XDG_CONFIG_HOME is also set, and its trailing slash is
        // dropped: "/own/" gives "/own".
        test::ScopedEnv own("TARNVIK_USER_APPDATA", dir.path() + "/own/");
        test::ScopedEnv xdg("XDG_CONFIG_HOME", dir.path() + "/xdg");
        EXPECT_EQ(userAppDataFolder(), dir.path() + "/own");
    }
    {
        // An empty own variable is passed over as if unset, so XDG_CONFIG_HOME decides.
        test::ScopedEnv own("TARNVIK_USER_APPDATA", "");
        test::ScopedEnv xdg("XDG_CONFIG_HOME", dir.path() + "/xdg");
        EXPECT_EQ(userAppDataFolder(), dir.path() + "/xdg");
    }
    {
        test::ScopedEnv own("TARNVIK_USER_APPDATA", "");
        // A relative XDG_CONFIG_HOME is not used, so the folder comes from HOME plus "/.config".
        test::ScopedEnv xdg("XDG_CONFIG_HOME", "relative/is/ignored");
        test::ScopedEnv home("HOME", dir.path() + "/home");
        EXPECT_EQ(userAppDataFolder(), dir.path() + "/home/.config");
        // With both data variables empty, the data folder is HOME plus "/.local/share".
        test::ScopedEnv data("TARNVIK_USER_DATA", "");
        test::ScopedEnv xdgData("XDG_DATA_HOME", "");
        EXPECT_EQ(userDataFolder(), dir.path() + "/home/.local/share");
    }
}

TEST(KnownFolders, CommonFolderFallsBackWhenItCannotBeWritten)
{
    test::TempDir dir;
    // The all-users fallback is built below the user data folder as "<data>/tarnvik-common", so
    // the data folder is pinned inside the temp dir.
    test::ScopedEnv data("TARNVIK_USER_DATA", dir.path() + "/data");
    {
        test::ScopedEnv common("TARNVIK_COMMON_APPDATA", dir.path() + "/shared");
        EXPECT_EQ(commonAppDataFolder(), dir.path() + "/shared");
        EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "/shared"));
    }
    // A folder below a plain file can never be made, not even by root.
    ASSERT_TRUE(std::filesystem::create_directories(dir.path()) || true);
    { FILE* f = std::fopen((dir.path() + "/plain").c_str(), "w"); ASSERT_NE(f, nullptr); std::fclose(f); }
    // "/plain" is a regular file, so "/plain/shared" cannot be made and the fallback is returned
    // instead.
    test::ScopedEnv common("TARNVIK_COMMON_APPDATA", dir.path() + "/plain/shared");
    EXPECT_EQ(commonAppDataFolder(), dir.path() + "/data/tarnvik-common");
}

TEST(KnownFolders, CreateFoldersMakesParents)
{
    test::TempDir dir;
    std::string error;
    EXPECT_TRUE(createFolders(dir.path() + "/a/b/c", &error)) << error;
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "/a/b/c"));
    // A trailing slash on a folder that already exists still succeeds.
    EXPECT_TRUE(createFolders(dir.path() + "/a/b/c/", &error)) << error; // existing is fine
    { FILE* f = std::fopen((dir.path() + "/file").c_str(), "w"); ASSERT_NE(f, nullptr); std::fclose(f); }
    // A regular file as parent makes creation fail and fills error.
    EXPECT_FALSE(createFolders(dir.path() + "/file/sub", &error));
    EXPECT_FALSE(error.empty());
}

class PrivateTemp : public ::testing::Test {
protected:
    test::TempDir dir;
    // Members are built in declaration order, so dir exists before env and expected read its path.
    test::ScopedEnv env{"TARNVIK_TMPDIR", dir.path()};
    // The folder name carries the real uid: uid 1000 gives "<dir>/tarnvik-1000".
    std::string expected = dir.path() + "/tarnvik-" + std::to_string(::getuid());
};

TEST_F(PrivateTemp, CreatedPrivateAndReused)
{
    std::string error;
    const auto path = privateTempFolder(&error);
    ASSERT_TRUE(path) << error;
    EXPECT_EQ(*path, expected);
    struct stat st {};
    // lstat, not stat, so a link at the path would show as a link rather than as its target.
    ASSERT_EQ(::lstat(path->c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());
    // A second call finds the folder already there and returns the same path.
    EXPECT_EQ(privateTempFolder(), path);
}

TEST_F(PrivateTemp, LooseModeOfOurOwnFolderIsTightened)
{
    ASSERT_EQ(::mkdir(expected.c_str(), 0700), 0);
    // mkdir's mode is narrowed by the umask, so chmod sets the loose 0777 explicitly.
    ASSERT_EQ(::chmod(expected.c_str(), 0777), 0);
    ASSERT_TRUE(privateTempFolder());
    struct stat st {};
    ASSERT_EQ(::stat(expected.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(PrivateTemp, RefusesAPlantedSymbolicLink)
{
    const std::string target = dir.path() + "/elsewhere";
    ASSERT_EQ(::mkdir(target.c_str(), 0700), 0);
    // The link points at a real folder of this user's and is still refused.
    ASSERT_EQ(::symlink(target.c_str(), expected.c_str()), 0);
    std::string error;
    EXPECT_FALSE(privateTempFolder(&error));
    EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;
    // A link to nowhere is refused the same way and nothing is created behind it.
    ASSERT_EQ(::unlink(expected.c_str()), 0);
    ASSERT_EQ(::symlink((dir.path() + "/missing").c_str(), expected.c_str()), 0);
    EXPECT_FALSE(privateTempFolder(&error));
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/missing"));
}

TEST_F(PrivateTemp, RefusesAPlainFile)
{
    { FILE* f = std::fopen(expected.c_str(), "w"); ASSERT_NE(f, nullptr); std::fclose(f); }
    std::string error;
    // A regular file at the expected name is refused with "not a folder".
    EXPECT_FALSE(privateTempFolder(&error));
    EXPECT_NE(error.find("not a folder"), std::string::npos) << error;
}

TEST_F(PrivateTemp, RefusesAFolderOfAnotherUser)
{
    // Only root may chown a folder to another uid.
    if (::getuid() != 0)
        GTEST_SKIP() << "only root can plant a folder owned by another user";
    ASSERT_EQ(::mkdir(expected.c_str(), 0700), 0);
    ASSERT_EQ(::chown(expected.c_str(), 65534, 65534), 0);
    std::string error;
    EXPECT_FALSE(privateTempFolder(&error));
    EXPECT_NE(error.find("another user"), std::string::npos) << error;
}

// The all-users folder is judged as a store's writer walks to it: a link on
// its way that no writer follows (another user's, also to a folder that is
// there; a dangling one), something that is no folder, or a folder this user
// may not read gives the per-user fallback with the reason, and a store is
// written in whichever folder is given.
TEST(KnownFolders, TheAllUsersFolderIsJudgedAsItsWritersWalkToIt)
{
    test::TempDir dir(test::folderOtherUsersReach());
    ASSERT_FALSE(dir.path().empty());
    // Mode 0755 lets the child running as uid 65534 enter the temp dir and reach common.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0); // the other user enters it
    const std::string common = dir.file("common"), folder = dir.file("folder"), fallback = dir.file("data/tarnvik-common");
    std::filesystem::create_directory(folder);
    test::ScopedEnv data("TARNVIK_USER_DATA", dir.file("data"));
    test::ScopedEnv env("TARNVIK_COMMON_APPDATA", common);
    // Makes a maker that creates common as a link to target and then lchowns the link itself, not
    // its target, to owner.
    const auto link = [&](const std::string& target, uid_t owner) {
        return [=] { return ::symlink(target.c_str(), common.c_str()) == 0 && ::lchown(common.c_str(), owner, owner) == 0; };
    };
    const struct {
        const char* name;
        std::function<bool()> make;
        FileError::Kind kind; // None: the folder is used
        // errno value the refusal must carry.
        int error;
    } cases[] = {
        {"another user's link to a folder", link(folder, 12345), FileError::Kind::Link, EPERM},
        {"another user's dangling link", link(dir.file("nowhere"), 12345), FileError::Kind::Link, EPERM},
        {"a dangling link", link(dir.file("nowhere"), ::geteuid()), FileError::Kind::Link, ENOENT},
        {"a plain file", [&] { return std::ofstream(common).good(); }, FileError::Kind::Open, ENOTDIR},
        {"a link of this user's to a folder", link(folder, ::geteuid()), FileError::Kind::None, 0},
        {"nothing: the folder is made", [] { return true; }, FileError::Kind::None, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no data folder and no entry at common; remove deletes a link, not
        // what it points to.
        std::filesystem::remove_all(dir.file("data"));
        std::filesystem::remove(common);
        ASSERT_TRUE(c.make());
        // The refusal gives the folder, the place where the walk stopped, and why, as a kind with
        // an errno.
        const auto refusal = commonAppDataRefusal();
        const std::string used = commonAppDataFolder();
        if (c.kind == FileError::Kind::None) {
            EXPECT_FALSE(refusal) << refusal->place;
            EXPECT_EQ(used, common);
        } else {
            ASSERT_TRUE(refusal);
            EXPECT_EQ(refusal->why.kind, c.kind);
            EXPECT_EQ(refusal->why.error, c.error);
            EXPECT_EQ(refusal->folder, common);
            EXPECT_EQ(used, fallback);
        }
        // The writer of the all-users store goes where the folder given leads.
        FileError why;
        // The store must be writable in whichever folder was chosen; for this user's own link, the
        // write goes through the link into folder.
        EXPECT_TRUE(makeStoreFolder(used + "/Tarnvik5", &why)) << wideToUtf8(fileErrorText(used, why));
        EXPECT_TRUE(writeProfileString(std::string_view("S"), std::string_view("k"), std::string_view("v"),
                                       used + "/Tarnvik5/settingsW.ini", &why))
            << wideToUtf8(fileErrorText(used, why));
    }
    // A folder this user may not read, as a user who is not root.
    std::filesystem::remove_all(common);
    // Mode 0700 keeps every other non-root user out, so the child gets EACCES.
    ASSERT_EQ(::mkdir(common.c_str(), 0700), 0);
    test::Child child([&] {
        // Exit code 90 tells a failed user switch apart from a failed check, which gives 1.
        if (!test::becomeUser(65534))
            return 90;
        const auto refusal = commonAppDataRefusal();
        return refusal && refusal->why.kind == FileError::Kind::Open && refusal->why.error == EACCES
                       && refusal->place == common && commonAppDataFolder() == fallback
                   ? 0
                   : 1;
    });
    EXPECT_EQ(child.exitCode(), 0);
    // In the parent, run as root, the same folder passes, because root can read it.
    EXPECT_FALSE(commonAppDataRefusal()) << "root reads it";
}
