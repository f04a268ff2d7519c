#pragma once
// A path split into drive, folder, file name and extension. "\" and "/" are
// both separators; the folder keeps "/" as this system's separator.

#include <string>

class CPath {
public:
    CPath() = default;
    explicit CPath(const std::string& text) { SetPath(text); }
    virtual ~CPath() = default;

    // Keeps the text, removes enclosing double quotes and splits what is left.
    void SetPath(const std::string& text);

    std::string GetDriveDir() const { return m_Drive + m_Dir; }
    // Name, then "." and the extension when there is one.
    std::string GetFileName() const;
    std::string GetExtension() const { return m_Ext; }
    // For a relative path and a non-empty base folder: base + "/" + the path,
    // "." and ".." resolved; "" otherwise (then the caller uses the path itself).
    std::string GetAbsolutePath(const char* baseFolder) const;

    const std::string& Text() const { return m_Path; }
    const std::string& Drive() const { return m_Drive; }
    const std::string& Dir() const { return m_Dir; }
    const std::string& Name() const { return m_Name; }
    // 1 when the folder is not empty and does not begin with a separator.
    int IsRelative() const { return m_Relative; }

private:
    std::string m_Path;
    std::string m_Drive;
    std::string m_Dir;
    std::string m_Name;
    std::string m_Ext;
    int m_Relative = 0;
};
