#pragma once
// Shared pieces of the pellor tests: a private folder per test, the staged libzekpp.so as the
// program folder's library, machining files written through its exports, and golden scripts
// put together from their lines.

#include "platform/DynamicLibrary.h"
#include "platform/KnownFolders.h"
#include "platform/MessageHook.h"
#include "platform/ProgramFolder.h"
#include "platform/TextCodec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <unistd.h>
#include <vector>

namespace pelltest {

// Bytes of a script: the UTF-8 byte-order mark and every line ended by CRLF.
inline std::string Script(std::initializer_list<std::string> lines)
{
    std::string bytes = "\xEF\xBB\xBF";
    for (const std::string& line : lines)
        bytes += line + "\r\n";
    return bytes;
}

inline std::string ReadFile(const std::string& path)
{
    std::string bytes;
    platform::readFileBytes(path, bytes);
    return bytes;
}

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    ASSERT_TRUE(platform::writeFileBytes(path, bytes)) << path;
}

inline bool Exists(const std::string& path)
{
    return std::filesystem::exists(path);
}

// One tool block of a machining file as the main program writes it.
struct BeaTool {
    BeaTool(int tool, double r, double len, int reg = 0, std::string text = {})
        : toolNumber(tool), radius(r), length(len), registerNumber(reg), toolText(std::move(text))
    {
    }
    int toolNumber;
    double radius;
    double length;
    int registerNumber;
    std::string toolText;
};

// The writer exports of the staged libzekpp.so.
class ZekppWriter {
public:
    ZekppWriter()
    {
        std::string error;
        platform::setProgramFolderForTests(TARNVIK_STAGE_DIR);
        platform::DynamicLibrary* lib = platform::DynamicLibrary::loadOnce("zekpp.dll", &error);
        if (!lib) {
            ADD_FAILURE() << error;
            return;
        }
        create_ = lib->function<decltype(create_)>("CreateBeaFileExt");
        param_ = lib->function<decltype(param_)>("WriteBeaParam");
        text_ = lib->function<decltype(text_)>("WriteBeaText");
        toolText_ = lib->function<decltype(toolText_)>("WriteBeaToolText");
        line_ = lib->function<decltype(line_)>("WriteBeaLine");
        close_ = lib->function<decltype(close_)>("CloseBeaFile");
        EXPECT_TRUE(create_ && param_ && text_ && toolText_ && line_ && close_);
    }

    // A machining file with one tool record and one short stroke per character of each tool.
    void Write(const std::string& path, const std::vector<BeaTool>& tools, int turnFlag = 0, int charsPerTool = 1)
    {
        ASSERT_TRUE(create_ && param_ && text_ && toolText_ && line_ && close_) << "libzekpp.so not usable";
        ASSERT_EQ(create_(path.c_str(), "O1000", "test", 100, 50, 10, 0, 0, 0, turnFlag), 0);
        for (const BeaTool& tool : tools) {
            for (int c = 0; c < charsPerTool; ++c) {
                text_("A");
                toolText_(tool.toolText.c_str());
                param_(6, tool.toolNumber);
                param_(7, tool.radius);
                param_(8, tool.length);
                param_(9, tool.registerNumber);
                param_(1, 100.0);
                line_(1.0 + c, 2.0, -0.5);
            }
        }
        ASSERT_EQ(close_(), 0);
    }

private:
    int (*create_)(const char*, const char*, const char*, double, double, double, double, double, double, int) = nullptr;
    int (*param_)(int, double) = nullptr;
    int (*text_)(const char*) = nullptr;
    int (*toolText_)(const char*) = nullptr;
    void (*line_)(double, double, double) = nullptr;
    int (*close_)() = nullptr;
};

// A machining file of only the lead-in and the header (version 600, minor 40): no records.
inline std::string HeaderOnlyBea(int turnFlag)
{
    std::string b;
    auto le = [&b](std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i)
            b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    b.push_back('\xFF');
    le(600, 4);
    le(40, 4);
    b.push_back('\0');
    le(static_cast<std::uint32_t>(turnFlag), 4);
    b.append(15, '\0');
    b.append(80, '\0');
    for (int i = 0; i < 6; ++i) {
        const double v = 0.0;
        std::uint64_t u;
        std::memcpy(&u, &v, 8);
        le(u, 8);
    }
    le(1, 2);
    le(1, 2);
    return b;
}

// A fresh folder per test, the staged installation as the program folder, message boxes
// recorded.
class PellorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setProgramFolderForTests(TARNVIK_STAGE_DIR);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name) {
            if (c == '/')
                c = '_';
        }
        dir_ = ::testing::TempDir() + "pellor_" + std::to_string(::getpid()) + "_" + name;
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override
    {
        platform::setProgramFolderForTests(TARNVIK_STAGE_DIR);
        std::filesystem::remove_all(dir_);
    }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    platform::ScriptedMessageHook boxes_;
    std::string dir_;
};

} // namespace pelltest
