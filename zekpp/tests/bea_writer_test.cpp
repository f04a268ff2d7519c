// Golden bytes of the machining-file writer, built by hand from the record layouts.

#include "platform/tests/UnusualFiles.h"
#include "zekpp/bea/BeaReader.h"
#include "zekpp/bea/BeaWriter.h"
#include "zekpp/exports/BeaExports.h"
#include "zekpp/geometry/PlaneGeometry.h"
#include "zekpp/tests/bea_test_bytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using beatest::Bytes;
using zekpp::kPi;

namespace {

// First differing offset, for a readable failure.
::testing::AssertionResult SameBytes(const std::string& expected, const std::string& actual)
{
    // Compares the common prefix first, so a mismatch inside it is reported by offset even when
    // the sizes also differ; a size difference is reported only when one string is a prefix of the
    // other.
    const std::size_t n = std::min(expected.size(), actual.size());
    for (std::size_t i = 0; i < n; ++i)
        if (expected[i] != actual[i])
            return ::testing::AssertionFailure() << "first difference at offset " << i << " of "
                                                 << expected.size() << " expected bytes";
    if (expected.size() != actual.size())
        return ::testing::AssertionFailure() << "size " << actual.size() << ", expected " << expected.size();
    return ::testing::AssertionSuccess();
}

Bytes LeadIn()
{
    // Nine bytes: the 0xFF marker, then 600 and 40 as 32-bit little-endian fields. Together with
    // the 152-byte header from AppendHeader, this makes the 161 bytes the tests expect for an
    // empty file.
    return Bytes().u8(0xFF).i32(600).i32(40);
}

void AppendHeader(Bytes& b, int turnFlag, const std::string& name, const std::string& text,
                  const double values[6])
{
    // Layout: one zero byte, the 32-bit flag, the name in 15 NUL-padded bytes and the text in 80,
    // then six doubles and two 16-bit ones: 1 + 4 + 15 + 80 + 48 + 4 = 152 bytes.
    b.u8(0).i32(turnFlag).fixed(name, 15).fixed(text, 80);
    for (int i = 0; i < 6; ++i)
        b.f64(values[i]);
    b.i16(1).i16(1);
}

// Tool record in the order of the layout table; strings empty = absent (length 0).
struct ToolBytes {
    double radius = 0, length = 0;
    int reg = 0;
    double clearance = 0, depth = 0;
    float feedXY = 0, feedZ = 0, speed = 0;
    int comp = 0, dir = 0, coolant = 0, p16 = 0;
    double p17 = 0, p18 = 0;
    int tool = 0;
    std::string name;
    double offX = 0, offY = 0;
    float maxSpeed = 0;
    int options = 0;
    float p19 = 0;
    std::string toolText;
};

void AppendTool(Bytes& b, const ToolBytes& t)
{
    // With both strings absent the record totals 134 bytes; the name length field sits at offset
    // 76 (4 + 8 + 8 + 2 + 8 + 8 + 12 + 8 + 16 + 2), which the long-text test reads directly.
    b.i32(0).f64(t.radius).f64(t.length).i16(t.reg).f64(t.clearance).f64(t.depth);
    b.f32(t.feedXY).f32(t.feedZ).f32(t.speed);
    b.i16(t.comp).i16(t.dir).i16(t.coolant).i16(t.p16).f64(t.p17).f64(t.p18).i16(t.tool);
    // An absent string is a bare 2-byte zero length, while a present one costs 2 + size + 1 bytes,
    // so the name "B" adds 2 bytes to the record.
    if (t.name.empty())
        b.i16(0);
    else
        b.counted(t.name);
    b.f64(t.offX).f64(t.offY).f32(t.maxSpeed).i16(t.options).f32(t.p19);
    if (t.toolText.empty())
        b.i16(0);
    else
        b.counted(t.toolText);
    b.i16(0).f64(0).f64(0).i16(0).f64(0);  // ramp block
}

void AppendRapid(Bytes& b, double x, double y, double z)
{
    // Kind 0x11, three 16-bit fields, the target point, a zero double and a zero 32-bit field: 46
    // bytes in all.
    b.i32(0x11).i16(0).i16(4).i16(0).f64(x).f64(y).f64(z).f64(0).i32(0);
}

struct SegBytes {
    int kind;
    double sx, sy, ex, ey, cx, cy, sa, ea, zs, lr;
};

void AppendSegment(Bytes& b, const SegBytes& s, bool endCopy = false, double copyX = 0, double copyY = 0)
{
    // A segment record is 102 bytes, or 118 with the end copy. For lines, sa and ea hold the
    // direction and its reverse, zs holds Z and lr the length; for arcs, zs holds the signed sweep
    // and lr the radius.
    b.i32(s.kind).i16(0).i16(4).i16(0);
    b.f64(s.sx).f64(s.sy).f64(s.ex).f64(s.ey).f64(s.cx).f64(s.cy).f64(s.sa).f64(s.ea).f64(s.zs).f64(s.lr);
    b.f64(0).i32(0);
    if (endCopy)
        b.f64(copyX).f64(copyY);
}

class BeaWriterTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Closing here ends any file a failed assertion left open, so the writer behind the free
        // functions does not carry over into the next test, and the file can then be removed.
        CloseBeaFile();
        std::remove(path_.c_str());
    }
    std::string path_ = beatest::TempPath("writer.bea");
};

}  // namespace

TEST_F(BeaWriterTest, EmptyFileIsTheBareHeader)
{
    ASSERT_EQ(CreateBeaFile(path_.c_str()), 0);
    EXPECT_EQ(CloseBeaFile(), 0);
    Bytes expected = LeadIn();
    const double zeros[6] = {};
    AppendHeader(expected, -1, "", "", zeros);
    // 9 lead-in bytes + 152 header bytes; this checks the hand-made layout itself before the files
    // are compared.
    ASSERT_EQ(expected.size(), 161u);
    EXPECT_TRUE(SameBytes(expected.str(), beatest::ReadFile(path_)));
}

TEST_F(BeaWriterTest, OneRapidWritesAZeroToolRecordFirst)
{
    ASSERT_EQ(CreateBeaFile(path_.c_str()), 0);
    WriteBeaFastTravel(1, 2, 3);
    EXPECT_EQ(CloseBeaFile(), 0);

    Bytes expected = LeadIn();
    const double zeros[6] = {};
    AppendHeader(expected, -1, "", "", zeros);
    // A move made before any tool is set still gets a tool record first, all zero with both
    // strings absent (134 bytes), then the 46-byte rapid.
    AppendTool(expected, ToolBytes{});
    ASSERT_EQ(expected.size(), 161u + 134u);
    AppendRapid(expected, 1, 2, 3);
    ASSERT_EQ(expected.size(), 161u + 134u + 46u);
    EXPECT_TRUE(SameBytes(expected.str(), beatest::ReadFile(path_)));
}

TEST_F(BeaWriterTest, ToolBlockAndEveryMoveKind)
{
    ASSERT_EQ(CreateBeaFileExt(path_.c_str(), "PROG1", "Engraving", 100, 50, 10, 1, 2, 3, 0), 0);
    // These calls return nonzero when an open writer took the text; "A" becomes the tool name and
    // "Flat 2mm" the tool text in the record below.
    EXPECT_NE(WriteBeaText("A"), 0);
    EXPECT_NE(WriteBeaToolText("Flat 2mm"), 0);
    const std::pair<int, double> params[] = {
        {0, 1200.5}, {1, 300.25}, {2, 18000}, {3, 1.9}, {4, 24000}, {5, 1}, {6, 7.8}, {7, 1.5},
        {8, 40.25}, {9, 12}, {10, 0.5}, {11, -0.25}, {12, 0}, {13, 5}, {14, 5.5}, {15, -1.25},
        {16, 2}, {17, 2.5}, {18, -0.75}, {19, 3.5},
    };
    // The expected record shows that some values are converted: 7.8 for id 6 becomes tool 7, and
    // -0.75 for id 18 is stored as 0.75.
    for (auto [id, value] : params)
        EXPECT_EQ(WriteBeaParam(id, value), 0);

    WriteBeaFastTravel(0, 0, 5);
    WriteBeaArc_XY(10, 0, 5, 0);  // counter-clockwise half circle through (5, -5)
    WriteBeaLine(10, 5, -1);
    // A parameter change after moves makes the tool pending again, so a second tool record, now
    // with comp 1, comes before the next line.
    WriteBeaParam(12, 2);         // radius compensation of the second kind from here on
    WriteBeaLine(20, 5, -1);
    WriteBeaArc_XYZ(20, -5, -1, 20, 0, 1);
    EXPECT_EQ(CloseBeaFile(), 0);

    Bytes expected = LeadIn();
    const double values[6] = {100, 50, 10, 1, 2, 3};
    AppendHeader(expected, 0, "PROG1", "Engraving", values);
    ToolBytes tool;
    tool.radius = 1.5;
    tool.length = 40.25;
    tool.reg = 12;
    tool.clearance = 5.5;
    tool.depth = -1.25;
    tool.feedXY = 1200.5f;
    tool.feedZ = 300.25f;
    tool.speed = 18000.0f;
    tool.dir = 1;
    tool.coolant = 1;
    tool.p16 = 1;
    tool.p17 = 2.5;
    tool.p18 = 0.75;
    tool.tool = 7;
    tool.name = "A";
    tool.offX = 0.5;
    tool.offY = -0.25;
    tool.maxSpeed = 24000.0f;
    tool.options = 1 | 4;
    tool.p19 = 3.5f;
    tool.toolText = "Flat 2mm";
    AppendTool(expected, tool);
    AppendRapid(expected, 0, 0, 5);
    // Arc from (0,0) to (10,0) with radius 5: centre (5,0), start angle π and a counter-clockwise
    // sweep of π ending at 2π.
    AppendSegment(expected, {0x04, 0, 0, 10, 0, 5, 0, kPi, 2 * kPi, kPi, 5});
    // Line from (10,0) to (10,5): direction π/2, reverse 3π/2, Z -1, length 5.
    AppendSegment(expected, {0x12, 10, 0, 10, 5, 0, 0, kPi / 2, kPi / 2 + kPi, -1, 5});
    tool.comp = 1;
    AppendTool(expected, tool);
    // With compensation 2 the kind gains 0x300 and the record repeats the end point; this line has
    // direction 0, reverse π and length 10.
    AppendSegment(expected, {0x312, 10, 5, 20, 5, 0, 0, 0, kPi, -1, 10}, true, 20, 5);
    // The final argument 1 gave a clockwise arc about (20,0), from angle π/2 to -π/2, a sweep of
    // -π.
    AppendSegment(expected, {0x304, 20, 5, 20, -5, 20, 0, kPi / 2, -kPi / 2, -kPi, 5}, true, 20, -5);
    EXPECT_TRUE(SameBytes(expected.str(), beatest::ReadFile(path_)));
}

TEST_F(BeaWriterTest, LongTextsAreCutNeverWrapped)
{
    const std::string name20(20, 'N');
    const std::string text100(100, 'T');
    const std::string toolName(70000, 'x');
    ASSERT_EQ(CreateBeaFileExt(path_.c_str(), name20.c_str(), text100.c_str(), 0, 0, 0, 0, 0, 0, 1), 0);
    WriteBeaText(toolName.c_str());
    WriteBeaFastTravel(0, 0, 0);
    ASSERT_EQ(CloseBeaFile(), 0);

    const std::string file = beatest::ReadFile(path_);
    ASSERT_GT(file.size(), 161u + 80u);
    // Each fixed field keeps its last byte for the NUL, so only 14 and 79 characters survive; the
    // text field starts at 9 + 1 + 4 + 15 = 29.
    EXPECT_EQ(file.substr(14, 15), std::string(14, 'N') + '\0');
    EXPECT_EQ(file.substr(29, 80), std::string(79, 'T') + '\0');
    // Name length field at offset 76 of the tool record: 65535 (65534 characters and the NUL).
    const std::size_t lengthAt = 161 + 76;
    EXPECT_EQ(static_cast<unsigned char>(file[lengthAt]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(file[lengthAt + 1]), 0xFF);
    EXPECT_EQ(file[lengthAt + 2 + 65533], 'x');
    EXPECT_EQ(file[lengthAt + 2 + 65534], '\0');
    // The cut name costs 65535 bytes more than an absent one: 2 + 65534 + 1 against 2.
    EXPECT_EQ(file.size(), 161u + 134u + 65535u + 46u);
}

TEST_F(BeaWriterTest, WriteErrorIsReportedByClose)
{
    ASSERT_EQ(CreateBeaFile(path_.c_str()), 0);
    {
        // Writes fail inside this scope, yet the lines keep coming; only Close reports the
        // failure, with 1, and the partial file is deleted.
        const platform::test::FullDisk full(4096);
        ASSERT_TRUE(full.active());
        for (int i = 0; i < 1000; ++i)
            WriteBeaLine(i, i, 0);
        EXPECT_EQ(CloseBeaFile(), 1);
    }
    EXPECT_FALSE(std::filesystem::exists(path_));
    // Nothing open afterwards: a second close has nothing to report.
    EXPECT_EQ(CloseBeaFile(), 0);
}

TEST_F(BeaWriterTest, CreateFailuresAndCallsWithoutWriter)
{
    // A missing folder and a null path both fail with 1 and leave no writer open.
    EXPECT_EQ(CreateBeaFile("/nonexistent-folder/x.bea"), 1);
    EXPECT_EQ(CreateBeaFile(nullptr), 1);
    // No writer: the other functions do nothing.
    WriteBeaFastTravel(1, 2, 3);
    EXPECT_EQ(WriteBeaText("A"), 0);
    EXPECT_EQ(WriteBeaParam(6, 1), 0);
    EXPECT_EQ(CloseBeaFile(), 0);
}

TEST_F(BeaWriterTest, CreatingAgainFinishesTheOpenFile)
{
    const std::string second = beatest::TempPath("writer2.bea");
    ASSERT_EQ(CreateBeaFile(path_.c_str()), 0);
    WriteBeaFastTravel(1, 2, 3);
    // Creating while a file is open finishes the first file, which already holds header, zero tool
    // and rapid: 341 bytes.
    ASSERT_EQ(CreateBeaFile(second.c_str()), 0);
    // The first file is complete before the second is closed.
    EXPECT_EQ(beatest::ReadFile(path_).size(), 161u + 134u + 46u);
    EXPECT_EQ(CloseBeaFile(), 0);
    EXPECT_EQ(beatest::ReadFile(second).size(), 161u);
    std::remove(second.c_str());
}

TEST(BeaWriterFields, ParamRulesOnThePendingTool)
{
    const std::string path = beatest::TempPath("fields.bea");
    int code = -1;
    // With no name, no text and flag -1, this gives the same 161-byte header as CreateBeaFile;
    // PendingTool exposes the record the next move will write.
    auto w = zekpp::BeaWriter::Create(path.c_str(), nullptr, nullptr, {}, -1, code);
    ASSERT_EQ(code, zekpp::kBeaWriteOk);
    const zekpp::BeaTool& t = w->PendingTool();

    w->SetParam(19, 2.5);
    w->SetParam(19, 0);
    // A nonzero id 19 sets bit 4 and a zero clears it without touching p19; id 5 does the same
    // with bit 1.
    EXPECT_EQ(t.optionBits & 4, 0);
    EXPECT_EQ(t.p19, 2.5f);  // the value stays

    w->SetParam(5, 1);
    w->SetParam(5, 0);
    EXPECT_EQ(t.optionBits, 0);

    w->SetParam(6, -3.9);
    EXPECT_EQ(t.toolNumber, -3);  // truncated toward zero
    w->SetParam(13, -0.5);
    // Any nonzero coolant value, negative ones too, is stored as 1.
    EXPECT_EQ(t.coolant, 1);

    EXPECT_TRUE(w->SetName("B"));
    EXPECT_FALSE(w->SetName(""));
    EXPECT_FALSE(w->SetName(nullptr));
    EXPECT_EQ(t.name, "B");

    w->FastTravel(0, 0, 0);
    // A move writes the pending tool and clears the flag; any SetParam, even with an unknown id,
    // sets it again.
    EXPECT_FALSE(w->ToolPending());
    w->SetParam(25, 1);  // unknown id: no field, but a tool record again
    EXPECT_TRUE(w->ToolPending());

    // No arc for a radius too small for the chord; the pending tool is still written.
    w->ArcXY(10, 0, 4, 0);
    EXPECT_FALSE(w->ToolPending());
    EXPECT_EQ(w->Close(), zekpp::kBeaWriteOk);
    // 161 header, 136 for the tool named "B", 46 for the rapid, then a second 136-byte tool record
    // with the kept name; the rejected arc still writes it, since its chord of 10 exceeds the
    // diameter of 8.
    EXPECT_EQ(beatest::ReadFile(path).size(), 161u + 134u + 2u /* "B" */ + 46u + 134u + 2u);
    std::remove(path.c_str());
}

TEST_F(BeaWriterTest, RadiusCompensationMarksLinesAndArcsUntilSwitchedOff)
{
    ASSERT_EQ(CreateBeaFile(path_.c_str()), 0);
    WriteBeaFastTravel(0, 0, 0);
    WriteBeaParam(12, 1);
    WriteBeaLine(1, 0, 0);
    WriteBeaArc_XYZ(1, 0, 0, 2, 0, 0);
    WriteBeaFastTravel(5, 5, 5);  // rapids never carry the marks
    WriteBeaParam(12, 2);
    WriteBeaLine(6, 5, 0);
    WriteBeaParam(12, 0);
    WriteBeaLine(7, 5, 0);
    ASSERT_EQ(CloseBeaFile(), 0);

    int code = -1;
    auto reader = zekpp::BeaOpenRead(path_.c_str(), code);
    ASSERT_TRUE(reader);
    zekpp::BeaRecord r;
    std::vector<int> kinds;
    std::vector<int> switches;
    // Each parameter change yields a kind-0 tool record before the next move. Compensation 1 adds
    // 0x100 and 2 adds 0x300 to lines and arcs, while rapids stay 0x11.
    while (zekpp::BeaReadObject(&r, *reader, false) == zekpp::kBeaReadOk) {
        kinds.push_back(r.kind);
        if (r.kind == 0)
            switches.push_back(r.Tool().radiusCompensation);
    }
    EXPECT_EQ(kinds, (std::vector<int>{0, 0x11, 0, 0x112, 0x104, 0x11, 0, 0x312, 0, 0x12}));
    EXPECT_EQ(switches, (std::vector<int>{0, 1, 1, 0}));
}

// Enough moves for several output blocks, with a tool record of the longest name half-way, so
// that records meet the block ends at many offsets.
TEST_F(BeaWriterTest, LongFileIsWrittenWholeAcrossBlocks)
{
    // 8000 lines of 102 bytes come to 816000 bytes, beyond the 3 × 262144 that the check below
    // requires.
    constexpr int kLines = 8000;
    const std::string longName(65534, 'L');
    ASSERT_EQ(CreateBeaFile(path_.c_str()), 0);
    WriteBeaFastTravel(0, 0, 0);
    for (int i = 0; i < kLines; ++i) {
        if (i == kLines / 2)
            WriteBeaText(longName.c_str());
        WriteBeaLine(i + 1, 0, 0);
    }
    ASSERT_EQ(CloseBeaFile(), 0);

    Bytes expected = LeadIn();
    const double zeros[6] = {};
    AppendHeader(expected, -1, "", "", zeros);
    AppendTool(expected, ToolBytes{});
    AppendRapid(expected, 0, 0, 0);
    for (int i = 0; i < kLines; ++i) {
        if (i == kLines / 2) {
            ToolBytes named;
            named.name = longName;
            AppendTool(expected, named);
        }
        AppendSegment(expected, {0x12, double(i), 0, double(i + 1), 0, 0, 0, 0, kPi, 0, 1});
    }
    ASSERT_GT(expected.size(), 3u * 262144u);
    EXPECT_TRUE(SameBytes(expected.str(), beatest::ReadFile(path_)));
}
