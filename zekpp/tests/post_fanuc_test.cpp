// End to end: a machining file of a real text written through the exports as
// the main program writes it (a tool block per text, the glyph's character
// before its strokes), posted with the shipped Fanuc definitions.

#include <fstream>
#include "bea_test_bytes.h"
#include "post_TestSupport.h"

#include "zekpp/exports/BeaExports.h"
#include "zekpp/exports/PostExports.h"
#include "zekpp/lang/PpMessageTable.h"

#include <gtest/gtest.h>

#include <cmath>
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

    // Three texts cut with tool 3: "A" at 15000 rpm clockwise, "B" at 8000
    // counter-clockwise, "C" a drill point at 8000 clockwise. Written byte by
    // byte (version 600, minor 40), since the writer exports make no drill points.
    static void WriteSpeedChanges(const std::string& path)
    {
        beatest::Bytes b;
        b.u8(0xFF).i32(600).i32(40).u8(0).i32(0).fixed("1234", 15).fixed("TARNVIK", 80);
        for (double v : {100.0, 50.0, 10.0, 0.0, 0.0, 50.0})
            b.f64(v);
        b.i16(1).i16(1);
        auto tool = [&b](const std::string& name, float speed, int direction) {
            b.i32(0).f64(0.5).f64(0).i16(3).f64(3).f64(-0.3);
            b.f32(400).f32(80).f32(speed).i16(0).i16(direction).i16(0);
            b.i16(0).f64(0).f64(0).i16(3).counted(name);
            b.f64(0).f64(0).f32(4000).i16(0).f32(0).counted("TOOL 3");
            b.i16(0).f64(0).f64(0).i16(0).f64(0);
        };
        auto rapid = [&b](int kind, double x, double y) {
            b.i32(kind).i16(0).i16(4).i16(0).f64(x).f64(y).f64(-0.3).f64(0).i32(0);
        };
        auto line = [&b](double x0, double y0, double x1, double y1) {
            const double angle = std::atan2(y1 - y0, x1 - x0);
            b.i32(0x12).i16(0).i16(4).i16(0).f64(x0).f64(y0).f64(x1).f64(y1).f64(0).f64(0);
            b.f64(angle).f64(angle + kPi).f64(-0.3).f64(std::hypot(x1 - x0, y1 - y0)).f64(0).i32(0);
        };
        tool("A", 15000, 0);
        rapid(0x11, 10, 10);
        line(10, 10, 20.1234, 10);
        tool("B", 8000, 1);
        rapid(0x11, 30, 10);
        line(30, 10, 30, 20);
        tool("C", 8000, 0);
        rapid(0x19, 40, 15);
        beatest::WriteFile(path, b.str());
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

// One tool number, three speeds and directions: each change is written before
// the rapid that leads to the next text, and the drill point follows the rules
// of the drill macro. Both goldens were written by hand from the definitions.
TEST_F(post_fanuc, SpeedAndDirectionAreWrittenAgainWhenEitherChanges)
{
    TempFolder folder;
    const std::string bea = folder / "speeds.zek";
    WriteSpeedChanges(bea);
    for (const char* units : {"mm", "inch"}) {
        SCOPED_TRACE(units);
        const std::string nc = folder / "ABC.nc";
        const std::string definition = std::string(TARNVIK_STAGE_DIR "/PP/Fanuc_") + units + ".fgf";
        char error[256] = {};
        char second[512] = {};
        ASSERT_EQ(Post(bea.c_str(), definition.c_str(), nc.c_str(), EnglishMessageTable(), 0, 0, error, 255, second), 1)
            << error;
        const std::string golden = ReadFile(std::string(TARNVIK_TEST_DATA "/post_fanuc_speed_") + units + ".nc");
        const std::string program = ReadFile(nc);
        EXPECT_EQ(Lines(program), Lines(golden));
        EXPECT_EQ(program, golden);
    }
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
