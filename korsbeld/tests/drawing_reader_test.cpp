// The drawing-file library: RIT and DXF readers, refused DWG, damaged files,
// and the walk through the exported functions.

#include <gtest/gtest.h>

#include "korsbeld/DrawingFile.h"
#include "korsbeld/Reasons.h"
#include "platform/DynamicLibrary.h"
#include "platform/tests/UnusualFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

extern "C" {
int AllDrawOpenFile(const char* path);
int AllDrawGetObjType();
int AllDrawGetNextObj();
int AllDrawGetLineObj(double*, double*, double*, double*, double*, double*);
int AllDrawGetCircleObj(double*, double*, double*, double*, int*);
int AllDrawGetArcObj(double*, double*, double*, double*, double*, double*, int*);
int AllDrawGetPointObj(double*, double*, double*);
int AllDrawGetEllipseObj(double*, double*, double*, double*, double*, double*, double*, int*, double);
int AllDrawGetEllipseLineSegment(int, double*, double*, double*, double*);
int AllDrawGetLastError(char*, int);
int AllDrawSetSplineSettings(int);
}

namespace {

using namespace korsbeld;
constexpr double kPi = std::numbers::pi;

// RIT bytes from the token layout: header text padded to 20 bytes, version
// byte 226, groups opened with 0xC0000000 + kind and closed with 0xA0000000,
// chunks 0x80000000 + tag, length, data.
class RitBytes {
public:
    RitBytes()
    {
        std::string header = "ZEK.Hovmarke.RIT";
        header.resize(20, '\0');
        bytes = header + '\xE2';
        open(1);
        chunk(0x02, std::string(1, '\0'));
        close();
        open(4);
    }
    void open(uint32_t kind) { u32(0xC0000000u + kind); }
    void close() { u32(0xA0000000u); }
    void chunk(uint32_t tag, const std::string& data)
    {
        u32(0x80000000u + tag);
        u32(static_cast<uint32_t>(data.size()));
        bytes += data;
    }
    static std::string f64(double v)
    {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        std::string s;
        for (int i = 0; i < 8; ++i)
            s += static_cast<char>(bits >> (8 * i));
        return s;
    }
    static std::string le32(uint32_t v)
    {
        std::string s;
        for (int i = 0; i < 4; ++i)
            s += static_cast<char>(v >> (8 * i));
        return s;
    }
    void element(uint32_t group, uint32_t type, double sx, double sy, double ex, double ey, double cx, double cy,
                 double a1, double a2, double sweep, double r)
    {
        open(group);
        chunk(0x09, std::string("\x0a\x00", 2));
        open(0x20);
        chunk(0x1F, le32(type));
        close();
        chunk(0x0D, f64(sx) + f64(sy));
        if (group != 5) {
            chunk(0x0E, f64(ex) + f64(ey));
            chunk(0x10, f64(a1) + f64(a2));
            chunk(0x12, f64(r));
        }
        if (group == 7) {
            chunk(0x0F, f64(cx) + f64(cy));
            chunk(0x11, f64(sweep));
        }
        close();
    }
    std::string finish()
    {
        close();
        return bytes;
    }
    void u32(uint32_t v) { bytes += le32(v); }
    std::string bytes;
};

TEST(RitReader, ReadsPointsLinesArcsAndCircles)
{
    RitBytes rit;
    rit.element(6, 10, 1, 2, 3, 4, 0, 0, 0, 0, 0, 2.83);
    rit.element(5, 9, 5, 6, 0, 0, 0, 0, 0, 0, 0, 0);
    rit.element(7, 12, 0, 0, 0, 0, 10, 20, 0.5, 0.5 - 1.0, -1.0, 3.0);       // clockwise arc
    rit.element(7, 12, 0, 0, 0, 0, -1, -2, 0, 2 * kPi, 2 * kPi, 4.0);         // full circle
    rit.element(6, 2 | 8 | 0x10, 0, 0, 9, 9, 0, 0, 0, 0, 0, 0);             // hidden: passed over
    std::vector<DrawingObject> objects;
    std::string error;
    ASSERT_TRUE(ReadRit(rit.finish(), objects, error)) << error;
    ASSERT_EQ(objects.size(), 4u);
    EXPECT_EQ(objects[0].kind, KindLine);
    EXPECT_DOUBLE_EQ(objects[0].x1, 1);
    EXPECT_DOUBLE_EQ(objects[0].y2, 4);
    EXPECT_EQ(objects[1].kind, KindPoint);
    EXPECT_DOUBLE_EQ(objects[1].x1, 5);
    EXPECT_EQ(objects[2].kind, KindArc);
    EXPECT_TRUE(objects[2].clockwise);
    EXPECT_DOUBLE_EQ(objects[2].cx, 10);
    EXPECT_DOUBLE_EQ(objects[2].startAngle, 0.5);
    EXPECT_DOUBLE_EQ(objects[2].endAngle, -0.5);
    EXPECT_DOUBLE_EQ(objects[2].radius, 3);
    EXPECT_EQ(objects[3].kind, KindCircle);
    EXPECT_FALSE(objects[3].clockwise);
    EXPECT_DOUBLE_EQ(objects[3].radius, 4);
}

// An element holding a number that is not finite is passed over alone.
TEST(RitReader, ElementWithANumberThatIsNotFiniteIsPassedOver)
{
    const double inf = std::numeric_limits<double>::infinity();
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), inf, -inf}) {
        RitBytes rit;
        rit.element(6, 10, 1, 2, 3, 4, 0, 0, 0, 0, 0, 2.83);
        rit.element(6, 10, bad, 2, 3, 4, 0, 0, 0, 0, 0, 2.83);
        rit.element(7, 12, 0, 0, 0, 0, 10, 20, 0.5, -0.5, -1.0, bad);
        rit.element(5, 9, 5, bad, 0, 0, 0, 0, 0, 0, 0, 0);
        rit.element(5, 9, 5, 6, 0, 0, 0, 0, 0, 0, 0, 0);
        std::vector<DrawingObject> objects;
        std::string error;
        ASSERT_TRUE(ReadRit(rit.finish(), objects, error)) << error;
        ASSERT_EQ(objects.size(), 2u) << bad;
        EXPECT_EQ(objects[0].kind, KindLine);
        EXPECT_EQ(objects[1].kind, KindPoint);
        EXPECT_DOUBLE_EQ(objects[1].y1, 6);
    }
}

TEST(RitReader, DamagedFilesAreRefusedWithAReason)
{
    RitBytes rit;
    rit.element(6, 10, 1, 2, 3, 4, 0, 0, 0, 0, 0, 1);
    const std::string good = rit.finish();
    const std::string cases[] = {
        "",
        "ZEK.Hovmarke.RI",
        "NOT.A.RIT.FILE......\xE2",
        good.substr(0, good.size() - 4),                          // the list is never closed
        good.substr(0, good.size() - 2),                          // a token cut off
        good + RitBytes::le32(0xA0000000u),                       // one close too many
        good.substr(0, 21) + RitBytes::le32(0x80000005u) + RitBytes::le32(0xFFFFFFF0u), // chunk past the end
        good.substr(0, 21) + RitBytes::le32(0x12345678u),         // unknown token
    };
    for (const auto& bytes : cases) {
        std::vector<DrawingObject> objects;
        std::string error;
        EXPECT_FALSE(ReadRit(bytes, objects, error)) << bytes.size();
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(objects.empty());
    }
}

std::string dxf(const std::string& entities)
{
    return "  0\nSECTION\n  2\nHEADER\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n" + entities + "  0\nENDSEC\n  0\nEOF\n";
}

TEST(DxfReader, ReadsTheEntitiesItKnowsAndPassesOverTheRest)
{
    const std::string text = dxf("  0\nLINE\n  8\n0\n 10\n1.5\n 20\n2\n 30\n0\n 11\n-3\n 21\n4e1\n"
                                 "  0\nCIRCLE\n 10\n5\n 20\n6\n 40\n2.5\n"
                                 "  0\nARC\n 10\n0\n 20\n0\n 40\n10\n 50\n90\n 51\n180\n"
                                 "  0\nPOINT\n 10\n7\n 20\n8\n"
                                 "  0\nTEXT\n 10\n0\n 20\n0\n  1\nHello\n"
                                 "  0\nARC\n 10\n3\n 20\n0\n 40\n1\n 50\n0\n 51\n90\n230\n-1\n");
    std::vector<DrawingObject> o;
    std::string error;
    ASSERT_TRUE(ReadDxf(text, o, error)) << error;
    ASSERT_EQ(o.size(), 5u);
    EXPECT_EQ(o[0].kind, KindLine);
    EXPECT_DOUBLE_EQ(o[0].x1, 1.5);
    EXPECT_DOUBLE_EQ(o[0].y2, 40.0);
    EXPECT_EQ(o[1].kind, KindCircle);
    EXPECT_DOUBLE_EQ(o[1].radius, 2.5);
    EXPECT_FALSE(o[1].clockwise);
    EXPECT_EQ(o[2].kind, KindArc);
    EXPECT_NEAR(o[2].startAngle, kPi / 2, 1e-12);
    EXPECT_NEAR(o[2].endAngle, kPi, 1e-12);
    EXPECT_FALSE(o[2].clockwise);
    EXPECT_EQ(o[3].kind, KindPoint);
    // Extrusion -Z: the arc is mirrored in X and runs clockwise from the mirrored angles.
    EXPECT_EQ(o[4].kind, KindArc);
    EXPECT_DOUBLE_EQ(o[4].cx, -3);
    EXPECT_TRUE(o[4].clockwise);
    EXPECT_NEAR(o[4].startAngle, kPi, 1e-12);
    EXPECT_NEAR(o[4].endAngle, kPi / 2, 1e-12);
}

// A number that is not finite makes its entity damaged: it is passed over,
// the entities around it stay.
TEST(DxfReader, EntityWithANumberThatIsNotFiniteIsPassedOver)
{
    const std::string hugeDigits = "1" + std::string(400, '0');
    for (const std::string& bad : {hugeDigits, "-" + hugeDigits, std::string("1e400"), std::string("nan"),
                                   std::string("inf"), std::string("-inf"), std::string("+inf")}) {
        SCOPED_TRACE(bad);
        const std::string good = "  0\nLINE\n 10\n1\n 20\n2\n 11\n3\n 21\n4\n";
        const std::string text = dxf(good + "  0\nLINE\n 10\n" + bad + "\n 20\n2\n 11\n3\n 21\n4\n" +
                                     "  0\nCIRCLE\n 10\n5\n 20\n6\n 40\n" + bad + "\n" + good);
        std::vector<DrawingObject> o;
        std::string error;
        ASSERT_TRUE(ReadDxf(text, o, error)) << error;
        ASSERT_EQ(o.size(), 2u);
        EXPECT_EQ(o[1].kind, KindLine);
        EXPECT_DOUBLE_EQ(o[1].x1, 1);
    }
}

TEST(DxfReader, PolylineBecomesLinesAndBulgedArcs)
{
    // A closed square whose second edge bulges outward as a half circle.
    const std::string text = dxf("  0\nLWPOLYLINE\n 90\n4\n 70\n1\n 10\n0\n 20\n0\n 10\n10\n 20\n0\n 42\n1\n"
                                 " 10\n10\n 20\n10\n 10\n0\n 20\n10\n");
    std::vector<DrawingObject> o;
    std::string error;
    ASSERT_TRUE(ReadDxf(text, o, error)) << error;
    ASSERT_EQ(o.size(), 4u);
    EXPECT_EQ(o[0].kind, KindLine);
    EXPECT_EQ(o[1].kind, KindArc);
    EXPECT_FALSE(o[1].clockwise);
    EXPECT_NEAR(o[1].cx, 10, 1e-9);
    EXPECT_NEAR(o[1].cy, 5, 1e-9);
    EXPECT_NEAR(o[1].radius, 5, 1e-9);
    EXPECT_NEAR(o[1].startAngle, -kPi / 2, 1e-9);
    EXPECT_NEAR(o[1].endAngle, kPi / 2, 1e-9);
    EXPECT_EQ(o[3].kind, KindLine); // the closing edge back to the start
    EXPECT_DOUBLE_EQ(o[3].x1, 0);
    EXPECT_DOUBLE_EQ(o[3].y1, 10);
    EXPECT_DOUBLE_EQ(o[3].y2, 0);
}

TEST(DxfReader, EllipseChordsStayOnTheCurveWithinTolerance)
{
    const std::string text = dxf("  0\nELLIPSE\n 10\n0\n 20\n0\n 11\n20\n 21\n0\n 40\n0.5\n 41\n0\n 42\n6.283185307179586\n");
    std::vector<DrawingObject> o;
    std::string error;
    ASSERT_TRUE(ReadDxf(text, o, error)) << error;
    ASSERT_EQ(o.size(), 1u);
    ASSERT_EQ(o[0].kind, KindEllipse);
    size_t chordsLeft = kMaxEllipseChords;
    const auto coarse = EllipseSegments(o[0], 0.2, chordsLeft);
    const auto fine = EllipseSegments(o[0], 0.01, chordsLeft);
    EXPECT_EQ(chordsLeft, kMaxEllipseChords - coarse.size() - fine.size());
    EXPECT_GT(fine.size(), coarse.size());
    ASSERT_GE(coarse.size(), 4u);
    EXPECT_NEAR(coarse.front().x1, 20, 1e-9);
    EXPECT_NEAR(coarse.back().x2, 20, 1e-9);
    for (const auto& s : coarse) {
        // every chord end lies on x²/400 + y²/100 = 1, and chords join up
        EXPECT_NEAR(s.x2 * s.x2 / 400 + s.y2 * s.y2 / 100, 1.0, 1e-9);
    }
}

TEST(DxfReader, NotADxfFileIsRefused)
{
    for (const std::string& bytes : {std::string("hello\nworld\n"), std::string("  0\nLINE\n 10\n")}) {
        std::vector<DrawingObject> o;
        std::string error;
        EXPECT_FALSE(ReadDxf(bytes, o, error));
        EXPECT_FALSE(error.empty());
    }
}

class ExportsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = std::filesystem::temp_directory_path() / ("korsbeld-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string write(const std::string& name, const std::string& bytes)
    {
        const std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string lastError()
    {
        char buffer[256];
        AllDrawGetLastError(buffer, sizeof buffer);
        return buffer;
    }
    std::filesystem::path dir;
};

TEST_F(ExportsTest, WalkHandsOutEachObjectByKind)
{
    const std::string path = write("a.dxf", dxf("  0\nLINE\n 10\n1\n 20\n2\n 11\n3\n 21\n4\n"
                                                "  0\nCIRCLE\n 10\n5\n 20\n6\n 40\n2\n"
                                                "  0\nELLIPSE\n 10\n0\n 20\n0\n 11\n10\n 21\n0\n 40\n0.5\n"));
    ASSERT_EQ(AllDrawOpenFile(path.c_str()), 1);
    double a, b, c, d, e, f;
    int dir = -1, count = 0;
    EXPECT_EQ(AllDrawGetObjType(), 1);
    EXPECT_EQ(AllDrawGetCircleObj(&a, &b, &c, &d, &dir), 0); // not the current kind
    ASSERT_EQ(AllDrawGetLineObj(&a, &b, &c, &d, &e, &f), 1);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(e, 4);
    EXPECT_EQ(AllDrawGetNextObj(), 1);
    EXPECT_EQ(AllDrawGetObjType(), 2);
    ASSERT_EQ(AllDrawGetCircleObj(&a, &b, &c, &d, &dir), 1);
    EXPECT_EQ(d, 2);
    EXPECT_EQ(dir, 0);
    EXPECT_EQ(AllDrawGetNextObj(), 1);
    EXPECT_EQ(AllDrawGetObjType(), 6);
    ASSERT_EQ(AllDrawGetEllipseObj(&a, &b, &c, &d, &e, &f, &f, &count, 0.2), 1);
    EXPECT_GE(count, 4);
    EXPECT_EQ(AllDrawGetEllipseLineSegment(count - 1, &a, &b, &c, &d), 1);
    EXPECT_NEAR(c, 10, 1e-9);
    EXPECT_EQ(AllDrawGetEllipseLineSegment(count, &a, &b, &c, &d), 0);
    EXPECT_EQ(AllDrawGetNextObj(), -1);
    EXPECT_EQ(AllDrawGetObjType(), 0);
    EXPECT_EQ(AllDrawGetNextObj(), -1);
}

// The counter-clockwise or clockwise sweep of an arc from its angles, as the
// view takes it: equal angles make a whole turn.
double ArcSweep(const DrawingObject& o)
{
    double sweep = o.clockwise ? o.startAngle - o.endAngle : o.endAngle - o.startAngle;
    while (sweep <= 0)
        sweep += 2 * kPi;
    return sweep;
}

// What the exports hand out of one drawing: the objects by kind (ellipses
// with their sweep in endParam; those the library does not give counted as
// refused) and the extents of everything drawn (arcs and ellipses along their
// curve).
struct Walked {
    int lines = 0, circles = 0, arcs = 0, points = 0, ellipses = 0, refused = 0;
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    std::vector<DrawingObject> objects;

    void Extend(double x, double y)
    {
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
};

Walked WalkExports(const std::string& path, int splineLines = 8)
{
    Walked w;
    EXPECT_EQ(AllDrawSetSplineSettings(splineLines), 1);
    if (AllDrawOpenFile(path.c_str()) != 1) {
        ADD_FAILURE() << path << " did not open";
        return w;
    }
    double z, sweep;
    int cw, count;
    for (int more = AllDrawGetObjType() ? 1 : -1; more == 1; more = AllDrawGetNextObj()) {
        DrawingObject o;
        o.kind = AllDrawGetObjType();
        switch (o.kind) {
        case KindLine:
            AllDrawGetLineObj(&o.x1, &o.y1, &z, &o.x2, &o.y2, &z);
            ++w.lines;
            w.Extend(o.x1, o.y1);
            w.Extend(o.x2, o.y2);
            break;
        case KindPoint:
            AllDrawGetPointObj(&o.x1, &o.y1, &z);
            ++w.points;
            w.Extend(o.x1, o.y1);
            break;
        case KindCircle:
            AllDrawGetCircleObj(&o.cx, &o.cy, &z, &o.radius, &cw);
            ++w.circles;
            w.Extend(o.cx - o.radius, o.cy - o.radius);
            w.Extend(o.cx + o.radius, o.cy + o.radius);
            break;
        case KindArc: {
            AllDrawGetArcObj(&o.cx, &o.cy, &z, &o.startAngle, &o.endAngle, &o.radius, &cw);
            o.clockwise = cw != 0;
            ++w.arcs;
            const double sweepArc = ArcSweep(o);
            for (int i = 0; i <= 360; ++i) {
                const double a = o.startAngle + (o.clockwise ? -1 : 1) * sweepArc * i / 360;
                w.Extend(o.cx + o.radius * std::cos(a), o.cy + o.radius * std::sin(a));
            }
            break;
        }
        case KindEllipse:
            if (AllDrawGetEllipseObj(&o.cx, &o.cy, &z, &o.majorX, &o.majorY, &o.ratio, &sweep, &count, 0.001) != 1) {
                ++w.refused;
                continue;
            }
            o.endParam = sweep;
            ++w.ellipses;
            for (int i = 0; i < count; ++i) {
                double x1, y1, x2, y2;
                AllDrawGetEllipseLineSegment(i, &x1, &y1, &x2, &y2);
                w.Extend(x1, y1);
            }
            break;
        default:
            ADD_FAILURE() << "unknown kind " << o.kind;
        }
        w.objects.push_back(o);
    }
    return w;
}

bool HasLine(const Walked& w, double x1, double y1, double x2, double y2)
{
    for (const DrawingObject& o : w.objects)
        if (o.kind == KindLine && std::hypot(o.x1 - x1, o.y1 - y1) < 1e-9 && std::hypot(o.x2 - x2, o.y2 - y2) < 1e-9)
            return true;
    return false;
}

const DrawingObject* Find(const Walked& w, int kind, double cx, double cy)
{
    for (const DrawingObject& o : w.objects)
        if (o.kind == kind && std::hypot(o.cx - cx, o.cy - cy) < 1e-9)
            return &o;
    return nullptr;
}

// Drawings written by an independent DXF writer as CAD programs write them:
// old-style and light polylines with bulges, a 3D polyline, a block inserted
// moved, turned, scaled evenly and unevenly, nested blocks, splines from
// control points and through fit points, and text, hatch and mtext passed over.
TEST_F(ExportsTest, DrawingsFromCadProgramsReadAsDrawn)
{
    struct Case {
        const char* file;
        int lines, circles, arcs, points, ellipses;
        double minX, minY, maxX, maxY;
    } const cases[] = {
        {"r12_entities.dxf", 6, 1, 2, 1, 0, 0, -5, 60, 25},
        {"r2010_entities.dxf", 10, 1, 3, 1, 1, -4, -5, 90, 30},
        {"r12_blocks.dxf", 8, 2, 0, 0, 2, 10, 0, 62, 18},
        {"r2010_blocks.dxf", 8, 2, 0, 0, 2, 10, 0, 62, 18},
        {"r2010_splines.dxf", 24, 0, 0, 0, 0, 0, 0, 30, 30},
        {"r12_whole_turns.dxf", 0, 0, 1, 0, 1, -5, 35, 40, 45},
        {"r2018_whole_turns.dxf", 0, 0, 1, 0, 5, -10, -5, 100, 45},
        {"r12_closed_polylines.dxf", 2, 0, 4, 0, 0, 0, -5, 70, 5},
        {"r2018_closed_polylines.dxf", 2, 0, 4, 0, 0, 0, -5, 70, 5},
        {"r2018_unreadable_ellipse.dxf", 1, 1, 1, 0, 1, 0, -5, 65, 5},
        {"r12_layers.dxf", 4, 0, 0, 0, 0, 0, 0, 31, 1},
        {"r2018_layers.dxf", 4, 0, 0, 0, 0, 0, 0, 31, 1},
    };
    for (const Case& c : cases) {
        std::ifstream in(std::string(TARNVIK_TEST_DATA) + "/" + c.file, std::ios::binary);
        const std::string lf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(lf.empty()) << c.file;
        std::string crlf;
        for (const char ch : lf)
            crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
        for (const std::string* bytes : std::initializer_list<const std::string*>{&lf, &crlf}) {
            SCOPED_TRACE(std::string(c.file) + (bytes == &crlf ? " (CR LF)" : " (LF)"));
            const Walked w = WalkExports(write("drawing.dxf", *bytes));
            EXPECT_EQ(w.lines, c.lines);
            EXPECT_EQ(w.circles, c.circles);
            EXPECT_EQ(w.arcs, c.arcs);
            EXPECT_EQ(w.points, c.points);
            EXPECT_EQ(w.ellipses, c.ellipses);
            // Ellipses are walked as chords within 0.001 of the curve.
            EXPECT_NEAR(w.minX, c.minX, 1e-3);
            EXPECT_NEAR(w.minY, c.minY, 1e-3);
            EXPECT_NEAR(w.maxX, c.maxX, 1e-3);
            EXPECT_NEAR(w.maxY, c.maxY, 1e-3);
        }
    }
}

std::string Data(const char* file) { return std::string(TARNVIK_TEST_DATA) + "/" + file; }

// CAD programs write the end of a whole turn as the start plus a turn rounded
// to 11 digits, a little past it: ellipses and an arc (drawn, and in a block
// stretched into an ellipse) stay whole; the exact turn and a real part of an
// ellipse keep their sweep.
TEST_F(ExportsTest, WholeTurnsWrittenRoundedStayWhole)
{
    struct Case {
        const char* file;
        int kind;
        double cx, cy, sweep;
    } const cases[] = {
        {"r2018_whole_turns.dxf", KindEllipse, 0, 0, 2 * kPi},   // 0 to 2π
        {"r2018_whole_turns.dxf", KindEllipse, 30, 0, 2 * kPi},  // 0 to 6.28318530718
        {"r2018_whole_turns.dxf", KindEllipse, 60, 0, 2 * kPi},  // 0.5 to 6.78318530718
        {"r2018_whole_turns.dxf", KindEllipse, 90, 0, kPi / 2},  // 0 to π/2
        {"r2018_whole_turns.dxf", KindArc, 0, 40, 2 * kPi},      // 30° to 390.00000000001°
        {"r2018_whole_turns.dxf", KindEllipse, 30, 40, 2 * kPi}, // the same arc stretched
        {"r12_whole_turns.dxf", KindArc, 0, 40, 2 * kPi},
        {"r12_whole_turns.dxf", KindEllipse, 30, 40, 2 * kPi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " at " + std::to_string(c.cx) + ", " + std::to_string(c.cy));
        const Walked w = WalkExports(Data(c.file));
        const DrawingObject* o = Find(w, c.kind, c.cx, c.cy);
        ASSERT_NE(o, nullptr);
        EXPECT_NEAR(c.kind == KindArc ? ArcSweep(*o) : o->endParam, c.sweep, 1e-9);
    }
}

// CAD programs write a circle as a closed polyline of two vertices with bulges
// 1, 1 (counter-clockwise) or -1, -1 (clockwise); closed without bulges the
// pair is a line there and back.
TEST_F(ExportsTest, ClosedPolylinesOfTwoVerticesAreClosed)
{
    for (const char* file : {"r12_closed_polylines.dxf", "r2018_closed_polylines.dxf"}) {
        SCOPED_TRACE(file);
        const Walked w = WalkExports(Data(file));
        for (const auto& [cx, clockwise] : {std::pair{5.0, false}, std::pair{35.0, true}}) {
            double sweep = 0;
            for (const DrawingObject& o : w.objects)
                if (o.kind == KindArc && std::hypot(o.cx - cx, o.cy) < 1e-9) {
                    EXPECT_EQ(o.clockwise, clockwise) << cx;
                    EXPECT_NEAR(o.radius, 5, 1e-9);
                    sweep += ArcSweep(o);
                }
            EXPECT_NEAR(sweep, 2 * kPi, 1e-9) << cx;
        }
        EXPECT_TRUE(HasLine(w, 60, 0, 70, 0));
        EXPECT_TRUE(HasLine(w, 70, 0, 60, 0));
    }
}

// An ellipse whose chords lie beyond the range of numbers is not given, and
// without a reason: the objects before and after it are.
TEST_F(ExportsTest, EllipseBeyondTheRangeOfNumbersIsPassedOverAlone)
{
    const Walked w = WalkExports(Data("r2018_unreadable_ellipse.dxf"));
    EXPECT_EQ(w.refused, 1);
    EXPECT_EQ(lastError(), "");
    EXPECT_EQ(w.objects.size(), 4u);
    EXPECT_NE(Find(w, KindEllipse, 40, 0), nullptr);
    EXPECT_NE(Find(w, KindArc, 60, 0), nullptr);
}

// Lines on a layer switched off or frozen and a circle in paper space are
// not drawn. A block drawing on layer 0, on a shown and on an off layer is
// inserted on a shown layer (two lines), on an off one (its layer-0 line takes
// the insert's layer: one line) and on a frozen one (nothing).
TEST_F(ExportsTest, HiddenLayersAndPaperSpaceAreNotDrawn)
{
    for (const char* file : {"r12_layers.dxf", "r2018_layers.dxf"}) {
        SCOPED_TRACE(file);
        const Walked w = WalkExports(Data(file));
        EXPECT_EQ(w.objects.size(), 4u);
        EXPECT_TRUE(HasLine(w, 0, 0, 10, 0));
        EXPECT_TRUE(HasLine(w, 20, 0, 21, 0));
        EXPECT_TRUE(HasLine(w, 20, 1, 21, 1));
        EXPECT_TRUE(HasLine(w, 30, 1, 31, 1));
    }
}

TEST_F(ExportsTest, InsertsPlaceTurnAndScaleTheirBlocks)
{
    const Walked w = WalkExports(std::string(TARNVIK_TEST_DATA) + "/r2010_blocks.dxf");
    // PLATE (a 4 x 2 corner and a circle r 0.5 at (2, 1)) at (10, 10) as drawn ...
    EXPECT_TRUE(HasLine(w, 10, 10, 14, 10));
    ASSERT_NE(Find(w, KindCircle, 12, 11), nullptr);
    // ... at (30, 10) twice the size and turned a quarter ...
    EXPECT_TRUE(HasLine(w, 30, 10, 30, 18));
    EXPECT_TRUE(HasLine(w, 30, 18, 26, 18));
    const DrawingObject* turned = Find(w, KindCircle, 28, 14);
    ASSERT_NE(turned, nullptr);
    EXPECT_NEAR(turned->radius, 1, 1e-9);
    // ... and twice through PAIR at (50, 0), stretched three times in X: the circles become ellipses.
    EXPECT_TRUE(HasLine(w, 50, 5, 62, 5));
    for (const double cy : {1.0, 6.0}) {
        const DrawingObject* e = Find(w, KindEllipse, 56, cy);
        ASSERT_NE(e, nullptr) << cy;
        EXPECT_NEAR(std::fabs(e->majorX), 1.5, 1e-9);
        EXPECT_NEAR(e->majorY, 0, 1e-9);
        EXPECT_NEAR(std::fabs(e->ratio), 1.0 / 3, 1e-9);
    }
}

TEST_F(ExportsTest, SplinesFollowTheirControlAndFitPoints)
{
    const Walked w = WalkExports(std::string(TARNVIK_TEST_DATA) + "/r2010_splines.dxf");
    ASSERT_EQ(w.lines, 24);
    // The cubic from (0,0), (10,10), (20,0), (30,10) in 8 lines: x = 30 t, its middle at (15, 5).
    EXPECT_NEAR(w.objects[0].x1, 0, 1e-9);
    EXPECT_NEAR(w.objects[3].x2, 15, 1e-9);
    EXPECT_NEAR(w.objects[3].y2, 5, 1e-9);
    EXPECT_NEAR(w.objects[7].x2, 30, 1e-9);
    EXPECT_NEAR(w.objects[7].y2, 10, 1e-9);
    // Through (0, 20), (10, 30), (20, 20): 8 lines a span, the middle point on the curve.
    EXPECT_NEAR(w.objects[8].x1, 0, 1e-9);
    EXPECT_NEAR(w.objects[15].x2, 10, 1e-9);
    EXPECT_NEAR(w.objects[15].y2, 30, 1e-9);
    EXPECT_NEAR(w.objects[23].x2, 20, 1e-9);
    // The library's setting: 2 lines a span.
    EXPECT_EQ(WalkExports(std::string(TARNVIK_TEST_DATA) + "/r2010_splines.dxf", 2).lines, 6);
}

// Files made to hurt the reader: counts far above what follows, a block that
// inserts itself many times, an endless number, a huge array, a polyline left open.
TEST(DxfReader, HostileFilesEndWithoutHarm)
{
    const std::string selfInsert = "  0\nINSERT\n  2\nLOOP\n";
    std::string loops;
    for (int i = 0; i < 10; ++i)
        loops += selfInsert;
    struct Case {
        const char* what;
        std::string blocks, entities;
        bool reads;
    } const cases[] = {
        {"vertex count", "", "  0\nLWPOLYLINE\n 90\n1073741825\n 10\n0\n 20\n0\n 10\n1\n 20\n1\n", true},
        {"spline counts", "", "  0\nSPLINE\n 72\n2000000000\n 73\n-5\n 74\n7\n 10\n0\n 20\n0\n 10\n1\n 20\n1\n", true},
        {"self insert", "  0\nBLOCK\n  2\nLOOP\n 10\n0\n 20\n0\n" + loops + "  0\nENDBLK\n", selfInsert, false},
        {"long number", "", "  0\nLINE\n 10\n0." + std::string(5000, '0') + "1\n 20\n0\n 11\n1\n 21\n1\n", true},
        {"huge array",
         "  0\nBLOCK\n  2\nB\n 10\n0\n 20\n0\n  0\nLINE\n 10\n0\n 20\n0\n 11\n1\n 21\n1\n  0\nENDBLK\n",
         "  0\nINSERT\n  2\nB\n 70\n2000000000\n 71\n2000000000\n 44\n1\n 45\n1\n", true},
        {"open polyline", "", "  0\nPOLYLINE\n 70\n0\n  0\nVERTEX\n 10\n0\n 20\n0\n  0\nVERTEX\n 10\n1\n 20\n1\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = "  0\nSECTION\n  2\nBLOCKS\n" + c.blocks + "  0\nENDSEC\n" +
                                 "  0\nSECTION\n  2\nENTITIES\n" + c.entities + "  0\nENDSEC\n  0\nEOF\n";
        std::vector<DrawingObject> o;
        std::string error;
        EXPECT_EQ(ReadDxf(text, o, error), c.reads) << error;
        EXPECT_LE(o.size(), 200'000u);
        EXPECT_EQ(c.reads, error.empty());
    }
}

// A block with one large ellipse placed 40,000 times: the chords of the drawing's ellipses run
// out at their bound instead of the memory, and the walk says why; the next drawing has them again.
TEST_F(ExportsTest, EllipseChordsOfADrawingAreBounded)
{
    const std::string text =
        "  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  2\nE\n 10\n0\n 20\n0\n"
        "  0\nELLIPSE\n 10\n0\n 20\n0\n 11\n1000000\n 21\n0\n 40\n0.5\n 41\n0\n 42\n6.283185307179586\n"
        "  0\nENDBLK\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n"
        "  0\nINSERT\n  2\nE\n 10\n0\n 20\n0\n 70\n200\n 71\n200\n 44\n1\n 45\n1\n  0\nENDSEC\n  0\nEOF\n";
    ASSERT_EQ(AllDrawOpenFile(write("many.dxf", text).c_str()), 1) << lastError();
    double v[7];
    int count = 0;
    size_t chords = 0, ellipses = 0;
    int last = 1;
    do {
        ASSERT_EQ(AllDrawGetObjType(), 6);
        last = AllDrawGetEllipseObj(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &count, 0.2);
        if (last != 1)
            break;
        ++ellipses;
        chords += static_cast<size_t>(count);
    } while (AllDrawGetNextObj() == 1);
    EXPECT_EQ(last, 0);
    EXPECT_LE(chords, kMaxEllipseChords);
    EXPECT_GT(ellipses, 100u);
    EXPECT_LT(ellipses, 40000u);
    EXPECT_NE(lastError().find("2,000,000"), std::string::npos) << lastError();

    ASSERT_EQ(AllDrawOpenFile(write("one.dxf", dxf("  0\nELLIPSE\n 10\n0\n 20\n0\n 11\n1000000\n 21\n0\n 40\n0.5\n")).c_str()), 1);
    EXPECT_EQ(AllDrawGetEllipseObj(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &count, 0.2), 1);
    EXPECT_EQ(count, 4096);
}

TEST_F(ExportsTest, DwgMissingAndDamagedFilesDoNotOpen)
{
    EXPECT_EQ(AllDrawOpenFile(write("plan.dwg", "AC1032\0\0\0").c_str()), 0);
    EXPECT_NE(lastError().find("DWG"), std::string::npos);
    EXPECT_EQ(AllDrawOpenFile(write("plan.dxf", "AC1027 binary").c_str()), 0);
    EXPECT_NE(lastError().find("DWG"), std::string::npos);
    EXPECT_EQ(AllDrawOpenFile((dir / "missing.dxf").string().c_str()), 0);
    EXPECT_EQ(AllDrawOpenFile(write("bad.rit", "ZEK.Hovmarke.RIT").c_str()), 0);
    EXPECT_EQ(AllDrawOpenFile(nullptr), 0);
    EXPECT_EQ(AllDrawGetObjType(), 0);
    // What is no regular file is refused at once, said as such.
    int n = 0;
    for (const auto& kind : platform::test::kUnusualFiles) {
        SCOPED_TRACE(kind.what);
        const std::string name = "unusual" + std::to_string(++n) + ".dxf";
        const std::string path = platform::test::makeUnusualFile((dir / name).string(), kind);
        EXPECT_EQ(AllDrawOpenFile(path.c_str()), 0);
        const std::string what = kind.what;
        const bool opens = what == "below a file" || what == "missing";
        EXPECT_EQ(lastError(), opens ? korsbeld::reason::kCannotOpen : korsbeld::reason::kNotRegular);
    }
    // An empty drawing opens and holds nothing.
    EXPECT_EQ(AllDrawOpenFile(write("empty.dxf", dxf("")).c_str()), 1);
    EXPECT_EQ(AllDrawGetObjType(), 0);
    EXPECT_EQ(AllDrawGetNextObj(), -1);
}

} // namespace

// The library as it ships hands out the drawing functions and nothing for tests.
TEST(KorsbeldLibrary, ShipsTheDrawingExportsOnly)
{
    platform::DynamicLibrary library;
    ASSERT_TRUE(library.loadPath(std::string(TARNVIK_STAGE_DIR) + "/libKorsbeld.so")) << library.errorText();
    EXPECT_NE(library.symbol("AllDrawOpenFile"), nullptr);
    EXPECT_NE(library.symbol("AllDrawGetEllipseObj"), nullptr);
    EXPECT_EQ(library.symbol("AllDrawSetEllipseChordBoundForTests"), nullptr);
    EXPECT_EQ(library.symbol("KorsbeldSetEllipseChordBound"), nullptr);
}
