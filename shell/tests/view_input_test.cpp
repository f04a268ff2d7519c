// The view of the running program under real Qt mouse, key and wheel
// events: keys and shortcuts inside the mouse loops, the loops' outlines on
// the screen while the button is held, the pointer over a text's handles,
// sideways scrolling, and the grid spin arrows of the ribbon.
#include "RunningProgram.h"

#include "document/CTarnvik4View.h"
#include "model/CMMDisplay.h"
#include "model/StdText.h"
#include "platform/CommandDispatcher.h"
#include "platform/qt/RibbonBar.h"
#include "shell/CMainFrame.h"
#include "shell/CTarnvik4App.h"
#include "shell/CViewWindow.h"
#include "shell/CommandIds.h"

#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <cmath>
#include <functional>
#include <optional>

using shelltest::RunningProgram;
using shelltest::later;
using shelltest::onScreen;

namespace {

int changedPixels(const QImage& before, const QImage& after, QRect area)
{
    area &= before.rect() & after.rect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += before.pixel(x, y) != after.pixel(x, y);
    return n;
}

class ViewInput : public RunningProgram {
protected:
    void SetUp() override
    {
        RunningProgram::SetUp();
        start();
    }
    // The object is selected; the first one is the current one.
    void select(std::initializer_list<TextObject*> objects)
    {
        shelltest::markSelected(*app->View(), *frame, objects);
        view->InvalidateAll();
        shelltest::settle();
    }
    static QPoint centreOf(const TextObject& t)
    {
        const CDoublePoint c = t.frame.GetCenter();
        return QPoint(static_cast<int>(std::lround(c.x)), static_cast<int>(std::lround(c.y)));
    }
    std::vector<TextObject*> objects() const
    {
        std::vector<TextObject*> all;
        for (int i = 0; i < doc->GetObjectCount(); ++i)
            all.push_back(doc->GetObjectAt(i));
        return all;
    }
    // One of the mouse loops, begun with the steps queued to run inside it.
    struct Loop {
        const char* name;
        std::function<void(ViewInput&)> arrange;
        std::function<QPoint(ViewInput&)> pressAt;
        std::function<void(ViewInput&, QPoint, const std::vector<std::function<void()>>&)> run;
        std::function<void(ViewInput&, QPoint)> finish;
    };
    static std::vector<Loop> loops();

    StdText* a = nullptr;
    StdText* b = nullptr;
};

std::vector<ViewInput::Loop> ViewInput::loops()
{
    auto pressAndRun = [](ViewInput& t, QPoint p, const std::vector<std::function<void()>>& steps) {
        later(steps);
        QTest::mousePress(t.view, Qt::LeftButton, {}, p);
        shelltest::settle();
    };
    auto release = [](ViewInput& t, QPoint p) { QTest::mouseRelease(t.view, Qt::LeftButton, {}, p); };
    // A pan runs no loop of its own: the press returns, the steps follow. A
    // step that opens a window or begins a loop under the pan fails, and the
    // window is closed, the loop ended by Esc, rather than waited for.
    auto pressThenRun = [](ViewInput& t, QPoint p, const std::vector<std::function<void()>>& steps) {
        QTest::mousePress(t.view, Qt::LeftButton, {}, p);
        for (const auto& step : steps) {
            QTimer guard;
            QObject::connect(&guard, &QTimer::timeout, [&t] {
                if (QWidget* window = QApplication::activeModalWidget()) {
                    ADD_FAILURE() << "a window opened under the pan";
                    window->close();
                } else if (t.view->EventSource().IsCaptured()) {
                    ADD_FAILURE() << "a loop began under the pan";
                    QTest::keyClick(t.view, Qt::Key_Escape);
                }
            });
            guard.start(200);
            step();
            shelltest::settle();
        }
    };
    return {
        {"drag of a selection", [](ViewInput& t) { t.select({t.a, t.b}); },
         [](ViewInput& t) { return centreOf(*t.b); }, pressAndRun, release},
        {"tracking one frame", [](ViewInput& t) { t.select({t.a}); }, [](ViewInput& t) { return centreOf(*t.a); },
         pressAndRun, release},
        {"paste",
         [](ViewInput& t) {
             t.select({t.a});
             platform::commands().dispatch(ids::ID_EDIT_COPY);
         },
         [](ViewInput& t) { return centreOf(*t.a) + QPoint(0, 60); },
         [](ViewInput& t, QPoint p, const std::vector<std::function<void()>>& steps) {
             QTest::mouseMove(t.view, p);
             later(steps);
             QTest::keyClick(t.view, Qt::Key_V, Qt::ControlModifier);
             shelltest::settle();
         },
         [](ViewInput& t, QPoint p) { QTest::mouseClick(t.view, Qt::LeftButton, {}, p); }},
        // The origin click on empty space goes on as a pan that holds the mouse.
        {"origin click",
         [](ViewInput& t) {
             t.select({t.a});
             platform::commands().dispatch(ids::ID_EDIT_BTN_SETORIGIN);
         },
         [](ViewInput&) { return QPoint(4, 4); }, pressThenRun, release},
        // The pan of the workpiece takes no capture of its own, and holds the mouse all the same.
        {"pan of the workpiece", [](ViewInput& t) { t.select({t.a}); },
         [](ViewInput& t) {
             const TextObject& plate = *t.doc->GetObjectAt(0);
             const QPoint p(static_cast<int>(std::lround(theDisplay.ToDeviceX(plate.X + plate.W * 0.9))),
                            static_cast<int>(std::lround(theDisplay.ToDeviceY(plate.Y + plate.H * 0.5))));
             EXPECT_EQ(t.doc->HitTestBox(platform::Point{p.x(), p.y()}), &plate);
             return p;
         },
         pressThenRun, release},
    };
}

// Inside every mouse loop no key but Esc and no shortcut does anything: the
// loop ends as the mouse ends it, with the document's objects untouched.
TEST_F(ViewInput, KeysAndShortcutsInsideTheMouseLoopsDoNothingButEsc)
{
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
        {Qt::Key_Delete, Qt::NoModifier}, {Qt::Key_Z, Qt::ControlModifier},  {Qt::Key_X, Qt::ControlModifier},
        {Qt::Key_Delete, Qt::ShiftModifier}, {Qt::Key_V, Qt::ControlModifier}, {Qt::Key_N, Qt::ControlModifier},
        {Qt::Key_O, Qt::ControlModifier}, {Qt::Key_S, Qt::ControlModifier},  {Qt::Key_P, Qt::ControlModifier},
        {Qt::Key_Backspace, Qt::AltModifier}, {Qt::Key_Space, Qt::NoModifier},
    };
    for (const bool esc : {false, true}) {
        for (const Loop& loop : loops()) {
            SCOPED_TRACE(std::string(loop.name) + (esc ? ", Esc" : ", other keys"));
            start();
            hook.clear();
            const bool pasted = std::string(loop.name) == "paste";
            a = addText(10, 20);
            b = addText(10, 60);
            loop.arrange(*this);
            const std::vector<TextObject*> before = objects();
            const double ax = a->X, bx = b->X;
            const QPoint p = loop.pressAt(*this);
            const QPoint moved = p + QPoint(30, 0), end = p + QPoint(60, 0);
            std::vector<std::function<void()>> steps{[&] { QTest::mouseMove(view, moved); }};
            if (esc) {
                steps.push_back([&] { QTest::keyClick(view, Qt::Key_Escape); });
            } else {
                for (const auto& [key, modifiers] : keys)
                    steps.push_back([&, key = key, modifiers = modifiers] { QTest::keyClick(view, key, modifiers); });
            }
            steps.push_back([&] { QTest::mouseMove(view, end); });
            if (!(esc && pasted)) // Esc has put the pasted text down
                steps.push_back([&, loop] { loop.finish(*this, end); });
            loop.run(*this, p, steps);

            EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
            EXPECT_TRUE(hook.boxes().empty());
            EXPECT_TRUE(hook.dialogs().empty());
            std::vector<TextObject*> after = objects();
            ASSERT_EQ(after.size(), before.size() + (pasted ? 1 : 0));
            after.resize(before.size());
            EXPECT_EQ(after, before); // nothing deleted, undone or replaced
            const double step = 60 / theDisplay.scale, pixel = 1 / theDisplay.scale;
            if (std::string(loop.name) == "drag of a selection") {
                EXPECT_NEAR(a->X, esc ? ax : ax + step, pixel);
                EXPECT_NEAR(b->X, esc ? bx : bx + step, pixel);
            } else if (std::string(loop.name) == "tracking one frame") {
                EXPECT_NEAR(a->X, esc ? ax : ax + step, pixel);
                EXPECT_EQ(b->X, bx);
            } else if (pasted) {
                EXPECT_NE(doc->GetObjectAt(doc->GetObjectCount() - 1)->X, ax); // placed where the pointer took it
            } else if (std::string(loop.name) == "pan of the workpiece") {
                EXPECT_EQ(a->X, ax);
                EXPECT_EQ(b->X, bx);
                EXPECT_EQ(app->View()->m_currentObject, doc->GetObjectAt(0));
            } else {
                EXPECT_NE(a->X, ax); // the origin moved
                if (esc) { // the view's own Esc: the workpiece becomes current
                    EXPECT_EQ(app->View()->m_currentObject, doc->GetObjectAt(0));
                }
            }
        }
    }
}

// What the drag, the frame tracking and the paste draw is on the screen while
// the button is still held, at the place the pointer took it.
TEST_F(ViewInput, TheLoopsOutlineIsOnTheScreenBeforeTheRelease)
{
    for (const Loop& loop : loops()) {
        if (std::string(loop.name) == "origin click" || std::string(loop.name) == "pan of the workpiece")
            continue; // no outline of its own
        SCOPED_TRACE(loop.name);
        start();
        a = addText(10, 20);
        b = addText(10, 60);
        loop.arrange(*this);
        shelltest::settle();
        const QImage before = onScreen(*view);
        const QPoint p = loop.pressAt(*this);
        const QPoint end = p + QPoint(120, 0);
        QImage during;
        loop.run(*this, p,
                 {[&] { QTest::mouseMove(view, p + QPoint(60, 0)); }, [&] { QTest::mouseMove(view, end); },
                  [&] { during = onScreen(*view); }, [&, loop] { loop.finish(*this, end); }});
        ASSERT_FALSE(during.isNull());
        // Around the pointer, where no text stood before.
        const int half = a->boundingRect.right - a->boundingRect.left;
        EXPECT_GT(changedPixels(before, during, QRect(end.x() - half / 2, end.y() - 30, half, 60)), 0);
    }
}

// Over a selected text's handles the pointer shows what a drag there does.
TEST_F(ViewInput, PointerShapeOverEachHandle)
{
    a = addText(10, 20);
    select({a});
    struct Case {
        int frameMode;
        std::vector<std::pair<int, Qt::CursorShape>> codes; // hit code, pointer
    };
    const Case cases[] = {
        {0,
         {{1, Qt::SizeVerCursor}, {2, Qt::SizeHorCursor}, {3, Qt::SizeVerCursor}, {4, Qt::SizeHorCursor},
          {5, Qt::SizeBDiagCursor}, {6, Qt::SizeFDiagCursor}, {7, Qt::SizeBDiagCursor}, {8, Qt::SizeFDiagCursor},
          {9, Qt::SizeAllCursor}}},
        // Turning: the corners turn (the program's own pointer), the centre handle moves.
        {1,
         {{5, Qt::BitmapCursor}, {6, Qt::BitmapCursor}, {7, Qt::BitmapCursor}, {8, Qt::BitmapCursor},
          {9, Qt::ArrowCursor}, {10, Qt::SizeAllCursor}}},
    };
    for (const Case& c : cases) {
        a->frame.mode = c.frameMode;
        view->InvalidateAll();
        shelltest::settle();
        const platform::Rect r = a->boundingRect;
        for (const auto& [code, shape] : c.codes) {
            SCOPED_TRACE("frame mode " + std::to_string(c.frameMode) + ", code " + std::to_string(code));
            std::optional<QPoint> at;
            for (int y = r.top - 30; y <= r.bottom + 30 && !at; ++y)
                for (int x = r.left - 30; x <= r.right + 30 && !at; ++x)
                    if (a->frame.HitTest(platform::Point{x, y}) == code)
                        at = QPoint(x, y);
            ASSERT_TRUE(at.has_value());
            QTest::mouseMove(view, *at);
            EXPECT_EQ(view->cursor().shape(), shape);
        }
    }
    // Away from the frame, and over it while an origin click is pending.
    QTest::mouseMove(view, QPoint(5, 5));
    EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor);
    a->frame.mode = 0;
    platform::commands().dispatch(ids::ID_EDIT_BTN_SETORIGIN);
    QTest::mouseMove(view, centreOf(*a));
    EXPECT_EQ(view->cursor().shape(), Qt::BlankCursor);
}

// The wheel zooms only with a vertical step.
TEST_F(ViewInput, SidewaysScrollingDoesNothing)
{
    const QPoint p(view->width() / 2, view->height() / 2);
    QTest::mouseMove(view, p);
    struct Case {
        QPoint delta;
        int widthChange; // -1 narrower (zoomed in), 0 unchanged, 1 wider
    };
    for (const Case& c : {Case{QPoint(120, 0), 0}, Case{QPoint(-120, 0), 0}, Case{QPoint(0, 120), -1},
                          Case{QPoint(0, -120), 1}}) {
        SCOPED_TRACE(c.delta.x());
        const double width = theDisplay.width;
        const int mode = app->View()->m_mode;
        QWheelEvent wheel(p, view->mapToGlobal(p), QPoint(), c.delta, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(view, &wheel);
        if (c.widthChange == 0) {
            EXPECT_EQ(theDisplay.width, width);
            EXPECT_EQ(app->View()->m_mode, mode);
        } else {
            EXPECT_EQ(theDisplay.width > width ? 1 : -1, c.widthChange);
        }
    }
}

// Clicks on the grid spin arrows in a row keep their direction, below 1 too;
// a typed step is never taken for an arrow step (a typed 0 or -3 gives 1).
TEST_F(ViewInput, GridSpinArrowsInARowKeepTheirDirection)
{
    platform::RibbonBar& ribbon = *frame->RibbonBar();
    platform::RibbonElement* element = ribbon.FindByCommand(ids::ID_VIEW_SPIN_GRIDX).front();
    ribbon.SetActiveCategory(element->category);
    auto* edit = qobject_cast<QLineEdit*>(element->widget);
    ASSERT_NE(edit, nullptr);
    const QList<QToolButton*> arrows = edit->parentWidget()->findChildren<QToolButton*>();
    ASSERT_EQ(arrows.size(), 2);
    QToolButton* up = arrows[0];
    QToolButton* down = arrows[1];
    auto type = [&](const char* text) {
        edit->clear();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    };
    struct Step {
        const char* typed; // or an arrow: "u" or "d"
        double grid;
    };
    const Step steps[] = {{"0.5", 0.5}, {"d", 0.4}, {"d", 0.3}, {"d", 0.2}, {"u", 0.3}, {"u", 0.4},
                          {"2", 2},     {"d", 1},   {"d", 0.9}, {"d", 0.8}, {"u", 0.9}, {"u", 1},
                          {"u", 2},     {"10", 10}, {"0", 1},   {"10", 10}, {"-3", 1},  {"0.5", 0.5},
                          {"0", 1},     {"u", 2}};
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.typed) + " -> " + std::to_string(s.grid));
        if (std::string(s.typed) == "u" || std::string(s.typed) == "d")
            QTest::mouseClick(s.typed[0] == 'u' ? up : down, Qt::LeftButton);
        else
            type(s.typed);
        EXPECT_NEAR(theDisplay.gridX, s.grid, 1e-9);
    }
}

} // namespace
