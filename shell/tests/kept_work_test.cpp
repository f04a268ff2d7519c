// Nothing the user placed moves, changes its size or goes without a word:
// Set origin moves every text and the background drawing by one offset, a
// drag of several texts keeps their sizes and their places to each other, an
// Undo after Save and a loaded or moved background drawing are changes that
// closing asks about, and a text saved in rotate mode opens in the normal one.
#include "RunningProgram.h"

#include "document/BackgroundDrawing.h"
#include "document/CTextRitFile.h"
#include "platform/CommandDispatcher.h"
#include "shell/CommandIds.h"

#include <cmath>
#include <filesystem>
#include <fstream>

using shelltest::later;

namespace {

class KeptWork : public shelltest::RunningProgram {
protected:
    void SetUp() override
    {
        RunningProgram::SetUp();
        background::ForgetLibraryForTests();
        std::filesystem::copy_file(std::string(TARNVIK_STAGE_DIR) + "/libKorsbeld.so", programDir + "/libKorsbeld.so");
        start();
    }
    void TearDown() override
    {
        RunningProgram::TearDown();
        background::ForgetLibraryForTests();
    }

    void snapTo(double step)
    {
        doc->m_gridSnap = 1;
        theDisplay.snap = 1;
        theDisplay.gridX = theDisplay.gridY = step;
    }
    QPoint at(double x, double y) const
    {
        return QPoint(static_cast<int>(std::lround(theDisplay.ToDeviceX(x))),
                      static_cast<int>(std::lround(theDisplay.ToDeviceY(y))));
    }
    static QPoint middleOf(const TextObject& t)
    {
        const CDoublePoint c = t.frame.GetCenter();
        return QPoint(static_cast<int>(std::lround(c.x)), static_cast<int>(std::lround(c.y)));
    }
    // A click; the release reaches the loop the press may run.
    void click(QPoint p, Qt::KeyboardModifiers modifiers = {})
    {
        later({[=, this] { QTest::mouseRelease(view, Qt::LeftButton, modifiers, p); }});
        QTest::mousePress(view, Qt::LeftButton, modifiers, p);
        shelltest::settle();
    }
    void drag(QPoint from, QPoint to)
    {
        later({[=, this] { QTest::mouseMove(view, from + (to - from) / 2); },
               [=, this] { QTest::mouseMove(view, to); },
               [=, this] { QTest::mouseRelease(view, Qt::LeftButton, {}, to); }});
        QTest::mousePress(view, Qt::LeftButton, {}, from);
        shelltest::settle();
    }
    // A text "AB" in the stroke font at (x, y), h high.
    TextObject* text(double x, double y, double h, int32_t flags)
    {
        CFrasParams params;
        auto t = std::make_unique<StdText>(*doc->FindFontByFile("Lines.fnt"), "AB", flags, &params, 2.0);
        t->SetSize(30, h);
        t->MoveTo(x, y);
        TextObject* made = t.get();
        doc->AddObject(std::move(t));
        doc->UpdateAllObjects();
        return made;
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(view, k, modifiers);
        shelltest::settle();
    }
    // "Load background" with a drawing of two holes, at (12.3, 7.1) and (31.7, 22.9).
    void loadBackground()
    {
        const std::string path = root + "/holes.dxf";
        std::ofstream(path) << "  0\nSECTION\n  2\nENTITIES\n"
                               "  0\nCIRCLE\n 10\n12.3\n 20\n7.1\n 40\n1\n"
                               "  0\nCIRCLE\n 10\n31.7\n 20\n22.9\n 40\n1\n"
                               "  0\nENDSEC\n  0\nEOF\n";
        hook.answerFileDialogs({path});
        clickRibbon(ids::ID_VIEW_BTN_RITBKGRND);
        ASSERT_NE(background::Drawing(*app->View()), nullptr);
    }
    void save(const std::string& path)
    {
        hook.answerFileDialogs({path});
        key(Qt::Key_S, Qt::ControlModifier);
        ASSERT_FALSE(doc->IsModified());
    }
    // Whether closing now asks about unsaved changes (answered Cancel).
    bool closingAsks()
    {
        hook.clear();
        hook.answerBoxes({platform::IDCANCEL});
        frame->close();
        const auto texts = hook.boxTexts();
        return texts.size() == 1 && texts.front().find(L"Save changes") != std::wstring::npos;
    }
};

} // namespace

TEST_F(KeptWork, SetOriginMovesTextsAndBackgroundByOneOffset)
{
    const double steps[] = {0.0, 5.0, 10.0}; // 0: snapping off
    for (const double step : steps) {
        SCOPED_TRACE(step);
        start();
        loadBackground();
        StdText* a = addText(12.3, 7.1);
        StdText* b = addText(31.7, 22.9);
        if (step > 0)
            snapTo(step);
        const CTextRitFile& holes = *background::Drawing(*app->View());
        const double offsetX = holes.m_offsetX, offsetY = holes.m_offsetY;
        const double ax = a->X, ay = a->Y, bx = b->X, by = b->Y;
        const double shownX = theDisplay.ToDeviceX(a->X), shownY = theDisplay.ToDeviceY(a->Y);

        clickRibbon(ids::ID_EDIT_BTN_SETORIGIN);
        click(at(6.3, 3.6)); // on the workpiece, off the texts

        const double dx = a->X - ax, dy = a->Y - ay;
        EXPECT_GT(std::fabs(dx), 1.0);
        // Snapping on, the origin is the grid point the crosshair showed, and
        // the shifted places are the values the fields show.
        if (step > 0) {
            EXPECT_NEAR(std::remainder(dx, step), 0.0, 1e-9);
            EXPECT_NEAR(std::remainder(dy, step), 0.0, 1e-9);
            for (const double v : {a->X, a->Y, b->X, b->Y}) {
                EXPECT_EQ(v, std::round(v * 1e6) / 1e6);
            }
        }
        EXPECT_NEAR(b->X - bx, dx, 1e-9);
        EXPECT_NEAR(b->Y - by, dy, 1e-9);
        EXPECT_NEAR(holes.m_offsetX - offsetX, dx, 1e-9);
        EXPECT_NEAR(holes.m_offsetY - offsetY, dy, 1e-9);
        // Nothing jumps on the screen.
        EXPECT_NEAR(theDisplay.ToDeviceX(a->X), shownX, 1e-6);
        EXPECT_NEAR(theDisplay.ToDeviceY(a->Y), shownY, 1e-6);
        EXPECT_EQ(a->W, 30.0);
        EXPECT_EQ(b->H, 10.0);
    }
}

// Two texts carried together, dragged or pasted, with snapping on: the one
// under the pointer lands on the grid, the other keeps its place beside it,
// and neither changes its size.
TEST_F(KeptWork, CarriedTextsKeepTheirSizesAndPlaces)
{
    struct Case {
        const char* name;
        int32_t flags;
        bool paste;
        double step = 5;
    } cases[] = {
        {"drag, aspect kept by height", TextObject::LayoutAspectByHeight, false},
        {"drag, stretched", TextObject::LayoutStretch, false},
        {"drag, aspect kept by width", TextObject::LayoutAspectByWidth, false},
        {"paste, aspect kept by height", TextObject::LayoutAspectByHeight, true},
        {"drag on a fine grid", TextObject::LayoutStretch, false, 0.2},
        {"paste on a fine grid", TextObject::LayoutAspectByWidth, true, 0.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        snapTo(c.step);
        TextObject* a = text(12.3, 20.4, 7, c.flags);
        TextObject* b = text(61.7, 43.1, 2, c.flags);
        const double aw = a->W, ah = a->H, bw = b->W, bh = b->H, ax = a->X;
        const double apartX = b->X - a->X, apartY = b->Y - a->Y;
        click(middleOf(*a));
        click(middleOf(*b), Qt::ControlModifier);
        ASSERT_EQ(frame->GetSelectionCount(), 2);
        const QPoint from = middleOf(*a), to = from + QPoint(40, 17);
        if (c.paste) {
            key(Qt::Key_C, Qt::ControlModifier);
            QTest::mouseMove(view, from);
            later({[=, this] { QTest::mouseMove(view, to); },
                   [=, this] { QTest::mouseClick(view, Qt::LeftButton, {}, to); }});
            QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
            shelltest::settle();
            ASSERT_EQ(doc->GetObjectCount(), 5);
            // The copies, the topmost first.
            b = doc->GetObjectAt(3);
            a = doc->GetObjectAt(4);
        } else {
            drag(from, to);
        }
        EXPECT_NE(a->X, ax);
        EXPECT_NEAR(std::remainder(a->X, c.step), 0.0, 1e-9);
        // The text that leads lands on the grid point as the fields write it.
        EXPECT_EQ(a->X, std::round(a->X * 1e6) / 1e6);
        EXPECT_EQ(a->Y, std::round(a->Y * 1e6) / 1e6);
        EXPECT_NEAR(b->X - a->X, apartX, 1e-9);
        EXPECT_NEAR(b->Y - a->Y, apartY, 1e-9);
        EXPECT_EQ(a->W, aw);
        EXPECT_EQ(a->H, ah);
        EXPECT_EQ(b->W, bw);
        EXPECT_EQ(b->H, bh);
    }
}

// While two texts are carried with snapping on, their outlines show where
// they will land: each outline lies on the frame its text has once put down.
TEST_F(KeptWork, CarriedOutlinesShowWhereTheTextsLand)
{
    // Whether the picture shows a line through (or beside) the point that
    // was not there before.
    const auto drawnAt = [](const QImage& before, const QImage& during, CDoublePoint p) {
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                const int x = static_cast<int>(p.x) + dx, y = static_cast<int>(p.y) + dy;
                if (before.valid(x, y) && before.pixel(x, y) != during.pixel(x, y))
                    return true;
            }
        return false;
    };
    for (const bool paste : {false, true}) {
        SCOPED_TRACE(paste ? "paste" : "drag");
        start();
        snapTo(5);
        TextObject* a = text(12.3, 20.4, 7, TextObject::LayoutAspectByHeight);
        TextObject* b = text(61.7, 43.1, 4, TextObject::LayoutAspectByHeight);
        click(middleOf(*a));
        click(middleOf(*b), Qt::ControlModifier);
        ASSERT_EQ(frame->GetSelectionCount(), 2);
        const QPoint from = middleOf(*a), to = from + QPoint(40, 17);
        QImage before, during;
        const auto look = [&] { during = view->grab().toImage(); };
        if (paste) {
            key(Qt::Key_C, Qt::ControlModifier);
            QTest::mouseMove(view, from);
            before = view->grab().toImage();
            later({[=, this] { QTest::mouseMove(view, to); }, look,
                   [=, this] { QTest::mouseClick(view, Qt::LeftButton, {}, to); }});
            QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
            shelltest::settle();
            ASSERT_EQ(doc->GetObjectCount(), 5);
            b = doc->GetObjectAt(3);
            a = doc->GetObjectAt(4);
        } else {
            before = view->grab().toImage();
            later({[=, this] { QTest::mouseMove(view, from + (to - from) / 2); },
                   [=, this] { QTest::mouseMove(view, to); }, look,
                   [=, this] { QTest::mouseRelease(view, Qt::LeftButton, {}, to); }});
            QTest::mousePress(view, Qt::LeftButton, {}, from);
            shelltest::settle();
        }
        ASSERT_FALSE(during.isNull());
        ASSERT_EQ(during.size(), before.size());
        for (const TextObject* t : {a, b}) {
            const auto& c = t->frame.corners;
            for (size_t i = 0; i < 4; ++i) {
                const CDoublePoint mid((c[i].x + c[(i + 1) % 4].x) / 2, (c[i].y + c[(i + 1) % 4].y) / 2);
                EXPECT_TRUE(drawnAt(before, during, mid)) << (t == a ? "a" : "b") << " edge " << i;
            }
        }
    }
}

// A font chosen in the properties pane keeps the rotation centre the user
// moved, and the text stays in rotate mode to be turned about it.
TEST_F(KeptWork, FontChangeKeepsAMovedRotationCentre)
{
    std::ofstream(programDir + "/FONTS/Linesb.fnt", std::ios::binary) << shelltest::lineFont();
    start();
    TextObject* a = text(42.3, 37.7, 10, TextObject::LayoutStretch);
    click(middleOf(*a));
    clickRibbon(ids::ID_EDIT_BTN_ROTATE);
    const QPoint centre(a->frame.centre.x, a->frame.centre.y), placed = centre + QPoint(25, 12);
    drag(centre, placed);
    ASSERT_EQ(a->frame.customCentre, 1);
    const CDoublePoint world = a->frame.centreWorld;

    ASSERT_EQ(frame->PropertiesPaneControls()->FontCombo().FieldText(), "Lines.fnt");
    chooseFontBelow();

    auto* now = dynamic_cast<StdText*>(doc->GetObjectAt(1));
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->FontFileName(), "Linesb.fnt");
    EXPECT_NE(now->frame.mode, 0);
    EXPECT_EQ(now->frame.centreWorld.x, world.x);
    EXPECT_EQ(now->frame.centreWorld.y, world.y);
    EXPECT_NEAR(now->frame.centre.x, placed.x(), 1);
    EXPECT_NEAR(now->frame.centre.y, placed.y(), 1);
}

TEST_F(KeptWork, UndoAfterSaveIsAChangeToSave)
{
    struct Case {
        const char* name;
        std::function<void()> leave;
    } cases[] = {
        {"New", [this] { key(Qt::Key_N, Qt::ControlModifier); }},
        {"Exit", [this] { frame->close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        StdText* a = addText(40, 40);
        click(at(5, 5)); // the first click starts the undo history
        drag(middleOf(*a), middleOf(*a) + QPoint(30, 0));
        ASSERT_NE(a->X, 40.0);
        save(root + "/" + c.name + ".vrl5");
        key(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(doc->GetObjectAt(1)->X, 40.0);
        EXPECT_TRUE(doc->IsModified());
        hook.clear();
        hook.answerBoxes({platform::IDCANCEL});
        c.leave();
        const auto texts = hook.boxTexts();
        EXPECT_EQ(texts.size(), 1u);
        if (!texts.empty()) {
            EXPECT_NE(texts.front().find(L"Save changes"), std::wstring::npos);
        }
        EXPECT_TRUE(frame->isVisible());
        EXPECT_EQ(doc->GetObjectCount(), 2); // Cancel keeps the document
    }
}

TEST_F(KeptWork, BackgroundLoadedOrMovedIsAChangeToSave)
{
    struct Case {
        const char* name;
        bool moveAfterSave;
    } cases[] = {{"loaded", false}, {"moved by Set background origin", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        loadBackground();
        if (c.moveAfterSave) {
            save(root + "/holes.vrl5");
            clickRibbon(ids::ID_VIEW_BTN_RITBKGRNDORIGIN);
            click(at(12.3, 7.1));
            EXPECT_NEAR(background::Drawing(*app->View())->m_offsetX, -12.3, 1.0);
        }
        EXPECT_TRUE(closingAsks());
        EXPECT_TRUE(frame->isVisible());
    }
}

// A text saved (or snapshot) with its rotation handles shown comes back with
// its resize handles: a drag at a corner resizes it and turns nothing.
TEST_F(KeptWork, RotateModeIsClearedByOpenAndUndo)
{
    const std::string path = root + "/turning.vrl5";
    struct Case {
        const char* name;
        std::function<void()> readBack;
    } cases[] = {
        {"Open",
         [&path, this] {
             ASSERT_TRUE(doc->OnSaveDocument(path));
             hook.answerFileDialogs({path});
             key(Qt::Key_O, Qt::ControlModifier);
         }},
        {"Undo",
         [this] {
             clickRibbon(ids::ID_EDIT_BTN_ALIGNCENTERX); // a change after the snapshot
             key(Qt::Key_Z, Qt::ControlModifier);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        StdText* a = addText(40, 40);
        click(middleOf(*a));
        clickRibbon(ids::ID_EDIT_BTN_ROTATE);
        ASSERT_NE(a->frame.mode, 0);
        doc->SetModifiedFlag(true); // the snapshot holds the rotate mode
        c.readBack();
        TextObject& back = *doc->GetObjectAt(1);
        EXPECT_EQ(back.frame.mode, 0);
        click(middleOf(back));
        const CDoublePoint corner = back.frame.corners[2];
        const QPoint from(static_cast<int>(std::lround(corner.x)), static_cast<int>(std::lround(corner.y)));
        drag(from, from + QPoint(20, -10));
        EXPECT_EQ(doc->GetObjectAt(1)->angle, 0.0);
        EXPECT_GT(doc->GetObjectAt(1)->W, 30.0);
        doc->SetModifiedFlag(false);
    }
}

// A text turned by its rotation handles, or whose rotation centre is moved,
// with snapping on, stays around its centre: nothing goes to the grid.
TEST_F(KeptWork, TurningKeepsTheTextAroundItsCentre)
{
    struct Case {
        const char* name;
        bool corner; // else the centre handle
    } cases[] = {{"centre handle moved", false}, {"turned at a corner", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        snapTo(10);
        TextObject* a = text(42.3, 37.7, 10, TextObject::LayoutStretch);
        click(middleOf(*a));
        clickRibbon(ids::ID_EDIT_BTN_ROTATE);
        ASSERT_NE(a->frame.mode, 0);
        const double x = a->X, y = a->Y;
        const CDoublePoint middle = a->frame.GetCenter();
        const CDoublePoint from = c.corner ? a->frame.corners[2] : CDoublePoint(a->frame.centre.x, a->frame.centre.y);
        const QPoint p(static_cast<int>(std::lround(from.x)), static_cast<int>(std::lround(from.y)));
        drag(p, p + QPoint(c.corner ? 0 : 15, c.corner ? -25 : 9));
        if (!c.corner) {
            EXPECT_EQ(a->X, x);
            EXPECT_EQ(a->Y, y);
        } else {
            EXPECT_NE(a->angle, 0.0);
            const CDoublePoint now = a->frame.GetCenter();
            EXPECT_NEAR(now.x, middle.x, 1.5);
            EXPECT_NEAR(now.y, middle.y, 1.5);
        }
    }
}
