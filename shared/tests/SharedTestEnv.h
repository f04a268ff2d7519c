#pragma once
// A sandbox for the shared services' tests: the per-user and all-users
// folders, the temporary folder and the program folder all point into a
// fresh folder, and message boxes go to a scripted answerer.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/MessageHook.h"
#include "platform/ProgramFolder.h"
#include "shared/SettingsFile.h"
#include "platform/TextCodec.h"
#include "platform/tests/ChildProcess.h"
#include "platform/tests/TestTempDir.h"

namespace sharedtest {

inline std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// UTF-16LE bytes of ASCII text, written out from the text so the expected
// file contents read like the file.
inline std::string utf16(const std::string& ascii)
{
    std::string out;
    for (char ch : ascii) {
        out += ch;
        out += '\0';
    }
    return out;
}

class SharedEnv : public ::testing::Test {
protected:
    void SetUp() override
    {
        // In the temporary folder; the tests that read it as another user reach it through
        // platform::test::becomeUser.
        std::string pattern = std::filesystem::temp_directory_path().string() + "/tvshared-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << pattern << ": " << std::strerror(errno);
        root = pattern;
        userAppData = root + "/user";
        commonAppData = root + "/common";
        programDir = root + "/program";
        std::filesystem::create_directories(programDir);
        std::filesystem::create_directories(commonAppData);
        ::setenv("TARNVIK_USER_APPDATA", userAppData.c_str(), 1);
        ::setenv("TARNVIK_COMMON_APPDATA", commonAppData.c_str(), 1);
        ::setenv("TARNVIK_USER_DATA", (root + "/userdata").c_str(), 1);
        ::setenv("TARNVIK_TMPDIR", root.c_str(), 1);
        platform::setProgramFolderForTests(programDir);
        useShippedLanguageFile();
        // Each test is a run of its own.
        shared::BeginSettingsRun();
    }

    void TearDown() override
    {
        // A program a test started without waiting writes into the sandbox until it ends.
        EXPECT_TRUE(platform::test::startedProgramsEnded()) << "a program the test started still runs";
        platform::setProgramFolderForTests("");
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    // The language file the installation ships (data/language.ini).
    void useShippedLanguageFile()
    {
        std::filesystem::copy_file(std::string(TARNVIK_SOURCE_DIR) + "/data/language.ini",
                                   programDir + "/language.ini",
                                   std::filesystem::copy_options::overwrite_existing);
    }

    // A language file of the test's own: lines in Windows-1252, joined with CRLF.
    void writeLanguageFile(const std::vector<std::string>& lines)
    {
        std::string bytes;
        for (const std::string& line : lines)
            bytes += line + "\r\n";
        writeBytes(programDir + "/language.ini", bytes);
    }

    std::string userSettingsFile() const { return userAppData + "/Tarnvik5/settingsW.ini"; }
    std::string commonSettingsFile() const { return commonAppData + "/Tarnvik5/settingsW.ini"; }

    std::vector<std::wstring> boxTexts() const { return hook.boxTexts(); }

    std::string root, userAppData, commonAppData, programDir;
    platform::ScriptedMessageHook hook;
};

} // namespace sharedtest
