#include "document/CTarnvik4Doc.h"

#include "document/AppProfile.h"
#include "document/CTarnvik4View.h"
#include "document/DocumentClasses.h"
#include "document/DocumentFrame.h"
#include "document/UndoWriter.h"
#include "model/CMMDisplay.h"
#include "model/MissingFontReport.h"
#include "model/TextMaterial.h"
#include "platform/CNumber.h"
#include "platform/MessageHook.h"
#include "platform/OwnedFolder.h"
#include "platform/PathUtil.h"
#include "platform/ProgramFolder.h"
#include "platform/SystemTexts.h"
#include "platform/TextCodec.h"
#include "platform/WaitCursor.h"
#include "shared/FuncMix.h"
#include "shared/LangText.h"
#include "shared/Launchers.h"
#include "shared/SettingsFile.h"
#include "shared/SettingsStore.h"
#include "shared/TextFormat.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>

namespace {

// The workpiece's outline: 0 rectangle, 1 circle.
void SetWorkpieceShape(TextObject& workpiece, int shape)
{
    if (auto* material = dynamic_cast<TextMaterial*>(&workpiece))
        material->SetShape(shape);
}

CTarnvik4Doc::UnitDialogRunner& unitRunner()
{
    static CTarnvik4Doc::UnitDialogRunner runner;
    return runner;
}

// The program folder with the separator the document's paths end in.
std::string programFolderSlash() { return platform::programFolder() + "/"; }

bool equalsNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size()
           && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
                  return std::tolower(x) == std::tolower(y);
              });
}

const char* kIndexOutOfRange = "CTarnvik4Doc::GetObjectAt() index out of range";

// A document keeps its file by the full path, as the framework does, so that
// a name typed relative to the start folder still names the file from any
// other folder and stands once in the recent-file list.
std::string FullPathOf(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(path, error);
    return error ? path : full.lexically_normal().string();
}

// Why a document file could not be read or written, in the system's language
// as the framework's messages around it.
std::wstring FileFailureReason(const std::exception& error)
{
    using Kind = platform::ArchiveError::Kind;
    if (dynamic_cast<const std::bad_alloc*>(&error))
        return platform::systemText("Out of memory.");
    const auto* file = dynamic_cast<const platform::ArchiveError*>(&error);
    if (!file || file->kind() == Kind::Format)
        return platform::systemText("Unexpected file format.");
    if (file->readError().kind != platform::FileError::Kind::None)
        return platform::fileErrorText(file->path(), file->readError());
    const std::wstring path = platform::utf8ToWide(file->path());
    // The system's own words for the errno, in its locale's UTF-8.
    const std::wstring why = platform::utf8ToWide(file->error() ? std::strerror(file->error()) : "");
    switch (file->kind()) {
    case Kind::Open: return platform::formatSystemText("%1 cannot be opened: %2", {path, why});
    case Kind::Create: return platform::formatSystemText("%1 cannot be created: %2", {path, why});
    case Kind::Write: return platform::formatSystemText("%1 cannot be written: %2", {path, why});
    default: return platform::formatSystemText("%1 cannot be read.", {path});
    }
}

} // namespace

void CTarnvik4Doc::SetUnitDialogRunner(UnitDialogRunner runner) { unitRunner() = std::move(runner); }

bool CTarnvik4Doc::HasUnitDialogRunner() { return static_cast<bool>(unitRunner()); }

CTarnvik4Doc::CTarnvik4Doc(shared::SettingsValues* owedByStart)
{
    RegisterDocumentClasses();
    const std::string folder = programFolderSlash();
    m_inOut.SetBasePaths(folder, folder, folder, folder);
    const std::wstring wfolder = platform::utf8ToWide(folder);
    m_inOut.SetBasePathsW(wfolder, wfolder, wfolder, wfolder);

    EnumerateFonts(CFontList::EnumerateInstalled());
    LoadStrokeFonts();
    shared::SettingsValues ownOwed;
    shared::SettingsValues& owed = owedByStart ? *owedByStart : ownOwed;
    AskUnitsOnFirstStart(owed);
    LoadDefaults(owed);
    // What the start owes the store, in one write.
    if (!owedByStart && !owed.empty() && !RewriteIniValuesW(shared::kStoreUser, nullptr, owed))
        shared::UseUnsavedValues(shared::kStoreUser, owed);

    m_ready = 1;
    m_undoRecording = false;
    m_newDocCount = 0;

    m_objects.push_back(MakeWorkpiece());

    ReadCreateNcValues();

    m_extMinX = m_extMinY = m_extMaxX = m_extMaxY = m_extMinZ = m_extMaxFastZ = -9999.9999;
    m_partSizeX = m_partSizeY = m_partSizeZ = 0.0;
    m_gridSnap = 1;
    ReadSettingInt(1, "ID_VIEW_CHK_GRIDSNAP", &m_gridSnap);
    m_fileVersion = 0;
    m_undoSerial = m_undoCount = 0;
    m_selectionDiffers = false;
    model::SetActiveDocument(this);
}

CTarnvik4Doc::~CTarnvik4Doc()
{
    // The snapshots are of no use to anyone once the document goes.
    m_undoWriter.reset();
    if (m_undoFolder)
        m_undoFolder->Remove();
    if (model::ActiveDocument() == this)
        model::SetActiveDocument(nullptr);
}

void CTarnvik4Doc::LoadStrokeFonts()
{
    std::vector<std::string> files;
    m_inOut.FindFiles("FONTS", "*.fnt", files);
    // A document stores a font by its file name in Windows-1252: a font whose
    // name the code page cannot hold could be used but never found again, so
    // it is not offered, and the user is told which files to rename.
    std::wstring refused;
    for (const std::string& file : files) {
        const std::wstring name = platform::utf8ToWide(model::FileNameOf(file));
        if (!std::all_of(name.begin(), name.end(), platform::isCp1252Representable)) {
            refused += L"\n" + name;
            continue;
        }
        auto font = std::make_unique<CTextFont>();
        platform::FileError why;
        if (font->LoadFont(file, &why))
            m_strokeFonts.push_back(std::move(font));
        else if (why.kind != platform::FileError::Kind::None && !why.missing())
            m_unreadableFonts.emplace_back(model::FileNameOf(file), platform::fileErrorText(file, why));
    }
    if (!refused.empty())
        platform::showMessageBox(shared::FormatTextW(
            GetLangTextW(L"These single-line font files are not listed: a document cannot store their names. Rename "
                         L"them with letters of Western European languages.\n%s"),
            {std::wstring_view(refused).substr(1)}));
}

void CTarnvik4Doc::ReadCreateNcValues()
{
    auto readNarrow = [](const wchar_t* key, std::string& out) {
        std::wstring value;
        if (ReadIniValueW(1, key, value) && !value.empty())
            WideToNarrow(value, out);
    };
    readNarrow(L"CreateCncDlg.SelectedPostDir", m_postFolder);
    readNarrow(L"CreateCncDlg.SelectedPostFileName", m_postFileName);
    // Program number and comment are Windows-1252 text, as Create NC stores them.
    ReadSettingString(1, "CreateCncDlg.ProgNr", m_progNr);
    ReadSettingString(1, "CreateCncDlg.Comment", m_comment);
    const std::string pp = programFolderSlash() + "PP";
    if (m_postFileName.empty())
        m_postFileName = m_useInch != 0 ? "Fanuc_inch.fgf" : "Fanuc_mm.fgf";
    if (m_postFolder.empty())
        m_postFolder = pp;
    if (m_progNr.empty())
        m_progNr = GetLangText("DEFAULT_CNC_PROGNR");
    if (m_comment.empty())
        m_comment = GetLangText("DEFAULT_CNC_COMMENT");
    m_defaultPostFolder = pp;
}

std::unique_ptr<TextObject> CTarnvik4Doc::MakeWorkpiece() const
{
    std::unique_ptr<TextObject> workpiece = std::make_unique<TextMaterial>();
    workpiece->MoveTo(m_materialX, m_materialY);
    workpiece->SetSize(m_materialWidth, m_materialHeight);
    workpiece->movable = 0;
    SetWorkpieceShape(*workpiece, m_workpieceShape);
    return workpiece;
}

// ---- the framework's document ---------------------------------------------------

bool CTarnvik4Doc::OnNewDocument()
{
    ++m_newDocCount;
    DeleteContents();
    m_pathName.clear();
    m_modified = false;
    if (m_view)
        m_view->DeleteBackground();
    std::vector<std::unique_ptr<TextObject>> workpiece;
    workpiece.push_back(MakeWorkpiece());
    ReplaceObjects(std::move(workpiece));
    RememberRoundWorkpiece();
    if (m_newDocCount == 1) {
        if (m_frame)
            m_frame->FillPropertiesFontList(*this);
        double step = 0.0;
        if (ReadLastUsedValue("ID_VIEW_SPIN_GRIDX", step))
            theDisplay.gridX = step;
        if (ReadLastUsedValue("ID_VIEW_SPIN_GRIDY", step))
            theDisplay.gridY = step;
        // With the decimals the grid command writes, so that a step of 0.25
        // is not shown as 0.2.
        if (m_frame && m_frame->Ribbon()) {
            FuncMix::SetRibbonDouble(*m_frame->Ribbon(), 32796, kGridStepDecimals, theDisplay.gridX);
            FuncMix::SetRibbonDouble(*m_frame->Ribbon(), 32798, kGridStepDecimals, theDisplay.gridY);
        }
    }
    ResetUndoHistory();
    SetTitle(std::string());
    // Every New: the panes show the new workpiece, whatever was chosen before.
    if (m_view)
        m_view->RefreshPanes();
    return true;
}

void CTarnvik4Doc::ReplaceObjects(std::vector<std::unique_ptr<TextObject>> objects)
{
    if (m_view)
        m_view->m_currentObject = nullptr;
    m_objects.swap(objects);
    if (m_view)
        m_view->Invalidate();
}

void CTarnvik4Doc::DeleteContents()
{
    if (m_objects.empty())
        return;
    RememberWorkpiece();
    const auto value = [](double number) { return platform::utf8ToWide(platform::cFormat("%f", number)); };
    shared::SettingsAction action("The workpiece's size and place were not saved.");
    AppProfile::Apply({AppProfile::SetString(L"Version 4.0", L"MaterialX", value(m_materialX)),
                       AppProfile::SetString(L"Version 4.0", L"MaterialY", value(m_materialY)),
                       AppProfile::SetString(L"Version 4.0", L"MaterialWidth", value(m_materialWidth)),
                       AppProfile::SetString(L"Version 4.0", L"MaterialHeight", value(m_materialHeight))});
}

void CTarnvik4Doc::RememberWorkpiece()
{
    if (m_objects.empty())
        return;
    const TextObject& workpiece = *m_objects.front();
    m_materialX = workpiece.X;
    m_materialY = workpiece.Y;
    m_materialWidth = workpiece.W;
    m_materialHeight = workpiece.H;
}

void CTarnvik4Doc::RememberRoundWorkpiece()
{
    const auto* material = m_objects.empty() ? nullptr : dynamic_cast<const TextMaterial*>(m_objects.front().get());
    if (!material || material->shape != TextMaterial::ShapeCircle)
        return;
    m_materialX = material->X;
    m_materialY = material->Y;
    m_materialWidth = material->W;
    m_materialHeight = material->W;
}

void CTarnvik4Doc::SetTitle(const std::string& fileName)
{
    if (!m_view || !m_frame)
        return;
    // The file name (UTF-8) is shown as written, also with letters Windows-1252 lacks.
    m_title = m_pathName.empty() ? platform::cp1252ToWide(GetLangText("UNTITLED_DOC")) : platform::utf8ToWide(fileName);
    m_frame->SetFrameTitle(platform::cp1252ToWide(GetLangText("APP_NAME") + " [" + kVersion + "]" + "   -   ") + m_title);
}

// What a stored document file holds, read apart from the document.
struct CTarnvik4Doc::LoadedFile {
    std::vector<std::unique_ptr<TextObject>> objects;
    CMMDisplay display;
    bool hasBackground = false;
    CTarnvik4View::LoadedBackground background;
};

void CTarnvik4Doc::Serialize(platform::Archive& ar)
{
    if (ar.isStoring()) {
        model::SetLoadDocument(ar, this);
        if (m_objects.empty())
            platform::showMessageBoxA(kIndexOutOfRange);
        // A document is stored again and again (every change writes an undo
        // snapshot) at about the size it had.
        ar.reserve(m_archiveSize + m_archiveSize / 8);
        ar.writeObjectArray(m_objects);
        theDisplay.Serialize(ar);
        if (m_view) {
            m_view->SerializeBackground(ar);
        } else {
            CTarnvik4View::StoreBackground(ar, 0, nullptr);
        }
        m_archiveSize = ar.size();
        return;
    }
    // Texts in a font that cannot be used: one box for each font, over the
    // document read; a file that fails to read says only that.
    model::MissingFontReport missingFonts;
    LoadedFile loaded;
    LoadFile(ar, loaded);
    TakeLoadedFile(loaded);
}

void CTarnvik4Doc::LoadFile(platform::Archive& ar, LoadedFile& loaded)
{
    model::SetLoadDocument(ar, this);
    m_fileVersion = 0;
    m_archiveSize = ar.bytes().size();
    ar.readObjectArray(loaded.objects);
    loaded.display.Serialize(ar);
    if (m_fileVersion >= 2000) {
        CTarnvik4View::LoadBackground(ar, loaded.background);
        loaded.hasBackground = true;
    }
    // Every entry is an object (a damaged file may hold the null reference);
    // element 0 is the workpiece, the view and every command rely on it.
    if (std::ranges::any_of(loaded.objects, [](const auto& object) { return !object; }))
        throw platform::ArchiveError("archive: an empty entry in the object array");
    if (loaded.objects.empty() || loaded.objects.front()->kind != TextObject::KindMaterial)
        throw platform::ArchiveError(kIndexOutOfRange);
}

void CTarnvik4Doc::TakeLoadedFile(LoadedFile& loaded)
{
    ReplaceObjects(std::move(loaded.objects));
    TakeMapping(loaded.display.Mapping());
    if (m_view) {
        if (loaded.hasBackground)
            m_view->TakeBackground(loaded.background);
        else
            m_view->DeleteBackground();
    }
    AfterRead();
}

void CTarnvik4Doc::AfterRead()
{
    for (auto& object : m_objects) {
        object->selected = 0;
        object->groupSelected = 0;
        object->frame.mode = 0;
    }
    std::erase_if(m_objects, [](const std::unique_ptr<TextObject>& object) {
        return object->kind == TextObject::KindStdText && (!object->GetText() || !*object->GetText());
    });
    for (auto& object : m_objects)
        object->Relayout();
}

void CTarnvik4Doc::TakeMapping(const std::array<double, 8>& mapping)
{
    theDisplay.SetMapping(mapping);
    if (m_view && m_view->m_clientWidth > 0) {
        theDisplay.clientWidth = m_view->m_clientWidth;
        theDisplay.clientHeight = m_view->m_clientHeight;
    }
    if (theDisplay.clientWidth != 0 && theDisplay.width != 0)
        theDisplay.scale = theDisplay.clientWidth / theDisplay.width;
    if (theDisplay.scale != 0)
        theDisplay.height = theDisplay.clientHeight / theDisplay.scale;
}

bool CTarnvik4Doc::WriteToFile(const std::string& path)
{
    // Snapshots are scratch files: they need not be on the disk before they are used.
    try {
        platform::Archive ar = platform::Archive::forStoringTo(path, false);
        Serialize(ar);
        ar.commit();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool CTarnvik4Doc::ReadFromFile(const std::string& path)
{
    platform::WaitCursor wait;
    const int previousVersion = m_fileVersion;
    model::MissingFontReport missingFonts;
    LoadedFile loaded;
    try {
        platform::Archive ar = platform::Archive::fromFile(path);
        LoadFile(ar, loaded);
    } catch (const std::exception&) {
        missingFonts.Discard();
        m_fileVersion = previousVersion;
        return false;
    }
    for (size_t i = 1; i < m_objects.size(); ++i)
        m_objects[i]->selected = 1;
    RemoveSelected();
    TakeLoadedFile(loaded);
    return true;
}

void CTarnvik4Doc::ReportOpenFailure(const std::string& path, const std::wstring& reason)
{
    std::string name = path;
    FuncMix::FileNameOf(name);
    platform::showMessageBox(platform::formatSystemText("Failed to open document \"%1\".", {platform::utf8ToWide(name)})
                                 + L"\n" + reason,
                             {}, platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

void CTarnvik4Doc::ReportFileFailure(std::string_view message, const std::string& detail)
{
    ReportFileFailure(message, platform::utf8ToWide(detail));
}

void CTarnvik4Doc::ReportFileFailure(std::string_view message, const std::wstring& detail)
{
    platform::showMessageBox(platform::systemText(message) + L"\n" + detail, {},
                             platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

bool CTarnvik4Doc::OnOpenDocument(const std::string& path)
{
    // Its writes (the workpiece left, the recent file) are one action: a
    // store another program is changing is waited for once and said once.
    shared::SettingsAction action("A setting you changed was not saved.");
    m_ready = 0;
    bool ok = false;
    const int previousVersion = m_fileVersion;
    std::optional<platform::Archive> read;
    std::wstring failure;
    bool indexOutOfRange = false;
    // Texts in a font that cannot be used: one box for each font, shown with
    // the document in place; a file that fails to read says only that.
    model::MissingFontReport missingFonts;
    try {
        read.emplace(platform::Archive::fromFile(path));
        LoadedFile loaded;
        LoadFile(*read, loaded);
        read.reset();
        // Only a complete read replaces the open document.
        DeleteContents();
        TakeLoadedFile(loaded);
        ok = true;
    } catch (const platform::ArchiveError& error) {
        indexOutOfRange = std::strcmp(error.what(), kIndexOutOfRange) == 0;
        failure = FileFailureReason(error);
    } catch (const std::exception& error) {
        failure = FileFailureReason(error);
    }
    // The failure is told once the document is itself again, so the view
    // shows it behind the box.
    read.reset();
    m_ready = 1;
    if (!ok) {
        missingFonts.Discard();
        m_fileVersion = previousVersion;
        if (indexOutOfRange)
            platform::showMessageBoxA(kIndexOutOfRange);
        ReportOpenFailure(path, failure);
        return false;
    }
    m_pathName = FullPathOf(path);
    m_modified = false;
    std::string name = path;
    FuncMix::FileNameOf(name);
    SetTitle(name);
    if (m_recentSink)
        m_recentSink(m_pathName);
    // The window shows the document read before the first undo snapshot,
    // whose folder may fail with a box over it.
    if (m_view)
        m_view->RefreshPanes();
    ResetUndoHistory();
    SaveUndoSnapshot();
    return true;
}

bool CTarnvik4Doc::OnSaveDocument(const std::string& path)
{
    // What the undo folder could not take is told before the save.
    FinishUndoWrites();
    if (m_objects.empty())
        platform::showMessageBoxA(kIndexOutOfRange);
    m_ready = 0;
    const std::string previousPath = m_pathName;
    m_pathName = FullPathOf(path);
    std::string name = path;
    FuncMix::FileNameOf(name);
    SetTitle(name);
    bool ok = false;
    std::wstring failure;
    try {
        // Written to a temporary file that replaces the old one only when complete.
        platform::Archive ar = platform::Archive::forStoringTo(path);
        Serialize(ar);
        ar.commit();
        ok = true;
    } catch (const std::exception& error) {
        failure = FileFailureReason(error);
    }
    m_ready = 1;
    if (!ok) {
        m_pathName = previousPath;
        std::string previousName = previousPath;
        FuncMix::FileNameOf(previousName);
        SetTitle(previousName);
        ReportFileFailure("Failed to save document.", failure);
        return false;
    }
    m_modified = false;
    if (m_recentSink)
        m_recentSink(m_pathName);
    return true;
}

void CTarnvik4Doc::OnCloseDocument()
{
    if (shared::UpdateWanted())
        RunUpdater();
    DeleteContents();
}

bool CTarnvik4Doc::SaveModified()
{
    if (!m_modified)
        return true;
    const std::wstring name = m_title.empty() ? platform::cp1252ToWide(GetLangText("UNTITLED_DOC")) : m_title;
    const std::wstring question = platform::formatSystemText("Save changes to %1?", {name});
    const int answer = platform::showMessageBox(question, {}, platform::MB_YESNOCANCEL | platform::MB_ICONEXCLAMATION);
    if (answer == platform::IDCANCEL)
        return false;
    if (answer == platform::IDYES)
        return OnFileSave();
    return true;
}

void CTarnvik4Doc::OnFileNew()
{
    if (!SaveModified())
        return;
    OnNewDocument();
}

bool CTarnvik4Doc::OpenDocumentFile(const std::string& path) { return OnOpenDocument(path); }

void CTarnvik4Doc::OnFileOpen()
{
    // The folder of the last Open of this run, also when the store could not keep it.
    std::string folder = m_lastOpenFolder;
    if (folder.empty() && (!ReadSettingString(1, "Main.LastUsedVrlDir", folder) || folder.empty())) {
        folder = programFolderSlash();
        WriteSettingString(1, "Main.LastUsedVrlDir", folder);
    }
    const std::string title = GetLangText("Select Tarnvik4 drawing file");
    const std::string filter
        = shared::FormatText(GetLangText("Open Tarnvik files (%s)|%s||"), {"vrl5", "vrl5", "vrl4", "vrl4"});
    const std::string name = shared::FormatText(GetLangText("newText.%s"), {"vrl4"});
    if (m_inOut.ShowOpenFileDlg(title, folder, name, filter) != 1)
        return;
    // Unsaved changes are offered for saving first; the open document is
    // replaced only when the chosen file reads completely.
    if (!SaveModified())
        return;
    OpenDocumentFile(m_inOut.FullPath());
    m_lastOpenFolder = m_inOut.Folder();
    WriteSettingString(1, "Main.LastUsedVrlDir", m_lastOpenFolder);
}

bool CTarnvik4Doc::OnFileSave()
{
    if (m_pathName.empty())
        return OnFileSaveAs();
    return OnSaveDocument(m_pathName);
}

bool CTarnvik4Doc::OnFileSaveAs()
{
    platform::FileDialogRequest request;
    request.save = true;
    request.filter = L"Tarnvik5 Files (*.vrl5)|*.vrl5||";
    request.defaultExtension = L"vrl5";
    // The proposal is a path (UTF-8).
    request.initialName = m_pathName.empty() ? platform::wideToUtf8(m_title) : m_pathName;
    const std::optional<std::string> path = platform::showFileDialog(request);
    if (!path)
        return false;
    std::string chosen = *path;
    if (std::filesystem::path(chosen).extension().empty())
        chosen += ".vrl5";
    return OnSaveDocument(chosen);
}

// ---- objects and fonts --------------------------------------------------------------

TextObject* CTarnvik4Doc::GetObjectAt(int index)
{
    if (index < 0 || index >= static_cast<int>(m_objects.size())) {
        platform::showMessageBoxA(kIndexOutOfRange);
        return nullptr;
    }
    return m_objects[static_cast<size_t>(index)].get();
}

void CTarnvik4Doc::AddObject(std::unique_ptr<TextObject> object)
{
    if (object)
        m_objects.push_back(std::move(object));
}

const CTextFont* CTarnvik4Doc::FindFontByFile(const std::string& fileName) const
{
    for (const auto& font : m_strokeFonts) {
        if (equalsNoCase(font->FileName(), fileName))
            return font.get();
    }
    return nullptr;
}

std::wstring CTarnvik4Doc::FontFileFailure(const std::string& fileName) const
{
    for (const auto& [name, reason] : m_unreadableFonts)
        if (equalsNoCase(name, fileName))
            return reason;
    // A pipe or a device is not listed among the font files at all.
    if (!m_inOut.BasePathsSet() || fileName.empty() || fileName.find('/') != std::string::npos)
        return {};
    const std::string path = platform::joinPath(platform::joinPath(m_inOut.BasePath(2), "FONTS"), fileName);
    platform::FileError why;
    if (platform::canReadFile(path, platform::kMaxTextFileBytes, &why) || why.missing())
        return {};
    return platform::fileErrorText(path, why);
}

CFontList* CTarnvik4Doc::FindFontByName(const std::string& faceName) const
{
    for (const auto& font : m_trueTypeFonts) {
        if (equalsNoCase(font->faceName, faceName))
            return font.get();
    }
    return nullptr;
}

void CTarnvik4Doc::EnumerateFonts(std::vector<std::unique_ptr<CFontList>> families)
{
    for (auto& family : families) {
        if (!family)
            continue;
        if (!(family->fontType & 4) && !(family->fontType & 2))
            continue; // raster fonts
        if (!family->faceName.empty() && family->faceName[0] == '@')
            m_trueTypeFonts.push_back(std::move(family));
        else
            m_trueTypeFonts.insert(m_trueTypeFonts.begin(), std::move(family));
    }
}

// ---- settings command and first start -------------------------------------------------

bool CTarnvik4Doc::ApplyLanguage(const std::string& newCode, const std::string& oldCode, platform::FileError* why)
{
    // The lookups speak the new language also when the store refuses it.
    const bool kept = WriteLanguage(newCode, why);
    if (newCode == oldCode)
        return kept;
    if (m_frame)
        m_frame->UpdateLanguageTexts();
    return kept && WriteSettingInt(1, "DeleteWinPosRegKeyOnNextStart_ToLangChange", 1, why);
}

void CTarnvik4Doc::AskUnitsOnFirstStart(shared::SettingsValues& owed)
{
    m_useInch = 0;
    if (ReadSettingInt(1, "Settings.UseInch", &m_useInch))
        return;
    m_useInch = 0;
    int choice = 0;
    const int result = unitRunner() ? unitRunner()(&choice) : platform::IDCANCEL;
    if (result != platform::IDOK)
        return;
    // The answer holds for this run whatever the store keeps of it.
    m_useInch = choice == 2 ? 1 : 0;
    if (m_useInch)
        DeleteOldSettingsFile();
    owed.emplace_back(L"Settings.UseInch", SettingIntText(m_useInch));
}
