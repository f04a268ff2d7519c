/*
 * Keeps a wide path text with its drive, folder, name and extension parts; SetPath fills them all
 * at once, and the getters rejoin drive with folder and name with extension.
 */
#pragma once
// The wide twin of CPath.

#include <string>

class CPathW {
public:
    CPathW() = default;
    explicit CPathW(const std::wstring& text) { SetPath(text); }
    virtual ~CPathW() = default;

    void SetPath(const std::wstring& text);

    std::wstring GetDriveDir() const { return m_Drive + m_Dir; }
    std::wstring GetFileName() const;
    std::wstring GetExtension() const { return m_Ext; }

    const std::wstring& Text() const { return m_Path; }
    const std::wstring& Drive() const { return m_Drive; }
    const std::wstring& Dir() const { return m_Dir; }
    const std::wstring& Name() const { return m_Name; }
    // Nonzero for a relative path, as splitPath reports it.
    int IsRelative() const { return m_Relative; }

private:
    std::wstring m_Path;
    std::wstring m_Drive;
    std::wstring m_Dir;
    std::wstring m_Name;
    std::wstring m_Ext;
    int m_Relative = 0;
};
