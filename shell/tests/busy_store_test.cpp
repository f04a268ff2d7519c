// The program's settings store while another program changes it (holds its
// lock), and a store too large to be written: what one user action waits,
// what it says, and what the store is given.

#include "RunningProgram.h"

#include "document/AppProfile.h"
#include "document/CTarnvik4View.h"
#include "platform/CommandDispatcher.h"
#include "platform/IniProfile.h"
#include "platform/StoreLock.h"
#include "platform/StorePath.h"
#include "platform/TextCodec.h"
#include "shared/SettingsFile.h"
#include "shared/SettingsStore.h"
#include "shell/CSettingsDlg.h"
#include "shell/CWizPageTxtAndFnt.h"
#include "shell/CWizardSheet.h"
#include "shell/CommandIds.h"
#include "shell/NewTextPaneCommands.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QWindow>
#include <QWizard>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// The window system's queue, where what the user types waits until the
// program takes it, as a platform plugin fills it: Qt's entry point, which
// no installed header declares.
class QWindowSystemInterface {
public:
    struct AsynchronousDelivery {};
    template <typename Delivery>
    static bool handleKeyEvent(QWindow* window, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                               const QString& text, bool autorepeat, ushort count);
};

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// How long a writer waits for a held lock here: one action's whole time
// stays below two of them, its fault (a wait per key) far above.
constexpr int kWaitMs = 400;

long long msSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Another program in the middle of changing the store: the lock file beside
// it held on an open file description of its own.
class HeldLock {
public:
    explicit HeldLock(const std::string& lockFile)
    {
        m_fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        EXPECT_GE(m_fd, 0) << lockFile;
        EXPECT_EQ(::flock(m_fd, LOCK_EX | LOCK_NB), 0);
    }
    ~HeldLock() { release(); }
    void release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

std::string settingsWalked;
int walksToSettings = 0;

class BusyStore : public shelltest::RunningProgram {
protected:
    void SetUp() override
    {
        RunningProgram::SetUp();
        platform::StoreLock::SetWaitForTests(kWaitMs);
        ASSERT_TRUE(shared::SettingsFilePath(1, store));
        lockFile = fs::path(store).parent_path().string() + "/.settingsW.ini.lock";
        fs::create_directories(fs::path(store).parent_path());
        registry = AppProfile::Store().file();
        const fs::path registryPath(registry);
        registryLock = registryPath.parent_path().string() + "/." + registryPath.filename().string() + ".lock";
    }
    void TearDown() override
    {
        CWizardSheet::Script() = nullptr;
        RunningProgram::TearDown();
        platform::StoreLock::SetWaitForTests(-1);
        platform::setMaxWriteBytesForTests(0);
        platform::SetStoreWalkHookForTests(nullptr);
    }

    // What the box of a write the held lock refused says after what was not kept.
    std::wstring busyReason() const
    {
        return L"\n" + platform::utf8ToWide(store) + L" is being changed by another program, which holds its lock "
               + platform::utf8ToWide(lockFile) + L". Nothing was changed; try again.";
    }

    // The same for the registry store.
    std::wstring registryBusy() const
    {
        return L"\n" + platform::utf8ToWide(registry) + L" is being changed by another program, which holds its lock "
               + platform::utf8ToWide(registryLock) + L". Nothing was changed; try again.";
    }

    std::wstring stored(const std::string& key) const
    {
        return platform::getProfileString(std::wstring_view(L"LAST_USED_VALUES"), platform::cp1252ToWide(key), L"",
                                          store);
    }

    // The new-text pane's Horizontal button, "AB" in Lines.fnt, Next and a
    // click on Finish; finishing is how long Finish took until the wizard's
    // work was done, opening how long the wizard took to open.
    void newHorizontalText(long long* opening = nullptr, long long* finishing = nullptr)
    {
        Clock::time_point clicked = Clock::now(), finished;
        CWizardSheet::Script() = [&](CWizardSheet& sheet) {
            if (opening)
                *opening = msSince(clicked);
            shelltest::handlePendingEvents();
            if (auto* page = dynamic_cast<CWizPageTxtAndFnt*>(sheet.currentPage())) {
                page->Panel().Type(1088, "AB");
                page->m_ComboSpecial->SelectFont("Lines.fnt");
                page->OnSelchangeComboSpecial();
                shelltest::handlePendingEvents();
                sheet.PressNext();
                shelltest::handlePendingEvents();
                finished = Clock::now();
                QTest::mouseClick(sheet.button(QWizard::FinishButton), Qt::LeftButton);
            }
            if (sheet.isVisible())
                sheet.reject();
        };
        QTest::mouseClick(frame->NewTextPane()->control(1007), Qt::LeftButton);
        if (finishing)
            *finishing = msSince(finished);
        CWizardSheet::Script() = nullptr;
        shelltest::settle();
    }

    // Types the value into the field of the pane (the properties pane's, or
    // the milling parameters') and clicks the pane's Apply.
    void typeAndApply(bool cam, int edit, const char* value, bool apply = true)
    {
        platform::ControlPanel* pane = cam ? frame->CamParamPane() : frame->PropertiesPane();
        (cam ? frame->CamParamDock() : frame->PropertiesDock())->raise();
        auto* field = qobject_cast<QLineEdit*>(pane->control(edit));
        ASSERT_NE(field, nullptr);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, value);
        if (apply)
            QTest::mouseClick(pane->control(ids::IDC_APPLY), Qt::LeftButton);
        shelltest::settle();
    }
    bool applyLit() { return frame->CamParamPane()->IsItemEnabled(ids::IDC_APPLY); }

    // A text made current, its values in the panes.
    void textInThePanes()
    {
        app->View()->SetCurrentObject(addText(10, 10));
        shelltest::settle();
    }

    std::string store;
    std::string lockFile;
    std::string registry;
    std::string registryLock;
};

constexpr int kEditDepth = 1005;
constexpr int kEditFeedXY = 1007;
constexpr int kEditSpacing = 1018;

// Tool width while another program holds the store: each click is refused
// and said, as a passing state; once the lock is free the next click is
// kept; held again, the click is refused and said again.
TEST_F(BusyStore, EachRefusedToolWidthIsSaidAndTheNextFreeOneIsKept)
{
    start();
    const std::wstring said = L"The choice Tool width was not saved." + busyReason();
    auto held = std::make_unique<HeldLock>(lockFile);
    hook.clear();
    for (int click = 0; click < 2; ++click) {
        const auto clicked = Clock::now();
        clickRibbon(ids::ID_VIEW_CHK_OUTLINE);
        EXPECT_LT(msSince(clicked), 2 * kWaitMs);
    }
    EXPECT_EQ(hook.boxTexts(), (std::vector<std::wstring>{said, said}));
    EXPECT_EQ(stored("ID_VIEW_CHK_OUTLINE"), L"");

    held->release();
    clickRibbon(ids::ID_VIEW_CHK_OUTLINE);
    EXPECT_EQ(stored("ID_VIEW_CHK_OUTLINE"), L"1");
    EXPECT_EQ(hook.boxTexts().size(), 2u);

    held = std::make_unique<HeldLock>(lockFile);
    clickRibbon(ids::ID_VIEW_CHK_OUTLINE);
    EXPECT_EQ(hook.boxTexts(), (std::vector<std::wstring>{said, said, said}));
    EXPECT_EQ(stored("ID_VIEW_CHK_OUTLINE"), L"1");
}

// Counts the presses of a key that the program's widgets handle, apart for
// those handled while a write is under way. A press reaches its window first
// (where the program may keep it for later), then the widgets it passes: it
// counts once, at the first widget.
class KeyCounter : public QObject {
public:
    explicit KeyCounter(int key) : m_key(key) { qApp->installEventFilter(this); }
    ~KeyCounter() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != m_key)
            return false;
        if (qobject_cast<QWindow*>(receiver))
            m_atWindow = true;
        else if (m_atWindow && receiver->isWidgetType()) {
            m_atWindow = false;
            ++(writing ? duringWrite : after);
        }
        return false;
    }
    bool writing = false;
    int duringWrite = 0, after = 0;

private:
    int m_key;
    bool m_atWindow = false;
};

// While a write waits for the store another program holds, the windows
// repaint but take no input: a key the user pressed meanwhile is taken once
// the write is done, never inside it.
TEST_F(BusyStore, AKeyPressedWhileAWriteWaitsIsTakenAfterIt)
{
    start();
    HeldLock held(lockFile);
    hook.clear();
    KeyCounter keys(Qt::Key_F24);
    QWindow* window = frame->windowHandle();
    ASSERT_NE(window, nullptr);
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
            window, type, Qt::Key_F24, Qt::NoModifier, QString(), false, 1);
    keys.writing = true;
    const auto clicked = Clock::now();
    ASSERT_TRUE(platform::commands().dispatch(ids::ID_VIEW_CHK_OUTLINE));
    EXPECT_GE(msSince(clicked), kWaitMs / 2) << "the write did not wait";
    keys.writing = false;
    // The loop looks at the input left waiting when it is woken, as the
    // window system's next event wakes it.
    QCoreApplication::eventDispatcher()->wakeUp();
    shelltest::settle();
    EXPECT_EQ(keys.duringWrite, 0);
    EXPECT_EQ(keys.after, 1);
    EXPECT_EQ(hook.boxTexts(), (std::vector<std::wstring>{L"The choice Tool width was not saved." + busyReason()}));
}

// Opening New Text, the choice of a font and Finish are an action each: each
// waits for the held store once and says once what it did not keep; the
// text is made.
// Once the lock is free, the next Finish keeps the page and the font.
TEST_F(BusyStore, OpeningAndFinishingTheWizardWaitOnceEach)
{
    start();
    const int objects = doc->GetObjectCount();
    {
        HeldLock held(lockFile);
        hook.clear();
        long long opening = 0, finishing = 0;
        newHorizontalText(&opening, &finishing);
        EXPECT_LT(opening, 2 * kWaitMs);
        EXPECT_LT(finishing, 2 * kWaitMs);
        EXPECT_EQ(hook.boxTexts(),
                  (std::vector<std::wstring>{L"The default milling parameters were not saved." + busyReason(),
                                             L"The font choice was not saved." + busyReason(),
                                             L"The values of the new text were not saved for the next new text."
                                                 + busyReason()}));
        EXPECT_EQ(doc->GetObjectCount(), objects + 1);
        EXPECT_EQ(stored("WizPageTxtAndFnt.LastUsedFontSTD_0"), L"");
    }
    hook.clear();
    newHorizontalText();
    EXPECT_TRUE(hook.boxTexts().empty());
    EXPECT_EQ(stored("WizPageTxtAndFnt.LastUsedFontSTD_0"), L"Lines.fnt");
    EXPECT_EQ(stored("IDC_HORZTXT_EDIT_W"), L"30.000000");
}

// File > Exit of a changed drawing while the store is held: one wait before
// "Save changes?", one box that names what was not kept, none after "No".
TEST_F(BusyStore, AClosingWaitsOnceAndSaysOnce)
{
    start();
    addText(10, 10);
    doc->SetModifiedFlag(true);
    HeldLock held(lockFile);
    clickRibbon(ids::ID_VIEW_CHK_OUTLINE); // refused and said; the close names it again
    hook.clear();
    hook.answerBoxes({platform::IDNO, platform::IDOK});
    const auto closing = Clock::now();
    frame->close();
    shelltest::settle();
    EXPECT_LT(msSince(closing), 2 * kWaitMs);
    const std::vector<std::wstring> boxes = hook.boxTexts();
    ASSERT_EQ(boxes.size(), 2u);
    // The registry store is free: the window layout is kept, and not named.
    EXPECT_EQ(boxes[1], L"The choice Tool width was not saved.\nThe choice Default windows positions on next start "
                        L"was not saved."
                            + busyReason());
    EXPECT_EQ(hook.pendingBoxAnswers(), 0u);
}

// File > Exit with only the registry store held: the choice goes to the
// settings store, and the one box names only what the registry did not keep
// (not the workpiece it holds as it is).
TEST_F(BusyStore, AClosingNamesOnlyWhatWasNotKept)
{
    start();
    HeldLock held(registryLock);
    hook.clear();
    const auto closing = Clock::now();
    frame->close();
    shelltest::settle();
    EXPECT_LT(msSince(closing), 2 * kWaitMs);
    EXPECT_EQ(hook.boxTexts(), (std::vector<std::wstring>{L"The window layout was not saved." + registryBusy()}));
    EXPECT_EQ(stored("DeleteWinPosRegKeyOnNextStart"), L"0");
}

// File > Open with the registry store held: one wait, one box naming what
// was not kept. The recent file it did not keep goes in front with the
// next open on a free store, before the file that open adds.
TEST_F(BusyStore, AnOpenWaitsOnceAndNamesWhatWasNotKept)
{
    start();
    const std::string folder = fs::path(store).parent_path().parent_path().string();
    const std::string a = folder + "/a.vrl5", b = folder + "/b.vrl5", c = folder + "/c.vrl5";
    for (const std::string& file : {c, a, b})
        ASSERT_TRUE(doc->OnSaveDocument(file));
    ASSERT_EQ(app->RecentFiles(), (std::vector<std::string>{b, a, c}));
    doc->GetObjectAt(0)->W = 250; // the workpiece the open leaves is kept for the next
    {
        HeldLock held(registryLock);
        hook.clear();
        const auto opening = Clock::now();
        app->OpenRecentFile(c);
        EXPECT_LT(msSince(opening), 2 * kWaitMs);
        EXPECT_EQ(hook.boxTexts(), (std::vector<std::wstring>{L"The workpiece's size and place were not saved.\nThe "
                                                              L"file was not added to the list of recent files."
                                                              + registryBusy()}));
        EXPECT_EQ(app->RecentFiles(), (std::vector<std::string>{b, a, c}));
    }
    hook.clear();
    app->OpenRecentFile(a);
    EXPECT_TRUE(hook.boxTexts().empty());
    EXPECT_EQ(app->RecentFiles(), (std::vector<std::string>{a, c, b}));
}

// A start with both stores held is one action: one box, once the window is
// up, naming what neither kept; the close writes what they still owe.
TEST_F(BusyStore, AStartWithBothStoresHeldSaysOnce)
{
    {
        HeldLock settings(lockFile);
        HeldLock held(registryLock);
        start();
        EXPECT_EQ(hook.boxTexts(),
                  (std::vector<std::wstring>{L"The settings this start saves were not saved. Their values are used in "
                                             L"this run.\nThe program's look was not saved.\nThe workpiece's size and "
                                             L"place were not saved."
                                             + busyReason() + registryBusy()}));
    }
    hook.clear();
    frame->close();
    shelltest::settle();
    EXPECT_TRUE(hook.boxTexts().empty());
    EXPECT_EQ(stored("IDC_HORZTXT_EDIT_BOXW"), L"5.000000");
    EXPECT_EQ(stored("DeleteWinPosRegKeyOnNextStart"), L"0");
    EXPECT_TRUE(AppProfile::Store().getInt(AppProfile::SectionKey(L"Workspace"), L"ApplicationLook").has_value());
}

// Apply of the milling parameters while a fresh store is held: the box names
// the setting changed (and what an earlier refusal left), and Apply stays lit
// to try again; the next Apply on a free store writes the refused values
// with its own.
TEST_F(BusyStore, ARefusedApplyIsWrittenWithTheNextOne)
{
    start();
    textInThePanes();
    {
        HeldLock held(lockFile);
        hook.clear();
        typeAndApply(true, kEditDepth, "-2.5");
        EXPECT_TRUE(applyLit());
        typeAndApply(true, kEditFeedXY, "120");
        EXPECT_EQ(hook.boxTexts(),
                  (std::vector<std::wstring>{L"The setting Cutting depth was not saved." + busyReason(),
                                             L"The settings Cutting depth, Feed XY were not saved." + busyReason()}));
        EXPECT_TRUE(applyLit());
        EXPECT_EQ(stored("Param.DepthZ"), L"");
    }
    hook.clear();
    typeAndApply(true, kEditFeedXY, "130");
    EXPECT_TRUE(hook.boxTexts().empty());
    EXPECT_EQ(stored("Param.DepthZ"), L"-2.500000");
    EXPECT_EQ(stored("Param.FeedXY"), L"130.000000");
    EXPECT_FALSE(applyLit());
}

// Refused writes of every kind go with the next write of the store, and the
// close writes what is still owed: the defaults of a refused Apply, the
// letter spacing typed, the wizard's values and its recent font.
TEST_F(BusyStore, TheCloseWritesWhatRefusedWritesOwe)
{
    start();
    textInThePanes();
    typeAndApply(true, kEditDepth, "-1.5");
    {
        HeldLock held(lockFile);
        hook.clear();
        typeAndApply(true, kEditDepth, "-3");
        typeAndApply(false, kEditSpacing, "2", false);
        newHorizontalText();
        const std::vector<std::wstring> boxes = hook.boxTexts();
        ASSERT_GE(boxes.size(), 2u);
        EXPECT_EQ(boxes[0], L"The setting Cutting depth was not saved." + busyReason());
        EXPECT_EQ(boxes[1], L"The setting Letter spacing was not saved." + busyReason());
    }
    EXPECT_EQ(stored("WizPageTxtAndFnt.LastUsedFontSTD_0"), L"");
    hook.clear();
    hook.answerBoxes({platform::IDNO});
    frame->close();
    shelltest::settle();
    EXPECT_EQ(hook.boxTexts().size(), 1u); // "Save changes?"
    EXPECT_EQ(stored("Param.DepthZ"), L"-3.000000");
    EXPECT_EQ(stored("Param.CharSpace"), L"2.000000");
    EXPECT_EQ(stored("WizPageTxtAndFnt.LastUsedFontSTD_0"), L"Lines.fnt");
    EXPECT_EQ(stored("IDC_HORZTXT_EDIT_W"), L"30.000000");
}

// OK of the settings dialog while the store is held: the dialog's own write
// and the language and lines after it are one action, which waits once and
// says once that the settings were not saved.
TEST_F(BusyStore, TheSettingsDialogsOkWaitsOnceAndSaysOnce)
{
    start();
    HeldLock held(lockFile);
    hook.clear();
    auto dialog = std::make_shared<QPointer<platform::ControlDialog>>();
    Clock::time_point ok;
    shelltest::later({[dialog] {
                          *dialog = dynamic_cast<platform::ControlDialog*>(QApplication::activeModalWidget());
                          ASSERT_FALSE(dialog->isNull());
                          QTest::mouseClick((*dialog)->panel().control(CSettingsDlg::IDC_CHECK_DYNTEXT), Qt::LeftButton);
                      },
                      [dialog, &ok] {
                          ASSERT_FALSE(dialog->isNull());
                          ok = Clock::now();
                          QTest::mouseClick((*dialog)->panel().control(1), Qt::LeftButton);
                      }});
    ASSERT_TRUE(platform::commands().dispatch(ids::ID_SETTINGS_BTN));
    EXPECT_LT(msSince(ok), 2 * kWaitMs);
    EXPECT_EQ(hook.boxTexts(), (std::vector<std::wstring>{L"The settings could not be saved." + busyReason()}));
    EXPECT_EQ(stored("Settings.dynamicTextWidth"), L"");
}

// Keys typed while a write waits for the held store are the user's input for
// where they were typed: kept through the wait and the box it ends in, and
// given to their field once the box is answered, never to the box. Typed
// here with the program's own boxes, where the keyboard is: the first key
// starts the wait, the others come during it; the box is answered with a key
// typed once it shows, and the lock is let go meanwhile.
class KeysDuringAWait : public BusyStore {
protected:
    void launch()
    {
        shelltest::settle();
        app.reset();
        app = std::make_unique<CTarnvik4App>();
        app->InstallQtMessageHook();
        ASSERT_TRUE(app->InitInstance({"Tarnvik5"}));
        frame = app->MainFrame();
        view = frame->ViewWindow();
        doc = app->Document();
        shelltest::settle();
    }
    static void typeHere(QKeySequence keys)
    {
        for (int i = 0; i < keys.count(); ++i)
            QTest::keyClick(QGuiApplication::focusWindow(), keys[i].key(), keys[i].keyboardModifiers());
    }
    // Types first where the keyboard is while the lock is held; the other
    // keys come during the wait that key starts. Counts the boxes that
    // show; the first lets the lock go, and each is answered with Return
    // once it has the keyboard.
    void typeWhileHeld(Qt::Key first, QKeySequence during)
    {
        whileHeld([first] { typeHere(QKeySequence(first)); }, during);
    }
    void whileHeld(const std::function<void()>& first, QKeySequence during)
    {
        HeldLock held(lockFile);
        boxes = 0;
        boxTexts.clear();
        boxStayedOpen = false;
        QPointer<QWidget> seen;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || box == seen || !box->isVisible() || QGuiApplication::focusWindow() != box->windowHandle())
                return;
            seen = box;
            boxTexts.push_back(box->text().remove(QChar(0x2060)));
            if (++boxes == 1) {
                held.release();
                // Nothing typed before it showed answers it.
                shelltest::handlePendingEvents();
                boxStayedOpen = box->isVisible();
                // A box left open costs nothing: no timer runs meanwhile to
                // see whether what was typed during the wait can go on.
                TimerCounter timers;
                QTest::qWait(200);
                timersWhileOpen = timers.count;
            }
            typeHere(QKeySequence(Qt::Key_Return));
        });
        watch.start(20);
        // The first turn of the event loop is inside the wait (its pump).
        QTimer::singleShot(0, [during] { typeHere(during); });
        first();
        shelltest::settle();
        watch.stop();
    }

    // Counts the single-shot timers that fire, the program's own (the test's
    // watch is a timer of another kind).
    struct TimerCounter : QObject {
        TimerCounter() { qApp->installEventFilter(this); }
        ~TimerCounter() override { qApp->removeEventFilter(this); }
        bool eventFilter(QObject* to, QEvent* event) override
        {
            if (event->type() == QEvent::Timer && std::strcmp(to->metaObject()->className(), "QSingleShotTimer") == 0)
                ++count;
            return false;
        }
        int count = 0;
    };

    int boxes = 0;
    QStringList boxTexts;
    bool boxStayedOpen = false;
    int timersWhileOpen = -1;
};

TEST_F(KeysDuringAWait, LetterSpacingKeepsEveryDigitTyped)
{
    launch();
    StdText* text = addText(10, 10);
    shelltest::markSelected(*app->View(), *frame, {text});
    frame->UpdatePropertiesPane(text);
    frame->UpdateCamParamPane(text);
    frame->PropertiesDock()->raise();
    shelltest::settle();
    auto* spacing = qobject_cast<QLineEdit*>(frame->PropertiesPane()->control(1018));
    ASSERT_NE(spacing, nullptr);
    spacing->setFocus(Qt::OtherFocusReason);
    shelltest::settle();
    ASSERT_EQ(QApplication::focusWidget(), spacing);
    typeHere(QKeySequence(Qt::CTRL | Qt::Key_A)); // the first key types over the field

    typeWhileHeld(Qt::Key_2, QKeySequence(Qt::Key_3, Qt::Key_Return));
    // The Return typed during the wait is the field's, which answers it so.
    EXPECT_EQ(boxTexts, QStringList({QString::fromStdWString(L"The setting Letter spacing was not saved." + busyReason()),
                                     QStringLiteral("To confirm the new value, you must click the Apply button.")}));
    EXPECT_TRUE(boxStayedOpen);
    shelltest::waitUntil([spacing] { return spacing->text() != QStringLiteral("2"); });
    EXPECT_EQ(spacing->text(), QStringLiteral("23"));
    EXPECT_EQ(text->params.CharSpace, 23.0);
    EXPECT_EQ(std::stod(platform::wideToUtf8(stored("Param.CharSpace"))), 23.0);
}

// A key typed during the wait that is a shortcut of the window runs as that
// shortcut after the box: F6 takes the keyboard from the drawing to a pane.
TEST_F(KeysDuringAWait, AShortcutTypedDuringAWaitRunsAfterTheBox)
{
    launch();
    view->setFocus(Qt::OtherFocusReason);
    shelltest::settle();
    ASSERT_EQ(QApplication::focusWidget(), view);
    whileHeld([this] { clickRibbon(ids::ID_VIEW_CHK_OUTLINE); }, QKeySequence(Qt::Key_F6));
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(boxStayedOpen);
    EXPECT_EQ(timersWhileOpen, 0);
    // QTest's click reaches the button outside Qt's own delivery, as no
    // user's click does: the hand-on may come a turn of the loop later.
    EXPECT_TRUE(shelltest::waitUntil([this] { return QApplication::focusWidget() != view; }));
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->window(), frame);
}

TEST_F(KeysDuringAWait, TheWizardsFontListMovesByEveryArrowKey)
{
    for (const char* name : {"B.fnt", "C.fnt", "D.fnt", "E.fnt", "F.fnt"})
        std::ofstream(programDir + "/FONTS/" + name, std::ios::binary) << shelltest::lineFont();
    launch();
    int reference = -1, reached = -1, start = -1;
    CWizardSheet::Script() = [&](CWizardSheet& sheet) {
        struct Close {
            CWizardSheet& sheet;
            ~Close() { sheet.reject(); }
        } close{sheet};
        shelltest::handlePendingEvents();
        auto* page = dynamic_cast<CWizPageTxtAndFnt*>(sheet.currentPage());
        ASSERT_NE(page, nullptr);
        page->Panel().Type(1088, "AB");
        CFontCombo* fonts = page->m_ComboSpecial;
        fonts->SelectFont("B.fnt");
        page->OnSelchangeComboSpecial();
        sheet.activateWindow();
        fonts->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(shelltest::waitUntil([&] {
            return QApplication::focusWidget() == fonts && QGuiApplication::focusWindow() == sheet.windowHandle();
        }));
        start = fonts->currentIndex();
        // Where three arrow keys take the list on a free store, and back.
        typeHere(QKeySequence(Qt::Key_Down, Qt::Key_Down, Qt::Key_Down));
        reference = fonts->currentIndex();
        typeHere(QKeySequence(Qt::Key_Up, Qt::Key_Up, Qt::Key_Up));
        ASSERT_EQ(fonts->currentIndex(), start);

        typeWhileHeld(Qt::Key_Down, QKeySequence(Qt::Key_Down, Qt::Key_Down));
        shelltest::waitUntil([&] { return fonts->currentIndex() == reference; });
        reached = fonts->currentIndex();
    };
    QTest::mouseClick(frame->NewTextPane()->control(1007), Qt::LeftButton);
    CWizardSheet::Script() = nullptr;
    shelltest::settle();
    ASSERT_GT(reference, start);
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(boxStayedOpen);
    EXPECT_EQ(reached, reference);
    EXPECT_EQ(stored("WizPageTxtAndFnt.SelectedFontStdIndex"), std::to_wstring(reference));
}

// A start whose seeds the held store refused uses them from memory: the
// wizard shows and stores the seeds, never values of its own that the next
// start would refuse.
TEST_F(BusyStore, SeedsAStartCouldNotWriteAreUsedFromMemory)
{
    {
        HeldLock held(lockFile);
        start();
        // The registry store is free: what the start gives it is kept, and not named.
        EXPECT_EQ(hook.boxTexts(),
                  (std::vector<std::wstring>{L"The settings this start saves were not saved. Their values are used in "
                                             L"this run."
                                             + busyReason()}));
        EXPECT_EQ(stored("IDC_HORZTXT_EDIT_BOXW"), L"");
    }
    hook.clear();
    newHorizontalText();
    EXPECT_TRUE(hook.boxTexts().empty());
    EXPECT_EQ(stored("IDC_HORZTXT_EDIT_BOXW"), L"5.000000");
    EXPECT_EQ(stored("IDC_HORZTXT_EDIT_W"), L"30.000000");
    EXPECT_EQ(stored("IDC_HORZTXT_EDIT_FNTH"), L"3.000000");
    // The next start takes every value the wizard stored.
    start();
    EXPECT_TRUE(hook.boxTexts().empty());
}

// A store its writer refuses for its size is said once and then not read
// again for a write until it changes; changed so that it fits, it keeps the
// next change.
TEST_F(BusyStore, AStoreTooLargeToWriteIsNotReadAgainUntilItChanges)
{
    platform::setMaxWriteBytesForTests(4096);
    // UTF-8 (one letter beyond ASCII tells the form) that fits as it is but
    // not as the UTF-16LE a write makes of it.
    std::string text = "[LAST_USED_VALUES]\r\nSettings.UseInch=0\r\nPad=\xC3\xA5";
    text.append(3000, 'x');
    std::ofstream(store, std::ios::binary) << text << "\r\n";
    start();
    const std::vector<std::wstring> boxes = hook.boxTexts();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(L"Settings you change now are not kept."), std::wstring::npos);
    EXPECT_TRUE(boxes[0].ends_with(platform::utf8ToWide(store) + L" cannot be written: it would be larger than 4096 bytes."));

    settingsWalked = store;
    walksToSettings = 0;
    platform::SetStoreWalkHookForTests([](const std::string& path, bool judged) {
        walksToSettings += !judged && path == settingsWalked;
    });
    clickRibbon(ids::ID_VIEW_CHK_OUTLINE);
    clickRibbon(ids::ID_VIEW_CHK_GRIDSNAP);
    EXPECT_EQ(walksToSettings, 0);
    EXPECT_EQ(hook.boxTexts().size(), 1u);

    std::ofstream(store, std::ios::binary | std::ios::trunc) << "[LAST_USED_VALUES]\r\nSettings.UseInch=0\r\n";
    clickRibbon(ids::ID_VIEW_CHK_OUTLINE); // off again
    EXPECT_GT(walksToSettings, 0);
    EXPECT_EQ(stored("ID_VIEW_CHK_OUTLINE"), L"0");
    EXPECT_EQ(hook.boxTexts().size(), 1u);
}

} // namespace
