// Zoom Fit and Zoom Out, the grid steps and snap of the ribbon, the grid
// display, and scaling the selection by percent, to a width or to a height.
#include "document/tests/EditTestEnv.h"

#include "model/CMMDisplay.h"
#include "model/TrueTypeText.h"
#include "platform/CommandDispatcher.h"
#include "shared/FuncMix.h"
#include "shared/SettingsStore.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>

using namespace doctest;

namespace {

// Ribbon keys under which the tests set and read the grid X and Y step edits and the scale value
// edit.
constexpr int kGridX = 32796;
constexpr int kGridY = 32798;
constexpr int kScaleValue = 32808;
// The refusal text expected for a typed grid step or scale value out of range.
const std::wstring kOutside = L"The value is outside the limits of min - max";

} // namespace

using ZoomTest = EditEnv;

// Worked numbers: 300 wide times 1.05 gives 315, and x0 is -7.5, half of the 15 of margin;
// recorded stays 0, so zooming is not recorded as a document change.
TEST_F(ZoomTest, FitShowsTheWorkpieceWithTheMargin)
{
    TextObject& wp = workpiece();
    wp.MoveTo(0, 0);
    wp.SetSize(300, 200);
    doc->ZoomFit();
    // 300 wide with the margin 1.05; the height has room to spare and is centred.
    EXPECT_DOUBLE_EQ(theDisplay.width, 315.0);
    EXPECT_DOUBLE_EQ(theDisplay.x0, -7.5);
    EXPECT_NEAR(theDisplay.y0, -(theDisplay.height - 200.0) / 2, 1e-9);
    EXPECT_GT(frame.invalidations, 0);
    EXPECT_EQ(doc->recorded, 0);
}

// The workpiece spans -500 to -400 and the text -480 to -440, so the box is 100 wide: 105 with the
// margin, starting 2.5 left of -500.
TEST_F(ZoomTest, FitSpansOnlyObjectsLeftOfTheAxis)
{
    TextObject& wp = workpiece();
    wp.MoveTo(-500, 10);
    wp.SetSize(100, 50);
    addText(-480, 20, 40, 10);
    doc->ZoomFit();
    // The box runs from -500 to -400, not up to X = 0.
    EXPECT_NEAR(theDisplay.width, 105.0, 1e-9);
    EXPECT_NEAR(theDisplay.x0, -502.5, 1e-9);
}

// The right edge is taken as the larger of left and right because the test does not rely on the
// extents being ordered; the workpiece starts at 0, so the fitted width is 1.05 times that edge.
TEST_F(ZoomTest, FitTakesInTextsOutsideTheWorkpiece)
{
    TextObject& wp = workpiece();
    wp.MoveTo(0, 0);
    wp.SetSize(100, 100);
    TextObject& text = addText(150, 20, 50, 10);
    doc->ZoomFit();
    const double right = std::max(text.measuredExtents.left, text.measuredExtents.right);
    EXPECT_GT(right, 150.0);
    EXPECT_NEAR(theDisplay.width, 1.05 * right, 1e-9);
}

// Zoom Fit's box is the one of a measure pass of every object, also where
// it takes an object's extents from its last measure: texts of every kind
// unchanged since (a zoom changes nothing they measure), and texts changed
// afterwards without a new layout.
TEST_F(ZoomTest, FitIsThatOfMeasuringEveryObjectAfterZoomsAndChanges)
{
    // The TrueType texts take their glyphs from the system font; the ASSERT after the loop stops
    // the test if DejaVu Sans gave none.
    CFontList dejavu{"DejaVu Sans", platform::FontMetrics{}, platform::kTrueTypeFontType};
    workpiece().MoveTo(0, 0);
    workpiece().SetSize(200, 120);
    // Straight, turned, mirrored and on an arc, in a stroke font and in TrueType.
    std::vector<TextObject*> texts;
    // Odd i makes a stroke text, even i a TrueType text; i / 2 picks the shape: 0 straight, 1
    // turned by 0.7, 2 mirrored in both axes, 3 on an arc at (150, 150) with radius 46 or 47.
    for (int i = 0; i < 8; ++i) {
        std::unique_ptr<TextObject> t;
        if (i % 2)
            t = std::make_unique<StdText>(*doc->StrokeFonts().front(), "AB", &doc->m_defaultParams);
        else
            t = std::make_unique<TrueTypeText>(&dejavu, "Ag", 2, &doc->m_defaultParams);
        if (i / 2 == 3) {
            t->X = 150;
            t->Y = 150;
            t->onArc = 1;
            t->frame.isArc = 1;
            t->angle = 2.5;
            t->endAngle = 0.6;
            t->radius = 40.0 + i;
            t->SetSize(1.0, 8.0);
        } else {
            t->MoveTo(-30 + 60 * i, 10 + 17 * i);
            t->SetSize(50, 12);
            if (i / 2 == 1)
                t->SetAngle(0.7);
            if (i / 2 == 2) {
                t->mirrorX = 1;
                t->mirrorY = 1;
                // Sets the text's present size again after the mirror flags are set, so the sizing
                // step runs with them.
                t->SetSize(t->W, t->H);
            }
        }
        texts.push_back(t.get());
        doc->AddObject(std::move(t));
    }
    ASSERT_FALSE(static_cast<TrueTypeText*>(texts[0])->glyphs.empty()) << "DejaVu Sans through fontconfig";

    // The extents of every object and the fit as the fit's algorithm makes
    // them: every object measured now.
    auto measured = [&] {
        std::vector<std::array<double, 4>> extents;
        // Starting at the opposite extremes lets the first object set the box; left and right, top
        // and bottom are both taken since the code does not rely on their order.
        double minX = DBL_MAX, minY = DBL_MAX, maxX = -DBL_MAX, maxY = -DBL_MAX;
        for (auto& object : doc->Objects()) {
            object->measurePass = 1;
            object->Draw(nullptr);
            object->measurePass = 0;
            const CDoubleRect& e = object->measuredExtents;
            extents.push_back({e.left, e.top, e.right, e.bottom});
            minX = std::min({minX, e.left, e.right});
            maxX = std::max({maxX, e.left, e.right});
            minY = std::min({minY, e.top, e.bottom});
            maxY = std::max({maxY, e.top, e.bottom});
        }
        CMMDisplay display = theDisplay;
        display.ZoomToBox(minX, minY, maxX, maxY);
        return std::pair(extents, display.Mapping());
    };
    // Reads only what the objects hold now and theDisplay's present mapping, with no new measure.
    auto held = [&] {
        std::vector<std::array<double, 4>> extents;
        for (auto& object : doc->Objects()) {
            const CDoubleRect& e = object->measuredExtents;
            extents.push_back({e.left, e.top, e.right, e.bottom});
        }
        return std::pair(extents, theDisplay.Mapping());
    };
    TrueTypeText& turned = *static_cast<TrueTypeText*>(texts[2]);
    // The changes accumulate: each case runs on the state the earlier cases left, so later fits
    // include every earlier change.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"the first fit", [] {}},
        {"a wheel step in", [] { theDisplay.ZoomInAt(300, 200); }},
        {"a wheel step out", [] { theDisplay.ZoomOutAt(100, 500); }},
        {"a letter spacing set without a layout", [&] { texts[6]->params.CharSpace = 100.0; }},
        {"a tool set as Copy format sets it", [&] { texts[6]->params.ToolDia = 9.0; }},
        {"a wider stroke text, not laid out", [&] { texts[5]->W += 90.0; }},
        {"a text moved without a layout", [&] { texts[0]->X -= 400.0; }},
        {"a TrueType text's glyphs built anew by an aspect query",
         [&] { texts[0]->GetAspectForWidth(texts[0]->W); }},
        {"a TrueType glyph given strokes of its own", [&] { turned.glyphs[0]->strokes.Edit(); }},
        {"those strokes made larger in place",
         [&] {
             for (CFontLines& stroke : turned.glyphs[0]->strokes.Edit()) {
                 stroke.x *= 3.0;
                 stroke.y *= 3.0;
                 stroke.cx *= 3.0;
                 stroke.cy *= 3.0;
             }
         }},
        {"the glyphs built anew with another number of lines per spline",
         [&] {
             turned.linesPerSpline = 1;
             turned.BuildGlyphs();
         }},
        {"the leftmost text hidden", [&] { texts[0]->shown = 0; }},
    };
    // held is read before measured because measured draws every object again and would overwrite
    // the extents the fit left.
    for (const auto& [name, change] : cases) {
        SCOPED_TRACE(name);
        change();
        doc->UpdateAllObjects();
        doc->ZoomFit();
        const auto fitted = held();
        EXPECT_EQ(fitted, measured());
    }
}

// A zoom leaves the texts' layouts to be made when they are needed: a file
// saved after it holds what it holds with every layout made at once.
TEST_F(ZoomTest, AFileSavedAfterAZoomIsTheOneWithEveryLayoutMade)
{
    // Six texts turned by 0.2 per step, only the third selected, so their layouts depend on the
    // angle.
    for (int i = 0; i < 6; ++i) {
        TextObject& t = addText(20.0 * i, 7.0 * i, 30, 8, i == 2 ? 1 : 0);
        t.SetAngle(0.2 * i);
    }
    doc->ZoomFit();
    const std::array<double, 8> fitted = theDisplay.Mapping();
    auto settleLayouts = [this] {
        for (auto& object : doc->Objects())
            object->SettleLayout();
    };
    // Each save starts from the fitted mapping zoomed in at the same point, and afterwards the
    // fitted mapping and every layout are restored, so both calls save from the same state.
    auto bytesAfter = [&](const char* name, bool settle) {
        theDisplay.SetMapping(fitted);
        theDisplay.ZoomInAt(120, 90);
        doc->UpdateAllObjects();
        if (settle)
            settleLayouts();
        const std::string path = root + "/" + name;
        EXPECT_TRUE(doc->OnSaveDocument(path));
        // Every layout made at the fitted mapping again.
        theDisplay.SetMapping(fitted);
        doc->UpdateAllObjects();
        settleLayouts();
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string laidOut = bytesAfter("settled.tv5", true);
    EXPECT_FALSE(laidOut.empty());
    // Saving without settling the layouts first must give the same bytes as saving with every
    // layout made.
    EXPECT_EQ(bytesAfter("owed.tv5", false), laidOut);
}

// Worked numbers: width 400 grows to 500 about the centre 200, so x0 is 200 - 250 = -50; zooming
// in returns to 400 and 0.
TEST_F(ZoomTest, OutWidensAboutTheCentreAndInNarrows)
{
    theDisplay.x0 = 0;
    theDisplay.width = 400;
    theDisplay.RecalcFromClient();
    doc->ZoomOut();
    EXPECT_DOUBLE_EQ(theDisplay.width, 500.0);
    EXPECT_DOUBLE_EQ(theDisplay.x0, -50.0);
    view.ZoomIn();
    EXPECT_DOUBLE_EQ(theDisplay.width, 400.0);
    EXPECT_DOUBLE_EQ(theDisplay.x0, 0.0);
    EXPECT_EQ(doc->recorded, 0);
}

using GridTest = EditEnv;

TEST_F(GridTest, StepsTypedOrSteppedByTheArrows)
{
    struct Case {
        const char* name;
        double present;
        const char* typed; // null: an arrow step
        bool up;
        double expected;
        const char* shown;
        std::wstring message;
    };
    // Typed values of zero, below zero or too small become 1; 250 is refused with kOutside and 2.5
    // kept; letters bring one box of any text (marked "*") and keep 10. The arrow cases show steps
    // of 1 from 1 up, 0.1 from 0.1 to 1 and 0.01 below, with 0.001 stepping down to 1.
    const Case cases[] = {
        {"typed 2.5", 10, "2.5", false, 2.5, "2.5", L""},
        {"typed comma", 10, "0,25", false, 0.25, "0.25", L""},
        {"typed 9.5", 10, "9.5", false, 9.5, "9.5", L""},
        {"typed -0.5", 10, "-0.5", false, 1, "1", L""},
        {"typed 0.00001", 10, "0.00001", false, 1, "1", L""},
        {"typed 0", 10, "0", false, 1, "1", L""},
        {"typed -3", 10, "-3", false, 1, "1", L""},
        {"typed 0 at 0.5", 0.5, "0", false, 1, "1", L""},
        {"typed 250", 2.5, "250", false, 2.5, "2.5", kOutside},
        // The field's edge, and an arrow past it: both are kept, and the start reads them.
        {"typed 100", 10, "100", false, 100, "100", L""},
        {"up from 100", 100, nullptr, true, 101, "101", L""},
        {"typed letters", 10, "1x", false, 10, "10", L"*"},
        {"down from 0.5", 0.5, nullptr, false, 0.4, "0.4", L""},
        {"down from 0.05", 0.05, nullptr, false, 0.04, "0.04", L""},
        {"down from 0.001", 0.001, nullptr, false, 1, "1", L""},
        {"up from 1", 1, nullptr, true, 2, "2", L""},
        {"down from 5", 5, nullptr, false, 4, "4", L""},
        {"up from 0.5", 0.5, nullptr, true, 0.6, "0.6", L""},
        {"down from 1", 1, nullptr, false, 0.9, "0.9", L""},
        {"down from 0.1", 0.1, nullptr, false, 0.09, "0.09", L""},
    };
    // Each case seeds the step and its edit, types or spins, and only then runs the handler, which
    // reads the edit.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hook.clear();
        theDisplay.gridX = c.present;
        FuncMix::SetRibbonDouble(frame.ribbon, kGridX, 3, c.present);
        if (c.typed)
            frame.ribbon.Type(kGridX, c.typed);
        else
            frame.ribbon.Spin(kGridX, c.up);
        doc->OnViewSpinGridx();
        EXPECT_NEAR(theDisplay.gridX, c.expected, 1e-9);
        EXPECT_EQ(frame.ribbon.edits[kGridX], c.shown);
        // An accepted step is written to the settings under ID_VIEW_SPIN_GRIDX; a refused one
        // shows exactly one box.
        if (c.message.empty()) {
            EXPECT_TRUE(hook.boxes().empty());
            double stored = 0;
            ASSERT_TRUE(ReadSettingDouble(1, "ID_VIEW_SPIN_GRIDX", &stored));
            EXPECT_NEAR(stored, c.expected, 1e-6);
        } else {
            ASSERT_EQ(hook.boxes().size(), 1u);
            if (c.message != L"*") {
                EXPECT_EQ(hook.boxes()[0].text, c.message);
            }
        }
    }
    EXPECT_EQ(doc->recorded, 0);
}

// A typed 10.0005 leaves the step at 10: the stored setting is not rewritten and the edit keeps
// the typed text, while the Y edit changes only gridY and its own setting.
TEST_F(GridTest, UnchangedStepWritesNothingAndYHasItsOwnSetting)
{
    theDisplay.gridX = 10;
    theDisplay.gridY = 10;
    double seeded = 0, stored = 0;
    ASSERT_TRUE(ReadSettingDouble(1, "ID_VIEW_SPIN_GRIDX", &seeded));
    frame.ribbon.edits[kGridX] = "10.0005";
    doc->OnViewSpinGridx();
    ASSERT_TRUE(ReadSettingDouble(1, "ID_VIEW_SPIN_GRIDX", &stored));
    EXPECT_EQ(stored, seeded);
    EXPECT_EQ(frame.ribbon.edits[kGridX], "10.0005");

    frame.ribbon.edits[kGridY] = "7.25";
    doc->OnViewSpinGridy();
    EXPECT_DOUBLE_EQ(theDisplay.gridY, 7.25);
    EXPECT_DOUBLE_EQ(theDisplay.gridX, 10.0);
    ASSERT_TRUE(ReadSettingDouble(1, "ID_VIEW_SPIN_GRIDY", &stored));
    EXPECT_DOUBLE_EQ(stored, 7.25);
}

// Each toggle flips the flag, and the update handler reports it as the check state; snap also goes
// to theDisplay and the settings, and hiding the grid invalidates the frame.
TEST_F(GridTest, SnapAndGridDisplayToggle)
{
    doc->m_gridSnap = 1;
    platform::CommandUI ui;
    doc->OnViewChkGridsnap();
    doc->OnUpdateViewChkGridsnap(ui);
    EXPECT_EQ(ui.check, 0);
    EXPECT_EQ(theDisplay.snap, 0);
    int stored = -1;
    ASSERT_TRUE(ReadSettingInt(1, "ID_VIEW_CHK_GRIDSNAP", &stored));
    EXPECT_EQ(stored, 0);
    doc->OnViewChkGridsnap();
    doc->OnUpdateViewChkGridsnap(ui);
    EXPECT_EQ(ui.check, 1);
    EXPECT_EQ(theDisplay.snap, 1);
    ASSERT_TRUE(ReadSettingInt(1, "ID_VIEW_CHK_GRIDSNAP", &stored));
    EXPECT_EQ(stored, 1);

    view.m_gridShown = 1;
    const int before = frame.invalidations;
    doc->OnViewChkGridshow();
    doc->OnUpdateViewChkGridshow(ui);
    EXPECT_EQ(view.m_gridShown, 0);
    EXPECT_EQ(ui.check, 0);
    EXPECT_GT(frame.invalidations, before);
    doc->OnViewChkGridshow();
    EXPECT_EQ(view.m_gridShown, 1);
    EXPECT_EQ(doc->recorded, 0);
}

using ScaleTest = EditEnv;

// The first text is the fixed point; other moves halfway towards it, 100 + (200 - 100) * 0.5 =
// 150, and halves in size, while the unselected text is untouched.
TEST_F(ScaleTest, HalfSizeAboutTheCurrentText)
{
    TextObject& current = addText(100, 50, 80, 20);
    TextObject& other = addText(200, 50, 40, 10, 1, 1);
    TextObject& unselected = addText(300, 50, 40, 10, 0);
    EXPECT_EQ(doc->ScaleSelection(50), 1);
    EXPECT_DOUBLE_EQ(current.X, 100);
    EXPECT_DOUBLE_EQ(current.Y, 50);
    EXPECT_DOUBLE_EQ(current.W, 40);
    EXPECT_DOUBLE_EQ(current.H, 10);
    EXPECT_DOUBLE_EQ(other.X, 150);
    EXPECT_DOUBLE_EQ(other.Y, 50);
    EXPECT_DOUBLE_EQ(other.W, 20);
    EXPECT_DOUBLE_EQ(other.H, 5);
    EXPECT_DOUBLE_EQ(unselected.X, 300);
    EXPECT_DOUBLE_EQ(unselected.W, 40);
}

// Snapping on: the current text keeps its place off the grid and the others
// keep theirs in proportion.
TEST_F(ScaleTest, SnappingMovesNothingToTheGrid)
{
    // Worked numbers: 12.3 + (31.7 - 12.3) * 0.5 = 22.0 and 7.7 + (18.1 - 7.7) * 0.5 = 12.9, with
    // no rounding to the 5 grid.
    theDisplay.snap = 1;
    theDisplay.gridX = theDisplay.gridY = 5;
    TextObject& current = addText(12.3, 7.7, 80, 20);
    TextObject& other = addText(31.7, 18.1, 40, 10, 1, 1);
    EXPECT_EQ(doc->ScaleSelection(50), 1);
    theDisplay.snap = 0;
    EXPECT_DOUBLE_EQ(current.X, 12.3);
    EXPECT_DOUBLE_EQ(current.Y, 7.7);
    EXPECT_NEAR(other.X, 22.0, 1e-12);
    EXPECT_NEAR(other.Y, 12.9, 1e-12);
}

// The current text is the fixed point: its place keeps every bit, whatever the factor.
TEST_F(ScaleTest, TheCurrentTextKeepsItsPlaceExactly)
{
    TextObject& current = addText(31.7, 7.7, 80, 20);
    TextObject& other = addText(50, 40, 40, 10, 1, 1);
    // 333 percent gives the factor 3.33; the current text is checked with exact equality.
    EXPECT_EQ(doc->ScaleSelection(333), 1);
    EXPECT_EQ(current.X, 31.7);
    EXPECT_EQ(current.Y, 7.7);
    EXPECT_NEAR(other.X, 31.7 + (50 - 31.7) * 3.33, 1e-9);
    EXPECT_NEAR(other.Y, 7.7 + (40 - 7.7) * 3.33, 1e-9);
}

TEST_F(ScaleTest, ZeroNegativeAndAnchorOnAnAxis)
{
    // Zero is accepted but leaves the width at 80, a negative percent returns 0; then 200 percent
    // doubles the size while the anchor at X 0 stays.
    TextObject& text = addText(0, 30, 80, 20);
    EXPECT_EQ(doc->ScaleSelection(0), 1);
    EXPECT_EQ(doc->ScaleSelection(-10), 0);
    EXPECT_DOUBLE_EQ(text.W, 80);
    // A current text anchored on the Y axis scales about its anchor.
    EXPECT_EQ(doc->ScaleSelection(200), 1);
    EXPECT_DOUBLE_EQ(text.X, 0);
    EXPECT_DOUBLE_EQ(text.Y, 30);
    EXPECT_DOUBLE_EQ(text.W, 160);
    EXPECT_DOUBLE_EQ(text.H, 40);
}

// With no current text each selected text scales about the origin: 100 and 40 halve to 50 and 20;
// the selected workpiece keeps its width.
TEST_F(ScaleTest, WithoutCurrentTextAboutTheOriginAndTheWorkpieceStays)
{
    TextObject& a = addText(100, 40, 80, 20, 1, 1);
    workpiece().selected = 1;
    const double wpW = workpiece().W;
    EXPECT_EQ(doc->ScaleSelection(50), 1);
    EXPECT_DOUBLE_EQ(a.X, 50);
    EXPECT_DOUBLE_EQ(a.Y, 20);
    EXPECT_DOUBLE_EQ(workpiece().W, wpW);
}

// The arc's radius scales with the factor, 40 to 80 at 200 percent, while X stays.
TEST_F(ScaleTest, ArcTextRadiusFollows)
{
    TextObject& text = addText(50, 50, 60, 10);
    text.onArc = 1;
    text.SetArcGeometry(50, 50, 60, 10, 2.0, 1.0, 40);
    EXPECT_EQ(doc->ScaleSelection(200), 1);
    EXPECT_DOUBLE_EQ(text.radius, 80);
    EXPECT_DOUBLE_EQ(text.X, 50);
}

TEST_F(ScaleTest, ButtonByModeWithOneRecordedChange)
{
    struct Case {
        const char* name;
        int mode;
        const char* value;
        double expectedWidth;
        std::wstring message;
    };
    // Mode 0 is percent, 1 to a width, 2 to a height: height 5 of a text 20 high gives a factor of
    // 0.25, so width 80 becomes 20. Values 0.4 and 10001 are refused and the width stays 80.
    const Case cases[] = {
        {"percent 50", 0, "50", 40, L""},
        {"to width 40", 1, "40", 40, L""},
        {"to height 5", 2, "5", 20, L""},
        {"below range", 0, "0.4", 80, kOutside},
        {"above range", 0, "10001", 80, kOutside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the previous case's texts and resets the counters, so each case sees exactly its
        // own one recorded change and one properties fill.
        doc->Objects().resize(1);
        hook.clear();
        doc->recorded = 0;
        frame.propFills = 0;
        TextObject& current = addText(10, 10, 80, 20);
        view.m_currentObject = &current;
        view.OnEditComboScaleTxt(c.mode);
        EXPECT_EQ(view.m_scaleMode, c.mode);
        frame.ribbon.edits[kScaleValue] = c.value;
        view.OnEditBtnScale();
        EXPECT_NEAR(current.W, c.expectedWidth, 1e-9);
        const bool refused = !c.message.empty();
        EXPECT_EQ(doc->recorded, refused ? 0 : 1);
        EXPECT_EQ(frame.propFills, refused ? 0 : 1);
        if (refused) {
            ASSERT_EQ(hook.boxes().size(), 1u);
            EXPECT_EQ(hook.boxes()[0].text, c.message);
        } else {
            EXPECT_EQ(frame.shownInProperties, &current);
        }
    }
    // Cleared so the view keeps no pointer to a text of this test.
    view.m_currentObject = nullptr;
}

TEST_F(ScaleTest, ModesFillTheValueEdit)
{
    TextObject& current = addText(10, 10, 80.12345, 20.5);
    view.m_currentObject = &current;
    view.OnEditComboScaleTxt(1);
    // The width mode shows the width to three decimals, 80.12345 as 80.123; the percent mode shows
    // 100.
    EXPECT_EQ(frame.ribbon.edits[kScaleValue], "80.123");
    view.OnEditComboScaleTxt(2);
    EXPECT_EQ(frame.ribbon.edits[kScaleValue], "20.5");
    view.OnEditComboScaleTxt(0);
    EXPECT_EQ(frame.ribbon.edits[kScaleValue], "100");
    // Nothing selected in the combo changes nothing.
    view.OnEditComboScaleTxt(-1);
    EXPECT_EQ(view.m_scaleMode, 0);
    // Without a current object the width mode keeps the edit.
    view.m_currentObject = nullptr;
    view.OnEditComboScaleTxt(1);
    EXPECT_EQ(view.m_scaleMode, 1);
    EXPECT_EQ(frame.ribbon.edits[kScaleValue], "100");
    frame.ribbon.edits[kScaleValue] = "50";
    // Without a current object the button records nothing.
    view.OnEditBtnScale();
    EXPECT_EQ(doc->recorded, 0);
    // The label refresh writes what suits the mode.
    view.m_currentObject = &current;
    view.ApplyScaleLabel();
    EXPECT_EQ(frame.ribbon.edits[kScaleValue], "80.123");

    platform::CommandUI ui;
    view.m_scalingEnabled = false;
    view.OnUpdateScaleControls(ui);
    EXPECT_FALSE(ui.enabled);
    view.m_scalingEnabled = true;
    view.OnUpdateScaleControls(ui);
    EXPECT_TRUE(ui.enabled);
    view.m_currentObject = nullptr;
}
