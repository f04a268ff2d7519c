// The path values CFilePath and CFilePathW with both separators.

#include "zekpp/util/CFilePath.h"
#include "zekpp/util/CFilePathW.h"

#include "platform/TextCodec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace zekpp {
namespace {

// One row of expectations: input text and the drive, name, title, extension, folder, depth and
// relativity it must split into.
struct PathCase {
    const char* text;
    const char* drive;
    const char* name;
    const char* title;
    const char* extension;
    const char* folder;
    int depth;
    bool relative;
};

TEST(FilePathTest, PartsTable)
{
    // Both separators are accepted, even mixed. A trailing separator makes the last folder the
    // name, and the title drops only the last extension. Depth counts the separators except a
    // trailing one ("/a/b/" gives 2). Only a leading "." or ".." makes a path relative. A bare
    // "C:" is a name, not a drive.
    const PathCase cases[] = {
        {"C:\\a\\b\\c.nc", "C:", "c.nc", "c", "nc", "C:\\a\\b\\", 3, false},
        {"/a/b/c.nc", "", "c.nc", "c", "nc", "/a/b/", 3, false},
        {"a\\b/c.tar.gz", "", "c.tar.gz", "c.tar", "gz", "a\\b/", 2, false},
        {"/a/b/", "", "b", "b", "", "/a/", 2, false},
        {"x.fgf", "", "x.fgf", "x", "fgf", "", 0, false},
        {"\\", "", "", "", "", "", 0, false},
        {"/x", "", "x", "x", "", "/", 1, false},
        {"..\\x", "", "x", "x", "", "..\\", 1, true},
        {".\\x", "", "x", "x", "", ".\\", 1, true},
        {"./x", "", "x", "x", "", "./", 1, true},
        {"C:\\x", "C:", "x", "x", "", "C:\\", 1, false},
        {"C:", "", "C:", "C:", "", "", 0, false},
    };
    for (const PathCase& c : cases) {
        const CFilePath path{std::string(c.text)};
        EXPECT_EQ(path.Drive(), c.drive) << c.text;
        EXPECT_EQ(path.FullText(), c.text) << c.text;
        EXPECT_EQ(path.GetName(), c.name) << c.text;
        EXPECT_EQ(path.GetTitle(), c.title) << c.text;
        EXPECT_EQ(path.GetExtension(), c.extension) << c.text;
        EXPECT_EQ(path.GetFolder(), c.folder) << c.text;
        EXPECT_EQ(path.Depth(), c.depth) << c.text;
        EXPECT_EQ(path.IsRelative(), c.relative) << c.text;

        // The wide type must agree with the narrow one on name, folder and relativity for the same
        // UTF-8 text.
        const CFilePathW wide{platform::utf8ToWide(c.text)};
        EXPECT_EQ(wide.GetName(), platform::utf8ToWide(c.name)) << c.text;
        EXPECT_EQ(wide.GetFolder(), platform::utf8ToWide(c.folder)) << c.text;
        EXPECT_EQ(wide.IsRelative(), c.relative) << c.text;
    }
}

TEST(FilePathTest, PrefixJoinAndEquals)
{
    const CFilePath path{std::string("\\a\\b\\c")};
    // Prefix(n) keeps the first n components, with the separator after each one that has it in the
    // source.
    EXPECT_EQ(path.Prefix(1), "\\a\\");
    EXPECT_EQ(path.Prefix(2), "\\a\\b\\");
    EXPECT_EQ(path.Prefix(3), "\\a\\b\\c");
    EXPECT_EQ(CFilePath(std::string("a/b/c")).Prefix(1), "a/");

    // Join drops the leading separator of the second path, adds "/" only when the first lacks a
    // trailing one, and returns the other side when either is empty.
    EXPECT_EQ(CFilePath(std::string("C:\\out")).Join(CFilePath(std::string("\\part.nc"))).FullText(), "C:\\out\\part.nc");
    EXPECT_EQ(CFilePath(std::string("/out/")).Join(CFilePath(std::string("part.nc"))).FullText(), "/out/part.nc");
    EXPECT_EQ(CFilePath(std::string("out")).Join(CFilePath(std::string("part.nc"))).FullText(), "out/part.nc");
    EXPECT_EQ(CFilePath().Join(CFilePath(std::string("x"))).FullText(), "x");
    EXPECT_EQ(CFilePath(std::string("x")).Join(CFilePath()).FullText(), "x");
    CFilePath appended(std::string("/a"));
    appended.Append(CFilePath(std::string("b")));
    EXPECT_EQ(appended.FullText(), "/a/b");

    // Equality ignores a trailing separator and the kind of separator; an empty path still differs
    // from the root.
    EXPECT_TRUE(CFilePath(std::string("C:\\a")).Equals(CFilePath(std::string("C:\\a\\"))));
    EXPECT_TRUE(CFilePath(std::string("/a/b")).Equals(CFilePath(std::string("\\a\\b\\"))));
    EXPECT_TRUE(CFilePath().Equals(CFilePath()));
    EXPECT_TRUE(CFilePath(std::string("/a")).Differs(CFilePath(std::string("/b"))));
    EXPECT_TRUE(CFilePath().Differs(CFilePath(std::string("/"))));
}

TEST(FilePathTest, Normalise)
{
    const char* home = std::getenv("HOME");
    const std::string saved = home != nullptr ? home : "";
    // HOME is process-wide, so it is saved and restored around the tilde cases.
    setenv("HOME", "/home/u", 1);
    EXPECT_EQ(CFilePath(std::string("~/pp/x.fgf"), true).FullText(), "/home/u/pp/x.fgf");
    // With normalisation on, ".." removes the preceding component. Above a drive root it is
    // dropped, as "C:\a\..\..\b" gives "C:\b".
    EXPECT_EQ(CFilePath(std::string("\\a\\b\\..\\c\\"), true).FullText(), "\\a\\c\\");
    EXPECT_EQ(CFilePath(std::string("C:\\a\\..\\..\\b"), true).FullText(), "C:\\b");
    EXPECT_EQ(CFilePathW(std::wstring(L"~/x"), true).FullText(), L"/home/u/x");
    unsetenv("HOME");
    // With HOME unset, the tilde expands to nothing, leaving the root.
    EXPECT_EQ(CFilePath(std::string("~/x"), true).FullText(), "/x");
    if (home != nullptr)
        setenv("HOME", saved.c_str(), 1);

    const std::string current = std::filesystem::current_path().string();
    EXPECT_EQ(CFilePath(std::string("./a"), true).FullText(), current + "/a");
}

TEST(FilePathTest, GetFullPathLeavesTheCurrentFolderAlone)
{
    const std::filesystem::path before = std::filesystem::current_path();
    const CFilePath definition(std::string("/pp/defs/first.fgf"));
    // Relative arguments resolve against the base path's folder, and "." and ".." are folded.
    EXPECT_EQ(definition.GetFullPath(".\\second.fgf"), "/pp/defs/second.fgf");
    EXPECT_EQ(definition.GetFullPath("..\\other\\x.fgf"), "/pp/other/x.fgf");
    EXPECT_EQ(definition.GetFullPath("/abs/./y.fgf"), "/abs/y.fgf");
    EXPECT_EQ(CFilePath(std::string("/pp/defs")).GetFullPath("./z.nc"), "/pp/defs/z.nc");
    EXPECT_EQ(CFilePath(std::string("C:\\out\\part.nc")).GetFullPath(".\\part_2.nc"), "C:\\out\\part_2.nc");
    // A relative base is first made absolute from the current directory.
    EXPECT_EQ(CFilePath(std::string("rel/part.nc")).GetFullPath("./p.nc"), before.string() + "/rel/p.nc");
    EXPECT_EQ(CFilePathW(std::wstring(L"/x/y.nc")).GetFullPath(L"..\\z.nc"), L"/z.nc");
    // An argument of 600 characters yields an empty result rather than a path.
    EXPECT_EQ(definition.GetFullPath(std::string(600, 'a')), "");
    // Resolving must never change the process's current directory, since other code relies on it.
    EXPECT_EQ(std::filesystem::current_path(), before);
}

} // namespace
} // namespace zekpp
