// The two panes on the right always speak of the view's current object:
// after every command that changes it or the selection they show it with
// the fields it allows, the ribbon follows at once, and Apply changes that
// object and no other. Driven by real mouse and key events on the running
// program's main window.
#include "RunningProgram.h"

#include "document/BackgroundDrawing.h"

#include "document/CTarnvik4View.h"
#include "document/FavoritesStore.h"
#include "model/TrueTypeText.h"
#include "platform/Archive.h"
#include "platform/CNumber.h"
#include "platform/CommandDispatcher.h"
#include "platform/qt/RibbonBar.h"
#include "shared/FuncMix.h"
#include "shell/CFontCombo.h"
#include "shell/CPropertiesPane.h"
#include "shell/CWizPageTxtAndFnt.h"
#include "shell/CWizardSheet.h"
#include "shell/CommandIds.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>

using shelltest::RunningProgram;
using shelltest::later;

namespace {

// The panes' fields that a text not on an arc, stretched to its box, lets
// the user change; the workpiece's (a rectangle); the CAM pane's.
constexpr int kTextFields[] = {1021, 1010, 1011, 1012, 1014, 1015, 1016, 1018, 1019, 1020, 1135, 1136, 1191};
constexpr int kWorkpieceFields[] = {1093, 1011, 1012, 1014, 1015};
constexpr int kCamFields[] = {1089, 1005, 1006, 1007, 1008, 1009, 1010, 1114};
// The view's command that sets the letter spacing from the tool diameter.
constexpr int kCopyDiameterToSpacing = 32813;

struct Box {
    double x, y, w, h;
};

class CurrentObject : public RunningProgram {
public:
    void TearDown() override
    {
        CWizardSheet::Script() = nullptr;
        RunningProgram::TearDown();
    }

    platform::ScriptedMessageHook& messages() { return hook; }
    const std::string& sandbox() const { return root; }

    // The program with three texts that differ in place and feed.
    void begin()
    {
        start();
        prop = frame->PropertiesPane();
        cam = frame->CamParamPane();
        a = addFeed(10, 20, 111);
        b = addFeed(10, 60, 222);
        c = addFeed(60, 40, 333);
        view->InvalidateAll();
        shelltest::settle();
    }
    StdText* addFeed(double x, double y, double feed)
    {
        CFrasParams params;
        params.FeedXY = feed;
        return addText(x, y, params);
    }
    QPoint at(double x, double y) const
    {
        return QPoint(static_cast<int>(theDisplay.ToDeviceX(x)), static_cast<int>(theDisplay.ToDeviceY(y)));
    }
    // The middle of a text's frame on the screen, its layout made at the
    // present mapping first (as the view makes it before it asks the frame).
    static QPoint middleOf(TextObject& t)
    {
        t.SettleLayout();
        const CDoublePoint m = t.frame.GetCenter();
        return QPoint(static_cast<int>(m.x), static_cast<int>(m.y));
    }
    // A click on the middle of a text; the release reaches the loop the press runs.
    void click(TextObject& t, Qt::KeyboardModifiers modifiers = {})
    {
        const QPoint p = middleOf(t);
        ASSERT_TRUE(view->rect().contains(p));
        later({[=, this] { QTest::mouseRelease(view, Qt::LeftButton, modifiers, p); }});
        QTest::mousePress(view, Qt::LeftButton, modifiers, p);
        shelltest::settle();
    }
    // Ctrl+click: A and B selected, A current, the fields but X and Y greyed.
    void selectTwo()
    {
        click(*a);
        click(*b, Qt::ControlModifier);
        ASSERT_EQ(app->View()->m_currentObject, a);
        ASSERT_EQ(frame->GetSelectionCount(), 2);
        ASSERT_FALSE(prop->IsItemEnabled(1015));
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(view, k, modifiers);
        shelltest::settle();
    }
    TextObject* last() const { return doc->GetObjectAt(doc->GetObjectCount() - 1); }
    static double number(const platform::ControlPanel* pane, int id)
    {
        return platform::cParseDouble(pane->GetItemText(id), nullptr);
    }
    void type(platform::ControlPanel* pane, int id, const char* text)
    {
        auto* edit = qobject_cast<QLineEdit*>(pane->control(id));
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        shelltest::settle();
    }
    bool buttonsLit()
    {
        shelltest::settle();
        return prop->IsItemEnabled(ids::IDC_APPLY) || prop->IsItemEnabled(ids::IDC_CANCEL_CHANGES)
               || cam->IsItemEnabled(ids::IDC_APPLY) || cam->IsItemEnabled(ids::IDC_CANCEL_CHANGES);
    }
    bool rotateEnabled()
    {
        return frame->RibbonBar()->FindByCommand(ids::ID_EDIT_BTN_ROTATE).front()->widget->isEnabled();
    }

    // Both panes show the object with exactly the fields it allows enabled.
    void expectShown(const TextObject& o)
    {
        EXPECT_NEAR(number(prop, 1011), o.X, 1e-4);
        EXPECT_NEAR(number(prop, 1012), o.Y, 1e-4);
        EXPECT_NEAR(number(prop, 1015), o.H, 1e-4);
        EXPECT_NEAR(number(cam, 1007), o.params.FeedXY, 1e-3);
        const bool text = o.kind != TextObject::KindMaterial;
        for (int id : text ? std::vector<int>(std::begin(kTextFields), std::end(kTextFields))
                           : std::vector<int>(std::begin(kWorkpieceFields), std::end(kWorkpieceFields)))
            EXPECT_TRUE(prop->IsItemEnabled(id)) << "properties field " << id;
        for (int id : kCamFields)
            EXPECT_TRUE(cam->IsItemEnabled(id)) << "CAM field " << id;
        EXPECT_FALSE(buttonsLit()); // nothing edited yet
        EXPECT_EQ(rotateEnabled(), text);
    }

    // Clicks the ribbon's element as a user does, its tab in front.
    void ribbon(int id)
    {
        platform::RibbonBar& bar = *frame->RibbonBar();
        platform::RibbonElement* element = bar.FindByCommand(id).front();
        bar.SetActiveCategory(element->category);
        ASSERT_TRUE(element->widget->isEnabled()) << id;
        QTest::mouseClick(element->widget, Qt::LeftButton);
        shelltest::settle();
    }
    // A press on the text's middle, moves, and the release at the end.
    void drag(TextObject& t, QPoint by)
    {
        const QPoint p = middleOf(t);
        later({[=, this] { QTest::mouseMove(view, p + by / 2); }, [=, this] { QTest::mouseMove(view, p + by); },
               [=, this] { QTest::mouseRelease(view, Qt::LeftButton, {}, p + by); }});
        QTest::mousePress(view, Qt::LeftButton, {}, p);
        shelltest::settle();
    }

    // Every field of both panes shows the object's own value.
    void expectPanesShow(const TextObject& o)
    {
        struct Field {
            platform::ControlPanel* pane;
            int id;
            double value;
        };
        const bool text = o.IsText();
        std::vector<Field> fields = {{prop, 1011, o.X}, {prop, 1012, o.Y}, {prop, 1014, o.W}, {prop, 1015, o.H}};
        if (text) {
            fields.push_back({prop, 1016, FuncMix::CwRadToDeg(o.angle)});
            fields.push_back({prop, 1018, o.params.CharSpace});
            EXPECT_EQ(prop->GetItemText(1021), o.GetText());
        }
        const CFrasParams& p = o.params;
        for (const auto& [id, value] : {std::pair{1089, double(p.ToolNr)}, std::pair{1005, p.DepthZ},
                                        std::pair{1006, p.FastHeightZ}, std::pair{1007, p.FeedXY},
                                        std::pair{1008, p.FeedZ}, std::pair{1009, std::fabs(p.Speed)},
                                        std::pair{1010, p.ToolDia}})
            fields.push_back({cam, id, value});
        for (const Field& f : fields)
            EXPECT_NEAR(number(f.pane, f.id), f.value, f.pane == cam ? 1e-3 : 1e-4) << "field " << f.id;
        EXPECT_EQ(cam->GetCurSel(1114), p.Speed < 0 ? 1 : 0);
    }

    struct Values {
        double x, y, w, h, angle;
        CFrasParams params;
        bool operator==(const Values&) const = default;
    };
    static Values valuesOf(const TextObject& o) { return {o.X, o.Y, o.W, o.H, o.angle, o.params}; }

    std::vector<Box> boxes() const
    {
        std::vector<Box> all;
        for (int i = 0; i < doc->GetObjectCount(); ++i) {
            const TextObject* o = doc->GetObjectAt(i);
            all.push_back(Box{o->X, o->Y, o->W, o->H});
        }
        return all;
    }

    platform::ControlPanel* prop = nullptr;
    platform::ControlPanel* cam = nullptr;
    StdText* a = nullptr;
    StdText* b = nullptr;
    StdText* c = nullptr;
};

struct Command {
    const char* name;
    std::function<void(CurrentObject&)> arrange;
    std::function<void(CurrentObject&)> run;
    // The object that is current afterwards.
    std::function<TextObject*(CurrentObject&)> current;
};

// The program started afresh, the command set up and run.
void play(CurrentObject& t, const Command& command)
{
    t.begin();
    command.arrange(t);
    command.run(t);
}

// The new-text pane's wizard button clicked and the wizard finished as a
// user does: "BA" in the stroke font Lines.fnt, Next, Finish.
void finishWizardFrom(CurrentObject& t, int button)
{
    CWizardSheet::Script() = [](CWizardSheet& sheet) {
        shelltest::handlePendingEvents();
        if (auto* page = dynamic_cast<CWizPageTxtAndFnt*>(sheet.currentPage())) {
            page->Panel().Type(1088, "BA");
            page->m_ComboSpecial->SelectFont("Lines.fnt");
            page->OnSelchangeComboSpecial();
            shelltest::handlePendingEvents();
            sheet.PressNext();
            shelltest::handlePendingEvents();
            sheet.PressFinish();
        }
        if (sheet.isVisible())
            sheet.reject();
    };
    QTest::mouseClick(t.frame->NewTextPane()->control(button), Qt::LeftButton);
    shelltest::settle();
}

// The commands that change the current object, the selection or the
// objects; saved is the file that Open reads.
std::vector<Command> everyCommand(const std::string& saved)
{
    return {
        {"paste of a copy",
         [](CurrentObject& t) {
             t.click(*t.a);
             t.key(Qt::Key_C, Qt::ControlModifier);
             t.click(*t.b);
         },
         [](CurrentObject& t) {
             const QPoint drop = t.at(70, 75);
             QTest::mouseMove(t.view, drop);
             later({[&t, drop] { QTest::mouseMove(t.view, drop + QPoint(8, 4)); },
                    [&t, drop] { QTest::mouseClick(t.view, Qt::LeftButton, {}, drop + QPoint(8, 4)); }});
             t.key(Qt::Key_V, Qt::ControlModifier);
         },
         [](CurrentObject& t) { return t.last(); }},
        {"cut", [](CurrentObject& t) { t.selectTwo(); },
         [](CurrentObject& t) { t.key(Qt::Key_X, Qt::ControlModifier); }, [](CurrentObject& t) { return t.c; }},
        {"delete", [](CurrentObject& t) { t.selectTwo(); }, [](CurrentObject& t) { t.key(Qt::Key_Delete); },
         [](CurrentObject& t) { return t.c; }},
        {"favourite insert",
         [](CurrentObject& t) {
             StdText favourite(*t.doc->FindFontByFile("Lines.fnt"), "BA", &t.doc->m_defaultParams);
             favourite.params.FeedXY = 444;
             favourite.MoveTo(70, 10);
             favourite.SetSize(20, 8);
             AddFavorite(&favourite);
             t.app->View()->m_favouritesCount = GetFavoriteCount();
             t.selectTwo();
         },
         [](CurrentObject& t) {
             shelltest::pressOkOfTheNextDialog();
             ASSERT_TRUE(t.frame->RibbonBar()->Press(ids::ID_ADD_BTN_SPEEDTXT));
             shelltest::settle();
         },
         [](CurrentObject& t) { return t.last(); }},
        {"finished wizard", [](CurrentObject& t) { t.selectTwo(); },
         [](CurrentObject& t) { finishWizardFrom(t, 1007); },
         [](CurrentObject& t) { return t.last(); }},
        {"New", [](CurrentObject& t) { t.selectTwo(); },
         [](CurrentObject& t) {
             t.messages().answerBoxes({platform::IDNO});
             t.key(Qt::Key_N, Qt::ControlModifier);
         },
         [](CurrentObject& t) { return t.doc->GetObjectAt(0); }},
        {"Open",
         [saved](CurrentObject& t) {
             ASSERT_TRUE(t.doc->OnSaveDocument(saved));
             t.selectTwo();
         },
         [saved](CurrentObject& t) {
             t.messages().answerBoxes({platform::IDNO});
             t.messages().answerFileDialogs({saved});
             t.key(Qt::Key_O, Qt::ControlModifier);
         },
         [](CurrentObject& t) { return t.doc->GetObjectAt(0); }},
        {"Undo",
         [](CurrentObject& t) {
             t.selectTwo();
             ASSERT_TRUE(t.frame->RibbonBar()->Press(ids::ID_EDIT_BTN_ALIGNCENTERX));
         },
         [](CurrentObject& t) { t.key(Qt::Key_Z, Qt::ControlModifier); },
         [](CurrentObject& t) { return t.doc->GetObjectAt(0); }},
        {"click that ends a selection of two", [](CurrentObject& t) { t.selectTwo(); },
         [](CurrentObject& t) { t.click(*t.b); }, [](CurrentObject& t) { return t.b; }},
        {"Esc that ends a selection of two", [](CurrentObject& t) { t.selectTwo(); },
         [](CurrentObject& t) { t.key(Qt::Key_Escape); }, [](CurrentObject& t) { return t.doc->GetObjectAt(0); }},
    };
}

TEST_F(CurrentObject, EveryCommandShowsTheNewCurrentObjectAndApplyChangesOnlyIt)
{
    for (const Command& command : everyCommand(root + "/three.vrl5")) {
        SCOPED_TRACE(command.name);
        play(*this, command);
        TextObject* o = command.current(*this);
        ASSERT_NE(o, nullptr);
        ASSERT_EQ(app->View()->m_currentObject, o);
        expectShown(*o);

        // Only the height typed: Apply changes the height of that object alone.
        const std::vector<Box> before = boxes();
        type(prop, 1015, "17");
        QTest::mouseClick(prop->control(ids::IDC_APPLY), Qt::LeftButton);
        const std::vector<Box> after = boxes();
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i) {
            SCOPED_TRACE(i);
            if (doc->GetObjectAt(static_cast<int>(i)) == o) {
                EXPECT_NEAR(after[i].x, before[i].x, 1e-4);
                EXPECT_NEAR(after[i].y, before[i].y, 1e-4);
                EXPECT_NEAR(after[i].w, before[i].w, 1e-4);
                EXPECT_EQ(after[i].h, 17);
            } else {
                EXPECT_EQ(after[i].x, before[i].x);
                EXPECT_EQ(after[i].y, before[i].y);
                EXPECT_EQ(after[i].w, before[i].w);
                EXPECT_EQ(after[i].h, before[i].h);
            }
        }
    }
}

// After every command that changes the selection or the objects, a click
// on a text leaves it the only selected object, a Ctrl+click adds one more
// and a click on that one leaves it alone: what the program keeps of the
// selection between clicks follows every way it changes.
TEST_F(CurrentObject, AfterEveryCommandAClickSelectsTheClickedTextAlone)
{
    for (const Command& command : everyCommand(root + "/three.vrl5")) {
        SCOPED_TRACE(command.name);
        play(*this, command);
        // The texts that are there (a text of its own where none or one is).
        for (double y : {150.0, 110.0})
            if (doc->GetObjectCount() < 3)
                addText(200, y);
        view->InvalidateAll();
        shelltest::settle();
        TextObject* d = last();
        TextObject* e = doc->GetObjectAt(1);
        auto expectSelected = [this](std::vector<const TextObject*> expected) {
            std::vector<const TextObject*> flagged;
            for (int i = 0; i < doc->GetObjectCount(); ++i)
                if (doc->GetObjectAt(i)->selected)
                    flagged.push_back(doc->GetObjectAt(i));
            EXPECT_EQ(flagged, expected);
            EXPECT_EQ(frame->GetSelectionCount(), static_cast<int>(expected.size()));
        };
        click(*d);
        EXPECT_EQ(app->View()->m_currentObject, d);
        expectSelected({d});
        click(*e, Qt::ControlModifier);
        EXPECT_EQ(app->View()->m_currentObject, d);
        expectSelected({e, d}); // in array order
        click(*e);
        EXPECT_EQ(app->View()->m_currentObject, e);
        expectSelected({e});
        EXPECT_EQ(d->groupSelected, 0);
    }
}

// The three scale controls are there exactly while a text is current, and
// Value shows the width of that text once the width is the chosen measure:
// after every way a text or the workpiece becomes current.
TEST_F(CurrentObject, ScaleControlsFollowTheCurrentText)
{
    constexpr int kScaleControls[] = {ids::ID_EDIT_COMBO_SCALE_TXT, ids::ID_EDIT_EDIT_SCALEVALUE,
                                      ids::ID_EDIT_BTN_SCALE};
    std::vector<Command> rows = everyCommand(root + "/three.vrl5");
    rows.push_back({"click", [](CurrentObject&) {}, [](CurrentObject& t) { t.click(*t.b); },
                    [](CurrentObject& t) { return t.b; }});
    rows.push_back({"Ctrl+click that adds a text", [](CurrentObject& t) { t.click(*t.a); },
                    [](CurrentObject& t) { t.click(*t.b, Qt::ControlModifier); },
                    [](CurrentObject& t) { return t.a; }});
    rows.push_back({"click on the workpiece", [](CurrentObject&) {},
                    [](CurrentObject& t) {
                        const QPoint p = t.at(150, 150);
                        later({[&t, p] { QTest::mouseRelease(t.view, Qt::LeftButton, {}, p); }});
                        QTest::mousePress(t.view, Qt::LeftButton, {}, p);
                        shelltest::settle();
                    },
                    [](CurrentObject& t) { return t.doc->GetObjectAt(0); }});
    for (const Command& row : rows) {
        SCOPED_TRACE(row.name);
        begin();
        // Widths of their own, so that a Value left from another text shows.
        for (const auto& [o, width] : {std::pair{a, 31.5}, std::pair{b, 42.25}, std::pair{c, 53.125}})
            o->SetSize(width, o->H);
        view->InvalidateAll();
        click(*c);
        platform::RibbonBar& bar = *frame->RibbonBar();
        auto* measure = qobject_cast<QComboBox*>(bar.FindByCommand(ids::ID_EDIT_COMBO_SCALE_TXT).front()->widget);
        ASSERT_NE(measure, nullptr);
        bar.SetActiveCategory(bar.FindByCommand(ids::ID_EDIT_COMBO_SCALE_TXT).front()->category);
        ASSERT_TRUE(measure->isEnabled());
        measure->setFocus();
        for (int i = 0; i < 3 && measure->currentIndex() < 1; ++i)
            QTest::keyClick(measure, Qt::Key_Down); // "Scale to a new width"
        ASSERT_EQ(app->View()->m_scaleMode, 1);
        EXPECT_NEAR(platform::cParseDouble(bar.GetEditText(ids::ID_EDIT_EDIT_SCALEVALUE), nullptr), c->W, 5e-4);

        row.arrange(*this);
        row.run(*this);
        shelltest::settle();
        TextObject* o = row.current(*this);
        ASSERT_EQ(app->View()->m_currentObject, o);
        for (int id : kScaleControls)
            EXPECT_EQ(bar.FindByCommand(id).front()->widget->isEnabled(), o->IsText()) << "control " << id;
        if (o->IsText()) {
            EXPECT_NEAR(platform::cParseDouble(bar.GetEditText(ids::ID_EDIT_EDIT_SCALEVALUE), nullptr), o->W, 5e-4);
        }
    }
}

// A click finds a text where it is now: after it was moved through the
// pane, after a wheel step and after a text above it went.
TEST_F(CurrentObject, AClickFindsTheTextWhereItIsNow)
{
    begin();
    click(*a);
    const QPoint before = at(a->X + 2, a->Y + 2);
    type(prop, 1011, "150");
    QTest::mouseClick(prop->control(ids::IDC_APPLY), Qt::LeftButton);
    ASSERT_EQ(a->X, 150);
    click(*b);
    click(*a);
    EXPECT_EQ(app->View()->m_currentObject, a);
    // Where it was there is the workpiece.
    later({[=, this] { QTest::mouseRelease(view, Qt::LeftButton, {}, before); }});
    QTest::mousePress(view, Qt::LeftButton, {}, before);
    shelltest::settle();
    EXPECT_EQ(app->View()->m_currentObject, doc->GetObjectAt(0));

    const QPoint p = at(c->X + 5, c->Y + 5);
    QTest::mouseMove(view, p);
    QWheelEvent wheel(p, view->mapToGlobal(p), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
    click(*c);
    EXPECT_EQ(app->View()->m_currentObject, c);
    EXPECT_EQ(a->selected + b->selected + c->selected, 1);

    // A copy of C pasted over it, then deleted: the click finds C again.
    addText(c->X, c->Y);
    click(*last());
    ASSERT_NE(last(), c);
    EXPECT_EQ(app->View()->m_currentObject, last());
    key(Qt::Key_Delete);
    click(*c);
    EXPECT_EQ(app->View()->m_currentObject, c);
}

// A command that can run while one text is current: how it is set up and run
// with the user's mouse and keys. id: the ribbon command it is, 0 for the
// view's mouse and keys and the panes' own controls.
struct Change {
    const char* name;
    int id;
    std::function<void(CurrentObject&)> arrange;
    std::function<void(CurrentObject&)> run;
};

// The ribbon's commands that change no object's values, each with its reason.
const std::set<int> kChangeNoObject = {
    ids::ID_EDIT_COPY, ids::ID_EDIT_BTN_ALIGNINFO,                       // copy, help
    ids::ID_VIEW_BTN_ZOOMFIT, ids::ID_VIEW_BTN_ZOOMOUT, ids::ID_VIEW_BTN_ZOOMIN, // the mapping only
    ids::ID_VIEW_CHK_OUTLINE, ids::ID_VIEW_SPIN_GRIDX, ids::ID_VIEW_SPIN_GRIDY, ids::ID_VIEW_CHK_GRIDSNAP,
    ids::ID_VIEW_CHK_GRIDSHOW, ids::ID_VIEW_CHK_SHOW_PROPPANE, ids::ID_VIEW_CHK_SHOW_CAMPARAM,
    ids::ID_VIEW_CHK_SHOW_ADDNEWTXT, ids::ID_VIEW_CHK_DEFWINPOS,  // how the window looks
    ids::ID_VIEW_BTN_RITBKGRND, ids::ID_VIEW_BTN_RITBKGRNDORIGIN, ids::ID_VIEW_CHK_SHOW_BKGRND, // the background
    ids::ID_NC_CREATENC, ids::ID_EXPORT_BTN_SAVERIT, ids::ID_EXPORT_BTN_SAVEDXF, // files made from the objects
    ids::ID_FILE_SAVE, ids::ID_FILE_SAVE_AS, ids::ID_FILE_PRINT_DIRECT, ids::ID_APP_EXIT, ids::ID_APP_ABOUT,
    ids::ID_SETTINGS_BTN, ids::ID_ADD_BTN_CREATE_SPEEDTXT,
    ids::ID_EDIT_COMBO_SCALE_TXT, ids::ID_EDIT_EDIT_SCALEVALUE, // read by the Scale button
    // A new or another document, a favourite inserted: the table of the current object has them.
    ids::ID_FILE_NEW, ids::ID_FILE_OPEN, ids::ID_ADD_BTN_SPEEDTXT,
};

// Every command of the ribbon and the panes that changes objects, each with
// what makes it ready (one text current, or two texts selected).
std::vector<Change> everyChange()
{
    auto alone = [](CurrentObject& t) { t.click(*t.a); };
    auto withTarget = [](CurrentObject& t) { t.selectTwo(); };
    auto ribbonRun = [](int id) { return [id](CurrentObject& t) { t.ribbon(id); }; };
    auto command = [&](const char* name, int id, std::function<void(CurrentObject&)> arrange) {
        return Change{name, id, std::move(arrange), ribbonRun(id)};
    };
    return {
        command("Align Left", ids::ID_EDIT_BTN_ALIGNLEFT, alone),
        command("Align Right", ids::ID_EDIT_BTN_ALIGNRIGHT, alone),
        command("Align Top", ids::ID_EDIT_BTN_ALIGNTOP, alone),
        command("Align Bottom", ids::ID_EDIT_BTN_ALIGNBOTTON, alone),
        command("Align Height", ids::ID_EDIT_BTN_ALIGNHEIGHT, alone),
        command("Align Width", ids::ID_EDIT_BTN_ALIGNWIDTH, alone),
        command("Align Center X", ids::ID_EDIT_BTN_ALIGNCENTERX, alone),
        command("Align Center Y", ids::ID_EDIT_BTN_ALIGNCENTERY, alone),
        command("Align Angle", ids::ID_EDIT_BTN_ALIGNANGLE,
                [](CurrentObject& t) {
                    t.a->ApplyAngle(0.5);
                    t.selectTwo();
                }),
        command("Align Radius", ids::ID_EDIT_BTN_ALIGNRADIE, withTarget),
        {"Set origin above the plate", ids::ID_EDIT_BTN_SETORIGIN, alone,
         [](CurrentObject& t) {
             t.ribbon(ids::ID_EDIT_BTN_SETORIGIN);
             const QPoint corner(t.view->width() - 5, 5); // beside the plate: a pan, no other object
             ASSERT_GT(theDisplay.ToWorldY(corner.y()), 200);
             later({[&t, corner] { QTest::mouseRelease(t.view, Qt::LeftButton, {}, corner); }});
             QTest::mousePress(t.view, Qt::LeftButton, {}, corner);
             shelltest::settle();
             ASSERT_LT(t.a->Y, -150);
         }},
        command("Rotate", ids::ID_EDIT_BTN_ROTATE, alone),
        {"Scale text", ids::ID_EDIT_BTN_SCALE,
         [](CurrentObject& t) {
             t.click(*t.a);
             // An edit of the text lets the ribbon scale it.
             auto* edit = qobject_cast<QLineEdit*>(t.prop->control(1021));
             edit->setFocus();
             QTest::keyClick(edit, Qt::Key_End);
             QTest::keyClick(edit, Qt::Key_Backspace);
             QTest::keyClicks(edit, "B");
             t.frame->RibbonBar()->SetEditText(ids::ID_EDIT_EDIT_SCALEVALUE, "50");
         },
         ribbonRun(ids::ID_EDIT_BTN_SCALE)},
        {"Undo", ids::ID_EDIT_BTN_UNDO,
         [](CurrentObject& t) {
             t.click(*t.a);
             t.ribbon(ids::ID_EDIT_BTN_ALIGNCENTERX);
         },
         ribbonRun(ids::ID_EDIT_BTN_UNDO)},
        {"Ctrl+Z", 0,
         [](CurrentObject& t) {
             t.click(*t.a);
             t.ribbon(ids::ID_EDIT_BTN_ALIGNHEIGHT);
         },
         [](CurrentObject& t) { t.key(Qt::Key_Z, Qt::ControlModifier); }},
        command("Delete", ids::ID_EDIT_BTN_DELETE, alone),
        command("Cut", ids::ID_EDIT_CUT, alone),
        {"Paste", ids::ID_EDIT_PASTE,
         [](CurrentObject& t) {
             t.click(*t.a);
             t.key(Qt::Key_C, Qt::ControlModifier);
         },
         [](CurrentObject& t) {
             const QPoint drop = t.at(200, 150);
             QTest::mouseMove(t.view, drop);
             later({[&t, drop] { QTest::mouseMove(t.view, drop + QPoint(8, 4)); },
                    [&t, drop] { QTest::mouseClick(t.view, Qt::LeftButton, {}, drop + QPoint(8, 4)); }});
             t.ribbon(ids::ID_EDIT_PASTE);
             shelltest::settle();
         }},
        {"Delete key", 0, alone, [](CurrentObject& t) { t.key(Qt::Key_Delete); }},
        {"drag of the text", 0, alone, [](CurrentObject& t) { t.drag(*t.a, QPoint(30, -20)); }},
        {"drag of two texts", 0, withTarget, [](CurrentObject& t) { t.drag(*t.b, QPoint(30, -20)); }},
        {"font of the text", 0, alone,
         [](CurrentObject& t) {
             CFontCombo& fonts = t.frame->PropertiesPaneControls()->FontCombo();
             fonts.showPopup();
             QTest::keyClick(fonts.view(), fonts.currentIndex() == 0 ? Qt::Key_Down : Qt::Key_Up);
             QTest::keyClick(fonts.view(), Qt::Key_Return);
             shelltest::settle();
             ASSERT_NE(t.app->View()->m_currentObject, t.a);
         }},
        {"copy of the format to the selection", 0,
         [](CurrentObject& t) {
             t.selectTwo();
             t.messages().answerBoxes({platform::IDYES});
         },
         [](CurrentObject& t) {
             QTest::mouseClick(t.prop->control(ids::IDC_APPLY), Qt::LeftButton);
             ASSERT_EQ(t.b->params.FeedXY, 111);
         }},
        {"mirror box", 0, alone,
         [](CurrentObject& t) {
             QWidget* box = t.prop->control(1019);
             QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
             ASSERT_EQ(t.a->mirrorX, 1);
         }},
        {"text typed", 0, alone,
         [](CurrentObject& t) {
             auto* edit = qobject_cast<QLineEdit*>(t.prop->control(1021));
             edit->setFocus();
             QTest::keyClick(edit, Qt::Key_End);
             QTest::keyClicks(edit, "BA");
         }},
    };
}

// After every change made while one text is current both panes show the
// values the current object has now, so an Apply of nothing new writes back
// nothing: no text jumps back to where a command took it from.
TEST_F(CurrentObject, EveryChangeRefillsBothPanes)
{
    const std::vector<Change> changes = everyChange();

    // A ribbon command missing from the table stands out here.
    std::set<int> covered = kChangeNoObject;
    for (const Change& change : changes)
        covered.insert(change.id);
    start();
    for (const platform::RibbonElement* element : frame->RibbonBar()->Elements()) {
        const bool look = element->id >= ids::ID_VIEW_APPLOOK_FIRST && element->id <= ids::ID_VIEW_APPLOOK_WINDOWS_7;
        EXPECT_TRUE(look || covered.count(element->id)) << "ribbon command " << element->id << " has no row";
    }

    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        begin();
        doc->ZoomFit(); // the world as a user sees it first, whatever an earlier row's origin did
        shelltest::settle();
        CTarnvik4Doc::SetAlignInfoDialogRunner([] {});
        b->params.FeedXY = 222;
        change.arrange(*this);
        hook.clear();
        change.run(*this);
        TextObject* o = app->View()->m_currentObject;
        ASSERT_NE(o, nullptr);
        expectPanesShow(*o);

        // The tool number typed over with what it shows, and Apply clicked at once.
        const Values before = valuesOf(*o);
        messages().answerBoxes({platform::IDNO});
        auto* toolNr = qobject_cast<QLineEdit*>(cam->control(1089));
        toolNr->setFocus();
        toolNr->selectAll();
        QTest::keyClicks(toolNr, toolNr->text());
        QTest::mouseClick(cam->control(ids::IDC_APPLY), Qt::LeftButton);
        EXPECT_EQ(valuesOf(*o), before);
        expectPanesShow(*o);
    }
}

// Every change is one step (a key typed into the text one), and Undo brings
// back the document as it was stored before it, byte for byte (nothing selected, as after a read), also
// where texts the change did not touch keep their undo records: a TrueType
// text on an arc among them.
TEST_F(CurrentObject, OneUndoTakesBackEveryChangeByteForByte)
{
    // The document stored with no object selected.
    auto stored = [this] {
        std::vector<std::array<int32_t, 3>> marks;
        for (int i = 0; i < doc->GetObjectCount(); ++i) {
            TextObject& o = *doc->GetObjectAt(i);
            marks.push_back({o.selected, o.groupSelected, o.frame.mode});
            o.selected = 0;
            o.groupSelected = 0;
            o.frame.mode = 0;
        }
        platform::Archive ar = platform::Archive::forStoring();
        doc->Serialize(ar);
        for (int i = 0; i < doc->GetObjectCount(); ++i) {
            TextObject& o = *doc->GetObjectAt(i);
            o.selected = marks[static_cast<size_t>(i)][0];
            o.groupSelected = marks[static_cast<size_t>(i)][1];
            o.frame.mode = marks[static_cast<size_t>(i)][2];
        }
        return ar.takeBytes();
    };
    int undone = 0;
    for (const Change& change : everyChange()) {
        if (change.id == ids::ID_EDIT_BTN_UNDO || std::string(change.name) == "Ctrl+Z")
            continue;
        SCOPED_TRACE(change.name);
        begin();
        ASSERT_FALSE(doc->TrueTypeFonts().empty());
        CFrasParams params;
        auto arc = std::make_unique<TrueTypeText>(doc->TrueTypeFonts().front().get(), L"Arc", doc->m_linesBezier,
                                                  &params, TextObject::LayoutStretch, 3.0);
        arc->onArc = 1;
        arc->frame.isArc = 1;
        arc->SetArcGeometry(150, 120, 40, 8, 2.5, 0.6, 30);
        doc->AddObject(std::move(arc));
        doc->ZoomFit();
        shelltest::settle();
        CTarnvik4Doc::SetAlignInfoDialogRunner([] {});
        b->params.FeedXY = 222;
        change.arrange(*this);
        // The state before the change is the newest snapshot.
        doc->m_undoRecording = true;
        doc->SetModifiedFlag(true);
        shelltest::settle();
        const std::vector<uint8_t> before = stored();
        const int serial = doc->m_undoSerial;
        hook.clear();
        change.run(*this);
        shelltest::settle();
        if (doc->m_undoSerial == serial)
            continue; // a mode: no change of the document
        // A command is one step; the text edit takes each key as one.
        EXPECT_EQ(doc->m_undoSerial, serial + (std::string(change.name) == "text typed" ? 2 : 1));
        // Each undo takes one step back; one that does not ends the loop with the reason.
        for (int steps = 0; doc->m_undoSerial > serial && steps < 10; ++steps) {
            const int at = doc->m_undoSerial;
            doc->Undo();
            if (doc->m_undoSerial >= at) {
                ADD_FAILURE() << "Undo at serial " << at << " took no step back";
                break;
            }
        }
        EXPECT_EQ(doc->m_undoSerial, serial) << "not undone to where it began";
        shelltest::settle();
        EXPECT_EQ(stored(), before);
        ++undone;
    }
    EXPECT_GE(undone, 20);
}

// A value typed and Apply clicked at once, with no pause between, is applied:
// the typing itself lights Apply up.
TEST_F(CurrentObject, ApplyRightAfterTypingTakesTheValue)
{
    struct Case {
        bool camPane;
        int edit;
        const char* typed;
        double (*value)(const TextObject&);
        double expected;
    };
    const Case cases[] = {
        {false, 1015, "17", [](const TextObject& o) { return o.H; }, 17},
        {false, 1011, "42.5", [](const TextObject& o) { return o.X; }, 42.5},
        {true, 1005, "-2.5", [](const TextObject& o) { return o.params.DepthZ; }, -2.5},
    };
    begin();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        click(*a);
        platform::ControlPanel* pane = c.camPane ? cam : prop;
        (c.camPane ? frame->CamParamDock() : frame->PropertiesDock())->raise();
        auto* edit = qobject_cast<QLineEdit*>(pane->control(c.edit));
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, c.typed);
        QTest::mouseClick(pane->control(ids::IDC_APPLY), Qt::LeftButton);
        EXPECT_EQ(c.value(*a), c.expected);
        EXPECT_EQ(number(pane, c.edit), c.expected);
    }
}

// After a command of the ribbon the keys go to the view, wherever the
// keyboard was before: Delete deletes the selected text.
TEST_F(CurrentObject, KeysGoToTheViewAfterARibbonCommand)
{
    struct Case {
        const char* name;
        bool typedInPaneFirst;
        int id;
        bool opensDialog = false;
    };
    const Case cases[] = {
        {"Zoom Fit", false, ids::ID_VIEW_BTN_ZOOMFIT},
        {"Zoom Fit after typing in a pane", true, ids::ID_VIEW_BTN_ZOOMFIT},
        {"grid shown or not", false, ids::ID_VIEW_CHK_GRIDSHOW},
        {"Center X after typing in a pane", true, ids::ID_EDIT_BTN_ALIGNCENTERX},
        {"Settings closed with Esc", false, ids::ID_SETTINGS_BTN, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        begin();
        click(*a);
        if (c.typedInPaneFirst) {
            auto* edit = qobject_cast<QLineEdit*>(prop->control(1015));
            edit->setFocus();
            QTest::keyClicks(edit, "5");
        }
        if (c.opensDialog)
            shelltest::whenModalOpens([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
        ribbon(c.id);
        shelltest::settle();
        EXPECT_EQ(QApplication::activeWindow(), frame);
        const int count = doc->GetObjectCount();
        QWidget* keyboard = QApplication::focusWidget();
        ASSERT_NE(keyboard, nullptr);
        QTest::keyClick(keyboard, Qt::Key_Delete);
        shelltest::settle();
        EXPECT_EQ(doc->GetObjectCount(), count - 1);
        EXPECT_EQ(std::count_if(doc->Objects().begin(), doc->Objects().end(),
                                [this](const auto& o) { return o.get() == a; }),
                  0);
    }
}

// A value typed and not yet applied stays in its field through what changes
// no object (zoom, the grid) and through the changes the user makes with the
// panes' own controls; Apply then takes it.
TEST_F(CurrentObject, TypedValueOutlivesRepaintsAndThePanesOwnControls)
{
    begin();
    click(*a);
    type(prop, 1015, "17");
    const std::function<void()> steps[] = {
        [this] { ribbon(ids::ID_VIEW_BTN_ZOOMFIT); },
        [this] { ribbon(ids::ID_VIEW_BTN_ZOOMIN); },
        [this] { ribbon(ids::ID_VIEW_CHK_GRIDSHOW); },
        [this] { // mirror in X, a click on the box
            QWidget* box = prop->control(1019);
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        },
        [this] {
            auto* spacing = qobject_cast<QLineEdit*>(prop->control(1018));
            spacing->setFocus();
            spacing->selectAll();
            QTest::keyClicks(spacing, "2");
        },
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        steps[i]();
        shelltest::settle();
        EXPECT_EQ(prop->GetItemText(1015), "17");
        EXPECT_TRUE(prop->IsItemEnabled(ids::IDC_APPLY));
    }
    EXPECT_EQ(a->mirrorX, 1);
    EXPECT_EQ(a->params.CharSpace, 2);
    QTest::mouseClick(prop->control(ids::IDC_APPLY), Qt::LeftButton);
    EXPECT_EQ(a->H, 17);
    EXPECT_EQ(a->mirrorX, 1);
}

// A current object the panes were not filled from is shown, never written.
TEST_F(CurrentObject, ApplyRefillsWhenThePanesShowAnotherObject)
{
    begin();
    click(*a);
    const Box keptA{a->X, a->Y, a->W, a->H}, keptB{b->X, b->Y, b->W, b->H};
    type(prop, 1015, "17");
    a->selected = 0;
    b->selected = 1;
    app->View()->m_currentObject = b;
    QTest::mouseClick(prop->control(ids::IDC_APPLY), Qt::LeftButton);
    for (const auto& [o, kept] : {std::pair{a, keptA}, std::pair{b, keptB}}) {
        EXPECT_EQ(o->X, kept.x);
        EXPECT_EQ(o->Y, kept.y);
        EXPECT_EQ(o->H, kept.h);
    }
    EXPECT_NEAR(number(prop, 1012), b->Y, 1e-4);
    EXPECT_NEAR(number(cam, 1007), 222, 1e-3);
}

// Apply and Cancel light up with an edit, not with the program's own fills.
TEST_F(CurrentObject, ApplyAndCancelWaitForAnEdit)
{
    begin();
    EXPECT_FALSE(buttonsLit()); // right after the start
    type(cam, 1007, "450");
    for (platform::ControlPanel* pane : {prop, cam}) {
        EXPECT_TRUE(pane->IsItemEnabled(ids::IDC_APPLY));
        EXPECT_TRUE(pane->IsItemEnabled(ids::IDC_CANCEL_CHANGES));
    }
    click(*b);
    EXPECT_FALSE(buttonsLit());
}

// What the view shows after an input, against what a paint of the whole
// view draws in the same state with every text laid out at the present
// mapping: the number of pixels that differ.
int staleAfterInput(CurrentObject& t)
{
    shelltest::settle();
    const QImage shown = shelltest::onScreen(*t.view);
    return shelltest::differingPixels(shown, shelltest::wholePaint(*t.view, *t.doc));
}

// A point on one of the handles of the text's frame.
QPoint handleOf(TextObject& t)
{
    t.SettleLayout();
    const platform::Rect r = t.boundingRect;
    for (int y = r.top - 10; y < r.bottom + 10; ++y)
        for (int x = r.left - 10; x < r.right + 10; ++x) {
            const int hit = t.frame.HitTest(platform::Point{x, y});
            if (hit >= CRotateBox::HitBottom && hit < CRotateBox::HitBody)
                return QPoint(x, y);
        }
    ADD_FAILURE() << "no handle on the text's frame";
    return QPoint();
}

// A point for each hit code that the text's frame answers in its present
// mode (its handles, its body, a rotation's centre).
std::map<int, QPoint> hitPointsOf(TextObject& t)
{
    t.SettleLayout();
    std::map<int, QPoint> points;
    const platform::Rect r = t.boundingRect;
    for (int y = r.top - 10; y < r.bottom + 10; ++y)
        for (int x = r.left - 10; x < r.right + 10; ++x) {
            const int hit = t.frame.HitTest(platform::Point{x, y});
            if (hit != CRotateBox::HitNothing)
                points.try_emplace(hit, x, y);
        }
    return points;
}

// Presses at p, moves by steps and lets go: a drag of the view's own loop.
void dragFrom(CurrentObject& t, QPoint p, QPoint by)
{
    later({[&t, p, by] { QTest::mouseMove(t.view, p + by / 2); }, [&t, p, by] { QTest::mouseMove(t.view, p + by); },
           [&t, p, by] { QTest::mouseRelease(t.view, Qt::LeftButton, {}, p + by); }});
    QTest::mousePress(t.view, Qt::LeftButton, {}, p);
    shelltest::settle();
}

// The modal window that the next step opens, closed with Esc as soon as it
// is there.
void escapeTheNextDialog()
{
    shelltest::whenModalOpens([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
}

// A row of the whole-paint tests: an input as the user gives it, and what
// makes it ready.
struct Input {
    std::string name;
    std::function<void(CurrentObject&)> arrange;
    std::function<void(CurrentObject&)> run;
};

// The rows in four parts, each run in a sandbox and a program of its own.
enum class Rows { CommandsAndChanges, DocumentAndView, PanesFrameAndKeys, LooksAndWindow };

const char* nameOf(Rows part)
{
    constexpr const char* names[] = {"CommandsAndChanges", "DocumentAndView", "PanesFrameAndKeys", "LooksAndWindow"};
    return names[static_cast<int>(part)];
}

void PrintTo(Rows part, std::ostream* out) { *out << nameOf(part); }

// Every command the route has a handler for, and every ribbon element's.
std::set<int> commandIdsOf(CurrentObject& t)
{
    std::set<int> commandIds;
    for (int id = 1; id <= 0xFFFF; ++id)
        if (platform::commands().handles(id))
            commandIds.insert(id);
    for (const platform::RibbonElement* element : t.frame->RibbonBar()->Elements())
        commandIds.insert(element->id);
    return commandIds;
}

// The rows of the whole-paint tests, each part in the order its rows run.
// The presses on a text's frame and the view's keys are looked up in the
// program begun in t, which they leave changed.
std::map<Rows, std::vector<Input>> everyInput(CurrentObject& t)
{
    std::map<Rows, std::vector<Input>> rows;
    const std::string& root = t.sandbox();
    const std::string saved = root + "/three.vrl5";
    auto alone = [](CurrentObject& t) { t.click(*t.a); };
    auto none = [](CurrentObject&) {};
    // "Load background" with a drawing of two holes.
    auto loadBackground = [path = root + "/holes.dxf"](CurrentObject& t) {
        std::ofstream(path) << "  0\nSECTION\n  2\nENTITIES\n"
                               "  0\nCIRCLE\n 10\n12.3\n 20\n7.1\n 40\n4\n"
                               "  0\nCIRCLE\n 10\n31.7\n 20\n22.9\n 40\n4\n"
                               "  0\nENDSEC\n  0\nEOF\n";
        t.messages().answerFileDialogs({path});
        t.ribbon(ids::ID_VIEW_BTN_RITBKGRND);
        ASSERT_NE(background::Drawing(*t.app->View()), nullptr);
    };
    const std::string broken = root + "/broken.vrl5";
    auto savedFirst = [saved](CurrentObject& t) { ASSERT_TRUE(t.doc->OnSaveDocument(saved)); };
    auto ribbonRun = [](int id) { return [id](CurrentObject& t) { t.ribbon(id); }; };
    auto newAnsweredNo = [](CurrentObject& t) {
        t.messages().answerBoxes({platform::IDNO});
        t.key(Qt::Key_N, Qt::ControlModifier);
    };
    auto wheel = [](int delta) {
        return [delta](CurrentObject& t) {
            const QPoint p = t.middleOf(*t.c) + QPoint(0, 30);
            QTest::mouseMove(t.view, p);
            QWheelEvent e(p, t.view->mapToGlobal(p), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
            QApplication::sendEvent(t.view, &e);
        };
    };
    std::vector<Input>& inputs = rows[Rows::DocumentAndView];
    inputs = {
        {"Ctrl+N straight away", none, [](CurrentObject& t) { t.key(Qt::Key_N, Qt::ControlModifier); }},
        {"Ctrl+N after a Delete, answered No",
         [](CurrentObject& t) {
             t.click(*t.a);
             t.key(Qt::Key_Delete);
         },
         newAnsweredNo},
        {"Ctrl+N after a drag, answered No", [](CurrentObject& t) { t.drag(*t.a, QPoint(30, -20)); }, newAnsweredNo},
        {"New of the application menu", alone,
         [](CurrentObject& t) { ASSERT_TRUE(t.frame->RibbonBar()->Press(ids::ID_FILE_NEW)); }},
        {"Open of another document", savedFirst,
         [saved](CurrentObject& t) {
             t.drag(*t.a, QPoint(60, 30));
             t.messages().answerBoxes({platform::IDNO});
             t.messages().answerFileDialogs({saved});
             t.key(Qt::Key_O, Qt::ControlModifier);
         }},
        {"a recent file", savedFirst,
         [](CurrentObject& t) {
             t.drag(*t.a, QPoint(60, 30));
             t.messages().answerBoxes({platform::IDNO});
             for (QMenu* menu : t.frame->RibbonBar()->findChildren<QMenu*>())
                 if (menu->title() == QStringLiteral("Recent Documents") && !menu->actions().isEmpty())
                     menu->actions().front()->trigger();
             shelltest::settle();
             ASSERT_FALSE(t.doc->IsModified()); // read again
         }},
        {"a dropped file", savedFirst,
         [saved](CurrentObject& t) {
             t.drag(*t.a, QPoint(60, 30));
             t.messages().answerBoxes({platform::IDNO});
             QMimeData data;
             data.setUrls({QUrl::fromLocalFile(QString::fromStdString(saved))});
             const QPoint at = t.view->mapTo(t.frame, t.view->rect().center());
             QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(t.frame, &enter);
             QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(t.frame, &drop);
             shelltest::settle();
             ASSERT_FALSE(t.doc->IsModified()); // read again
         }},
        {"the file given at the start", savedFirst,
         [saved](CurrentObject& t) {
             t.app.reset();
             t.app = std::make_unique<CTarnvik4App>();
             ASSERT_TRUE(t.app->InitInstance({"Tarnvik5", saved}));
             t.frame = t.app->MainFrame();
             t.view = t.frame->ViewWindow();
             t.doc = t.app->Document();
             ASSERT_TRUE(QTest::qWaitForWindowExposed(t.frame));
         }},
        {"an Open that fails",
         [broken](CurrentObject&) { std::ofstream(broken) << "no document"; },
         [broken](CurrentObject& t) {
             t.messages().answerFileDialogs({broken});
             t.key(Qt::Key_O, Qt::ControlModifier);
         }},
        {"background loaded", none, loadBackground},
        {"background hidden", loadBackground, ribbonRun(ids::ID_VIEW_CHK_SHOW_BKGRND)},
        {"background origin", loadBackground,
         [](CurrentObject& t) {
             t.ribbon(ids::ID_VIEW_BTN_RITBKGRNDORIGIN);
             const QPoint p = t.at(12.3, 7.1);
             later({[&t, p] { QTest::mouseRelease(t.view, Qt::LeftButton, {}, p); }});
             QTest::mousePress(t.view, Qt::LeftButton, {}, p);
             shelltest::settle();
         }},
        {"background gone with New", loadBackground, newAnsweredNo},
        {"workpiece made round",
         [](CurrentObject& t) { t.key(Qt::Key_Escape); },
         [](CurrentObject& t) {
             auto* shape = qobject_cast<QComboBox*>(t.prop->control(1093));
             ASSERT_NE(shape, nullptr);
             shape->setFocus();
             QTest::keyClick(shape, Qt::Key_Down);
             shelltest::settle();
         }},
        {"workpiece moved by Apply",
         [](CurrentObject& t) {
             t.key(Qt::Key_Escape);
             t.type(t.prop, 1011, "-40");
         },
         [](CurrentObject& t) { QTest::mouseClick(t.prop->control(ids::IDC_APPLY), Qt::LeftButton); }},
        {"grid hidden", none, ribbonRun(ids::ID_VIEW_CHK_GRIDSHOW)},
        {"grid step typed", none,
         [](CurrentObject& t) {
             t.frame->RibbonBar()->SetEditText(ids::ID_VIEW_SPIN_GRIDX, "25");
             ASSERT_TRUE(platform::commands().dispatch(ids::ID_VIEW_SPIN_GRIDX));
         }},
        {"tool outline shown", none, ribbonRun(ids::ID_VIEW_CHK_OUTLINE)},
        {"Zoom Fit", alone, ribbonRun(ids::ID_VIEW_BTN_ZOOMFIT)},
        {"Zoom In", alone, ribbonRun(ids::ID_VIEW_BTN_ZOOMIN)},
        {"Zoom Out", alone, ribbonRun(ids::ID_VIEW_BTN_ZOOMOUT)},
        {"a wheel step in", alone, wheel(120)},
        {"a wheel step out", alone, wheel(-120)},
        {"a pan", alone,
         [](CurrentObject& t) {
             const QPoint from(t.view->width() - 5, 5);
             later({[&t, from] { QTest::mouseMove(t.view, from + QPoint(-20, 15)); },
                    [&t, from] { QTest::mouseMove(t.view, from + QPoint(-45, 32)); },
                    [&t, from] { QTest::mouseRelease(t.view, Qt::LeftButton, {}, from + QPoint(-45, 32)); }});
             QTest::mouseMove(t.view, from);
             QTest::mousePress(t.view, Qt::LeftButton, {}, from);
             shelltest::settle();
         }},
        {"a handle dragged", alone,
         [](CurrentObject& t) {
             const QPoint p = handleOf(*t.a);
             later({[&t, p] { QTest::mouseMove(t.view, p + QPoint(8, 6)); },
                    [&t, p] { QTest::mouseMove(t.view, p + QPoint(17, 11)); },
                    [&t, p] { QTest::mouseRelease(t.view, Qt::LeftButton, {}, p + QPoint(17, 11)); }});
             QTest::mousePress(t.view, Qt::LeftButton, {}, p);
             shelltest::settle();
         }},
        {"a click that selects", none, alone},
        {"a Ctrl+click that adds", alone, [](CurrentObject& t) { t.click(*t.c, Qt::ControlModifier); }},
        {"a click on the workpiece", alone,
         [](CurrentObject& t) {
             const QPoint p = t.at(150, 150);
             later({[&t, p] { QTest::mouseRelease(t.view, Qt::LeftButton, {}, p); }});
             QTest::mousePress(t.view, Qt::LeftButton, {}, p);
             shelltest::settle();
         }},
        {"Copy", alone, [](CurrentObject& t) { t.key(Qt::Key_C, Qt::ControlModifier); }},
        {"Apply of a text's X",
         [](CurrentObject& t) {
             t.click(*t.a);
             t.type(t.prop, 1011, "47");
         },
         [](CurrentObject& t) { QTest::mouseClick(t.prop->control(ids::IDC_APPLY), Qt::LeftButton); }},
        {"Undo of a drag made after a zoom",
         [](CurrentObject& t) {
             t.click(*t.a);
             t.ribbon(ids::ID_VIEW_BTN_ZOOMIN);
             t.drag(*t.a, QPoint(25, 15));
         },
         [](CurrentObject& t) { t.key(Qt::Key_Z, Qt::ControlModifier); }},
        {"Settings confirmed", none,
         [](CurrentObject& t) {
             shelltest::pressOkOfTheNextDialog();
             t.ribbon(ids::ID_SETTINGS_BTN);
             shelltest::settle();
         }},
    };
    // Each align command with a text to move.
    for (const auto& [name, id] : {std::pair{"Align Left", ids::ID_EDIT_BTN_ALIGNLEFT},
                                   std::pair{"Align Right", ids::ID_EDIT_BTN_ALIGNRIGHT},
                                   std::pair{"Align Top", ids::ID_EDIT_BTN_ALIGNTOP},
                                   std::pair{"Align Bottom", ids::ID_EDIT_BTN_ALIGNBOTTON},
                                   std::pair{"Align Height", ids::ID_EDIT_BTN_ALIGNHEIGHT},
                                   std::pair{"Align Width", ids::ID_EDIT_BTN_ALIGNWIDTH},
                                   std::pair{"Align Angle", ids::ID_EDIT_BTN_ALIGNANGLE},
                                   std::pair{"Align Center X", ids::ID_EDIT_BTN_ALIGNCENTERX},
                                   std::pair{"Align Center Y", ids::ID_EDIT_BTN_ALIGNCENTERY}})
        inputs.push_back({std::string(name) + " of two texts",
                          [](CurrentObject& t) {
                              t.a->ApplyAngle(0.5);
                              t.a->SetSize(45, 14);
                              t.selectTwo();
                          },
                          ribbonRun(id)});
    // The panes' own controls, each used as a user does.
    auto clickBox = [](int id) {
        return [id](CurrentObject& t) {
            QWidget* box = t.prop->control(id);
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        };
    };
    auto spinUp = [](int id) {
        return [id](CurrentObject& t) {
            QTest::mouseClick(t.prop->control(id)->findChildren<QToolButton*>().front(), Qt::LeftButton);
        };
    };
    auto applied = [](platform::ControlPanel* CurrentObject::*pane, int id, const char* typed) {
        return [pane, id, typed](CurrentObject& t) {
            t.type(t.*pane, id, typed);
            QTest::mouseClick((t.*pane)->control(ids::IDC_APPLY), Qt::LeftButton);
        };
    };
    // A box text: letter spacing and the box width are its measures.
    auto boxText = [](CurrentObject& t) {
        t.a->layoutFlags = (t.a->layoutFlags & ~(TextObject::LayoutStretch | TextObject::LayoutAspectByWidth
                                                 | TextObject::LayoutAspectByHeight))
                           | TextObject::LayoutBox;
        t.a->boxWidth = 60;
        t.a->Relayout();
        t.view->InvalidateAll();
        t.click(*t.a);
    };
    // A TrueType text on an arc, current.
    auto arcText = [](CurrentObject& t) {
        CFrasParams params;
        auto arc = std::make_unique<TrueTypeText>(t.doc->TrueTypeFonts().front().get(), L"Arc", t.doc->m_linesBezier,
                                                  &params, TextObject::LayoutStretch, 3.0);
        arc->onArc = 1;
        arc->frame.isArc = 1;
        arc->SetArcGeometry(60, 40, 40, 8, 2.5, 0.6, 30);
        TextObject* o = arc.get();
        t.doc->AddObject(std::move(arc));
        t.doc->ZoomFit();
        t.a->selected = 0;
        o->selected = 1;
        t.app->View()->SetCurrentObject(o);
        shelltest::settle();
    };
    auto aspectLocked = [](CurrentObject& t) {
        t.click(*t.a);
        QWidget* box = t.prop->control(1136);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 2, box->height() / 2));
        ASSERT_TRUE(t.prop->IsItemEnabled(1137));
    };
    auto wizardOf = [](int button) { return [button](CurrentObject& t) { finishWizardFrom(t, button); }; };
    const std::vector<Input> controlRows = {
        {"mirror Y", alone, clickBox(1020)},
        {"font spacing", alone, clickBox(1135)},
        {"spacing with the tool diameter", alone, clickBox(1191)},
        {"aspect locked", alone,
         [](CurrentObject& t) {
             QWidget* box = t.prop->control(1136);
             QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 2, box->height() / 2));
         }},
        {"size follows the width", aspectLocked, clickBox(1137)},
        {"size follows the height",
         [aspectLocked](CurrentObject& t) {
             aspectLocked(t);
             QWidget* box = t.prop->control(1137);
             QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
         },
         clickBox(1138)},
        {"letter spacing typed", alone,
         [](CurrentObject& t) {
             auto* spacing = qobject_cast<QLineEdit*>(t.prop->control(1018));
             spacing->setFocus();
             spacing->selectAll();
             QTest::keyClicks(spacing, "4");
             shelltest::settle();
         }},
        {"letter spacing spin", alone, spinUp(1065)},
        {"box width spin", boxText, spinUp(1140)},
        {"box width applied", boxText, applied(&CurrentObject::prop, 1006, "45")},
        {"letter spacing of a box text spun", boxText, spinUp(1065)},
        {"Y applied", alone, applied(&CurrentObject::prop, 1012, "33")},
        {"width applied", alone, applied(&CurrentObject::prop, 1014, "70")},
        {"height applied", alone, applied(&CurrentObject::prop, 1015, "12")},
        {"angle applied", alone, applied(&CurrentObject::prop, 1016, "30")},
        {"typed value reverted",
         [](CurrentObject& t) {
             t.click(*t.a);
             t.type(t.prop, 1015, "12");
         },
         [](CurrentObject& t) { QTest::mouseClick(t.prop->control(ids::IDC_CANCEL_CHANGES), Qt::LeftButton); }},
        {"arc start angle applied", arcText, applied(&CurrentObject::prop, 1004, "20")},
        {"arc end angle applied", arcText, applied(&CurrentObject::prop, 1016, "300")},
        {"arc character height applied", arcText, applied(&CurrentObject::prop, 1005, "12")},
        {"arc radius applied", arcText, applied(&CurrentObject::prop, 1017, "45")},
        {"tool diameter applied with the outline shown",
         [](CurrentObject& t) {
             t.ribbon(ids::ID_VIEW_CHK_OUTLINE);
             t.click(*t.a);
         },
         applied(&CurrentObject::cam, 1010, "3")},
        {"machining value reverted",
         [](CurrentObject& t) {
             t.click(*t.a);
             t.type(t.cam, 1007, "450");
         },
         [](CurrentObject& t) { QTest::mouseClick(t.cam->control(ids::IDC_CANCEL_CHANGES), Qt::LeftButton); }},
        {"wizard of the second kind", alone, wizardOf(1008)},
        {"wizard of the third kind", alone, wizardOf(1010)},
        {"wizard of the fourth kind", alone, wizardOf(1011)},
        {"grid Y step typed", none,
         [](CurrentObject& t) {
             t.frame->RibbonBar()->SetEditText(ids::ID_VIEW_SPIN_GRIDY, "25");
             ASSERT_TRUE(platform::commands().dispatch(ids::ID_VIEW_SPIN_GRIDY));
         }},
        {"snap toggled", none, ribbonRun(ids::ID_VIEW_CHK_GRIDSNAP)},
        {"Print dialog closed", alone,
         [](CurrentObject& t) {
             escapeTheNextDialog();
             t.key(Qt::Key_P, Qt::ControlModifier);
         }},
        {"Print Preview closed", alone,
         [](CurrentObject&) {
             escapeTheNextDialog();
             platform::commands().dispatch(ids::ID_FILE_PRINT_PREVIEW);
             shelltest::settle();
         }},
        {"Print Setup closed", alone,
         [](CurrentObject&) {
             escapeTheNextDialog();
             platform::commands().dispatch(ids::ID_FILE_PRINT_SETUP);
             shelltest::settle();
         }},
        {"Quick Print", alone, ribbonRun(ids::ID_FILE_PRINT_DIRECT)},
        {"Save", alone,
         [saved](CurrentObject& t) {
             t.messages().answerFileDialogs({saved});
             t.key(Qt::Key_S, Qt::ControlModifier);
         }},
        {"Save As", alone,
         [saved](CurrentObject& t) {
             t.messages().answerFileDialogs({saved});
             ASSERT_TRUE(t.frame->RibbonBar()->Press(ids::ID_FILE_SAVE_AS));
         }},
        {"engraving file exported", alone,
         [path = root + "/out.rit"](CurrentObject& t) {
             t.messages().answerFileDialogs({path});
             t.ribbon(ids::ID_EXPORT_BTN_SAVERIT);
         }},
        {"drawing exported", alone,
         [path = root + "/out.dxf"](CurrentObject& t) {
             t.messages().answerFileDialogs({path});
             t.ribbon(ids::ID_EXPORT_BTN_SAVEDXF);
         }},
        {"Add to favorites, its box answered", alone,
         [](CurrentObject& t) { t.ribbon(ids::ID_ADD_BTN_CREATE_SPEEDTXT); }},
        {"align help", alone, ribbonRun(ids::ID_EDIT_BTN_ALIGNINFO)},
        {"letter spacing from the tool diameter", alone,
         [](CurrentObject&) { ASSERT_TRUE(platform::commands().dispatch(kCopyDiameterToSpacing)); }},
        {"default window places chosen", none, ribbonRun(ids::ID_VIEW_CHK_DEFWINPOS)},
        {"scale measure chosen", alone,
         [](CurrentObject& t) {
             platform::RibbonBar& bar = *t.frame->RibbonBar();
             bar.ComboSelectItem(ids::ID_EDIT_COMBO_SCALE_TXT, 1);
             ASSERT_TRUE(platform::commands().dispatch(ids::ID_EDIT_COMBO_SCALE_TXT));
         }},
        {"next pane (F6)", alone, [](CurrentObject& t) { t.key(Qt::Key_F6); }},
        {"previous pane (Shift+F6)", alone, [](CurrentObject& t) { t.key(Qt::Key_F6, Qt::ShiftModifier); }},
        {"About closed", alone,
         [](CurrentObject& t) {
             escapeTheNextDialog();
             t.frame->RibbonBar()->Press(ids::ID_APP_ABOUT);
             shelltest::settle();
         }},
    };
    // The kinds of input the running program has: the presses on a text's
    // frame in both of its modes and the keys of the view each get a row made
    // here; the commands and the panes' controls need a row above or a reason.
    std::vector<Input>& panes = rows[Rows::PanesFrameAndKeys];
    panes = controlRows;
    std::vector<std::pair<int, int>> presses; // the frame's mode, the hit code
    for (int mode : {0, 1}) {
        t.a->frame.mode = mode;
        for (const auto& [hit, point] : hitPointsOf(*t.a))
            presses.push_back({mode, hit});
    }
    t.a->frame.mode = 0;
    for (const auto& [mode, hit] : presses)
        panes.push_back({"a press on the frame's part " + std::to_string(hit) + " in mode " + std::to_string(mode)
                             + ", dragged",
                         [mode](CurrentObject& t) {
                             t.click(*t.a);
                             if (mode == 1)
                                 t.ribbon(ids::ID_EDIT_BTN_ROTATE);
                         },
                         [hit](CurrentObject& t) {
                             const std::map<int, QPoint> points = hitPointsOf(*t.a);
                             ASSERT_TRUE(points.count(hit));
                             dragFrom(t, points.at(hit), QPoint(17, 11));
                         }});
    const std::map<unsigned, Qt::Key> qtKeyOf = {{CTarnvik4View::kVkEscape, Qt::Key_Escape},
                                                 {CTarnvik4View::kVkSpace, Qt::Key_Space},
                                                 {CTarnvik4View::kVkDelete, Qt::Key_Delete}};
    CTarnvik4View& handler = *t.app->View();
    for (unsigned code = 1; code < 256; ++code) {
        const bool down = handler.OnKeyDown(code, 1, 0);
        const bool repeated = handler.OnKeyDown(code, 1, CTarnvik4View::kKeyRepeated);
        const bool up = handler.OnKeyUp(code, 1, 0);
        if (!down && !repeated && !up)
            continue;
        if (!qtKeyOf.count(code)) {
            ADD_FAILURE() << "the view's key " << code << " has no row";
            continue;
        }
        const Qt::Key key = qtKeyOf.at(code);
        auto send = [key](QEvent::Type type, bool autoRepeat) {
            return [key, type, autoRepeat](CurrentObject& t) {
                QKeyEvent e(type, key, Qt::NoModifier, QString(), autoRepeat);
                QApplication::sendEvent(t.view, &e);
                shelltest::settle();
            };
        };
        const std::string name = "key " + std::to_string(code);
        if (down)
            panes.push_back({name + " pressed", alone, send(QEvent::KeyPress, false)});
        if (repeated)
            panes.push_back({name + " repeated", alone, send(QEvent::KeyPress, true)});
        if (up)
            panes.push_back({name + " let go",
                            [send](CurrentObject& t) {
                                t.click(*t.a);
                                send(QEvent::KeyPress, false)(t);
                            },
                            send(QEvent::KeyRelease, false)});
    }
    // The looks of the application, one after the other.
    std::vector<Input>& looks = rows[Rows::LooksAndWindow];
    for (int id : commandIdsOf(t))
        if (id >= ids::ID_VIEW_APPLOOK_FIRST && id <= ids::ID_VIEW_APPLOOK_WINDOWS_7)
            looks.push_back({"look " + std::to_string(id), alone,
                             [id](CurrentObject&) { ASSERT_TRUE(platform::commands().dispatch(id)); }});
    // Last: what changes the view's size stays for the starts after it.
    looks.push_back({"the main window made smaller", alone,
                     [](CurrentObject& t) { t.frame->resize(t.frame->width() - 130, t.frame->height() - 90); }});
    looks.push_back({"the properties pane hidden", alone, ribbonRun(ids::ID_VIEW_CHK_SHOW_PROPPANE)});
    looks.push_back({"the CAM pane hidden", alone, ribbonRun(ids::ID_VIEW_CHK_SHOW_CAMPARAM)});
    looks.push_back({"the new-text pane hidden", alone, ribbonRun(ids::ID_VIEW_CHK_SHOW_ADDNEWTXT)});
    // The tables of the other tests.
    std::vector<Input>& commands = rows[Rows::CommandsAndChanges];
    for (const Command& command : everyCommand(saved))
        commands.push_back({std::string("command: ") + command.name, command.arrange, command.run});
    for (const Change& change : everyChange())
        commands.push_back({std::string("change: ") + change.name, change.arrange, change.run});
    return rows;
}

// Every command the route handles, every ribbon element, every control of
// the panes, every key and every press on a text's frame is looked up in
// the running program: one without a row of the whole-paint test or a
// stated reason fails.
TEST_F(CurrentObject, EveryInputOfTheProgramHasAWholePaintRow)
{
    begin();
    const std::set<int> commandIds = commandIdsOf(*this);
    std::set<std::string> rowNames;
    for (const auto& [part, inputs] : everyInput(*this))
        for (const Input& input : inputs)
            rowNames.insert(input.name);
    // The command each row runs, besides the changes' own.
    std::map<int, std::string> rowOf = {
        {ids::ID_FILE_NEW, "New of the application menu"},
        {ids::ID_FILE_OPEN, "Open of another document"},
        {ids::ID_VIEW_BTN_ZOOMFIT, "Zoom Fit"},
        {ids::ID_VIEW_BTN_ZOOMIN, "Zoom In"},
        {ids::ID_VIEW_BTN_ZOOMOUT, "Zoom Out"},
        {ids::ID_VIEW_CHK_GRIDSHOW, "grid hidden"},
        {ids::ID_VIEW_SPIN_GRIDX, "grid step typed"},
        {ids::ID_VIEW_SPIN_GRIDY, "grid Y step typed"},
        {ids::ID_VIEW_CHK_GRIDSNAP, "snap toggled"},
        {ids::ID_VIEW_CHK_OUTLINE, "tool outline shown"},
        {ids::ID_VIEW_BTN_RITBKGRND, "background loaded"},
        {ids::ID_VIEW_BTN_RITBKGRNDORIGIN, "background origin"},
        {ids::ID_VIEW_CHK_SHOW_BKGRND, "background hidden"},
        {ids::ID_EDIT_COPY, "Copy"},
        {ids::ID_SETTINGS_BTN, "Settings confirmed"},
        {ids::ID_VIEW_CHK_SHOW_PROPPANE, "the properties pane hidden"},
        {ids::ID_VIEW_CHK_SHOW_CAMPARAM, "the CAM pane hidden"},
        {ids::ID_VIEW_CHK_SHOW_ADDNEWTXT, "the new-text pane hidden"},
        {ids::ID_FILE_PRINT, "Print dialog closed"},
        {ids::ID_FILE_PRINT_PREVIEW, "Print Preview closed"},
        {ids::ID_FILE_PRINT_SETUP, "Print Setup closed"},
        {ids::ID_FILE_PRINT_DIRECT, "Quick Print"},
        {ids::ID_APP_ABOUT, "About closed"},
        {ids::ID_FILE_SAVE, "Save"},
        {ids::ID_FILE_SAVE_AS, "Save As"},
        {ids::ID_EDIT_UNDO, "change: Ctrl+Z"},
        {ids::ID_NEXT_PANE, "next pane (F6)"},
        {ids::ID_PREV_PANE, "previous pane (Shift+F6)"},
        {ids::ID_EXPORT_BTN_SAVERIT, "engraving file exported"},
        {ids::ID_EXPORT_BTN_SAVEDXF, "drawing exported"},
        {ids::ID_ADD_BTN_CREATE_SPEEDTXT, "Add to favorites, its box answered"},
        {ids::ID_EDIT_BTN_ALIGNINFO, "align help"},
        {kCopyDiameterToSpacing, "letter spacing from the tool diameter"},
        {ids::ID_VIEW_CHK_DEFWINPOS, "default window places chosen"},
        {ids::ID_EDIT_COMBO_SCALE_TXT, "scale measure chosen"},
        {ids::ID_ADD_BTN_SPEEDTXT, "command: favourite insert"},
    };
    for (int id = ids::ID_VIEW_APPLOOK_FIRST; id <= ids::ID_VIEW_APPLOOK_WINDOWS_7; ++id)
        rowOf[id] = "look " + std::to_string(id);
    for (const Change& change : everyChange())
        if (change.id != 0)
            rowOf.try_emplace(change.id, std::string("change: ") + change.name);
    const std::map<int, const char*> commandsWithoutRow = {
        {ids::ID_APP_EXIT, "ends the program"},
        {ids::ID_NC_CREATENC, "a modal dialog over the view that changes no object, as the dialog rows show"},
        {ids::ID_EDIT_EDIT_SCALEVALUE, "no command of its own: the Scale button reads it"},
    };
    // The control each row uses.
    const std::map<std::pair<std::string, int>, std::string> controlRowOf = {
        {{"properties", 1021}, "change: text typed"},
        {{"properties", 1010}, "change: font of the text"},
        {{"properties", 1093}, "workpiece made round"},
        {{"properties", 1011}, "Apply of a text's X"},
        {{"properties", 1012}, "Y applied"},
        {{"properties", 1014}, "width applied"},
        {{"properties", 1015}, "height applied"},
        {{"properties", 1016}, "angle applied"},
        {{"properties", 1004}, "arc start angle applied"},
        {{"properties", 1005}, "arc character height applied"},
        {{"properties", 1017}, "arc radius applied"},
        {{"properties", 1090}, "Apply of a text's X"},
        {{"properties", 1091}, "typed value reverted"},
        {{"properties", 1018}, "letter spacing typed"},
        {{"properties", 1065}, "letter spacing spin"},
        {{"properties", 1191}, "spacing with the tool diameter"},
        {{"properties", 1135}, "font spacing"},
        {{"properties", 1136}, "aspect locked"},
        {{"properties", 1137}, "size follows the width"},
        {{"properties", 1138}, "size follows the height"},
        {{"properties", 1006}, "box width applied"},
        {{"properties", 1140}, "box width spin"},
        {{"properties", 1019}, "change: mirror box"},
        {{"properties", 1020}, "mirror Y"},
        {{"CAM", 1010}, "tool diameter applied with the outline shown"},
        {{"CAM", 1090}, "tool diameter applied with the outline shown"},
        {{"CAM", 1091}, "machining value reverted"},
        {{"new text", 1007}, "command: finished wizard"},
        {{"new text", 1008}, "wizard of the second kind"},
        {{"new text", 1010}, "wizard of the third kind"},
        {{"new text", 1011}, "wizard of the fourth kind"},
    };
    const char* const notDrawn = "a machining value that the view does not draw";
    const std::map<std::pair<std::string, int>, const char*> controlsWithoutRow = {
        {{"CAM", 1089}, notDrawn}, {{"CAM", 1005}, notDrawn}, {{"CAM", 1006}, notDrawn}, {{"CAM", 1007}, notDrawn},
        {{"CAM", 1008}, notDrawn}, {{"CAM", 1009}, notDrawn}, {{"CAM", 1114}, notDrawn},
    };
    for (int id : commandIds) {
        const auto row = rowOf.find(id);
        if (row != rowOf.end())
            EXPECT_TRUE(rowNames.count(row->second)) << "command " << id << ": no row named " << row->second;
        else
            EXPECT_TRUE(commandsWithoutRow.count(id)) << "command " << id << " has neither a row nor a reason";
    }
    for (const auto& [paneName, pane] : {std::pair<std::string, platform::ControlPanel*>{"properties", prop},
                                         {"CAM", cam},
                                         {"new text", frame->NewTextPane()}})
        for (const auto& [widget, spec] : pane->Places()) {
            using K = platform::ControlKind;
            if (spec.id <= 0 || spec.kind == K::Static || spec.kind == K::Group || spec.kind == K::Picture)
                continue;
            const auto row = controlRowOf.find({paneName, spec.id});
            if (row != controlRowOf.end())
                EXPECT_TRUE(rowNames.count(row->second)) << paneName << " control " << spec.id << ": no row named "
                                                         << row->second;
            else
                EXPECT_TRUE(controlsWithoutRow.count({paneName, spec.id}))
                    << paneName << " control " << spec.id << " has neither a row nor a reason";
        }
}

class CurrentObjectRows : public CurrentObject, public ::testing::WithParamInterface<Rows> {
public:
    // The stores' bytes: the registry store and every file of the settings
    // folders.
    std::string stores() const
    {
        std::vector<std::filesystem::path> files = {root + "/registry.ini"};
        for (const char* folder : {"/user", "/common", "/userdata"})
            if (std::filesystem::is_directory(root + folder))
                for (const auto& entry : std::filesystem::recursive_directory_iterator(root + folder))
                    if (entry.is_regular_file())
                        files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        std::ostringstream out;
        for (const std::filesystem::path& file : files)
            out << file << ": " << std::ifstream(file, std::ios::binary).rdbuf() << '\n';
        return out.str();
    }
    // What a row finds of the program besides its three texts and that a
    // start sets: the stores, every element of the ribbon and control of the
    // panes as they show, the windows, the look, the display's mapping and
    // grid, the view's modes and the document's settings. Read once the
    // program's events are handled.
    struct ProgramState {
        std::string stores;
        std::string shown;
        CFrasParams defaults;
        bool operator==(const ProgramState&) const = default;
    };
    ProgramState programState()
    {
        shelltest::settle();
        std::ostringstream out;
        out.precision(17);
        platform::RibbonBar& bar = *frame->RibbonBar();
        bar.UpdateCommandUI();
        out << "tab " << bar.ActiveCategory() << '\n';
        for (const std::string& file : bar.RecentFiles())
            out << "recent " << file << '\n';
        auto describe = [&out](const QWidget* w) {
            out << w->isEnabled() << w->isVisible();
            if (!w->isVisible())
                return; // what a hidden field holds is filled in before it shows
            if (auto* button = qobject_cast<const QAbstractButton*>(w))
                out << " checked " << button->isChecked();
            if (auto* edit = qobject_cast<const QLineEdit*>(w))
                out << " text " << edit->text().toStdString();
            if (auto* combo = qobject_cast<const QComboBox*>(w))
                out << " choice " << combo->currentIndex() << '/' << combo->count() << ' '
                    << combo->currentText().toStdString();
        };
        for (const platform::RibbonElement* element : bar.Elements()) {
            out << "ribbon " << element->id << ' ';
            if (element->widget)
                describe(element->widget);
            if (element->action)
                out << " action " << element->action->isEnabled() << element->action->isChecked();
            out << '\n';
        }
        for (platform::ControlPanel* pane : {prop, cam, frame->NewTextPane()})
            for (const auto& [widget, spec] : pane->Places()) {
                out << "pane " << spec.id << ' ';
                describe(widget);
                out << '\n';
            }
        for (QDockWidget* dock : {frame->PropertiesDock(), frame->CamParamDock(), frame->NewTextDock()})
            out << "dock " << dock->isVisible() << ' ' << dock->geometry().x() << ',' << dock->geometry().y() << ' '
                << dock->width() << 'x' << dock->height() << '\n';
        out << "frame " << frame->width() << 'x' << frame->height() << " active " << frame->isActiveWindow()
            << " keys " << QApplication::focusWidget() << " view " << view->width() << 'x' << view->height() << '\n';
        out << "style " << QApplication::style()->name().toStdString() << " look " << app->m_look << " outline "
            << app->m_showToolWidth << " places " << app->m_deleteWorkspace << '\n';
        out << "display";
        for (double v : theDisplay.Mapping())
            out << ' ' << v;
        out << " grid " << theDisplay.gridX << ' ' << theDisplay.gridY << " snap " << theDisplay.snap << '\n';
        const CTarnvik4View& v = *app->View();
        out << "view " << v.m_mode << ' ' << v.m_previousMode << ' ' << v.m_gridShown << ' ' << v.m_backgroundShown
            << ' ' << (v.m_background != nullptr) << ' ' << v.m_pendingRotate << ' ' << v.m_scaleMode << ' '
            << v.m_scalingEnabled << ' ' << v.m_favouritesCount << ' ' << v.m_cursorKind << ' '
            << v.m_crossHair.shown << ' ' << v.m_pendingZoomFit << '\n';
        const CTarnvik4Doc& d = *doc;
        out << "document " << d.GetObjectCount() << ' ' << d.IsModified() << ' ' << d.m_undoRecording << ' '
            << d.m_undoCount << ' ' << d.m_undoSerial << ' ' << d.m_copyList.GetCount() << ' ' << d.m_gridSnap << ' '
            << d.m_linesBezier << ' ' << d.m_useInch << ' ' << d.m_dynamicTextWidth << ' ' << d.m_workpieceShape
            << ' ' << d.m_fileVersion << ' ' << d.m_selectionDiffers << ' ' << d.m_zeroX << ' ' << d.m_zeroY << ' '
            << d.m_postFileName << '|' << d.m_postFolder << '|' << d.m_progNr << '|' << d.m_comment << '|'
            << d.m_lastOpenFolder << " selected " << frame->GetSelectionCount() << '\n';
        return ProgramState{stores(), out.str(), d.m_defaultParams};
    }

    // The program as begin() leaves it, each row's world as a user sees it
    // first (zoomed to fit, whatever an earlier row's zoom or origin did).
    // The program the row before used is kept, its document made anew with
    // the three texts, when all else is as its start left it (the state the
    // start gave, the stores first); else it is started afresh. The window is
    // made active, the keyboard and the ribbon's tab go where the start put
    // them.
    void renew()
    {
        shelltest::settle();
        if (started && started->frame == frame && stores() == started->state.stores) {
            doc->OnNewDocument();
            // What a document keeps through New from its making: no undo
            // recording before the first press, an empty clipboard, the file
            // version of no file read.
            doc->m_undoRecording = false;
            doc->m_copyList.RemoveAll();
            doc->SetFileVersion(0);
            a = addFeed(10, 20, 111);
            b = addFeed(10, 60, 222);
            c = addFeed(60, 40, 333);
            frame->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
            frame->RibbonBar()->SetActiveCategory(started->tab);
            if (started->keys)
                started->keys->setFocus();
            doc->ZoomFit();
            view->InvalidateAll();
            if (programState() == started->state)
                return;
        }
        begin();
        doc->ZoomFit();
        view->InvalidateAll();
        started = Started{frame, frame->RibbonBar()->ActiveCategory(), QApplication::focusWidget(), programState()};
    }
    // The program a row may keep, and where its start left things.
    struct Started {
        QPointer<CMainFrame> frame; // none once that program has ended
        int tab;
        QPointer<QWidget> keys;
        ProgramState state;
    };
    std::optional<Started> started;
};

// After every input the view shows exactly what a paint of the whole view
// draws: nothing of the objects, the mapping or the looks before it stays
// on the screen. The rows are every command and input of the tables above
// and those that replace the objects, the mapping or how the view draws.
// Each row runs in the program the row before left when nothing but its
// document tells them apart (renew()); within a part, what a row leaves in
// the stores (the workpiece's shape, the grid, the look) is read by the
// next row's start.
TEST_P(CurrentObjectRows, AfterEveryInputTheViewShowsWhatAWholePaintDraws)
{
    begin();
    const std::vector<Input> inputs = everyInput(*this).at(GetParam());
    background::ForgetLibraryForTests();
    std::filesystem::copy_file(std::string(TARNVIK_STAGE_DIR) + "/libKorsbeld.so", programDir + "/libKorsbeld.so");
    for (const Input& input : inputs) {
        SCOPED_TRACE(input.name);
        renew();
        CTarnvik4Doc::SetAlignInfoDialogRunner([] {});
        input.arrange(*this);
        ASSERT_EQ(staleAfterInput(*this), 0) << "before the input";
        hook.clear();
        input.run(*this);
        EXPECT_EQ(staleAfterInput(*this), 0);
    }
    background::ForgetLibraryForTests();
}

std::string partName(const ::testing::TestParamInfo<Rows>& info) { return nameOf(info.param); }

INSTANTIATE_TEST_SUITE_P(Parts, CurrentObjectRows,
                         ::testing::Values(Rows::CommandsAndChanges, Rows::DocumentAndView, Rows::PanesFrameAndKeys,
                                           Rows::LooksAndWindow),
                         partName);

} // namespace
