/*
 * Tests the case-blind wildcard matcher, the folder lister that applies it, and path helpers that
 * split, join, normalise and make paths absolute with either slash. The listing test fills a
 * temporary folder with files, folders and links. It then checks which entries each ListKind keeps
 * and that names come back sorted without regard to case. The path tests are tables of inputs
 * paired with expected parts.
 */
#include "platform/FileList.h"
#include "platform/PathUtil.h"

#include "platform/tests/TestTempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

TEST(FileListTest, WildcardMatch)
{
    // '*' matches any run, including an empty one, and '?' matches exactly one character. Letters
    // match without case. "*.*" also matches a name with no dot, and a doubled '*' acts as one.
    const struct {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.fnt", "A.FNT", true},
        {"*.fnt", "roman.fnt", true},
        {"*.FNT", "roman.fnt", true},
        {"*.fnt", "roman.fntx", false},
        {"*.fnt", "roman.fn", false},
        {"*.fnt", ".fnt", true},
        {"*.*", "README", true},
        {"*", "", true},
        {"*.fgf", "Fanuc_mm.fgf", true},
        {"Fanuc_*.fgf", "fanuc_inch.FGF", true},
        {"?.txt", "a.txt", true},
        {"?.txt", "ab.txt", false},
        {"QO_Undo_*.vrl5", "QO_Undo_12.vrl5", true},
        {"QO_Undo_*.vrl5", "QO_Undo_12.vrl4", false},
        {"a*b*c", "aXXbYYbZZc", true},
        {"a*b*c", "aXXbYYbZZ", false},
        {"**x", "abx", true},
        {"", "", true},
        {"", "a", false},
        {"\xC5*", "\xC5sa", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wildcardMatch(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}

TEST(FileListTest, ListsMatchingEntriesSortedByName)
{
    test::TempDir dir;
    // "d.fntx" and "readme.txt" are there as names that must not match "*.fnt".
    for (const char* name : {"b.fnt", "A.FNT", "c.Fnt", "d.fntx", "readme.txt", "Zeta.fnt"})
        std::ofstream(dir.file(name)) << "x";
    ::mkdir(dir.file("sub.fnt").c_str(), 0755);
    ::mkdir(dir.file("FONTS").c_str(), 0755);
    ::symlink(dir.file("b.fnt").c_str(), dir.file("link.fnt").c_str());
    ::symlink(dir.file("gone").c_str(), dir.file("dangling.fnt").c_str());

    using V = std::vector<std::string>;
    // Order ignores case (A, b, c, link, Zeta). The link to b.fnt counts as a file, while
    // dangling.fnt, whose target is missing, is left out. The folder sub.fnt appears only for
    // Folders and Both.
    EXPECT_EQ(listFolder(dir.path(), "*.fnt"), (V{"A.FNT", "b.fnt", "c.Fnt", "link.fnt", "Zeta.fnt"}));
    EXPECT_EQ(listFolder(dir.path(), "*.fnt", ListKind::Folders), (V{"sub.fnt"}));
    EXPECT_EQ(listFolder(dir.path(), "*.fnt", ListKind::Both),
              (V{"A.FNT", "b.fnt", "c.Fnt", "link.fnt", "sub.fnt", "Zeta.fnt"}));
    EXPECT_EQ(listFolder(dir.path(), "*", ListKind::Folders), (V{"FONTS", "sub.fnt"}));
    // Seven entries: the six files written plus link.fnt. Folders and the dangling link are not
    // counted.
    EXPECT_EQ(listFolder(dir.path(), "*.*").size(), 7u);
    // A pattern with no wildcard still matches without regard to case.
    EXPECT_EQ(listFolder(dir.path(), "README.TXT"), (V{"readme.txt"}));
    EXPECT_TRUE(listFolder(dir.path(), "*.bea").empty());
    // A missing folder gives an empty list rather than an error.
    EXPECT_TRUE(listFolder(dir.file("missing"), "*").empty());
}

TEST(PathUtilTest, SplitsWithEitherSeparator)
{
    // Either slash separates, and the folder comes back with forward slashes. The extension is
    // taken only from the last dot of the file name. So "dir.d/file" has no extension, and
    // ".profile" is entirely base name. A trailing slash leaves the name empty.
    const struct {
        const char* path;
        const char* folder;
        const char* name;
        const char* ext;
        const char* base;
    } cases[] = {
        {"/x/y/c.txt", "/x/y", "c.txt", "txt", "c"},
        {"C:\\PP\\Fanuc_mm.fgf", "C:/PP", "Fanuc_mm.fgf", "fgf", "Fanuc_mm"},
        {"a\\b/c.tar.gz", "a/b", "c.tar.gz", "gz", "c.tar"},
        {"c.txt", "", "c.txt", "txt", "c"},
        {"/c.txt", "/", "c.txt", "txt", "c"},
        {"dir.d/file", "dir.d", "file", "", "file"},
        {"/x/.profile", "/x", ".profile", "", ".profile"},
        {"/x//y", "/x", "y", "", "y"},
        {"/x/y/", "/x/y", "", "", ""},
        {"", "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(folderOf(c.path), c.folder);
        EXPECT_EQ(fileNameOf(c.path), c.name);
        EXPECT_EQ(extensionOf(c.path), c.ext);
        EXPECT_EQ(baseNameOf(c.path), c.base);
    }
    // In "a.b\\file" the dot belongs to the folder, so the extension is appended. An empty
    // extension drops the old one together with its dot.
    EXPECT_EQ(replaceExtension("/nc/O1000.nc", "pellor"), "/nc/O1000.pellor");
    EXPECT_EQ(replaceExtension("a.b\\file", "bea"), "a.b\\file.bea");
    EXPECT_EQ(replaceExtension("draw.rit", ""), "draw");
    EXPECT_EQ(toForwardSlashes("a\\b\\c"), "a/b/c");
}

TEST(PathUtilTest, JoinsNormalisesAndMakesAbsolute)
{
    EXPECT_EQ(joinPath("/opt/tv", "FONTS"), "/opt/tv/FONTS");
    EXPECT_EQ(joinPath("/opt/tv/", "FONTS"), "/opt/tv/FONTS");
    EXPECT_EQ(joinPath("C:\\tv\\", "PP\\a.fgf"), "C:/tv/PP/a.fgf");
    // A second part that is absolute replaces the first part.
    EXPECT_EQ(joinPath("/opt", "/etc/x"), "/etc/x");
    EXPECT_EQ(joinPath("", "x"), "x");

    // ".." above the root is dropped ("/c"), but a relative path keeps a leading ".." ("../b"). A
    // relative path that collapses to nothing becomes ".".
    const struct {
        const char* in;
        const char* out;
    } norm[] = {
        {"/a/./b/../c", "/a/c"},
        {"/a//b///c/", "/a/b/c"},
        {"\\a\\b\\..\\..\\..\\c", "/c"},
        {"a/../../b", "../b"},
        {"a/..", "."},
        {"./x", "x"},
        {"/", "/"},
        {"", ""},
    };
    for (const auto& c : norm)
        EXPECT_EQ(normalisePath(c.in), c.out) << c.in;

    // Comparing the working folder before and after shows that makeAbsolute resolves against the
    // given base without changing directory.
    char before[4096];
    ASSERT_NE(::getcwd(before, sizeof before), nullptr);
    EXPECT_EQ(makeAbsolute("PP\\..\\FONTS\\a.fnt", "/opt/tv"), "/opt/tv/FONTS/a.fnt");
    EXPECT_EQ(makeAbsolute("/etc/./x", "/opt/tv"), "/etc/x");
    char after[4096];
    ASSERT_NE(::getcwd(after, sizeof after), nullptr);
    EXPECT_STREQ(before, after);
    EXPECT_TRUE(isAbsolutePath("\\x"));
    EXPECT_FALSE(isAbsolutePath("x/y"));
}
