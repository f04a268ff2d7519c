// The settings dialog driven by control id: filling, language choice, OK and
// Cancel, the lines field, the reset request, the update check, missing texts;
// and opened from the running program over a store that cannot be written.

#include "RunningProgram.h"
#include "ShellTestEnv.h"

#include "platform/CommandDispatcher.h"
#include "platform/TextCodec.h"
#include "platform/qt/ControlPanel.h"
#include "shared/SettingsFile.h"
#include "shared/SettingsStore.h"
#include "shared/tests/UnwritableStores.h"
#include "shell/CSettingsDlg.h"
#include "shell/CommandIds.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

namespace {

using shelltest::ShellEnv;

class SettingsDialogTest : public ShellEnv {
protected:
    void writeFile(const std::string& path, const std::string& bytes, bool executable = false)
    {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        if (executable)
            ::chmod(path.c_str(), 0755);
    }
};

TEST_F(SettingsDialogTest, FillsFromSettingsAndLanguageFile)
{
    CSettingsDlg dlg;
    dlg.m_currentLanguage = "ENG";
    dlg.m_dynamicWidth = 1; // as the document has it
    dlg.DoDataExchange();
    auto& p = dlg.Panel();
    EXPECT_EQ(dlg.m_lines, 3); // 0 opens as 3
    EXPECT_EQ(p.GetItemText(1004), "3");
    ASSERT_EQ(p.GetCount(1098), 2);
    EXPECT_EQ(p.GetLBText(1098, 0), "English");
    EXPECT_EQ(p.GetLBText(1098, 1), "Svenska");
    EXPECT_EQ(p.GetCurSel(1098), 0);
    EXPECT_EQ(p.IsChecked(1123), 1);
    EXPECT_EQ(p.GetItemText(1099), "Language");
    EXPECT_EQ(p.GetItemText(1007), "Check for updates");
    EXPECT_EQ(dlg.Dialog().windowTitle().toStdString(), "Settings");
    EXPECT_EQ(p.GetItemText(1), "OK");
    EXPECT_EQ(p.GetItemText(2), "Cancel");

    // A second exchange (the one OK runs) keeps what the user changed.
    p.Type(1004, "8");
    dlg.DoDataExchange();
    EXPECT_EQ(p.GetItemText(1004), "8");
}

TEST_F(SettingsDialogTest, OkReturnsTheChosenLanguageLinesAndStoresDynamicWidth)
{
    CSettingsDlg dlg;
    dlg.m_currentLanguage = "ENG";
    dlg.m_lines = 5;
    dlg.DoDataExchange();
    auto& p = dlg.Panel();
    EXPECT_EQ(p.GetItemText(1004), "5");
    p.Choose(1098, 1);
    p.Type(1004, "12");
    p.Click(1123);
    p.Click(1);
    EXPECT_EQ(dlg.Result(), platform::IDOK);
    EXPECT_EQ(dlg.m_chosenLanguage, "SVE");
    EXPECT_EQ(dlg.m_lines, 12);
    EXPECT_FALSE(dlg.m_reset);
    int dynamic = -1;
    ASSERT_TRUE(ReadSettingInt(1, "Settings.dynamicTextWidth", &dynamic));
    EXPECT_EQ(dynamic, 1);
    EXPECT_TRUE(hook.boxes().empty());
}

// Typed into the field and OK clicked: values outside 1..100 show the range
// message and keep the value the dialog opened with (0 would make curves vanish).
TEST_F(SettingsDialogTest, LinesFieldTakesOnlyOneToHundred)
{
    const struct {
        const char* typed;
        int lines;
        bool refused;
    } cases[] = {{"0", 7, true}, {"-3", 7, true}, {"101", 7, true}, {"1", 1, false}, {"100", 100, false}};
    for (const auto& c : cases) {
        hook.clear();
        CSettingsDlg dlg;
        dlg.m_lines = 7;
        dlg.DoDataExchange();
        dlg.Dialog().show();
        auto* edit = qobject_cast<QLineEdit*>(dlg.Panel().control(1004));
        auto* ok = qobject_cast<QPushButton*>(dlg.Panel().control(1));
        ASSERT_TRUE(edit && ok);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, c.typed);
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_EQ(dlg.m_lines, c.lines) << c.typed;
        EXPECT_EQ(hook.boxes().size(), c.refused ? 1u : 0u) << c.typed;
    }
}

// A language name typed into the list and Enter is the dialog's OK: the
// language stays the one chosen in the list.
TEST_F(SettingsDialogTest, TypedLanguageAndEnterChangesNothing)
{
    CSettingsDlg dlg;
    dlg.m_currentLanguage = "ENG";
    dlg.DoDataExchange();
    dlg.Dialog().show();
    auto* combo = qobject_cast<QComboBox*>(dlg.Panel().control(1098));
    ASSERT_NE(combo, nullptr);
    QLineEdit* edit = combo->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "Svenska");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(dlg.Result(), platform::IDOK);
    EXPECT_EQ(dlg.m_chosenLanguage, "ENG");
}

TEST_F(SettingsDialogTest, CancelKeepsTheLanguageTheDialogOpenedWith)
{
    CSettingsDlg dlg;
    dlg.m_currentLanguage = "ENG";
    dlg.DoDataExchange();
    dlg.Panel().Choose(1098, 1);
    EXPECT_EQ(dlg.m_chosenLanguage, "SVE");
    dlg.Panel().Click(2);
    EXPECT_EQ(dlg.Result(), platform::IDCANCEL);
    EXPECT_EQ(dlg.m_chosenLanguage, "ENG");
    int dynamic = -1;
    EXPECT_FALSE(ReadSettingInt(1, "Settings.dynamicTextWidth", &dynamic)); // Cancel stores nothing
}

TEST_F(SettingsDialogTest, LanguageFromSettingsWhenTheCallerGaveNone)
{
    WriteSettingString(1, "Language", "SVE");
    CSettingsDlg dlg;
    dlg.DoDataExchange();
    EXPECT_EQ(dlg.m_currentLanguage, "SVE");
    EXPECT_EQ(dlg.Panel().GetCurSel(1098), 1);
    dlg.Panel().Click(1);
    EXPECT_EQ(dlg.m_chosenLanguage, "SVE"); // nothing chosen: the current one
}

TEST_F(SettingsDialogTest, EmptyLinesFieldShowsTheMessageKeepsTheValueAndCloses)
{
    CSettingsDlg dlg;
    dlg.m_lines = 7;
    dlg.DoDataExchange();
    dlg.Panel().Type(1004, "");
    dlg.Panel().Click(1);
    EXPECT_EQ(dlg.Result(), platform::IDOK);
    EXPECT_EQ(dlg.m_lines, 7);
    ASSERT_EQ(hook.boxes().size(), 1u);
    EXPECT_NE(hook.boxes()[0].text.find(L"Edit box designed for numeric value is empty"), std::wstring::npos);
}

TEST_F(SettingsDialogTest, ResetAsksNothingAndCountsOnlyWithOk)
{
    CSettingsDlg dlg;
    dlg.DoDataExchange();
    dlg.Panel().Click(1122);
    EXPECT_TRUE(dlg.m_reset);
    EXPECT_EQ(dlg.Result(), 0); // still open
    ASSERT_EQ(hook.boxes().size(), 1u);
    EXPECT_EQ(hook.boxes()[0].text, L"Default settings selected Click Cancel button in Settings dialog to abort");
    EXPECT_EQ(hook.boxes()[0].flags & platform::MB_ICONMASK, 0u);
}

// The reset message names the button that undoes it and the dialog it is in,
// as both read on the screen, in every language.
TEST_F(SettingsDialogTest, ResetMessageNamesTheCancelButtonOnTheScreen)
{
    for (const char* language : {"ENG", "SVE"}) {
        SCOPED_TRACE(language);
        WriteSettingString(1, "Language", language);
        hook.clear();
        CSettingsDlg dlg;
        dlg.DoDataExchange();
        auto* cancel = qobject_cast<QPushButton*>(dlg.Panel().control(2));
        ASSERT_NE(cancel, nullptr);
        dlg.Panel().Click(1122);
        ASSERT_EQ(hook.boxes().size(), 1u);
        const QString message = QString::fromStdWString(hook.boxes()[0].text);
        EXPECT_TRUE(message.contains(" " + cancel->text().remove('&') + " ")) << message.toStdString();
        EXPECT_TRUE(message.contains(" " + dlg.Dialog().windowTitle() + " ")) << message.toStdString();
    }
}

TEST_F(SettingsDialogTest, UpdateCheckRunsTheUpdaterAndKeepsTheDialogOpen)
{
    writeFile(programDir + "/update", "#!/bin/sh\necho \"$@\" > \"" + root + "/args\"\nexit 1\n", true);
    CSettingsDlg dlg;
    dlg.DoDataExchange();
    hook.answerBoxes({platform::IDYES});
    dlg.Panel().Click(1007);
    EXPECT_EQ(dlg.Result(), 0);
    std::ifstream args(root + "/args");
    std::string line;
    std::getline(args, line);
    EXPECT_EQ(line, "/check");
    int flag = 0;
    ASSERT_TRUE(ReadSettingInt(2, "RunUpdaterOnNextStart", &flag));
    EXPECT_EQ(flag, 1);
}

// A failed check is said once: by the updater's own box when the user
// answered one, else by the dialog's.
TEST_F(SettingsDialogTest, FailedUpdateCheckIsSaidOnce)
{
    const struct {
        const char* updater;
        size_t boxes;
    } cases[] = {
        {"printf wd >&$TARNVIK_USER_WAIT_FD\nexit 2\n", 0},
        {"exit 2\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.updater);
        hook.clear();
        writeFile(programDir + "/update", std::string("#!/bin/sh\n") + c.updater, true);
        CSettingsDlg dlg;
        dlg.DoDataExchange();
        dlg.Panel().Click(1007);
        EXPECT_EQ(dlg.Result(), 0);
        ASSERT_EQ(hook.boxes().size(), c.boxes);
        if (c.boxes == 1) {
            EXPECT_EQ(hook.boxes()[0].text, L"The update check failed. Please try again later.");
        }
    }
}

TEST_F(SettingsDialogTest, MissingTextKeysShowTheKeyAndNotFound)
{
    writeFile(programDir + "/language.ini",
              "[SUPPORTED_LANGUAGES]\r\nENG=English\r\nDEU=\"Deutsch\"\r\n\r\n[IDC_SETDLG_STATIC_LANG]\r\nENG=Language\r\n");
    CSettingsDlg dlg;
    dlg.DoDataExchange();
    auto& p = dlg.Panel();
    EXPECT_EQ(p.GetItemText(1099), "Language");
    EXPECT_EQ(p.GetItemText(1092), "IDC_SETDLG_STATIC_BEZIER TEXT NOT FOUND");
    EXPECT_EQ(dlg.Dialog().windowTitle().toStdString(), "IDD_SETTINGS TEXT NOT FOUND");
    EXPECT_EQ(p.GetLBText(1098, 1), "Deutsch");
}

class SettingsDialogOverABadStore : public shelltest::RunningProgram {
protected:
    // Opens the dialog from the ribbon, clicks the control, then OK, with the
    // mouse. A dialog that OK did not close is closed, and the case fails.
    void clickThenOk(int control)
    {
        auto dialog = std::make_shared<QPointer<platform::ControlDialog>>();
        const auto click = [dialog](int id) {
            ASSERT_FALSE(dialog->isNull());
            QWidget* button = (*dialog)->panel().control(id);
            ASSERT_NE(button, nullptr);
            QTest::mouseClick(button, Qt::LeftButton);
        };
        shelltest::later({[dialog] {
                              *dialog = dynamic_cast<platform::ControlDialog*>(QApplication::activeModalWidget());
                              ASSERT_FALSE(dialog->isNull());
                          },
                          [click, control] { click(control); }, [click] { click(1); },
                          [dialog] {
                              if (!dialog->isNull() && (*dialog)->isVisible()) {
                                  ADD_FAILURE() << "OK left the dialog open";
                                  (*dialog)->reject();
                              }
                          }});
        ASSERT_TRUE(platform::commands().dispatch(ids::ID_SETTINGS_BTN));
    }
};

// The store goes bad after the start (so the start-up box does not cover it),
// in ways that hold for root. OK with a changed setting and OK after the reset
// each say that they failed, with the file and the reason, never that they
// succeeded, and the store is left as it was, a link still the same link.
TEST_F(SettingsDialogOverABadStore, OkAndResetTellTheFailureAndLeaveTheStoreAsItWas)
{
    namespace fs = std::filesystem;
    start();
    std::string file;
    ASSERT_TRUE(shared::SettingsFilePath(1, file));
    const std::string folder = fs::path(file).parent_path().string();
    const struct {
        const char* name;
        int control;
        std::wstring failure;
    } actions[] = {
        {"OK with the dynamic width changed", CSettingsDlg::IDC_CHECK_DYNTEXT, L"The settings could not be saved.\n"},
        {"reset, then OK", CSettingsDlg::IDC_BTN_RESET, L"The settings could not be reset to their defaults.\n"},
    };
    for (const storetest::UnwritableStore& kind : storetest::unwritableStores()) {
        for (const auto& action : actions) {
            SCOPED_TRACE(std::string(kind.name) + ", " + action.name);
            std::error_code ec;
            fs::remove_all(folder, ec);
            fs::create_directories(folder);
            WriteSettingInt(1, "Settings.UseInch", 0);
            kind.make(file);
            const std::string path = kind.at(file);
            const std::string before = storetest::stateOf(path);
            hook.clear();

            clickThenOk(action.control);

            const std::vector<std::wstring> boxes = hook.boxTexts();
            if (boxes.empty()) {
                ADD_FAILURE() << "no box";
                continue;
            }
            EXPECT_TRUE(boxes.back().starts_with(action.failure + platform::utf8ToWide(file) + kind.reason(file)))
                << platform::wideToUtf8(boxes.back());
            EXPECT_TRUE(std::ranges::none_of(boxes, [](const std::wstring& box) {
                return box.find(L"reseted") != std::wstring::npos;
            }));
            EXPECT_EQ(storetest::stateOf(path), before);
            kind.undo(file);
        }
    }
}

} // namespace
