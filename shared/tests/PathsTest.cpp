// File names, path splitting, file lists, the file helper's dialogs and
// the folder removal.

#include <filesystem>

#include "SharedTestEnv.h"
#include "shared/CPath.h"
#include "shared/CPathW.h"
#include "shared/CTarnvInOut.h"
#include "shared/FileHelpers.h"
#include "shared/FuncMix.h"
#include "platform/tests/UnusualFiles.h"

namespace {

using sharedtest::writeBytes;

class PathsTest : public sharedtest::SharedEnv {};

// Each row is one input and the parts it must split into. Backslashes come out as forward slashes
// ("C:\a\b.fgf" has dir "/a/"). Enclosing quotes are dropped from the parts, but Text() keeps
// them. The extension follows the last dot of the name only, so "part.tar.gz" gives name
// "part.tar" and extension "gz", and "dir.x/noext" gives none.
TEST(CPathSplit, Examples)
{
    struct Case {
        std::string text, drive, dir, name, ext;
        int relative;
        std::string fileName;
    } cases[] = {
        {"\"C:\\a\\b.fgf\"", "C:", "/a/", "b", "fgf", 0, "b.fgf"},
        {"/home/u/pp/Fanuc_mm.fgf", "", "/home/u/pp/", "Fanuc_mm", "fgf", 0, "Fanuc_mm.fgf"},
        {"..\\nc\\", "", "../nc/", "", "", 1, ""},
        {"nc/part.tar.gz", "", "nc/", "part.tar", "gz", 1, "part.tar.gz"},
        {"b.txt", "", "", "b", "txt", 0, "b.txt"}, // a bare name is not relative
        {"dir.x/noext", "", "dir.x/", "noext", "", 1, "noext"},
        {"", "", "", "", "", 0, ""},
        {"\"\"", "", "", "", "", 0, ""},
    };
    // Every row is checked on CPath and again on CPathW, built from the UTF-8 text, so the narrow
    // and wide classes must agree on the drive and folder, the file name and relativity.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CPath path(c.text);
        EXPECT_EQ(path.Text(), c.text);
        EXPECT_EQ(path.Drive(), c.drive);
        EXPECT_EQ(path.Dir(), c.dir);
        EXPECT_EQ(path.Name(), c.name);
        EXPECT_EQ(path.GetExtension(), c.ext);
        EXPECT_EQ(path.IsRelative(), c.relative);
        EXPECT_EQ(path.GetFileName(), c.fileName);
        // GetDriveDir is the drive joined to the folder, for example "C:" + "/a/" gives "C:/a/".
        EXPECT_EQ(path.GetDriveDir(), c.drive + c.dir);

        const CPathW wide(platform::utf8ToWide(c.text));
        EXPECT_EQ(platform::wideToUtf8(wide.GetDriveDir()), c.drive + c.dir);
        EXPECT_EQ(platform::wideToUtf8(wide.GetFileName()), c.fileName);
        EXPECT_EQ(wide.IsRelative(), c.relative);
    }
}

// GetAbsolutePath resolves a relative path against a base. It gives "" when the path is not
// relative, the base is empty, or ".." climbs above the base's root. For example, "..\nc\" on
// "C:\pp\fanuc" drops "fanuc" and gives "C:/pp/nc/", and "./" segments drop out.
TEST(CPathSplit, AbsolutePath)
{
    struct Case {
        std::string path;
        const char* base;
        std::string expected;
    } cases[] = {
        {"..\\nc\\", "C:\\pp\\fanuc", "C:/pp/nc/"},
        {"../nc/", "/opt/tarnvik/PP/fanuc", "/opt/tarnvik/PP/nc/"},
        {"./nc/./out.nc", "/pp/", "/pp/nc/out.nc"},
        {"\"C:\\a\\b.fgf\"", "D:\\x", ""},       // not relative
        {"/abs/nc/", "/pp", ""},                   // not relative
        {"nc.txt", "/pp", ""},                     // a bare name is not relative
        {"nc/", "", ""},                           // no base
        {"../../../nc/", "/pp", ""},               // above the root
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPath(c.path).GetAbsolutePath(c.base), c.expected) << c.path << " on " << c.base;
    // A null base is treated like an empty one and gives "".
    EXPECT_EQ(CPath("nc/").GetAbsolutePath(nullptr), "");
}

// FileNameOf cuts the path in place to its last component and returns true only when it found a
// separator to cut at. "b.txt" and a lone "\" come back false and unchanged, while "a/" gives true
// and an empty name.
TEST(FileNames, FileNameOf)
{
    struct Case {
        std::string path;
        bool ok;
        std::string result;
    } cases[] = {
        {"C:\\a\\b.txt", true, "b.txt"},
        {"/x/FONTS/Std.fnt", true, "Std.fnt"},
        {"b.txt", false, "b.txt"},
        {"\\", false, "\\"},
        {"a/", true, ""},
    };
    // The narrow and wide functions run on the same table, through a UTF-8 to wide conversion, and
    // must give the same flag and text.
    for (const Case& c : cases) {
        std::string path = c.path;
        EXPECT_EQ(FuncMix::FileNameOf(path), c.ok) << c.path;
        EXPECT_EQ(path, c.result);
        std::wstring wide = platform::utf8ToWide(c.path);
        EXPECT_EQ(FuncMix::FileNameOfW(wide), c.ok);
        EXPECT_EQ(platform::wideToUtf8(wide), c.result);
    }
}

// Only a dot in the last component counts. A folder such as "NC.dir" with no dot in the file name
// gives false and leaves the path as it was. An extension passed with a leading dot (".pellor") is
// not doubled.
TEST(FileNames, ChangeExtensionLooksAtTheLastComponentOnly)
{
    struct Case {
        std::wstring path, extension;
        bool ok;
        std::wstring result;
    } cases[] = {
        {L"C:\\NC\\part.nc", L"pellor", true, L"C:\\NC\\part.pellor"},
        {L"C:\\NC.dir\\prog.nc", L"pellor", true, L"C:\\NC.dir\\prog.pellor"},
        {L"/home/u/NC.dir/prog.nc", L".pellor", true, L"/home/u/NC.dir/prog.pellor"},
        {L"/home/u/nc.nc/prog.nc", L"pellor", true, L"/home/u/nc.nc/prog.pellor"},
        {L"C:\\data\\prog", L"pellor", false, L"C:\\data\\prog"},
        {L"C:\\NC.dir\\prog", L"pellor", false, L"C:\\NC.dir\\prog"},
        {L"/home/u/NC.dir/prog", L"pellor", false, L"/home/u/NC.dir/prog"},
        {L"a.b", L"c", false, L"a.b"}, // the dot must be at index 2 or later
        {L"ab.c", L"d", true, L"ab.d"},
    };
    for (const Case& c : cases) {
        std::wstring path = c.path;
        EXPECT_EQ(FuncMix::ChangeExtension(path, c.extension), c.ok) << platform::wideToUtf8(c.path);
        EXPECT_EQ(path, c.result);
    }
}

// The call returns true and replaces the old contents. U+00E5 becomes the single byte 0xE5, while
// U+0152, which has no narrow form here, becomes the given '?'.
TEST(Texts, ToNarrow)
{
    std::string out = "old";
    EXPECT_TRUE(FuncMix::ToNarrow(L"a\u0152b\u00E5", '?', out));
    EXPECT_EQ(out, "a?b\xE5");
}

// ListFiles appends, so "kept" stays first, and it returns only the count it added. The pattern
// ignores case ("b.FNT"), also matches the directory "sub.fnt", and yields full paths in sorted
// order.
TEST_F(PathsTest, ListsAndTheFileHelper)
{
    const std::string fonts = programDir + "/FONTS";
    std::filesystem::create_directories(fonts + "/sub.fnt");
    writeBytes(fonts + "/b.FNT", "x");
    writeBytes(fonts + "/a.fnt", "x");
    writeBytes(fonts + "/c.txt", "x");

    std::vector<std::string> found{"kept"};
    EXPECT_EQ(FuncMix::ListFiles(fonts, "*.fnt", found), 3);
    EXPECT_EQ(found, (std::vector<std::string>{"kept", fonts + "/a.fnt", fonts + "/b.FNT", fonts + "/sub.fnt"}));
    found.clear();
    EXPECT_EQ(FuncMix::ListFiles(fonts, "*.xyz", found), 0);
    EXPECT_TRUE(found.empty());

    // Without base paths, each FindFiles call returns 0 and shows "No base path sat!". The wide
    // call adds a second box, so there are 2.
    CTarnvInOut io;
    EXPECT_EQ(io.FindFiles("FONTS", "*.fnt", found), 0);
    EXPECT_EQ(boxTexts(), (std::vector<std::wstring>{L"No base path sat!"}));
    std::vector<std::wstring> wideFound;
    EXPECT_EQ(io.FindFilesW(L"FONTS", L"*.fnt", wideFound), 0);
    EXPECT_EQ(boxTexts().size(), 2u);

    // Once the bases are set, the folder name "FONTS" is resolved under the base, giving full
    // paths below programDir.
    const std::string base = programDir + "/";
    io.SetBasePaths(base, base, base, base);
    EXPECT_EQ(io.FindFiles("FONTS", "*.txt", found), 1);
    EXPECT_EQ(found, (std::vector<std::string>{fonts + "/c.txt"}));
    const std::wstring wideBase = platform::utf8ToWide(base);
    io.SetBasePathsW(wideBase, wideBase, wideBase, wideBase);
    EXPECT_EQ(io.FindFilesW(L"FONTS", L"a*", wideFound), 1);
    EXPECT_EQ(wideFound, (std::vector<std::wstring>{platform::utf8ToWide(fonts + "/a.fnt")}));
}

// The hook answers dialogs in queue order, one per Show call. std::nullopt stands for a cancelled
// dialog, which makes the call return 0.
TEST_F(PathsTest, SaveDialogTakesTheExtensionFromTheFilter)
{
    CTarnvInOut io;
    hook.answerFileDialogs({root + "/out/plate", std::nullopt, root + "/out/\xC3\xA5.nc", root + "/out/any"});
    // A confirmed dialog returns 1. The name "plate" has no extension, so "dxf" is taken from the
    // filter's "*.dxf" pattern and appended.
    ASSERT_EQ(io.ShowSaveFileDlg("Export DXF", root + "/out", "plate", "DXF (*.dxf)|*.dxf||"), 1);
    EXPECT_EQ(io.FileName(), "plate.dxf");
    EXPECT_EQ(io.FullPath(), root + "/out/plate.dxf");
    EXPECT_EQ(io.Folder(), root + "/out/");
    EXPECT_EQ(io.FullPathW(), platform::utf8ToWide(root + "/out/plate.dxf"));
    // The hook records each dialog shown: whether it saves, its title in wide form, its filter and
    // its initial name.
    ASSERT_EQ(hook.dialogs().size(), 1u);
    EXPECT_TRUE(hook.dialogs()[0].save);
    EXPECT_EQ(hook.dialogs()[0].title, L"Export DXF");
    EXPECT_EQ(hook.dialogs()[0].filter, L"DXF (*.dxf)|*.dxf||");
    EXPECT_EQ(hook.dialogs()[0].initialName, "plate");

    // Cancel keeps the results of the last confirmed dialog.
    EXPECT_EQ(io.ShowSaveFileDlg("Export DXF", root, "x", "DXF (*.dxf)|*.dxf||"), 0);
    EXPECT_EQ(io.FileName(), "plate.dxf");

    // A typed extension stays; the narrow results are UTF-8.
    ASSERT_EQ(io.ShowSaveFileDlg("NC", root, "", "NC (*.nc)|*.nc||"), 1);
    EXPECT_EQ(io.FileName(), "\xC3\xA5.nc");
    EXPECT_EQ(io.FileNameW(), L"\u00E5.nc");
    EXPECT_EQ(io.ExtensionW(), L"nc");

    // "*.*" gives no extension to append.
    ASSERT_EQ(io.ShowSaveFileDlg("Any", root, "", "All (*.*)|*.*||"), 1);
    EXPECT_EQ(io.FileName(), "any");
}

// The open dialog sets fileMustExist and clears save. A cancel returns 0 and keeps FullPath from
// the confirmed dialog before it.
TEST_F(PathsTest, OpenDialogFillsTheNarrowResults)
{
    CTarnvInOut io;
    hook.answerFileDialogs({root + "/docs/plate.vrl5", std::nullopt});
    ASSERT_EQ(io.ShowOpenFileDlg("Open", root, "", "Tarnvik (*.vrl5)|*.vrl5||"), 1);
    EXPECT_EQ(io.FileName(), "plate.vrl5");
    EXPECT_EQ(io.Folder(), root + "/docs/");
    EXPECT_EQ(io.FullPath(), root + "/docs/plate.vrl5");
    EXPECT_EQ(io.Extension(), "vrl5");
    EXPECT_FALSE(hook.dialogs()[0].save);
    EXPECT_TRUE(hook.dialogs()[0].fileMustExist);
    EXPECT_EQ(io.ShowOpenFileDlg("Open", root, "", "Tarnvik (*.vrl5)|*.vrl5||"), 0);
    EXPECT_EQ(io.FullPath(), root + "/docs/plate.vrl5");
}

// The tree holds nested files and a directory symlink to a folder outside it. Deleting must remove
// the link itself but leave "outside/keep". A second delete of the now missing tree returns false.
TEST_F(PathsTest, DeleteDirectoryTreeRemovesEverythingButFollowsNoLink)
{
    const std::string tree = root + "/_Tarnvik_Undo";
    const std::string outside = root + "/outside";
    std::filesystem::create_directories(tree + "/sub/deeper");
    std::filesystem::create_directories(outside);
    writeBytes(tree + "/QO_Undo_1.vrl5", "x");
    writeBytes(tree + "/sub/a", "x");
    writeBytes(tree + "/sub/deeper/b", "x");
    writeBytes(outside + "/keep", "x");
    std::filesystem::create_directory_symlink(outside, tree + "/link");

    EXPECT_TRUE(DeleteDirectoryTree(tree));
    EXPECT_FALSE(std::filesystem::exists(tree));
    EXPECT_TRUE(std::filesystem::exists(outside + "/keep"));
    EXPECT_FALSE(DeleteDirectoryTree(tree));
}

// A wide path with U+00E5 must find the file written under its UTF-8 name.
TEST_F(PathsTest, FileExistsAndTempFolder)
{
    writeBytes(root + "/\xC3\xA5.txt", "x");
    EXPECT_TRUE(FileExistsW(platform::utf8ToWide(root) + L"/\u00E5.txt"));
    EXPECT_FALSE(FileExistsW(platform::utf8ToWide(root) + L"/missing.txt"));
    // Only a regular file counts, and a pipe is not waited for.
    int n = 0;
    // Each unusual kind gets a numbered path of its own, and FileExistsW must report false for
    // every one.
    for (const auto& kind : platform::test::kUnusualFiles) {
        SCOPED_TRACE(kind.what);
        const std::string path = platform::test::makeUnusualFile(root + "/unusual" + std::to_string(++n), kind);
        EXPECT_FALSE(FileExistsW(platform::utf8ToWide(path)));
    }

    std::string temp = "unchanged";
    // GetTempFolder gives an existing folder under root that ends with '/'.
    ASSERT_TRUE(FuncMix::GetTempFolder(temp));
    EXPECT_EQ(temp.rfind(root + "/", 0), 0u);
    EXPECT_EQ(temp.back(), '/');
    EXPECT_TRUE(std::filesystem::is_directory(temp));

    // The exe folder must equal programDir exactly, so it carries no trailing '/', and the wide
    // form must match it too.
    std::string exe;
    EXPECT_TRUE(FuncMix::GetExeFolder(exe));
    EXPECT_EQ(exe, programDir);
    std::wstring exeW;
    EXPECT_TRUE(FuncMix::GetExeFolderW(exeW));
    EXPECT_EQ(exeW, platform::utf8ToWide(programDir));
}

// TARNVIK_TMPDIR names a plain file, so GetTempFolder fails, leaves its argument as it was, and
// shows one message box.
TEST_F(PathsTest, TempFolderRefusedShowsTheMessage)
{
    // The base of the private temporary folder is a file: there is none.
    writeBytes(root + "/tmpbase", "x");
    ::setenv("TARNVIK_TMPDIR", (root + "/tmpbase").c_str(), 1);
    std::string temp = "unchanged";
    EXPECT_FALSE(FuncMix::GetTempFolder(temp));
    EXPECT_EQ(temp, "unchanged");
    EXPECT_EQ(boxTexts(), (std::vector<std::wstring>{L"Can not find windows temp directory."}));
}

} // namespace
