// The align commands, the transfer and comparison of milling parameters,
// moving the origin, and the font change of the current text.
#include "document/tests/EditTestEnv.h"

#include "model/CMMDisplay.h"
#include "model/StdText.h"
#include "platform/CNumber.h"
#include "platform/CommandDispatcher.h"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <cmath>

using namespace doctest;

namespace {

// The extents may be stored in either order, so min and max give the true edges. Top is the larger
// Y because world Y grows upward.
double left(const TextObject& o) { return std::min(o.measuredExtents.left, o.measuredExtents.right); }
double right(const TextObject& o) { return std::max(o.measuredExtents.left, o.measuredExtents.right); }
double top(const TextObject& o) { return std::max(o.measuredExtents.top, o.measuredExtents.bottom); }
double bottom(const TextObject& o) { return std::min(o.measuredExtents.top, o.measuredExtents.bottom); }
// The frame centre is in client pixels, so it is converted back to world X. Checks on it allow one
// pixel's worth, 1 / scale.
double centreX(const TextObject& o) { return theDisplay.ToWorldX(o.frame.GetCenter().x); }

} // namespace

class AlignTest : public EditEnv {
protected:
    void SetUp() override
    {
        // Every test starts with a 300 x 200 workpiece at the origin. Object 0 is always this
        // workpiece.
        EditEnv::SetUp();
        workpiece().MoveTo(0, 0);
        workpiece().SetSize(300, 200);
        // Instead of showing the align info dialog, the runner only counts how often the dialog
        // would have come up.
        CTarnvik4Doc::SetAlignInfoDialogRunner([this] { ++helpShown; });
    }
    void TearDown() override
    {
        // The runner is static on the document class and captures this fixture, so it is cleared
        // before the fixture goes away.
        CTarnvik4Doc::SetAlignInfoDialogRunner(nullptr);
        // The view must not keep pointing at a text that the document is about to free.
        view.m_currentObject = nullptr;
        EditEnv::TearDown();
    }
    // The reference becomes current; the targets are co-selected.
    TextObject& reference(double x, double y, double w = 60, double h = 15)
    {
        // The reference is selected but not co-selected. Making it current is what marks it as the
        // reference.
        TextObject& t = addText(x, y, w, h);
        view.m_currentObject = &t;
        return t;
    }
    // A target is both selected and co-selected, which is what the align commands move.
    TextObject& target(double x, double y, double w = 40, double h = 10) { return addText(x, y, w, h, 1, 1); }

    int helpShown = 0;
};

TEST_F(AlignTest, EdgesToTheReference)
{
    struct Case {
        const char* name;
        void (CTarnvik4Doc::*align)();
        double (*edge)(const TextObject&);
    };
    const Case cases[] = {
        {"left", &CTarnvik4Doc::AlignLeft, left},
        {"right", &CTarnvik4Doc::AlignRight, right},
        {"top", &CTarnvik4Doc::AlignTop, top},
        {"bottom", &CTarnvik4Doc::AlignBottom, bottom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Shrinking the list to the workpiece alone gives every case a fresh set of texts.
        doc->Objects().resize(1);
        TextObject& ref = reference(100, 100);
        TextObject& a = target(20, 30);
        TextObject& b = target(150, 160, 50, 20);
        TextObject& unselected = addText(10, 10, 40, 10, 0);
        const double refX = ref.X, refY = ref.Y, keptX = unselected.X;
        // The count is reset here, so the check below covers this single command and not the
        // setup.
        doc->recorded = 0;
        (doc.get()->*c.align)();
        // Both targets end on the reference's edge, whatever their size. The reference and the
        // unselected text stay where they were.
        EXPECT_NEAR(c.edge(a), c.edge(ref), 1e-6);
        EXPECT_NEAR(c.edge(b), c.edge(ref), 1e-6);
        EXPECT_EQ(ref.X, refX);
        EXPECT_EQ(ref.Y, refY);
        EXPECT_EQ(unselected.X, keptX);
        EXPECT_EQ(doc->recorded, 1); // one command, one snapshot
    }
}

TEST_F(AlignTest, ThreeTargetsRecordOneChange)
{
    reference(100, 100);
    target(10, 10);
    target(20, 40);
    target(30, 70);
    // The count is the reference plus three targets, 4. All three moves still end in one recorded
    // change.
    EXPECT_EQ(doc->CountSelectedForAlign(), 4);
    doc->AlignRight();
    EXPECT_EQ(doc->recorded, 1);
}

TEST_F(AlignTest, CurrentTextAloneAlignsToTheWorkpiece)
{
    TextObject& text = reference(100, 120);
    // A count of 1 means no co-selected targets, so the workpiece acts as the reference.
    EXPECT_EQ(doc->CountSelectedForAlign(), 1);
    doc->AlignLeft();
    EXPECT_NEAR(left(text), left(workpiece()), 1e-6);
    EXPECT_EQ(doc->recorded, 1);
    doc->AlignCenterX();
    // The workpiece is 300 wide at 0, so its centre is at 150.
    EXPECT_NEAR(centreX(text), 150.0, 1.0 / theDisplay.scale);
    doc->AlignHeight();
    // Height comes from the 200-high workpiece, and the width of 60 is kept.
    EXPECT_DOUBLE_EQ(text.H, 200);
    EXPECT_DOUBLE_EQ(text.W, 60);
    EXPECT_EQ(doc->recorded, 3);
}

TEST_F(AlignTest, SizesAndAngleFromTheReference)
{
    TextObject& ref = reference(100, 100, 60, 15);
    // A reference angle of 0.5 lets AlignAngle show that it copies the angle exactly.
    ref.ApplyAngle(0.5);
    TextObject& a = target(20, 30, 40, 10);
    doc->AlignHeight();
    EXPECT_DOUBLE_EQ(a.W, 40);
    EXPECT_DOUBLE_EQ(a.H, 15);
    doc->AlignWidth();
    EXPECT_DOUBLE_EQ(a.W, 60);
    EXPECT_DOUBLE_EQ(a.H, 15);
    doc->AlignAngle();
    EXPECT_DOUBLE_EQ(a.angle, 0.5);
    EXPECT_EQ(doc->recorded, 3);
}

TEST_F(AlignTest, AngleAndRadiusNeedAReferenceText)
{
    struct Case {
        void (CTarnvik4Doc::*align)();
        std::wstring message;
    };
    const Case cases[] = {
        {&CTarnvik4Doc::AlignAngle, L"You have to select a text object as reference for Angle Align"},
        {&CTarnvik4Doc::AlignRadius, L"You have to select a text object as reference for Radius Align"},
    };
    // With only the current text and no targets, both commands show an information box and run the
    // help runner once each. Nothing is recorded, and the radius stays 40.
    TextObject& text = reference(100, 100);
    text.onArc = 1;
    text.SetArcGeometry(100, 100, 60, 15, 2.0, 1.0, 40);
    for (const Case& c : cases) {
        hook.clear();
        helpShown = 0;
        (doc.get()->*c.align)();
        ASSERT_EQ(hook.boxes().size(), 1u);
        EXPECT_EQ(hook.boxes()[0].text, c.message);
        EXPECT_EQ(hook.boxes()[0].flags & platform::MB_ICONMASK, platform::MB_ICONINFORMATION);
        EXPECT_EQ(helpShown, 1);
    }
    EXPECT_DOUBLE_EQ(text.radius, 40);
    EXPECT_EQ(doc->recorded, 0);
}

TEST_F(AlignTest, RadiusOnlyBetweenArcTexts)
{
    TextObject& ref = reference(100, 100);
    TextObject& arc = target(20, 30);
    arc.onArc = 1;
    arc.SetArcGeometry(20, 30, 40, 10, 2.0, 1.0, 25);
    TextObject& straight = target(50, 60);
    const double straightRadius = straight.radius;
    // A straight reference: nothing changes.
    doc->AlignRadius();
    EXPECT_DOUBLE_EQ(arc.radius, 25);
    EXPECT_EQ(doc->recorded, 0);
    ref.onArc = 1;
    ref.SetArcGeometry(100, 100, 60, 15, 2.0, 1.0, 55);
    doc->AlignRadius();
    // With an arc reference, only the arc target takes its radius of 55. The straight target keeps
    // its own radius.
    EXPECT_DOUBLE_EQ(arc.radius, 55);
    EXPECT_DOUBLE_EQ(straight.radius, straightRadius);
    EXPECT_EQ(doc->recorded, 1);
}

TEST_F(AlignTest, CenterXWithArcReferenceAndMixedTargets)
{
    TextObject& ref = reference(120, 80);
    ref.onArc = 1;
    ref.SetArcGeometry(120, 80, 60, 15, 2.0, 1.0, 40);
    TextObject& arc = target(20, 30);
    arc.onArc = 1;
    arc.SetArcGeometry(20, 30, 40, 10, 2.0, 1.0, 25);
    TextObject& straight = target(50, 60);
    doc->AlignCenterX();
    // The arc target takes the reference's X of 120 exactly and keeps its Y of 30. The straight
    // target is centred by its frame instead, so it is checked to within one pixel.
    EXPECT_DOUBLE_EQ(arc.X, 120);
    EXPECT_DOUBLE_EQ(arc.Y, 30);
    EXPECT_NEAR(centreX(straight), 120, 1.0 / theDisplay.scale);
    EXPECT_EQ(doc->recorded, 1);

    // Every selected text on an arc: the targets take the reference's X.
    straight.selected = 0;
    // Moving the arc text off 120 shows that the all-arc case sets X again.
    arc.MoveTo(33, 30);
    doc->AlignCenterX();
    EXPECT_DOUBLE_EQ(arc.X, 120);
}

// Every align command computes from the world values the texts keep: what
// it centres is centred to the last bit, what it does not change keeps its
// value, and a second zoom gives the same values.
TEST_F(AlignTest, ExactWorldResultsAtTwoZooms)
{
    using Align = void (CTarnvik4Doc::*)();
    struct Case {
        const char* name;
        Align align;
        // When alone, the reference itself is the text that gets checked.
        bool alone; // the current text alone: the workpiece is the reference
        std::function<void(const TextObject& ref, const TextObject& t, const TextObject& before)> check;
    };
    // Non-capturing lambdas, so they convert to the plain function pointers that edgeCase takes.
    void (*keepsX)(const TextObject&, const TextObject&) = [](const TextObject& t, const TextObject& b) {
        EXPECT_EQ(t.X, b.X);
    };
    void (*keepsY)(const TextObject&, const TextObject&) = [](const TextObject& t, const TextObject& b) {
        EXPECT_EQ(t.Y, b.Y);
    };
    auto keepsPlace = [&](const TextObject& t, const TextObject& b) {
        keepsX(t, b);
        keepsY(t, b);
    };
    // An edge onto the reference's, the other coordinate kept.
    auto edgeCase = [](const char* name, Align align, double (*edge)(const TextObject&),
                       void (*keeps)(const TextObject&, const TextObject&)) {
        // Edges must agree to 1e-12, which is much tighter than a pixel. This only holds if the
        // command works on world values and not on screen positions.
        return Case{name, align, false, [edge, keeps](const TextObject& ref, const TextObject& t, const TextObject& b) {
                        EXPECT_NEAR(edge(t), edge(ref), 1e-12);
                        keeps(t, b);
                    }};
    };
    const Case cases[] = {
        {"Center X alone", &CTarnvik4Doc::AlignCenterX, true,
         [&](const TextObject&, const TextObject& t, const TextObject& b) {
             // The workpiece here is 200 wide and the text 60 wide, so the centred X is 100 - 30 =
             // 70.
             EXPECT_EQ(t.X, 70.0);
             keepsY(t, b);
         }},
        {"Center Y alone", &CTarnvik4Doc::AlignCenterY, true,
         [&](const TextObject&, const TextObject& t, const TextObject& b) {
             // The workpiece here is 100 high and the text 12 high, so the centred Y is 50 - 6 =
             // 44.
             EXPECT_EQ(t.Y, 44.0);
             keepsX(t, b);
         }},
        {"Center X", &CTarnvik4Doc::AlignCenterX, false,
         [&](const TextObject& ref, const TextObject& t, const TextObject& b) {
             EXPECT_NEAR(t.FrameCentre().x, ref.FrameCentre().x, 1e-12);
             keepsY(t, b);
         }},
        {"Center Y", &CTarnvik4Doc::AlignCenterY, false,
         [&](const TextObject& ref, const TextObject& t, const TextObject& b) {
             EXPECT_NEAR(t.FrameCentre().y, ref.FrameCentre().y, 1e-12);
             keepsX(t, b);
         }},
        {"Angle", &CTarnvik4Doc::AlignAngle, false,
         [&](const TextObject& ref, const TextObject& t, const TextObject& b) {
             EXPECT_EQ(t.angle, ref.angle);
             EXPECT_NEAR(t.FrameCentre().x, b.FrameCentre().x, 1e-12);
             EXPECT_NEAR(t.FrameCentre().y, b.FrameCentre().y, 1e-12);
             EXPECT_EQ(t.W, b.W);
             EXPECT_EQ(t.H, b.H);
         }},
        edgeCase("Left", &CTarnvik4Doc::AlignLeft, left, keepsY),
        edgeCase("Right", &CTarnvik4Doc::AlignRight, right, keepsY),
        edgeCase("Top", &CTarnvik4Doc::AlignTop, top, keepsX),
        edgeCase("Bottom", &CTarnvik4Doc::AlignBottom, bottom, keepsX),
        {"Width", &CTarnvik4Doc::AlignWidth, false,
         [&](const TextObject& ref, const TextObject& t, const TextObject& b) {
             EXPECT_EQ(t.W, ref.W);
             EXPECT_EQ(t.H, b.H);
             keepsPlace(t, b);
         }},
        {"Height", &CTarnvik4Doc::AlignHeight, false,
         [&](const TextObject& ref, const TextObject& t, const TextObject& b) {
             EXPECT_EQ(t.H, ref.H);
             EXPECT_EQ(t.W, b.W);
             keepsPlace(t, b);
         }},
        {"Radius", &CTarnvik4Doc::AlignRadius, false,
         [&](const TextObject& ref, const TextObject& t, const TextObject& b) {
             EXPECT_EQ(t.radius, ref.radius);
             keepsPlace(t, b);
         }},
    };
    // Results from the first zoom are stored by case name as X, Y, W, H and angle. The second zoom
    // must match them bit for bit.
    std::map<std::string, std::array<double, 5>> firstZoom;
    for (const bool zoomed : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (zoomed ? ", zoomed" : ""));
            doc->Objects().resize(1);
            workpiece().SetSize(200, 100);
            // The two zooms differ in both scale and origin, so any rounding through pixels would
            // show up as a difference.
            theDisplay.scale = zoomed ? 7.3 : 2.9;
            theDisplay.x0 = zoomed ? -3.1 : -10;
            theDisplay.y0 = zoomed ? 7.7 : -10;
            doc->UpdateAllObjects();
            // Only the radius case puts the texts on arcs.
            const bool arcs = c.align == &CTarnvik4Doc::AlignRadius;
            TextObject& ref = c.alone ? reference(12.3, 72, 60, 12) : reference(100.7, 40.1, 60, 12);
            if (c.align == &CTarnvik4Doc::AlignAngle)
                ref.ApplyAngle(0.5);
            if (arcs) {
                ref.onArc = 1;
                ref.SetArcGeometry(100.7, 40.1, 60, 12, 2.0, 1.0, 55.3);
            }
            TextObject* t = &ref;
            if (!c.alone) {
                t = &target(20.3, 10.9, 40, 10);
                if (arcs) {
                    t->onArc = 1;
                    t->SetArcGeometry(20.3, 10.9, 40, 10, 2.0, 1.0, 25);
                }
            }
            // The copy goes through StdText because addText only ever places StdText objects. It
            // keeps the values from before the command for the checks.
            auto before = std::make_unique<StdText>(static_cast<const StdText&>(*t));
            (doc.get()->*c.align)();
            c.check(ref, *t, *before);
            const std::array<double, 5> result{t->X, t->Y, t->W, t->H, t->angle};
            if (!zoomed)
                firstZoom[c.name] = result;
            else
                EXPECT_EQ(result, firstZoom[c.name]);
        }
    }
}

// What a command aims at is what it stores, to the last bit: a text of the
// reference's shape gets the reference's very place, a text alone the place
// the workpiece gives it as the fields write it, a size or angle the
// reference's own; scaling by a percent stores the scaled values as written.
TEST_F(AlignTest, StoredValuesAreTheValuesAimedAt)
{
    // The value as the fields write it, read back.
    auto written = [](double v) { return platform::cParseDouble(platform::cFormat("%.6f", v), nullptr); };
    struct Case {
        const char* name;
        std::function<void(TextObject& ref, TextObject& t)> run;
        std::function<void(const TextObject& ref, const TextObject& t)> check;
    };
    // Wraps an align command so that it matches the two-text signature and ignores both texts.
    auto run = [this](void (CTarnvik4Doc::*align)()) {
        return [this, align](TextObject&, TextObject&) { (doc.get()->*align)(); };
    };
    const Case cases[] = {
        {"Left", run(&CTarnvik4Doc::AlignLeft), [](const TextObject& r, const TextObject& t) { EXPECT_EQ(t.X, r.X); }},
        {"Right", run(&CTarnvik4Doc::AlignRight), [](const TextObject& r, const TextObject& t) { EXPECT_EQ(t.X, r.X); }},
        {"Top", run(&CTarnvik4Doc::AlignTop), [](const TextObject& r, const TextObject& t) { EXPECT_EQ(t.Y, r.Y); }},
        {"Bottom", run(&CTarnvik4Doc::AlignBottom), [](const TextObject& r, const TextObject& t) { EXPECT_EQ(t.Y, r.Y); }},
        {"Center X", run(&CTarnvik4Doc::AlignCenterX), [](const TextObject& r, const TextObject& t) { EXPECT_EQ(t.X, r.X); }},
        {"Center Y", run(&CTarnvik4Doc::AlignCenterY), [](const TextObject& r, const TextObject& t) { EXPECT_EQ(t.Y, r.Y); }},
        {"Width", run(&CTarnvik4Doc::AlignWidth), [](const TextObject& r, const TextObject& t) { EXPECT_EQ(t.W, r.W); }},
        {"Height", run(&CTarnvik4Doc::AlignHeight), [](const TextObject& r, const TextObject& t) { EXPECT_EQ(t.H, r.H); }},
        {"Angle",
         [this](TextObject& r, TextObject&) {
             r.ApplyAngle(0.3);
             doc->AlignAngle();
         },
         [](const TextObject& r, const TextObject& t) { EXPECT_EQ(t.angle, r.angle); }},
        {"Radius",
         [this](TextObject& r, TextObject& t) {
             // Both texts are put on arcs with different radii, 55.3 and 25.1, so copying the
             // radius is visible.
             r.onArc = t.onArc = 1;
             r.SetArcGeometry(r.X, r.Y, r.W, r.H, 2.0, 1.0, 55.3);
             t.SetArcGeometry(t.X, t.Y, t.W, t.H, 2.0, 1.0, 25.1);
             doc->AlignRadius();
         },
         [](const TextObject& r, const TextObject& t) { EXPECT_EQ(t.radius, r.radius); }},
        // 33 % about the current text: 2.772 away (8.4 before), 19.8 wide, 4.95 high.
        {"Scale", [this](TextObject&, TextObject&) { doc->ScaleSelection(33); },
         [](const TextObject& r, const TextObject& t) {
             // The reference is the scaling centre and does not move. The target ends at 12.3 +
             // 2.772 = 15.072.
             EXPECT_EQ(r.X, 12.3);
             EXPECT_EQ(t.X, 15.072);
             EXPECT_EQ(t.W, 19.8);
             EXPECT_EQ(t.H, 4.95);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc->Objects().resize(1);
        TextObject& ref = reference(12.3, 72.1, 60, 15);
        // The target has the reference's shape, 60 x 15, so any edge or centre match should give
        // it exactly the reference's coordinate.
        TextObject& t = target(20.7, 30.9, 60, 15);
        c.run(ref, t);
        c.check(ref, t);
    }
    // Alone, to the workpiece (300 x 200 at 0, 0): the places the fields
    // write are the places stored. (Not Right: the ink of "AB" ends short
    // of the text's width, at no written number.)
    for (auto align : {&CTarnvik4Doc::AlignLeft, &CTarnvik4Doc::AlignTop,
                       &CTarnvik4Doc::AlignBottom, &CTarnvik4Doc::AlignCenterX, &CTarnvik4Doc::AlignCenterY}) {
        doc->Objects().resize(1);
        TextObject& alone = reference(12.3, 72.1, 60, 12);
        (doc.get()->*align)();
        // A stored place must survive a round trip through six decimals unchanged.
        EXPECT_EQ(alone.X, written(alone.X));
        EXPECT_EQ(alone.Y, written(alone.Y));
    }
    doc->Objects().resize(1);
    TextObject& alone = reference(12.3, 72.1, 60, 12);
    doc->AlignTop();
    // The top edge meets the workpiece top at 200, and the centre lands at 150. With a width of 60
    // that gives X = 150 - 30 = 120 exactly.
    EXPECT_NEAR(top(alone), 200.0, 1e-9);
    doc->AlignCenterX();
    EXPECT_NEAR(alone.FrameCentre().x, 150.0, 1e-9);
    EXPECT_EQ(alone.X, 120.0);

    // A group carried with snapping on: the text carried by the pointer
    // stores the grid point, the others their places as far from it.
    doc->Objects().resize(1);
    TextObject& lead = reference(12.3, 72.1, 60, 15);
    TextObject& other = target(20.7, 30.9, 60, 15);
    // theDisplay is global, so the snap and grid settings are saved here and restored after the
    // move.
    const auto snap = theDisplay.snap;
    const double gridX = theDisplay.gridX, gridY = theDisplay.gridY;
    theDisplay.snap = 1;
    theDisplay.gridX = theDisplay.gridY = 5;
    // The move is given in pixels, 7 right and 3 up or down, depending on the display's Y
    // direction. The lead text is the one that snaps.
    doc->MoveGroupBy({&lead, &other}, lead, platform::Point{7, -3});
    theDisplay.snap = snap;
    theDisplay.gridX = gridX;
    theDisplay.gridY = gridY;
    EXPECT_EQ(lead.X, std::round(lead.X / 5) * 5);
    EXPECT_EQ(lead.Y, std::round(lead.Y / 5) * 5);
    EXPECT_EQ(other.X, written(other.X));
    EXPECT_EQ(other.Y, written(other.Y));
    // The other text keeps its original distance from the lead, 20.7 - 12.3 = 8.4.
    EXPECT_NEAR(other.X - lead.X, 8.4, 1e-9);
}

TEST_F(AlignTest, NoCurrentObjectDoesNothing)
{
    target(20, 30);
    // With no current object there is no reference, so the count is 0 and every command below must
    // do nothing, with no message box either.
    view.m_currentObject = nullptr;
    EXPECT_EQ(doc->CountSelectedForAlign(), 0);
    for (auto align : {&CTarnvik4Doc::AlignLeft, &CTarnvik4Doc::AlignTop, &CTarnvik4Doc::AlignWidth,
                       &CTarnvik4Doc::AlignAngle, &CTarnvik4Doc::AlignCenterX, &CTarnvik4Doc::AlignCenterY,
                       &CTarnvik4Doc::AlignRadius})
        (doc.get()->*align)();
    EXPECT_EQ(doc->recorded, 0);
    EXPECT_TRUE(hook.boxes().empty());

    platform::CommandUI ui;
    // The align commands are disabled with no current object and also when the workpiece is
    // current. They are enabled only when a placed text is current.
    view.OnUpdateAlign(ui);
    EXPECT_FALSE(ui.enabled);
    view.m_currentObject = &workpiece();
    view.OnUpdateAlign(ui);
    EXPECT_FALSE(ui.enabled);
    view.m_currentObject = doc->GetObjectAt(1);
    view.OnUpdateAlign(ui);
    EXPECT_TRUE(ui.enabled);
}

TEST_F(AlignTest, MoveSelectionMovesOnlyCoSelected)
{
    TextObject& current = reference(100, 100);
    TextObject& co = target(20, 30);
    // Only the co-selected text moves, by 5 and -2. The current text stays at 100.
    doc->MoveSelection(5, -2);
    EXPECT_DOUBLE_EQ(current.X, 100);
    EXPECT_DOUBLE_EQ(co.X, 25);
    EXPECT_DOUBLE_EQ(co.Y, 28);
    EXPECT_EQ(doc->recorded, 1);
    co.groupSelected = 0;
    doc->MoveSelection(5, 5);
    // Once nothing is co-selected, the move records no change.
    EXPECT_EQ(doc->recorded, 1);
}

TEST_F(AlignTest, CopyFormatFromTheReference)
{
    TextObject& a = target(10, 10);
    // No current object is set. The reference is the one text that is selected but not
    // co-selected, and it sits between the two targets in the object list.
    TextObject& ref = addText(100, 100, 60, 15);
    TextObject& b = target(20, 20);
    ref.params = CFrasParams{};
    ref.params.ToolDia = 2;
    ref.params.CharSpace = 1.5;
    ref.params.ToolNr = 7;
    ref.params.DepthZ = -0.3;
    ref.params.FastHeightZ = 4;
    ref.params.FeedXY = 321;
    ref.params.FeedZ = 45;
    // A negative speed is copied as it is, together with every other field.
    ref.params.Speed = -1800;
    a.params.CharSpace = 0.2;
    b.params.CharSpace = 3;
    doc->CopyFormatToSelection();
    EXPECT_EQ(a.params, ref.params);
    EXPECT_EQ(b.params, ref.params);
    EXPECT_EQ(doc->recorded, 1);
}

TEST_F(AlignTest, CompareTellsWhichParametersDiffer)
{
    struct Case {
        const char* name;
        void (*change)(CFrasParams&);
        double refSpeed;
        // The flags, by case, mean: diameter, depth, feed XY, feed Z, clearance height, rotation,
        // speed, tool number.
        std::array<bool, 8> flags;
    };
    const Case cases[] = {
        {"equal", [](CFrasParams&) {}, 2000, {}},
        {"opposite rotation", [](CFrasParams& p) { p.Speed = -2000; }, 2000,
         {false, false, false, false, false, true, false, false}},
        {"rotation and speed", [](CFrasParams& p) { p.Speed = -3000; }, 2000,
         {false, false, false, false, false, true, true, false}},
        {"zero speed", [](CFrasParams& p) { p.Speed = 0; }, 2000,
         {false, false, false, false, false, false, true, false}},
        {"diameter", [](CFrasParams& p) { p.ToolDia += 0.001; }, 2000, {true, false, false, false, false, false, false, false}},
        {"depth and feeds", [](CFrasParams& p) { p.DepthZ -= 1; p.FeedXY += 1; p.FeedZ += 1; }, 2000,
         {false, true, true, true, false, false, false, false}},
        {"clearance and tool", [](CFrasParams& p) { p.FastHeightZ += 1; p.ToolNr += 1; }, 2000,
         {false, false, false, false, true, false, false, true}},
        {"spacing is not compared", [](CFrasParams& p) { p.CharSpace += 1; }, 2000, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc->Objects().resize(1);
        TextObject& ref = reference(100, 100);
        TextObject& other = target(10, 10);
        ref.params.Speed = c.refSpeed;
        other.params = ref.params;
        c.change(other.params);
        std::array<bool, 8> f{};
        // Every flag starts true, so the check also proves that the compare clears each flag it
        // finds equal.
        f.fill(true);
        const bool differs = doc->CompareSelectionFormat(f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]);
        EXPECT_EQ(f, c.flags);
        EXPECT_EQ(differs, std::find(c.flags.begin(), c.flags.end(), true) != c.flags.end());
    }
    // Without a reference nothing differs.
    for (auto& o : doc->Objects())
        o->groupSelected = 1;
    std::array<bool, 8> f{};
    f.fill(true);
    EXPECT_FALSE(doc->CompareSelectionFormat(f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]));
    EXPECT_EQ(f, (std::array<bool, 8>{}));
}

using OriginTest = EditEnv;

TEST_F(OriginTest, EverythingShiftsAndTheScreenStays)
{
    TextObject& wp = workpiece();
    wp.MoveTo(0, 0);
    TextObject& text = addText(37, 21, 40, 10);
    const double screenX = theDisplay.ToDeviceX(text.X), screenY = theDisplay.ToDeviceY(text.Y);
    const double wpScreenX = theDisplay.ToDeviceX(wp.X);
    // Every object shifts by (-20, -10): the text from (37, 21) to (17, 11), the workpiece to
    // (-20, -10). The material position follows the workpiece, and each device position stays the
    // same.
    doc->SetOrigin(20, 10);
    EXPECT_DOUBLE_EQ(text.X, 17);
    EXPECT_DOUBLE_EQ(text.Y, 11);
    EXPECT_DOUBLE_EQ(wp.X, -20);
    EXPECT_DOUBLE_EQ(wp.Y, -10);
    EXPECT_DOUBLE_EQ(doc->m_materialX, -20);
    EXPECT_DOUBLE_EQ(doc->m_materialY, -10);
    EXPECT_NEAR(theDisplay.ToDeviceX(text.X), screenX, 1e-9);
    EXPECT_NEAR(theDisplay.ToDeviceY(text.Y), screenY, 1e-9);
    EXPECT_NEAR(theDisplay.ToDeviceX(wp.X), wpScreenX, 1e-9);
    // A change like any other: marked, one undo snapshot.
    EXPECT_EQ(doc->recorded, 1);
    EXPECT_TRUE(doc->IsModified());
}

// Snapping on: the texts keep their places to each other and to their own
// rotation centre; nothing goes to the grid.
TEST_F(OriginTest, NothingGoesToTheGrid)
{
    TextObject& text = addText(37, 21, 40, 10);
    // A custom rotation centre of (50, 30) must shift with the text to (30, 20).
    text.frame.customCentre = 1;
    text.frame.centreWorld = CDoublePoint(50, 30);
    theDisplay.snap = 1;
    theDisplay.gridX = theDisplay.gridY = 5;
    doc->SetOrigin(20, 10);
    doc->UpdateAllObjects();
    // 17 and 11 are off the 5-grid, so these checks show that the texts were not snapped.
    EXPECT_DOUBLE_EQ(text.X, 17);
    EXPECT_DOUBLE_EQ(text.Y, 11);
    EXPECT_DOUBLE_EQ(text.frame.centreWorld.x, 30);
    EXPECT_DOUBLE_EQ(text.frame.centreWorld.y, 20);
    theDisplay.snap = 0;
}

class FontChangeTest : public EditEnv {
protected:
    std::unique_ptr<TextObject> replacement()
    {
        return std::make_unique<StdText>(*doc->StrokeFonts().front(), "AB", &doc->m_defaultParams);
    }
};

TEST_F(FontChangeTest, KeepsPlaceSizeAngleAndMirroring)
{
    addText(5, 5, 20, 5);
    TextObject& old = addText(40, 30, 60, 12);
    addText(90, 90, 20, 5);
    // -30 degrees, in radians.
    old.SetAngle(-30.0 * M_PI / 180.0);
    old.mirrorX = 1;
    view.m_currentObject = &old;
    const double angle = old.angle;
    doc->ApplyPaneToSelection(replacement());
    // The replacement takes the old text's slot at index 2, and the count stays at 4. The new text
    // keeps the old place, size, angle and mirroring, and the current object is cleared.
    ASSERT_EQ(doc->GetObjectCount(), 4);
    TextObject& now = *doc->GetObjectAt(2);
    EXPECT_NE(&now, nullptr);
    EXPECT_DOUBLE_EQ(now.X, 40);
    EXPECT_DOUBLE_EQ(now.Y, 30);
    EXPECT_DOUBLE_EQ(now.W, 60);
    EXPECT_DOUBLE_EQ(now.H, 12);
    EXPECT_DOUBLE_EQ(now.angle, angle);
    EXPECT_EQ(now.mirrorX, 1);
    EXPECT_EQ(now.mirrorY, 0);
    EXPECT_EQ(view.m_currentObject, nullptr);
    EXPECT_EQ(doc->recorded, 1);
}

TEST_F(FontChangeTest, StaysOnTheSameArc)
{
    TextObject& old = addText(40, 30, 60, 12);
    old.onArc = 1;
    old.frame.isArc = 1;
    // The arc starts at angle 2.5 with radius 45. The replacement must keep both, along with the
    // end angle and the mirroring.
    old.SetArcGeometry(40, 30, 60, 12, 2.5, 0.7, 45);
    old.mirrorY = 1;
    const double endAngle = old.endAngle;
    view.m_currentObject = &old;
    doc->ApplyPaneToSelection(replacement());
    TextObject& now = *doc->GetObjectAt(1);
    EXPECT_EQ(now.onArc, 1);
    EXPECT_EQ(now.frame.isArc, 1);
    EXPECT_DOUBLE_EQ(now.X, 40);
    EXPECT_DOUBLE_EQ(now.Y, 30);
    EXPECT_DOUBLE_EQ(now.radius, 45);
    EXPECT_DOUBLE_EQ(now.angle, 2.5);
    EXPECT_DOUBLE_EQ(now.endAngle, endAngle);
    EXPECT_DOUBLE_EQ(now.H, 12);
    EXPECT_EQ(now.mirrorY, 1);
}

TEST_F(FontChangeTest, WithoutCurrentTextNothingChanges)
{
    TextObject& text = addText(40, 30, 60, 12);
    // Neither the workpiece nor a missing current object counts as a current text, so no
    // replacement is made and nothing is recorded.
    view.m_currentObject = &workpiece();
    doc->ApplyPaneToSelection(replacement());
    view.m_currentObject = nullptr;
    doc->ApplyPaneToSelection(replacement());
    EXPECT_EQ(doc->GetObjectCount(), 2);
    EXPECT_EQ(doc->GetObjectAt(1), &text);
    EXPECT_EQ(doc->recorded, 0);
}
