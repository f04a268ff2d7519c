// The document's outputs: the DXF export, the RIT drawing with its machining
// file, the temporary machining file and the Create NC command.

#include "document/CDXFStream.h"
#include "document/CTarnvik4Doc.h"
#include "document/MachiningFile.h"
#include "document/ModelTargets.h"
#include "document/NcOutput.h"
#include "document/PPObj.h"
#include "model/MissingFontReport.h"
#include "model/StdText.h"
#include "platform/KnownFolders.h"
#include "platform/MachineReach.h"
#include "platform/MessageHook.h"
#include "platform/TextCodec.h"
#include "platform/WaitCursor.h"
#include "shared/FuncMix.h"
#include "shared/LangText.h"
#include "shared/Messages.h"
#include "shared/SettingsFile.h"
#include "shared/SettingsStore.h"
#include "shared/TextFormat.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <cmath>

namespace {

constexpr double kUnset = -9999.9999;
constexpr size_t kHeaderTextMax = 255;
constexpr const char* kMachineFile = "VeltrupMill.cMachine";

CTarnvik4Doc::CreateNcDialogRunner& createNcRunner()
{
    static CTarnvik4Doc::CreateNcDialogRunner runner;
    return runner;
}

// The member takes the value when it is still unset, else the smaller or larger one.
void Widen(double& member, double value, bool toSmaller)
{
    if (member == kUnset)
        member = value;
    else
        member = toSmaller ? std::min(member, value) : std::max(member, value);
}

void WriteDxfHead(CDXFStream& dxf)
{
    for (const char* line : {"0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1003", "0", "ENDSEC", "0",
                             "SECTION", "2", "ENTITIES"})
        dxf.WriteLine(line);
}

void WriteDxfTail(CDXFStream& dxf)
{
    for (const char* line : {"0", "ENDSEC", "0", "EOF"})
        dxf.WriteLine(line);
}

// The machining file beside a drawing: the extension ".rit", in any letter
// case, becomes ".bea"; any other name gets ".bea" added, so the two files
// never share a path. Folder names stay as they are.
std::string BeaPathOfDrawing(const std::string& path)
{
    std::filesystem::path bea(path);
    std::string extension = bea.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".rit")
        bea.replace_extension(".bea");
    else
        bea += ".bea";
    return bea.string();
}

// Looks at a text's strokes as its drawing pass gives them: every point within
// reach, every arc with a radius.
class ReachCheck : public model::RitTarget {
public:
    bool reachable = true;
    void AddLine(const CDoublePoint& start, const CDoublePoint& end) override
    {
        reachable = reachable && platform::withinReach(start.x, start.y, end.x, end.y);
    }
    void AddArc(bool, const CDoublePoint& start, const CDoublePoint& end, const CDoublePoint& centre) override
    {
        reachable = reachable && platform::withinReach(start.x, start.y, end.x, end.y, centre.x, centre.y)
                    && platform::arcRadiusTaken(std::hypot(start.x - centre.x, start.y - centre.y));
    }
};

} // namespace

bool CTarnvik4Doc::TextsWithinReach()
{
    ReachCheck check;
    for (const auto& object : m_objects) {
        if (object->IsText())
            object->WriteRit(&check);
    }
    if (!check.reachable)
        platform::showMessageBox(shared::FormatTextW(GetLangTextW(kPrintOutOfReachText), {std::wstring(L"1000000")}),
                                 {}, platform::MB_OK | platform::MB_ICONEXCLAMATION);
    return check.reachable;
}

void CTarnvik4Doc::SetCreateNcDialogRunner(CreateNcDialogRunner runner) { createNcRunner() = std::move(runner); }

bool CTarnvik4Doc::HasCreateNcDialogRunner() { return static_cast<bool>(createNcRunner()); }

// ---- texts whose font cannot be used ------------------------------------------------------

bool CTarnvik4Doc::ReportTextsWithoutFont() const
{
    // One box for each font however many texts use it.
    model::MissingFontReport report;
    for (const auto& object : m_objects) {
        const auto* text = dynamic_cast<const StdText*>(object.get());
        if (!text || text->Font())
            continue;
        std::wstring message = shared::FormatTextW(
            GetLangTextW(L"The single-line font %s cannot be used: its texts are left out."), {text->FontFileNameW()});
        if (const std::wstring reason = FontFileFailure(text->FontFileName()); !reason.empty())
            message += L"\n" + reason;
        model::ReportMissingFont(message);
    }
    const bool any = !report.empty();
    report.Show();
    return any;
}

// ---- DXF ----------------------------------------------------------------------------------

void CTarnvik4Doc::ExportDxf()
{
    if (GetObjectCount() < 2) {
        shared::ShowMessage(GetLangText("There are no texts to create dxf file of."));
        return;
    }
    const std::string ext = "dxf";
    const std::string filter = shared::FormatText("DFX Filer (*.%s)|*.%s||", {ext, ext});
    const std::string name = shared::FormatText(GetLangText("newText.%s"), {ext});
    // The export's own folder "ZEK", here below the user's home folder.
    const std::string folder = platform::homeFolder() + "/ZEK";
    if (m_inOut.ShowSaveFileDlg(GetLangText("Save DXF"), folder, name, filter) == 0)
        return;
    const std::string path = m_inOut.FullPath();
    CDXFStream dxf(path);
    if (!dxf.Failed()) {
        dxf.SetFixed(6);
        WriteDxfHead(dxf);
        for (size_t i = 0; i < m_objects.size(); ++i) {
            if (m_objects[i]->IsText())
                m_objects[i]->WriteDxf(&dxf);
        }
        WriteDxfTail(dxf);
    }
    if (!dxf.Close()) {
        ShowWriteFailure(path, dxf.Error());
        return;
    }
    ReportTextsWithoutFont();
}

// ---- RIT drawing ----------------------------------------------------------------------------

void CTarnvik4Doc::SaveDrawing()
{
    if (GetObjectCount() < 2) {
        shared::ShowMessage(GetLangText("There are no texts to create the drawing (.rit) file of."));
        return;
    }
    const std::string ext = "rit";
    const std::string filter = shared::FormatText(GetLangText("Hovmarke Drawing (*.%s)|*.%s||"), {ext, ext});
    const std::string name = shared::FormatText(GetLangText("newText.%s"), {ext});
    std::string folder;
    GetProgramDirectory(folder);
    if (m_inOut.ShowSaveFileDlg(GetLangText("Save as Hovmarke drawing"), folder, name, filter) == 0)
        return;
    const std::string ritPath = m_inOut.FullPath();
    platform::WaitCursor wait;
    // A machining file that cannot be written has been named with its reason;
    // the drawing is written all the same, and says its own failure.
    WriteBeaFile(BeaPathOfDrawing(ritPath));
    if (WriteRitFile(ritPath))
        ReportTextsWithoutFont();
}

bool CTarnvik4Doc::WriteRitFile(const std::string& path)
{
    m_ritFile.RemoveAll();
    RitFileTarget target(m_ritFile);
    for (size_t i = 0; i < m_objects.size(); ++i) {
        m_ritFile.SetNumber(static_cast<int>(i) + 1);
        if (m_objects[i]->IsText())
            m_objects[i]->WriteRit(&target);
    }
    // Told as the DXF export tells it; nothing of the drawing is left behind.
    int error = 0;
    if (m_ritFile.Write(path, &error))
        return true;
    ShowWriteFailure(path, error);
    return false;
}

// ---- machining file -------------------------------------------------------------------------

int CTarnvik4Doc::WriteBeaFile(const std::string& path, std::vector<std::wstring>* leftOut)
{
    platform::WaitCursor wait;
    return WriteMachiningFile(m_objects, path, m_progNr, m_comment, m_partSizeX, m_partSizeY, m_partSizeZ, 0.0,
                              0.0, 5.0, leftOut);
}

std::string CTarnvik4Doc::WriteTempBea(std::vector<std::wstring>* leftOut, bool* failureShown)
{
    std::string folder;
    // Without our temporary folder (already reported) nothing is written.
    const bool hasFolder = FuncMix::GetTempFolder(folder);
    const int written = hasFolder ? WriteBeaFile(folder + "tempbea.zek", leftOut) : -1;
    if (failureShown)
        *failureShown = written < 0;
    return written > 0 ? folder + "tempbea.zek" : std::string();
}

// ---- Create NC ------------------------------------------------------------------------------

void CTarnvik4Doc::ComputeTextExtents()
{
    for (const auto& object : m_objects) {
        if (!object->IsText())
            continue;
        const CDoubleRect& e = object->measuredExtents;
        Widen(m_extMinX, std::min(e.left, e.right), true);
        Widen(m_extMinY, std::min(e.top, e.bottom), true);
        Widen(m_extMaxX, std::max(e.left, e.right), false);
        Widen(m_extMaxY, std::max(e.top, e.bottom), false);
        Widen(m_extMinZ, object->params.DepthZ, true);
        Widen(m_extMaxFastZ, object->params.FastHeightZ, false);
    }
}

bool CTarnvik4Doc::RunCreateNcDialog()
{
    CreateNcDialogData data;
    data.progNr = m_progNr.substr(0, kHeaderTextMax);
    data.comment = m_comment.substr(0, kHeaderTextMax);
    data.postFileName = m_postFileName;
    data.postFolder = m_postFolder;
    data.defaultPostFolder = m_defaultPostFolder;

    // The proposals come from the workpiece as it is now, also after an Open or an Undo.
    RememberWorkpiece();
    // Every run measures the texts afresh.
    m_extMinX = m_extMinY = m_extMaxX = m_extMaxY = m_extMinZ = m_extMaxFastZ = kUnset;
    ComputeTextExtents();

    data.partX = m_materialWidth;
    data.partY = m_materialHeight;
    data.partZ = std::fabs(m_extMinZ) + 1.0;
    // (A workpiece at 0 gives a zero of 0, not -0.)
    data.zeroX = 0.0 - m_materialX;
    data.zeroY = 0.0 - m_materialY;
    data.toolMaxX = m_extMaxX;
    data.toolMinX = m_extMinX;
    data.toolMaxY = m_extMaxY;
    data.toolMinY = m_extMinY;
    data.drawMaxX = m_materialX + m_materialWidth;
    data.drawMinX = m_materialX;
    data.drawMaxY = m_materialY + m_materialHeight;
    data.drawMinY = m_materialY;

    CreateNcDialogRunner& runner = createNcRunner();
    if (!runner || runner(data) != platform::IDOK)
        return false;

    m_progNr = data.progNr.substr(0, kHeaderTextMax);
    m_comment = data.comment.substr(0, kHeaderTextMax);
    m_partSizeX = data.partX;
    m_partSizeY = data.partY;
    m_partSizeZ = data.partZ;
    m_zeroX = data.zeroX;
    m_zeroY = data.zeroY;
    // The chosen definition is the one the post run takes, whatever the store keeps.
    m_postFolder = platform::wideToUtf8(data.chosenPostFolder);
    m_postFileName = platform::wideToUtf8(data.chosenPostFileName);
    // The dialog's OK is one action: its values go in one write.
    shared::SettingsAction action("The values of the Create NC dialog were not saved for the next time.");
    RewriteIniValuesW(1, nullptr,
                      {{L"CreateCncDlg.SelectedPostDir", data.chosenPostFolder},
                       {L"CreateCncDlg.SelectedPostFileName", data.chosenPostFileName},
                       {L"CreateCncDlg.ProgNr", platform::cp1252ToWide(m_progNr)},
                       {L"CreateCncDlg.Comment", platform::cp1252ToWide(m_comment)}});
    return true;
}

std::wstring CTarnvik4Doc::PostDefinition() const
{
    return platform::utf8ToWide(m_postFolder) + L"/" + platform::utf8ToWide(m_postFileName);
}

void CTarnvik4Doc::CreateNC()
{
    if (GetObjectCount() < 2) {
        shared::ShowMessage(GetLangText("There are no text to create NC program of."));
        return;
    }
    if (!RunCreateNcDialog())
        return;

    const std::wstring definition = PostDefinition();

    std::wstring ncPath;
    if (ChooseNcFileW(definition, ncPath) != 1)
        return;

    std::vector<std::wstring> leftOut;
    bool failureShown = false;
    const std::string beaPath = WriteTempBea(&leftOut, &failureShown);
    const bool fontsShown = ReportTextsWithoutFont();
    if (!leftOut.empty()) {
        std::wstring list;
        for (const std::wstring& text : leftOut)
            list += L"\n\"" + text + L"\"";
        platform::showMessageBox(
            shared::FormatTextW(GetLangTextW(L"These texts have nothing to mill (is their font missing?) and are "
                                             L"left out of the NC program:%s"),
                                {list}),
            {}, platform::MB_OK | platform::MB_ICONEXCLAMATION);
    }
    if (beaPath.empty()) {
        // A file that failed has been named with its reason; this box then
        // says that no NC program follows. Texts all left out have been told.
        if (failureShown || (leftOut.empty() && !fontsShown))
            shared::ShowMessage(GetLangText("Could not create temporary BEA file required for postprocessing"));
        return;
    }
    const std::wstring beaPathW = platform::utf8ToWide(beaPath);

    std::wstring secondNc;
    std::string failure;
    const int result = PPObj::PostW(definition, beaPathW, ncPath, 0, 0, secondNc, 1, &failure);
    if (result == -1) {
        shared::ShowMessage(PostFailureText(failure));
        return;
    }
    if (result != 1 && result != 2)
        return;

    WriteSimulatorScriptW(ncPath, false, m_partSizeX, m_partSizeY, m_partSizeZ, m_zeroX, m_zeroY);
    // An NC path without extension must not become the script's path too.
    std::wstring scriptPath = ncPath;
    if (!FuncMix::ChangeExtension(scriptPath, L"pellor"))
        scriptPath += L".pellor";
    WriteSimulatorDefinition(scriptPath, beaPathW, m_partSizeX, m_partSizeY, m_partSizeZ, m_zeroX, m_zeroY);
    WriteAutoloadFile(ncPath, kMachineFile);

    if (result == 1)
        ShowInfoBoxW(shared::FormatTextW(GetLangTextW(L"NC program Created.\n%s"), {ncPath}));
    else
        platform::showMessageBox(
            shared::FormatTextW(GetLangTextW(L"Has created NC program and statistics file.\n%s"), {ncPath}), {},
            platform::MB_OK | platform::MB_ICONINFORMATION);
}
