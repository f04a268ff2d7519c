/*
 * Splits a wide path into stored parts through shared::splitPath and rejoins the file name from
 * name and extension.
 */
#include "shared/CPathW.h"

#include <vector>

#include "shared/PathParts.h"

void CPathW::SetPath(const std::wstring& text)
{
    m_Path = text;
    const shared::PathParts<std::wstring> parts = shared::splitPath(text);
    m_Drive = parts.drive;
    m_Dir = parts.dir;
    m_Name = parts.name;
    m_Ext = parts.ext;
    m_Relative = parts.relative;
}

std::wstring CPathW::GetFileName() const
{
    return m_Ext.empty() ? m_Name : m_Name + L"." + m_Ext;
}
