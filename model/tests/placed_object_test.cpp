// The placed-object base: taking a dragged frame over, moving, the device
// rectangle and the frame and passes of hidden or unselected objects.

#include "TextTestSupport.h"

#include "platform/RecordingSurface.h"

#include <gtest/gtest.h>

namespace {

class Box : public TextObject {
public:
    Box()
    {
        kind = KindTrueType;
        W = 50;
        H = 20;
    }
    const char* className() const override { return "Box"; }
    void SetSize(double w, double h) override
    {
        W = w;
        H = h;
    }
    // The frame as a drag left it, its sides at world values (the display
    // maps a world unit to a pixel, Y down from 1000).
    void dragTo(double left, double bottom, double right, double top)
    {
        frame.isArc = 0;
        frame.savedBand[0] = CDoublePoint(X, 1000 - Y);
        frame.corners[0] = CDoublePoint(left, 1000 - bottom);
        frame.corners[1] = CDoublePoint(right, 1000 - bottom);
        frame.corners[2] = CDoublePoint(right, 1000 - top);
        frame.corners[3] = CDoublePoint(left, 1000 - top);
    }
};

class PlacedObject : public ::testing::Test {
protected:
    void SetUp() override
    {
        texttest::plainDisplay();
        theDisplay.gridX = theDisplay.gridY = 10;
        theDisplay.snap = 1;
    }
    void TearDown() override { theDisplay = CMMDisplay(); }
};

} // namespace

// A handle takes the sides it drags from the frame, a dragged side of an
// upright text onto the grid line while snapping is on; the other sides keep
// their values. The body moves the text the way the frame went, onto the grid.
TEST_F(PlacedObject, TrackedFrameTakesWhatTheHandleMoves)
{
    struct Case {
        const char* name;
        int32_t flags;
        int32_t handle; // 0: the body
        bool snap;
        double left, bottom, right, top; // the dragged frame
        double X, Y, W, H;               // the result
    } cases[] = {
        {"right edge onto the grid", 0, CRotateBox::HitRight, true, 12.3, 72, 63.1, 92, 12.3, 72, 47.7, 20},
        {"right edge within the tolerance", 0, CRotateBox::HitRight, false, 12.3, 72, 62.3004, 92, 12.3, 72, 50, 20},
        {"bottom edge: the top stays", 0, CRotateBox::HitBottom, true, 12.3, 67, 62.3, 92, 12.3, 70, 50, 22},
        {"left edge: the right stays", 0, CRotateBox::HitLeft, true, 3.9, 72, 62.3, 92, 0, 72, 62.3, 20},
        {"corner 2: both of its sides", 0, CRotateBox::HitCorner2, true, 12.3, 72, 76, 94, 12.3, 72, 67.7, 18},
        {"corner 0, no snapping", 0, CRotateBox::HitCorner0, false, 3.9, 67, 62.3, 92, 3.9, 67, 58.4, 25},
        // A kept aspect (the box's 50 x 20): the size the text is sized by
        // goes to the grid and the other follows at the ratio.
        {"aspect by height: the height follows the top", TextObject::LayoutAspectByHeight, CRotateBox::HitTop, true,
         12.3, 72, 67.3, 94, 12.3, 72, 45, 18},
        {"aspect by height, corner 0: the right and top stay", TextObject::LayoutAspectByHeight, CRotateBox::HitCorner0,
         true, 3.9, 67, 62.3, 92, 7.3, 70, 55, 22},
        {"aspect by width: the height follows the right", TextObject::LayoutAspectByWidth, CRotateBox::HitRight, true,
         12.3, 72, 63.1, 92.32, 12.3, 72, 47.7, 19.08},
        {"box text kept by height: the width is the frame's", TextObject::LayoutBox | TextObject::LayoutAspectByHeight,
         CRotateBox::HitTop, true, 12.3, 72, 70.3, 94, 12.3, 72, 58, 18},
        {"aspect by width, no snapping", TextObject::LayoutAspectByWidth, CRotateBox::HitBottom, false, 12.3, 66,
         72.3, 92, 12.3, 68, 60, 24},
        {"body onto the grid", 0, 0, true, 19.3, 69, 69.3, 89, 20, 70, 50, 20},
        {"body, no snapping", 0, 0, false, 19.3, 69, 69.3, 89, 19.3, 69, 50, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theDisplay.snap = c.snap ? 1 : 0;
        Box b;
        b.layoutFlags = c.flags;
        b.frame.aspectWH = 2.5;
        b.frame.aspectHW = 0.4;
        b.X = 12.3;
        b.Y = 72;
        b.dragTo(c.left, c.bottom, c.right, c.top);
        if (c.handle == 0)
            b.ApplyTrackedFrameNoSnap();
        else
            b.ApplyTrackedFrame(c.handle);
        EXPECT_NEAR(b.X, c.X, 1e-9);
        EXPECT_NEAR(b.Y, c.Y, 1e-9);
        EXPECT_NEAR(b.W, c.W, 1e-9);
        EXPECT_NEAR(b.H, c.H, 1e-9);
    }
}

TEST_F(PlacedObject, MovesSnapOnlyWhenAsked)
{
    Box b;
    b.MoveToSnapped(12, 17);
    EXPECT_EQ(b.X, 10.0);
    EXPECT_EQ(b.Y, 20.0);
    b.MoveTo(12, 17);
    EXPECT_EQ(b.X, 12.0);
    EXPECT_EQ(b.Y, 17.0);
    // The device rectangle covers the frame with its handles and the tool.
    EXPECT_LE(b.boundingRect.left, 12 - CRotateBox::kHandleSize);
    EXPECT_GE(b.boundingRect.right, 62 + CRotateBox::kHandleSize);
}

TEST_F(PlacedObject, FrameIsDrawnOnlyWhenSelectedAndShown)
{
    Box b;
    b.MoveTo(100, 100);
    platform::RecordingSurface dc;
    b.Draw(&dc);
    EXPECT_TRUE(dc.calls().empty());
    b.selected = 1;
    b.Draw(&dc);
    EXPECT_FALSE(dc.calls().empty());
    dc.clear();
    b.shown = 0;
    b.Draw(&dc);
    EXPECT_TRUE(dc.calls().empty());
    // The base takes part in no pass.
    texttest::Recorder rec;
    b.shown = 1;
    b.WriteRit(&rec);
    b.WriteBea(&rec);
    b.WriteDxf(&rec);
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_EQ(b.GetText(), nullptr);
    EXPECT_EQ(b.GetTextLength(), 0);
}
