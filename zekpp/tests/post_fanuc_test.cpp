// End to end: a machining file of a real text written through the exports as
// the main program writes it (a tool block per text, the glyph's character
// before its strokes), posted with the shipped Fanuc definitions.

#include <fstream>
#include "post_TestSupport.h"

#include "zekpp/exports/BeaExports.h"
#include "zekpp/exports/PostExports.h"
#include "zekpp/lang/PpMessageTable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <sys/stat.h>

namespace zekpp::test {
namespace {

using Strings = std::vector<std::string>;

// 2025-12-14 14:47:00 UTC.
constexpr std::time_t kRunTime = 1765723620;

class post_fanuc : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tz = std::getenv("TZ");
        if (tz != nullptr)
            oldTz_ = tz;
        hadTz_ = tz != nullptr;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        SetPostClock([] { return kRunTime; });
    }
    void TearDown() override
    {
        SetPostClock(nullptr);
        if (hadTz_)
            ::setenv("TZ", oldTz_.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

    // "LO" with tool 3 (an L of two lines, an O of two half circles), then
    // "I" with tool 4.
    static void WriteText(const std::string& path)
    {
        ASSERT_EQ(CreateBeaFileExt(path.c_str(), "1234", "TARNVIK", 100, 50, 10, 0, 0, 50, 0), 0);
        WriteBeaText("LO");
        WriteBeaToolText("TOOL 3");
        WriteBeaParam(6, 3);
        WriteBeaParam(14, 5.0);
        WriteBeaParam(7, 0.5);
        WriteBeaParam(0, 400);
        WriteBeaParam(1, 80);
        WriteBeaParam(2, 15000);
        WriteBeaParam(3, 0);
        WriteBeaParam(14, 3);
        WriteBeaParam(15, -0.3);
        WriteBeaText("L");
        WriteBeaFastTravel(10, 30, -0.3);
        WriteBeaLine(10, 10, -0.3);
        WriteBeaLine(20, 10, -0.3);
        WriteBeaText("O");
        WriteBeaFastTravel(35, 20, -0.3);
        WriteBeaArc_XYZ(25, 20, -0.3, 30, 20, 0);
        WriteBeaArc_XYZ(35, 20, -0.3, 30, 20, 0);

        WriteBeaText("I");
        WriteBeaToolText("TOOL 4");
        WriteBeaParam(6, 4);
        WriteBeaParam(7, 0.25);
        WriteBeaParam(0, 300);
        WriteBeaParam(1, 60);
        WriteBeaParam(2, 12000);
        WriteBeaParam(3, 1);
        WriteBeaParam(15, -0.5);
        WriteBeaText("I");
        WriteBeaFastTravel(50, 10, -0.5);
        WriteBeaLine(50, 30, -0.5);
        ASSERT_EQ(CloseBeaFile(), 0);
    }

    std::string oldTz_;
    bool hadTz_ = false;
};

// Every line of the golden program was checked by hand against the strokes above.
TEST_F(post_fanuc, MillimetreProgramMatchesTheGolden)
{
    TempFolder folder;
    const std::string bea = folder / "tempbea.zek";
    const std::string nc = folder / "LO.nc";
    WriteText(bea);
    char error[256] = {};
    char second[512] = {};
    ASSERT_EQ(Post(bea.c_str(), TARNVIK_STAGE_DIR "/PP/Fanuc_mm.fgf", nc.c_str(), SwedishMessageTable(), 0, 0, error,
                   255, second),
              1)
        << error;
    const std::string golden = ReadFile(TARNVIK_TEST_DATA "/post_fanuc_mm.nc");
    const std::string program = ReadFile(nc);
    const Strings expected = Lines(golden);
    const Strings got = Lines(program);
    ASSERT_EQ(got.size(), expected.size()) << program;
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], expected[i]) << "line " << i + 1;
    EXPECT_EQ(program, golden);
}

// A definition saved with Windows line ends posts the same program.
TEST_F(post_fanuc, DefinitionWithCrLfLineEndsPostsTheSameProgram)
{
    TempFolder folder;
    const std::string bea = folder / "tempbea.zek";
    const std::string nc = folder / "LO.nc";
    const std::string definition = folder / "Fanuc_crlf.fgf";
    WriteText(bea);
    std::string text;
    for (char c : ReadFile(TARNVIK_STAGE_DIR "/PP/Fanuc_mm.fgf")) {
        if (c == '\n')
            text += '\r';
        text += c;
    }
    {
        std::ofstream out(definition, std::ios::binary);
        out << text;
    }
    char error[256] = {};
    char second[512] = {};
    ASSERT_EQ(Post(bea.c_str(), definition.c_str(), nc.c_str(), SwedishMessageTable(), 0, 0, error, 255, second), 1)
        << error;
    EXPECT_EQ(ReadFile(nc), ReadFile(TARNVIK_TEST_DATA "/post_fanuc_mm.nc"));
}

TEST_F(post_fanuc, InchProgramUsesG20AndFourDecimals)
{
    TempFolder folder;
    const std::string bea = folder / "tempbea.zek";
    const std::string nc = folder / "LO.nc";
    WriteText(bea);
    char error[256] = {};
    ASSERT_EQ(ZekPostProc(bea.c_str(), TARNVIK_STAGE_DIR "/PP/Fanuc_inch.fgf", nc.c_str(), EnglishMessageTable(),
                          error, 255),
              1)
        << error;
    const Strings got = Lines(ReadFile(nc));
    const Strings mm = Lines(ReadFile(TARNVIK_TEST_DATA "/post_fanuc_mm.nc"));
    ASSERT_EQ(got.size(), mm.size());
    EXPECT_EQ(got[5], "G20 G17 G40 G49 G80 G90");
    EXPECT_EQ(got[3], "(T3 D1. TOOL 3)");
    EXPECT_EQ(got[12], "G01 Z-0.3 F80");
    EXPECT_EQ(got[18], "G03 X25. Y20. I-5. J0. F400");
}

// The definitions are installed readable, so that a user can copy and adapt one.
TEST_F(post_fanuc, DefinitionsAreStagedAndAnswerTheQueries)
{
    for (const char* name : {"Fanuc_mm.fgf", "Fanuc_inch.fgf"}) {
        const std::string path = std::string(TARNVIK_STAGE_DIR "/PP/") + name;
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0) << path;
        EXPECT_NE(st.st_mode & S_IROTH, 0u);
        char error[256] = {};
        char result[260] = {};
        ASSERT_EQ(GetPpNcExt(path.c_str(), 0, EnglishMessageTable(), error, 255, result), 1) << error;
        EXPECT_STREQ(result, "nc");
        ASSERT_EQ(GetPpNCExtFilter(path.c_str(), 0, EnglishMessageTable(), error, 255, result), 1);
        EXPECT_STREQ(result, "*.nc");
        ASSERT_EQ(GetPpNCPath(path.c_str(), 0, EnglishMessageTable(), error, 255, result), 1);
        EXPECT_STREQ(result, "");
    }
}

} // namespace
} // namespace zekpp::test
