// What the user's entries in the panes and the ribbon do, typed and clicked
// with real Qt events in the running program: an angle turns a text about
// the middle of its frame (from the properties pane and from Align > Angle),
// the grid edits' arrows step the way they point, the spindle speed keeps
// its direction unless the user changes it, the workpiece's shape list shows
// the workpiece, and Create NC proposes the box of a round workpiece.
#include "RunningProgram.h"

#include "document/CTarnvik4View.h"
#include "model/CMMDisplay.h"
#include "model/StdText.h"
#include "model/TextMaterial.h"
#include "model/TrueTypeText.h"
#include "platform/CommandDispatcher.h"
#include "platform/qt/RibbonBar.h"
#include "shared/FuncMix.h"
#include "shared/LangText.h"
#include "shared/SettingsFile.h"
#include "shared/SettingsStore.h"
#include "shell/CFontCombo.h"
#include "shell/CMainFrame.h"
#include "shell/CPropertiesPane.h"
#include "shell/CTarnvik4App.h"
#include "shell/CViewWindow.h"
#include "shell/CommandIds.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QTimer>

#include <cmath>
#include <sys/stat.h>
#include <fstream>
#include <functional>


namespace {

class PaneEntry : public shelltest::RunningProgram {
protected:
    void SetUp() override
    {
        RunningProgram::SetUp();
        restart();
    }
    void restart()
    {
        start();
        prop = frame->PropertiesPane();
        cam = frame->CamParamPane();
    }

    // A text of 40 x 10 at (20, 30), in the stroke font or in a TrueType font.
    TextObject* addText(bool trueType, int32_t flags)
    {
        CFrasParams params;
        std::unique_ptr<TextObject> t;
        if (trueType) {
            EXPECT_FALSE(doc->TrueTypeFonts().empty());
            if (doc->TrueTypeFonts().empty())
                return nullptr;
            t = std::make_unique<TrueTypeText>(doc->TrueTypeFonts().front().get(), L"AB", doc->m_linesBezier,
                                               &params, flags, 3.0);
        } else {
            const CTextFont* font = doc->FindFontByFile("Lines.fnt");
            EXPECT_NE(font, nullptr);
            if (!font)
                return nullptr;
            t = std::make_unique<StdText>(*font, "AB", flags, &params, 3.0);
        }
        t->MoveTo(20, 30);
        t->SetSize(40, 10);
        TextObject* made = t.get();
        doc->AddObject(std::move(t));
        return made;
    }
    // Only these objects selected, the first current, the panes filled from it.
    void select(std::initializer_list<TextObject*> objects)
    {
        for (int i = 0; i < doc->GetObjectCount(); ++i)
            doc->GetObjectAt(i)->selected = 0;
        shelltest::markSelected(*app->View(), *frame, objects);
        TextObject* current = app->View()->m_currentObject;
        frame->UpdatePropertiesPane(current);
        frame->UpdateCamParamPane(current);
        frame->m_paneModified = 0;
    }
    // The pane's tab in front, as the user brings it there.
    void show(platform::ControlPanel* pane)
    {
        (pane == cam ? frame->CamParamDock() : frame->PropertiesDock())->raise();
        shelltest::settle();
    }
    // Selects the field's text and types over it.
    void type(platform::ControlPanel* pane, int id, const char* text)
    {
        show(pane);
        auto* edit = qobject_cast<QLineEdit*>(pane->control(id));
        ASSERT_NE(edit, nullptr);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QString::fromLatin1(text));
    }
    // Steps the drop-down list to the entry with the arrow keys.
    void choose(platform::ControlPanel* pane, int id, int index)
    {
        show(pane);
        auto* list = qobject_cast<QComboBox*>(pane->control(id));
        ASSERT_NE(list, nullptr);
        ASSERT_LT(index, list->count()) << "the list has no entry " << index;
        // A key that does not move the choice ends the stepping with the reason.
        for (int step = list->count(); step > 0 && list->currentIndex() != index; --step) {
            const int before = list->currentIndex();
            QTest::keyClick(list, before < index ? Qt::Key_Down : Qt::Key_Up);
            ASSERT_NE(list->currentIndex(), before) << "an arrow key left the list at entry " << before
                                                    << " on the way to " << index;
        }
        ASSERT_EQ(list->currentIndex(), index) << "the arrow keys did not reach entry " << index;
    }
    void apply(platform::ControlPanel* pane)
    {
        show(pane);
        frame->UpdatePaneButtons();
        auto* button = qobject_cast<QAbstractButton*>(pane->control(ids::IDC_APPLY));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // What Create NC's dialog proposes (part size X and Y, zero point X and
    // Y), read when it opens and then cancelled.
    struct Proposal {
        std::string x, y, zeroX, zeroY;
        bool operator==(const Proposal&) const = default;
    };
    Proposal proposal()
    {
        Proposal shown;
        bool dialogShown = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = dynamic_cast<platform::ControlDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            dialogShown = true;
            platform::ControlPanel& p = dialog->panel();
            shown = {p.GetItemText(1338), p.GetItemText(1339), p.GetItemText(1559), p.GetItemText(1560)};
            p.Click(1348); // Cancel
        });
        clickRibbon(ids::ID_NC_CREATENC);
        EXPECT_TRUE(dialogShown);
        return shown;
    }
    // The middle of the text's box from its own values: its reference point
    // (X, Y), its size and its angle (clockwise in the world's axes).
    static CDoublePoint boxCentre(const TextObject& t)
    {
        const double c = std::cos(t.angle), s = std::sin(t.angle);
        return CDoublePoint(t.X + t.W / 2 * c + t.H / 2 * s, t.Y - t.W / 2 * s + t.H / 2 * c);
    }

    platform::ControlPanel* prop = nullptr;
    platform::ControlPanel* cam = nullptr;
};

} // namespace

// A text that is not on an arc turns about the middle of its frame, whether
// the angle is typed in the properties pane or taken over from a reference.
TEST_F(PaneEntry, AngleKeepsTheFrameCentre)
{
    enum Mirror { None, InX, InY };
    struct Case {
        const char* name;
        bool trueType;
        int32_t flags;
        Mirror mirror;
        double startAngle;   // radians
        const char* typed;   // degrees clockwise into the pane; null: Align > Angle
        double referenceAngle; // radians, for Align > Angle
    };
    const Case cases[] = {
        {"stroke, typed 90", false, TextObject::LayoutStretch, None, 0.0, "90", 0},
        {"stroke mirrored in X, typed 30 from a turned text", false, TextObject::LayoutStretch, InX, 0.8, "30", 0},
        {"stroke box text, typed 200", false, TextObject::LayoutBox, None, 0.0, "200", 0},
        {"TrueType, typed 90", true, TextObject::LayoutStretch, None, 0.0, "90", 0},
        {"TrueType by height mirrored in Y, typed 315", true, TextObject::LayoutAspectByHeight, InY, 0.0, "315", 0},
        {"stroke aligned to 0.5 rad", false, TextObject::LayoutStretch, None, 0.0, nullptr, 0.5},
        {"TrueType mirrored in X aligned to 4 rad from 1 rad", true, TextObject::LayoutStretch, InX, 1.0, nullptr, 4.0},
        {"stroke aligned back to 0", false, TextObject::LayoutStretch, None, 2.0, nullptr, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextObject* t = addText(c.trueType, c.flags);
        ASSERT_NE(t, nullptr);
        t->mirrorX = c.mirror == InX;
        t->mirrorY = c.mirror == InY;
        t->ApplyAngle(c.startAngle);
        const CDoublePoint before = boxCentre(*t);
        double expected = 0;
        if (c.typed) {
            select({t});
            type(prop, 1016, c.typed);
            apply(prop);
            expected = FuncMix::CwDegToRad(std::atof(c.typed));
            // The position fields show where the text went, so the next Apply keeps it there.
            EXPECT_NEAR(std::atof(prop->GetItemText(1011).c_str()), t->X, 1e-4);
            EXPECT_NEAR(std::atof(prop->GetItemText(1012).c_str()), t->Y, 1e-4);
        } else {
            TextObject* reference = addText(false, TextObject::LayoutStretch);
            reference->MoveTo(100, 100);
            reference->ApplyAngle(c.referenceAngle);
            select({reference, t});
            clickRibbon(ids::ID_EDIT_BTN_ALIGNANGLE);
            expected = c.referenceAngle;
        }
        EXPECT_NEAR(t->angle, expected, 1e-9);
        const CDoublePoint after = boxCentre(*t);
        EXPECT_NEAR(after.x, before.x, 1e-7);
        EXPECT_NEAR(after.y, before.y, 1e-7);
    }
}

// An Apply of 0 (or -0) stores 0, never -0: the angle of a turned straight
// text, and a place typed as -0.
TEST_F(PaneEntry, AZeroIsStoredAsZero)
{
    struct Case {
        int field; // 1016 angle, 1011 X, 1012 Y
        const char* typed;
    };
    const Case cases[] = {{1016, "0"}, {1016, "-0"}, {1011, "-0"}, {1012, "-0"}};
    for (const bool trueType : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "field " << c.field << " typed " << c.typed
                                              << (trueType ? ", TrueType" : ", stroke"));
            TextObject* t = addText(trueType, TextObject::LayoutStretch);
            ASSERT_NE(t, nullptr);
            t->MoveTo(5, 7);
            t->ApplyAngle(FuncMix::CwDegToRad(90));
            select({t});
            type(prop, c.field, c.typed);
            apply(prop);
            const double stored = c.field == 1016 ? t->angle : c.field == 1011 ? t->X : t->Y;
            EXPECT_EQ(stored, 0.0);
            EXPECT_FALSE(std::signbit(stored));
            EXPECT_FALSE(std::signbit(t->frame.angle));
        }
    }
}

// The grid edits' arrows step the value the way they point, by the step that
// suits the value (1 above 1, then 0.1, 0.01, 0.001), also from a typed value.
TEST_F(PaneEntry, GridArrowsStepTheWayTheyPoint)
{
    struct Case {
        const char* typed;  // typed into the edit and confirmed with Enter
        const char* arrows; // clicked one after the other: u up, d down
        std::vector<const char*> shown; // the edit after each click
    };
    const Case cases[] = {
        {"1", "d", {"0.9"}},
        {"1", "u", {"2"}},
        {"0.3", "u", {"0.4"}},
        {"0.5", "uuu", {"0.6", "0.7", "0.8"}},
        {"5", "dud", {"4", "5", "4"}},
        {"0.5", "dd", {"0.4", "0.3"}},
        {"0.05", "ud", {"0.06", "0.05"}},
        {"0.005", "ud", {"0.006", "0.005"}},
        {"0.001", "d", {"1"}}, // nothing below 0.0001: back to 1
    };
    platform::RibbonBar& ribbon = *frame->RibbonBar();
    for (const auto& [id, step] : {std::pair<int, double*>{ids::ID_VIEW_SPIN_GRIDX, &theDisplay.gridX},
                                   std::pair<int, double*>{ids::ID_VIEW_SPIN_GRIDY, &theDisplay.gridY}}) {
        platform::RibbonElement* element = ribbon.FindByCommand(id).front();
        ribbon.SetActiveCategory(element->category);
        auto* edit = qobject_cast<QLineEdit*>(element->widget);
        ASSERT_NE(edit, nullptr);
        QToolButton* up = nullptr;
        QToolButton* down = nullptr;
        for (QToolButton* arrow : edit->parentWidget()->findChildren<QToolButton*>())
            (arrow->arrowType() == Qt::UpArrow ? up : down) = arrow;
        ASSERT_TRUE(up && down);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.typed) + " " + c.arrows);
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(edit, QString::fromLatin1(c.typed));
            QTest::keyClick(edit, Qt::Key_Return);
            EXPECT_DOUBLE_EQ(*step, std::atof(c.typed));
            for (size_t i = 0; c.arrows[i]; ++i) {
                QTest::mouseClick(c.arrows[i] == 'u' ? up : down, Qt::LeftButton);
                EXPECT_EQ(edit->text().toStdString(), c.shown[i]) << "click " << i;
                EXPECT_NEAR(*step, std::atof(c.shown[i]), 1e-9) << "click " << i;
            }
        }
    }
}

// The speed field shows the speed without its sign and the rotation list its
// direction: the typed speed or its negation with the stored direction shown
// changes nothing; another direction or another size is stored.
TEST_F(PaneEntry, SpindleSpeedAndItsDirection)
{
    TextObject* t = addText(false, TextObject::LayoutStretch);
    ASSERT_NE(t, nullptr);
    struct Case {
        double stored;
        const char* typed;
        int rotation; // 0 clockwise, 1 counter-clockwise
        double expected;
        bool changed;
    };
    const Case cases[] = {
        {2000, "-2000", 0, 2000, false},  // the negation, direction as stored
        {-2000, "-2000", 1, -2000, false}, // the same, counter-clockwise
        {-2000, "2000", 1, -2000, false},  // what the pane shows
        {-2000, "2000", 0, 2000, true},    // the other direction
        {2000, "2000", 1, -2000, true},
        {2000, "-5", 0, -5, true},         // a typed minus with the first direction stays negative
        {2000, "-5", 1, 5, true},          // and turns positive with the second
        {2000, "0", 1, 0, true},           // a standing spindle is +0 whatever the direction
        {0, "0", 0, 0, false},
        {0, "0", 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " " + std::to_string(c.rotation) + " on " + std::to_string(c.stored));
        t->params.Speed = c.stored;
        const double kUntouched = 12345;
        doc->m_defaultParams.Speed = kUntouched;
        select({t});
        type(cam, 1009, c.typed);
        choose(cam, 1114, c.rotation);
        apply(cam);
        EXPECT_EQ(t->params.Speed, c.expected);
        EXPECT_FALSE(std::signbit(t->params.Speed) && t->params.Speed == 0);
        EXPECT_EQ(doc->m_defaultParams.Speed, c.changed ? c.expected : kUntouched);
    }
}

// After a circle was chosen once, a document with a rectangular plate shows
// "Rectangle" in the list, also after a change to Swedish; the stored
// choice still makes the next new document round.
TEST_F(PaneEntry, ShapeListShowsTheWorkpiecesShape)
{
    const std::string plate = root + "/plate.vrl5";
    ASSERT_TRUE(doc->OnSaveDocument(plate));
    select({doc->GetObjectAt(0)});
    choose(prop, 1093, 1);
    int stored = -1;
    ASSERT_TRUE(ReadSettingInt(1, "IDC_PROPPANE_COMBO_MATERIAL_TYPE", &stored));
    ASSERT_EQ(stored, 1);

    ASSERT_TRUE(doc->OpenDocumentFile(plate));
    auto* material = dynamic_cast<TextMaterial*>(doc->GetObjectAt(0));
    ASSERT_NE(material, nullptr);
    ASSERT_EQ(material->shape, TextMaterial::ShapeRectangle);
    // The mouse over the view makes the workpiece current when nothing is.
    CViewWindow* view = frame->ViewWindow();
    QTest::mouseMove(view, QPoint(view->width() / 2, view->height() / 3));
    QTest::mouseMove(view, QPoint(view->width() / 2 + 5, view->height() / 3));
    ASSERT_EQ(app->View()->m_currentObject, material);
    EXPECT_EQ(prop->GetCurSel(1093), 0);
    EXPECT_EQ(prop->GetItemText(1093), "Rectangle");
    doc->ApplyLanguage("SVE", "ENG", nullptr);
    EXPECT_EQ(prop->GetCurSel(1093), 0);
    EXPECT_EQ(prop->GetItemText(1093), "Rektangel");

    doc->OnNewDocument();
    material = dynamic_cast<TextMaterial*>(doc->GetObjectAt(0));
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->shape, TextMaterial::ShapeCircle);
}

// The shape chosen in the list makes the next new document's workpiece also
// when the store keeps nothing (its file has no write bit).
TEST_F(PaneEntry, TheChosenShapeHoldsForNewDocumentsWhenTheStoreKeepsNothing)
{
    std::string file;
    ASSERT_TRUE(shared::SettingsFilePath(1, file));
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    select({doc->GetObjectAt(0)});
    choose(prop, 1093, 1);
    int stored = -1;
    EXPECT_FALSE(ReadSettingInt(1, "IDC_PROPPANE_COMBO_MATERIAL_TYPE", &stored));
    doc->OnNewDocument();
    auto* material = dynamic_cast<TextMaterial*>(doc->GetObjectAt(0));
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->shape, TextMaterial::ShapeCircle);
    ::chmod(file.c_str(), 0644);
}

// A round workpiece's box is its diameter both ways: Create NC proposes it
// as the part size, with the zero point at the corner of that box.
TEST_F(PaneEntry, CreateNcProposesTheBoxOfARoundWorkpiece)
{
    ASSERT_NE(addText(false, TextObject::LayoutStretch), nullptr);
    select({doc->GetObjectAt(0)});
    choose(prop, 1093, 1);
    select({doc->GetObjectAt(0)});
    type(prop, 1014, "60");
    apply(prop);
    ASSERT_EQ(doc->GetObjectAt(0)->W, 60);

    EXPECT_EQ(proposal(), (Proposal{"60", "60", "30", "30"}));
}

// Create NC proposes the workpiece as it is when the dialog opens: the plate
// of a document just opened, the rectangle that an Undo brought back.
TEST_F(PaneEntry, CreateNcProposesTheWorkpieceAsItIsNow)
{
    const std::string plate = root + "/plate.vrl5";
    struct Case {
        const char* name;
        std::function<void()> arrange;
        Proposal expected;
    } cases[] = {
        {"Open",
         [&] {
             doc->GetObjectAt(0)->MoveTo(10, 20);
             doc->GetObjectAt(0)->SetSize(100, 50);
             addText(false, TextObject::LayoutStretch);
             ASSERT_TRUE(doc->OnSaveDocument(plate));
             restart(); // a new run: the remembered box is the default one
             hook.answerFileDialogs({plate});
             QTest::keyClick(view, Qt::Key_O, Qt::ControlModifier);
             ASSERT_EQ(doc->GetObjectAt(0)->W, 100);
         },
         {"100", "50", "-10", "-20"}},
        {"Undo",
         [&] {
             addText(false, TextObject::LayoutStretch);
             QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(3, view->height() - 3)); // the undo history starts
             select({doc->GetObjectAt(0)});
             choose(prop, 1093, 1); // a circle
             ASSERT_EQ(doc->GetObjectAt(0)->H, doc->GetObjectAt(0)->W);
             QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
             ASSERT_EQ(doc->GetObjectAt(0)->H, 200);
         },
         {"300", "200", "0", "0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        c.arrange();
        EXPECT_EQ(proposal(), c.expected);
    }
}

// A font chosen in the properties pane keeps the text where it is, off the
// grid with snapping on too, at its size.
TEST_F(PaneEntry, FontChangeKeepsThePlace)
{
    std::ofstream(programDir + "/FONTS/Linesb.fnt", std::ios::binary) << shelltest::lineFont();
    const struct {
        int32_t flags;
        double x, y;
    } cases[] = {{TextObject::LayoutStretch, 12.3, 7.7}, {TextObject::LayoutAspectByHeight, 31.7, 22.9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        restart();
        doc->m_gridSnap = 1;
        theDisplay.snap = 1;
        TextObject* t = addText(false, c.flags);
        t->MoveTo(c.x, c.y);
        doc->UpdateAllObjects();
        const double w = t->W, h = t->H;
        select({t});
        ASSERT_EQ(frame->PropertiesPaneControls()->FontCombo().FieldText(), "Lines.fnt");
        chooseFontBelow();
        auto* now = dynamic_cast<StdText*>(doc->GetObjectAt(1));
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now->FontFileName(), "Linesb.fnt");
        EXPECT_EQ(now->X, c.x);
        EXPECT_EQ(now->Y, c.y);
        EXPECT_EQ(now->W, w);
        EXPECT_EQ(now->H, h);
    }
}

// One Apply is one step of the history, however many fields it takes and on
// whatever object: a single Ctrl+Z brings back every field it changed.
TEST_F(PaneEntry, OneCtrlZTakesBackOneApply)
{
    struct Case {
        const char* name;
        bool trueType;
        bool onArc;
    };
    const Case cases[] = {
        {"straight stroke text", false, false},
        {"stroke text on an arc", false, true},
        {"TrueType text on an arc", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextObject* t = addText(c.trueType, TextObject::LayoutStretch);
        ASSERT_NE(t, nullptr);
        if (c.onArc) {
            t->onArc = 1;
            t->frame.isArc = 1;
            t->SetArcGeometry(60, 60, 40, 8, 2.5, 0.6, 30);
        }
        doc->m_undoRecording = true;
        select({t});
        doc->SetModifiedFlag(true);
        const int count = doc->m_undoCount;
        const int index = doc->GetObjectCount() - 1;
        const double x = t->X, y = t->Y;
        type(prop, 1011, "70");
        type(prop, 1012, "80");
        apply(prop);
        t = doc->GetObjectAt(index);
        EXPECT_NEAR(t->X, 70.0, 1e-9);
        EXPECT_NEAR(t->Y, 80.0, 1e-9);
        EXPECT_EQ(doc->m_undoCount, count + 1);
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        shelltest::settle();
        t = doc->GetObjectAt(index);
        EXPECT_DOUBLE_EQ(t->X, x);
        EXPECT_DOUBLE_EQ(t->Y, y);
        EXPECT_EQ(doc->m_undoCount, count);
    }
}
