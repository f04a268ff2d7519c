// Reader of the machining file: hand-made files of every accepted version and their gates,
// refusals, section marks, truncated and damaged files.

#include "zekpp/bea/BeaReader.h"
#include "zekpp/exports/BeaExports.h"
#include "zekpp/tests/bea_test_bytes.h"

#include <gtest/gtest.h>

#include "platform/tests/UnusualFiles.h"

#include <cstdio>
#include <string>
#include <vector>

using beatest::Bytes;
using namespace zekpp;

namespace {

// One file format under test; PrintTo and Describe show v as the version and m as the minor
// version, and leadIn decides whether Build writes 0xFF and both as int32 or v alone as the first
// byte.
struct Format {
    std::uint32_t v;
    std::uint32_t m;
    bool leadIn;
};

// gtest finds this through argument-dependent lookup to print a parameter in failure messages;
// nothing here calls it directly, hence maybe_unused.
[[maybe_unused]] void PrintTo(const Format& f, std::ostream* os)
{
    *os << "version " << f.v << " minor " << f.m << (f.leadIn ? " with lead-in" : " as first byte");
}

// Test-name suffix, unique per format: {600, 40, lead-in} gives "v600m40L", and {19, 0, first
// byte} gives "v19m0B", distinct from "v19m0L".
std::string Describe(const Format& f)
{
    return "v" + std::to_string(f.v) + "m" + std::to_string(f.m) + (f.leadIn ? "L" : "B");
}

// A file of the given version written from the layout per version: header, a tool record,
// a rapid, a line with end-point copy, an arc, a text record and a drill point.
class VersionFile {
public:
    explicit VersionFile(Format f) : f_(f) {}

    // Each condition here is the gate the matching expectation in EveryFieldFollowsItsVersionGate
    // checks, so a gate changed in the reader has to change in both places.
    std::string Build() const
    {
        Bytes b;
        const std::uint32_t v = f_.v;
        // Without a lead-in the version is a single byte, so the first-byte formats in
        // AcceptedFormats stop at 233.
        if (f_.leadIn)
            b.u8(0xFF).i32(v).i32(f_.m);
        else
            b.u8(v);
        // Header gates: the flag byte from version 11, the turn flag from 315, the names and first
        // three values from 5, three more values from 6, and the two words from 14 and 227.
        if (v > 10)
            b.u8(0x5A);
        if (v >= 315)
            b.i32(0);
        if (v > 4) {
            b.fixed("NAME", 15).fixed("TEXT", 80).f64(1).f64(2).f64(3);
        }
        if (v > 5)
            b.f64(4).f64(5).f64(6);
        if (v > 13)
            b.i16(7);
        if (v > 226)
            b.i16(8);

        // Tool record: the three feeds are doubles up to version 14 and floats from 15; the three
        // int16 values read back as compensation, spindle direction and coolant.
        Kind(b, 0);
        b.f64(1.5).f64(40).i16(12).f64(5).f64(-1);
        if (v < 15)
            b.f64(100).f64(20).f64(3000);
        else
            b.f32(100).f32(20).f32(3000);
        b.i16(1).i16(1).i16(1);
        if (v >= 2)
            b.i16(1).f64(2.5).f64(0.75);
        // From version 9 the tool number 7 is stored; before that the reader reports the register
        // number 12 as the tool number.
        if (v >= 9)
            b.i16(7);
        // From version 13 the name is stored; before that the reader supplies "1".
        if (v >= 13)
            b.counted("T1");
        // Versions 4 to 7 carry an int16 that no expectation reads back; from 16 the two offsets
        // follow instead.
        if (v < 16) {
            if (v >= 4 && v <= 7)
                b.i16(0);
        } else {
            b.f64(0.5).f64(-0.25);
        }
        // Version 17 writes option bits 6 and later versions 11 (1|2|8); the expectations read 1
        // and 9 back.
        if (v >= 17)
            b.f32(24000).i16(v == 17 ? 6 : (1 | 2 | 8));
        if (v >= 20)
            b.f32(3.5f);
        if (v >= 234)
            b.counted("Flat");
        // The ramp fields depend on the minor version alone, so only lead-in formats with minor 40
        // carry them.
        if (f_.m >= 40)
            b.i16(1).f64(9).f64(10).i16(1).f64(11);

        Kind(b, 0x11);
        // The leading int16 99 reads back as reserved 0 and the drill number 5 as 0, since only
        // drill points keep that number.
        b.i16(99).i16(4).i16(5).f64(1).f64(2);
        if (v > 18)
            b.f64(3);
        if (v > 599)
            b.f64(0.5).i32(0x10);

        // Line with end-point copy: six more geometry values from version 19, move value and flags
        // with minor 40, and the copy (3.1, 4.1) from version 2.
        Kind(b, 0x102);
        b.i16(99).i16(4).i16(5).f64(1).f64(2).f64(3).f64(4);
        if (v > 18)
            b.f64(0).f64(0).f64(0.25).f64(3.5).f64(-2).f64(2.8);
        if (f_.m > 39)
            b.f64(0.75).i32(0x80000);
        if (v > 1)
            b.f64(3.1).f64(4.1);

        Kind(b, 0x04);
        // Ten doubles in every version; the expectations read the fifth as centreX, the ninth as
        // zOrSweep and the tenth as lengthOrRadius.
        b.i16(0).i16(4).i16(0).f64(0).f64(0).f64(10).f64(0).f64(5).f64(0).f64(3.25).f64(6.5).f64(3.25).f64(5);
        if (f_.m > 39)
            b.f64(0).i32(0);

        Kind(b, 0x1000);
        // int16 9 reads back as reserved 0 and 2 as the text kind; the six doubles give values[5]
        // = 9.
        b.i16(9).i16(2);
        for (int i = 1; i <= 6; ++i)
            b.f64(i * 1.5);
        // Before version 19 six filler bytes sit between the values and the texts.
        if (v < 19)
            b.raw("zzzzzz");
        // The empty middle text reads back as absent, not as an empty string.
        b.fixed("one", 81).fixed("", 81).fixed("three", 81);
        // Point block from version 7: count 2, the pattern "xy", four zero bytes, then the points
        // (1, 2) and (3, 4).
        if (v >= 7)
            b.i16(2).raw("xy").zeros(4).f64(1).f64(2).f64(3).f64(4);

        Kind(b, 0x19);
        // Drill point: unlike the rapid, its number 5 is kept.
        b.i16(0).i16(4).i16(5).f64(7).f64(8);
        if (v > 18)
            b.f64(9);
        if (v > 599)
            b.f64(0).i32(0);
        return b.str();
    }

private:
    void Kind(Bytes& b, int kind) const
    {
        if (f_.v < 19)
            b.i16(kind);
        else
            b.i32(kind);
    }
    Format f_;
};

// First-byte versions skip 20 and 22, both refused in RefusedVersionsAndUnreadableFiles; lead-in
// versions are tried with minors 0, 39 and 40, the last two lying on either side of the minor-40
// gates.
std::vector<Format> AcceptedFormats()
{
    std::vector<Format> out;
    for (std::uint32_t v : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 13u, 14u, 15u, 16u,
                            17u, 18u, 19u, 21u, 227u, 233u})
        out.push_back({v, 0, false});
    for (std::uint32_t v : {19u, 227u, 234u, 314u, 315u, 599u, 600u})
        for (std::uint32_t m : {0u, 39u, 40u})
            out.push_back({v, m, true});
    return out;
}

class BeaReaderVersions : public ::testing::TestWithParam<Format> {};

// The bytes go through an unnamed temporary stream, so no path is left to remove.
std::unique_ptr<BeaReader> OpenBytes(const std::string& bytes, int& code)
{
    std::FILE* f = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    return BeaOpenReadStream(f, code);
}

}  // namespace

TEST_P(BeaReaderVersions, EveryFieldFollowsItsVersionGate)
{
    const Format f = GetParam();
    const std::uint32_t v = f.v;
    int code = -1;
    auto reader = OpenBytes(VersionFile(f).Build(), code);
    ASSERT_EQ(code, kBeaOpenOk);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->Version(), v);
    EXPECT_EQ(reader->MinorVersion(), f.m);

    BeaRecord r;
    ASSERT_EQ(BeaReadObject(&r, *reader, false), kBeaReadOk);

    const BeaHeader& h = reader->Header();
    // Absent header fields read as 0, a turn flag of -1 and words of 1.
    EXPECT_EQ(h.flagByte, v > 10 ? 0x5A : 0);
    EXPECT_EQ(h.turnFlag, v >= 315 ? 0 : -1);
    EXPECT_EQ(h.programName, v > 4 ? "NAME" : "");
    EXPECT_EQ(h.programText, v > 4 ? "TEXT" : "");
    EXPECT_EQ(h.values[2], v > 4 ? 3.0 : 0.0);
    EXPECT_EQ(h.values[5], v > 5 ? 6.0 : 0.0);
    EXPECT_EQ(h.word1, v > 13 ? 7 : 1);
    EXPECT_EQ(h.word2, v > 226 ? 8 : 1);

    // Tool record.
    ASSERT_EQ(r.kind, kBeaKindTool);
    const BeaTool& t = r.Tool();
    EXPECT_EQ(t.radius, 1.5);
    EXPECT_EQ(t.length, 40.0);
    EXPECT_EQ(t.registerNumber, 12);
    EXPECT_EQ(t.clearanceHeight, 5.0);
    EXPECT_EQ(t.depth, -1.0);
    EXPECT_EQ(t.feedXY, 100.0f);
    EXPECT_EQ(t.feedZ, 20.0f);
    EXPECT_EQ(t.spindleSpeed, 3000.0f);
    EXPECT_EQ(t.radiusCompensation, 1);
    EXPECT_EQ(t.spindleDirection, 1);
    EXPECT_EQ(t.coolant, 1);
    EXPECT_EQ(t.flagP16, v >= 2 ? 1 : 0);
    EXPECT_EQ(t.p17, v >= 2 ? 2.5 : 0.0);
    EXPECT_EQ(t.p18, v >= 2 ? 0.75 : 0.0);
    EXPECT_EQ(t.toolNumber, v >= 9 ? 7 : 12);
    EXPECT_EQ(t.name, v >= 13 ? "T1" : "1");
    EXPECT_EQ(t.offsetX, v >= 16 ? 0.5 : 0.0);
    EXPECT_EQ(t.offsetY, v >= 16 ? -0.25 : 0.0);
    // Without a stored value the maximum spindle speed reads as 4000.
    EXPECT_EQ(t.maxSpindleSpeed, v >= 17 ? 24000.0f : 4000.0f);
    EXPECT_EQ(t.optionBits, v >= 18 ? (1 | 8) : 1);  // v17: 6 -> 1; later: filter mark cleared
    EXPECT_EQ(t.p19, v >= 20 ? 3.5f : 0.0f);
    EXPECT_EQ(t.toolText, v >= 234 ? std::optional<std::string>("Flat") : std::nullopt);
    const bool ramp = f.m >= 40;
    EXPECT_EQ(t.rampSwitch, ramp ? 1 : 0);
    EXPECT_EQ(t.secondHeight, ramp ? 9.0 : 0.0);
    EXPECT_EQ(t.rampAngle, ramp ? 10.0 : 0.0);
    EXPECT_EQ(t.restMilling, ramp ? 1 : 0);
    EXPECT_EQ(t.maxRampLength, ramp ? 11.0 : 0.0);

    // Rapid: reserved word cleared, drill number only on drill points.
    ASSERT_EQ(BeaReadObject(&r, *reader, false), kBeaReadOk);
    EXPECT_EQ(r.kind, 0x11);
    EXPECT_EQ(r.move.reserved, 0);
    EXPECT_EQ(r.move.word, 4);
    EXPECT_EQ(r.move.drillPoint, 0);
    EXPECT_EQ(r.move.geometry.endX, 1.0);
    EXPECT_EQ(r.move.geometry.endY, 2.0);
    EXPECT_EQ(r.move.geometry.zOrSweep, v > 18 ? 3.0 : 0.0);
    EXPECT_EQ(r.move.moveValue, v > 599 ? 0.5 : 0.0);
    EXPECT_EQ(r.move.extraFlags, v > 599 ? 0x10 : 0);

    // Line with end-point copy.
    ASSERT_EQ(BeaReadObject(&r, *reader, false), kBeaReadOk);
    EXPECT_EQ(r.kind, 0x102);
    const SegmentGeometry& g = r.move.geometry;
    EXPECT_EQ(g.startX, 1.0);
    EXPECT_EQ(g.endY, 4.0);
    EXPECT_EQ(g.startAngle, v > 18 ? 0.25 : 0.0);
    EXPECT_EQ(g.endAngle, v > 18 ? 3.5 : 0.0);
    EXPECT_EQ(g.zOrSweep, v > 18 ? -2.0 : 0.0);
    EXPECT_EQ(g.lengthOrRadius, v > 18 ? 2.8 : 0.0);
    EXPECT_EQ(r.move.moveValue, f.m > 39 ? 0.75 : 0.0);
    EXPECT_EQ(r.move.extraFlags, f.m > 39 ? 0x80000 : 0);
    EXPECT_EQ(r.move.endCopyX, v > 1 ? 3.1 : 0.0);
    EXPECT_EQ(r.move.endCopyY, v > 1 ? 4.1 : 0.0);
    EXPECT_EQ(r.move.drillPoint, 0);

    // An arc carries its centre and angles in every version.
    ASSERT_EQ(BeaReadObject(&r, *reader, false), kBeaReadOk);
    EXPECT_EQ(r.kind, 0x04);
    EXPECT_EQ(r.move.geometry.centreX, 5.0);
    EXPECT_EQ(r.move.geometry.zOrSweep, 3.25);
    EXPECT_EQ(r.move.geometry.lengthOrRadius, 5.0);

    // Text record.
    ASSERT_EQ(BeaReadObject(&r, *reader, false), kBeaReadOk);
    ASSERT_EQ(r.kind, kBeaKindText);
    EXPECT_EQ(r.Text().reserved, 0);
    EXPECT_EQ(r.Text().textKind, 2);
    EXPECT_EQ(r.Text().values[5], 9.0);
    EXPECT_EQ(r.Text().texts[0], "one");
    EXPECT_FALSE(r.Text().texts[1]);
    EXPECT_EQ(r.Text().texts[2], "three");
    if (v >= 7) {
        ASSERT_EQ(r.Text().points.size(), 2u);
        EXPECT_EQ(r.Text().points[1].x, 3.0);
        EXPECT_EQ(r.Text().pointPattern[0], 'x');
        EXPECT_EQ(r.Text().pointPattern[1], 'y');
    } else {
        EXPECT_TRUE(r.Text().points.empty());
    }

    // Drill point keeps its number.
    ASSERT_EQ(BeaReadObject(&r, *reader, false), kBeaReadOk);
    EXPECT_EQ(r.kind, 0x19);
    EXPECT_EQ(r.move.drillPoint, 5);
    EXPECT_EQ(r.move.geometry.endX, 7.0);

    // Past the end the reader keeps reporting the end, not a failure.
    EXPECT_EQ(BeaReadObject(&r, *reader, false), kBeaReadEnd);
    EXPECT_EQ(BeaReadObject(&r, *reader, false), kBeaReadEnd);
}

INSTANTIATE_TEST_SUITE_P(Accepted, BeaReaderVersions, ::testing::ValuesIn(AcceptedFormats()),
                         [](const auto& info) { return Describe(info.param); });

namespace {

class BeaReaderFiles : public ::testing::Test {
protected:
    // Closes the export's reader even when a test failed midway, so the next test does not start
    // with a file still open.
    void TearDown() override
    {
        ReadBeaCloseFile();
        std::remove(path_.c_str());
    }
    // Returns the export's code: 1 opened, -99 refused or unreadable content, -1 not openable.
    int Open(const std::string& bytes)
    {
        beatest::WriteFile(path_, bytes);
        return ReadBeaOpenFile(path_.c_str());
    }
    // The file as a BeaReader, its first record (a tool record) already read into r.
    std::unique_ptr<BeaReader> OpenAtFirstRecord(const Bytes& b, BeaRecord& r)
    {
        beatest::WriteFile(path_, b.str());
        int code = -1;
        auto reader = BeaOpenRead(path_.c_str(), code);
        // Even on failure the reader, possibly empty, is returned, and the caller's ASSERT_TRUE
        // stops the test.
        if (!reader || BeaReadObject(&r, *reader, false) != kBeaReadOk || r.kind != kBeaKindTool)
            ADD_FAILURE() << "no first tool record";
        return reader;
    }
    std::string path_ = beatest::TempPath("reader.bea");
};

// 161 bytes, as HeaderOnlyFileHasNoRecords checks: lead-in 9, flag byte 1, turn flag 4, names 15
// and 80, six values 48, two words 4.
Bytes Header600(int turnFlag = 0)
{
    Bytes b;
    b.u8(0xFF).i32(600).i32(40).u8(0).i32(turnFlag).fixed("P", 15).fixed("T", 80);
    for (int i = 0; i < 6; ++i)
        b.f64(0);
    b.i16(1).i16(1);
    return b;
}

// A version-600 tool record with the given name, option bits and tool text.
void Tool600(Bytes& b, const std::string& name, int options, const std::string& toolText = "")
{
    // Kind 0 as int32, then radius 1, length 2, register 3, clearance 4, depth 5, the three feeds
    // as floats, the three int16 settings, then the version-2 flag and pair and tool number 9.
    b.i32(0).f64(1).f64(2).i16(3).f64(4).f64(5).f32(6).f32(7).f32(8).i16(0).i16(1).i16(0).i16(0);
    b.f64(0).f64(0).i16(9);
    // An empty name or tool text is written as a bare zero int16.
    if (name.empty())
        b.i16(0);
    else
        b.counted(name);
    b.f64(0).f64(0).f32(4000).i16(options).f32(0);
    if (toolText.empty())
        b.i16(0);
    else
        b.counted(toolText);
    // Ramp set, present because Header600 writes minor version 40.
    b.i16(0).f64(0).f64(0).i16(0).f64(0);
}

// 46 bytes: kind, reserved word, word 4, drill number, end (x, 0), Z, move value and flags.
void Rapid600(Bytes& b, int kind, double x)
{
    b.i32(kind).i16(0).i16(4).i16(0).f64(x).f64(0).f64(0).f64(0).i32(0);
}

// 102 bytes, or 118 with the end-copy bit: start (startX, 1), end (2, 3), six more values ending
// in lengthOrRadius 2, move value and flags, then the copy (startX + 1, 4).
void Line600(Bytes& b, int kind, double startX)
{
    b.i32(kind).i16(0).i16(4).i16(0).f64(startX).f64(1).f64(2).f64(3).f64(0).f64(0).f64(0.5).f64(3.5).f64(-1)
        .f64(2).f64(0).i32(0);
    if (kind & kBeaEndCopy)
        b.f64(startX + 1).f64(4);
}

// 102 bytes like a line: start (1, 2), end (3, 4), centre (5, 6); sweep is written as both the
// eighth and ninth double, the ninth reading back as zOrSweep.
void Arc600(Bytes& b, double sweep)
{
    b.i32(0x04).i16(0).i16(4).i16(0).f64(1).f64(2).f64(3).f64(4).f64(5).f64(6).f64(0).f64(sweep)
        .f64(sweep).f64(1).f64(0).i32(0);
}

}  // namespace

TEST_F(BeaReaderFiles, HeaderOnlyFileHasNoRecords)
{
    const Bytes b = Header600(1);
    ASSERT_EQ(b.size(), 161u);
    ASSERT_EQ(Open(b.str()), 1);
    EXPECT_EQ(ReadBeaIsTurn(), 1);
    EXPECT_EQ(ReadBeaGetNextObj(), 0);
    EXPECT_EQ(ReadBeaGetNextObj(), 0);
    EXPECT_EQ(ReadBeaCloseFile(), 1);
    // After the close every query reports nothing: no turn, no record.
    EXPECT_EQ(ReadBeaIsTurn(), 0);
    EXPECT_EQ(ReadBeaGetNextObj(), 0);
}

TEST_F(BeaReaderFiles, RefusedVersionsAndUnreadableFiles)
{
    struct Case {
        const char* what;
        std::string bytes;
        int expected;
    };
    // Version 20 and 22 as a first byte and 226 with a lead-in are refused although neighbouring
    // versions are accepted, and 601 is above the highest accepted; the last two cases stop inside
    // the four-byte version and before the turn flag version 600 needs.
    const Case cases[] = {
        {"version 20", Bytes().u8(20).zeros(200).str(), -99},
        {"version 601", Bytes().u8(0xFF).i32(601).i32(40).zeros(200).str(), -99},
        {"version 226", Bytes().u8(0xFF).i32(226).i32(0).zeros(200).str(), -99},
        {"version 22", Bytes().u8(22).zeros(200).str(), -99},
        {"empty file", "", -99},
        {"lead-in without version", Bytes().u8(0xFF).i16(600).str(), -99},
        {"no turn flag", Bytes().u8(0xFF).i32(600).i32(40).u8(0).str(), -99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Open(c.bytes), c.expected);
        // A refused open leaves no reader, so the next read gives 0 rather than a record.
        EXPECT_EQ(ReadBeaGetNextObj(), 0);  // no reader kept
    }
    // A path that cannot be opened, null included, gives -1 rather than -99.
    EXPECT_EQ(ReadBeaOpenFile("/nonexistent-folder/x.bea"), -1);
    EXPECT_EQ(ReadBeaOpenFile(nullptr), -1);
    EXPECT_EQ(ReadBeaOpenFileW(L"/nonexistent-folder/x.bea"), -1);
}

TEST_F(BeaReaderFiles, Version12WithoutLeadIn)
{
    // Version 12: flag byte, no turn flag, header without the two words, int16 kinds,
    // feeds as doubles, no stored names, no tool text.
    Bytes b;
    b.u8(0x0C).u8(0).fixed("OLD", 15).fixed("", 80);
    for (int i = 0; i < 6; ++i)
        b.f64(i);
    for (int n = 0; n < 2; ++n) {
        // Version-12 tool record: int16 kind, feeds 600, 60 and 1000 as doubles, the version-2
        // flag and pair, then tool number 4 + n; no name, offsets or tool text follow.
        b.i16(0).f64(1).f64(2).i16(3).f64(4).f64(5).f64(600).f64(60).f64(1000).i16(0).i16(0).i16(0);
        b.i16(0).f64(0).f64(0).i16(4 + n);
        // Rapid with an int16 kind and only X and Y, since Z starts at version 19.
        b.i16(0x11).i16(0).i16(4).i16(0).f64(1).f64(2);
    }
    ASSERT_EQ(Open(b.str()), 1);
    EXPECT_EQ(ReadBeaIsTurn(), 0);
    // Prefilled so that the empty result proves the export writes an empty string when the record
    // has no tool text.
    char toolText[504] = "stale";
    for (int n = 0; n < 2; ++n) {
        ASSERT_EQ(ReadBeaGetNextObj(), 1);
        ASSERT_EQ(ReadBeaGetCurType(), 1);
        int tool = 0, reg = 0, notConstant = 0;
        double length, radius, ox, oy, speed, maxSpeed, feed, depth;
        // Index 1 picks the second feed, 60.
        ReadBeaGetCurParams(1, &tool, &reg, &length, toolText, &radius, &ox, &oy, &speed, &maxSpeed,
                            &notConstant, &feed, &depth);
        EXPECT_EQ(tool, 4 + n);
        EXPECT_EQ(reg, 3);
        EXPECT_EQ(feed, 60.0);
        EXPECT_EQ(speed, 1000.0);
        EXPECT_EQ(maxSpeed, 4000.0);
        EXPECT_EQ(notConstant, 0);
        EXPECT_STREQ(toolText, "");
        ASSERT_EQ(ReadBeaGetNextObj(), 1);
        EXPECT_EQ(ReadBeaGetCurType(), 2);
    }
    EXPECT_EQ(ReadBeaGetNextObj(), 0);

    // The automatic names count up: "1", "2".
    int code = -1;
    auto reader = BeaOpenRead(path_.c_str(), code);
    ASSERT_TRUE(reader);
    BeaRecord r;
    ASSERT_EQ(BeaReadObject(&r, *reader, false), kBeaReadOk);
    EXPECT_EQ(r.Tool().name, "1");
    EXPECT_EQ(reader->Header().programName, "OLD");
    ASSERT_EQ(BeaReadObject(&r, *reader, false), kBeaReadOk);
    ASSERT_EQ(BeaReadObject(&r, *reader, false), kBeaReadOk);
    EXPECT_EQ(r.Tool().name, "2");
}

// A machining file that is no regular file is not waited for or read without end.
TEST(BeaReaderUnusualFiles, WhatIsNoRegularFileCannotBeOpened)
{
    int n = 0;
    for (const auto& kind : platform::test::kUnusualFiles) {
        SCOPED_TRACE(kind.what);
        // The counter keeps each kind's file name distinct; a leftover file of that name is
        // removed first so makeUnusualFile starts from nothing.
        const std::string base = beatest::TempPath("unusual" + std::to_string(++n) + ".bea");
        std::error_code ec;
        std::filesystem::remove(base, ec);
        const std::string path = platform::test::makeUnusualFile(base, kind);
        int code = -1;
        EXPECT_FALSE(BeaOpenRead(path.c_str(), code));
        EXPECT_EQ(code, kBeaOpenCannotOpen);
        std::filesystem::remove(base, ec);
    }
}

TEST_F(BeaReaderFiles, FilterMarkKeptOnlyWhenAsked)
{
    Bytes b = Header600();
    // Option bits 1|2: without keep the 2 is dropped and 1 reads back, with keep all of 3.
    Tool600(b, "A", 1 | 2);
    Rapid600(b, 0x11, 0);
    beatest::WriteFile(path_, b.str());
    for (bool keep : {false, true}) {
        int code = -1;
        auto reader = BeaOpenRead(path_.c_str(), code);
        ASSERT_TRUE(reader);
        BeaRecord r;
        ASSERT_EQ(BeaReadObject(&r, *reader, keep), kBeaReadOk);
        EXPECT_EQ(r.Tool().optionBits, keep ? 3 : 1);
    }
}

TEST_F(BeaReaderFiles, LongAndUnterminatedTexts)
{
    Bytes b;
    // Both header names fill their fields with no terminator and still read back whole, 15 and 80
    // characters.
    b.u8(0xFF).i32(600).i32(40).u8(0).i32(0).raw(std::string(15, 'N')).raw(std::string(80, 'T'));
    for (int i = 0; i < 6; ++i)
        b.f64(0);
    b.i16(1).i16(1);
    // The 60-character name reads back cut to 40, while the 600-character tool text is kept whole.
    Tool600(b, std::string(60, 'n'), 1, std::string(600, 't'));
    // Text record whose three texts are 81 bytes with no terminator; the second reads back as all
    // 81 bytes.
    b.i32(0x1000).i16(0).i16(1);
    for (int i = 0; i < 6; ++i)
        b.f64(0);
    // Zero points, yet the six bytes of pattern and padding that a point block carries still
    // follow.
    b.raw(std::string(81, 'a')).raw(std::string(81, 'b')).raw(std::string(81, 'c')).i16(0).zeros(6);
    Rapid600(b, 0x11, 0);

    int code = -1;
    beatest::WriteFile(path_, b.str());
    auto reader = BeaOpenRead(path_.c_str(), code);
    ASSERT_TRUE(reader);
    BeaRecord r;
    ASSERT_EQ(BeaReadObject(&r, *reader, false), kBeaReadOk);
    EXPECT_EQ(reader->Header().programName, std::string(15, 'N'));
    EXPECT_EQ(reader->Header().programText, std::string(80, 'T'));
    EXPECT_EQ(r.Tool().name, std::string(40, 'n'));
    EXPECT_EQ(r.Tool().toolText, std::string(600, 't'));
    ASSERT_EQ(BeaReadObject(&r, *reader, false), kBeaReadOk);
    EXPECT_EQ(r.Text().texts[1], std::string(81, 'b'));
    ASSERT_EQ(BeaReadObject(&r, *reader, false), kBeaReadOk);
    EXPECT_EQ(r.kind, 0x11);
    reader.reset();

    // The export copies at most 503 characters and a NUL into the caller's 504 bytes.
    ASSERT_EQ(ReadBeaOpenFile(path_.c_str()), 1);
    ASSERT_EQ(ReadBeaGetNextObj(), 1);
    // 520 bytes of '#', so a write past the 504 the export may fill shows at index 504.
    std::string buffer(520, '#');
    ReadBeaGetCurParams(0, nullptr, nullptr, nullptr, buffer.data(), nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(std::string(buffer.c_str()), std::string(503, 't'));
    EXPECT_EQ(buffer[504], '#');
}

TEST_F(BeaReaderFiles, SectionMarks)
{
    Bytes b = Header600();
    Tool600(b, "A", 1);
    // Traced: 0x411 reads as 0x491 (0x80 added), the plain record after it as 0x411 (0x400 added),
    // 0x811 as 0xC11 (0x400 added), and the plain record after 0x811 stays 0x11.
    const int kinds[] = {0x11, 0x411, 0x11, 0x811, 0x11};
    for (int k : kinds)
        Rapid600(b, k, 0);
    BeaRecord r;
    // The tool record is already consumed, so the loop starts at the rapids.
    auto reader = OpenAtFirstRecord(b, r);
    ASSERT_TRUE(reader);
    const int expected[] = {0x11, 0x491, 0x411, 0xC11, 0x11};
    for (int e : expected) {
        ASSERT_EQ(BeaReadObject(&r, *reader, false), kBeaReadOk);
        EXPECT_EQ(r.kind, e);
    }
}

TEST_F(BeaReaderFiles, ArcDirectionAndCurrentObjectQueries)
{
    Bytes b = Header600();
    // Sweep 0 reads back as cw 0 and sweep -0.5 as cw 1.
    Arc600(b, 0.0);
    Arc600(b, -0.5);
    // Kind 0x12 lacks the end-copy bit: four coordinates, six zero geometry values, move value and
    // flags, 102 bytes with no copy after them.
    b.i32(0x12).i16(0).i16(4).i16(0).f64(1).f64(2).f64(3).f64(4);
    b.zeros(6 * 8).f64(0).i32(0);
    ASSERT_EQ(Open(b.str()), 1);

    double sx, sy, ex, ey, cx, cy;
    // Preset to 7 so an unwritten direction fails both checks.
    char cw = 7;
    ASSERT_EQ(ReadBeaGetNextObj(), 1);
    EXPECT_EQ(ReadBeaGetCurType(), 4);
    ReadBeaGetCurArc(&sx, &sy, &ex, &ey, &cx, &cy, &cw);
    EXPECT_EQ(cw, 0);  // a sweep of exactly 0 counts as counter-clockwise
    EXPECT_EQ(cx, 5.0);
    ASSERT_EQ(ReadBeaGetNextObj(), 1);
    ReadBeaGetCurArc(&sx, &sy, &ex, &ey, &cx, &cy, &cw);
    EXPECT_EQ(cw, 1);
    ASSERT_EQ(ReadBeaGetNextObj(), 1);
    EXPECT_EQ(ReadBeaGetCurType(), 3);
    ReadBeaGetCurLine(&sx, &sy, &ex, &ey);
    EXPECT_EQ(sx, 1.0);
    EXPECT_EQ(ey, 4.0);
    EXPECT_EQ(ReadBeaGetNextObj(), 0);

    // ClassifySweep gives a distinct class to a small negative sweep, a negative half turn, zero
    // and a positive half turn.
    EXPECT_EQ(ClassifySweep(-0.1), 6);
    EXPECT_EQ(ClassifySweep(-kPi), 7);
    EXPECT_EQ(ClassifySweep(0.0), 8);
    EXPECT_EQ(ClassifySweep(kPi), 9);
}

TEST_F(BeaReaderFiles, ToolRecordAtTheEndLosesItsTexts)
{
    Bytes b;
    // Version-12 header with everything zero: version byte, flag byte, 95 bytes of names and 48 of
    // values.
    b.u8(12).u8(0).zeros(95).zeros(48);
    auto tool12 = [&b] {
        b.i16(0).f64(1).f64(2).i16(3).f64(4).f64(5).f64(6).f64(7).f64(8).i16(0).i16(0).i16(0);
        b.i16(0).f64(0).f64(0).i16(9);
    };
    tool12();
    b.i16(0x11).i16(0).i16(4).i16(0).f64(1).f64(2);
    tool12();
    int code = -1;
    beatest::WriteFile(path_, b.str());
    auto reader = BeaOpenRead(path_.c_str(), code);
    ASSERT_TRUE(reader);
    BeaRecord r;
    ASSERT_EQ(BeaReadObject(&r, *reader, false), kBeaReadOk);
    EXPECT_EQ(r.Tool().name, "1");
    ASSERT_EQ(BeaReadObject(&r, *reader, false), kBeaReadOk);
    ASSERT_EQ(BeaReadObject(&r, *reader, false), kBeaReadOk);
    EXPECT_EQ(r.kind, kBeaKindTool);
    // The tool record that ends the file keeps its tool number but reads with no name, where the
    // first one got the generated "1".
    EXPECT_EQ(r.Tool().toolNumber, 9);
    EXPECT_FALSE(r.Tool().name);
    EXPECT_EQ(BeaReadObject(&r, *reader, false), kBeaReadEnd);
}

// A file cut anywhere inside a record gives a read failure for that record, never a record
// made of the bytes that were there and the previous record's fields.
TEST_F(BeaReaderFiles, TruncatedRecordIsAReadFailure)
{
    Bytes b = Header600();
    const std::size_t toolStart = b.size();
    Tool600(b, "A", 1, "text");
    const std::size_t rapidStart = b.size();
    Rapid600(b, 0x11, 1);
    const std::size_t arcStart = b.size();
    Arc600(b, 1.0);
    b.i32(0x1000).i16(0).i16(1).zeros(48).fixed("x", 81).zeros(162).i16(1).raw("xy").zeros(4).f64(1).f64(2);
    const std::size_t end = b.size();
    // The tool ends where the rapid starts, the rapid where the arc starts, the arc 102 bytes
    // later and the text record at the end.
    const std::vector<std::size_t> recordEnds = {rapidStart, arcStart, arcStart + 102, end};
    const std::string full = b.str();

    // Cuts start at 100, inside the header's program text: the open still succeeds there, and as
    // 100 is no boundary the first read fails.
    for (std::size_t cut = 100; cut <= end; ++cut) {
        SCOPED_TRACE(cut);
        ASSERT_EQ(Open(full.substr(0, cut)), 1);
        int complete = 0;
        // A cut exactly at the tool's start or at a record end is a plain end (0); anywhere else
        // the split record is a failure (-1), e.g. arcStart + 50 gives 2 whole records, then -1.
        bool boundary = cut == toolStart;
        for (std::size_t e : recordEnds) {
            complete += cut >= e ? 1 : 0;
            boundary = boundary || cut == e;
        }
        int got = 0;
        int last = 1;
        while ((last = ReadBeaGetNextObj()) == 1)
            ++got;
        EXPECT_EQ(got, complete);
        EXPECT_EQ(last, boundary ? 0 : -1);
        EXPECT_EQ(ReadBeaGetNextObj(), 0);  // the failure ends the file
        ReadBeaCloseFile();
    }
}

// A file far larger than the reader's window: moves and a text record of the most points meet
// the window's end at many offsets and come back whole.
TEST_F(BeaReaderFiles, RecordsAcrossTheReadWindow)
{
    // Every third line carries the end copy, so lines alternate between 118 and 102 bytes and
    // record starts drift against any fixed window; the 30000 lines before the text record take
    // 3,220,000 bytes.
    constexpr int kLines = 30000;
    Bytes b = Header600();
    Tool600(b, "A", 1);
    for (int i = 0; i < kLines; ++i)
        Line600(b, i % 3 == 0 ? 0x112 : 0x12, i);
    // The count 65535 is written through i16 and comes back as 65535 points, so the reader takes
    // it as unsigned; the points alone take 1,048,560 bytes.
    b.i32(0x1000).i16(0).i16(1).zeros(48).fixed("x", 81).zeros(162).i16(65535).raw("xy").zeros(4);
    for (int i = 0; i < 65535; ++i)
        b.f64(i).f64(-i);
    for (int i = 0; i < kLines; ++i)
        Line600(b, 0x12, -i);
    ASSERT_GT(b.size(), std::size_t{4} << 20);
    BeaRecord r;
    auto reader = OpenAtFirstRecord(b, r);
    ASSERT_TRUE(reader);
    ASSERT_EQ(r.Tool().name, "A");
    // lengthOrRadius 2 and word 4 are the fixed values Line600 writes; lines without the end-copy
    // bit read their copy as zero.
    auto expectLine = [&r](int kind, double startX) {
        ASSERT_EQ(r.kind, kind);
        ASSERT_EQ(r.move.geometry.startX, startX);
        ASSERT_EQ(r.move.geometry.lengthOrRadius, 2.0);
        ASSERT_EQ(r.move.endCopyX, kind & kBeaEndCopy ? startX + 1 : 0.0);
        ASSERT_EQ(r.move.endCopyY, kind & kBeaEndCopy ? 4.0 : 0.0);
        ASSERT_EQ(r.move.word, 4);
    };
    for (int i = 0; i < kLines; ++i) {
        ASSERT_EQ(BeaReadObject(&r, *reader, false), kBeaReadOk) << i;
        expectLine(i % 3 == 0 ? 0x112 : 0x12, i);
    }
    ASSERT_EQ(BeaReadObject(&r, *reader, false), kBeaReadOk);
    ASSERT_EQ(r.kind, kBeaKindText);
    ASSERT_EQ(r.Text().points.size(), 65535u);
    for (int i = 0; i < 65535; ++i) {
        ASSERT_EQ(r.Text().points[i].x, i);
        ASSERT_EQ(r.Text().points[i].y, -i);
    }
    EXPECT_EQ(r.move.geometry.startX, 0.0);  // the text record's move set is zero
    for (int i = 0; i < kLines; ++i) {
        ASSERT_EQ(BeaReadObject(&r, *reader, false), kBeaReadOk) << i;
        expectLine(0x12, -i);
        // A move record reads its text set as empty.
        ASSERT_FALSE(r.Text().texts[0]);
    }
    EXPECT_EQ(BeaReadObject(&r, *reader, false), kBeaReadEnd);
}

// A file of several read windows cut inside its last record: every record before comes back
// whole and the cut one is a read failure; the whole file ends plainly.
TEST_F(BeaReaderFiles, LargeFileCutInsideItsLastRecord)
{
    // 5000 lines of 102 bytes each, 510,000 bytes, past the 400 KiB asserted below.
    constexpr int kLines = 5000;
    Bytes b = Header600();
    Tool600(b, "A", 1);
    for (int i = 0; i < kLines; ++i)
        Line600(b, 0x12, i);
    const std::string full = b.str();
    ASSERT_GT(full.size(), std::size_t{400} << 10);
    // The three shortened cuts (1, 60 and 101 bytes off) all fall inside the last 102-byte line,
    // so each yields the tool plus 4999 lines, ends with -1 and last sees startX 4998; the whole
    // file yields 5001 records ending on startX 4999.
    for (std::size_t cut : {full.size(), full.size() - 1, full.size() - 60, full.size() - 101}) {
        SCOPED_TRACE(cut);
        ASSERT_EQ(Open(full.substr(0, cut)), 1);
        int got = 0;
        int last = 1;
        double startX = -1.0;
        while ((last = ReadBeaGetNextObj()) == 1) {
            ++got;
            if (ReadBeaGetCurType() == 3)
                ReadBeaGetCurLine(&startX, nullptr, nullptr, nullptr);
        }
        const bool whole = cut == full.size();
        EXPECT_EQ(got, whole ? kLines + 1 : kLines);
        EXPECT_EQ(startX, whole ? kLines - 1 : kLines - 2);
        EXPECT_EQ(last, whole ? 0 : -1);
        ReadBeaCloseFile();
    }
}
