// The keyboard is where the user works: at start and whenever one of the
// program's modal windows closes (message boxes, file dialogs, dialogs, the
// wizard) the keys go to the main window, or to the wizard when a box over it
// closes, so that Ctrl+Z or Ctrl+S reach their commands without a click. The
// windows are the program's own (the Qt message hook), closed with real keys
// typed where the keyboard is: the window that has the input focus.
#include "RunningProgram.h"

#include "platform/qt/ControlPanel.h"
#include "shell/CWizPageHorizTxt.h"
#include "shell/CWizardSheet.h"
#include "shell/CommandIds.h"
#include "shell/WizardTables.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>

#include <deque>
#include <filesystem>

using shelltest::RunningProgram;

namespace {

namespace fs = std::filesystem;

// Keys typed where the keyboard is.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QWindow* window = QGuiApplication::focusWindow();
    ASSERT_NE(window, nullptr) << "no window has the keyboard";
    QTest::keyClick(window, key, modifiers);
}

void type(const std::string& text)
{
    for (char c : text) {
        QWindow* window = QGuiApplication::focusWindow();
        ASSERT_NE(window, nullptr) << "no window has the keyboard";
        QTest::keyClick(window, c);
    }
}

bool isBox(QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; }
bool isFileDialog(QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; }
bool isDialog(QWidget* w) { return dynamic_cast<platform::ControlDialog*>(w) != nullptr; }
bool isWizard(QWidget* w) { return dynamic_cast<CWizardSheet*>(w) != nullptr; }
// The wizard once the keyboard is back in one of its fields (after a box it
// showed, which a busy machine may take a while to hand back).
bool isWizardInAField(QWidget* w) { return isWizard(w) && qobject_cast<QLineEdit*>(QApplication::focusWidget()); }

// A file dialog answered with a typed path.
void typePath(const std::string& path)
{
    press(Qt::Key_A, Qt::ControlModifier);
    type(path);
    press(Qt::Key_Return);
}

class ModalKeyboard : public RunningProgram {
public:
    struct Step {
        bool (*is)(QWidget*);
        std::function<void(QWidget*)> keys;
    };

    void SetUp() override
    {
        RunningProgram::SetUp();
        fs::create_directories(root + "/out");
        // Create NC runs the staged libraries with the staged definition.
        const std::string stage = TARNVIK_STAGE_DIR;
        fs::create_directories(programDir + "/PP");
        for (const char* file : {"libzekpp.so", "libpellor.so", "PP/Fanuc_mm.fgf"})
            fs::copy_file(stage + "/" + file, programDir + "/" + file);
    }
    void TearDown() override
    {
        steps.clear();
        // A poll still queued goes with its owner: it would run in the next
        // test, on this fixture after it is freed.
        poller.reset();
        RunningProgram::TearDown();
    }

    // The program as main() starts it: its own message boxes and file
    // dialogs, nothing activated by the test.
    void launch(std::vector<std::string> arguments = {"Tarnvik5"})
    {
        shelltest::settle();
        app.reset();
        app = std::make_unique<CTarnvik4App>();
        app->InstallQtMessageHook();
        ASSERT_TRUE(app->InitInstance(arguments));
        frame = app->MainFrame();
        view = frame->ViewWindow();
        doc = app->Document();
        shelltest::settle();
    }

    // The user's part: each step waits until its window is open with the
    // keyboard in it, then types. Runs from every event loop, also the modal
    // ones that a step's own keys open.
    void play(const std::vector<Step>& list)
    {
        steps.assign(list.begin(), list.end());
        waited = 0;
        QTimer::singleShot(20, poller.get(), [this] { poll(); });
    }
    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (steps.empty() && !modal)
            return;
        QTimer::singleShot(20, poller.get(), [this] { poll(); });
        if (!steps.empty() && modal && steps.front().is(modal)
            && QGuiApplication::focusWindow() == modal->windowHandle()) {
            Step step = steps.front();
            steps.pop_front();
            waited = 0;
            step.keys(modal);
        } else if ((waited += 20) > 5000) {
            ADD_FAILURE() << steps.size() << " steps left, a window open: "
                          << (modal ? modal->metaObject()->className() : "none")
                          << "; the keyboard in: " << (QGuiApplication::focusWindow() ? "a window" : "none");
            steps.clear();
            waited = 0;
            while (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
        }
    }
    void settle()
    {
        EXPECT_TRUE(QTest::qWaitFor([this] { return steps.empty(); }, shelltest::kWaitLimitMs))
            << steps.size() << " steps not played";
        shelltest::settle();
    }

    // Ctrl+Z right after a change takes it back; Ctrl+S on the untitled
    // document asks for a name (the dialog closed with Escape).
    void expectUndoByKey()
    {
        doc->m_undoRecording = true;
        doc->SetModifiedFlag(true);
        addText(40, 40);
        doc->SetModifiedFlag(true);
        const int serial = doc->m_undoSerial;
        press(Qt::Key_Z, Qt::ControlModifier);
        settle();
        EXPECT_EQ(doc->m_undoSerial, serial - 1) << "Ctrl+Z did not undo";
    }
    void expectSaveAsByKey()
    {
        bool asked = false;
        play({{isFileDialog, [&](QWidget*) {
                   asked = true;
                   press(Qt::Key_Escape);
               }}});
        press(Qt::Key_S, Qt::ControlModifier);
        settle();
        EXPECT_TRUE(asked) << "Ctrl+S did not save";
    }
    void expectKeyboardIn(QWidget* window, QWidget* focus)
    {
        EXPECT_EQ(QApplication::activeWindow(), window);
        EXPECT_EQ(QGuiApplication::focusWindow(), window->windowHandle());
        EXPECT_EQ(QApplication::focusWidget(), focus);
    }

    std::deque<Step> steps;
    int waited = 0;
    std::unique_ptr<QObject> poller = std::make_unique<QObject>(); // the owner of the queued polls
};

TEST_F(ModalKeyboard, AtStartAndAfterEveryModalWindowTheKeysGoWhereTheUserWorks)
{
    const std::string broken = root + "/out/broken.vrl5";
    std::ofstream(broken, std::ios::binary) << "not a drawing";
    auto enter = [](QWidget*) { press(Qt::Key_Return); };
    auto escape = [](QWidget*) { press(Qt::Key_Escape); };
    auto none = [](ModalKeyboard&) {};

    struct Case {
        const char* name;
        std::function<void(ModalKeyboard&)> before;
        std::vector<std::string> arguments;
        std::vector<Step> steps;
        std::function<void(ModalKeyboard&)> run;
        // Where the keys go in the main window when not to the view: the pane
        // field the user typed in before the window opened.
        QWidget* (*control)(CMainFrame&) = nullptr;
    };
    const Case cases[] = {
        {"first start, unit chosen with Enter",
         [](ModalKeyboard&) { CTarnvik4Doc::SetUnitDialogRunner(nullptr); },
         {"Tarnvik5"},
         {{isDialog,
           [](QWidget* w) {
               QTest::mouseClick(dynamic_cast<platform::ControlDialog*>(w)->panel().control(1119), Qt::LeftButton);
               press(Qt::Key_Return);
           }}},
         none},
        {"start", none, {"Tarnvik5"}, {}, none},
        {"start with a document that cannot be opened", none, {"Tarnvik5", broken}, {{isBox, enter}}, none},
        {"File Open of a document that cannot be opened",
         none,
         {"Tarnvik5"},
         {{isFileDialog, [=](QWidget*) { typePath(broken); }}, {isBox, enter}},
         [](ModalKeyboard&) { press(Qt::Key_O, Qt::ControlModifier); }},
        {"Create NC, the program's name typed, its box closed with Enter",
         none,
         {"Tarnvik5"},
         {{isDialog, enter}, {isFileDialog, [this](QWidget*) { typePath(root + "/out/prog.nc"); }}, {isBox, enter}},
         [](ModalKeyboard& t) {
             t.addText(20, 30);
             t.clickRibbon(ids::ID_NC_CREATENC);
         }},
        {"Settings closed with Escape",
         none,
         {"Tarnvik5"},
         {{isDialog, escape}},
         [](ModalKeyboard& t) { t.clickRibbon(ids::ID_SETTINGS_BTN); }},
        {"About closed with Enter",
         none,
         {"Tarnvik5"},
         {{isDialog, enter}},
         [](ModalKeyboard& t) { t.clickRibbon(ids::ID_APP_ABOUT); }},
        {"a wizard closed with Escape after its box for a value out of range",
         none,
         {"Tarnvik5"},
         {{isWizard, [](QWidget* w) { static_cast<CWizardSheet*>(w)->next(); }},
          {isWizard,
           [](QWidget* w) {
               auto* page = dynamic_cast<CWizPageHorizTxt*>(static_cast<CWizardSheet*>(w)->currentPage());
               ASSERT_NE(page, nullptr);
               QWidget* width = page->Panel().control(wizard::HorizIds().w);
               QTest::mouseClick(width, Qt::LeftButton);
               press(Qt::Key_A, Qt::ControlModifier);
               type("0");
               press(Qt::Key_Tab);
           }},
          {isBox, enter},
          {isWizardInAField,
           [](QWidget* w) {
               // Back in the wizard, in the field refused.
               auto* page = dynamic_cast<CWizPageHorizTxt*>(static_cast<CWizardSheet*>(w)->currentPage());
               ASSERT_NE(page, nullptr);
               auto* width = qobject_cast<QLineEdit*>(page->Panel().control(wizard::HorizIds().w));
               EXPECT_EQ(QApplication::focusWidget(), width);
               press(Qt::Key_A, Qt::ControlModifier);
               type("70");
               EXPECT_EQ(width->text(), "70");
               press(Qt::Key_Escape);
           }}},
         [](ModalKeyboard& t) { QTest::mouseClick(t.frame->NewTextPane()->control(1007), Qt::LeftButton); }},
        {"the pane's box for Enter in a field",
         none,
         {"Tarnvik5"},
         {{isBox, enter}},
         [](ModalKeyboard& t) {
             QTest::mouseClick(t.frame->PropertiesPane()->control(1015), Qt::LeftButton);
             type("5");
             press(Qt::Key_Return);
         },
         [](CMainFrame& f) { return f.PropertiesPane()->control(1015); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.before(*this);
        frame = nullptr;
        play(c.steps);
        launch(c.arguments);
        ASSERT_NE(frame, nullptr);
        c.run(*this);
        settle();
        QWidget* keys = c.control ? c.control(*frame) : view;
        expectKeyboardIn(frame, keys);
        // A field keeps Ctrl+Z for its own text.
        if (!qobject_cast<QLineEdit*>(keys))
            expectUndoByKey();
        expectSaveAsByKey();
        expectKeyboardIn(frame, keys);
        millimetres();
    }
}

} // namespace
