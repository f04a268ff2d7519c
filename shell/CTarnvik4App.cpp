#include "shell/CTarnvik4App.h"
#include "shell/NewTextPaneCommands.h"

#include "document/AppProfile.h"
#include "document/CTarnvik4Doc.h"
#include "document/CTarnvik4View.h"
#include "document/MachiningFile.h"
#include "model/DocumentServices.h"
#include "platform/Beep.h"
#include "platform/CommandDispatcher.h"
#include "platform/IniProfile.h"
#include "platform/MessageHook.h"
#include "platform/StoreLock.h"
#include "platform/SystemTexts.h"
#include "platform/TextCodec.h"
#include "platform/WaitCursor.h"
#include "platform/qt/ControlPanel.h"
#include "platform/qt/PrintSupport.h"
#include "platform/qt/InputHold.h"
#include "platform/qt/ModalActivation.h"
#include "platform/qt/QtMessageHook.h"
#include "platform/qt/QtText.h"
#include "shared/LangText.h"
#include "shared/SettingsFile.h"
#include "shared/SettingsStore.h"
#include "shared/TextFormat.h"
#include "shell/CMainFrame.h"
#include "shell/CSelectMmInchDlg.h"
#include "shell/CViewWindow.h"
#include "shell/EditingCommands.h"
#include "shell/CommandIds.h"
#include "shell/OutputCommands.h"
#include "shell/SettingsCommand.h"
#include "shell/CSpeedTxtDlg.h"
#include "document/BackgroundDrawing.h"
#include "shell/PaneTables.h"
#include "shell/RibbonIcons.h"
#include "shell/WizardTables.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QMimeData>
#include <QShortcut>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>

using platform::CommandTarget;

namespace {

// The files every run reads again and again (the settings files, the language
// texts, the registry store): one that is there but cannot be read
// (a pipe, a device, far too large, bytes in no text form) is told once,
// naming it and why, and the run goes on without it; its readers then find
// nothing and write nothing. So is a store folder that cannot be made or used,
// and a settings store that is read but keeps nothing.
void ReportUnreadableStartFiles()
{
    // The settings store tells of its own folders and files, with what it leaves alone.
    shared::TellSettingsStoresAtStart();
    const auto tell = [](const std::wstring& text) {
        platform::showMessageBox(text, {}, platform::MB_OK | platform::MB_ICONEXCLAMATION);
    };
    const platform::RegistryStore& registry = AppProfile::Store();
    platform::FileError why;
    if (!shared::TellUnusableFolder(std::filesystem::path(registry.file()).parent_path().string()) &&
        !registry.readable(&why))
        shared::TellStoreOnce(registry.file(), platform::fileErrorText(registry.file(), why));
    // The language texts cannot translate their own failure: the system's words say it.
    const std::string language = shared::LanguageFilePath();
    why = {};
    std::error_code absent;
    if (!platform::profileFileReadable(language, &why)) {
        tell(platform::fileErrorText(language, why));
    } else if (std::filesystem::exists(language, absent) && platform::getProfileSectionNames(language).empty()) {
        tell(platform::formatSystemText("%1 holds no texts: the program shows the names of its texts in their place.",
                                        {platform::utf8ToWide(language)}));
    }
}

} // namespace

CTarnvik4App::CTarnvik4App()
{
    shared::BeginSettingsRun();
    AppProfile::BeginRun();
    m_hiColorIcons = 1;
    m_showToolWidth = 0;
    ReadSettingInt(1, "ID_VIEW_CHK_OUTLINE", &m_showToolWidth);
    model::SetShowToolWidth(m_showToolWidth != 0);
    model::SetTextLookup([](const std::string& key) { return GetLangText(key); });
    platform::setWaitCursorHooks([] { QApplication::setOverrideCursor(Qt::WaitCursor); },
                                 [] { QApplication::restoreOverrideCursor(); });
    // While a store write waits for another program, the windows repaint;
    // the user's input is kept for after the wait and its box.
    platform::StoreLock::SetWaitPump(platform::pumpKeepingInput);
}

CTarnvik4App::~CTarnvik4App()
{
    platform::commands().removeTarget(CommandTarget::App);
    platform::commands().removeTarget(CommandTarget::View);
    platform::commands().removeTarget(CommandTarget::Document);
    m_frame.reset();
    m_view.reset();
    m_doc.reset();
    if (m_hook)
        platform::setMessageHook(nullptr);
    platform::setWaitCursorHooks({}, {});
    platform::StoreLock::SetWaitPump({});
}

void CTarnvik4App::InstallQtMessageHook()
{
    m_hook = std::make_unique<platform::QtMessageHook>(platform::fromAnsi(m_appName));
    platform::setMessageHook(m_hook.get());
}

bool CTarnvik4App::InitInstance(const std::vector<std::string>& arguments)
{
    platform::returnActivationAfterModalDialogs();
    QApplication::setApplicationName(QString::fromLatin1(kAppTitle));
    ReportUnreadableStartFiles();
    CTarnvik4Doc::RemoveAbandonedUndoFolders();
    // The start's writes are one action: a store another program is
    // changing is waited for once, and what was not kept is said once, with
    // the window up. The seeds a busy store did not take are read from
    // memory meanwhile: no reader falls back to a value of its own that the
    // seeds would have set.
    shared::SettingsAction action("The settings this start saves were not saved. Their values are used in this run.");
    // What the start owes the registry store goes in one write at its end.
    AppProfile::HoldChanges();
    struct WriteHeldAtEnd {
        ~WriteHeldAtEnd() { AppProfile::WriteHeld(); }
    } writeHeld;
    // The saved window layout goes when the previous run asked for it.
    int toLangChange = 0;
    ReadSettingInt(1, "DeleteWinPosRegKeyOnNextStart", &m_deleteWorkspace);
    ReadSettingInt(1, "DeleteWinPosRegKeyOnNextStart_ToLangChange", &toLangChange);
    if (m_deleteWorkspace == 1 || toLangChange == 1) {
        shared::SettingsAction reset("The window layout was not reset to its default.");
        if (AppProfile::DeleteSection(L"Workspace"))
            m_startLog.push_back("workspace deleted");
    }
    m_deleteWorkspace = 0;
    // What the start owes the per-user settings (this, the document's unit
    // answer and seeds, the frame's look) goes in one write once the frame is up.
    shared::SettingsValues owed = {{L"DeleteWinPosRegKeyOnNextStart_ToLangChange", SettingIntText(0)}};
    m_startLog.push_back("profile");

    RegisterCommands();

    // The first empty document: document, frame, view, then New.
    if (!CTarnvik4Doc::HasUnitDialogRunner()) {
        CTarnvik4Doc::SetUnitDialogRunner([](int* choice) {
            CSelectMmInchDlg dialog;
            const int result = dialog.DoModal();
            *choice = dialog.m_choice;
            return result;
        });
    }
    try {
        m_doc = std::make_unique<CTarnvik4Doc>(&owed);
    } catch (const std::exception&) {
        return false;
    }
    m_startLog.push_back("document");
    m_frame = std::make_unique<CMainFrame>(*this);
    if (!m_frame->OnCreate(&owed))
        return false;
    if (!RewriteIniValuesW(shared::kStoreUser, nullptr, owed))
        shared::UseUnsavedValues(shared::kStoreUser, owed);
    m_startLog.push_back("frame");
    CMainFrame* frame = m_frame.get();
    platform::setWorkWindow(frame, [frame] { return static_cast<QWidget*>(frame->ViewWindow()); });
    m_view = std::make_unique<CTarnvik4View>();
    auto* viewWindow = new CViewWindow(*m_view);
    m_frame->SetViewWindow(viewWindow);
    m_view->AttachDocument(m_doc.get());
    m_view->AttachFrame(m_frame.get());
    m_doc->AttachView(m_view.get());
    m_view->RegisterPaneHandlers();
    platform::setBeepHandler([] { QApplication::beep(); });
    RegisterNewTextCommands(*m_view);
    background::RegisterCommands(*m_view);
    RegisterFavoriteCommands(*m_view, m_frame.get());
    m_doc->AttachFrame(m_frame.get());
    m_doc->RegisterEditCommands();
    m_view->RegisterInputCommands();
    m_doc->SetRecentFileSink([this](const std::string& path) { AddToRecentFileList(path); });
    m_startLog.push_back("view");
    m_frame->RibbonBar()->SetRecentFileOpener([this](const std::string& path) { OpenRecentFile(path); });
    m_frame->RibbonBar()->SetRecentFiles(RecentFiles());
    m_frame->resize(1280, 800);
    m_frame->LoadWorkspace();
    if (!m_doc->OnNewDocument())
        return false;
    m_startLog.push_back("new document");

    m_frame->setAcceptDrops(true);
    m_frame->show();
    // Also where no window manager activates the first window.
    platform::giveKeyboardToWork();
    m_startLog.push_back("shown");

    // The command line: one optional document path. A word that begins with
    // "-" is an option, up to a "--": from there on every word is a path.
    std::string file;
    bool options = true;
    for (size_t i = 1; i < arguments.size() && file.empty(); ++i) {
        const std::string& word = arguments[i];
        if (options && word == "--")
            options = false;
        else if (!word.empty() && (!options || word[0] != '-'))
            file = word;
    }
    if (file.empty()) {
        m_doc->OnNewDocument();
        m_startLog.push_back("new document");
    } else if (m_doc->OnOpenDocument(file)) {
        m_startLog.push_back("opened");
    } else {
        // Reported by the open; the run goes on with the empty document.
        m_startLog.push_back("open failed");
    }

    m_appName = GetLangText("APP_NAME");
    if (m_hook)
        m_hook->setDefaultCaption(platform::fromAnsi(m_appName));
    m_startLog.push_back("app name");
    return true;
}

int CTarnvik4App::ExitInstance() { return 0; }

void CTarnvik4App::RegisterCommands()
{
    using namespace ids;
    auto& d = platform::commands();
    d.on(CommandTarget::App, ID_APP_ABOUT, [this] { OnAppAbout(); });
    d.on(CommandTarget::App, ID_FILE_NEW, [this] { OnFileNew(); });
    d.on(CommandTarget::App, ID_FILE_PRINT_SETUP, [this] { OnFilePrintSetup(); });
    d.on(CommandTarget::App, ID_VIEW_CHK_OUTLINE, [this] { OnViewChkOutline(); });
    d.onUpdate(CommandTarget::App, ID_VIEW_CHK_OUTLINE,
               [this](platform::CommandUI& ui) { ui.SetCheck(m_showToolWidth == 1); });
    d.on(CommandTarget::App, ID_VIEW_CHK_DEFWINPOS, [this] { OnViewChkDefWinPos(); });
    d.onUpdate(CommandTarget::App, ID_VIEW_CHK_DEFWINPOS,
               [this](platform::CommandUI& ui) { ui.SetCheck(m_deleteWorkspace == 1); });

    // The document's own commands.
    d.on(CommandTarget::Document, ID_FILE_OPEN, [this] {
        if (m_doc)
            m_doc->OnFileOpen();
    });
    d.on(CommandTarget::Document, ID_FILE_SAVE, [this] {
        if (m_doc)
            m_doc->OnFileSave();
    });
    d.on(CommandTarget::Document, ID_FILE_SAVE_AS, [this] {
        if (m_doc)
            m_doc->OnFileSaveAs();
    });
    RegisterOutputCommands([this] { return m_doc.get(); }, [this] { return static_cast<QWidget*>(m_frame.get()); });
    RegisterEditingCommands(*this);
    RegisterSettingsCommand([this] { return m_doc.get(); }, [this] { return static_cast<QWidget*>(m_frame.get()); });

    // The view's print commands.
    auto printCallbacks = [this] { return m_frame->ViewWindow()->PrintCallbacks(); };
    // A printer that cannot be opened, or a PDF file that cannot be written, is said (the file
    // with its reason), never passed over in silence.
    auto printFailed = [](const platform::PrintFailure& failure) {
        if (!failure.file.empty())
            ShowWriteFailure(failure.file, failure.error);
        else
            platform::showMessageBoxA(GetLangText("Printing could not be started."), {},
                                      platform::MB_OK | platform::MB_ICONEXCLAMATION);
    };
    // A page shows nothing of a text whose font cannot be used: said once a font, as the exports do.
    auto printed = [this] {
        if (m_doc)
            m_doc->ReportTextsWithoutFont();
    };
    // A page with a number no machine can reach is not printed (said), as no output is written.
    d.on(CommandTarget::View, ID_FILE_PRINT, [this, printCallbacks, printFailed, printed] {
        if (!m_frame || !m_frame->ViewWindow() || (m_doc && !m_doc->TextsWithinReach()))
            return;
        platform::PrintFailure failure;
        const platform::PrintResult result = platform::PrintWithDialog(m_frame.get(), printCallbacks(), &failure);
        if (result == platform::PrintResult::Failed)
            printFailed(failure);
        else if (result == platform::PrintResult::Printed)
            printed();
    });
    d.on(CommandTarget::View, ID_FILE_PRINT_DIRECT, [this, printCallbacks, printFailed, printed] {
        if (!m_frame || !m_frame->ViewWindow() || (m_doc && !m_doc->TextsWithinReach()))
            return;
        if (platform::PrintDirect(m_frame.get(), printCallbacks()))
            printed();
        else
            printFailed({});
    });
    d.on(CommandTarget::View, ID_FILE_PRINT_PREVIEW, [this, printCallbacks, printed] {
        if (!m_frame || !m_frame->ViewWindow() || (m_doc && !m_doc->TextsWithinReach()))
            return;
        platform::PrintPreview(m_frame.get(), printCallbacks());
        printed();
    });
}

void CTarnvik4App::OnAppAbout()
{
    platform::ControlDialog about(panes::AboutBox(), 230, 86, m_frame.get());
    about.setWindowTitle(platform::fromAnsi(GetLangText("IDD_ABOUTBOX")));
    about.panel().SetItemText(1102, GetLangText("APP_NAME"));
    about.panel().SetItemText(1104, shared::FormatText("%s %s", {GetLangText("APP_VERSION"), CTarnvik4Doc::kVersion}));
    // Left of the texts the template has the program's icon.
    if (QFrame* place = wizard::PicturePlace(about.panel(), panes::IDC_ABOUT_ICON)) {
        auto* icon = new QLabel(place);
        icon->setPixmap(RibbonIcons::AppIcon().pixmap(32, 32));
        icon->setAlignment(Qt::AlignCenter);
        place->layout()->addWidget(icon);
    }
    about.DoModal();
}

void CTarnvik4App::OnFileNew()
{
    if (m_doc)
        m_doc->OnFileNew();
}

void CTarnvik4App::OnFilePrintSetup() { platform::PrintSetup(m_frame.get()); }

void CTarnvik4App::ToggleShowToolWidth()
{
    m_showToolWidth = m_showToolWidth ? 0 : 1;
    model::SetShowToolWidth(m_showToolWidth != 0);
    if (m_view)
        m_view->Invalidate();
    shared::SettingsAction action("The choice Tool width was not saved.");
    WriteSettingInt(1, "ID_VIEW_CHK_OUTLINE", m_showToolWidth);
}

namespace {

constexpr int kRecentFiles = 4;

std::wstring RecentName(int i)
{
    return L"File" + std::to_wstring(i + 1);
}

// The recent files as the reader finds them.
std::vector<std::string> RecentFilesIn(const platform::RegistryStore::StringReader& found)
{
    const std::wstring key = AppProfile::SectionKey(L"Recent File List");
    std::vector<std::string> files;
    for (int i = 0; i < kRecentFiles; ++i) {
        const std::wstring entry = found(key, RecentName(i)).value_or(L"");
        // An entry an older run stored as typed names no file from here: it
        // goes, and every file stands once, by its full path.
        const std::filesystem::path file(platform::wideToUtf8(entry));
        if (!file.is_absolute())
            continue;
        const std::string full = file.lexically_normal().string();
        if (std::find(files.begin(), files.end(), full) == files.end())
            files.push_back(full);
    }
    return files;
}

// The list with the file first, each file once.
std::vector<std::string> WithFirst(std::vector<std::string> files, const std::string& path)
{
    std::erase(files, path);
    files.insert(files.begin(), path);
    if (files.size() > kRecentFiles)
        files.resize(kRecentFiles);
    return files;
}

} // namespace

std::vector<std::string> CTarnvik4App::RecentFiles() const
{
    return RecentFilesIn(AppProfile::FindString);
}

void CTarnvik4App::AddToRecentFileList(const std::string& path)
{
    // Made from the list as the store holds it when written: a file another
    // copy of the program opened meanwhile stays in the list after this one.
    auto shown = std::make_shared<std::vector<std::string>>();
    platform::RegistryStore::Change recent;
    recent.from = [path, shown](const platform::RegistryStore::StringReader& found) {
        std::vector<std::string> files = WithFirst(RecentFilesIn(found), path);
        std::vector<platform::RegistryStore::Change> changes;
        for (int i = 0; i < kRecentFiles; ++i) {
            const auto at = static_cast<size_t>(i);
            changes.push_back(at < files.size()
                                  ? AppProfile::SetString(L"Recent File List", RecentName(i), platform::utf8ToWide(files[at]))
                                  : AppProfile::DeleteValue(L"Recent File List", RecentName(i)));
        }
        *shown = std::move(files);
        return changes;
    };
    {
        shared::SettingsAction action("The file was not added to the list of recent files.");
        AppProfile::Apply({recent});
    }
    // A store that cannot be read or written (told once) leaves the list
    // of this run.
    if (shown->empty())
        *shown = WithFirst(RecentFiles(), path);
    if (m_frame && m_frame->RibbonBar())
        m_frame->RibbonBar()->SetRecentFiles(*shown);
}

void CTarnvik4App::OpenRecentFile(const std::string& path)
{
    if (!m_doc || !m_doc->SaveModified())
        return;
    m_doc->OpenDocumentFile(path);
}
