#include "document/NcOutput.h"

#include "document/MachiningFile.h"
#include "document/PPObj.h"
#include "platform/CNumber.h"
#include "platform/DynamicLibrary.h"
#include "platform/MessageHook.h"
#include "platform/ReplacingFile.h"
#include "platform/StorePath.h"
#include "platform/TextCodec.h"
#include "shared/CTarnvInOut.h"
#include "shared/FuncMix.h"
#include "shared/LangText.h"
#include "shared/TextFormat.h"

#include <cerrno>

namespace {

constexpr int kSwedish = 1;
// The load list's path and text keep within these (terminator included).
constexpr size_t kAutoloadPathSize = 260;
constexpr size_t kAutoloadTextSize = 1000;

void Show(const std::string& text) { platform::showMessageBoxA(text); }

// A translated message that names a path: the path is UTF-8 and shows as written.
void ShowWithPath(const wchar_t* key, const std::string& path)
{
    platform::showMessageBox(shared::FormatTextW(GetLangTextW(key), {platform::utf8ToWide(path)}));
}

// The save dialog of the NC file: the translated filter, default name and
// title. The simulator's start files quote the path and keep it on one line,
// so a name with a double quote or a line break is refused and asked again.
// So is a name longer than the file system takes: the post library's message,
// cut to its bound after so long a path, could not say why.
bool ShowNcSaveDialog(CTarnvInOut& io, const std::string& folder, const std::string& extension,
                      const std::string& filter)
{
    const std::string dialogFilter = shared::FormatText(GetLangText("NC files (%s)|%s||"), {filter, filter});
    const std::string name = shared::FormatText(GetLangText("newText.%s"), {extension});
    while (io.ShowSaveFileDlg(GetLangText("Save NC"), folder, name, dialogFilter) != 0) {
        const std::string path = io.FullPath();
        platform::StorePlace place;
        platform::FileError why;
        if (path.find_first_of("\"\r\n") != std::string::npos)
            Show(GetLangText(
                "The NC file path must not contain double quotes or line breaks. Please choose another place or name."));
        else if (!platform::findStorePlace(path, place, &why) && why.kind == platform::FileError::Kind::NameTooLong)
            platform::showMessageBox(platform::fileErrorText(path, why));
        else
            return true;
    }
    return false;
}

// pellor's boxes go through the program's message hook.
int PellorMessageBox(const wchar_t* text, const wchar_t* caption, unsigned int flags)
{
    try {
        return platform::showMessageBox(text ? text : L"", caption ? caption : L"", flags);
    } catch (...) {
        return platform::IDCANCEL;
    }
}

} // namespace

int ChooseNcFileW(const std::wstring& definition, std::wstring& ncPath)
{
    std::string folder, extension, filter;
    if (PPObj::GetPpNCPathW(definition, 0, folder, kSwedish) != 1
        || PPObj::GetPpNcExtW(definition, 0, extension, kSwedish) != 1
        || PPObj::GetPpNCExtFilterW(definition, 0, filter, kSwedish) != 1)
        return -2;
    CTarnvInOut io;
    if (!ShowNcSaveDialog(io, folder, extension, filter))
        return 0;
    ncPath = io.FullPathW();
    return 1;
}

std::string PostFailureText(const std::string& libraryText)
{
    return (libraryText.empty() ? "" : libraryText + "\n") + GetLangText("Error occurred during post processing.");
}

int PostProcessToNc(const std::string& definition, const std::string& beaPath, std::string& ncPath)
{
    ncPath.clear();
    std::string folder, extension, filter;
    if (PPObj::GetPpNCPath(definition, 0, folder, kSwedish) != 1) {
        ShowWithPath(L"Can't get NC dir from postprocessor\n%s", definition);
        return -2;
    }
    if (PPObj::GetPpNcExt(definition, 0, extension, kSwedish) != 1) {
        ShowWithPath(L"Can't get NC extention from postprocessor\n%s", definition);
        return -2;
    }
    if (PPObj::GetPpNCExtFilter(definition, 0, filter, kSwedish) != 1) {
        ShowWithPath(L"Can't get NC file filter from postprocessor\n%s", definition);
        return -2;
    }
    CTarnvInOut io;
    if (!ShowNcSaveDialog(io, folder, extension, filter))
        return 0;
    if (beaPath.empty()) {
        Show(GetLangText("Can't create tamporary bea file for post operation"));
        return -3;
    }
    const std::string chosen = io.FullPath();
    std::string secondNc;
    std::string failure;
    const int result = PPObj::Post(definition, beaPath, chosen, 0, 0, secondNc, kSwedish, &failure);
    switch (result) {
    case -1:
        // One box, with the definition.
        platform::showMessageBox(platform::cp1252ToWide(PostFailureText(failure))
                                 + L"\n"
                                 + shared::FormatTextW(GetLangTextW(L"Error in post operation\n%s"),
                                                       {platform::utf8ToWide(definition)}));
        return -1;
    case 1:
        ShowWithPath(L"NC program Created.\n%s", chosen);
        ncPath = chosen;
        return 1;
    case 2:
        ShowWithPath(L"Has created NC program and statistics file.\n%s", chosen);
        ncPath = chosen;
        return 2;
    default:
        return result;
    }
}

std::string SimulatorScriptText(const std::string& ncPath, bool turning, double sizeX, double sizeY, double sizeZ,
                                double zeroX, double zeroY)
{
    const auto f = [](double value) { return platform::cFormatFixedUnsignedZero(value); };
    return "$LoadBuffer(\"" + ncPath + "\") SetPartSize(" + f(sizeX) + ", " + f(sizeY) + ", " + f(sizeZ) + ", "
           + (turning ? "2" : "1") + ") SetOrigo(" + f(zeroX) + ", " + f(zeroY) + ")";
}

std::string SimulatorScriptPath()
{
    std::string folder;
    if (!FuncMix::GetTempFolder(folder))
        return {};
    return folder + "cncScript.zek";
}

std::string AutoloadFilePath()
{
    std::string folder;
    if (!FuncMix::GetTempFolder(folder))
        return {};
    return folder + "autoload.temp";
}

void WriteSimulatorScriptW(const std::wstring& ncPath, bool turning, double sizeX, double sizeY, double sizeZ,
                           double zeroX, double zeroY)
{
    WriteSimulatorScript(platform::wideToUtf8(ncPath), turning, sizeX, sizeY, sizeZ, zeroX, zeroY);
}

void WriteSimulatorScript(const std::string& ncPath, bool turning, double sizeX, double sizeY, double sizeZ,
                          double zeroX, double zeroY)
{
    // Without our temporary folder (already reported) there is nowhere safe to write.
    const std::string path = SimulatorScriptPath();
    if (path.empty())
        return;
    WriteTextFile(path, SimulatorScriptText(ncPath, turning, sizeX, sizeY, sizeZ, zeroX, zeroY));
}

void WriteSimulatorDefinition(const std::wstring& scriptPath, const std::wstring& beaPath, double sizeX,
                              double sizeY, double sizeZ, double zeroX, double zeroY)
{
    // Without pellor the simulator has no definition script: said with the
    // file and the loader's reason, as a file that cannot be written.
    const auto notWritten = [&scriptPath](const std::string& reason) {
        platform::showMessageBox(shared::FormatTextW(GetLangTextW(L"Could not write the file\n%s\n%s"),
                                                     {scriptPath, platform::utf8ToWide(reason)}));
    };
    std::string error;
    platform::DynamicLibrary* pellor = platform::DynamicLibrary::loadOnce("pellor.dll", &error);
    if (!pellor) {
        notWritten(error);
        return;
    }
    using CreateFn = int (*)(const wchar_t*, const wchar_t*, double, double, double, double, double);
    using ShowFn = int (*)();
    using CallbackFn = void (*)(int (*)(const wchar_t*, const wchar_t*, unsigned int));
    const auto create = pellor->function<CreateFn>("CreatPellorMillW");
    const auto showError = pellor->function<ShowFn>("ShowMsgBoxError");
    if (!create) {
        notWritten(pellor->errorText());
        return;
    }
    if (const auto setCallback = pellor->function<CallbackFn>("SetPellorMessageBoxCallback"))
        setCallback(&PellorMessageBox);
    const int result = create(scriptPath.c_str(), beaPath.c_str(), sizeX, sizeY, sizeZ, zeroX, zeroY);
    if (result == 1)
        return;
    if (showError)
        showError();
    else
        notWritten("CreatPellorMillW() " + std::to_string(result));
}

bool WriteAutoloadFile(const std::wstring& ncPath, const std::string& machineFile)
{
    // Without our temporary folder (already reported) nothing is written.
    const std::string path = AutoloadFilePath();
    if (path.empty())
        return false;
    std::string text = platform::wideToUtf8(ncPath) + "\r\n" + machineFile + "\r\n";
    // A list beyond what the simulator reads is not written, and said: a
    // temporary folder too deep names the list, an NC path too long names itself.
    if (path.size() >= kAutoloadPathSize) {
        ShowWriteFailure(path, ENAMETOOLONG);
        return false;
    }
    if (text.size() >= kAutoloadTextSize) {
        platform::showMessageBox(shared::FormatTextW(
            GetLangTextW(L"Could not write the simulator's load list\n%s\nThe NC program's path is too long for it:\n%s"),
            {platform::utf8ToWide(path), ncPath}));
        return false;
    }
    text.push_back('\0');
    // Written beside and renamed into place: the simulator never reads half a list.
    platform::ReplacingFile file(path);
    if (file.write(text) && file.commit())
        return true;
    ShowWriteFailure(path, file.error());
    return false;
}
