// The whole program on the offscreen platform: start-up order, layout reset,
// the first start, the command line, the looks, the language switch, closing.
#include "PaintCounter.h"
#include "ShellTestEnv.h"

#include "document/CTarnvik4View.h"
#include "model/CMMDisplay.h"
#include "document/AppProfile.h"
#include "platform/CommandDispatcher.h"
#include "platform/TextCodec.h"
#include "platform/WaitCursor.h"
#include "model/StdText.h"
#include "platform/qt/ControlPanel.h"
#include "platform/qt/PainterSurface.h"
#include "platform/qt/PrintSupport.h"
#include "platform/qt/RibbonBar.h"
#include "platform/ReplacingFile.h"
#include "platform/tests/StoreBound.h"
#include "platform/tests/UnusualFiles.h"
#include "shared/SettingsFile.h"
#include "shared/SettingsStore.h"
#include "shell/CMainFrame.h"
#include "shell/CSelectMmInchDlg.h"
#include "shell/CTarnvik4App.h"
#include "shell/CViewWindow.h"
#include "shell/CommandIds.h"
#include "shell/PaneTables.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <fstream>
#include <map>

using shelltest::ShellEnv;

namespace {

std::vector<std::string> arguments(std::initializer_list<std::string> extra = {})
{
    std::vector<std::string> a{"Tarnvik5"};
    a.insert(a.end(), extra);
    return a;
}

// Chooses the print dialog's "Print to File (PDF)" entry, the last one, with
// the file, and prints.
void printToPdfFile(QPrintDialog& dialog, const std::string& pdf)
{
    auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
    ASSERT_NE(printers, nullptr);
    printers->setCurrentIndex(printers->count() - 1);
    auto* file = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
    ASSERT_NE(file, nullptr);
    file->setText(QString::fromStdString(pdf));
    dialog.accept();
}

bool workspaceStored()
{
    return AppProfile::Store().keyExists(AppProfile::SectionKey(L"Workspace"));
}

void writeFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int settingInt(const char* key, int missing = -99)
{
    int v = missing;
    ReadSettingInt(1, key, &v);
    return v;
}

// The program's window on the screen with the keyboard, as a user's start leaves it.
bool showActive(CMainFrame& frame)
{
    frame.show();
    frame.activateWindow();
    return QTest::qWaitForWindowActive(&frame);
}

} // namespace

TEST_F(ShellEnv, StartOrderAndTitle)
{
    millimetres();
    CTarnvik4App app;
    ASSERT_TRUE(app.InitInstance(arguments()));
    const std::vector<std::string> expected = {"profile", "document", "frame", "view", "new document",
                                               "shown", "new document", "app name"};
    EXPECT_EQ(app.m_startLog, expected);
    EXPECT_TRUE(app.MainFrame()->isVisible());
    EXPECT_EQ(app.MainFrame()->windowTitle().toStdString(), "Tarnvik [5.45.0.0]   -   Untitled");
    EXPECT_EQ(app.AppName(), "Tarnvik");
    // The first paint fits the workpiece into the window.
    const QImage picture = app.MainFrame()->ViewWindow()->Picture();
    EXPECT_FALSE(picture.isNull());
    EXPECT_FALSE(app.View()->m_pendingZoomFit);
    EXPECT_EQ(settingInt("DeleteWinPosRegKeyOnNextStart_ToLangChange"), 0);
    // The grid steps of the settings reached the ribbon's edits.
    EXPECT_EQ(app.MainFrame()->RibbonBar()->GetEditText(ids::ID_VIEW_SPIN_GRIDX), "5");
    EXPECT_EQ(app.MainFrame()->RibbonBar()->GetEditText(ids::ID_VIEW_SPIN_GRIDY), "5");
}

// The workpiece box of the settings is a damaged value when it is not finite
// or lies outside the limits of the width and height fields: each key's
// message names it, and the program starts with the default box, drawn with
// its grid and shown in the properties pane.
TEST_F(ShellEnv, WorkpieceBoxThatIsNotFiniteGivesTheDefaultWorkpiece)
{
    millimetres();
    // The view as a start with the default box draws it.
    QImage expected;
    {
        CTarnvik4App app;
        ASSERT_TRUE(app.InitInstance(arguments()));
        expected = app.MainFrame()->ViewWindow()->Picture();
        app.MainFrame()->close();
    }
    const std::string hugeDigits = "1" + std::string(400, '0');
    for (const std::string& stored : {hugeDigits, std::string("1e400"), std::string("nan"), std::string("inf"),
                                      std::string("-inf"), std::string("0"), std::string("-0"), std::string("-100")}) {
        SCOPED_TRACE(stored);
        WriteSettingString(1, "Material.Width", stored);
        WriteSettingString(1, "Material.Height", stored);
        hook.clear();
        CTarnvik4App app;
        ASSERT_TRUE(app.InitInstance(arguments()));
        const TextObject& workpiece = *app.Document()->GetObjectAt(0);
        EXPECT_EQ(workpiece.W, 300.0);
        EXPECT_EQ(workpiece.H, 200.0);
        auto* properties = app.MainFrame()->PropertiesPane();
        EXPECT_EQ(properties->GetItemText(1014), "300");
        EXPECT_EQ(properties->GetItemText(1015), "200");
        EXPECT_TRUE(app.MainFrame()->ViewWindow()->Picture() == expected);
        const std::vector<std::wstring> texts = hook.boxTexts();
        EXPECT_NE(std::find(texts.begin(), texts.end(), L"Settingvalue Material.Width. incorrect numeric value"),
                  texts.end());
        EXPECT_NE(std::find(texts.begin(), texts.end(), L"Settingvalue Material.Height. incorrect numeric value"),
                  texts.end());
        app.MainFrame()->close();
    }
}

// The grid edits show a stored step with the decimals the grid command
// writes: 0.25 as it is, not as 0.2.
TEST_F(ShellEnv, GridStepsShowAsStored)
{
    millimetres();
    WriteSettingDouble(1, "ID_VIEW_SPIN_GRIDX", 0.25);
    WriteSettingDouble(1, "ID_VIEW_SPIN_GRIDY", 2.125);
    CTarnvik4App app;
    ASSERT_TRUE(app.InitInstance(arguments()));
    EXPECT_EQ(app.MainFrame()->RibbonBar()->GetEditText(ids::ID_VIEW_SPIN_GRIDX), "0.25");
    EXPECT_EQ(app.MainFrame()->RibbonBar()->GetEditText(ids::ID_VIEW_SPIN_GRIDY), "2.125");
    EXPECT_EQ(theDisplay.gridX, 0.25);
    app.MainFrame()->close();
}

TEST_F(ShellEnv, LayoutResetKeys)
{
    millimetres();
    struct Case {
        int deleteFlag;   // -1: missing
        int langChange;   // -1: missing
        bool deleted;
    } cases[] = {{-1, -1, false}, {0, 0, false}, {1, 0, true}, {0, 1, true}, {1, 1, true}};
    for (const Case& c : cases) {
        AppProfile::WriteInt(L"Workspace", L"ApplicationLook", 216);
        if (c.deleteFlag >= 0)
            WriteSettingInt(1, "DeleteWinPosRegKeyOnNextStart", c.deleteFlag);
        if (c.langChange >= 0)
            WriteSettingInt(1, "DeleteWinPosRegKeyOnNextStart_ToLangChange", c.langChange);
        {
            CTarnvik4App app;
            ASSERT_TRUE(app.InitInstance(arguments()));
            EXPECT_EQ(app.m_startLog.front() == "workspace deleted", c.deleted) << c.deleteFlag << c.langChange;
            EXPECT_EQ(app.m_deleteWorkspace, 0);
            EXPECT_EQ(settingInt("DeleteWinPosRegKeyOnNextStart_ToLangChange"), 0);
            // Closing without the check box writes 0, so the next start keeps the layout.
            app.MainFrame()->close();
        }
        EXPECT_EQ(settingInt("DeleteWinPosRegKeyOnNextStart"), 0);
        EXPECT_TRUE(workspaceStored());
    }
}

// The window comes back where it was closed, and is saved there again at the
// next close: at 0,0 too, with the frame the window system draws around it.
TEST_F(ShellEnv, WindowComesBackWhereItWasClosed)
{
    millimetres();
    const struct {
        QPoint at;
        bool maximized;
    } cases[] = {{{0, 0}, false}, {{37, 15}, false}, {{1, 0}, false}, {{0, 1}, false}, {{120, 90}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.at.x()) + "," + std::to_string(c.at.y()) + (c.maximized ? " maximized" : ""));
        QPoint closedAt;
        {
            CTarnvik4App app;
            ASSERT_TRUE(app.InitInstance(arguments()));
            CMainFrame& frame = *app.MainFrame();
            frame.showNormal();
            frame.resize(900, 600);
            frame.move(c.at);
            QApplication::processEvents();
            closedAt = frame.pos();
            ASSERT_EQ(closedAt, c.at);
            if (c.maximized)
                frame.showMaximized();
            QApplication::processEvents();
            frame.close();
        }
        for (int start = 0; start < 2; ++start) {
            SCOPED_TRACE("start " + std::to_string(start + 1));
            CTarnvik4App app;
            ASSERT_TRUE(app.InitInstance(arguments()));
            CMainFrame& frame = *app.MainFrame();
            QApplication::processEvents();
            EXPECT_EQ(frame.isMaximized(), c.maximized);
            if (c.maximized) {
                frame.showNormal();
                QApplication::processEvents();
            }
            EXPECT_EQ(frame.pos(), closedAt);
            EXPECT_EQ(frame.size(), QSize(900, 600));
            if (c.maximized)
                frame.showMaximized();
            frame.close();
        }
    }
}

// A saved place stays while one of the screens shows any of the window, left
// of or above the first one too; off every screen it takes the default.
TEST(WindowPlacement, RestoredPosition)
{
    const std::vector<QRect> screens{{-1280, -200, 1280, 1024}, {0, 0, 1920, 1080}};
    const struct {
        QRect saved;
        std::optional<QPoint> at;
    } cases[] = {
        {{0, 0, 800, 600}, QPoint(0, 0)},
        {{-1280, -200, 800, 600}, QPoint(-1280, -200)},
        {{-300, 900, 800, 600}, QPoint(-300, 900)},
        {{1900, 10, 800, 600}, QPoint(1900, 10)},
        {{-1, -20, 800, 600}, QPoint(-1, -20)},
        {{-5000, 0, 800, 600}, std::nullopt},
        {{100, 1085, 800, 600}, std::nullopt},
        {{100, -700, 800, 600}, std::nullopt},
        {{-100, -210, 800, 600}, QPoint(-100, -210)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.saved.x()) + "," + std::to_string(c.saved.y()));
        EXPECT_EQ(CMainFrame::RestoredPosition(c.saved, screens), c.at);
    }
    EXPECT_EQ(CMainFrame::RestoredPosition({0, 0, 10, 10}, {}), std::nullopt);
}

TEST_F(ShellEnv, DefaultPositionsCheckBoxIsWrittenOnClose)
{
    millimetres();
    for (int presses : {1, 2}) {
        CTarnvik4App app;
        ASSERT_TRUE(app.InitInstance(arguments()));
        for (int i = 0; i < presses; ++i)
            platform::commands().dispatch(ids::ID_VIEW_CHK_DEFWINPOS);
        EXPECT_EQ(platform::commands().query(ids::ID_VIEW_CHK_DEFWINPOS).check, presses == 1 ? 1 : 0);
        // Nothing reaches the store before the window closes: the first round finds no
        // key yet, the second the 1 the first round's close wrote.
        EXPECT_EQ(settingInt("DeleteWinPosRegKeyOnNextStart"), presses == 1 ? -99 : 1);
        app.MainFrame()->close();
        EXPECT_EQ(settingInt("DeleteWinPosRegKeyOnNextStart"), presses == 1 ? 1 : 0);
    }
}

TEST_F(ShellEnv, ToolWidthTogglesAndSurvivesARestart)
{
    millimetres();
    {
        CTarnvik4App app;
        ASSERT_TRUE(app.InitInstance(arguments()));
        EXPECT_EQ(platform::commands().query(ids::ID_VIEW_CHK_OUTLINE).check, 0);
        ASSERT_TRUE(app.MainFrame()->RibbonBar()->Press(ids::ID_VIEW_CHK_OUTLINE));
        EXPECT_EQ(app.m_showToolWidth, 1);
        EXPECT_EQ(settingInt("ID_VIEW_CHK_OUTLINE"), 1);
    }
    CTarnvik4App again;
    EXPECT_EQ(again.m_showToolWidth, 1);
}

TEST_F(ShellEnv, WholeProgramFirstStartAndRibbonTexts)
{
    // The unit question is answered in the dialog itself: inches, then OK.
    int asked = 0;
    CTarnvik4Doc::SetUnitDialogRunner([&asked](int* choice) {
        ++asked;
        CSelectMmInchDlg dialog;
        QTimer::singleShot(0, [&dialog] {
            dialog.Dialog().panel().Click(1120);
            dialog.Dialog().panel().Click(1);
        });
        const int result = dialog.DoModal();
        *choice = dialog.m_choice;
        return result;
    });
    CTarnvik4App app;
    ASSERT_TRUE(app.InitInstance(arguments()));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(settingInt("Settings.UseInch"), 1);
    EXPECT_EQ(app.Document()->m_postFileName, "Fanuc_inch.fgf");

    CMainFrame& frame = *app.MainFrame();
    frame.resize(1280, 800);
    QApplication::processEvents();
    const QImage shot = frame.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    const std::string png = root + "/main-window.png";
    EXPECT_TRUE(shot.save(QString::fromStdString(png)));
    EXPECT_TRUE(std::filesystem::exists(png));

    // Every label and tooltip of the ribbon came from the language file.
    int translated = 0;
    for (const platform::RibbonElement* e : frame.RibbonBar()->Elements()) {
        EXPECT_EQ(e->text.find(" TEXT NOT FOUND"), std::string::npos) << e->id << " " << e->text;
        EXPECT_EQ(e->tooltip.find(" TEXT NOT FOUND"), std::string::npos) << e->id << " " << e->tooltip;
        translated += e->tooltip.empty() ? 0 : 1;
    }
    EXPECT_GT(translated, 46);
    for (int i = 0; i < frame.RibbonBar()->CategoryCount(); ++i)
        EXPECT_EQ(frame.RibbonBar()->CategoryName(i).find("TEXT NOT FOUND"), std::string::npos);
    EXPECT_EQ(frame.RibbonBar()->GetLabel(ids::ID_APP_ABOUT), "");
    // The pane captions and labels too.
    for (QDockWidget* dock : {frame.NewTextDock(), frame.PropertiesDock(), frame.CamParamDock()})
        EXPECT_FALSE(dock->windowTitle().contains(QStringLiteral("TEXT NOT FOUND")));
    for (platform::ControlPanel* pane : {frame.PropertiesPane(), frame.CamParamPane()}) {
        for (int id : pane->ids())
            EXPECT_EQ(pane->GetItemText(id).find("TEXT NOT FOUND"), std::string::npos) << id;
    }
}

TEST_F(ShellEnv, PanesAndTheirPlaces)
{
    millimetres();
    CTarnvik4App app;
    ASSERT_TRUE(app.InitInstance(arguments()));
    CMainFrame& frame = *app.MainFrame();
    EXPECT_EQ(frame.dockWidgetArea(frame.NewTextDock()), Qt::LeftDockWidgetArea);
    EXPECT_EQ(frame.dockWidgetArea(frame.CamParamDock()), Qt::RightDockWidgetArea);
    const auto tabbed = frame.tabifiedDockWidgets(frame.CamParamDock());
    ASSERT_EQ(tabbed.size(), 1);
    EXPECT_EQ(tabbed.front(), frame.PropertiesDock());
    EXPECT_TRUE(reinterpret_cast<QWidget*>(frame.OutputPane())->isHidden());
    // The check boxes follow the panes.
    EXPECT_EQ(platform::commands().query(ids::ID_VIEW_CHK_SHOW_CAMPARAM).check, 1);
    platform::commands().dispatch(ids::ID_VIEW_CHK_SHOW_CAMPARAM);
    EXPECT_EQ(platform::commands().query(ids::ID_VIEW_CHK_SHOW_CAMPARAM).check, 0);
    EXPECT_EQ(platform::commands().query(ids::ID_VIEW_CHK_SHOW_PROPPANE).check, 1);
    platform::commands().dispatch(ids::ID_VIEW_CHK_SHOW_CAMPARAM);
    EXPECT_EQ(platform::commands().query(ids::ID_VIEW_CHK_SHOW_CAMPARAM).check, 1);
}

TEST_F(ShellEnv, PaneModifiedFlag)
{
    millimetres();
    CTarnvik4App app;
    ASSERT_TRUE(app.InitInstance(arguments()));
    CMainFrame& frame = *app.MainFrame();
    // The start filled both panes with the workpiece; a fill is no edit.
    EXPECT_EQ(frame.m_paneModified, 0);
    EXPECT_FALSE(frame.PropertiesPane()->IsItemEnabled(ids::IDC_APPLY));
    EXPECT_EQ(frame.CamParamPane()->GetItemText(1089), "1");
    EXPECT_EQ(frame.CamParamPane()->GetItemText(1010), "0.500");
    frame.UpdateCamParamPane(app.Document()->GetObjectAt(0));
    EXPECT_EQ(frame.m_paneModified, 0);
    EXPECT_FALSE(frame.CamParamPane()->IsItemEnabled(ids::IDC_APPLY));
    frame.CamParamPane()->Type(1005, "-2");
    EXPECT_EQ(frame.m_paneModified, 1);
    frame.UpdatePaneButtons();
    EXPECT_TRUE(frame.CamParamPane()->IsItemEnabled(ids::IDC_APPLY));
    EXPECT_TRUE(frame.PropertiesPane()->IsItemEnabled(ids::IDC_CANCEL_CHANGES));
    frame.UpdateCamParamPane(app.Document()->GetObjectAt(0));
    EXPECT_EQ(frame.m_paneModified, 0);
    frame.CamParamPane()->Choose(1114, 1);
    EXPECT_EQ(frame.m_paneModified, 1);
}

// The running program shows its long steps with the wait cursor and takes it
// back after them.
TEST_F(ShellEnv, LongStepsShowTheWaitCursor)
{
    millimetres();
    CTarnvik4App app;
    ASSERT_TRUE(app.InitInstance(arguments()));
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    {
        platform::WaitCursor wait;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Every button of the ribbon looks like the button it is: it shows a picture
// beside its label, and the tab row's Style menu reads dark on light when
// the mouse is over it.
TEST_F(ShellEnv, RibbonButtonsLookLikeButtons)
{
    millimetres();
    CTarnvik4App app;
    ASSERT_TRUE(app.InitInstance(arguments()));
    using Kind = platform::RibbonElementKind;
    for (const platform::RibbonElement* e : app.MainFrame()->RibbonBar()->Elements()) {
        if (e->kind != Kind::LargeButton && e->kind != Kind::SmallButton && e->kind != Kind::QuickAccess)
            continue;
        auto* button = qobject_cast<QToolButton*>(e->widget);
        ASSERT_NE(button, nullptr) << e->id;
        EXPECT_FALSE(button->icon().isNull()) << e->id << " " << e->text;
    }
    QToolButton* style = nullptr;
    for (QToolButton* b : app.MainFrame()->RibbonBar()->findChildren<QToolButton*>())
        if (b->text() == QStringLiteral("Style"))
            style = b;
    ASSERT_NE(style, nullptr);
    style->setAttribute(Qt::WA_UnderMouse, true);
    const QImage hovered = style->grab().toImage();
    style->setAttribute(Qt::WA_UnderMouse, false);
    // The text against the most common colour (the background).
    std::map<QRgb, int> counts;
    for (int y = 0; y < hovered.height(); ++y)
        for (int x = 0; x < hovered.width(); ++x)
            ++counts[hovered.pixel(x, y)];
    const QRgb background =
        std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    int contrast = 0;
    for (const auto& [colour, count] : counts)
        contrast = std::max(contrast, std::abs(qGray(colour) - qGray(background)));
    EXPECT_GT(contrast, 120) << "background " << std::hex << background;
}

TEST_F(ShellEnv, CommandLineFileThatCannotBeOpened)
{
    millimetres();
    CTarnvik4App app;
    ASSERT_TRUE(app.InitInstance(arguments({root + "/nowhere.vrl5"})));
    EXPECT_EQ(app.m_startLog.back(), "app name");
    EXPECT_NE(std::find(app.m_startLog.begin(), app.m_startLog.end(), "open failed"), app.m_startLog.end());
    ASSERT_FALSE(hook.boxes().empty());
    EXPECT_NE(hook.boxTexts().back().find(L"nowhere.vrl5"), std::wstring::npos);
    EXPECT_EQ(app.Document()->GetObjectCount(), 1);
    EXPECT_TRUE(app.MainFrame()->isVisible());
}

// A settings file, the language texts or the registry store that is there
// but no regular file (a pipe, a link to an endless device): the start says
// which file and why, once each, and the program comes up without it.
TEST_F(ShellEnv, StartFilesThatCannotBeReadAreToldAndTheProgramGoesOn)
{
    millimetres();
    std::string settings;
    ASSERT_TRUE(shared::SettingsFilePath(1, settings));
    std::filesystem::create_directories(std::filesystem::path(settings).parent_path());
    const struct {
        const char* name;
        std::string file;
    } cases[] = {
        {"settings", settings},
        {"language texts", programDir + "/language.ini"},
        {"registry store", root + "/registry.ini"},
    };
    for (const auto& c : cases) {
        for (const char* kind : {"named pipe", "link to /dev/zero"}) {
            SCOPED_TRACE(std::string(c.name) + ", " + kind);
            const std::string saved = root + "/saved";
            std::error_code ec;
            std::filesystem::rename(c.file, saved, ec);
            platform::test::makeUnusualFile(c.file, {kind, false});
            const auto type = std::filesystem::symlink_status(c.file).type();
            hook.clear();
            {
                CTarnvik4App app;
                ASSERT_TRUE(app.InitInstance(arguments()));
                EXPECT_TRUE(app.MainFrame()->isVisible());
                const std::wstring said = platform::utf8ToWide(c.file) + L" is not a regular file.";
                const std::vector<std::wstring> boxes = hook.boxTexts();
                // One box, whichever reader finds the file first.
                EXPECT_EQ(std::count_if(boxes.begin(), boxes.end(),
                                        [&](const std::wstring& box) { return box.find(said) != box.npos; }),
                          1) << platform::wideToUtf8(boxes.empty() ? L"" : boxes.back());
            }
            // Whatever the run wrote, the file it could not read is left as it was.
            EXPECT_EQ(std::filesystem::symlink_status(c.file).type(), type);
            std::filesystem::remove(c.file);
            if (!ec)
                std::filesystem::rename(saved, c.file);
        }
    }
}

// A store whose folder cannot be made, a registry store of random bytes and
// language texts that hold none: the start says each once, with the path and
// the reason, leaves the file as it was, and the program comes up.
TEST_F(ShellEnv, StoresThatCannotBeUsedAreToldOnceAtTheStart)
{
    millimetres();
    const std::string user = root + "/user";
    const std::string language = programDir + "/language.ini";
    std::string junk;
    for (int i = 0; i < 4096; ++i)
        junk += static_cast<char>((i * 7919 + 13) % 251 == 91 ? 0 : (i * 7919 + 13) % 251); // no '['
    const struct {
        const char* name;
        std::string file;  // made a plain file of these bytes
        std::string bytes;
        std::wstring said; // the line the start shows for it
    } cases[] = {
        {"settings folder a plain file", user + "/Tarnvik5", "not a folder",
         platform::utf8ToWide(user) + L"/Tarnvik5 cannot be created: Not a directory"},
        {"settings folder below a plain file", user, "not a folder",
         platform::utf8ToWide(user) + L"/Tarnvik5 cannot be created: Not a directory"},
        {"registry store of random bytes", root + "/registry.ini", junk, platform::utf8ToWide(root) + L"/registry.ini"},
        {"language texts empty", language, "",
         platform::utf8ToWide(language) +
             L" holds no texts: the program shows the names of its texts in their place."},
        {"language texts of random bytes", language, junk, platform::utf8ToWide(language)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string saved = root + "/saved";
        std::error_code ec;
        std::filesystem::remove_all(user, ec);
        std::filesystem::create_directories(std::filesystem::path(c.file).parent_path());
        std::filesystem::rename(c.file, saved, ec);
        writeFileBytes(c.file, c.bytes);
        hook.clear();
        {
            CTarnvik4App app;
            ASSERT_TRUE(app.InitInstance(arguments()));
            EXPECT_TRUE(app.MainFrame()->isVisible());
            WriteSettingInt(1, "Settings.LinesBezier", 4);
            const std::vector<std::wstring> boxes = hook.boxTexts();
            EXPECT_EQ(std::count_if(boxes.begin(), boxes.end(),
                                    [&](const std::wstring& box) { return box.find(c.said) != box.npos; }),
                      1) << platform::wideToUtf8(boxes.empty() ? L"" : boxes.front());
        }
        EXPECT_EQ(fileBytes(c.file), c.bytes);
        std::filesystem::remove(c.file);
        if (!ec)
            std::filesystem::rename(saved, c.file);
    }
}

TEST_F(ShellEnv, CommandLineFileIsOpened)
{
    millimetres();
    const std::string path = root + "/start.vrl5";
    {
        CTarnvik4App app;
        ASSERT_TRUE(app.InitInstance(arguments()));
        app.Document()->GetObjectAt(0)->SetSize(123.0, 45.0);
        ASSERT_TRUE(app.Document()->OnSaveDocument(path));
        EXPECT_EQ(app.RecentFiles().front(), path);
    }
    CTarnvik4App app;
    ASSERT_TRUE(app.InitInstance(arguments({path})));
    EXPECT_DOUBLE_EQ(app.Document()->GetObjectAt(0)->W, 123.0);
    EXPECT_EQ(app.MainFrame()->windowTitle().toStdString(), "Tarnvik [5.45.0.0]   -   start.vrl5");
    EXPECT_EQ(app.MainFrame()->RibbonBar()->RecentFiles().front(), path);
}

// The recent-file list holds each file once, by its full path, whichever
// way its name came: typed relative on the command line, a Save As under
// another spelling, a drop, an entry an older run stored as typed. From
// another folder the entry still opens the file.
TEST_F(ShellEnv, RecentFilesHoldEachFileOnceByItsFullPath)
{
    millimetres();
    namespace fs = std::filesystem;
    const fs::path startFolder = fs::current_path();
    fs::create_directories(root + "/work");
    const std::string doc = root + "/work/doc.vrl5";
    const std::string other = root + "/work/other.vrl5";
    {
        CTarnvik4App app;
        ASSERT_TRUE(app.InitInstance(arguments()));
        ASSERT_TRUE(app.Document()->OnSaveDocument(doc));
    }
    // As an older run left it: relative, and a full path spelled otherwise.
    AppProfile::WriteString(L"Recent File List", L"File1", L"doc.vrl5");
    AppProfile::WriteString(L"Recent File List", L"File2", platform::utf8ToWide(root + "/work/./doc.vrl5"));
    fs::current_path(root + "/work");
    CTarnvik4App app;
    ASSERT_TRUE(app.InitInstance(arguments({"doc.vrl5"})));
    const std::vector<std::string> once = {doc};
    EXPECT_EQ(app.RecentFiles(), once) << "the file given at the start";
    EXPECT_EQ(app.Document()->GetPathName(), doc);
    struct Step {
        const char* name;
        std::function<void()> act;
        std::vector<std::string> list;
    };
    const Step steps[] = {
        {"Save", [&] { ASSERT_TRUE(app.Document()->OnSaveDocument(app.Document()->GetPathName())); }, once},
        {"Save As, typed relative", [&] { ASSERT_TRUE(app.Document()->OnSaveDocument("../work/other.vrl5")); },
         {other, doc}},
        {"Save As, the first again", [&] { ASSERT_TRUE(app.Document()->OnSaveDocument("./doc.vrl5")); },
         {doc, other}},
        {"a drop",
         [&] {
             QMimeData data;
             data.setUrls({QUrl::fromLocalFile(QString::fromStdString(root + "/work/../work/other.vrl5"))});
             QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(app.MainFrame(), &enter);
             QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(app.MainFrame(), &drop);
             shelltest::settle();
         },
         {other, doc}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(app.RecentFiles(), step.list);
        EXPECT_EQ(app.MainFrame()->RibbonBar()->RecentFiles(), step.list);
    }
    fs::current_path(root);
    app.OpenRecentFile(app.RecentFiles().back());
    EXPECT_EQ(app.Document()->GetPathName(), doc);
    EXPECT_TRUE(hook.boxes().empty());
    fs::current_path(startFolder);
}

// The recent files are made from the list as the store holds it when they are
// written: a file another copy of the program put in the list meanwhile (here
// while this start held its changes) stays, after the file opened here.
TEST_F(ShellEnv, RecentFilesKeepAFileAnotherCopyPutThereMeanwhile)
{
    millimetres();
    const std::string older = root + "/older.vrl5", mine = root + "/mine.vrl5", theirs = root + "/theirs.vrl5";
    AppProfile::WriteString(L"Recent File List", L"File1", platform::utf8ToWide(older));
    CTarnvik4App app;
    ASSERT_TRUE(app.InitInstance(arguments()));
    AppProfile::HoldChanges();
    app.AddToRecentFileList(mine);
    EXPECT_EQ(app.RecentFiles(), (std::vector<std::string>{mine, older}));
    EXPECT_EQ(app.MainFrame()->RibbonBar()->RecentFiles(), (std::vector<std::string>{mine, older}));
    // The other copy's own store on the same file.
    platform::RegistryStore other(AppProfile::Store().file());
    ASSERT_TRUE(other.apply({AppProfile::SetString(L"Recent File List", L"File1", platform::utf8ToWide(theirs)),
                             AppProfile::SetString(L"Recent File List", L"File2", platform::utf8ToWide(older))}));
    AppProfile::WriteHeld();
    EXPECT_EQ(app.RecentFiles(), (std::vector<std::string>{mine, theirs, older}));
    EXPECT_TRUE(hook.boxes().empty());
}

// The first paint fits the workpiece into the window as it is when shown:
// what Zoom Fit then shows is the same picture, in millimetres and in inches,
// and for a document given on the command line that was saved zoomed out.
TEST_F(ShellEnv, FirstPaintFitsTheWindowAsZoomFitDoes)
{
    const std::string path = root + "/plate.vrl5";
    {
        millimetres();
        CTarnvik4App app;
        ASSERT_TRUE(app.InitInstance(arguments()));
        app.Document()->GetObjectAt(0)->SetSize(200.0, 100.0);
        for (int i = 0; i < 3; ++i)
            platform::commands().dispatch(ids::ID_VIEW_BTN_ZOOMOUT);
        ASSERT_TRUE(app.Document()->OnSaveDocument(path));
        app.Document()->SetModifiedFlag(false);
    }
    struct Case {
        const char* name;
        int useInch;
        bool withFile;
        double plateWidth;
    } cases[] = {{"millimetres", 0, false, 300}, {"inches", 1, false, 10}, {"command line", 0, true, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSettingInt(1, "Settings.UseInch", c.useInch);
        theDisplay = CMMDisplay(); // as a new run finds it
        CTarnvik4App app;
        ASSERT_TRUE(app.InitInstance(c.withFile ? arguments({path}) : arguments()));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app.MainFrame()));
        shelltest::settle();
        CViewWindow& view = *app.MainFrame()->ViewWindow();
        ASSERT_DOUBLE_EQ(app.Document()->GetObjectAt(0)->W, c.plateWidth);
        EXPECT_FALSE(app.View()->m_pendingZoomFit);
        const CMMDisplay shown = theDisplay;
        const QImage first = view.Picture().copy();
        platform::commands().dispatch(ids::ID_VIEW_BTN_ZOOMFIT);
        EXPECT_NEAR(theDisplay.scale, shown.scale, 1e-9 * shown.scale);
        EXPECT_NEAR(theDisplay.x0, shown.x0, 1e-9 * c.plateWidth);
        EXPECT_NEAR(theDisplay.y0, shown.y0, 1e-9 * c.plateWidth);
        EXPECT_EQ(view.Picture(), first);
        // The plate spans the view's width or height up to the margin.
        const TextObject& plate = *app.Document()->GetObjectAt(0);
        const double span = theDisplay.scale * theDisplay.fitMargin
                            * std::max(plate.W / view.width(), plate.H / view.height());
        EXPECT_NEAR(span, 1.0, 0.01);
        app.Document()->SetModifiedFlag(false);
    }
}

// File names are UTF-8 on disk; the title bar, the question before closing, the
// recent-file list and the Save As proposal show them as the user wrote them,
// also in letters Windows-1252 lacks.
TEST_F(ShellEnv, ADocumentNameIsShownAsWritten)
{
    millimetres();
    CTarnvik4App app;
    ASSERT_TRUE(app.InitInstance(arguments()));
    const QMenu* recent = nullptr;
    for (const QMenu* menu : app.MainFrame()->RibbonBar()->findChildren<QMenu*>())
        if (menu->title() == QStringLiteral("Recent Documents"))
            recent = menu;
    ASSERT_NE(recent, nullptr);
    for (const char* name : {"Skylt \u00e5\u00e4\u00f6.vrl5", "\u041f\u0440\u0438\u043c\u0435\u0440 \u20ac\u00e5.vrl5",
                             "Za\u017c\u00f3\u0142\u0107 g\u0119\u015bl\u0105.vrl5", "P\u0159\u00edli\u0161 \u017elu\u0165ou\u010dk\u00fd k\u016f\u0148.vrl5",
                             "\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac.vrl5"}) {
        SCOPED_TRACE(name);
        hook.clear();
        const std::string path = root + "/" + name;
        const QString written = QString::fromUtf8(name);
        ASSERT_TRUE(app.Document()->OnSaveDocument(path));
        EXPECT_EQ(app.MainFrame()->windowTitle(), QStringLiteral("Tarnvik [5.45.0.0]   -   ") + written);
        EXPECT_TRUE(recent->actions().front()->text().endsWith(QString::fromUtf8(path)));

        // A save that fails puts the same title back.
        EXPECT_FALSE(app.Document()->OnSaveDocument(root + "/no-such-folder/other.vrl5"));
        EXPECT_EQ(app.MainFrame()->windowTitle(), QStringLiteral("Tarnvik [5.45.0.0]   -   ") + written);

        app.Document()->SetModifiedFlag(true);
        hook.answerBoxes({platform::IDOK, platform::IDNO});
        EXPECT_TRUE(app.Document()->SaveModified());
        ASSERT_EQ(hook.boxes().size(), 2u);
        EXPECT_NE(hook.boxTexts().back().find(written.toStdWString()), std::wstring::npos);

        EXPECT_FALSE(app.Document()->OnFileSaveAs());
        ASSERT_EQ(hook.dialogs().size(), 1u);
        EXPECT_EQ(hook.dialogs().front().initialName, path);
    }
}

TEST_F(ShellEnv, LookNumbering)
{
    struct Case {
        int stored; // -1: nothing stored
        int look;
        int storedAfter;
    } cases[] = {
        {-1, 216, 9}, {1, 205, 1}, {2, 206, 206}, {3, 207, 3}, {4, 208, 4}, {5, 209, 5}, {6, 210, 6},
        {7, 219, 7},  {8, 215, 8}, {9, 216, 9},   {10, 217, 10}, {11, 218, 11}, {12, 12, 12}, {206, 206, 206},
        {213, 213, 213}, {0, 0, 0}, {-5, -5, -5},
    };
    millimetres();
    for (const Case& c : cases) {
        std::filesystem::remove_all(root + "/user");
        WriteSettingInt(1, "Settings.UseInch", 0);
        if (c.stored != -1)
            WriteSettingInt(1, "Main.RibbonStyle", c.stored);
        EXPECT_EQ(CMainFrame::ReadRibbonStyle(), c.look) << c.stored;
        CTarnvik4App app;
        ASSERT_TRUE(app.InitInstance(arguments()));
        EXPECT_EQ(app.m_look, c.look);
        EXPECT_EQ(settingInt("Main.RibbonStyle"), c.storedAfter) << c.stored;
        EXPECT_EQ(AppProfile::GetInt(L"Workspace", L"ApplicationLook", -1), c.look);
        // The radio mark sits on the look in force, when it is a look command.
        for (int id = 215; id <= 219; ++id)
            EXPECT_EQ(platform::commands().query(id).check, id == c.look ? 1 : 0);
    }
    // Choosing a look from the ribbon stores it at once.
    CTarnvik4App app;
    ASSERT_TRUE(app.InitInstance(arguments()));
    platform::commands().dispatch(ids::ID_VIEW_APPLOOK_WINDOWS_7);
    EXPECT_EQ(settingInt("Main.RibbonStyle"), 7);
    // A look that names no style keeps the Office 2007 style last chosen.
    CMainFrame& frame = *app.MainFrame();
    frame.OnApplicationLook(217);
    const QString silver = frame.RibbonBar()->styleSheet();
    frame.OnApplicationLook(215);
    EXPECT_NE(frame.RibbonBar()->styleSheet(), silver);
    frame.OnApplicationLook(217);
    for (int look : {212, 205, 300}) {
        frame.OnApplicationLook(look);
        if (look != 205) {
            EXPECT_EQ(frame.RibbonBar()->styleSheet(), silver) << look;
        }
    }
}

TEST_F(ShellEnv, LanguageSwitchRelabelsRibbonAndPanes)
{
    millimetres();
    CTarnvik4App app;
    ASSERT_TRUE(app.InitInstance(arguments()));
    CMainFrame& frame = *app.MainFrame();
    platform::RibbonBar& ribbon = *frame.RibbonBar();
    ribbon.ComboSelectItem(ids::ID_EDIT_COMBO_SCALE_TXT, 2);
    EXPECT_EQ(ribbon.GetLabel(ids::ID_NC_CREATENC), "Create NC");
    app.Document()->ApplyLanguage("SVE", "ENG", nullptr);
    // Create NC stands on Home and on NC: both relabelled.
    const auto createNc = ribbon.FindByCommand(ids::ID_NC_CREATENC);
    ASSERT_EQ(createNc.size(), 2u);
    for (const platform::RibbonElement* e : createNc)
        EXPECT_EQ(e->text, "Skapa NC");
    for (const platform::RibbonElement* e : ribbon.FindByCommand(ids::ID_FILE_OPEN))
        EXPECT_EQ(e->tooltip, "\xd6ppna ett dokument");
    EXPECT_EQ(ribbon.CategoryName(0), "Start");
    EXPECT_EQ(ribbon.ComboCurSel(ids::ID_EDIT_COMBO_SCALE_TXT), 2);
    EXPECT_EQ(ribbon.ComboItem(ids::ID_EDIT_COMBO_SCALE_TXT, 1), "Skala till ny bredd");
    EXPECT_EQ(ribbon.GetLabel(ids::ID_APP_ABOUT), "");
    EXPECT_EQ(frame.CamParamPane()->GetItemText(1039), "Verktygsnummer");
    EXPECT_EQ(frame.CamParamPane()->GetLBText(1114, 1), "Moturs");
    EXPECT_EQ(frame.PropertiesPane()->GetItemText(1029), "Radie");
    EXPECT_EQ(frame.NewTextPane()->ToolTip(1010), "Ny text l\xe4ngs en b\xe5ge");
    // Pane captions keep the language they were made in; the next start
    // drops the saved layout.
    EXPECT_EQ(frame.CamParamDock()->windowTitle(), QStringLiteral("CAM Parameters"));
    EXPECT_EQ(settingInt("DeleteWinPosRegKeyOnNextStart_ToLangChange"), 1);
}

TEST_F(ShellEnv, UnitDialog)
{
    struct Case {
        std::vector<int> clicks;
        int result;
        int choice;
        bool okEnabledBefore;
    } cases[] = {
        {{1119, 1}, platform::IDOK, 1, false},
        {{1120, 1}, platform::IDOK, 2, false},
        {{1120, 1119, 1}, platform::IDOK, 1, false},
        {{1}, platform::IDCANCEL, 0, false}, // OK is disabled: nothing happens, then Escape
    };
    for (const Case& c : cases) {
        CSelectMmInchDlg dialog;
        bool okBefore = true;
        QTimer::singleShot(0, [&] {
            okBefore = dialog.Dialog().panel().IsItemEnabled(1);
            EXPECT_EQ(dialog.Dialog().panel().IsChecked(1119) + dialog.Dialog().panel().IsChecked(1120), 0);
            for (int id : c.clicks)
                dialog.Dialog().panel().Click(id);
            if (dialog.Dialog().isVisible())
                dialog.Dialog().reject(); // Escape
        });
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(dialog.m_choice, c.choice);
        EXPECT_EQ(okBefore, c.okEnabledBefore);
    }
}

TEST_F(ShellEnv, AboutBoxStatusBarAndPrinting)
{
    millimetres();
    CTarnvik4App app;
    ASSERT_TRUE(app.InitInstance(arguments()));
    CMainFrame& frame = *app.MainFrame();

    std::string name, version;
    int iconInk = 0;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = dynamic_cast<platform::ControlDialog*>(w);
            if (dialog && dialog->isVisible()) {
                name = dialog->panel().GetItemText(1102);
                version = dialog->panel().GetItemText(1104);
                if (QWidget* icon = dialog->panel().control(panes::IDC_ABOUT_ICON)) {
                    const QImage shown = icon->grab().toImage();
                    for (int y = 0; y < shown.height(); ++y)
                        for (int x = 0; x < shown.width(); ++x)
                            iconInk += shown.pixel(x, y) != shown.pixel(0, 0);
                }
                dialog->panel().Click(1);
            }
        }
    });
    platform::commands().dispatch(ids::ID_APP_ABOUT);
    EXPECT_EQ(name, "Tarnvik");
    EXPECT_EQ(version, "Version 5.45.0.0");
    // The program's icon where the template has it.
    EXPECT_GT(iconInk, 200);

    frame.SetStatusPosition(12.3456, -0.5);
    EXPECT_EQ(frame.PositionPane()->text(), QStringLiteral("X12.346  Y-0.500"));

    // An A4 landscape page at 600 dots per inch: 23 pixels a millimetre.
    const std::string pdf = root + "/page.pdf";
    ASSERT_TRUE(platform::PrintToPdf(pdf, frame.ViewWindow()->PrintCallbacks()));
    EXPECT_GT(std::filesystem::file_size(pdf), 0u);
    EXPECT_GE(app.View()->m_printPageWidth, 22 * 297.0);
    EXPECT_GT(app.View()->m_printPageWidth, app.View()->m_printPageHeight);
}

// The quick-access Print button on a machine without a printer: the user is told; Ctrl+P with
// "Print to File (PDF)" then writes its page, which the next quick print leaves alone; a page
// that cannot be written is not reported as printed.
TEST_F(ShellEnv, PrintingWithoutAPrinterSaysSo)
{
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "this machine has a default printer; the test would print a page";
    millimetres();
    CTarnvik4App app;
    ASSERT_TRUE(app.InitInstance(arguments()));
    CMainFrame& frame = *app.MainFrame();
    ASSERT_TRUE(showActive(frame));

    const auto elements = frame.RibbonBar()->FindByCommand(ids::ID_FILE_PRINT_DIRECT);
    ASSERT_FALSE(elements.empty());
    auto* button = elements.front()->widget;
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(hook.boxes().size(), 1u);
    EXPECT_NE(hook.boxTexts().front().find(L"Printing could not be started"), std::wstring::npos);

    const std::string pdf = root + "/after-failure.pdf";
    bool dialogSeen = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialogSeen = true;
        printToPdfFile(*dialog, pdf);
    });
    QTest::keyClick(frame.ViewWindow(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(dialogSeen);
    EXPECT_EQ(hook.boxes().size(), 1u) << "the PDF print failed too";
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_GT(std::filesystem::file_size(pdf), 0u);

    // Print again from the quick-access button: no printer still, and the file of the print
    // before is left as it was.
    const auto written = std::filesystem::last_write_time(pdf);
    const auto size = std::filesystem::file_size(pdf);
    QTest::qWait(20);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(hook.boxes().size(), 2u) << "the quick print was told as done";
    EXPECT_NE(hook.boxTexts().back().find(L"Printing could not be started"), std::wstring::npos);
    EXPECT_EQ(std::filesystem::last_write_time(pdf), written);
    EXPECT_EQ(std::filesystem::file_size(pdf), size);

    EXPECT_FALSE(platform::PrintToPdf(root + "/no-such-folder/page.pdf", frame.ViewWindow()->PrintCallbacks()));
}

// A PDF file that cannot be written whole (its folder a plain file, a folder in its place, a
// disk that fills up while it is written) is said with the file and the reason, never as a
// print that went well; an older file stays as it was, and nothing is left beside it. The
// print dialog's PDF and the program's own PDF output go the same road.
TEST_F(ShellEnv, APdfFileThatCannotBeWrittenIsSaid)
{
    millimetres();
    CTarnvik4App app;
    ASSERT_TRUE(app.InitInstance(arguments()));
    CMainFrame& frame = *app.MainFrame();
    ASSERT_TRUE(showActive(frame));
    const std::string out = root + "/out";
    std::filesystem::create_directories(out);
    writeFileBytes(root + "/plain", "a file, not a folder");
    std::filesystem::create_directories(out + "/taken.pdf");
    writeFileBytes(out + "/old.pdf", "the print before");
    ASSERT_EQ(::mkfifo((out + "/pipe.pdf").c_str(), 0600), 0);
    // A disk that fills up: the file may not grow past a few bytes.
    const auto withFullDisk = [](const std::function<void()>& write) {
        platform::test::FullDisk disk(100);
        ASSERT_TRUE(disk.active());
        write();
    };
    const struct {
        const char* name;
        std::string file;
        bool fullDisk;
        std::string reason;
    } cases[] = {
        {"its folder a plain file", root + "/plain/page.pdf", false, "Not a directory"},
        {"a folder in its place", out + "/taken.pdf", false, out + "/taken.pdf is not a regular file."},
        {"a full disk", out + "/old.pdf", true, "File too large"},
        {"a named pipe in its place", out + "/pipe.pdf", false, out + "/pipe.pdf is not a regular file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring box = L"Could not write the file \n" + platform::utf8ToWide(c.file) + L" \n"
                                 + platform::utf8ToWide(c.reason);
        hook.clear();
        frame.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
        bool dialogSeen = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialogSeen = true;
            printToPdfFile(*dialog, c.file);
        });
        const auto print = [&] { QTest::keyClick(frame.ViewWindow(), Qt::Key_P, Qt::ControlModifier); };
        if (c.fullDisk)
            withFullDisk(print);
        else
            print();
        EXPECT_TRUE(dialogSeen);
        EXPECT_EQ(hook.boxTexts(), std::vector<std::wstring>{box});

        hook.clear();
        platform::PrintFailure failure;
        bool printed = true;
        const auto toPdf = [&] { printed = platform::PrintToPdf(c.file, frame.ViewWindow()->PrintCallbacks(), &failure); };
        if (c.fullDisk)
            withFullDisk(toPdf);
        else
            toPdf();
        EXPECT_FALSE(printed);
        EXPECT_EQ(failure.file, c.file);
        EXPECT_EQ(platform::writeErrorText(c.file, failure.error), platform::utf8ToWide(c.reason));
    }
    EXPECT_EQ(fileBytes(root + "/plain"), "a file, not a folder");
    EXPECT_EQ(fileBytes(out + "/old.pdf"), "the print before");
    EXPECT_TRUE(std::filesystem::is_empty(out + "/taken.pdf"));
    EXPECT_TRUE(std::filesystem::is_fifo(out + "/pipe.pdf"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out), std::filesystem::directory_iterator()), 3);
}

// A named pipe, a device or a folder typed as the print dialog's file is refused with its reason
// when OK is pressed, before anything opens it (the dialog's own check of the file opens it, and
// a pipe would hold the program there until some other program reads it); the dialog stays for
// another choice, and a plain file is then taken. The same for the dialog of Print Setup.
TEST_F(ShellEnv, ThePrintDialogsJudgeTheirFileBeforeAnythingOpensIt)
{
    millimetres();
    CTarnvik4App app;
    ASSERT_TRUE(app.InitInstance(arguments()));
    CMainFrame& frame = *app.MainFrame();
    ASSERT_TRUE(showActive(frame));
    const std::string pipe = root + "/pipe.pdf";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Held open for reading, so that a check that opens the pipe goes on (to accept, or to ask
    // whether to overwrite) and the test fails on what it sees instead of waiting.
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::filesystem::create_directories(root + "/folder.pdf");
    const std::vector<std::string> refused = {pipe, "/dev/null", root + "/folder.pdf"};
    const struct {
        const char* name;
        std::function<void()> open;
        bool prints;
    } dialogs[] = {
        {"Ctrl+P", [&] { QTest::keyClick(frame.ViewWindow(), Qt::Key_P, Qt::ControlModifier); }, true},
        {"Print Setup", [] { platform::commands().dispatch(ids::ID_FILE_PRINT_SETUP); }, false},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.name);
        hook.clear();
        const std::string page = root + "/page " + d.name + ".pdf";
        std::vector<bool> stayed;
        bool closed = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
            ASSERT_NE(printers, nullptr);
            printers->setCurrentIndex(printers->count() - 1);
            auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            ASSERT_TRUE(file && buttons && buttons->button(QDialogButtonBox::Ok));
            for (const std::string& path : refused) {
                file->setText(QString::fromStdString(path));
                // Whatever Qt itself would ask or say of the file is answered No.
                QTimer::singleShot(300, [] {
                    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                        box->reject();
                });
                QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
                stayed.push_back(dialog->isVisible());
            }
            file->setText(QString::fromStdString(page));
            QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
            closed = !dialog->isVisible();
        });
        d.open();
        EXPECT_EQ(stayed, std::vector<bool>(refused.size(), true));
        EXPECT_TRUE(closed);
        std::vector<std::wstring> expected;
        for (const std::string& path : refused)
            expected.push_back(platform::utf8ToWide(path) + L" is not a regular file.");
        EXPECT_EQ(hook.boxTexts(), expected);
        EXPECT_TRUE(std::filesystem::is_fifo(pipe));
        EXPECT_EQ(std::filesystem::exists(page), d.prints);
        if (d.prints) {
            EXPECT_GT(std::filesystem::file_size(page), 0u);
        }
    }
    ::close(reader);
}

// A page with a number no machine can reach is not printed: the print commands say so and open
// no dialog, no preview and no printer.
TEST_F(ShellEnv, ThePrintCommandsPrintNoPageOutOfReach)
{
    millimetres();
    std::ofstream(programDir + "/FONTS/Lines.fnt") << shelltest::lineFont();
    CTarnvik4App app;
    ASSERT_TRUE(app.InitInstance(arguments()));
    CMainFrame& frame = *app.MainFrame();
    ASSERT_TRUE(showActive(frame));
    CTarnvik4Doc& doc = *app.Document();
    ASSERT_FALSE(doc.StrokeFonts().empty());
    auto text = std::make_unique<StdText>(*doc.StrokeFonts().front(), "AB", &doc.m_defaultParams);
    text->MoveTo(2.0e6, 10.0);
    doc.AddObject(std::move(text));
    const std::wstring notPrinted = L"The page is not printed: a text holds a coordinate no machine can reach: a number "
                                    L"that is not finite or lies beyond 1000000, or an arc of a radius under 0.0001.";
    const struct {
        const char* name;
        int command;
    } commands[] = {
        {"Print", ids::ID_FILE_PRINT},
        {"Quick Print", ids::ID_FILE_PRINT_DIRECT},
        {"Print Preview", ids::ID_FILE_PRINT_PREVIEW},
    };
    const std::string pdf = root + "/out of reach.pdf";
    for (const auto& c : commands) {
        SCOPED_TRACE(c.name);
        hook.clear();
        // A dialog or preview that opens all the same is printed to a file or closed, and seen.
        bool opened = false;
        QTimer::singleShot(0, [&] {
            QWidget* window = QApplication::activeModalWidget();
            opened = window != nullptr;
            if (auto* print = qobject_cast<QPrintDialog*>(window))
                printToPdfFile(*print, pdf);
            else if (window)
                window->close();
        });
        ASSERT_TRUE(platform::commands().dispatch(c.command));
        QApplication::processEvents();
        EXPECT_FALSE(opened);
        EXPECT_EQ(hook.boxTexts(), std::vector<std::wstring>{notPrinted});
    }
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

// The print dialog's PDF file reached through a link of the user's is written where the link
// leads, and the link stays; another user's link is refused with its reason and nothing written.
TEST_F(ShellEnv, APdfFileFollowsTheUsersLinkAndRefusesAnotherUsers)
{
    millimetres();
    CTarnvik4App app;
    ASSERT_TRUE(app.InitInstance(arguments()));
    CMainFrame& frame = *app.MainFrame();
    ASSERT_TRUE(showActive(frame));
    namespace fs = std::filesystem;
    fs::create_directories(root + "/real");
    fs::create_directories(root + "/out");
    const std::string target = root + "/real/page.pdf";
    const std::string link = root + "/out/page.pdf";
    fs::create_symlink(target, link);
    const struct {
        const char* name;
        uid_t owner;
        std::vector<std::wstring> boxes;
    } cases[] = {
        {"the user's link", ::geteuid(), {}},
        {"another user's link", 65534,
         {L"Could not write the file \n" + platform::utf8ToWide(link) + L" \n" + platform::utf8ToWide(link)
          + L" is not followed: the link " + platform::utf8ToWide(link) + L" belongs to another user."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFileBytes(target, "the print before");
        ASSERT_EQ(::lchown(link.c_str(), c.owner, c.owner), 0);
        hook.clear();
        frame.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            printToPdfFile(*dialog, link);
        });
        QTest::keyClick(frame.ViewWindow(), Qt::Key_P, Qt::ControlModifier);
        EXPECT_EQ(hook.boxTexts(), c.boxes);
        ASSERT_TRUE(fs::is_symlink(link)) << "the link was replaced";
        EXPECT_EQ(fs::read_symlink(link), target);
        const std::string bytes = fileBytes(target);
        EXPECT_EQ(bytes.rfind("%PDF", 0) == 0, c.boxes.empty()) << bytes.substr(0, 20);
        EXPECT_EQ(std::distance(fs::directory_iterator(root + "/real"), fs::directory_iterator()), 1);
        EXPECT_EQ(std::distance(fs::directory_iterator(root + "/out"), fs::directory_iterator()), 1);
    }
}

// A page prints nothing of a text whose single-line font cannot be used: a
// print or a preview says so once a font, with its texts counted, as the
// exports do; a print the user cancels says nothing.
TEST_F(ShellEnv, PrintingTellsOfTextsWhoseFontCannotBeUsed)
{
    millimetres();
    const std::string font = programDir + "/FONTS/gone.fnt";
    std::ofstream(font, std::ios::binary) << shelltest::lineFont();
    const std::string path = root + "/gone.vrl5";
    {
        CTarnvik4App app;
        ASSERT_TRUE(app.InitInstance(arguments()));
        CTarnvik4Doc& doc = *app.Document();
        for (int i = 0; i < 3; ++i) {
            auto text = std::make_unique<StdText>(*doc.FindFontByFile("gone.fnt"), "AB", &doc.m_defaultParams);
            text->MoveTo(10.0 + 20 * i, 10.0);
            doc.AddObject(std::move(text));
        }
        ASSERT_TRUE(doc.OnSaveDocument(path));
    }
    std::filesystem::remove(font);
    CTarnvik4App app;
    ASSERT_TRUE(app.InitInstance(arguments({path})));
    CMainFrame& frame = *app.MainFrame();
    ASSERT_TRUE(showActive(frame));
    const std::vector<std::wstring> told = {
        L"The single-line font gone.fnt cannot be used: its texts are left out.\nTexts in this font: 3"};

    const struct {
        const char* name;
        bool accept;
        int command;
        std::vector<std::wstring> boxes;
    } cases[] = {
        {"print to a PDF file", true, ids::ID_FILE_PRINT, told},
        {"print cancelled", false, ids::ID_FILE_PRINT, {}},
        {"preview", false, ids::ID_FILE_PRINT_PREVIEW, told},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hook.clear();
        const std::string pdf = root + "/gone.pdf";
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            auto* print = qobject_cast<QPrintDialog*>(dialog);
            if (!c.accept || !print) {
                dialog->close();
                return;
            }
            printToPdfFile(*print, pdf);
        });
        ASSERT_TRUE(platform::commands().dispatch(c.command));
        EXPECT_EQ(hook.boxTexts(), c.boxes);
    }
}

// A printed page shows a selected text's frame around the text, at the page's scale, and the
// screen keeps its frame where it was.
TEST_F(ShellEnv, PrintedSelectionFrameLiesAroundItsText)
{
    std::ofstream(programDir + "/FONTS/Lines.fnt") << shelltest::lineFont();
    millimetres();
    CTarnvik4App app;
    ASSERT_TRUE(app.InitInstance(arguments()));
    CMainFrame& frame = *app.MainFrame();
    frame.show();
    shelltest::settle();
    CTarnvik4Doc& doc = *app.Document();
    ASSERT_FALSE(doc.StrokeFonts().empty());
    CFrasParams params;
    auto made = std::make_unique<StdText>(*doc.StrokeFonts().front(), "AB", TextObject::LayoutStretch, &params, 2.0);
    made->MoveTo(40, 30);
    made->SetSize(60, 20);
    TextObject* text = made.get();
    doc.AddObject(std::move(made));
    doc.UpdateAllObjects();
    text->selected = 1;
    app.View()->m_currentObject = text;
    frame.ViewWindow()->InvalidateAll();
    shelltest::settle();
    const auto onScreen = text->frame.corners;

    // A page of 4 pixels a millimetre, printed as on a printer.
    QImage page(297 * 4, 210 * 4, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        platform::PainterSurface surface(painter);
        const platform::PrintCallbacks print = frame.ViewWindow()->PrintCallbacks();
        print.begin({page.width(), page.height()});
        print.page(surface);
    }
    auto inkOf = [&page](QRgb colour) {
        QRect box;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (page.pixel(x, y) == colour)
                    box |= QRect(x, y, 1, 1);
        return box;
    };
    const QRect letters = inkOf(qRgb(0, 0, 128));
    const QRect handles = inkOf(qRgb(0x55, 0x55, 0x55));
    ASSERT_FALSE(letters.isEmpty());
    ASSERT_FALSE(handles.isEmpty()) << "no frame printed";
    EXPECT_TRUE(handles.contains(letters)) << "letters " << letters.x() << "," << letters.y() << " " << letters.width()
                                           << "x" << letters.height() << ", frame handles " << handles.x() << ","
                                           << handles.y() << " " << handles.width() << "x" << handles.height();
    EXPECT_LT(handles.width(), letters.width() + 40);
    EXPECT_LT(handles.height(), letters.height() + 40);
    EXPECT_EQ(text->frame.corners, onScreen);
}

TEST_F(ShellEnv, ClosingAsksToSaveAChangedDocument)
{
    millimetres();
    CTarnvik4App app;
    ASSERT_TRUE(app.InitInstance(arguments()));
    app.Document()->SetModifiedFlag(true);
    hook.answerBoxes({platform::IDCANCEL});
    EXPECT_FALSE(app.MainFrame()->close());
    EXPECT_TRUE(app.MainFrame()->isVisible());
    ASSERT_EQ(hook.boxes().size(), 1u);
    EXPECT_NE(hook.boxTexts().front().find(L"Save changes"), std::wstring::npos);
    hook.answerBoxes({platform::IDNO});
    EXPECT_TRUE(app.MainFrame()->close());
}

TEST_F(ShellEnv, WindowLayoutIsKeptUntilTheResetIsAsked)
{
    millimetres();
    {
        CTarnvik4App app;
        ASSERT_TRUE(app.InitInstance(arguments()));
        platform::commands().dispatch(ids::ID_VIEW_CHK_SHOW_ADDNEWTXT);
        EXPECT_TRUE(app.MainFrame()->NewTextDock()->isHidden());
        app.MainFrame()->close();
    }
    {
        CTarnvik4App app;
        ASSERT_TRUE(app.InitInstance(arguments()));
        EXPECT_TRUE(app.MainFrame()->NewTextDock()->isHidden());
        EXPECT_EQ(platform::commands().query(ids::ID_VIEW_CHK_SHOW_ADDNEWTXT).check, 0);
        platform::commands().dispatch(ids::ID_VIEW_CHK_DEFWINPOS);
        app.MainFrame()->close();
    }
    CTarnvik4App app;
    ASSERT_TRUE(app.InitInstance(arguments()));
    EXPECT_EQ(app.m_startLog.front(), "workspace deleted");
    EXPECT_FALSE(app.MainFrame()->NewTextDock()->isHidden());
}

namespace {

// A box that waits as the user's does: the event loop runs under it for a
// while, and the paints and timer events the view gets meanwhile are counted
// (once the window shows what it shows: every event pending at the box's
// opening handled), then it is answered.
class WaitingBoxHook : public platform::MessageHook {
public:
    WaitingBoxHook() { previous_ = platform::setMessageHook(this); }
    ~WaitingBoxHook() override { platform::setMessageHook(previous_); }

    int messageBox(const platform::MessageBoxRequest& request) override
    {
        texts.push_back(request.text);
        QWidget* view = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!view)
                view = w->findChild<QWidget*>(QStringLiteral("DrawingView"));
        shelltest::settle();
        if (!view) {
            ADD_FAILURE() << "no view behind the box";
            return platform::IDOK;
        }
        shelltest::PaintCounter counter(*view);
        QTest::qWait(400);
        paints = counter.paints;
        timers = counter.timers;
        return platform::IDOK;
    }
    std::optional<std::string> fileDialog(const platform::FileDialogRequest&) override { return std::nullopt; }

    std::vector<std::wstring> texts;
    int paints = 0;
    int timers = 0;

private:
    platform::MessageHook* previous_ = nullptr;
};

} // namespace

// A box that waits at start-up (a document refused, a font the document
// needs missing) leaves the program idle: the view is not painted again and
// again behind it, and it shows the document as it is once answered.
TEST_F(ShellEnv, NoPaintsWhileAStartUpBoxWaits)
{
    millimetres();
    std::ofstream(programDir + "/FONTS/Lines.fnt", std::ios::binary) << shelltest::lineFont();
    const std::string refused = root + "/refused.vrl5";
    std::ofstream(refused, std::ios::binary) << "no document";
    const std::string fontless = root + "/fontless.vrl5";
    {
        CTarnvik4App app;
        ASSERT_TRUE(app.InitInstance(arguments()));
        CTarnvik4Doc& doc = *app.Document();
        CFrasParams params;
        auto text = std::make_unique<StdText>(*doc.FindFontByFile("Lines.fnt"), "AB", TextObject::LayoutStretch,
                                              &params, 2.0);
        text->MoveTo(20, 20);
        text->SetSize(30, 10);
        doc.AddObject(std::move(text));
        ASSERT_TRUE(doc.OnSaveDocument(fontless));
    }
    std::filesystem::remove(programDir + "/FONTS/Lines.fnt");

    struct Case {
        const char* name;
        std::string file;
        const wchar_t* boxSays;
    };
    const Case cases[] = {
        {"a refused document", refused, L"Unexpected file format."},
        {"a document whose font is missing", fontless, L"Lines.fnt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WaitingBoxHook boxes;
        CTarnvik4App app;
        ASSERT_TRUE(app.InitInstance(arguments({c.file})));
        ASSERT_FALSE(boxes.texts.empty());
        EXPECT_NE(boxes.texts.front().find(c.boxSays), std::wstring::npos) << platform::wideToUtf8(boxes.texts.front());
        EXPECT_EQ(boxes.paints, 0);
        EXPECT_EQ(boxes.timers, 0);
        // Answered, the view shows the workpiece fitted into the window.
        shelltest::settle();
        CViewWindow& view = *app.MainFrame()->ViewWindow();
        EXPECT_FALSE(app.View()->m_pendingZoomFit);
        const QImage picture = view.grab().toImage();
        EXPECT_NE(picture.pixel(picture.width() / 2, picture.height() / 2), picture.pixel(2, 2));
    }
}

// A word that begins with "-" is an option, up to a "--": from there on it
// names the document, also when the document's name begins with "-".
TEST_F(ShellEnv, DoubleDashEndsTheOptions)
{
    millimetres();
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(root);
    {
        CTarnvik4App app;
        ASSERT_TRUE(app.InitInstance(arguments()));
        app.Document()->GetObjectAt(0)->SetSize(123.0, 45.0);
        ASSERT_TRUE(app.Document()->OnSaveDocument("-plate.vrl5"));
        ASSERT_TRUE(app.Document()->OnSaveDocument("--"));
    }
    struct Case {
        std::vector<std::string> words;
        bool opened;
    };
    const Case cases[] = {
        {{"-plate.vrl5"}, false},
        {{"--", "-plate.vrl5"}, true},
        {{"-x", "--", "-plate.vrl5", "other.vrl5"}, true},
        {{"--", "--"}, true},
        {{"--"}, false},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& w : c.words)
            line += w + " ";
        SCOPED_TRACE(line);
        hook.clear();
        std::vector<std::string> words{"Tarnvik5"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        CTarnvik4App app;
        ASSERT_TRUE(app.InitInstance(words));
        EXPECT_TRUE(hook.boxes().empty());
        EXPECT_EQ(app.Document()->GetObjectAt(0)->W, c.opened ? 123.0 : 300.0);
        EXPECT_EQ(std::count(app.m_startLog.begin(), app.m_startLog.end(), "opened"), c.opened ? 1 : 0);
    }
    std::filesystem::current_path(before);
}

// A box at start (the temporary folder a plain file, a damaged grid step, a document that cannot
// be read) comes before the main window shows, or finds its properties pane showing the
// document's workpiece, not the pane's first values.
TEST_F(ShellEnv, StartUpBoxesFindThePanesFilled)
{
    // Notes the workpiece fields of the pane at each box shown over the main window.
    struct PaneAtBox : platform::ScriptedMessageHook {
        CTarnvik4App* app = nullptr;
        std::vector<std::string> shown;
        int messageBox(const platform::MessageBoxRequest& request) override
        {
            CMainFrame* frame = app ? app->MainFrame() : nullptr;
            platform::ControlPanel* pane = frame && frame->isVisible() ? frame->PropertiesPane() : nullptr;
            shown.push_back(pane ? pane->GetItemText(1014) + " x " + pane->GetItemText(1015) : "no window");
            return ScriptedMessageHook::messageBox(request);
        }
    };
    millimetres();
    WriteSettingString(1, "Material.Width", "200");
    WriteSettingString(1, "Material.Height", "100");
    const std::string plain = root + "/plain-file";
    std::ofstream(plain) << "x";
    const std::string damaged = root + "/damaged.vrl5";
    std::ofstream(damaged) << "not a document";
    // A document whose workpiece is not the one a new document gets.
    const std::string other = root + "/other.vrl5";
    {
        CTarnvik4App app;
        ASSERT_TRUE(app.InitInstance(arguments()));
        app.Document()->GetObjectAt(0)->SetSize(150.0, 70.0);
        ASSERT_TRUE(app.Document()->OnSaveDocument(other));
        app.MainFrame()->close();
    }
    const auto plainTemp = [&] { ::setenv("TARNVIK_TMPDIR", plain.c_str(), 1); };
    const auto realTemp = [&] { ::setenv("TARNVIK_TMPDIR", root.c_str(), 1); };
    const struct {
        const char* name;
        std::function<void()> set, reset;
        std::string document;
        const char* width = "200";
        const char* size = "200 x 100";
    } cases[] = {
        {"temporary folder a plain file", plainTemp, realTemp, {}},
        {"temporary folder a plain file, a document opened", plainTemp, realTemp, other, "150", "150 x 70"},
        {"damaged grid step", [] { WriteSettingString(1, "ID_VIEW_SPIN_GRIDX", "junk"); },
         [] { WriteSettingString(1, "ID_VIEW_SPIN_GRIDX", "5"); }, {}},
        {"a document that cannot be read", [] {}, [] {}, damaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.set();
        PaneAtBox boxes;
        {
            CTarnvik4App app;
            boxes.app = &app;
            ASSERT_TRUE(app.InitInstance(c.document.empty() ? arguments() : arguments({c.document})));
            shelltest::settle();
            EXPECT_EQ(app.MainFrame()->PropertiesPane()->GetItemText(1014), c.width);
            app.MainFrame()->close();
        }
        c.reset();
        for (size_t i = 0; i < boxes.shown.size(); ++i) {
            if (boxes.shown[i] != "no window") {
                EXPECT_EQ(boxes.shown[i], c.size) << platform::wideToUtf8(boxes.boxes()[i].text);
            }
        }
        if (!c.document.empty()) {
            EXPECT_NE(std::find(boxes.shown.begin(), boxes.shown.end(), c.size), boxes.shown.end());
        }
    }
}

namespace {

// Every store write makes a temporary file of its own beside the store and
// renames it over it: counted one by one as each is made, writes cannot
// merge as events of one name in a queue do.
std::map<std::string, int>& writesMade()
{
    static std::map<std::string, int> made;
    return made;
}

void countWrite(const std::string& temporary)
{
    // "<folder>/.<name>.tmp...": the store's file.
    const std::filesystem::path path(temporary);
    const std::string name = path.filename().string();
    ++writesMade()[(path.parent_path() / name.substr(1, name.find(".tmp") - 1)).string()];
}

} // namespace

// A start writes what it owes each store in one write: to the per-user
// settings on the first start the unit answer, the seeded last-used values,
// the look and the layout-reset key, on a later start what is left of them
// (nothing, where they stand);
// to the registry store the look, the workpiece and a window layout reset.
TEST_F(ShellEnv, AStartWritesWhatItOwesInOneWrite)
{
    std::string file;
    ASSERT_TRUE(shared::SettingsFilePath(1, file));
    const std::string folder = std::filesystem::path(file).parent_path().string();
    std::filesystem::create_directories(folder);
    const std::string registry = AppProfile::Store().file();
    const struct {
        const char* name;
        int unit; // the unit question's answer: 1 millimetres, 2 inches
        bool fresh;
        bool resetLayout; // the previous run asked for the default window positions
        std::vector<std::string> holds;
    } starts[] = {
        {"first start in millimetres", 1, true, false,
         {"Settings.UseInch=0", "IDC_HORZTXT_EDIT_W=30.000000", "ID_VIEW_SPIN_GRIDX=5", "Main.RibbonStyle=9",
          "DeleteWinPosRegKeyOnNextStart_ToLangChange=0", "WizPageTxtAndFnt.ShowVerticalFonts=0"}},
        {"later start, the layout reset", 1, false, true,
         {"Settings.UseInch=0", "DeleteWinPosRegKeyOnNextStart_ToLangChange=0"}},
        {"first start in inches", 2, true, false,
         {"Settings.UseInch=1", "IDC_HORZTXT_EDIT_W=3.000000", "ID_VIEW_SPIN_GRIDX=0.200000"}},
    };
    platform::ReplacingFile::SetAfterMakeForTests(countWrite);
    for (const auto& start : starts) {
        SCOPED_TRACE(start.name);
        if (start.fresh) {
            std::filesystem::remove(file);
            std::filesystem::remove(AppProfile::Store().file());
        }
        if (start.resetLayout) {
            ASSERT_TRUE(WriteSettingInt(1, "DeleteWinPosRegKeyOnNextStart", 1));
            ASSERT_TRUE(AppProfile::Store().setInt(AppProfile::SectionKey(L"Workspace"), L"Kept", 1));
        }
        const int unit = start.unit;
        CTarnvik4Doc::SetUnitDialogRunner([unit](int* c) {
            *c = unit;
            return platform::IDOK;
        });
        writesMade().clear();
        {
            CTarnvik4App app;
            ASSERT_TRUE(app.InitInstance(arguments()));
            // A later start finds the settings it writes standing: it writes nothing there.
            EXPECT_EQ(writesMade()[file], start.fresh ? 1 : 0);
            EXPECT_LE(writesMade()[registry], 1);
            if (start.fresh || start.resetLayout) {
                EXPECT_EQ(writesMade()[registry], 1);
            }
            EXPECT_FALSE(AppProfile::Store().getInt(AppProfile::SectionKey(L"Workspace"), L"Kept"));
            EXPECT_EQ(AppProfile::Store().getInt(AppProfile::SectionKey(L"Workspace"), L"ApplicationLook"), app.m_look);
            writesMade().clear();
            app.MainFrame()->close();
        }
        // The close writes the layout-reset key and the window layout, each store once.
        EXPECT_EQ(writesMade()[file], 1);
        EXPECT_EQ(writesMade()[registry], 1);
        const std::string text = platform::wideToUtf8(platform::utf16leToWide(fileBytes(file).substr(2)));
        for (const std::string& line : start.holds)
            EXPECT_NE(text.find(line + "\r\n"), std::string::npos) << line;
    }
    platform::ReplacingFile::SetAfterMakeForTests(nullptr);
}

namespace {

// UTF-16LE with its mark, as the settings store writes.
std::string utf16leStore(const std::string& text)
{
    std::string out("\xFF\xFE", 2);
    for (char c : text)
        out += std::string{c, '\0'};
    return out;
}

} // namespace

// A store that cannot take what the start owes it is said once, at the
// start, naming the file and the reason, and the file is left byte for byte;
// what the run writes to it later (Snap, Tool width, the window layout at
// close) adds no box. No write of the run fails before its store was said.
TEST_F(ShellEnv, AStoreThatCannotTakeWhatTheStartOwesIsSaidOnceAtStart)
{
    namespace fs = std::filesystem;
    std::string settings;
    ASSERT_TRUE(shared::SettingsFilePath(1, settings));
    const std::string registry = AppProfile::Store().file();
    const std::string head = "[LAST_USED_VALUES]\r\nLanguage=ENG\r\nSettings.UseInch=0\r\n";
    // The stores' bound for this test: 64 parts of 4 KiB, more than the language file.
    constexpr std::size_t kPart = 4u << 10, kBound = 64 * kPart;
    const platform::test::StoreBound bound(kBound);
    const std::wstring tooLarge = L" cannot be written: it would be larger than " + std::to_wstring(kBound) + L" bytes.";
    const struct {
        const char* name;
        std::string file;
        std::function<std::string()> bytes;
        std::wstring says; // how the box begins, after the file's name
        std::wstring reason;
    } cases[] = {
        {"a UTF-8 settings store that would pass the bound as UTF-16LE", settings,
         [&] {
             // 42 parts of UTF-8 text (one letter beyond ASCII tells the form) whose UTF-16LE form passes the bound.
             std::string text = head + "Pad=\xC3\xA5";
             text.append(42 * kPart, 'x');
             return text + "\r\n";
         },
         L" but cannot save changes to them.", tooLarge},
        {"a UTF-16LE settings store 600 bytes under the bound", settings,
         [&] {
             std::string text = utf16leStore(head + "Pad=");
             const std::string tail = utf16leStore("\r\n").substr(2);
             for (std::size_t n = (kBound - 600 - text.size() - tail.size()) / 2; n > 0; --n)
                 text += std::string("x\0", 2);
             return text + tail;
         },
         L" but cannot save changes to them.", tooLarge},
        {"a registry store 100 bytes under the bound", registry,
         [] {
             // As the store writes it: one binary value fills it.
             std::string text = "; Tarnvik settings store\r\n\r\n[Software\\Pad]\r\n\"Pad\"=hex:";
             const std::size_t bytes = (kBound - 100 - text.size() - 1) / 3;
             for (std::size_t i = 1; i < bytes; ++i)
                 text += "00,";
             return text + "00\r\n";
         },
         L". They are not kept.", tooLarge},
    };
    CTarnvik4Doc::SetUnitDialogRunner([](int* c) {
        *c = 1;
        return platform::IDOK;
    });
    std::vector<std::string> unsaid; // writes that failed before any box named their store
    shared::SetUnsaidWriteObserverForTests([&](const std::string& file) {
        const std::wstring name = platform::utf8ToWide(file);
        const std::vector<std::wstring> boxes = hook.boxTexts();
        if (std::none_of(boxes.begin(), boxes.end(), [&](const std::wstring& b) { return b.find(name) != std::wstring::npos; }))
            unsaid.push_back(file);
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        fs::remove(settings, ec);
        fs::remove(registry, ec);
        // The other store is fine and holds the unit.
        ASSERT_TRUE(RewriteIniValuesW(1, nullptr, {{L"Settings.UseInch", L"0"}}));
        fs::create_directories(fs::path(c.file).parent_path());
        const std::string bytes = c.bytes();
        writeFileBytes(c.file, bytes);
        shared::BeginSettingsRun();
        hook.clear();
        unsaid.clear();
        {
            CTarnvik4App app;
            ASSERT_TRUE(app.InitInstance(arguments()));
            shelltest::settle();
            const std::vector<std::wstring> boxes = hook.boxTexts();
            ASSERT_EQ(boxes.size(), 1u);
            const std::wstring name = platform::utf8ToWide(c.file);
            EXPECT_NE(boxes[0].find(name + c.says), std::wstring::npos) << platform::wideToUtf8(boxes[0]);
            EXPECT_TRUE(boxes[0].ends_with(L"\n" + name + c.reason)) << platform::wideToUtf8(boxes[0]);
            EXPECT_TRUE(fileBytes(c.file) == bytes);
            // Snap and Tool width, twice each; then the window closes.
            for (int i = 0; i < 2; ++i) {
                platform::commands().dispatch(ids::ID_VIEW_CHK_GRIDSNAP);
                platform::commands().dispatch(ids::ID_VIEW_CHK_OUTLINE);
            }
            app.MainFrame()->close();
            EXPECT_EQ(hook.boxTexts().size(), 1u);
        }
        EXPECT_TRUE(unsaid.empty()) << unsaid.front();
        fs::remove(c.file, ec);
    }
    shared::SetUnsaidWriteObserverForTests(nullptr);
}

// An all-users folder that cannot be used (another user's link, even to a
// folder that is there; a dangling link; a plain file) leaves what is kept
// for all users, the favourites among it, in a folder of this user's own
// that no other user sees: the start says so once, naming both folders and
// the reason, and what is kept there later adds no box.
TEST_F(ShellEnv, AnAllUsersFolderThatCannotBeUsedIsSaidAtStart)
{
    namespace fs = std::filesystem;
    const std::string common = root + "/shared-by-all";
    const std::string fallback = root + "/userdata/tarnvik-common/Tarnvik5";
    const struct {
        const char* name;
        std::function<void()> make;
        std::wstring reason;
    } cases[] = {
        {"another user's link to a folder",
         [&] {
             fs::create_directory(root + "/elsewhere");
             fs::create_symlink(root + "/elsewhere", common);
             ::lchown(common.c_str(), 12345, 12345);
         },
         L" is not followed: the link " + platform::utf8ToWide(common) + L" belongs to another user."},
        {"a dangling link", [&] { fs::create_symlink(root + "/nowhere", common); },
         L" is a link to " + platform::utf8ToWide(root) + L"/nowhere, which cannot be used: No such file or directory"},
        {"a plain file", [&] { writeFileBytes(common, "not a folder"); }, L" cannot be opened: Not a directory"},
    };
    millimetres();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        fs::remove_all(root + "/userdata", ec);
        fs::remove(common, ec);
        c.make();
        ::setenv("TARNVIK_COMMON_APPDATA", common.c_str(), 1);
        shared::BeginSettingsRun();
        hook.clear();
        {
            CTarnvik4App app;
            ASSERT_TRUE(app.InitInstance(arguments()));
            ASSERT_EQ(hook.boxTexts().size(), 1u);
            EXPECT_EQ(hook.boxTexts()[0], L"The folder for all users " + platform::utf8ToWide(common) +
                                              L" cannot be used. The favorites and the settings for all users are "
                                              L"kept in " + platform::utf8ToWide(fallback) +
                                              L", where no other user sees them.\n" + platform::utf8ToWide(common) +
                                              c.reason);
            EXPECT_TRUE(WriteSettingInt(2, "SPEEDTXT.NrOfTexts", 0));
            app.MainFrame()->close();
            EXPECT_EQ(hook.boxTexts().size(), 1u);
        }
        EXPECT_TRUE(fs::exists(fallback + "/settingsW.ini"));
        EXPECT_FALSE(fs::exists(root + "/elsewhere/Tarnvik5")) << "made behind another user's link";
        fs::remove(common, ec);
    }
    ::setenv("TARNVIK_COMMON_APPDATA", (root + "/common").c_str(), 1);
}

// A settings store that is read but keeps nothing (its file has no write
// bit, or is a link to such a file), as root finds it too: the program
// starts in the store's language and unit with its remembered grid, asks no
// unit question, says once in that language that nothing is saved, naming
// the file, and later writes of last-used values add no box. The store is
// left as it was.
TEST_F(ShellEnv, AStoreThatIsReadButKeepsNothingIsReadAndToldOnce)
{
    namespace fs = std::filesystem;
    std::string file;
    ASSERT_TRUE(shared::SettingsFilePath(1, file));
    fs::create_directories(fs::path(file).parent_path());
    const std::string bytes = std::string("\xFF\xFE", 2) + [] {
        std::string out;
        for (char c : std::string("[LAST_USED_VALUES]\r\nLanguage=SVE\r\nSettings.UseInch=1\r\nID_VIEW_SPIN_GRIDX=7\r\n"))
            out += std::string{c, '\0'};
        return out;
    }();
    const struct {
        const char* name;
        std::string holder; // the file with the bytes: the store, or its link's target
    } cases[] = {{"no write bit", file}, {"a link to a file with no write bit", root + "/kept.ini"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        fs::remove(file, ec);
        fs::remove(root + "/kept.ini", ec);
        writeFileBytes(c.holder, bytes);
        ::chmod(c.holder.c_str(), 0444);
        if (c.holder != file)
            fs::create_symlink(c.holder, file);
        int questions = 0;
        CTarnvik4Doc::SetUnitDialogRunner([&questions](int* choice) {
            ++questions;
            *choice = 1;
            return platform::IDOK;
        });
        hook.clear();
        {
            CTarnvik4App app;
            ASSERT_TRUE(app.InitInstance(arguments()));
            EXPECT_EQ(questions, 0);
            EXPECT_EQ(app.Document()->m_useInch, 1);
            EXPECT_EQ(app.MainFrame()->RibbonBar()->GetEditText(ids::ID_VIEW_SPIN_GRIDX), "7");
            EXPECT_EQ(GetLangText("The settings could not be saved."), "Inst\xe4llningarna kunde inte sparas.");
            WriteSettingInt(1, "ID_VIEW_CHK_GRIDSNAP", 0);
            const std::vector<std::wstring> boxes = hook.boxTexts();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0], L"Tarnvik l\u00e4ser inst\u00e4llningarna i " + platform::utf8ToWide(file) +
                                    L" men kan inte spara \u00e4ndringar i dem. Inst\u00e4llningar som du \u00e4ndrar nu "
                                    L"sparas inte.\n" + platform::utf8ToWide(c.holder) +
                                    L" cannot be written: Permission denied");
        }
        EXPECT_EQ(fileBytes(c.holder), bytes);
        ::chmod(c.holder.c_str(), 0644);
    }
}
