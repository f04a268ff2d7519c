/*
 * Writes and reads the character map's "Font" string value in a registry store, converting between
 * Windows-1252 bytes and wide text. SetString must come first, since WriteFontValue refuses every
 * held type except the string ones and the type starts at 0.
 */
#include "shared/CRegistry.h"

#include <cstring>

#include "platform/RegistryStore.h"
#include "platform/TextCodec.h"

namespace {

const wchar_t* const kCharMapKey = L"SOFTWARE\\Microsoft\\CharMap";
const wchar_t* const kFontValue = L"Font";

// An empty file name selects the default store; any other name is used as the store's file.
platform::RegistryStore storeFor(const std::string& file)
{
    return file.empty() ? platform::RegistryStore() : platform::RegistryStore(file);
}

} // namespace

CRegistry::CRegistry(RootKey root) : m_Root(root) {}

CRegistry::CRegistry(RootKey root, std::string storeFile) : m_Root(root), m_StoreFile(std::move(storeFile)) {}

void CRegistry::SetString(const char* text)
{
    // A null text stores just the terminating NUL, so an empty font is written.
    const std::size_t length = text ? std::strlen(text) : 0;
    m_Data.assign(text, text + length);
    m_Data.push_back(0);
    m_Type = kRegSz;
}

bool CRegistry::WriteFontValue()
{
    // The store holds strings only; the text ends at its terminating NUL.
    if (m_Type != kRegSz && m_Type != kRegExpandSz && m_Type != kRegLink)
        return false;
    std::string text(m_Data.begin(), m_Data.end());
    // The held bytes include their NUL; resizing to strlen drops it and anything after it.
    text.resize(std::strlen(text.c_str()));
    platform::RegistryStore store = storeFor(m_StoreFile);
    return store.setString(kCharMapKey, kFontValue, platform::cp1252ToWide(text));
}

bool CRegistry::ReadFontValue(std::string& font) const
{
    const platform::RegistryStore store = storeFor(m_StoreFile);
    const std::optional<std::wstring> value = store.getString(kCharMapKey, kFontValue);
    if (!value)
        return false;
    font = platform::wideToCp1252(*value);
    return true;
}
