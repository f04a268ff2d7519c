// The view under mouse, wheel and keys: modes, selection clicks, panning,
// wheel zoom, the origin click with its crosshair, Space, Esc and Delete.

#include "InteractionFixture.h"

#include "platform/CommandDispatcher.h"

#include <cmath>

using platform::Point;

namespace {

// Every test starts from the fixture's document with the workpiece at index 0 and two texts, a and
// b, added at world x 0 and 100; the tests rely on GetObjectAt(0) being the workpiece.
class ViewInputTest : public doctest::InteractionTest {
protected:
    void SetUp() override
    {
        // The base setup runs first, so the document, view and display exist before the texts are
        // added.
        InteractionTest::SetUp();
        a = addText("A", 0, 0);
        b = addText("B", 100, 0);
    }

    // This device point is expected to hit neither text nor the workpiece, so a press there starts
    // a captured pan.
    Point emptySpot() const { return Point{790, 10}; }
    Point onWorkpiece() const
    {
        // The world point (150, 150) is mapped through the display, so the press lands on the
        // workpiece whatever the current scale or offset.
        return Point{static_cast<int32_t>(theDisplay.ToDeviceX(150)), static_cast<int32_t>(theDisplay.ToDeviceY(150))};
    }

    TextObject* a = nullptr;
    TextObject* b = nullptr;
};

// Only the first press switches undo recording on and takes one snapshot; the second press leaves
// the count at 1.
TEST_F(ViewInputTest, FirstPressSwitchesUndoOnWithASnapshotBeforeActing)
{
    ASSERT_FALSE(doc->m_undoRecording);
    view.OnLButtonDown(0, bodyOf(*a));
    EXPECT_TRUE(doc->m_undoRecording);
    EXPECT_EQ(doc->m_undoCount, 1);
    EXPECT_EQ(view.m_currentObject, a);
    view.OnLButtonDown(0, bodyOf(*b));
    EXPECT_EQ(doc->m_undoCount, 1);
}

TEST_F(ViewInputTest, ClickSelectsOneTextAndFillsThePanes)
{
    // All eight marks are set first so the test can see that selecting a text clears every one of
    // them.
    frame.marks.fill(true);
    view.OnLButtonDown(0, bodyOf(*a));
    view.OnLButtonUp(0, bodyOf(*a));
    view.OnLButtonDown(0, bodyOf(*b));
    EXPECT_EQ(view.m_currentObject, b);
    EXPECT_EQ(a->selected, 0);
    EXPECT_EQ(b->selected, 1);
    EXPECT_EQ(frame.selectionCount, 1);
    EXPECT_EQ(frame.marks, (std::array<bool, 8>{}));
    EXPECT_EQ(frame.propertiesShown, b);
    EXPECT_EQ(frame.camShown, b);
    EXPECT_EQ(view.m_mode, 0);
}

TEST_F(ViewInputTest, CtrlClickAddsAndCtrlClickOnTheOnlyCurrentTextRemovesIt)
{
    view.OnLButtonDown(0, bodyOf(*a));
    // A Ctrl-click on a second text adds it to the selection and group selection but keeps the
    // first text current.
    view.OnLButtonDown(CTarnvik4View::kMkControl, bodyOf(*b));
    EXPECT_EQ(view.m_currentObject, a);
    EXPECT_EQ(b->selected, 1);
    EXPECT_EQ(b->groupSelected, 1);

    // b is cleared by hand so that a is the only selected text before the Ctrl-click that removes
    // it.
    b->selected = b->groupSelected = 0;
    view.OnLButtonDown(CTarnvik4View::kMkControl, bodyOf(*a));
    EXPECT_EQ(view.m_currentObject, nullptr);
    EXPECT_EQ(a->selected, 0);
    // The next move makes the workpiece current.
    view.OnMouseMove(0, Point{3, 3});
    EXPECT_EQ(view.m_currentObject, doc->GetObjectAt(0));
}

TEST_F(ViewInputTest, PressOnEmptySpacePansUntilTheRelease)
{
    view.OnLButtonDown(0, emptySpot());
    EXPECT_EQ(view.m_mode, 12);
    EXPECT_EQ(view.m_cursorKind, 3);
    EXPECT_EQ(host.cursorKind, 3);
    EXPECT_TRUE(host.captured);
    // Setting the last pointer to the press point makes the move below a delta of (-16, +8) device
    // pixels.
    view.m_lastPointer = emptySpot();
    const double x0 = theDisplay.x0, y0 = theDisplay.y0;
    view.OnMouseMove(CTarnvik4View::kMkLButton, Point{emptySpot().x - 16, emptySpot().y + 8});
    // The origin moves against the pointer in world units. At scale 2, for example, x0 rises by 8
    // and y0 by 4; the snap flag stays 0 while panning.
    EXPECT_NEAR(theDisplay.x0, x0 + 16 / theDisplay.scale, 1e-9);
    EXPECT_NEAR(theDisplay.y0, y0 + 8 / theDisplay.scale, 1e-9);
    EXPECT_EQ(theDisplay.snap, 0);
    view.OnLButtonUp(0, emptySpot());
    EXPECT_EQ(view.m_mode, 0);
    EXPECT_EQ(view.m_cursorKind, 0);
    EXPECT_FALSE(host.captured);
}

TEST_F(ViewInputTest, PressOnTheWorkpieceSelectsItAndPansWithoutCapture)
{
    // A press on the workpiece both makes it current and pans, but the capture count stays at
    // zero.
    view.OnLButtonDown(0, onWorkpiece());
    EXPECT_EQ(view.m_currentObject, doc->GetObjectAt(0));
    EXPECT_EQ(view.m_mode, 12);
    EXPECT_EQ(host.captures, 0);
}

TEST_F(ViewInputTest, WheelStepsKeepTheModeBeforeTheFirstAndZoomAroundThePointer)
{
    view.m_mode = 0;
    view.m_lastPointer = Point{200, 300};
    const double wx = theDisplay.ToWorldX(200), wy = theDisplay.ToWorldY(300), width = theDisplay.width;
    // The wheel's own point argument is Point{}, yet the zoom holds the world point under
    // m_lastPointer (200, 300) fixed. So the anchor comes from the last pointer, and +120 scales
    // the width by 0.75.
    EXPECT_TRUE(view.OnMouseWheel(0, 120, Point{}));
    EXPECT_EQ(view.m_mode, 10);
    EXPECT_NEAR(theDisplay.width, width * 0.75, 1e-9);
    EXPECT_NEAR(theDisplay.ToWorldX(200), wx, 1e-6);
    EXPECT_NEAR(theDisplay.ToWorldY(300), wy, 1e-6);
    EXPECT_TRUE(view.OnMouseWheel(0, -120, Point{}));
    EXPECT_EQ(view.m_mode, 11);
    // Both wheel steps keep m_previousMode at the mode from before the first step, here 0.
    EXPECT_EQ(view.m_previousMode, 0);
    // Left button held, or a pointer left of the view: unhandled.
    EXPECT_FALSE(view.OnMouseWheel(CTarnvik4View::kMkLButton, 120, Point{}));
    // A pointer at x = -1 lies left of the view, so the wheel is left unhandled.
    view.m_lastPointer = Point{-1, 5};
    EXPECT_FALSE(view.OnMouseWheel(0, 120, Point{}));
    // A later press on a text returns the mode from the wheel modes to 0.
    view.OnLButtonDown(0, bodyOf(*a));
    EXPECT_EQ(view.m_mode, 0);
}

TEST_F(ViewInputTest, SetOriginShowsTheCrosshairAndMovesTheOriginToTheClick)
{
    view.OnEditBtnSetorigin();
    platform::CommandUI ui;
    view.OnUpdateEditBtnSetorigin(ui);
    EXPECT_EQ(ui.check, 1);
    EXPECT_EQ(view.m_cursorKind, 1);
    view.OnMouseMove(0, Point{300, 200});
    EXPECT_TRUE(view.m_crossHair.shown);
    EXPECT_EQ(view.m_crossHair.x, 300);
    EXPECT_EQ(view.m_crossHair.y, 200);
    // Two full-window lines drawn inverted.
    ASSERT_GE(host.surface.calls().size(), 2u);
    // The last line is drawn with the Not raster op, so drawing it again restores the pixels
    // underneath.
    EXPECT_EQ(host.surface.calls().back().rop, platform::RasterOp::Not);

    const Point click = onWorkpiece();
    const double wx = theDisplay.ToWorldX(click.x), wy = theDisplay.ToWorldY(click.y);
    const double workX = doc->GetObjectAt(0)->X, workY = doc->GetObjectAt(0)->Y;
    view.OnLButtonDown(0, click);
    // The workpiece shifts by minus the clicked world point. For example, a workpiece at X 0
    // clicked at world x 150 ends at X -150.
    EXPECT_NEAR(doc->GetObjectAt(0)->X, workX - wx, 1e-9);
    EXPECT_NEAR(doc->GetObjectAt(0)->Y, workY - wy, 1e-9);
    EXPECT_EQ(view.m_cursorKind, 3); // the click then acts as a click on the workpiece
    EXPECT_EQ(view.m_mode, 12);
    view.OnLButtonUp(0, click);
    EXPECT_EQ(view.m_mode, 0);
}

TEST_F(ViewInputTest, SpaceHoldsTheRotationHandlesAndEscMakesTheWorkpieceCurrent)
{
    view.OnLButtonDown(0, bodyOf(*a));
    // The first Space press is handled and puts a's frame into mode 1; an auto-repeated press is
    // reported as unhandled.
    EXPECT_TRUE(view.OnKeyDown(CTarnvik4View::kVkSpace, 1, 0));
    EXPECT_EQ(a->frame.mode, 1);
    EXPECT_FALSE(view.OnKeyDown(CTarnvik4View::kVkSpace, 1, CTarnvik4View::kKeyRepeated));
    view.OnKeyUp(CTarnvik4View::kVkSpace, 1, 0);
    EXPECT_EQ(a->frame.mode, 0);

    // With two texts counted as selected, Space leaves the frame mode unchanged.
    frame.selectionCount = 2;
    view.OnKeyDown(CTarnvik4View::kVkSpace, 1, 0);
    EXPECT_EQ(a->frame.mode, 0);

    view.OnKeyDown(CTarnvik4View::kVkEscape, 1, 0);
    EXPECT_EQ(view.m_currentObject, doc->GetObjectAt(0));
    EXPECT_EQ(a->selected, 0);
}

TEST_F(ViewInputTest, HeldEscCancelsAPendingOriginClick)
{
    view.OnEditBtnSetorigin();
    // Even a held, repeating Esc cancels the pending origin click and restores the normal cursor
    // and modes.
    view.OnKeyDown(CTarnvik4View::kVkEscape, 1, CTarnvik4View::kKeyRepeated);
    EXPECT_EQ(view.m_mode, 0);
    EXPECT_EQ(view.m_cursorKind, 0);
    EXPECT_EQ(view.m_previousMode, 0);
}

TEST_F(ViewInputTest, HeldEscReleasesTheMouseOfAPan)
{
    view.OnLButtonDown(0, emptySpot());
    ASSERT_TRUE(host.captured);
    // Held Esc also releases the mouse capture taken by the pan.
    view.OnKeyDown(CTarnvik4View::kVkEscape, 1, CTarnvik4View::kKeyRepeated);
    EXPECT_FALSE(host.captured);
    EXPECT_EQ(view.m_mode, 0);
    EXPECT_EQ(host.cursorKind, 0);
}

TEST_F(ViewInputTest, DeleteKeyDeletesTheSelection)
{
    doc->m_undoRecording = true;
    view.OnLButtonDown(0, bodyOf(*b));
    view.OnKeyDown(CTarnvik4View::kVkDelete, 1, 0);
    // Deleting b leaves the workpiece and a, and a becomes current.
    ASSERT_EQ(doc->GetObjectCount(), 2);
    EXPECT_EQ(view.m_currentObject, a);
}

TEST_F(ViewInputTest, RotateArmsTheNextClickAndIsOffForSeveralTexts)
{
    view.OnEditBtnRotate();
    // Rotate only arms the next click; the frame mode changes once b is pressed.
    EXPECT_EQ(view.m_pendingRotate, 1);
    view.OnLButtonDown(0, bodyOf(*b));
    EXPECT_EQ(b->frame.mode, 1);
    EXPECT_EQ(view.m_pendingRotate, 0);
    platform::CommandUI ui;
    view.OnUpdateEditBtnRotate(ui);
    EXPECT_TRUE(ui.enabled);
    EXPECT_EQ(ui.check, 1);
    // A second Rotate while the handles are shown turns them off again.
    view.OnEditBtnRotate();
    EXPECT_EQ(b->frame.mode, 0);
    frame.selectionCount = 2;
    platform::CommandUI several;
    view.OnUpdateEditBtnRotate(several);
    EXPECT_FALSE(several.enabled);
}

TEST_F(ViewInputTest, MovesShowTheSnappedWorldPositionInTheStatusBar)
{
    doc->m_gridSnap = 1;
    theDisplay.gridX = theDisplay.gridY = 10;
    view.m_currentObject = a;
    view.OnMouseMove(0, Point{203, 297}); // turns snapping on for the next move
    view.OnMouseMove(0, Point{203, 297});
    // A remainder within 1e-6 of zero means the shown position is a grid multiple, such as 200 or
    // 300 rather than the raw 203 and 297.
    EXPECT_NEAR(std::remainder(frame.statusX, 10.0), 0.0, 1e-6);
    EXPECT_NEAR(std::remainder(frame.statusY, 10.0), 0.0, 1e-6);
}

} // namespace
