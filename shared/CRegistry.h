#pragma once
// One registry value of the character map's key ("SOFTWARE\Microsoft\CharMap",
// value "Font") in the registry store of platform/: the font the character map
// shows is handed to it there and read back from there.

#include <cstdint>
#include <string>
#include <vector>

class CRegistry {
public:
    enum class RootKey { CurrentUser };
    // Registry value types as the registry numbers them.
    static constexpr std::uint32_t kRegSz = 1;
    static constexpr std::uint32_t kRegExpandSz = 2;
    static constexpr std::uint32_t kRegLink = 6;

    explicit CRegistry(RootKey root = RootKey::CurrentUser);
    // A registry in the given store file (UTF-8 path); for tests.
    CRegistry(RootKey root, std::string storeFile);
    virtual ~CRegistry() = default;

    // The held value becomes the Windows-1252 text (with its terminating NUL), type REG_SZ.
    void SetString(const char* text);
    // Sets "Font" of the key to the held value, creating the key; true when set.
    bool WriteFontValue();
    // Reads "Font" of the key when it is a string; false, font unchanged, otherwise.
    bool ReadFontValue(std::string& font) const;

    RootKey Root() const { return m_Root; }

private:
    RootKey m_Root;
    std::string m_StoreFile; // empty: the default store of the current user
    std::vector<std::uint8_t> m_Data;
    std::uint32_t m_Type = 0;
};
