#include "document/AppProfile.h"

#include <memory>

namespace AppProfile {

namespace {
std::unique_ptr<platform::RegistryStore>& storeSlot()
{
    static std::unique_ptr<platform::RegistryStore> store;
    return store;
}
} // namespace

platform::RegistryStore& Store()
{
    auto& slot = storeSlot();
    if (!slot)
        slot = std::make_unique<platform::RegistryStore>();
    return *slot;
}

void SetStoreFile(const std::string& file)
{
    storeSlot() = file.empty() ? nullptr : std::make_unique<platform::RegistryStore>(file);
}

std::wstring SectionKey(const std::wstring& section)
{
    return section.empty() ? std::wstring(kRoot) : std::wstring(kRoot) + L"\\" + section;
}

int GetInt(const std::wstring& section, const std::wstring& entry, int defaultValue)
{
    return Store().getInt(SectionKey(section), entry).value_or(defaultValue);
}

void WriteInt(const std::wstring& section, const std::wstring& entry, int value)
{
    Store().setInt(SectionKey(section), entry, value);
}

std::wstring GetString(const std::wstring& section, const std::wstring& entry, const std::wstring& defaultValue)
{
    return Store().getString(SectionKey(section), entry).value_or(defaultValue);
}

void WriteString(const std::wstring& section, const std::wstring& entry, const std::wstring& value)
{
    Store().setString(SectionKey(section), entry, value);
}

bool DeleteSection(const std::wstring& section) { return Store().deleteTree(SectionKey(section)); }

} // namespace AppProfile
