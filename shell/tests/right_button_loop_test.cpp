// The right button and the menu key under the view's mouse loops. Inside a
// drag, a handle, a turn or a pan the right button's press and release are
// swallowed: the gesture ends as it would have without them. A right press
// puts a paste down where it is carried. No menu opens and no command runs
// while a loop or a held press lasts; the Edit menu comes with a right
// release, or the menu key, outside them. Real Qt events through the main
// window, as the platform delivers them (its context-menu event on the press
// included), on the running program.
#include "RunningProgram.h"

#include "model/CMMDisplay.h"
#include "model/StdText.h"
#include "platform/CommandDispatcher.h"
#include "platform/qt/QtText.h"
#include "shared/LangText.h"
#include "shell/CommandIds.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <array>
#include <cctype>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using shelltest::later;
using shelltest::RunningProgram;

namespace {

QPoint pixel(const CDoublePoint& p)
{
    return QPoint(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
}

// Every menu that shows is noted (its entries, where it opened) and closed
// at once, as a user who looks at it and presses Esc; or the entry of the
// given index is clicked.
class MenuWatch : public QObject {
public:
    struct Seen {
        QStringList entries;
        QPoint at;
    };
    explicit MenuWatch(int choose = -1)
        : m_choose(choose)
    {
        qApp->installEventFilter(this);
    }
    ~MenuWatch() override { qApp->removeEventFilter(this); }
    std::vector<Seen> seen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* menu = qobject_cast<QMenu*>(watched);
        if (menu && event->type() == QEvent::Show) {
            QStringList entries;
            for (const QAction* a : menu->actions())
                entries << a->text();
            seen.push_back(Seen{entries, menu->pos()});
            if (m_choose < 0 || m_choose >= menu->actions().size()) {
                QMetaObject::invokeMethod(menu, &QWidget::close, Qt::QueuedConnection);
            } else {
                const QPoint at = menu->actionGeometry(menu->actions()[m_choose]).center();
                QTimer::singleShot(0, menu, [menu, at] { QTest::mouseClick(menu, Qt::LeftButton, {}, at); });
            }
        }
        return false;
    }

private:
    int m_choose;
};

// What a gesture leaves: every object's place and selection, the current
// object, the display mapping and the mode.
struct Outcome {
    struct Object {
        double X, Y, W, H, angle;
        int selected, groupSelected;
        bool operator==(const Object&) const = default;
    };
    std::vector<Object> objects;
    int current = -1;
    std::array<double, 8> mapping{};
    int mode = 0;
    bool operator==(const Outcome&) const = default;
};

class RightButton : public RunningProgram {
public:
    // What the right button does inside the loop.
    enum class Right { Swallowed, Places };
    struct Loop {
        const char* name;
        std::function<void(RightButton&)> arrange;
        std::function<QPoint(RightButton&)> at;
        Right right;
    };
    // Where the right button's release comes: inside the loop, or after the
    // left release has ended it.
    enum class Variant { Plain, ReleaseInside, ReleaseAfter };

    void start()
    {
        RunningProgram::start();
        TextObject& plate = *doc->GetObjectAt(0);
        plate.MoveTo(0, 0);
        plate.SetSize(200, 100);
        doc->ZoomFit();
        a = addText(10, 20);
        b = addText(10, 60);
        shelltest::settle();
    }

    void select(std::initializer_list<TextObject*> objects)
    {
        shelltest::markSelected(*app->View(), *frame, objects);
        view->InvalidateAll();
        shelltest::settle();
    }

    QWindow* window() const { return frame->windowHandle(); }
    QPoint inWindow(QPoint p) const { return view->mapTo(frame, p); }
    // The mouse as the platform delivers it: to the window, which hands it
    // to the widget under it or to the one that holds the mouse, and sends
    // the context-menu event of a right press after it.
    void press(Qt::MouseButton button, QPoint p) { QTest::mousePress(window(), button, {}, inWindow(p)); }
    void release(Qt::MouseButton button, QPoint p) { QTest::mouseRelease(window(), button, {}, inWindow(p)); }
    void move(QPoint p)
    {
        QCursor::setPos(view->mapToGlobal(p));
        QTest::mouseMove(window(), inWindow(p));
    }
    // The keyboard's menu key as the platform delivers it: a context-menu
    // event to the window, which hands it to the widget that has the keys,
    // then the key itself.
    void menuKey()
    {
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(), QPoint());
        QCoreApplication::sendEvent(window(), &event);
        QTest::keyClick(window(), Qt::Key_Menu);
    }

    // A loop runs, or a pan holds on to its press.
    bool running() const { return view->EventSource().IsCaptured() || app->View()->m_mode == 12; }

    Outcome outcome() const
    {
        Outcome o;
        for (int i = 0; i < doc->GetObjectCount(); ++i) {
            const TextObject& t = *doc->GetObjectAt(i);
            o.objects.push_back(Outcome::Object{t.X, t.Y, t.W, t.H, t.angle, t.selected, t.groupSelected});
            if (&t == app->View()->m_currentObject)
                o.current = i;
        }
        o.mapping = theDisplay.Mapping();
        o.mode = app->View()->m_mode;
        return o;
    }

    static QStringList editMenu()
    {
        QStringList entries;
        for (const char* key : {"ID_EDIT_CUT", "ID_EDIT_COPY", "ID_EDIT_PASTE"})
            entries << platform::fromAnsi(GetLangText(key));
        return entries;
    }

    StdText* a = nullptr;
    StdText* b = nullptr;
};

// A world point as a pixel of the view.
QPoint deviceOf(double x, double y)
{
    return QPoint(static_cast<int>(std::lround(theDisplay.ToDeviceX(x))),
                  static_cast<int>(std::lround(theDisplay.ToDeviceY(y))));
}

const RightButton::Loop kLoops[] = {
    {"paste",
     [](RightButton& t) {
         t.select({t.a});
         platform::commands().dispatch(ids::ID_EDIT_COPY);
     },
     [](RightButton& t) { return pixel(t.a->frame.GetCenter()) + QPoint(0, 60); }, RightButton::Right::Places},
    {"pan on empty space", [](RightButton& t) { t.select({t.a}); }, [](RightButton&) { return deviceOf(150, -20); },
     RightButton::Right::Swallowed},
    // The press on the workpiece pans without taking the mouse.
    {"pan on the workpiece", [](RightButton& t) { t.select({t.a}); }, [](RightButton&) { return deviceOf(150, 50); },
     RightButton::Right::Swallowed},
    // The origin's click goes on as a pan.
    {"origin click",
     [](RightButton& t) {
         t.select({t.a});
         platform::commands().dispatch(ids::ID_EDIT_BTN_SETORIGIN);
     },
     [](RightButton&) { return deviceOf(150, -20); }, RightButton::Right::Swallowed},
    {"drag of a selection", [](RightButton& t) { t.select({t.a, t.b}); },
     [](RightButton& t) { return pixel(t.b->frame.GetCenter()); }, RightButton::Right::Swallowed},
    {"body of one frame", [](RightButton& t) { t.select({t.a}); },
     [](RightButton& t) { return pixel(t.a->frame.GetCenter()); }, RightButton::Right::Swallowed},
    {"handle of one frame", [](RightButton& t) { t.select({t.a}); },
     [](RightButton& t) { return pixel(t.a->frame.handles[CRotateBox::HitRight - 1].Middle()); },
     RightButton::Right::Swallowed},
    {"turn by a corner",
     [](RightButton& t) {
         t.select({t.a});
         t.a->frame.mode = 1;
         t.view->InvalidateAll();
     },
     [](RightButton& t) { return pixel(t.a->frame.handles[CRotateBox::HitCorner2 - 1].Middle()); },
     RightButton::Right::Swallowed},
};

// Each loop (a test of its own, so that each has the whole time limit) three
// times: as a plain gesture of the left button (a paste put down by a left
// click), then with the menu key and a right press and release inside it,
// then with the right release after the loop has ended.
class RightButtonInALoop : public RightButton, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(RightButtonInALoop, DoesWhatTheLoopSaysAndOpensNoMenu)
{
    const Loop& loop = kLoops[GetParam()];
    const bool paste = loop.right == Right::Places;
    Outcome plain;
    for (const Variant variant : {Variant::Plain, Variant::ReleaseInside, Variant::ReleaseAfter}) {
        if (paste && variant == Variant::ReleaseAfter)
            continue; // the right press has ended the paste: its release comes after it anyway
        SCOPED_TRACE(std::string(loop.name) + (variant == Variant::Plain           ? ", plain"
                                               : variant == Variant::ReleaseInside ? ", right release inside"
                                                                                   : ", right release after"));
        start();
        loop.arrange(*this);
        const QPoint p = loop.at(*this);
        const QPoint there = p + QPoint(20, 0), end = p + QPoint(40, 10);
        if (std::string(loop.name) == "pan on empty space") {
            ASSERT_EQ(doc->HitTestBox(platform::Point{p.x(), p.y()}), nullptr);
        }
        if (std::string(loop.name) == "pan on the workpiece") {
            ASSERT_EQ(doc->HitTestBox(platform::Point{p.x(), p.y()}), doc->GetObjectAt(0));
        }

        MenuWatch menus;
        struct Seen {
            bool ran = false;
            bool running = false;
            size_t menus = 0;
        };
        Seen afterKey, afterPress, afterRelease;
        auto note = [&](Seen& s) {
            s.ran = true;
            s.running = running();
            s.menus = menus.seen.size();
        };
        std::vector<std::function<void()>> steps;
        steps.push_back([&] { move(there); });
        if (variant == Variant::Plain) {
            if (paste)
                steps.push_back([&] {
                    press(Qt::LeftButton, there);
                    release(Qt::LeftButton, there);
                });
        } else {
            steps.push_back([&] { menuKey(); });
            steps.push_back([&] { note(afterKey); });
            steps.push_back([&] { press(Qt::RightButton, there); });
            steps.push_back([&] { note(afterPress); });
            if (variant == Variant::ReleaseInside) {
                steps.push_back([&] { release(Qt::RightButton, there); });
                steps.push_back([&] { note(afterRelease); });
            }
        }
        steps.push_back([&] { move(end); });
        if (!paste)
            steps.push_back([&] { release(Qt::LeftButton, end); });
        if (variant == Variant::ReleaseAfter) {
            steps.push_back([&] { release(Qt::RightButton, end); });
            steps.push_back([&] { note(afterRelease); });
        }

        move(p);
        later(steps);
        if (paste)
            QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
        else
            press(Qt::LeftButton, p);
        shelltest::settle();

        EXPECT_FALSE(running());
        if (variant == Variant::Plain) {
            EXPECT_TRUE(menus.seen.empty());
            plain = outcome();
            continue;
        }
        // The menu key opened nothing inside the loop and did not end it.
        ASSERT_TRUE(afterKey.ran);
        EXPECT_TRUE(afterKey.running);
        EXPECT_EQ(afterKey.menus, 0u);
        // The press put the paste down, or was swallowed with the loop going on.
        ASSERT_TRUE(afterPress.ran);
        EXPECT_EQ(afterPress.running, !paste);
        EXPECT_EQ(afterPress.menus, 0u);
        // The release: inside a loop nothing; after it (the paste's comes
        // after it too) the Edit menu.
        ASSERT_TRUE(afterRelease.ran);
        const size_t expected = variant == Variant::ReleaseAfter || paste ? 1 : 0;
        EXPECT_EQ(afterRelease.menus, expected);
        EXPECT_EQ(menus.seen.size(), expected);
        // The document as the plain gesture left it: nothing ran inside the
        // loop, the paste is where the right press put it.
        EXPECT_TRUE(outcome() == plain);
        EXPECT_EQ(doc->GetObjectCount(), paste ? 4 : 3);

        // Outside any loop the right button's release opens the menu, its
        // press nothing, and the menu key opens it too.
        const QPoint q(120, 90);
        move(q);
        press(Qt::RightButton, q);
        shelltest::settle();
        EXPECT_EQ(menus.seen.size(), expected);
        release(Qt::RightButton, q);
        shelltest::settle();
        ASSERT_EQ(menus.seen.size(), expected + 1);
        EXPECT_EQ(menus.seen.back().entries, editMenu());
        EXPECT_EQ(menus.seen.back().at, view->mapToGlobal(q));
        // The offscreen platform leaves no window active once a popup has
        // closed; a user's window stays active.
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
        menuKey();
        shelltest::settle();
        EXPECT_EQ(menus.seen.size(), expected + 2);
    }
}

std::string loopName(const ::testing::TestParamInfo<std::size_t>& info)
{
    std::string name;
    bool upper = true;
    for (const char* c = kLoops[info.param].name; *c; ++c) {
        if (*c == ' ') {
            upper = true;
            continue;
        }
        name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
        upper = false;
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Loops, RightButtonInALoop, ::testing::Range(std::size_t{0}, std::size(kLoops)), loopName);

// Outside any loop the Edit menu opens at a right button's release (not at
// its press) where the pointer is, and at the menu key; its entry runs once
// the menu has closed. A pending origin pick is no loop: the menu opens over
// it and the pick stays pending.
TEST_F(RightButton, OutsideTheLoopsTheEditMenuOpensAndItsEntryRuns)
{
    const std::pair<const char*, std::function<void(RightButton&)>> states[] = {
        {"a text selected", [](RightButton&) {}},
        {"origin pick pending", [](RightButton&) { platform::commands().dispatch(ids::ID_EDIT_BTN_SETORIGIN); }},
    };
    const std::pair<const char*, std::function<void(RightButton&, QPoint, const MenuWatch&)>> openers[] = {
        {"right button",
         [](RightButton& t, QPoint q, const MenuWatch& menus) {
             t.press(Qt::RightButton, q);
             shelltest::settle();
             EXPECT_TRUE(menus.seen.empty());
             t.release(Qt::RightButton, q);
         }},
        {"menu key", [](RightButton& t, QPoint, const MenuWatch&) { t.menuKey(); }},
    };
    for (const auto& [state, arrange] : states) {
        for (const auto& [opener, open] : openers) {
            SCOPED_TRACE(std::string(state) + ", " + opener);
            start();
            select({a});
            arrange(*this);
            const int mode = app->View()->m_mode;
            const QPoint q(120, 90);
            move(q);
            MenuWatch menus(0); // Cut
            open(*this, q, menus);
            shelltest::settle();
            ASSERT_EQ(menus.seen.size(), 1u);
            EXPECT_EQ(menus.seen.front().entries, editMenu());
            if (std::string(opener) == "right button") {
                EXPECT_EQ(menus.seen.front().at, view->mapToGlobal(q));
            }
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
            // Cut has run: the text is in the clipboard and out of the document.
            EXPECT_EQ(doc->GetObjectCount(), 2);
            EXPECT_EQ(doc->GetObjectAt(1), b);
            EXPECT_EQ(doc->m_copyList.GetCount(), 1u);
            EXPECT_EQ(app->View()->m_mode, mode);
        }
    }
}

} // namespace
