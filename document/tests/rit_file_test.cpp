// RIT drawing bytes, element geometry and the CRitData archive record.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document/DocumentClasses.h"
#include "platform/tests/UnusualFiles.h"
#include "document/CRitData.h"
#include "document/CRitFile.h"
#include "platform/Archive.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// ---- a short generator written from the format's tables ------------------

void Append(Bytes& b, const Bytes& more)
{
    // Appends in order, so the helpers below build a stream by joining pieces from left to right.
    b.insert(b.end(), more.begin(), more.end());
}

// Little-endian: U16(0x1234) gives {0x34, 0x12}, because each narrowing cast keeps only the low
// byte of its shift.
Bytes U16(uint16_t v)
{
    return {uint8_t(v), uint8_t(v >> 8)};
}

// Little-endian like U16, so U32(0xA0000000u) gives {0x00, 0x00, 0x00, 0xA0}, the closing marker
// seen in kEmptyDrawing.
Bytes U32(uint32_t v)
{
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

Bytes F64(double v)
{
    uint64_t bits;
    // Copies the IEEE bits instead of converting the value, then emits them low byte first, so 5.0
    // gives 00 00 00 00 00 00 14 40 as in kEmptyDrawing whatever the host byte order.
    std::memcpy(&bits, &v, 8);
    Bytes b;
    for (int i = 0; i < 8; ++i)
        b.push_back(uint8_t(bits >> (8 * i)));
    return b;
}

Bytes Chunk(uint32_t tag, const Bytes& data)
{
    // A chunk is an 8-byte head (the tag with 0x80000000 added, then the data length) followed by
    // the data, so Chunk(0x09, U16(9)) is 10 bytes.
    Bytes b = U32(0x80000000u + tag);
    Append(b, U32(uint32_t(data.size())));
    Append(b, data);
    return b;
}

Bytes Pair(double a, double b)
{
    // Two doubles back to back, 16 bytes, used for coordinate and angle pairs.
    Bytes r = F64(a);
    Append(r, F64(b));
    return r;
}

// One element's values, in the order the geometry test reads them; Group writes only the fields
// its kind carries and ignores the rest.
struct Expected {
    uint32_t type;
    uint16_t mark, number;
    double sx, sy, ex, ey, a1, a2, lengthOrRadius, cx, cy, sweep;
};

// One element group as the table lays it out.
Bytes Group(uint32_t kind, const Expected& e)
{
    // Sizes: kind 5 makes 92 bytes, from the 4-byte opener, a 10-byte and a 12-byte chunk with
    // their two 4-byte markers, three 10-byte U16 chunks, one 24-byte pair chunk and the 4-byte
    // closer. Kind 6 adds two pairs and a double (64 bytes) for 156, and kind 7 adds 40 more for
    // 196.
    Bytes b = U32(0xC0000000u + kind);
    Append(b, Chunk(0x09, U16(uint16_t(e.type))));
    Append(b, U32(0xC0000020u));
    Append(b, Chunk(0x1F, U32(e.type)));
    Append(b, U32(0xA0000000u));
    Append(b, Chunk(0x0A, U16(0)));
    Append(b, Chunk(0x0B, U16(e.mark)));
    Append(b, Chunk(0x0C, U16(e.number)));
    Append(b, Chunk(0x0D, Pair(e.sx, e.sy)));
    // Kind 5 carries only a start point; every other kind also has an end point, two angles and a
    // length or radius.
    if (kind != 5) {
        Append(b, Chunk(0x0E, Pair(e.ex, e.ey)));
        Append(b, Chunk(0x10, Pair(e.a1, e.a2)));
        Append(b, Chunk(0x12, F64(e.lengthOrRadius)));
    }
    // Only kind 7, used for arcs and circles, adds a centre and a sweep.
    if (kind == 7) {
        Append(b, Chunk(0x0F, Pair(e.cx, e.cy)));
        Append(b, Chunk(0x11, F64(e.sweep)));
    }
    Append(b, U32(0xA0000000u));
    return b;
}

// The empty drawing, written out byte by byte.
const Bytes kEmptyDrawing = {
    // "ZEK.Hovmarke.RIT", NUL and three zero bytes
    0x5A, 0x45, 0x4B, 0x2E, 0x48, 0x6F, 0x76, 0x6D, 0x61, 0x72, 0x6B, 0x65, 0x2E, 0x52, 0x49, 0x54,
    0x00, 0x00, 0x00, 0x00,
    0xE2,                                            // version 226
    0x01, 0x00, 0x00, 0xC0,                          // header group
    0x02, 0x00, 0x00, 0x80, 0x01, 0x00, 0x00, 0x00, 0x00,
    0x03, 0x00, 0x00, 0x80, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x14, 0x40,  // 5.0
    0x1B, 0x00, 0x00, 0x80, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F,  // 1.0
    0x1C, 0x00, 0x00, 0x80, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1C, 0x40,  // 7.0
    0x1D, 0x00, 0x00, 0x80, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F,  // 1.0
    0x1E, 0x00, 0x00, 0x80, 0x04, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,
    0x18, 0x00, 0x00, 0x80, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0xA0,                          // end of header group
    0x04, 0x00, 0x00, 0xC0,                          // entity list
    0x00, 0x00, 0x00, 0xA0,                          // end of entity list
};

Bytes ReadFile(const fs::path& path)
{
    // Binary mode keeps the bytes exactly as stored, with no newline translation.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

class RitFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the name keeps concurrent test processes from sharing, or deleting,
        // each other's folders.
        dir_ = fs::temp_directory_path() / ("rit_test_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    Bytes WriteAndRead(const CRitFile& rit)
    {
        // Writes to a fixed name in the fixture folder and returns what reached the disk; EXPECT
        // rather than ASSERT because gtest's fatal assertions only work in functions returning
        // void.
        const fs::path path = dir_ / "drawing.rit";
        EXPECT_TRUE(rit.Write(path.string()));
        return ReadFile(path);
    }

    fs::path dir_;
};

constexpr double kPiValue = 3.141592653589793;
// The tests also write 3π/2 as 4.71238898038469 and 2π as 6.283185307179586.
constexpr double kHalfPiValue = 1.5707963267948966;

}  // namespace

TEST_F(RitFileTest, EmptyDrawingIsTheHeaderAlone)
{
    // 134 = 16 name bytes + 4 zero bytes + 1 version byte + 4-byte header opener + a 9-byte chunk
    // + four 16-byte double chunks + two 12-byte chunks + three 4-byte markers.
    ASSERT_EQ(kEmptyDrawing.size(), 134u);
    CRitFile rit;
    EXPECT_EQ(WriteAndRead(rit), kEmptyDrawing);
}

TEST_F(RitFileTest, PointLineAndArcAreWrittenNewestFirst)
{
    // Elements are kept newest first, so the arc added last is written first.
    CRitFile rit;
    rit.AddPoint({1.5, -2.0});
    // After SetNumber(3), the line and the arc carry numbered mark 2 and number 3, while the point
    // added before keeps mark 1 and number 0.
    rit.SetNumber(3);
    rit.AddLine({0.0, 0.0}, {0.0, 2.0});
    rit.AddArc(true, {10.0, 0.0}, {0.0, 10.0}, {0.0, 0.0});

    const Expected point{9, 1, 0, 1.5, -2.0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Straight up: pi/2 and the opposite direction 3pi/2, length 2.
    const Expected line{10, 2, 3, 0.0, 0.0, 0.0, 2.0, kHalfPiValue, 4.71238898038469, 2.0, 0, 0, 0};
    // A quarter counter-clockwise from (10, 0); the end point is put back on the circle.
    const Expected arc{12, 2, 3, 10.0, 0.0, 6.123233995736766e-16, 10.0, 0.0, kHalfPiValue, 10.0,
                       0.0, 0.0, kHalfPiValue};
    const Bytes pointGroup = Group(5, point);
    const Bytes lineGroup = Group(6, line);
    const Bytes arcGroup = Group(7, arc);
    EXPECT_EQ(pointGroup.size(), 92u);
    EXPECT_EQ(lineGroup.size(), 156u);
    EXPECT_EQ(arcGroup.size(), 196u);

    // Drops the trailing entity-list closer, puts the groups in its place and appends the closer
    // again at the end.
    Bytes expected(kEmptyDrawing.begin(), kEmptyDrawing.end() - 4);
    Append(expected, arcGroup);
    Append(expected, lineGroup);
    Append(expected, pointGroup);
    Append(expected, U32(0xA0000000u));
    EXPECT_EQ(WriteAndRead(rit), expected);
}

TEST(RitElements, NumberedMarkAndNumber)
{
    // Indexing is newest first: GetAt(2) is the first point and GetAt(0) the circle.
    CRitFile rit;
    rit.AddPoint({0, 0});
    rit.SetNumber(3);
    rit.AddPoint({0, 0});
    rit.SetNumber(0x12345);
    rit.AddCircle(false, {0, 0}, 1.0);
    ASSERT_EQ(rit.GetCount(), 3u);
    EXPECT_EQ(rit.GetAt(2).numberedMark, 1);
    EXPECT_EQ(rit.GetAt(2).number, 0);
    EXPECT_EQ(rit.GetAt(1).numberedMark, 2);
    EXPECT_EQ(rit.GetAt(1).number, 3);
    EXPECT_EQ(rit.GetAt(0).number, 0x2345);  // the low 16 bits
    for (size_t i = 0; i < rit.GetCount(); ++i)
        EXPECT_EQ(rit.GetAt(i).attribute, 0);
}

TEST(RitElements, GeometryOfTheAdders)
{
    struct Case {
        const char* what;
        void (*add)(CRitFile&);
        Expected e;
    };
    // The flags read oppositely here: AddArc(false) sweeps −3π/2 (AddArc(true) swept +π/2 in the
    // previous test), while AddCircle(false) sweeps +2π and AddCircle(true) −2π. A line's end
    // angle is its start angle plus π, reduced into [0, 2π): the zero-length line gets 0 and π,
    // the leftward line π and 0. In the last case a start of 7.0 is reduced by 2π to about 0.717,
    // and the sweep of 0.5 is kept.
    const Case cases[] = {
        {"line to itself", [](CRitFile& r) { r.AddLine({0, 0}, {0, 0}); },
         {10, 1, 0, 0, 0, 0, 0, 0.0, kPiValue, 0.0, 0, 0, 0}},
        {"line to the left", [](CRitFile& r) { r.AddLine({0, 0}, {-1, 0}); },
         {10, 1, 0, 0, 0, -1, 0, kPiValue, 0.0, 1.0, 0, 0, 0}},
        {"clockwise quarter the long way", [](CRitFile& r) { r.AddArc(false, {10, 0}, {0, 10}, {0, 0}); },
         {12, 1, 0, 10, 0, 10 * std::cos(-4.71238898038469), 10 * std::sin(-4.71238898038469), 0.0,
          -4.71238898038469, 10.0, 0, 0, -4.71238898038469}},
        {"circle", [](CRitFile& r) { r.AddCircle(false, {10, 20}, 5); },
         {12, 1, 0, 15, 20, 15, 20, 0.0, 6.283185307179586, 5.0, 10, 20, 6.283185307179586}},
        {"clockwise circle", [](CRitFile& r) { r.AddCircle(true, {10, 20}, 5); },
         {12, 1, 0, 15, 20, 15, 20, 0.0, -6.283185307179586, 5.0, 10, 20, -6.283185307179586}},
        {"arc by angles", [](CRitFile& r) { r.AddArcByAngles(0, {1, 1}, 0.0, kHalfPiValue, 2.0); },
         {12, 1, 0, 3, 1, 1 + 2 * std::cos(kHalfPiValue), 3, 0.0, kHalfPiValue, 2.0, 1, 1, kHalfPiValue}},
        {"clockwise arc by angles", [](CRitFile& r) { r.AddArcByAngles(1, {0, 0}, 0.0, kHalfPiValue, 1.0); },
         {12, 1, 0, 1, 0, std::cos(-4.71238898038469), std::sin(-4.71238898038469), 0.0, -4.71238898038469, 1.0,
          0, 0, -4.71238898038469}},
        {"arc by angles from above a turn", [](CRitFile& r) { r.AddArcByAngles(0, {0, 0}, 7.0, 7.5, 1.0); },
         {12, 1, 0, std::cos(7.0 - 6.283185307179586), std::sin(7.0 - 6.283185307179586),
          std::cos(7.0 - 6.283185307179586 + 0.5), std::sin(7.0 - 6.283185307179586 + 0.5),
          7.0 - 6.283185307179586, 7.0 - 6.283185307179586 + 0.5, 1.0, 0, 0, 0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRitFile rit;
        c.add(rit);
        const CRitData& d = rit.GetAt(0);
        EXPECT_EQ(d.type, c.e.type);
        EXPECT_EQ(d.numberedMark, c.e.mark);
        EXPECT_DOUBLE_EQ(d.startX, c.e.sx);
        EXPECT_DOUBLE_EQ(d.startY, c.e.sy);
        // End points, end angle and sweep come from trigonometry or angle reduction, so they are
        // compared within 1e-12 instead of to a few ULPs.
        EXPECT_NEAR(d.endX, c.e.ex, 1e-12);
        EXPECT_NEAR(d.endY, c.e.ey, 1e-12);
        EXPECT_DOUBLE_EQ(d.startAngle, c.e.a1);
        EXPECT_NEAR(d.endAngle, c.e.a2, 1e-12);
        EXPECT_DOUBLE_EQ(d.lengthOrRadius, c.e.lengthOrRadius);
        EXPECT_DOUBLE_EQ(d.centreX, c.e.cx);
        EXPECT_DOUBLE_EQ(d.centreY, c.e.cy);
        EXPECT_NEAR(d.sweep, c.e.sweep, 1e-12);
    }
}

// 60 = a 4-byte type plus seven 8-byte doubles; only the start and end points reach the stream,
// and the last three doubles are zero even though startAngle, lengthOrRadius and number were set.
TEST(RitElements, ArchiveRecordIsSixtyBytes)
{
    CRitData line;
    line.type = 10;
    line.startX = 1;
    line.startY = 2;
    line.endX = 4;
    line.endY = 6;
    line.startAngle = 9;  // not stored
    line.lengthOrRadius = 9;
    line.number = 7;

    platform::Archive out = platform::Archive::forStoring();
    line.Serialize(out);
    Bytes expected = U32(10);
    for (double v : {1.0, 2.0, 4.0, 6.0, 0.0, 0.0, 0.0})
        Append(expected, F64(v));
    ASSERT_EQ(expected.size(), 60u);
    EXPECT_EQ(out.bytes(), expected);

    // Loading completes a line from its end points by mode 1.
    platform::Archive in = platform::Archive::forLoading(expected);
    // From (1, 2) to (4, 6): dx 3 and dy 4, so the length is 5, the start angle atan(4/3) ≈ 0.927
    // and the end angle that plus π.
    CRitData loaded;
    loaded.Serialize(in);
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(loaded.type, 10u);
    EXPECT_DOUBLE_EQ(loaded.lengthOrRadius, 5.0);
    EXPECT_DOUBLE_EQ(loaded.startAngle, std::atan(4.0 / 3.0));
    EXPECT_DOUBLE_EQ(loaded.endAngle, std::atan(4.0 / 3.0) + kPiValue);
    EXPECT_EQ(loaded.number, 0);
    EXPECT_EQ(loaded.numberedMark, 0);
}

TEST(RitElements, ElementListRoundTripKeepsOrderAndGeometry)
{
    // Each element-list load here runs after this call; a stored list names its element class as
    // text, as the hand-made stream further down shows.
    RegisterDocumentClasses();
    CRitFile rit;
    rit.AddLine({1, 2}, {4, 6});
    rit.AddArc(false, {10, 0}, {0, 10}, {0, 0});
    rit.AddCircle(true, {10, 20}, 5);  // clockwise full circle
    rit.AddPoint({-3, 7});

    platform::Archive out = platform::Archive::forStoring();
    rit.SerializeElements(out);
    platform::Archive in = platform::Archive::forLoading(out.bytes());
    CRitFile back;
    back.SerializeElements(in);
    EXPECT_TRUE(in.atEnd());

    // Newest first, the order is point, circle, arc, line, so index 1 is the circle checked after
    // the loop.
    ASSERT_EQ(back.GetCount(), rit.GetCount());
    for (size_t i = 0; i < rit.GetCount(); ++i) {
        SCOPED_TRACE(i);
        const CRitData& a = rit.GetAt(i);
        const CRitData& b = back.GetAt(i);
        EXPECT_EQ(b.type, a.type);
        EXPECT_DOUBLE_EQ(b.startX, a.startX);
        EXPECT_DOUBLE_EQ(b.startY, a.startY);
        EXPECT_NEAR(b.endX, a.endX, 1e-12);
        EXPECT_NEAR(b.endY, a.endY, 1e-12);
        EXPECT_DOUBLE_EQ(b.centreX, a.centreX);
        EXPECT_DOUBLE_EQ(b.centreY, a.centreY);
        EXPECT_NEAR(b.startAngle, a.startAngle, 1e-12);
        EXPECT_NEAR(b.endAngle, a.endAngle, 1e-12);
        EXPECT_NEAR(b.sweep, a.sweep, 1e-12);
        EXPECT_NEAR(b.lengthOrRadius, a.lengthOrRadius, 1e-12);
    }
    // The clockwise circle comes back as a full clockwise turn.
    EXPECT_DOUBLE_EQ(back.GetAt(1).sweep, -6.283185307179586);
    EXPECT_DOUBLE_EQ(back.GetAt(1).lengthOrRadius, 5.0);
}

TEST(RitElements, BrokenRecordThrowsAndKeepsTheList)
{
    RegisterDocumentClasses();
    CRitFile rit;
    rit.AddPoint({1, 1});
    platform::Archive out = platform::Archive::forStoring();
    rit.SerializeElements(out);
    Bytes cut = out.bytes();
    // Cutting 3 bytes leaves the point record's last double incomplete, so loading fails inside a
    // record.
    cut.resize(cut.size() - 3);
    platform::Archive in = platform::Archive::forLoading(cut);
    CRitFile back;
    // This list already holds one line, and it must come through the failed load unchanged: still
    // one element, of type 10.
    back.AddLine({0, 0}, {1, 1});
    EXPECT_THROW(back.SerializeElements(in), platform::ArchiveError);
    ASSERT_EQ(back.GetCount(), 1u);
    EXPECT_EQ(back.GetAt(0).type, 10u);
}

TEST(RitElements, EmptyEntryOfAStoredListIsDropped)
{
    RegisterDocumentClasses();
    // count 2: no object, then a new CRitData class with a point record.
    Bytes stored = U16(2);
    Append(stored, U16(0));
    Append(stored, {0xFF, 0xFF, 0x01, 0x00, 0x08, 0x00, 'C', 'R', 'i', 't', 'D', 'a', 't', 'a'});
    Append(stored, U32(9));
    for (double v : {1.0, 2.0, 0.0, 0.0, 0.0, 0.0, 0.0})
        Append(stored, F64(v));
    platform::Archive in = platform::Archive::forLoading(stored);
    CRitFile rit;
    // Of the two counted entries the empty one is skipped, leaving one point with start (1, 2).
    rit.SerializeElements(in);
    ASSERT_EQ(rit.GetCount(), 1u);
    EXPECT_EQ(rit.GetAt(0).type, 9u);
    EXPECT_DOUBLE_EQ(rit.GetAt(0).startY, 2.0);
}

TEST_F(RitFileTest, ReplacesAnExistingFile)
{
    const fs::path path = dir_ / "drawing.rit";
    // 1000 filler bytes, more than the 134-byte drawing: an exact match afterwards shows the old
    // tail was cut away, not left behind.
    std::ofstream(path) << std::string(1000, 'x');
    CRitFile rit;
    ASSERT_TRUE(rit.Write(path.string()));
    EXPECT_EQ(ReadFile(path), kEmptyDrawing);
}

TEST_F(RitFileTest, FileThatCannotBeCreatedGivesFalseAndTheReason)
{
    CRitFile rit;
    constexpr char kPlainText[] = "a file, not a folder";
    std::ofstream(dir_ / "plain") << kPlainText;
    const struct {
        fs::path path;
        int error;
    } cases[] = {
        {dir_ / "missing" / "drawing.rit", ENOENT},
        {dir_ / "plain" / "drawing.rit", ENOTDIR},
        {dir_, platform::kNotRegularFileError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        int error = 0;
        EXPECT_FALSE(rit.Write(c.path.string(), &error));
        EXPECT_EQ(error, c.error);
    }
    // The failed writes created no folder, and the plain file still holds its 20 bytes, the text
    // without its closing NUL.
    EXPECT_FALSE(fs::exists(dir_ / "missing"));
    EXPECT_EQ(ReadFile(dir_ / "plain"), Bytes(kPlainText, kPlainText + 20));
}

// A write that runs out of room (here the file-size limit, as a full disk)
// reports failure and leaves no truncated drawing behind: the drawing that
// was there stays as it was, and nothing is left beside it.
TEST_F(RitFileTest, FailedWriteLeavesNoPartialFile)
{
    CRitFile rit;
    for (int i = 0; i < 100; ++i)
        rit.AddLine({0, 0}, {1.0 * i, 1});
    const fs::path path = dir_ / "full.rit";
    std::ofstream(path) << "old";

    bool written = true;
    {
        // The limit holds only inside this block, so the checks below run without it.
        platform::test::FullDisk disk(1000);
        ASSERT_TRUE(disk.active());
        written = rit.Write(path.string());
    }

    EXPECT_FALSE(written);
    EXPECT_EQ(ReadFile(path), (Bytes{'o', 'l', 'd'}));
    // Exactly one entry is left in the folder, the old file, with nothing partial or temporary
    // beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}
