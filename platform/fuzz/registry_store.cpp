// The registry store's file of any content: every key and value is walked and
// read, then one value is written. The write must keep every value that could
// be read before it as it was; a file the store cannot read must read as
// empty and keep its bytes.

#include "platform/fuzz/FuzzSupport.h"
#include "platform/RegistryStore.h"
#include "platform/TextCodec.h"

#include <cstddef>
#include <cstdint>
#include <cwctype>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Read {
    std::wstring key, name;
    std::optional<std::wstring> text;
    std::optional<std::int32_t> number;
    std::optional<std::vector<std::uint8_t>> blob;
    bool operator==(const Read&) const = default;
};

// Every value below the key, depth first; bounded, as a hostile file may hold a great many.
void Walk(const platform::RegistryStore& store, const std::wstring& key, std::vector<Read>& out, int depth)
{
    if (depth > 8 || out.size() > 256)
        return;
    for (const std::wstring& name : store.valueNames(key))
        out.push_back({key, name, store.getString(key, name), store.getInt(key, name), store.getBinary(key, name)});
    for (const std::wstring& child : store.subKeys(key))
        Walk(store, key.empty() ? child : key + L"\\" + child, out, depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const fuzzsupport::Sandbox sandbox("fuzz_registry_store");
    static const std::string path = sandbox.path("registry.ini");
    if (!platform::writeFileBytes(path, std::string_view(reinterpret_cast<const char*>(data), size)))
        return 0;
    platform::RegistryStore store(path);
    std::vector<Read> before;
    Walk(store, L"", before, 0);
    if (!store.readable()) {
        // A file that is no store reads as empty and is never saved over.
        if (!before.empty() || store.setString(L"Software\\FuzzWrite", L"Value", L"x"))
            __builtin_trap();
        std::string bytes;
        if (!platform::readFileBytes(path, bytes) || bytes != std::string_view(reinterpret_cast<const char*>(data), size))
            __builtin_trap();
        ::unlink(path.c_str());
        return 0;
    }
    if (!store.setString(L"Software\\FuzzWrite", L"Value", L"a \"b\" \\ c\n"))
        return 0;
    // The value written is the one that may change (matched without regard to case).
    const auto lower = [](std::wstring t) {
        for (wchar_t& c : t)
            c = static_cast<wchar_t>(std::towlower(c));
        return t;
    };
    std::erase_if(before, [&](const Read& r) {
        return lower(r.key) == L"software\\fuzzwrite" && lower(r.name) == L"value";
    });
    std::vector<Read> after;
    for (const Read& r : before)
        after.push_back({r.key, r.name, store.getString(r.key, r.name), store.getInt(r.key, r.name),
                         store.getBinary(r.key, r.name)});
    if (after != before)
        __builtin_trap();
    if (store.getString(L"Software\\FuzzWrite", L"Value") != L"a \"b\" \\ c\n")
        __builtin_trap();
    ::unlink(path.c_str());
    return 0;
}
