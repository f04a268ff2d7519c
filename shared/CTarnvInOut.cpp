/*
 * Keeps four narrow and four wide base folders, lists files below the third, and runs the open and
 * save dialogs, splitting the chosen path into file name, folder, full path and extension. One
 * flag marks that either set of base paths was given, and the searches refuse to run before that.
 * The save dialog works on the wide form of the path and derives the narrow results from it; the
 * open dialog fills only the narrow results.
 */
#include "shared/CTarnvInOut.h"

#include "platform/MessageHook.h"
#include "platform/PathUtil.h"
#include "platform/TextCodec.h"
#include "shared/CPath.h"
#include "shared/CPathW.h"
#include "shared/FuncMix.h"
#include "shared/LangText.h"
#include "shared/Messages.h"
#include "shared/SettingsFile.h"

namespace {

// The extension of the filter's first pattern: its second field from the
// first "." up to the next "|" (or ";", which starts a second pattern).
std::wstring filterExtension(const std::wstring& filter)
{
    const std::size_t bar = filter.find(L'|');
    if (bar == std::wstring::npos)
        return std::wstring();
    const std::size_t end = filter.find_first_of(L"|;", bar + 1);
    // For example "Text|*.txt;*.log|All|*.*||" gives the pattern "*.txt" and the extension ".txt";
    // with no later "|" or ";", the rest of the text is taken.
    const std::wstring pattern = filter.substr(bar + 1, end == std::wstring::npos ? std::wstring::npos : end - bar - 1);
    const std::size_t dot = pattern.find(L'.');
    if (dot == std::wstring::npos)
        return std::wstring();
    std::wstring ext = pattern.substr(dot);
    // A wildcard is no extension to give a file ("*.*").
    if (ext.find_first_of(L"*?") != std::wstring::npos)
        return std::wstring();
    return ext;
}

platform::FileDialogRequest dialogRequest(bool save, const std::string& title, const std::string& initialFolder,
                                          const std::string& defaultName, const std::string& filter)
{
    platform::FileDialogRequest request;
    request.save = save;
    request.title = platform::cp1252ToWide(title);
    request.filter = platform::cp1252ToWide(filter);
    request.initialFolder = initialFolder;
    request.initialName = defaultName;
    request.overwritePrompt = false;
    // Only the open dialog demands an existing file; the save dialog asks no overwrite question.
    request.fileMustExist = !save;
    return request;
}

} // namespace

void CTarnvInOut::SetBasePaths(const std::string& p1, const std::string& p2, const std::string& p3,
                               const std::string& p4)
{
    m_BasePath = {p1, p2, p3, p4};
    // The flag is shared with SetBasePathsW, so after only this call FindFilesW runs on empty wide
    // base paths.
    m_BasePathsSet = 1;
}

void CTarnvInOut::SetBasePathsW(const std::wstring& p1, const std::wstring& p2, const std::wstring& p3,
                                const std::wstring& p4)
{
    m_BasePathW = {p1, p2, p3, p4};
    m_BasePathsSet = 1;
}

int CTarnvInOut::FindFiles(const std::string& subfolder, const std::string& pattern, std::vector<std::string>& out)
{
    if (!m_BasePathsSet) {
        shared::ShowMessage(GetLangText("No base path sat!"));
        return 0;
    }
    return FuncMix::ListFiles(platform::joinPath(m_BasePath[2], subfolder), pattern, out);
}

int CTarnvInOut::FindFilesW(const std::wstring& subfolder, const std::wstring& pattern,
                            std::vector<std::wstring>& out)
{
    if (!m_BasePathsSet) {
        shared::ShowMessage(GetLangText("No base path sat!"));
        return 0;
    }
    // The folder is joined as UTF-8 and turned back into wide text for the listing.
    const std::string folder =
        platform::joinPath(platform::wideToUtf8(m_BasePathW[2]), platform::wideToUtf8(subfolder));
    return FuncMix::ListFilesW(platform::utf8ToWide(folder), pattern, out);
}

int CTarnvInOut::ShowSaveFileDlg(const std::string& title, const std::string& initialFolder,
                                 const std::string& defaultName, const std::string& filter)
{
    const platform::FileDialogRequest request = dialogRequest(true, title, initialFolder, defaultName, filter);
    const std::optional<std::string> chosen = platform::showFileDialog(request);
    if (!chosen)
        return 0;
    const CPathW path(platform::utf8ToWide(*chosen));
    m_FileNameW = path.GetFileName();
    m_FolderW = path.GetDriveDir();
    m_FullPathW = path.Text();
    m_ExtensionW = path.GetExtension();
    if (m_ExtensionW.empty()) {
        const std::wstring ext = filterExtension(request.filter);
        // A size over 1 skips a bare "." from a pattern like "*.", so only a real extension is
        // appended.
        if (ext.size() > 1) {
            m_FileNameW += ext;
            m_FullPathW += ext;
            // Stored without its dot: ".txt" becomes "txt".
            m_ExtensionW = ext.substr(1);
        }
    }
    // The narrow results follow the wide ones, appended extension included.
    WideToNarrow(m_FileNameW, m_FileName);
    WideToNarrow(m_FolderW, m_Folder);
    WideToNarrow(m_FullPathW, m_FullPath);
    WideToNarrow(m_ExtensionW, m_Extension);
    return 1;
}

int CTarnvInOut::ShowOpenFileDlg(const std::string& title, const std::string& initialFolder,
                                 const std::string& defaultName, const std::string& filter)
{
    const std::optional<std::string> chosen =
        platform::showFileDialog(dialogRequest(false, title, initialFolder, defaultName, filter));
    if (!chosen)
        return 0;
    // Only the narrow results change here; the wide ones keep what the last save dialog set.
    const CPath path(*chosen);
    m_FileName = path.GetFileName();
    m_Folder = path.GetDriveDir();
    m_FullPath = *chosen;
    if (!path.GetExtension().empty())
        m_Extension = path.GetExtension();
    return 1;
}
