// The workpiece: its shapes, drawing, measure and its record with the file version.

#include "TextTestSupport.h"

#include "model/TextMaterial.h"
#include "platform/RecordingSurface.h"

#include <gtest/gtest.h>

using platform::RecordingSurface;
using texttest::Bytes;
using texttest::Recorder;
using texttest::StubDocument;

namespace {

// These tests serialise a single object, without the document's object array or display record.
class Workpiece : public ::testing::Test {
protected:
    void SetUp() override { texttest::plainDisplay(); }
    void TearDown() override { theDisplay = CMMDisplay(); }

    static std::vector<uint8_t> store(TextObject& object)
    {
        platform::Archive ar = platform::Archive::forStoring();
        object.Serialize(ar);
        return ar.bytes();
    }
};

// Builds a 32-bit value from four bytes, lowest byte first. The top byte is shifted as unsigned so
// that shifting it by 24 stays defined.
int32_t i32At(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<int32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24));
}

} // namespace

TEST_F(Workpiece, NewIsAVisibleRectangleStoredWithTheFileVersion)
{
    TextMaterial m;
    EXPECT_EQ(m.kind, TextObject::KindMaterial);
    EXPECT_EQ(m.visible, 1);
    EXPECT_EQ(m.shape, 0);
    ASSERT_TRUE(m.brush);
    EXPECT_EQ(m.frame.keepAspect, 2);
    EXPECT_EQ(m.GetText(), nullptr);
    EXPECT_EQ(m.GetTextLength(), 0);

    const std::vector<uint8_t> bytes = store(m);
    // The kind sits at offset 60: three i32 flags and four rect values (28 bytes) and then X, Y,
    // W, H (32 bytes). A workpiece writes 2000 there.
    EXPECT_EQ(i32At(bytes, 60), 2000);
    EXPECT_EQ(m.kind, TextObject::KindMaterial); // the object keeps its kind
    ASSERT_GE(bytes.size(), 8u);
    // The last 8 bytes of a current record are visible and shape.
    EXPECT_EQ(i32At(bytes, bytes.size() - 8), 1); // visible
    EXPECT_EQ(i32At(bytes, bytes.size() - 4), 0); // shape

    // Read back: kind 2, file version 2000, the newer fields read.
    m.visible = 0;
    m.shape = 1;
    // The layout flags travel in the newer base fields, which a version-2000 record carries.
    m.layoutFlags = 0x40;
    const std::vector<uint8_t> again = store(m);
    platform::Archive in = platform::Archive::forLoading(again);
    StubDocument doc;
    model::SetLoadDocument(in, &doc);
    TextMaterial loaded;
    loaded.Serialize(in);
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(loaded.kind, TextObject::KindMaterial);
    EXPECT_EQ(in.version, 2000);
    EXPECT_EQ(doc.version, 2000);
    EXPECT_EQ(loaded.visible, 0);
    EXPECT_EQ(loaded.shape, 1);
    EXPECT_EQ(loaded.layoutFlags, 0x40);
}

TEST_F(Workpiece, OlderRecordsOmitTheShape)
{
    // The same record stored, with its kind and tail rewritten as older files have them.
    TextMaterial m;
    m.W = 300;
    m.H = 200;
    std::vector<uint8_t> current = store(m);
    struct Case {
        int32_t kind;
        bool newerFields;
        bool shapeStored;
        int32_t version;
    };
    for (const Case& c : {Case{2, false, false, 1}, Case{1500, false, true, 1500}}) {
        // base: 0..60 unchanged; kind; 64..100 unchanged; newer fields 100..128 only from 2000.
        Bytes b;
        // Offsets 64..100 hold angle, endAngle and radius (24 bytes) and onArc and the two mirror
        // flags (12 bytes). The newer fields run from 100 to 128: one i32 and three doubles.
        b.raw(std::vector<uint8_t>(current.begin(), current.begin() + 60));
        b.i32(c.kind);
        b.raw(std::vector<uint8_t>(current.begin() + 64, current.begin() + 100));
        if (c.newerFields)
            b.raw(std::vector<uint8_t>(current.begin() + 100, current.begin() + 128));
        b.raw(std::vector<uint8_t>(current.begin() + 128, current.end() - 8)); // frame and parameters
        b.i32(1);
        // Kind 2 gives version 1, with no shape field; 1500 keeps the shape field. No document is
        // set on this archive.
        if (c.shapeStored)
            b.i32(1);
        platform::Archive in = platform::Archive::forLoading(b.b);
        TextMaterial loaded;
        loaded.Serialize(in);
        EXPECT_TRUE(in.atEnd()) << c.kind;
        EXPECT_EQ(in.version, c.version);
        EXPECT_EQ(loaded.kind, TextObject::KindMaterial);
        EXPECT_EQ(loaded.shape, c.shapeStored ? 1 : 0) << c.kind;
        EXPECT_EQ(loaded.W, 300.0);
    }
}

TEST_F(Workpiece, CircleShapeIsCentredOnTheOrigin)
{
    TextMaterial m;
    m.X = 0;
    m.Y = 0;
    m.W = 300;
    m.H = 200;
    // The 300 x 200 rectangle becomes a 300 x 300 circle centred on the origin, at (-150, -150).
    // keepAspect changes to 6, and back to 2 for a rectangle.
    m.SetShape(1);
    EXPECT_EQ(m.X, -150.0);
    EXPECT_EQ(m.Y, -150.0);
    EXPECT_EQ(m.W, 300.0);
    EXPECT_EQ(m.H, 300.0);
    EXPECT_EQ(m.frame.keepAspect, 6);
    // Going back to a rectangle keeps the square geometry, and SetSize is then free to set any
    // aspect.
    m.SetShape(0);
    EXPECT_EQ(m.X, -150.0);
    EXPECT_EQ(m.H, 300.0);
    EXPECT_EQ(m.frame.keepAspect, 2);
    m.SetSize(40, 20);
    EXPECT_EQ(m.W, 40.0);
    EXPECT_EQ(m.H, 20.0);
}

TEST_F(Workpiece, RectangleFillIsClippedToTheWindow)
{
    struct Case {
        double x, y, w, h;
        platform::Rect fill;
    };
    // plain display: scale 1, origin at the bottom left of a 1000 x 1000 client area
    const Case cases[] = {
        {10, 20, 100, 50, {10, 930, 110, 980}},
        {-30, 20, 100, 50, {0, 930, 70, 980}},      // beyond the left edge: from pixel 0
        {10, 980, 100, 50, {10, 0, 110, 20}},       // beyond the top edge
        {950, -40, 100, 50, {950, 990, 1000, 1000}}, // beyond the right and bottom edges
        {10.4, 20.6, 99.2, 49.9, {10, 930, 110, 979}},
    };
    for (const Case& c : cases) {
        TextMaterial m;
        m.X = c.x;
        m.Y = c.y;
        m.W = c.w;
        m.H = c.h;
        RecordingSurface dc;
        m.Draw(&dc);
        auto fills = dc.callsOf(RecordingSurface::Kind::FillRect);
        ASSERT_EQ(fills.size(), 1u) << dc.describe();
        EXPECT_EQ(fills[0].points[0].x, c.fill.left) << c.x << "," << c.y;
        EXPECT_EQ(fills[0].points[0].y, c.fill.top) << c.x << "," << c.y;
        EXPECT_EQ(fills[0].points[1].x, c.fill.right) << c.x << "," << c.y;
        EXPECT_EQ(fills[0].points[1].y, c.fill.bottom) << c.x << "," << c.y;
        EXPECT_EQ(fills[0].colour, TextMaterial::kFillColour);
    }
}

TEST_F(Workpiece, CircleInvisibleAndPasses)
{
    TextMaterial m;
    m.W = 100;
    m.H = 100;
    m.SetShape(1);
    RecordingSurface dc;
    m.Draw(&dc);
    auto ellipses = dc.callsOf(RecordingSurface::Kind::Ellipse);
    ASSERT_EQ(ellipses.size(), 1u);
    // The circle is X = -50, Y = -50, 100 across. The ellipse is passed on without clipping, so it
    // runs past the 1000-pixel bottom to 1050.
    EXPECT_EQ(ellipses[0].points[0].x, -50);
    EXPECT_EQ(ellipses[0].points[0].y, 950);
    EXPECT_EQ(ellipses[0].points[1].x, 50);
    EXPECT_EQ(ellipses[0].points[1].y, 1050);
    EXPECT_TRUE(dc.callsOf(RecordingSurface::Kind::FillRect).empty());

    // Hidden: nothing at all, not even the frame of a selected workpiece.
    m.visible = 0;
    m.selected = 1;
    // UpdateRect is called so that a stale rectangle is not what keeps a hidden workpiece from
    // drawing.
    m.UpdateRect();
    dc.clear();
    m.Draw(&dc);
    EXPECT_TRUE(dc.calls().empty()) << dc.describe();

    // No output pass writes anything.
    Recorder rec;
    m.visible = 1;
    m.WriteDxf(&rec);
    m.WriteRit(&rec);
    m.WriteBea(&rec);
    // The workpiece writes nothing in any output pass, even when visible; WritePathList is given a
    // null list.
    m.WritePathList(nullptr);
    EXPECT_TRUE(rec.calls.empty());
}

TEST_F(Workpiece, MeasureIsThePlainOutline)
{
    TextMaterial m;
    m.X = 0.7;
    m.Y = 0.7;
    m.W = 10;
    m.H = 10;
    m.params.ToolDia = 3;
    m.UpdateRect();
    // The measured extents are the plain outline, not widened by the tool diameter of 3.
    EXPECT_EQ(m.measuredExtents, CDoubleRect(0.7, 0.7, 10.7, 10.7));
    // from (0, 0)-(10, 10) truncated: device x 0..10, y 1000..990
    EXPECT_EQ(m.measuredDeviceExtents, (platform::Rect{0, 990, 10, 1000}));
}
