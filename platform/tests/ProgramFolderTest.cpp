/*
 * Tests how the program folder is found and how files and libraries are reached through it.
 * `programFolder` gives the running executable's folder unless `setProgramFolderForTests`
 * overrides it, and an empty override restores it. `installedFileName` turns Windows names into
 * installed file names, `programFilePath` joins plain names to the folder, and `DynamicLibrary`
 * loads through that path. Each test that sets an override clears it before it ends, so the next
 * test sees the executable's folder again.
 */
#include "platform/DynamicLibrary.h"
#include "platform/ProgramFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

// Resolves "..", links and extra slashes into the canonical path, so the comparison with
// `programFolder` does not depend on how the build tree is spelled.
std::string realPath(const std::string& path)
{
    char buffer[PATH_MAX];
    // Gives an empty string when the path cannot be resolved.
    return ::realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

// Points the program folder at the staged installation for one test.
class StagedProgramFolder : public ::testing::Test {
protected:
    void SetUp() override { setProgramFolderForTests(TARNVIK_STAGE_DIR); }
    void TearDown() override { setProgramFolderForTests(""); }
};

} // namespace

TEST(ProgramFolderTest, IsTheFolderOfTheRunningExecutable)
{
    // The test program is built in the platform folder of the build tree,
    // beside the stage folder.
    std::string expected = realPath(std::string(TARNVIK_STAGE_DIR) + "/../platform");
    // An empty `expected` means the build tree is not laid out as assumed, and the comparisons
    // below would mean nothing.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(programFolder(), expected);

    // The trailing slash is dropped, as the next check shows.
    setProgramFolderForTests("/some/where/");
    EXPECT_EQ(programFolder(), "/some/where");
    setProgramFolderForTests("");
    EXPECT_EQ(programFolder(), expected);
}

TEST(ProgramFolderTest, WindowsNamesMapToInstalledFiles)
{
    // The case of the suffix is ignored, and the known stem's case comes from the mapping
    // ("korsbeld.DLL" becomes "libKorsbeld.so"). An unknown stem, or any other suffix, keeps its
    // name unchanged.
    const struct {
        const char* name;
        const char* file;
    } cases[] = {
        {"zekpp.dll", "libzekpp.so"},
        {"ZEKPP.DLL", "libzekpp.so"},
        {"pellor.dll", "libpellor.so"},
        {"Pellor.Dll", "libpellor.so"},
        {"Korsbeld.dll", "libKorsbeld.so"},
        {"korsbeld.DLL", "libKorsbeld.so"},
        {"Update.exe", "update"},
        {"update.EXE", "update"},
        {"language.ini", "language.ini"},
        {"charmap.exe", "charmap.exe"},
        {"zekpp.dll.bak", "zekpp.dll.bak"},
        {"xzekpp.dll", "xzekpp.dll"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(installedFileName(c.name), c.file) << c.name;
}

TEST(ProgramFolderTest, OnlyPlainNamesReachTheProgramFolder)
{
    setProgramFolderForTests("/opt/tarnvik");
    EXPECT_EQ(programFilePath("Update.exe"), "/opt/tarnvik/update");
    EXPECT_EQ(programFilePath("FONTS"), "/opt/tarnvik/FONTS");
    // An empty result means refused: empty and dot names, either kind of separator, and absolute
    // paths.
    for (const char* bad : {"", ".", "..", "../zekpp.dll", "sub/zekpp.dll", "sub\\zekpp.dll", "/lib/zekpp.dll"})
        EXPECT_EQ(programFilePath(bad), "") << bad;
    setProgramFolderForTests("");
}

TEST_F(StagedProgramFolder, FindsStagedFiles)
{
    std::string ini = programFilePath("language.ini");
    EXPECT_EQ(ini, std::string(TARNVIK_STAGE_DIR) + "/language.ini");
    struct stat st;
    EXPECT_EQ(::stat(ini.c_str(), &st), 0) << ini;
    // "FONTS" has no suffix, so it passes through unchanged, and in the stage it names a folder.
    EXPECT_EQ(::stat(programFilePath("FONTS").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(StagedProgramFolder, LoadsLibraryByItsWindowsName)
{
    DynamicLibrary zekpp;
    ASSERT_TRUE(zekpp.load("zekpp.dll")) << zekpp.errorText();
    EXPECT_TRUE(zekpp.isLoaded());
    EXPECT_EQ(zekpp.path(), std::string(TARNVIK_STAGE_DIR) + "/libzekpp.so");
    EXPECT_NE(zekpp.symbol("CreateBeaFile"), nullptr) << zekpp.errorText();

    EXPECT_EQ(zekpp.symbol("NoSuchExport"), nullptr);
    // A failed symbol lookup leaves the symbol's name in the error text.
    EXPECT_NE(zekpp.errorText().find("NoSuchExport"), std::string::npos) << zekpp.errorText();

    // The process-wide copy is loaded once and handed out again.
    std::string error;
    DynamicLibrary* first = DynamicLibrary::loadOnce("zekpp.dll", &error);
    ASSERT_NE(first, nullptr) << error;
    // Another casing gives the same pointer, so both spellings reach one shared copy.
    EXPECT_EQ(DynamicLibrary::loadOnce("ZEKPP.DLL"), first);
}

TEST_F(StagedProgramFolder, MissingLibraryIsReported)
{
    DynamicLibrary missing;
    EXPECT_FALSE(missing.load("NotInstalled.dll"));
    EXPECT_FALSE(missing.isLoaded());
    // The error names the full path tried inside the stage, which shows the lookup went there.
    EXPECT_NE(missing.errorText().find(std::string(TARNVIK_STAGE_DIR) + "/NotInstalled.dll"), std::string::npos)
        << missing.errorText();
    EXPECT_EQ(missing.symbol("Anything"), nullptr);

    std::string error;
    EXPECT_EQ(DynamicLibrary::loadOnce("NotInstalled.dll", &error), nullptr);
    EXPECT_NE(error.find("NotInstalled.dll"), std::string::npos) << error;
}

TEST(DynamicLibraryTest, NeverSearchesOutsideTheProgramFolder)
{
    DynamicLibrary lib;
    // A name with a folder, or a relative path, is refused before anything is opened.
    EXPECT_FALSE(lib.load("../stage/libzekpp.so"));
    // A bare name given to `loadPath` is refused rather than handed to the system's search.
    EXPECT_FALSE(lib.loadPath("libc.so.6"));
    EXPECT_FALSE(lib.isLoaded());
    // A library that exists only on the system's search path is not found by name.
    setProgramFolderForTests(TARNVIK_STAGE_DIR);
    // libc.so.6 is not in the stage, so `load` fails even though the system has it.
    EXPECT_FALSE(lib.load("libc.so.6"));
    setProgramFolderForTests("");
}
