// What the pointer leaves behind. A modal window that comes while the view
// holds the mouse, at the press or inside the loop it started (a drag, a
// handle, a turn, the paste, a pan, an origin click), ends that hold as a
// release where it was pressed: after the window is answered, a move and a
// click change nothing of the document. An origin pick's crosshair goes when
// the pointer leaves the view. A paste waiting for its click wakes for
// nothing. Real windows, real mouse events, the program's own event loop.
#include "RunningProgram.h"

#include "document/BackgroundDrawing.h"
#include "model/CMMDisplay.h"
#include "model/StdText.h"
#include "platform/CommandDispatcher.h"
#include "platform/MessageHook.h"
#include "shell/CommandIds.h"

#include <QPushButton>
#include <QTest>

#include <array>
#include <typeinfo>
#include <cmath>
#include <functional>
#include <string>

using shelltest::later;
using shelltest::RunningProgram;

namespace {

QPoint pixel(const CDoublePoint& p)
{
    return QPoint(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
}

struct Placed {
    double X, Y, W, H, angle;
    CDoublePoint centre;
    bool operator==(const Placed&) const = default;
};

Placed placedOf(const TextObject& t) { return Placed{t.X, t.Y, t.W, t.H, t.angle, t.FrameCentre()}; }

class LoopInterruption : public RunningProgram {
public:
    // The loop begun at the point, the steps queued to run inside it.
    using Begin = std::function<void(LoopInterruption&, QPoint, const std::vector<std::function<void()>>&)>;
    struct Loop {
        const char* name;
        std::function<void(LoopInterruption&)> arrange;
        std::function<QPoint(LoopInterruption&)> pressAt;
        Begin begin;
    };

    void select(std::initializer_list<TextObject*> objects)
    {
        shelltest::markSelected(*app->View(), *frame, objects);
        view->InvalidateAll();
        shelltest::settle();
    }

    // Presses OK of the modal window on top, as the user does.
    void answerBox()
    {
        QWidget* box = QApplication::activeModalWidget();
        if (!box)
            return; // answered already
        ++boxesAnswered;
        for (QPushButton* button : box->findChildren<QPushButton*>())
            if (button->text() == "OK")
                QTest::mouseClick(button, Qt::LeftButton);
    }

    std::array<Placed, 2> texts() const { return {placedOf(*a), placedOf(*b)}; }

    StdText* a = nullptr;
    StdText* b = nullptr;
    int boxesAnswered = 0;
};

void pressAndRun(LoopInterruption&, QPoint p, const std::vector<std::function<void()>>& steps, QWidget* view)
{
    later(steps);
    QTest::mousePress(view, Qt::LeftButton, {}, p);
    shelltest::settle();
}

TEST_F(LoopInterruption, AModalWindowEndsEveryMouseLoopAsAReleaseWhereItWasPressed)
{
    const Begin press = [](LoopInterruption& t, QPoint p, const std::vector<std::function<void()>>& steps) {
        pressAndRun(t, p, steps, t.view);
    };
    const Loop loops[] = {
        {"drag of a selection", [](LoopInterruption& t) { t.select({t.a, t.b}); },
         [](LoopInterruption& t) { return pixel(t.b->frame.GetCenter()); }, press},
        {"body of one frame", [](LoopInterruption& t) { t.select({t.a}); },
         [](LoopInterruption& t) { return pixel(t.a->frame.GetCenter()); }, press},
        {"handle of one frame", [](LoopInterruption& t) { t.select({t.a}); },
         [](LoopInterruption& t) { return pixel(t.a->frame.handles[CRotateBox::HitRight - 1].Middle()); }, press},
        {"turn by a corner",
         [](LoopInterruption& t) {
             t.select({t.a});
             t.a->frame.mode = 1;
             t.view->InvalidateAll();
         },
         [](LoopInterruption& t) { return pixel(t.a->frame.handles[CRotateBox::HitCorner2 - 1].Middle()); }, press},
        {"paste",
         [](LoopInterruption& t) {
             t.select({t.a});
             platform::commands().dispatch(ids::ID_EDIT_COPY);
         },
         [](LoopInterruption& t) { return pixel(t.a->frame.GetCenter()) + QPoint(0, 60); },
         [](LoopInterruption& t, QPoint p, const std::vector<std::function<void()>>& steps) {
             QTest::mouseMove(t.view, p);
             later(steps);
             QTest::keyClick(t.view, Qt::Key_V, Qt::ControlModifier);
             shelltest::settle();
         }},
        {"pan", [](LoopInterruption& t) { t.select({t.a}); }, [](LoopInterruption&) { return QPoint(4, 4); }, press},
        // The new origin away from the workpiece: the press goes on as a pan.
        {"origin click",
         [](LoopInterruption& t) {
             t.doc->GetObjectAt(0)->MoveTo(50, 50);
             t.doc->UpdateAllObjects();
             t.select({t.a});
             platform::commands().dispatch(ids::ID_EDIT_BTN_SETORIGIN);
         },
         [](LoopInterruption&) { return QPoint(4, 4); }, press},
    };
    // The box comes inside the loop, after a first move; or at the press,
    // before any loop, from the first click's undo snapshot.
    for (const bool atPress : {false, true}) {
        for (const Loop& loop : loops) {
            const bool paste = std::string(loop.name) == "paste";
            if (atPress && paste)
                continue; // no press begins it
            SCOPED_TRACE(std::string(loop.name) + (atPress ? ", box at the press" : ", box inside the loop"));
            ::setenv("TARNVIK_TMPDIR", root.c_str(), 1);
            start();
            app->InstallQtMessageHook();
            a = addText(10, 20);
            b = addText(10, 60);
            loop.arrange(*this);
            ASSERT_FALSE(doc->m_undoRecording);
            if (atPress) {
                // The temporary folder cannot be made: the snapshot's box comes with the press.
                const std::string plain = root + "/plain";
                std::ofstream(plain) << "x";
                ::setenv("TARNVIK_TMPDIR", plain.c_str(), 1);
            } else {
                doc->m_undoRecording = true;
            }
            const QPoint p = loop.pressAt(*this);
            const int objectCount = doc->GetObjectCount();
            const std::array<Placed, 2> before = texts();
            std::array<double, 8> mapping{};
            int aSelected = -1;
            std::array<Placed, 2> afterBox{};
            boxesAnswered = 0;

            // One box, also for the origin click, whose change snapshots again: a
            // folder that cannot be made is said once until it works again.
            const int boxes = 1;
            std::vector<std::function<void()>> steps;
            if (atPress) {
                for (int i = 0; i < boxes; ++i)
                    steps.push_back([&] { answerBox(); });
            } else {
                steps.push_back([&] { QTest::mouseMove(view, p + QPoint(30, 10)); });
                steps.push_back([&] {
                    later({[&] { answerBox(); }});
                    platform::showMessageBox(L"A box inside the loop");
                });
            }
            steps.push_back([&] {
                mapping = theDisplay.Mapping();
                afterBox = texts();
                aSelected = a->selected;
            });
            steps.push_back([&] { QTest::mouseMove(view, p + QPoint(60, 20)); });
            steps.push_back([&] { QTest::mouseClick(view, Qt::LeftButton, {}, p + QPoint(60, 20)); });
            // A box nobody waits for is answered too, and counted.
            QTimer unexpected;
            QObject::connect(&unexpected, &QTimer::timeout, [&] { answerBox(); });
            unexpected.start(300);
            loop.begin(*this, p, steps);
            unexpected.stop();

            EXPECT_EQ(boxesAnswered, boxes);
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
            EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
            EXPECT_EQ(doc->GetObjectCount(), objectCount); // nothing pasted
            // Nothing moved, resized or turned; the origin click has moved the
            // origin under the texts at the press.
            if (std::string(loop.name) != "origin click") {
                EXPECT_TRUE(afterBox == before);
            }
            EXPECT_TRUE(texts() == afterBox);
            EXPECT_TRUE(theDisplay.Mapping() == mapping); // no pan after the box
            if (std::string(loop.name) == "drag of a selection") {
                EXPECT_EQ(aSelected, 0); // let go where it was pressed: the clicked text alone stays selected
            }
        }
    }
    ::setenv("TARNVIK_TMPDIR", root.c_str(), 1);
}

// The crosshair of both origin picks is drawn where the pointer is, and taken
// away when the pointer leaves the view (over a pane, out of the window, under
// a box).
TEST_F(LoopInterruption, TheOriginCrosshairGoesWhenThePointerLeavesTheView)
{
    const std::pair<const char*, std::function<void(LoopInterruption&)>> picks[] = {
        {"set origin", [](LoopInterruption&) { platform::commands().dispatch(ids::ID_EDIT_BTN_SETORIGIN); }},
        {"background origin", [](LoopInterruption& t) { background::OnViewBtnRitbkgrndorigin(*t.app->View()); }},
    };
    for (const auto& [name, pick] : picks) {
        SCOPED_TRACE(name);
        start();
        pick(*this);
        shelltest::settle();
        const QImage before = view->Picture().copy();
        QTest::mouseMove(view, QPoint(120, 90));
        shelltest::settle();
        EXPECT_GT(shelltest::differingPixels(view->Picture(), before), 0); // the cross is drawn
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(view, &leave);
        shelltest::settle();
        EXPECT_EQ(shelltest::differingPixels(view->Picture(), before), 0);
        EXPECT_EQ(shelltest::differingPixels(shelltest::onScreen(*view), before), 0);
        // Back over the view, the cross follows the pointer again.
        QTest::mouseMove(view, QPoint(140, 100));
        shelltest::settle();
        EXPECT_GT(shelltest::differingPixels(view->Picture(), before), 0);
    }
}

// Counts the timer events of the whole program but the test's own steps and
// the application object's: Qt times there the tooltip that the test's own
// hover asks for, once, 700 ms after the pointer stops.
class TimerCounter : public QObject {
public:
    TimerCounter() { qApp->installEventFilter(this); }
    ~TimerCounter() override { qApp->removeEventFilter(this); }
    std::vector<std::string> woken;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Timer && watched != qApp
            && std::string(watched->metaObject()->className()) != "QSingleShotTimer")
            woken.push_back(typeid(*watched).name()); // also for a class without a meta-object of its own
        return false;
    }
};

// A pasted text waiting for its click, untouched, wakes the program for nothing.
TEST_F(LoopInterruption, APasteWaitingForItsClickWakesForNothing)
{
    start();
    a = addText(10, 20);
    select({a});
    platform::commands().dispatch(ids::ID_EDIT_COPY);
    const QPoint p = pixel(a->frame.GetCenter()) + QPoint(0, 60);
    QTest::mouseMove(view, p);
    std::vector<std::string> woken;
    bool waited = false;
    later({[&] { QTest::mouseMove(view, p + QPoint(10, 0)); },
           [&] {
               TimerCounter counter;
               QTest::qWait(400);
               woken = counter.woken;
               waited = true;
           },
           [&] { QTest::mouseClick(view, Qt::LeftButton, {}, p + QPoint(10, 0)); }});
    QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
    shelltest::settle();
    ASSERT_TRUE(waited);
    EXPECT_EQ(doc->GetObjectCount(), 3); // placed by the click
    EXPECT_TRUE(woken.empty()) << woken.size() << " timer events, for " << ::testing::PrintToString(woken);
}

} // namespace
