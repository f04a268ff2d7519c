// Hit tests, clearing the selection and the drag of several selected texts.

#include "InteractionFixture.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

using platform::Point;

namespace {

class SelectionTest : public doctest::InteractionTest {
protected:
    void SetUp() override
    {
        InteractionTest::SetUp();
        a = addText("A", 0, 0, true);
        b = addText("B", 100, 0, true);
        c = addText("C", 200, 0, true);
        doc->m_undoRecording = true;
        doc->SaveUndoSnapshot();
        frame.selectionCount = 3;
        view.m_currentObject = a;
        b->groupSelected = c->groupSelected = 1;
    }
    TextObject* a = nullptr;
    TextObject* b = nullptr;
    TextObject* c = nullptr;
};

TEST_F(SelectionTest, HitTestsReportTheTopmostFrameAndTheWorkpieceBelowAll)
{
    EXPECT_EQ(doc->HitTestBox(bodyOf(*b)), b);
    EXPECT_EQ(doc->HitTestBox(Point{5, 5}), nullptr);
    const TextObject* top = addText("D", 100, 0);
    EXPECT_EQ(doc->HitTestBox(bodyOf(*b)), top);
    // Inside the workpiece, away from the texts.
    TextObject* workpiece = doc->GetObjectAt(0);
    const Point inside{static_cast<int32_t>(theDisplay.ToDeviceX(150)), static_cast<int32_t>(theDisplay.ToDeviceY(150))};
    EXPECT_EQ(doc->HitTestBox(inside), workpiece);
    // The tracking hit test runs the frame's loop (here ending at once, unchanged).
    EXPECT_EQ(doc->HitTest(view, inside), workpiece);
    EXPECT_FALSE(doc->IsModified());
    // A text gone from below the others, nothing laid out since.
    doc->Objects().erase(doc->Objects().begin() + 1);
    EXPECT_EQ(doc->HitTestBox(bodyOf(*c)), c);
    EXPECT_EQ(doc->HitTest(view, bodyOf(*c)), c);
}

TEST_F(SelectionTest, RedrawViewKeepsOneOrNone)
{
    b->frame.mode = 1;
    doc->m_selectionDiffers = true;
    doc->RedrawView(&view, c);
    EXPECT_EQ(a->selected + b->selected, 0);
    EXPECT_EQ(b->frame.mode, 0);
    EXPECT_EQ(b->groupSelected, 0);
    EXPECT_EQ(c->selected, 1);
    EXPECT_EQ(c->groupSelected, 1); // the kept object is left as it was
    EXPECT_FALSE(doc->m_selectionDiffers);
    doc->RedrawView(&view, nullptr);
    for (int i = 0; i < doc->GetObjectCount(); ++i)
        EXPECT_EQ(doc->GetObjectAt(i)->selected, 0);
}

TEST_F(SelectionTest, DragMovesTheWholeSelectionWithOneSnapshot)
{
    const Point press = bodyOf(*b);
    const double ax = a->X, bx = b->X, cx = c->X, by = b->Y;
    host.script.move(press.x + 4, press.y).move(press.x + 10, press.y).leftUp(press.x + 10, press.y);
    EXPECT_EQ(doc->TrackMoveSelection(view, press, 0), b);
    const double dx = 10 / theDisplay.scale;
    EXPECT_NEAR(a->X, ax + dx, 1e-9);
    EXPECT_NEAR(b->X, bx + dx, 1e-9);
    EXPECT_NEAR(c->X, cx + dx, 1e-9);
    EXPECT_NEAR(b->Y, by, 1e-9);
    EXPECT_EQ(doc->m_undoCount, 2);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_FALSE(host.script.captured());
    EXPECT_EQ(host.surfaces, 0);
    // The view saw the moves; every outline drawn was taken away again.
    EXPECT_EQ(host.script.dispatched().size(), 2u);
    EXPECT_EQ(a->frame.feedbackShown, 0);
    EXPECT_EQ(frame.selectionCount, 3);
    EXPECT_FALSE(frame.propertiesEnabled);
}

TEST_F(SelectionTest, ClickWithoutMovingKeepsOnlyTheClickedText)
{
    frame.paneModified = 1;
    host.script.move(bodyOf(*b).x, bodyOf(*b).y).leftUp(bodyOf(*b).x, bodyOf(*b).y);
    EXPECT_EQ(doc->TrackMoveSelection(view, bodyOf(*b), 0), b);
    EXPECT_EQ(a->selected, 0);
    EXPECT_EQ(c->selected, 0);
    EXPECT_EQ(b->selected, 1);
    EXPECT_EQ(frame.selectionCount, 1);
    EXPECT_EQ(frame.propertiesShown, b);
    EXPECT_EQ(frame.paneModified, 0);
    EXPECT_TRUE(frame.propertiesEnabled);
    EXPECT_EQ(doc->m_undoCount, 1);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(SelectionTest, EscapeOrALostGrabPutsEveryFrameBack)
{
    for (const bool escape : {true, false}) {
        const auto corners = c->frame.corners;
        const double x = c->X;
        host.script = platform::ScriptedEventSource();
        host.script.move(bodyOf(*b).x + 30, bodyOf(*b).y + 7);
        if (escape)
            host.script.escape(); // else the script ends: the grab is lost
        EXPECT_EQ(doc->TrackMoveSelection(view, bodyOf(*b), 0), b);
        EXPECT_EQ(c->frame.corners, corners);
        EXPECT_EQ(c->X, x);
        EXPECT_EQ(c->selected, 1);
        EXPECT_FALSE(doc->IsModified());
        EXPECT_EQ(doc->m_undoCount, 1);
    }
}

// A modal window during the drag lets go where the press was: nothing moves,
// and the press counts as a click on the text.
TEST_F(SelectionTest, AModalWindowEndsTheDragAsAReleaseWhereItWasPressed)
{
    const auto corners = c->frame.corners;
    const double bx = b->X, cx = c->X;
    host.script.move(bodyOf(*b).x + 30, bodyOf(*b).y + 7).add(platform::LoopEvent{platform::LoopEventKind::ModalOpened});
    EXPECT_EQ(doc->TrackMoveSelection(view, bodyOf(*b), 0), b);
    EXPECT_EQ(c->frame.corners, corners);
    EXPECT_EQ(b->X, bx);
    EXPECT_EQ(c->X, cx);
    EXPECT_EQ(a->selected + c->selected, 0);
    EXPECT_EQ(b->selected, 1);
    EXPECT_EQ(frame.selectionCount, 1);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->m_undoCount, 1);
    EXPECT_FALSE(host.script.captured());
}

TEST_F(SelectionTest, CtrlPressAddsAnUnselectedTextThatThenMovesWithTheOthers)
{
    c->selected = 0;
    const double cx = c->X;
    host.script.move(bodyOf(*c).x + 8, bodyOf(*c).y).leftUp(bodyOf(*c).x + 8, bodyOf(*c).y);
    EXPECT_EQ(doc->TrackMoveSelection(view, bodyOf(*c), CTarnvik4View::kMkControl), c);
    EXPECT_EQ(c->selected, 1);
    EXPECT_NEAR(c->X, cx + 8 / theDisplay.scale, 1e-9);
    EXPECT_EQ(frame.selectionCount, 3);
}

TEST_F(SelectionTest, CtrlClickOnASelectedTextChangesNothing)
{
    host.script.leftUp(bodyOf(*b).x, bodyOf(*b).y);
    EXPECT_EQ(doc->TrackMoveSelection(view, bodyOf(*b), CTarnvik4View::kMkControl), b);
    EXPECT_EQ(a->selected + b->selected + c->selected, 3);
}

TEST_F(SelectionTest, OneSelectedTextRunsNoLoopAndLosesTheMarks)
{
    doc->RedrawView(&view, b);
    frame.marks.fill(true);
    doc->m_selectionDiffers = true;
    EXPECT_EQ(doc->TrackMoveSelection(view, bodyOf(*b), 0), nullptr);
    EXPECT_EQ(host.script.captureCount(), 0);
    EXPECT_EQ(frame.marks, (std::array<bool, 8>{}));
    EXPECT_FALSE(doc->m_selectionDiffers);
}

TEST_F(SelectionTest, DifferingParametersAreMarkedForTheSelection)
{
    c->params.FeedXY += 1.0;
    c->params.Speed = -c->params.Speed;
    host.script.leftUp(bodyOf(*b).x, bodyOf(*b).y);
    doc->TrackMoveSelection(view, bodyOf(*b), CTarnvik4View::kMkControl);
    EXPECT_TRUE(doc->m_selectionDiffers);
    EXPECT_EQ(frame.marks, (std::array<bool, 8>{false, false, true, false, false, true, false, false}));
}

// The list of the selected objects the document keeps between clicks
// answers what the flags say after every way the flags or the array change,
// also behind the document's back.
TEST_F(SelectionTest, TheKeptSelectionIsWhatTheFlagsSay)
{
    auto made = [this](bool selected) {
        auto t = std::make_unique<StdText>(*doc->StrokeFonts().front(), "D", &doc->m_defaultParams);
        t->SetSize(40.0, 20.0);
        t->selected = selected ? 1 : 0;
        return t;
    };
    std::unique_ptr<TextObject> early = made(true);
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"a flag cleared directly", [&] { b->selected = 0; }},
        {"a flag set through the document", [&] { doc->Select(*b, true); }},
        {"a flag cleared through the document", [&] { doc->Select(*a, false); }},
        {"the workpiece selected", [&] { doc->GetObjectAt(0)->selected = 1; }},
        {"a selected text added", [&] { doc->AddObject(made(true)); }},
        {"a selected text made before the list was kept, added after it", [&] { doc->Objects().push_back(std::move(early)); }},
        {"a text removed", [&] { doc->Objects().erase(doc->Objects().begin() + 1); }},
        {"a text put in another's place", [&] { doc->Objects()[2] = made(true); }},
        {"two texts swap places", [&] { std::swap(doc->Objects()[1], doc->Objects()[2]); }},
        {"a text's flag taken from another", [&] { doc->GetObjectAt(1)->CopyParamsFrom(*doc->GetObjectAt(2)); }},
        {"everything deselected but the last", [&] { doc->RedrawView(&view, doc->GetObjectAt(doc->GetObjectCount() - 1)); }},
        {"a flag set through the document after that", [&] { doc->Select(*doc->GetObjectAt(1), true); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        doc->SelectedObjects(); // the list kept before the change
        step.change();
        std::vector<TextObject*> flagged;
        int texts = 0;
        for (int i = 0; i < doc->GetObjectCount(); ++i) {
            if (doc->GetObjectAt(i)->selected) {
                flagged.push_back(doc->GetObjectAt(i));
                texts += i > 0;
            }
        }
        EXPECT_EQ(doc->SelectedObjects(), flagged);
        EXPECT_EQ(doc->CountSelectedTexts(), texts);
    }
    // Clearing keeps the one asked for and no other.
    TextObject* keep = doc->GetObjectAt(2);
    doc->Select(*keep, true);
    doc->GetObjectAt(1)->selected = 1;
    doc->RedrawView(&view, keep);
    for (int i = 0; i < doc->GetObjectCount(); ++i)
        EXPECT_EQ(doc->GetObjectAt(i)->selected, doc->GetObjectAt(i) == keep ? 1 : 0) << i;
    EXPECT_EQ(doc->SelectedObjects(), std::vector<TextObject*>{keep});
}

// Which texts can draw into an area comes from the compact copy of their
// world boxes, at the first two looks after a layout by a look at every
// text, later by their places: both answers are the same, in array order,
// and hold every text whose picture meets the area.
TEST_F(SelectionTest, TextsReachingAnAreaAreEveryTextThatCanDrawThere)
{
    for (int i = 0; i < 300; ++i) {
        TextObject* t = addText("AB", 20.0 * (i % 20), 12.0 * (i / 20), i % 7 == 0);
        if (i % 5 == 0)
            t->SetAngle(0.4 * i);
        if (i % 50 == 0)
            t->SetSize(300.0, 120.0); // over many places
        t->UpdateRect();
    }
    auto inOrder = [this](const std::vector<TextObject*>& found) {
        std::vector<TextObject*> all;
        for (int i = 1; i < doc->GetObjectCount(); ++i)
            if (std::find(found.begin(), found.end(), doc->GetObjectAt(i)) != found.end())
                all.push_back(doc->GetObjectAt(i));
        return found == all;
    };
    // Where each text paints, taken once: the raster below asks for every text at every pixel.
    std::vector<platform::Rect> painted;
    for (int i = 1; i < doc->GetObjectCount(); ++i)
        painted.push_back(doc->GetObjectAt(i)->PaintRect());
    auto meeting = [&](std::span<const platform::Rect> asked) {
        std::vector<TextObject*> all;
        for (int i = 1; i < doc->GetObjectCount(); ++i) {
            const platform::Rect& r = painted[static_cast<size_t>(i - 1)];
            if (std::any_of(asked.begin(), asked.end(), [&](const platform::Rect& a) { return intersects(r, a); }))
                all.push_back(doc->GetObjectAt(i));
        }
        return all;
    };
    auto holds = [](const std::vector<TextObject*>& found, const std::vector<TextObject*>& needed) {
        return std::all_of(needed.begin(), needed.end(),
                           [&](TextObject* t) { return std::find(found.begin(), found.end(), t) != found.end(); });
    };
    const platform::Rect areas[][2] = {
        {{100, 200, 130, 230}, {}},
        {{0, 0, 800, 600}, {}},
        {{399, 299, 400, 300}, {}},
        {{-400, -400, -300, -300}, {}},
        {{5, 590, 60, 600}, {700, 10, 790, 40}},
    };
    for (const auto& pair : areas) {
        const std::span<const platform::Rect> asked(pair, pair[1].right > pair[1].left ? 2 : 1);
        SCOPED_TRACE(testing::Message() << asked[0].left << " " << asked[0].top << " " << asked.size());
        doc->GetObjectAt(1)->UpdateRect(); // a layout: the next two looks see every text
        std::vector<TextObject*> first;
        doc->TextsReaching(asked, first);
        EXPECT_TRUE(inOrder(first));
        EXPECT_TRUE(holds(first, meeting(asked)));
        for (int look = 2; look <= 4; ++look) {
            std::vector<TextObject*> again;
            doc->TextsReaching(asked, again);
            EXPECT_EQ(again, first) << "look " << look;
        }
    }
    // Every pixel of a raster over the view, by the places. What each pixel
    // needs is marked from each text's paint box, and the texts are told by
    // their place in the array: the raster asks some 19,000 times.
    constexpr int kStep = 5, kWidth = 800, kHeight = 600, kColumns = (kWidth + kStep - 1) / kStep;
    std::vector<std::vector<int>> needed(static_cast<size_t>(kColumns * ((kHeight + kStep - 1) / kStep)));
    std::map<const TextObject*, int> indexOf;
    for (int i = 1; i < doc->GetObjectCount(); ++i) {
        indexOf[doc->GetObjectAt(i)] = i;
        const platform::Rect& r = painted[static_cast<size_t>(i - 1)];
        for (int y = std::max(0, (r.top - 1) / kStep * kStep); y < std::min(kHeight, r.bottom + 1); y += kStep)
            for (int x = std::max(0, (r.left - 1) / kStep * kStep); x < std::min(kWidth, r.right + 1); x += kStep)
                if (intersects(r, platform::Rect{x, y, x + 1, y + 1}))
                    needed[static_cast<size_t>(y / kStep * kColumns + x / kStep)].push_back(i);
    }
    for (int y = 0; y < kHeight; y += kStep) {
        for (int x = 0; x < kWidth; x += kStep) {
            const platform::Rect pixel{x, y, x + 1, y + 1};
            std::vector<TextObject*> found;
            doc->TextsReaching(std::span(&pixel, 1), found);
            // In array order, each text once, texts only: places that rise.
            std::vector<int> places;
            for (const TextObject* t : found)
                places.push_back(indexOf.count(t) ? indexOf.at(t) : 0);
            const bool ordered =
                std::adjacent_find(places.begin(), places.end(), std::greater_equal<int>()) == places.end() &&
                (places.empty() || places.front() > 0);
            const std::vector<int>& need = needed[static_cast<size_t>(y / kStep * kColumns + x / kStep)];
            ASSERT_TRUE(ordered && std::includes(places.begin(), places.end(), need.begin(), need.end()))
                << x << " " << y;
        }
    }
}

TEST_F(SelectionTest, PressBesideEveryTextRunsNoLoop)
{
    EXPECT_EQ(doc->TrackMoveSelection(view, Point{2, 2}, 0), nullptr);
    EXPECT_EQ(host.script.captureCount(), 0);
}

} // namespace
