#pragma once
// The framework's registry profile of the main program: HKEY_CURRENT_USER
// "Software\QuarvelBrisendal\Tarnvik4", kept in the registry store of
// platform/. Sections are subkeys ("Version 4.0", "Workspace", "Recent File List").
//
// A change that the store does not keep, with no caller waiting to say it, is
// told once a run, naming the store's file and the reason; later ones of the
// run fail without a word. The start holds its changes and makes them in one
// write: the reads here answer from the held changes meanwhile.

#include "platform/RegistryStore.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
// A string value by its key path, as the reads here find it (a reader for
// changes worked out from the store, Change::from).
std::optional<std::wstring> FindString(std::wstring_view key, std::wstring_view name);
std::optional<std::vector<std::uint8_t>> GetBinary(const std::wstring& section, const std::wstring& entry);
// Deletes the section with everything below it; false when it did not exist.
bool DeleteSection(const std::wstring& section);

// Changes of one section, in one write (or held).
platform::RegistryStore::Change SetString(const std::wstring& section, const std::wstring& entry,
                                          const std::wstring& value);
platform::RegistryStore::Change SetBinary(const std::wstring& section, const std::wstring& entry,
                                          const std::vector<std::uint8_t>& value);
platform::RegistryStore::Change DeleteValue(const std::wstring& section, const std::wstring& entry);
// Changes a store another program was changing refused go with the store's
// next changes of the run; WriteOwed makes them without others (the close).
void Apply(const std::vector<platform::RegistryStore::Change>& changes);
void WriteOwed();
// A new run of the program owes nothing.
void BeginRun();

// The start: changes are held from HoldChanges until WriteHeld makes them in one write.
void HoldChanges();
void WriteHeld();

// The text told of a store that does not keep what is written to it.
std::wstring NotKeptText(const std::string& file, const platform::FileError& why);

} // namespace AppProfile
