// The NC output file: Windows line ends, reset of the tables, errors.

#include "zekpp/tests/lang_TestEngine.h"
#include "platform/tests/UnusualFiles.h"

#include "platform/TextCodec.h"
#include "platform/tests/TestTempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>

namespace zekpp::test {
namespace {

// This run's own scratch folder, which goes when the run ends: no other run
// of the tests (another build's, at the same time) writes there.
std::string OutputDir()
{
    // A function-local static, so all tests in this file share one folder.
    static const platform::test::TempDir dir;
    return dir.path();
}

// With capture off, the text reaches the open file. Every LF is written there as CR LF, whether it
// comes from #B or from code #10, while #13 stays a single CR.
TEST(OutputTest, NcTextIsWrittenWithCrLf)
{
    const std::string path = OutputDir() + "/prog.nc";
    TestEngine engine;
    engine.captureOutput = false;
    ASSERT_EQ(engine.LoadText("M1:\"%#B\"\"G0 X#X#BM30\"\"#B\"\nM2:\"#10;#13\""), std::nullopt);
    ASSERT_EQ(engine.OpenOutput(path), std::nullopt);
    EXPECT_TRUE(engine.IsOutputOpen());
    engine.CallMacro(1, true);
    engine.CallMacro(2, true);
    engine.CloseOutput();
    EXPECT_FALSE(engine.IsOutputOpen());
    EXPECT_FALSE(engine.HasError());

    std::string bytes;
    ASSERT_TRUE(platform::readFileBytes(path, bytes));
    EXPECT_EQ(bytes, std::string("%\r\nG0 X0\r\nM30\r\n\r\n;\r"));
}

// Reopening resets the flags and variables and truncates the file. The first two calls wrote A and
// B; after the reopen F1 is clear again, so the file holds only the A of the third call.
TEST(OutputTest, OpeningResetsFlagsAndVariablesAndReplacesTheFile)
{
    const std::string path = OutputDir() + "/reset.nc";
    TestEngine engine;
    engine.captureOutput = false;
    ASSERT_EQ(engine.LoadText("F1:\nV1\nM1:&F1(\"A\"),(\"B\")$V1[3]"), std::nullopt);
    ASSERT_EQ(engine.OpenOutputW(platform::utf8ToWide(path)), std::nullopt);
    engine.CallMacro(1, true);
    engine.CallMacro(1, true);
    ASSERT_EQ(engine.OpenOutput(path), std::nullopt);
    EXPECT_EQ(engine.Variables()[0].value, CPPTolk::kUndefined);
    EXPECT_FALSE(engine.Flags()[0].set);
    engine.CallMacro(1, true);
    engine.CloseOutput();
    std::string bytes;
    ASSERT_TRUE(platform::readFileBytes(path, bytes));
    EXPECT_EQ(bytes, "A");
}

// Opening a path whose folders do not exist returns the message and also sets the engine's error.
TEST(OutputTest, FileThatCannotBeCreatedGivesError17)
{
    TestEngine engine;
    const std::string path = OutputDir() + "/missing/folder/x.nc";
    const auto result = engine.OpenOutput(path);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, "Can\xB4t write to file '" + path + "' !");
    EXPECT_TRUE(engine.HasError());
    EXPECT_FALSE(engine.IsOutputOpen());

    // The wide twin names the path in Windows-1252; the first error stays.
    TestEngine wide;
    const std::wstring widePath = platform::utf8ToWide(OutputDir()) + L"/missing/\u00E5.nc";
    const auto wideResult = wide.OpenOutputW(widePath);
    ASSERT_TRUE(wideResult.has_value());
    EXPECT_EQ(*wideResult, "Can\xB4t write to file '" + OutputDir() + "/missing/\xE5.nc' !");
    // OpenOutput returns the stored error text, so the narrow path here still gets the wide path's
    // message.
    EXPECT_EQ(*wide.OpenOutput(path), *wideResult);
}

TEST(OutputTest, FailedWritesAreReported)
{
    const std::string path = OutputDir() + "/full.nc";
    TestEngine engine;
    engine.captureOutput = false;
    // The output is 200 + 1000 × 200 = 200200 bytes.
    ASSERT_EQ(engine.LoadText("M1:\"" + std::string(200, 'x') + "\"[1000]*(\"" + std::string(200, 'y') + "\")"),
              std::nullopt);
    ASSERT_EQ(engine.OpenOutput(path), std::nullopt);
    {
        const platform::test::FullDisk full(4096);
        // The test only means something if FullDisk is in effect, so it stops here otherwise.
        ASSERT_TRUE(full.active());
        engine.CallMacro(1, true);
        engine.CloseOutput();
    }
    EXPECT_EQ(engine.GetErrorText(), "Can\xB4t write to file '" + path + "' !");
    EXPECT_FALSE(std::filesystem::exists(path));
}

// An output that could not be written whole (a full disk) leaves the file
// before as it was, with nothing beside it; one written whole replaces it.
TEST(OutputTest, AFailedOutputLeavesTheFileBefore)
{
    const std::string folder = OutputDir() + "/kept";
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/x.nc";
    // run first writes the old content, then produces 200 x's and 1000 y's and closes the output.
    // The close happens under FullDisk(10) when fullDisk is set, or under FullDisk(0), which must
    // stay inactive.
    const auto run = [&](bool fullDisk) {
        { std::ofstream(path, std::ios::binary) << "the program before"; }
        TestEngine engine;
        engine.captureOutput = false;
        EXPECT_EQ(engine.LoadText("M1:\"" + std::string(200, 'x') + "\"[1000]*(\"y\")"), std::nullopt);
        EXPECT_EQ(engine.OpenOutput(path), std::nullopt);
        engine.CallMacro(1, true);
        {
            platform::test::FullDisk disk(fullDisk ? 10 : 0);
            EXPECT_EQ(disk.active(), fullDisk);
            engine.CloseOutput();
        }
        return engine.GetErrorText();
    };
    EXPECT_EQ(run(true), "Can\xB4t write to file '" + path + "' !");
    std::ifstream before(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(before), {}), "the program before");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
    EXPECT_EQ(run(false), "");
    // The replacing file holds all 1200 bytes.
    EXPECT_GT(std::filesystem::file_size(path), 1000u);
}

} // namespace
} // namespace zekpp::test
