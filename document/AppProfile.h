#pragma once
// The framework's registry profile of the main program: HKEY_CURRENT_USER
// "Software\QuarvelBrisendal\Tarnvik4", kept in the registry store of
// platform/. Sections are subkeys ("Version 4.0", "Workspace", "Recent File List").

#include "platform/RegistryStore.h"

#include <string>

namespace AppProfile {

inline constexpr const wchar_t* kRoot = L"Software\\QuarvelBrisendal\\Tarnvik4";

// The store the program uses; tests may point it at a file of their own.
platform::RegistryStore& Store();
void SetStoreFile(const std::string& file);

std::wstring SectionKey(const std::wstring& section);
int GetInt(const std::wstring& section, const std::wstring& entry, int defaultValue);
void WriteInt(const std::wstring& section, const std::wstring& entry, int value);
std::wstring GetString(const std::wstring& section, const std::wstring& entry, const std::wstring& defaultValue);
void WriteString(const std::wstring& section, const std::wstring& entry, const std::wstring& value);
// Deletes the section with everything below it; false when it did not exist.
bool DeleteSection(const std::wstring& section);

} // namespace AppProfile
