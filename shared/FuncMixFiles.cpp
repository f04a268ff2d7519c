// FuncMix: program and temporary folders, text narrowing, file names and lists.

#include "platform/FileList.h"
#include "platform/KnownFolders.h"
#include "platform/PathUtil.h"
#include "platform/ProgramFolder.h"
#include "platform/TextCodec.h"
#include "platform/DialogItems.h"
#include "shared/FuncMix.h"
#include "shared/LangText.h"
#include "shared/Messages.h"

namespace FuncMix {

namespace {

// Gives the shared helpers their file-system side: the program folder in narrow and wide form, the
// private temp folder with a trailing "/", the last component of a path, a changed extension, and
// the entries of a folder as full paths. The two helpers in the anonymous namespace are templates
// over the string type, so each narrow and wide pair of public functions shares one body. Wide
// folder texts reach the platform layer as UTF-8 and come back widened, as ListFilesW does through
// ListFiles.
template <typename Str>
std::size_t lastSeparator(const Str& path)
{
    using Ch = typename Str::value_type;
    return path.find_last_of(Str{Ch('\\'), Ch('/')});
}

template <typename Str>
bool fileNameOf(Str& path)
{
    const std::size_t sep = lastSeparator(path);
    // A path shorter than two characters, or one with no "\" or "/", is left as it is and gives
    // false. Otherwise "C:\dir\a.txt" becomes "a.txt", and "dir/" becomes empty with true.
    if (path.size() < 2 || sep == Str::npos)
        return false;
    path.erase(0, sep + 1);
    return true;
}

} // namespace

bool GetExeFolder(std::string& folder)
{
    folder = platform::programFolder();
    return true;
}

bool GetExeFolderW(std::wstring& folder)
{
    folder = platform::utf8ToWide(platform::programFolder());
    return true;
}

bool ToNarrow(const std::wstring& text, char replacement, std::string& out)
{
    out.clear();
    for (const wchar_t ch : text)
        out += (static_cast<unsigned long>(ch) < 256) ? static_cast<char>(ch) : replacement;
    return true;
}

void GetWindowTextW(const platform::DialogItems& dialog, int id, std::wstring& text)
{
    text = dialog.GetItemTextW(id);
    if (text.size() > 1999)
        text.resize(1999);
}

bool GetTempFolder(std::string& folder)
{
    const std::optional<std::string> temp = platform::privateTempFolder();
    // An unset or empty result leaves folder unchanged, tells the user, and returns false.
    if (!temp || temp->empty()) {
        shared::ShowMessage(GetLangText("Can not find windows temp directory."));
        return false;
    }
    folder = *temp + "/";
    return true;
}

bool FileNameOf(std::string& path)
{
    return fileNameOf(path);
}

bool FileNameOfW(std::wstring& path)
{
    return fileNameOf(path);
}

bool ChangeExtension(std::wstring& path, std::wstring extension)
{
    // Only the last path component has the extension: a dot in a folder name
    // ("C:\NC.dir\prog") is not one.
    const std::size_t sep = lastSeparator(path);
    const std::size_t dot = path.rfind(L'.');
    // A dot at index 0 or 1 is refused as well, so ".profile" keeps its name and gives false.
    if (dot == std::wstring::npos || dot < 2 || (sep != std::wstring::npos && dot < sep))
        return false;
    // An extension without its dot gets one: "dat" turns "C:\a\b.txt" into "C:\a\b.dat". An empty
    // extension leaves a bare "." at the end.
    if (extension.empty() || extension[0] != L'.')
        extension.insert(extension.begin(), L'.');
    path.replace(dot, std::wstring::npos, extension);
    return true;
}

int ListFiles(const std::string& folder, const std::string& pattern, std::vector<std::string>& out)
{
    // Entries are appended to out, which is never cleared first, so the result counts only the
    // entries this call added.
    int count = 0;
    for (const std::string& name : platform::listFolder(folder, pattern, platform::ListKind::Both)) {
        out.push_back(platform::joinPath(folder, name));
        ++count;
    }
    return count;
}

int ListFilesW(const std::wstring& folder, const std::wstring& pattern, std::vector<std::wstring>& out)
{
    std::vector<std::string> narrow;
    const int count = ListFiles(platform::wideToUtf8(folder), platform::wideToUtf8(pattern), narrow);
    for (const std::string& path : narrow)
        out.push_back(platform::utf8ToWide(path));
    return count;
}

} // namespace FuncMix
