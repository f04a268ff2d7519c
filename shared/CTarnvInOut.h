#pragma once
// The file helper object of the document and the export commands: four base
// folders (narrow and wide), a file search below the third, and the open and
// save dialogs with the parts of the chosen path. Narrow paths are UTF-8.

#include <array>
#include <string>
#include <vector>

class CTarnvInOut {
public:
    void SetBasePaths(const std::string& p1, const std::string& p2, const std::string& p3,
                      const std::string& p4);
    void SetBasePathsW(const std::wstring& p1, const std::wstring& p2, const std::wstring& p3,
                       const std::wstring& p4);

    // Lists the pattern in subfolder of the third base path; "No base path
    // sat!" and 0 before a base path was set.
    int FindFiles(const std::string& subfolder, const std::string& pattern, std::vector<std::string>& out);
    int FindFilesW(const std::wstring& subfolder, const std::wstring& pattern, std::vector<std::wstring>& out);

    // The save dialog. Texts are Windows-1252, the folder and name paths UTF-8;
    // the filter is written as description and pattern pairs separated by "|"
    // and ended by "||". A chosen name without extension gets the filter's first
    // pattern's extension. 1 on OK (results filled), 0 on cancel (results kept).
    int ShowSaveFileDlg(const std::string& title, const std::string& initialFolder,
                        const std::string& defaultName, const std::string& filter);
    // The open dialog (existing files only); the same texts and results.
    int ShowOpenFileDlg(const std::string& title, const std::string& initialFolder,
                        const std::string& defaultName, const std::string& filter);

    const std::string& BasePath(int index) const { return m_BasePath.at(index); }
    const std::wstring& BasePathW(int index) const { return m_BasePathW.at(index); }
    bool BasePathsSet() const { return m_BasePathsSet != 0; }

    // Results of the last confirmed dialog: file name (name.ext), folder, full
    // path and extension (without the dot).
    const std::string& FileName() const { return m_FileName; }
    const std::string& Folder() const { return m_Folder; }
    const std::string& FullPath() const { return m_FullPath; }
    const std::string& Extension() const { return m_Extension; }
    const std::wstring& FileNameW() const { return m_FileNameW; }
    const std::wstring& FolderW() const { return m_FolderW; }
    const std::wstring& FullPathW() const { return m_FullPathW; }
    const std::wstring& ExtensionW() const { return m_ExtensionW; }

private:
    std::string m_FileName;
    std::string m_Folder;
    std::string m_FullPath;
    std::string m_Extension;
    std::array<std::string, 4> m_BasePath;
    std::array<std::wstring, 4> m_BasePathW;
    int m_BasePathsSet = 0;
    std::wstring m_FileNameW;
    std::wstring m_FolderW;
    std::wstring m_FullPathW;
    std::wstring m_ExtensionW;
};
