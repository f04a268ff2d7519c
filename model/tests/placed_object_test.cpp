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
    // The frame as a drag left it: corner 0 at the origin of the client area.
    void dragTo(double w, double h)
    {
        frame.isArc = 0;
        frame.corners[0] = CDoublePoint(0, 1000);
        frame.corners[1] = CDoublePoint(w, 1000);
        frame.corners[2] = CDoublePoint(w, 1000 - h);
        frame.corners[3] = CDoublePoint(0, 1000 - h);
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

TEST_F(PlacedObject, TrackedFrameSnapsWhatTheHandleMoves)
{
    struct Case {
        const char* name;
        int32_t flags;
        int mode; // 0 handle, 2 no snap
        int32_t handle;
        double w, h;   // the dragged frame
        double W, H;   // the result
    } cases[] = {
        {"right edge: width within tolerance, height unsnapped", 0, 0, CRotateBox::HitRight, 50.0004, 23, 50, 23},
        {"bottom edge: only the height snapped", 0, 0, CRotateBox::HitBottom, 57, 23, 57, 20},
        {"corner: both snapped", 0, 0, CRotateBox::HitCorner2, 57, 23, 60, 20},
        {"aspect by height: only the height", TextObject::LayoutAspectByHeight, 0, CRotateBox::HitCorner2, 57, 23,
         57, 20},
        {"aspect by width: only the width", TextObject::LayoutAspectByWidth, 0, CRotateBox::HitCorner2, 57, 23,
         60, 23},
        {"no snap", 0, 2, 0, 57, 23, 57, 23},
        {"no snap keeps an unchanged height exactly", 0, 2, 0, 57, 20.0009, 57, 20},
    };
    for (const Case& c : cases) {
        Box b;
        b.layoutFlags = c.flags;
        b.dragTo(c.w, c.h);
        if (c.mode == 0)
            b.ApplyTrackedFrame(c.handle);
        else
            b.ApplyTrackedFrameNoSnap();
        EXPECT_NEAR(b.W, c.W, 1e-9) << c.name;
        EXPECT_NEAR(b.H, c.H, 1e-9) << c.name;
        EXPECT_EQ(b.X, 0.0) << c.name;
        EXPECT_EQ(b.Y, 0.0) << c.name;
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
