// Feeds arbitrary bytes to the INI reader: the parser, the reads of both APIs
// and of a section read once, a write and a rewrite of a section into a copy
// of the file, and a narrow write that must read back as written without
// changing what another section reads.

#include "platform/IniProfile.h"
#include "platform/TextCodec.h"
#include "platform/fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto sections = platform::parseProfileText(bytes);

    static const fuzzsupport::Sandbox sandbox("fuzz_ini_parse");
    static const std::string path = sandbox.path("profile.ini");
    if (!platform::writeFileBytes(path, bytes))
        return 0;
    if (!sections.empty()) {
        const std::wstring& section = sections.front().name;
        (void)platform::getProfileSection(section, path, 64);
        (void)platform::getProfileSection(platform::wideToCp1252(section), path);
        if (!sections.front().entries.empty()) {
            const std::wstring& key = sections.front().entries.front().key;
            (void)platform::getProfileString(section, key, L"d", path, 16);
            (void)platform::getProfileInt(platform::wideToCp1252(section), platform::wideToCp1252(key), 1, path);
        }
        const platform::ProfileSectionSnapshot snapshot(section, path);
        for (std::wstring_view key : snapshot.keys())
            (void)snapshot.getString(key, L"d", 16);
        (void)platform::rewriteProfileSection(
            section, [](std::wstring_view key) { return key.size() % 2 == 0; }, {{L"FuzzKey", L"w"}, {L"", L"x"}}, path);
        (void)platform::writeProfileString(section, std::wstring_view(L"FuzzKey"), std::wstring_view(L"v"), path);
    }
    // A narrow write rereads as written and leaves every other section as it read before.
    const auto names = platform::getProfileSectionNamesW(path);
    const std::wstring first = names.empty() ? L"" : names.front();
    const auto before = platform::getProfileSection(first, path);
    if (platform::writeProfileString("New", std::string_view("k"), std::string_view("\xC3\xA5"), path)) {
        if (platform::getProfileString("New", "k", "", path) != "\xC3\xA5")
            __builtin_trap();
        if (!platform::equalsNoCase(first, L"New") && platform::getProfileSection(first, path) != before)
            __builtin_trap();
    }
    ::unlink(path.c_str());
    return 0;
}
