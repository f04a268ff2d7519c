// What the view shows after each thing the hand does, drawn only where
// something changed, is what a paint of the whole view draws: clicks that
// select, Ctrl+clicks, a drag of several texts, a wheel step, Zoom In, and a
// pan while it moves and after its release. Each input paints the view once,
// and a command that changes one text paints little more than that text.
#include "PaintCounter.h"
#include "RunningProgram.h"

#include "document/CTarnvik4View.h"
#include "model/CMMDisplay.h"
#include "model/StdText.h"
#include "platform/CommandDispatcher.h"
#include "shell/CommandIds.h"
#include "platform/qt/PainterSurface.h"
#include "shell/CViewWindow.h"

#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>

#include <functional>
#include <string>

using shelltest::PaintCounter;
using shelltest::RunningProgram;
using shelltest::later;
using shelltest::differingPixels;
using shelltest::onScreen;

namespace {

class ViewRepaint : public RunningProgram {
protected:
    void SetUp() override
    {
        RunningProgram::SetUp();
        start();
        // Texts that overlap, so that what is drawn again lies over others.
        for (int i = 0; i < 6; ++i)
            texts.push_back(addText(10 + 12 * i, 20 + 4 * (i % 3)));
        texts[4]->ApplyAngle(0.4);
        texts.push_back(addText(40, 70));
        doc->UpdateAllObjects();
        view->InvalidateAll();
        shelltest::settle();
    }

    // A point where the text's body is the topmost thing under the mouse.
    QPoint bodyOf(TextObject& t)
    {
        t.SettleLayout();
        const platform::Rect r = t.boundingRect;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (t.frame.HitTest(platform::Point{x, y}) == CRotateBox::HitBody
                    && doc->HitTestBox(platform::Point{x, y}) == &t)
                    return QPoint(x, y);
        ADD_FAILURE() << "no free point on the text's body";
        return QPoint();
    }

    // The picture as the repaints of the changed areas left it, against the
    // picture of a paint of the whole view in the same state.
    void expectAsFullPaint(const std::string& after)
    {
        shelltest::settle();
        const QImage shown = view->Picture().copy();
        view->InvalidateAll();
        const QImage full = view->Picture().copy();
        EXPECT_EQ(differingPixels(shown, full), 0) << "after " << after;
    }

    // A press and its release, also where the press runs a loop of its own
    // that waits for the release.
    void click(QPoint p, Qt::KeyboardModifiers modifiers = {})
    {
        later({[this, p, modifiers] { QTest::mouseRelease(view, Qt::LeftButton, modifiers, p); }});
        QTest::mousePress(view, Qt::LeftButton, modifiers, p);
        shelltest::settle();
    }

    void wheel(QPoint p, int delta)
    {
        QTest::mouseMove(view, p);
        QWheelEvent e(p, view->mapToGlobal(p), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &e);
    }

    std::vector<StdText*> texts;
};

TEST_F(ViewRepaint, WhatTheHandChangedIsDrawnAsAWholePaintDrawsIt)
{
    struct Step {
        std::string name;
        std::function<void()> act;
    };
    const std::vector<Step> steps = {
        {"a click that selects", [&] { click(bodyOf(*texts[2])); }},
        {"a click on another text", [&] { click(bodyOf(*texts[5])); }},
        {"Ctrl+clicks that add texts",
         [&] {
             click(bodyOf(*texts[1]), Qt::ControlModifier);
             click(bodyOf(*texts[6]), Qt::ControlModifier);
         }},
        {"a drag of the selection",
         [&] {
             const QPoint p = bodyOf(*texts[5]);
             later({[&] { QTest::mouseMove(view, p + QPoint(7, 3)); },
                    [&] { QTest::mouseMove(view, p + QPoint(23, 31)); },
                    [&] { QTest::mouseRelease(view, Qt::LeftButton, {}, p + QPoint(23, 31)); }});
             QTest::mousePress(view, Qt::LeftButton, {}, p);
             shelltest::settle();
         }},
        {"a wheel step", [&] { wheel(bodyOf(*texts[3]) + QPoint(0, 40), 120); }},
        {"Zoom In", [&] { platform::commands().dispatch(ids::ID_VIEW_BTN_ZOOMIN); }},
        {"a click on the workpiece's margin", [&] { click(QPoint(3, 3)); }},
    };
    for (const Step& step : steps) {
        step.act();
        expectAsFullPaint(step.name);
    }
}

// Each input paints the view once however it reaches the view's repaints
// (some commands deselect, repaint at once and invalidate afterwards), and a
// command that changes one text or the selection paints about that text.
TEST_F(ViewRepaint, EveryInputPaintsTheViewOnceAndOnlyWhatChanged)
{
    struct Input {
        std::string name;
        std::function<void()> arrange; // not counted
        std::function<void()> act;
        int inputs;  // the presses, keys and moves of act
        bool little; // what changes is a text or the selection: little is drawn anew
    };
    platform::ControlPanel* prop = frame->PropertiesPane();
    auto key = [this](Qt::Key k, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(view, k, modifiers);
        shelltest::settle();
    };
    auto ribbon = [this](int id) {
        clickRibbon(id);
        shelltest::settle();
    };
    auto typeX = [prop](const char* text) {
        auto* edit = qobject_cast<QLineEdit*>(prop->control(1011));
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        shelltest::settle();
    };
    auto pressAt = [this](QPoint p, Qt::KeyboardModifiers modifiers = {}) {
        later({[this, p, modifiers] { QTest::mouseRelease(view, Qt::LeftButton, modifiers, p); }});
        QTest::mousePress(view, Qt::LeftButton, modifiers, p);
        shelltest::settle();
    };
    // The texts by their place in the document (Undo puts new objects in
    // the places of those it reads back).
    auto text = [this](int i) -> TextObject& { return *doc->GetObjectAt(i + 1); };
    const std::vector<Input> inputs = {
        {"a click that selects a text", [] {}, [&] { pressAt(bodyOf(text(2))); }, 2, true},
        {"Apply of a new X", [&] { typeX("37"); },
         [&] {
             QTest::mouseClick(prop->control(ids::IDC_APPLY), Qt::LeftButton);
             shelltest::settle();
         },
         1, true},
        {"Ctrl+Z", [] {}, [&] { key(Qt::Key_Z, Qt::ControlModifier); }, 1, true},
        {"Esc", [&] { pressAt(bodyOf(text(2))); }, [&] { key(Qt::Key_Escape); }, 1, true},
        {"a click on a text while the workpiece is current", [] {}, [&] { pressAt(bodyOf(text(6))); }, 2, true},
        {"Align Left of two texts", [&] { pressAt(bodyOf(text(5)), Qt::ControlModifier); },
         [&] { ribbon(ids::ID_EDIT_BTN_ALIGNLEFT); }, 1, false},
        {"Undo", [] {}, [&] { ribbon(ids::ID_EDIT_BTN_UNDO); }, 1, true},
        {"Delete", [&] { pressAt(bodyOf(text(1))); }, [&] { key(Qt::Key_Delete); }, 1, true},
        {"Paste of a copy",
         [&] {
             pressAt(bodyOf(text(3)));
             key(Qt::Key_C, Qt::ControlModifier);
         },
         [&] {
             const QPoint drop = bodyOf(text(5)) + QPoint(40, 30);
             later({[this, drop] { QTest::mouseMove(view, drop); },
                    [this, drop] { QTest::mouseClick(view, Qt::LeftButton, {}, drop); }});
             key(Qt::Key_V, Qt::ControlModifier);
             shelltest::settle();
         },
         4, true},
        {"a wheel step", [] {}, [&] { wheel(bodyOf(text(3)) + QPoint(0, 40), 120); }, 1, false},
        {"Zoom Fit", [] {}, [&] { ribbon(ids::ID_VIEW_BTN_ZOOMFIT); }, 1, false},
        {"Zoom In", [] {}, [&] { ribbon(ids::ID_VIEW_BTN_ZOOMIN); }, 1, false},
    };
    PaintCounter counter(*view);
    const long long viewPixels = static_cast<long long>(view->width()) * view->height();
    for (const Input& input : inputs) {
        SCOPED_TRACE(input.name);
        input.arrange();
        shelltest::settle();
        counter.paints = 0;
        const long long drawnBefore = view->PixelsDrawn();
        input.act();
        shelltest::settle();
        EXPECT_GE(counter.paints, 1);
        EXPECT_LE(counter.paints, input.inputs);
        if (input.little) {
            EXPECT_LT(view->PixelsDrawn() - drawnBefore, viewPixels / 4);
        }
        expectAsFullPaint(input.name);
    }
}

// When only the workpiece's selection changes (it becomes current after Esc
// and after Undo), the texts over its edges are not drawn again: what is
// drawn anew is the changed text where it was and where it is.
TEST_F(ViewRepaint, TheWorkpieceBecomingCurrentDrawsNoTextOverItsEdgesAgain)
{
    const TextObject& plate = *doc->Objects().front();
    for (const auto& [x, y] : {std::pair{plate.X - 15, plate.Y + 40}, std::pair{plate.X + 60, plate.Y - 5},
                               std::pair{plate.X + plate.W - 15, plate.Y + plate.H - 5}})
        addText(x, y);
    doc->UpdateAllObjects();
    view->InvalidateAll();
    shelltest::settle();
    platform::ControlPanel* prop = frame->PropertiesPane();
    auto text = [this](int i) -> TextObject& { return *doc->GetObjectAt(i + 1); };
    auto area = [this](platform::Rect r) {
        const QRect v = QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)) & view->rect();
        return static_cast<long long>(v.width()) * v.height();
    };
    const struct {
        std::string name;
        std::function<void()> arrange; // not counted
        std::function<void()> act;
    } inputs[] = {
        {"Esc after a click on a text", [&] { click(bodyOf(text(2))); },
         [&] {
             QTest::keyClick(view, Qt::Key_Escape);
             shelltest::settle();
         }},
        {"Ctrl+Z of an Apply of X",
         [&] {
             click(bodyOf(text(2)));
             auto* edit = qobject_cast<QLineEdit*>(prop->control(1011));
             ASSERT_NE(edit, nullptr);
             edit->setFocus();
             edit->selectAll();
             QTest::keyClicks(edit, "47");
             QTest::mouseClick(prop->control(ids::IDC_APPLY), Qt::LeftButton);
             shelltest::settle();
         },
         [&] {
             QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
             shelltest::settle();
         }},
    };
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.name);
        input.arrange();
        shelltest::settle();
        const long long before = area(text(2).RepaintRect());
        const long long drawnBefore = view->PixelsDrawn();
        input.act();
        shelltest::settle();
        ASSERT_EQ(app->View()->m_currentObject, doc->Objects().front().get());
        const long long after = area(text(2).RepaintRect());
        EXPECT_LE(view->PixelsDrawn() - drawnBefore, before + after);
        expectAsFullPaint(input.name);
    }
}

// An align command repaints its targets where they were and where they went,
// not the whole view, in one paint, and what is shown is what a whole paint
// draws.
TEST_F(ViewRepaint, AnAlignCommandRepaintsOnlyItsTargets)
{
    auto text = [this](int i) -> TextObject& { return *doc->GetObjectAt(i + 1); };
    const long long viewPixels = static_cast<long long>(view->width()) * view->height();
    auto rect = [](const TextObject& t) {
        const platform::Rect r = t.RepaintRect();
        return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
    };
    auto area = [this](QRect r) {
        r &= view->rect();
        return static_cast<long long>(r.width()) * r.height();
    };
    PaintCounter counter(*view);
    for (int command : {ids::ID_EDIT_BTN_ALIGNLEFT, ids::ID_EDIT_BTN_ALIGNTOP, ids::ID_EDIT_BTN_ALIGNRIGHT,
                        ids::ID_EDIT_BTN_ALIGNBOTTON, ids::ID_EDIT_BTN_ALIGNWIDTH, ids::ID_EDIT_BTN_ALIGNHEIGHT,
                        ids::ID_EDIT_BTN_ALIGNANGLE, ids::ID_EDIT_BTN_ALIGNCENTERX, ids::ID_EDIT_BTN_ALIGNCENTERY}) {
        SCOPED_TRACE(command);
        // The reference, then two targets far apart.
        click(bodyOf(text(0)));
        click(bodyOf(text(6)), Qt::ControlModifier);
        click(bodyOf(text(4)), Qt::ControlModifier);
        shelltest::settle();
        ASSERT_EQ(doc->CountSelectedForAlign(), 3);
        const QRect before6 = rect(text(6)), before4 = rect(text(4));
        const long long drawnBefore = view->PixelsDrawn();
        counter.paints = 0;
        clickRibbon(command);
        shelltest::settle();
        // Each target where it was and where it went, and at most the
        // reference's box besides.
        const long long bound = area(before6) + area(rect(text(6))) + area(before4) + area(rect(text(4)))
                                + area(rect(text(0)));
        EXPECT_LE(counter.paints, 1);
        EXPECT_GT(view->PixelsDrawn() - drawnBefore, 0);
        EXPECT_LE(view->PixelsDrawn() - drawnBefore, bound);
        EXPECT_LT(view->PixelsDrawn() - drawnBefore, viewPixels / 4);
        expectAsFullPaint("align " + std::to_string(command));
        // The texts back where they were, apart as at the start.
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        shelltest::settle();
    }
}

// The pan moves the picture drawn and draws what comes into view; the grid
// comes back with the release.
TEST_F(ViewRepaint, APanMovesThePictureAsAWholePaintDrawsIt)
{
    click(bodyOf(*texts[2]));
    QPoint p(3, view->height() / 2);
    QTest::mouseMove(view, p);
    QTest::mousePress(view, Qt::LeftButton, {}, p);
    for (const QPoint step : {QPoint(9, 4), QPoint(31, -17), QPoint(-5, 12), QPoint(40, 40)}) {
        p += step;
        QTest::mouseMove(view, p);
        expectAsFullPaint("a pan step by " + std::to_string(step.x()) + ", " + std::to_string(step.y()));
    }
    QTest::mouseRelease(view, Qt::LeftButton, {}, p);
    expectAsFullPaint("the release");
}

// While several texts are dragged, the screen shows each one's inverted
// outline where the pointer took it, as if each had drawn its own.
TEST_F(ViewRepaint, TheOutlinesOfADragOfSeveralTextsAreEachTextsOwn)
{
    shelltest::markSelected(*app->View(), *frame, {texts[5], texts[0], texts[1], texts[2], texts[3], texts[4], texts[6]});
    view->InvalidateAll();
    shelltest::settle();
    const QPoint p = bodyOf(*texts[5]);
    const QPoint to = p + QPoint(17, 9);
    // Each outline drawn by itself, inverted, on the picture as it stands.
    const QImage base = view->Picture().copy();
    QImage expected = base.copy();
    {
        platform::PainterSurface surface(expected);
        for (StdText* t : texts) {
            CRotateBox moved = t->frame;
            moved.MoveBy(platform::Point{to.x(), to.y()}, platform::Point{p.x(), p.y()});
            moved.DrawFeedbackOutline(surface);
        }
    }
    QImage during;
    later({[&] { QTest::mouseMove(view, p + QPoint(5, 2)); }, [&] { QTest::mouseMove(view, to); },
           [&] { during = onScreen(*view); }, [&] { QTest::mouseRelease(view, Qt::LeftButton, {}, to); }});
    QTest::mousePress(view, Qt::LeftButton, {}, p);
    shelltest::settle();
    ASSERT_FALSE(during.isNull());
    EXPECT_GT(differingPixels(base, expected), 0); // there are outlines to see
    EXPECT_EQ(differingPixels(during, expected), 0);
}

} // namespace

// A wheel step and Zoom Fit change only the mapping. Once the picture is
// shown the view lays out no text while it rests, Zoom Fit lays out none
// but the selected one whose frame it draws, and the picture is the one a
// paint of the whole view draws with every text laid out at the new mapping.
TEST_F(ViewRepaint, AZoomLeavesNoLayoutsForTheViewAtRest)
{
    // A few hundred texts, turned, mirrored and on arcs among them; the last
    // one selected.
    StdText* t = nullptr;
    for (int i = 0; i < 300; ++i) {
        t = addText(2 + 8.5 * (i % 24), 2 + 5.0 * (i / 24));
        if (i % 7 == 0)
            t->ApplyAngle(0.3);
        if (i % 11 == 0) {
            t->mirrorX = 1;
            t->SetSize(t->W, t->H);
        }
        if (i % 13 == 0) {
            t->onArc = 1;
            t->frame.isArc = 1;
            t->SetArcGeometry(t->X, t->Y, 1.0, 3.0, 2.5, 0.6, 12.0);
        }
    }
    click(bodyOf(*t));
    ASSERT_TRUE(t->selected);
    struct Step {
        std::string name;
        std::function<void()> act;
    };
    const QPoint middle(view->width() / 2, view->height() / 2);
    const std::vector<Step> steps = {
        {"Zoom Fit", [&] { clickRibbon(ids::ID_VIEW_BTN_ZOOMFIT); }},
        {"a wheel step in", [&] { wheel(middle, 120); }},
        {"a wheel step in off the middle", [&] { wheel(middle + QPoint(-90, 40), 120); }},
        {"Zoom Fit again", [&] { clickRibbon(ids::ID_VIEW_BTN_ZOOMFIT); }},
        {"a wheel step out", [&] { wheel(middle, -120); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const uint64_t before = TextObject::LayoutsMade();
        step.act();
        shelltest::settle();
        const uint64_t shown = TextObject::LayoutsMade();
        // The selected text's layout (that of a text on an arc takes two steps).
        EXPECT_LE(shown - before, 2u);
        QTest::qWait(200); // at rest for a while
        EXPECT_EQ(TextObject::LayoutsMade(), shown) << "layouts made while the view rests";
        const QImage picture = view->Picture().copy();
        EXPECT_EQ(differingPixels(picture, shelltest::wholePaint(*view, *doc)), 0);
    }
}
