/*
 * Splits a narrow path through shared::splitPath into stored parts, rejoins name and extension,
 * and resolves a relative path against a base folder.
 */
#include "shared/CPath.h"

#include <vector>

#include "shared/PathParts.h"

void CPath::SetPath(const std::string& text)
{
    m_Path = text;
    const shared::PathParts<std::string> parts = shared::splitPath(text);
    m_Drive = parts.drive;
    m_Dir = parts.dir;
    m_Name = parts.name;
    m_Ext = parts.ext;
    m_Relative = parts.relative;
}

std::string CPath::GetFileName() const
{
    return m_Ext.empty() ? m_Name : m_Name + "." + m_Ext;
}

std::string CPath::GetAbsolutePath(const char* baseFolder) const
{
    const std::string base = baseFolder ? baseFolder : "";
    if (!m_Relative || base.empty())
        return std::string();
    std::string joined = base;
    // A separator is added only when the base lacks one, so "a/" and "a" both become "a/" before
    // the path.
    if (!shared::isSeparator(joined.back()))
        joined += '/';
    joined += m_Drive + m_Dir + GetFileName();
    std::string canonical;
    if (!shared::canonicalPath(joined, canonical))
        return std::string();
    return canonical;
}
