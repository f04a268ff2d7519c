// What the view shows after each thing the hand does, drawn only where
// something changed, is what a paint of the whole view draws: clicks that
// select, Ctrl+clicks, a drag of several texts, a wheel step, Zoom In, and a
// pan while it moves and after its release.
#include "RunningProgram.h"

#include "document/CTarnvik4View.h"
#include "model/CMMDisplay.h"
#include "model/StdText.h"
#include "platform/CommandDispatcher.h"
#include "shell/CommandIds.h"
#include "platform/qt/PainterSurface.h"
#include "shell/CViewWindow.h"

#include <QScreen>
#include <QTest>
#include <QWheelEvent>

#include <functional>
#include <string>

using shelltest::RunningProgram;
using shelltest::later;
using shelltest::onScreen;

namespace {

int differingPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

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
        QTest::qWait(50);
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
        QTest::qWait(30);
        const QImage shown = view->Picture().copy();
        view->InvalidateAll();
        const QImage full = view->Picture().copy();
        EXPECT_EQ(differingPixels(shown, full), 0) << "after " << after;
    }

    // A press and its release, also where the press runs a loop of its own
    // that waits for the release.
    void click(QPoint p, Qt::KeyboardModifiers modifiers = {})
    {
        later({[this, p, modifiers] { QTest::mouseRelease(view, Qt::LeftButton, modifiers, p); }}, 20);
        QTest::mousePress(view, Qt::LeftButton, modifiers, p);
        QTest::qWait(60);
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
             QTest::qWait(200);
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
    QTest::qWait(50);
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
    QTest::qWait(250);
    ASSERT_FALSE(during.isNull());
    EXPECT_GT(differingPixels(base, expected), 0); // there are outlines to see
    EXPECT_EQ(differingPixels(during, expected), 0);
}

} // namespace
