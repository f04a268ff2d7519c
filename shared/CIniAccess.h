#pragma once
// The INI access object: one profile read of the file it names, with the
// rules of the Windows profile functions (platform/IniProfile.h). Made on the
// stack for one access; the caller sets the file name it needs first.

#include <cstddef>
#include <string>
#include <vector>

class CIniAccess {
public:
    CIniAccess() = default;

    // The size of the buffer a value is read into: at most 254 characters come back.
    static constexpr std::size_t kValueBuffer = 255;

    // The narrow file name is a UTF-8 path; the wide one the same path as wide text.
    void SetFileName(const std::string& path) { m_FileName = path; }
    void SetFileNameW(const std::wstring& path) { m_FileNameW = path; }

    // The value of the key (default "", at most 254 characters) from the narrow file name.
    std::string ReadString(const std::string& section, const std::string& key);
    // The wide twin on the wide file name.
    std::wstring ReadStringW(const std::wstring& section, const std::wstring& key);
    // Reads the whole section (at most 2000 bytes of it, as the profile function
    // cuts it) into the section lines: each non-empty line "key=value" as stored,
    // in file order.
    const std::vector<std::string>& ReadSection(const std::string& section);

    const std::vector<std::string>& SectionLines() const { return m_SectionLines; }
    // The character count of the last read.
    int LastResult() const { return m_LastResult; }

private:
    std::vector<std::string> m_SectionLines;
    int m_LastResult = 0;
    std::string m_FileName;
    std::wstring m_FileNameW;
};
