/*
 * Tests that ReplacingFile changes the target only when commit succeeds, keeps the old file's
 * permission bits, leaves no temporary file when dropped without a commit, and fails every later
 * step with the errno when the folder is missing.
 */
#include "platform/ReplacingFile.h"
#include "platform/TextCodec.h"

#include "TestTempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Counts a folder's entries, to show that no temporary file was left behind.
size_t EntriesIn(const std::string& folder)
{
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// A failed read is ignored and yields an empty string.
std::string Read(const std::string& path)
{
    std::string bytes;
    readFileBytes(path, bytes);
    return bytes;
}

} // namespace

TEST(ReplacingFile, ReplacesOnlyOnCommitAndKeepsThePermissions)
{
    test::TempDir dir;
    const std::string path = dir.file("a.txt");
    ASSERT_TRUE(writeFileBytes(path, "old"));
    ::chmod(path.c_str(), 0640);
    {
        ReplacingFile file(path);
        ASSERT_TRUE(file.write("new "));
        ASSERT_TRUE(file.write("bytes"));
        EXPECT_EQ(Read(path), "old"); // nothing is seen before the commit
        EXPECT_TRUE(file.commit());
        // A file commits once; a second commit fails.
        EXPECT_FALSE(file.commit());
    }
    EXPECT_EQ(Read(path), "new bytes");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    {
        ReplacingFile abandoned(path);
        // Dropped without a commit, so the old bytes must survive.
        abandoned.write("half");
    }
    EXPECT_EQ(Read(path), "new bytes");
    EXPECT_EQ(EntriesIn(dir.path()), 1u); // no temporary file is left
}


TEST(ReplacingFile, AMissingFolderFailsWithItsReason)
{
    test::TempDir dir;
    ReplacingFile file(dir.file("none/a.txt"));
    EXPECT_FALSE(file.ok());
    EXPECT_EQ(file.error(), ENOENT);
    EXPECT_FALSE(file.write("x"));
    EXPECT_FALSE(file.commit());
    // Zero entries: the missing folder is not created.
    EXPECT_EQ(EntriesIn(dir.path()), 0u);
}
