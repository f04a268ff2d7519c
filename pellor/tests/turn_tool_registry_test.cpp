// The turn-tool registry: result codes of a tool read, point lists, the standard outlines with
// their holder shifts, the number check and the error texts.

#include "PellorTestSupport.h"
#include "platform/tests/UnusualFiles.h"
#include "TurnRegistryText.h"

#include "pellor/CPellorDll.h"
#include "pellor/CStaticFuncMix.h"
#include "pellor/PellorIni.h"
#include "pellor/TurnToolRegistry.h"

#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <tuple>
#include <string>
#include <vector>

using pellor::TurnTool;
using pellor::TurnToolPoint;
using pelltest::TurnRegistryText;

namespace {

using Points = std::vector<TurnToolPoint>;

// Compares two point lists coordinate by coordinate within the tolerance; the size check is an
// ASSERT, so on a mismatch only this helper returns and no element past the shorter list is
// indexed.
void ExpectPoints(const Points& actual, const Points& expected, double tolerance = 1e-9)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, tolerance) << "point " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, tolerance) << "point " << i;
    }
}

// Adds to the common pellor fixture a way to write a registry file; the box recorder boxes_ used
// below comes from that base.
class PellorTurnToolRegistryTest : public pelltest::PellorTest {
protected:
    // Every call writes the same turntools.ini, so each registry replaces the one before and a
    // path kept from an earlier call reads the newest text.
    std::string Registry(const TurnRegistryText& text)
    {
        const std::string path = Path("turntools.ini");
        pelltest::WriteFile(path, text.Text());
        return path;
    }
};

// ReadTurnTool answers with a code: 1 for a read tool, -1 when the index has no section or no tool
// number, -2 when the file cannot be opened, -3 when NumberOfTools is absent or not a number, -5
// for a missing or unusable parameter and -11 for a bad point count or point.
TEST_F(PellorTurnToolRegistryTest, ResultCodes)
{
    using Overrides = std::map<std::string, std::optional<std::string>>;
    struct Case {
        const char* name;
        TurnRegistryText registry;
        int index;
        int code;
    };
    // In Overrides a std::nullopt drops the key from the tool's section and a string replaces its
    // text; a count of exactly 100 points still reads, while 101 is refused in
    // TooManyPointsShowTheirMessage.
    const std::vector<Case> cases = {
        {"complete tool", TurnRegistryText().Tool(1, "Normal", 5), 1, 1},
        {"no NumberOfTools", TurnRegistryText().WithoutNumberOfTools().Tool(1, "Normal", 5), 1, -3},
        {"NumberOfTools is Error", TurnRegistryText().NumberOfTools("Error").Tool(1, "Normal", 5), 1, -3},
        {"no section for the index", TurnRegistryText().Tool(1, "Normal", 5), 2, -1},
        {"no Toolnr", TurnRegistryText().Tool(1, "Normal", 5, Overrides{{"Toolnr", std::nullopt}, {"toolNr", std::nullopt}}), 1, -1},
        {"feed missing", TurnRegistryText().Tool(1, "Normal", 5, Overrides{{"feed", std::nullopt}}), 1, -5},
        {"Width is Error", TurnRegistryText().Tool(1, "Normal", 5, Overrides{{"Width", "Error"}}), 1, -5},
        {"ToolName empty", TurnRegistryText().Tool(1, "Normal", 5, Overrides{{"ToolName", ""}}), 1, -5},
        {"noseRadius missing reads as 0", TurnRegistryText().Tool(1, "Normal", 5, Overrides{{"noseRadius", std::nullopt}}), 1, 1},
        // The tool reads whatever its tip angle; the script refuses a drill outline it cannot use.
        {"drill tip angle 0", TurnRegistryText().Tool(1, "DrillLeft", 5, Overrides{{"TipAngleDrill", "0"}}), 1, 1},
        {"drill tip angle below 0", TurnRegistryText().Tool(1, "DrillRight", 5, Overrides{{"TipAngleDrill", "-1"}}), 1, 1},
        {"unused tip angle of a Normal tool", TurnRegistryText().Tool(1, "Normal", 5, Overrides{{"TipAngleDrill", "-1"}}), 1, 1},
        {"unused tip angle of a groove tool", TurnRegistryText().Tool(1, "GroovVertDown", 5, Overrides{{"TipAngleDrill", "400"}}), 1, 1},
        {"unused tip angle 0 of a groove tool", TurnRegistryText().Tool(1, "GroovHoriLeft", 5, Overrides{{"TipAngleDrill", "0"}}), 1, 1},
        {"negative cutter count", TurnRegistryText().Tool(1, "Normal", 5, Overrides{{"NrOfCutterPos", "-1"}}), 1, -11},
        {"negative holder count", TurnRegistryText().Tool(1, "Normal", 5, Overrides{{"NrOfHolderPos", "-3"}}), 1, -11},
        {"second point missing", TurnRegistryText().Tool(1, "Normal", 5, Overrides{{"NrOfCutterPos", "3"}, {"Cutter1", "0 0"}, {"Cutter3", "1 1"}}), 1, -11},
        {"single-part point", TurnRegistryText().Tool(1, "Normal", 5, Overrides{{"NrOfHolderPos", "1"}, {"Holder1", "5"}}), 1, -11},
        {"100 points allowed", TurnRegistryText().Tool(1, "Normal", 5, Overrides{{"NrOfCutterPos", "100"}}), 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TurnTool tool;
        EXPECT_EQ(pellor::ReadTurnTool(Registry(c.registry), c.index, &tool), c.code);
    }
    // None of the refusals above, -11 included, shows a box; only counts above 100 and refused
    // point texts do, as the later tests show.
    EXPECT_TRUE(boxes_.boxes().empty());
    // The open failure answers -2 even when the tool pointer is null.
    EXPECT_EQ(pellor::ReadTurnTool(Path("missing.ini"), 1, nullptr), -2);
    // What is no regular file cannot be opened, and is not waited for.
    int n = 0;
    for (const auto& kind : platform::test::kUnusualFiles) {
        SCOPED_TRACE(kind.what);
        const std::string path = platform::test::makeUnusualFile(Path("unusual" + std::to_string(++n) + ".ini"), kind);
        EXPECT_EQ(pellor::ReadTurnTool(path, 1, nullptr), -2);
    }
}

// A number that is not finite is a damaged value: the key counts as missing, so a
// required one refuses the tool and the nose radius takes its default.
TEST_F(PellorTurnToolRegistryTest, NumbersThatAreNotFiniteCountAsMissing)
{
    // A 1 followed by 400 zeros, like the exponent form 1e400, lies far beyond the largest double,
    // so parsing overflows; nan and the two infinities are the other non-finite inputs.
    const std::string hugeDigits = "1" + std::string(400, '0');
    for (const std::string& stored : {hugeDigits, "-" + hugeDigits, std::string("1e400"), std::string("nan"),
                                      std::string("inf"), std::string("-inf")}) {
        SCOPED_TRACE(stored);
        // For a DrillLeft tool each of these six keys is required: a non-finite value in any one
        // of them makes the read return -5.
        for (const char* key : {"feed", "speed", "Width", "Height", "ToolOrigin", "TipAngleDrill"}) {
            TurnTool tool;
            EXPECT_EQ(pellor::ReadTurnTool(Registry(TurnRegistryText().Tool(1, "DrillLeft", 5, {{key, stored}})), 1,
                                           &tool),
                      -5)
                << key;
        }
        TurnTool tool;
        // noseRadius is optional, so the same value only drops it to 0 and the tool still reads.
        ASSERT_EQ(pellor::ReadTurnTool(Registry(TurnRegistryText().Tool(1, "Normal", 5, {{"noseRadius", stored}})), 1,
                                       &tool),
                  1);
        EXPECT_EQ(tool.params.noseRadius, 0.0);
        // Seeded with 3.0 so the check sees that a refused value leaves the target untouched while
        // ReadIniDouble returns false.
        double value = 3.0;
        const std::string path = Registry(TurnRegistryText().Tool(1, "Normal", 5, {{"feed", stored}}));
        EXPECT_FALSE(pellor::ReadIniDouble(value, "TOOL1", "feed", path));
        EXPECT_EQ(value, 3.0);
    }
    EXPECT_TRUE(boxes_.boxes().empty());
}

// Point counts above 100 give -11 and, unlike the refusals in ResultCodes, a box naming the tool
// index, the count read and the maximum.
TEST_F(PellorTurnToolRegistryTest, TooManyPointsShowTheirMessage)
{
    TurnTool tool;
    const std::string cutter = Registry(TurnRegistryText().Tool(4, "Normal", 5, {{"NrOfCutterPos", "101"}}));
    EXPECT_EQ(pellor::ReadTurnTool(cutter, 4, &tool), -11);
    const std::string holder = Registry(TurnRegistryText().Tool(4, "Normal", 5, {{"NrOfHolderPos", "150"}}));
    EXPECT_EQ(pellor::ReadTurnTool(holder, 4, &tool), -11);
    // One box per refused read, in the order of the reads.
    EXPECT_EQ(boxes_.boxTexts(),
              (std::vector<std::wstring>{
                  L"Max nr of turn tool points exceeded for cutter definition.\nCutter index=4 Cutter points=101 Max=100",
                  L"Max nr of turn tool points exceeded for holder definition.\nCutter index=4 Holder points=150 Max=100"}));
}

TEST_F(PellorTurnToolRegistryTest, NormalToolKeepsItsPointsAsRead)
{
    // The texts exercise the point parser: a comma as decimal separator gives 1.5, a leading plus
    // and several spaces are accepted, and text after the second number is ignored; NrOfHolderPos
    // says 4 but only Holder1 and Holder2 exist.
    const std::string path = Registry(TurnRegistryText().Tool(
        2, "Normal", 12,
        {{"noseRadius", "0.8"}, {"NrOfCutterPos", "3"}, {"Cutter1", "1,5 2"}, {"Cutter2", "+1   -2.25"},
         {"Cutter3", "0 0 ignored"}, {"NrOfHolderPos", "4"}, {"Holder1", "3 4"}, {"Holder2", "5 6"}}));
    TurnTool tool;
    ASSERT_EQ(pellor::ReadTurnTool(path, 2, &tool), 1);
    // The third argument of Tool sets the tool number, while the first is the section index passed
    // to ReadTurnTool.
    EXPECT_EQ(tool.params.toolNr, 12);
    EXPECT_DOUBLE_EQ(tool.params.noseRadius, 0.8);
    EXPECT_EQ(tool.params.toolName, "Tool 12");
    ExpectPoints(tool.cutter, {{1.5, 2}, {1, -2.25}, {0, 0}});
    // Holder3 is missing: the outline ends with the two points read.
    ExpectPoints(tool.holder, {{3, 4}, {5, 6}});

    TurnTool withoutOutlines;
    // With the fourth argument false the parameters are still read and the result is 1, but no
    // outline is filled.
    EXPECT_EQ(pellor::ReadTurnTool(path, 2, &withoutOutlines, false), 1);
    EXPECT_TRUE(withoutOutlines.cutter.empty());
}

TEST_F(PellorTurnToolRegistryTest, RefusedPointValueShowsTheCheckMessage)
{
    const std::string path =
        Registry(TurnRegistryText().Tool(1, "Normal", 5, {{"NrOfCutterPos", "1"}, {"Cutter1", "1x 2"}}));
    TurnTool tool;
    // The point text 1x is refused with the same box that CheckNumberStr shows in
    // AcceptsAndRefuses, and the read ends with -11.
    EXPECT_EQ(pellor::ReadTurnTool(path, 1, &tool), -11);
    EXPECT_EQ(boxes_.boxTexts(),
              (std::vector<std::wstring>{
                  L"Incorrect numeric value, only plus (+), minus (-), decimal (, or .) and 0-9 allowed."}));
}

// BuildGrooveToolShape returns a closed outline that starts and ends at the reference point (0,0).
// Origins 1 to 8 place that point counterclockwise round the rectangle, starting at its lower left
// corner. Odd origins are corners and give five points; even origins are side midpoints and give
// six.
TEST(PellorGrooveToolShapeTest, OutlinesByOrigin)
{
    const double w = 4;
    const double h = 10;
    const std::vector<Points> expected = {
        {{0, 0}, {0, h}, {w, h}, {w, 0}, {0, 0}},
        {{0, 0}, {-w / 2, 0}, {-w / 2, h}, {w / 2, h}, {w / 2, 0}, {0, 0}},
        {{0, 0}, {-w, 0}, {-w, h}, {0, h}, {0, 0}},
        {{0, 0}, {0, h / 2}, {-w, h / 2}, {-w, -h / 2}, {0, -h / 2}, {0, 0}},
        {{0, 0}, {-w, 0}, {-w, -h}, {0, -h}, {0, 0}},
        {{0, 0}, {-w / 2, 0}, {-w / 2, -h}, {w / 2, -h}, {w / 2, 0}, {0, 0}},
        {{0, 0}, {0, -h}, {w, -h}, {w, 0}, {0, 0}},
        {{0, 0}, {0, -h / 2}, {w, -h / 2}, {w, h / 2}, {0, h / 2}, {0, 0}},
    };
    for (int origin = 1; origin <= 8; ++origin) {
        SCOPED_TRACE(origin);
        Points points;
        // The return value is the number of points written.
        EXPECT_EQ(pellor::BuildGrooveToolShape(origin, w, h, points), static_cast<int>(expected[origin - 1].size()));
        ExpectPoints(points, expected[origin - 1]);
    }
    // The worked example: origin 2, width 4, height 10.
    Points points;
    pellor::BuildGrooveToolShape(2, 4, 10, points);
    ExpectPoints(points, {{0, 0}, {-2, 0}, {-2, 10}, {2, 10}, {2, 0}, {0, 0}});

    // An origin outside 1 to 8, a zero width or a negative height yields 0 and clears the list,
    // which is seeded with one point to show that it is emptied.
    for (auto [origin, width, height] : {std::tuple{9, 4.0, 10.0}, {0, 4.0, 10.0}, {1, 0.0, 10.0}, {1, 4.0, -1.0}}) {
        Points none{{1, 1}};
        EXPECT_EQ(pellor::BuildGrooveToolShape(origin, width, height, none), 0);
        EXPECT_TRUE(none.empty());
    }
}

// A drill of length 50 and diameter 10 has its tip at (0,0), and its body runs along +x for left
// and -x for right. The slanted tip edge reaches the radius 5 at x = 5*tan(90 - tipAngle/2), which
// for 90 degrees is 5*tan(45) = 5.
TEST(PellorDrillToolShapeTest, TipAtTheReferencePoint)
{
    Points left;
    EXPECT_EQ(pellor::BuildDrillToolShape(true, 50, 10, 90, left), 6);
    ExpectPoints(left, {{0, 0}, {5, 5}, {50, 5}, {50, -5}, {5, -5}, {0, 0}}, 1e-9);

    Points right;
    pellor::BuildDrillToolShape(false, 50, 10, 118, right);
    // For 118 degrees the half angle is 59, so the edge meets the radius at 5*tan(31 degrees).
    const double t = 5 * std::tan((90.0 - 59.0) * 3.14159265358979323846 / 180.0); // about 3.004
    ExpectPoints(right, {{0, 0}, {-t, 5}, {-50, 5}, {-50, -5}, {-t, -5}, {0, 0}}, 1e-9);
    EXPECT_NEAR(t, 3.0043, 1e-4);
}

// The registry road applies the same builders: tool 1 gets the 90 degree drill outline of the test
// above, and its holder point (1,2) moves by the drill's width 50 in x to (51,2).
TEST_F(PellorTurnToolRegistryTest, StandardToolsThroughTheRegistry)
{
    const std::string path = Registry(
        TurnRegistryText()
            .Tool(1, "DrillLeft", 7, {{"Width", "50"}, {"Height", "10"}, {"TipAngleDrill", "90"}, {"NrOfHolderPos", "1"},
                                      {"Holder1", "1 2"}})
            .Tool(2, "Something", 8, {{"NrOfCutterPos", "2"}, {"Cutter1", "1 1"}, {"Cutter2", "2 2"},
                                      {"NrOfHolderPos", "1"}, {"Holder1", "1 2"}})
            .Tool(3, "GroovVertDown", 9, {{"ToolOrigin", "9"}, {"NrOfHolderPos", "1"}, {"Holder1", "0 0"}})
            .Tool(4, "GroovHoriLeft", 10, {{"ToolOrigin", "2.9"}, {"Width", "0"}}));
    TurnTool tool;
    ASSERT_EQ(pellor::ReadTurnTool(path, 1, &tool), 1);
    ExpectPoints(tool.cutter, {{0, 0}, {5, 5}, {50, 5}, {50, -5}, {5, -5}, {0, 0}}, 1e-9);
    ExpectPoints(tool.holder, {{51, 2}});

    ASSERT_EQ(pellor::ReadTurnTool(path, 2, &tool), 1); // unknown type: no cutter outline
    // Type Something drops even the Cutter points listed for it, and its holder stays unshifted.
    EXPECT_TRUE(tool.cutter.empty());
    ExpectPoints(tool.holder, {{1, 2}});

    ASSERT_EQ(pellor::ReadTurnTool(path, 3, &tool), 1); // origin 9: no outline, not an error
    EXPECT_TRUE(tool.cutter.empty());
    // Without an outline the holder still moves 10 up in y.
    ExpectPoints(tool.holder, {{0, 10}});

    ASSERT_EQ(pellor::ReadTurnTool(path, 4, &tool), 1); // width 0: no outline
    EXPECT_TRUE(tool.cutter.empty());
    // ToolOrigin 2.9 is stored as the whole number 2.
    EXPECT_EQ(tool.params.toolOrigin, 2);
}

// BuildStandardToolShape moves every holder point by one offset picked by type and origin, and
// Normal2 gets no shift. For example, GroovHoriLeft with origin 1, width 4 and height 10 moves
// (1,2) by (4,5) to (5,7).
TEST(PellorStandardToolShapeTest, HolderShiftsByTypeAndOrigin)
{
    const double w = 4;
    const double h = 10;
    struct Case {
        const char* type;
        int origin;
        double dx, dy;
    };
    const Case cases[] = {
        {"GroovVertDown", 1, w / 2, h},    {"GroovVertDown", 2, 0, h},        {"GroovVertDown", 3, -w / 2, h},
        {"GroovVertDown", 5, 0, h},        {"GroovHoriLeft", 1, w, h / 2},    {"GroovHoriLeft", 4, w, 0},
        {"GroovHoriLeft", 7, w, -h / 2},   {"GroovHoriLeftUp", 1, 0, h},      {"GroovHoriLeftUp", 2, -w, h},
        {"GroovHoriLeftUp", 3, -w, h},     {"GroovHoriLeftUp", 4, 0, 0},      {"GroovHoriLeftUp", 5, -w, -h},
        {"GroovHoriLeftUp", 6, -w, -h},    {"GroovHoriLeftUp", 7, 0, -h},     {"GroovHoriLeftUp", 8, 0, 0},
        {"GroovHoriRight", 3, -w, h / 2},  {"GroovHoriRight", 5, -w, -h / 2}, {"GroovHoriRight", 8, -w, 0},
        {"DrillLeft", 1, w, 0},            {"DrillRight", 6, -w, 0},          {"Normal2", 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.origin));
        Points cutter{{7, 7}};
        Points holder{{1, 2}, {-3, 0.5}};
        // Only the holder shift is checked here; the cutter list is not compared.
        pellor::BuildStandardToolShape(c.type, c.origin, w, h, 90, cutter, holder);
        ExpectPoints(holder, {{1 + c.dx, 2 + c.dy}, {-3 + c.dx, 0.5 + c.dy}});
    }
}

// CheckNumberStr accepts digits with one sign and one decimal separator, comma or dot. A sign
// after a digit is refused, the empty string reads as 0, and 99 characters is the longest text
// taken.
TEST(PellorCheckNumberStrTest, AcceptsAndRefuses)
{
    struct Case {
        std::string text;
        bool accepted;
        double value;            // the value afterwards (unchanged 99 when refused)
        const wchar_t* message;  // the box of a refused text
    };
    const Case cases[] = {
        {"1,5", true, 1.5, nullptr},
        {"+1", true, 1.0, nullptr},
        {"-2.25", true, -2.25, nullptr},
        {"", true, 0.0, nullptr},
        {".5", true, 0.5, nullptr},
        {"1x", false, 99, L"Incorrect numeric value, only plus (+), minus (-), decimal (, or .) and 0-9 allowed."},
        {"1 2", false, 99, L"Incorrect numeric value, only plus (+), minus (-), decimal (, or .) and 0-9 allowed."},
        {"1-2", false, 99, L"Incorrect minus (-) sign"},
        {"1+2", false, 99, L"Incorrect plus (+) sign"},
        {"1.2,3", false, 99, L"More then one decimal dot."},
        {std::string(100, '1'), false, 99, L"CStaticFuncMix::CheckNumberStr() To long string to translate."},
        {std::string(99, '1'), true, 1.1111111111111111e98, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh hook per case collects only the boxes that this case shows.
        platform::ScriptedMessageHook boxes;
        double value = 99;
        EXPECT_EQ(CStaticFuncMix::CheckNumberStr(c.text, value), c.accepted);
        EXPECT_DOUBLE_EQ(value, c.value);
        if (c.message) {
            EXPECT_EQ(boxes.boxTexts(), std::vector<std::wstring>{c.message});
        } else {
            EXPECT_TRUE(boxes.boxes().empty());
        }
    }
}

// Each code maps to its text, followed by the tool index and the registry path on lines of their
// own; codes without a text, such as -4 or 1, give Undefined error.
TEST(PellorTurnToolErrorTextTest, TextsByCode)
{
    const std::pair<int, std::string> cases[] = {
        {-1, "The toolindex do not excist in toolregister file"},
        {-2, "Can't open tool regestry file"},
        {-3, "Can't read the value NumberOfTools from toolregister file"},
        {-5, "Failed to read tool params for requested tool from toolregister file"},
        {-11, "Failed to read the tool geometry from the tool libary ini-file."},
        {-4, "Undefined error"},
        {1, "Undefined error"},
    };
    // The path with backslashes comes back unchanged after the tool index line.
    for (const auto& [code, text] : cases)
        EXPECT_EQ(pellor::GetTurnToolErrorText("C:\\reg\\turn.ini", 7, code), text + "\nTool index:7\nC:\\reg\\turn.ini");
    // The text is Windows-1252: a path with letters beyond ASCII is written in it as it reads.
    EXPECT_EQ(pellor::GetTurnToolErrorText("/verktyg \xC3\xA5/turn.ini", 2, -2),
              "Can't open tool regestry file\nTool index:2\n/verktyg \xE5/turn.ini");
}

TEST_F(PellorTurnToolRegistryTest, ToolTypeLookup)
{
    const std::string path = Registry(TurnRegistryText().Tool(3, "GroovHoriRight", 5));
    char type[255] = "unchanged";
    // GetTurnToolType copies the type of the indexed section into the buffer.
    EXPECT_TRUE(CPellorDll::GetTurnToolType(path, 3, type));
    EXPECT_STREQ(type, "GroovHoriRight");
    std::strcpy(type, "unchanged");
    // An index with no section still returns true and leaves the buffer as it was, so true alone
    // does not mean the tool exists.
    EXPECT_TRUE(CPellorDll::GetTurnToolType(path, 4, type));
    EXPECT_STREQ(type, "unchanged");
}

} // namespace
