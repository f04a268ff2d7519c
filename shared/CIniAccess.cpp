/*
 * Reads profile values and sections from the file name set beforehand, stores the character count
 * of each read in LastResult and keeps the lines of the last section read.
 */
#include "shared/CIniAccess.h"

#include "platform/IniProfile.h"
#include "platform/TextCodec.h"

namespace {
constexpr std::size_t kSectionBuffer = 2000;
}

std::string CIniAccess::ReadString(const std::string& section, const std::string& key)
{
    std::string value = platform::getProfileString(section, key, "", m_FileName, CIniAccess::kValueBuffer);
    m_LastResult = static_cast<int>(value.size());
    return value;
}

std::wstring CIniAccess::ReadStringW(const std::wstring& section, const std::wstring& key)
{
    // The wide file name goes in as UTF-8 text.
    std::wstring value = platform::getProfileString(section, key, L"", platform::wideToUtf8(m_FileNameW),
                                                    CIniAccess::kValueBuffer);
    m_LastResult = static_cast<int>(value.size());
    return value;
}

const std::vector<std::string>& CIniAccess::ReadSection(const std::string& section)
{
    m_SectionLines.clear();
    int count = 0;
    for (std::string& line : platform::getProfileSection(section, m_FileName, kSectionBuffer)) {
        // Each line counts with one separator, whether kept or not, so "a=1" and "b=22" give 4 + 5
        // = 9.
        count += static_cast<int>(line.size()) + 1;
        if (!line.empty())
            m_SectionLines.push_back(std::move(line));
    }
    m_LastResult = count;
    return m_SectionLines;
}

