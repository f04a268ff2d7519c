// Where the ink of a turned or mirrored straight text lands: inside the frame
// the user sees and types (X, Y, width, height, angle), the same on the
// screen, in the machining file, the RIT drawing and the DXF export.

#include "TextTestSupport.h"

#include "model/PlaneGeometry.h"
#include "model/StdText.h"
#include "model/TrueTypeText.h"
#include "platform/MessageHook.h"
#include "platform/RecordingSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// Every point a target receives, in world coordinates.
class InkPoints : public COutputStream, public model::RitTarget, public model::BeaTarget {
public:
    // Points are kept in call order from all three interfaces. Pen, feed and tool calls add
    // nothing, and arcs add only their end points, so a box built from them bounds the path's end
    // points, not any arc bulge.
    std::vector<CDoublePoint> points;

    void SetFeeds(double, double, double) override {}
    void SetTool(int32_t) override {}
    void PenUp(double) override {}
    void PenDown(double) override {}
    void MoveTo(double x, double y) override { add(x, y); }
    void LineTo(double x, double y) override { add(x, y); }
    void ArcCW(double x, double y, double, double) override { add(x, y); }
    void ArcCCW(double x, double y, double, double) override { add(x, y); }
    // DXF lines and arcs both arrive as start and end pairs. Both ends are kept and the arc centre
    // is ignored.
    void AddLine(const CDoublePoint& s, const CDoublePoint& e) override
    {
        points.push_back(s);
        points.push_back(e);
    }
    void AddArc(bool, const CDoublePoint& s, const CDoublePoint& e, const CDoublePoint&) override
    {
        points.push_back(s);
        points.push_back(e);
    }
    void WriteBeaText(const std::string&) override {}
    void WriteBeaFastTravel(double x, double y, double) override { add(x, y); }
    void WriteBeaLine(double x, double y, double) override { add(x, y); }
    void WriteBeaArc_XYZ(int, double x, double y, double, double, double) override { add(x, y); }

private:
    void add(double x, double y) { points.emplace_back(x, y); }
};

// A box in the text's own axes: u along the baseline from (X, Y), v across it.
struct Box {
    // Starts inverted so the first point sets all four sides. A box fed no points stays at the
    // DBL_MAX extremes.
    double u0 = DBL_MAX, v0 = DBL_MAX, u1 = -DBL_MAX, v1 = -DBL_MAX;
};

// Turns each point back by the text's angle about (X, Y), so u runs along the baseline and v
// across it. At 90 degrees c is 0 and s is -1, so a point 10 above (X, Y) gives u = -10 and v = 0.
Box localBox(const TextObject& t, const std::vector<CDoublePoint>& points)
{
    const double c = std::cos(-t.angle), s = std::sin(-t.angle);
    Box b;
    for (const CDoublePoint& p : points) {
        const double dx = p.x - t.X, dy = p.y - t.Y;
        const double u = dx * c + dy * s, v = -dx * s + dy * c;
        b.u0 = std::min(b.u0, u);
        b.u1 = std::max(b.u1, u);
        b.v0 = std::min(b.v0, v);
        b.v1 = std::max(b.v1, v);
    }
    return b;
}

// The ink of every output of the text, in its own axes.
std::vector<std::pair<std::string, Box>> inkOfEveryOutput(TextObject& t)
{
    std::vector<std::pair<std::string, Box>> out;
    InkPoints bea, rit, dxf;
    t.WriteBea(&bea);
    t.WriteRit(&rit);
    t.WriteDxf(&dxf);
    platform::RecordingSurface dc;
    t.Draw(&dc);
    // Screen ink comes from recorded Line calls only. Their pixel points are mapped back to world
    // units so they can share the text's axes.
    std::vector<CDoublePoint> screen;
    for (const auto& call : dc.callsOf(platform::RecordingSurface::Kind::Line))
        for (const platform::Point& p : call.points)
            screen.emplace_back(theDisplay.ToWorldX(p.x), theDisplay.ToWorldY(p.y));
    for (auto* ink : {&bea, &rit, &dxf})
        EXPECT_FALSE(ink->points.empty());
    EXPECT_FALSE(screen.empty());
    out.emplace_back("machining file", localBox(t, bea.points));
    out.emplace_back("RIT", localBox(t, rit.points));
    out.emplace_back("DXF", localBox(t, dxf.points));
    out.emplace_back("screen", localBox(t, screen));
    return out;
}

enum class Kind { Stroke, TrueType };
enum Mirror { None = 0, MirrorX = 1, MirrorY = 2 };

struct Case {
    Kind kind;
    int32_t flags;
    double degrees;
    Mirror mirror;
};

std::string name(const Case& c)
{
    return std::string(c.kind == Kind::Stroke ? "stroke font" : "TrueType") + " flags " + std::to_string(c.flags) +
           " at " + std::to_string(c.degrees) + " degrees, mirror " +
           (c.mirror == None ? "none" : c.mirror == MirrorX ? "X" : "Y");
}

class InkInFrame : public ::testing::Test {
protected:
    // theDisplay is global state read by drawing and by ToWorldX/Y. TearDown resets it so no other
    // test sees this mapping.
    void SetUp() override
    {
        // 5 pixels a unit; the texts stay well inside the client area.
        theDisplay = CMMDisplay();
        theDisplay.x0 = -60;
        theDisplay.y0 = -60;
        theDisplay.scale = 5;
        theDisplay.width = theDisplay.height = 240;
        theDisplay.clientWidth = theDisplay.clientHeight = 1200;
        const auto path = std::filesystem::path(TARNVIK_STAGE_DIR) / "FONTS" / "HersheySans.fnt";
        ASSERT_EQ(hershey.LoadFont(path.string()), 1);
        // A 1-unit tool gives the half-tool margin of 0.5 that the plain ink must keep from every
        // side of the frame.
        params.ToolDia = 1.0;
        params.CharSpace = 1.0;
    }
    void TearDown() override { theDisplay = CMMDisplay(); }

    std::unique_ptr<TextObject> make(const Case& c)
    {
        std::unique_ptr<TextObject> t;
        if (c.kind == Kind::Stroke)
            t = std::make_unique<StdText>(hershey, "BAB", c.flags, &params, 0.0);
        else
            t = std::make_unique<TrueTypeText>(&dejavu, L"BAB", 3, &params, c.flags, 0.0);
        // Placement, size, angle (converted to radians) and mirror bits are all set before
        // Relayout, so the laid-out ink reflects every one of them.
        t->MoveTo(30, 40);
        t->SetSize(60, 20);
        t->SetAngle(c.degrees * kPi / 180.0);
        t->mirrorX = (c.mirror & MirrorX) ? 1 : 0;
        t->mirrorY = (c.mirror & MirrorY) ? 1 : 0;
        t->Relayout();
        return t;
    }

    platform::ScriptedMessageHook boxes;
    CTextFont hershey;
    CFontList dejavu{"DejaVu Sans", platform::FontMetrics{}, platform::kTrueTypeFontType};
    CFrasParams params;
};

} // namespace

TEST_F(InkInFrame, TurnedAndMirroredInkStaysInTheFrameInEveryOutput)
{
    const double half = params.ToolDia / 2.0;
    for (Kind kind : {Kind::Stroke, Kind::TrueType}) {
        for (int32_t flags : {int32_t{TextObject::LayoutStretch}, int32_t{TextObject::LayoutAspectByHeight}}) {
            // The ink of the plain text: in its frame, half a tool inside.
            auto plain = make({kind, flags, 0.0, None});
            // The reference is the machining-file ink of the upright, unmirrored text. Every
            // turned or mirrored case is measured against it.
            const Box p = localBox(*plain, [&] {
                InkPoints bea;
                plain->WriteBea(&bea);
                return bea.points;
            }());
            const double W = plain->W, H = plain->H;
            SCOPED_TRACE(name({kind, flags, 0.0, None}));
            EXPECT_GE(p.u0, half - 1e-9);
            EXPECT_LE(p.u1, W - half + 1e-9);
            EXPECT_GE(p.v0, half - 1e-9);
            EXPECT_LE(p.v1, H - half + 1e-9);
            // The ink must also fill most of the usable width: for a width of 60 the span must
            // exceed 0.8 × 59 = 47.2.
            EXPECT_GT(p.u1 - p.u0, 0.8 * (W - 2 * half));

            for (double degrees : {0.0, 90.0, 180.0, 270.0, 30.0}) {
                for (Mirror mirror : {None, MirrorX, MirrorY}) {
                    const Case c{kind, flags, degrees, mirror};
                    auto t = make(c);
                    // A mirror reflects the plain ink about the middle of the frame.
                    Box want = p;
                    // Mirroring in X reflects u about W / 2. Plain ink from 0.5 to 50 in a 60-wide
                    // frame becomes 10 to 59.5, with v unchanged. Mirroring in Y does the same to
                    // v, using H.
                    if (mirror == MirrorX)
                        want = Box{W - p.u1, p.v0, W - p.u0, p.v1};
                    if (mirror == MirrorY)
                        want = Box{p.u0, H - p.v1, p.u1, H - p.v0};
                    for (const auto& [output, got] : inkOfEveryOutput(*t)) {
                        SCOPED_TRACE(name(c) + ", " + output);
                        // Screen points are whole pixels, so 1.5 pixels at 5 pixels a unit allows
                        // 0.3 units. The file outputs must agree to within 1e-6.
                        const double tol = output == "screen" ? 1.5 / theDisplay.scale : 1e-6;
                        EXPECT_NEAR(got.u0, want.u0, tol);
                        EXPECT_NEAR(got.u1, want.u1, tol);
                        EXPECT_NEAR(got.v0, want.v0, tol);
                        EXPECT_NEAR(got.v1, want.v1, tol);
                    }
                }
            }
        }
    }
}
