#include "document/AppProfile.h"

#include "platform/TextCodec.h"
#include "shared/LangText.h"
#include "shared/SettingsFile.h"
#include "shared/TextFormat.h"

#include <memory>

namespace AppProfile {

using Change = platform::RegistryStore::Change;

namespace {
std::unique_ptr<platform::RegistryStore>& storeSlot()
{
    static std::unique_ptr<platform::RegistryStore> store;
    return store;
}

// The start's changes while it holds them.
std::optional<std::vector<Change>>& held()
{
    static std::optional<std::vector<Change>> changes;
    return changes;
}

bool below(const std::wstring& key, const std::wstring& tree)
{
    return platform::equalsNoCase(key, tree) ||
           (key.size() > tree.size() && key[tree.size()] == L'\\' &&
            platform::equalsNoCase(std::wstring_view(key).substr(0, tree.size()), tree));
}

// The last held change of the value: a value set, or one gone (null kind).
struct HeldAnswer {
    bool found = false;
    const Change* set = nullptr;
};

HeldAnswer heldValue(const std::wstring& key, const std::wstring& name)
{
    if (!held())
        return {};
    for (auto it = held()->rbegin(); it != held()->rend(); ++it) {
        if (it->kind == Change::Kind::DeleteTree && below(key, it->key))
            return {true, nullptr};
        if (!platform::equalsNoCase(it->key, key) || !platform::equalsNoCase(it->name, name))
            continue;
        return {true, it->kind == Change::Kind::DeleteValue ? nullptr : &*it};
    }
    return {};
}

void change(std::vector<Change> changes)
{
    if (held()) {
        held()->insert(held()->end(), changes.begin(), changes.end());
        return;
    }
    platform::FileError why;
    if (Store().apply(changes, &why))
        return;
    shared::TellStoreOnce(Store().file(), NotKeptText(Store().file(), why));
    shared::NoteUnsaidWrite(Store().file());
}

Change make(Change::Kind kind, const std::wstring& section, const std::wstring& entry)
{
    Change c;
    c.kind = kind;
    c.key = SectionKey(section);
    c.name = entry;
    return c;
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
    held().reset();
}

std::wstring SectionKey(const std::wstring& section)
{
    return section.empty() ? std::wstring(kRoot) : std::wstring(kRoot) + L"\\" + section;
}

int GetInt(const std::wstring& section, const std::wstring& entry, int defaultValue)
{
    const HeldAnswer h = heldValue(SectionKey(section), entry);
    if (h.found)
        return h.set && h.set->kind == Change::Kind::SetInt ? h.set->number : defaultValue;
    return Store().getInt(SectionKey(section), entry).value_or(defaultValue);
}

void WriteInt(const std::wstring& section, const std::wstring& entry, int value)
{
    Change c = make(Change::Kind::SetInt, section, entry);
    c.number = value;
    change({c});
}

std::wstring GetString(const std::wstring& section, const std::wstring& entry, const std::wstring& defaultValue)
{
    const HeldAnswer h = heldValue(SectionKey(section), entry);
    if (h.found)
        return h.set && h.set->kind == Change::Kind::SetString ? h.set->text : defaultValue;
    return Store().getString(SectionKey(section), entry).value_or(defaultValue);
}

void WriteString(const std::wstring& section, const std::wstring& entry, const std::wstring& value)
{
    change({SetString(section, entry, value)});
}

std::optional<std::vector<std::uint8_t>> GetBinary(const std::wstring& section, const std::wstring& entry)
{
    const HeldAnswer h = heldValue(SectionKey(section), entry);
    if (h.found) {
        if (h.set && h.set->kind == Change::Kind::SetBinary)
            return h.set->bytes;
        return std::nullopt;
    }
    return Store().getBinary(SectionKey(section), entry);
}

bool DeleteSection(const std::wstring& section)
{
    // The start deletes before it holds any change: the store alone tells.
    if (!Store().keyExists(SectionKey(section)))
        return false;
    change({make(Change::Kind::DeleteTree, section, L"")});
    return true;
}

Change SetString(const std::wstring& section, const std::wstring& entry, const std::wstring& value)
{
    Change c = make(Change::Kind::SetString, section, entry);
    c.text = value;
    return c;
}

Change SetBinary(const std::wstring& section, const std::wstring& entry, const std::vector<std::uint8_t>& value)
{
    Change c = make(Change::Kind::SetBinary, section, entry);
    c.bytes = value;
    return c;
}

Change DeleteValue(const std::wstring& section, const std::wstring& entry)
{
    return make(Change::Kind::DeleteValue, section, entry);
}

void Apply(const std::vector<Change>& changes) { change(changes); }

void HoldChanges()
{
    if (!held())
        held().emplace();
}

void WriteHeld()
{
    if (!held())
        return;
    std::vector<Change> changes = std::move(*held());
    held().reset();
    change(std::move(changes));
}

std::wstring NotKeptText(const std::string& file, const platform::FileError& why)
{
    return shared::FormatTextW(platform::cp1252ToWide(GetLangText("Tarnvik cannot save the window layout and the list "
                                                                  "of recent files in %s. They are not kept.")),
                               {platform::utf8ToWide(file)}) +
           L"\n" + platform::fileErrorText(file, why);
}

} // namespace AppProfile
