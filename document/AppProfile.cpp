#include "document/AppProfile.h"

#include "platform/StoreLock.h"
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

// The start's changes while it holds them. A change worked out from the
// store (Change::from) is worked out again from the store as it is when the
// held changes are written; until then the reads answer from the changes it
// gave when it was held.
struct Held {
    Change change;
    std::wstring what; // what the change keeps, named when it is refused
    std::vector<Change> given; // what a change worked out from the store gave when it was held
    std::vector<Change> one;   // or the change itself
    const std::vector<Change>& seen() const { return change.from ? given : one; }
};

std::optional<std::vector<Held>>& held()
{
    static std::optional<std::vector<Held>> changes;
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

HeldAnswer heldValue(std::wstring_view key, std::wstring_view name)
{
    if (!held())
        return {};
    for (auto h = held()->rbegin(); h != held()->rend(); ++h) {
        for (auto it = h->seen().rbegin(); it != h->seen().rend(); ++it) {
            if (it->kind == Change::Kind::DeleteTree && below(std::wstring(key), it->key))
                return {true, nullptr};
            if (!platform::equalsNoCase(it->key, key) || !platform::equalsNoCase(it->name, name))
                continue;
            return {true, it->kind == Change::Kind::DeleteValue ? nullptr : &*it};
        }
    }
    return {};
}

// Changes a busy store refused, with what they keep: made before the
// store's next changes of this run, in the order they were refused.
struct OwedChanges {
    std::wstring what;
    std::vector<Change> changes;
};

std::vector<OwedChanges>& owed()
{
    static std::vector<OwedChanges> changes;
    return changes;
}

// Changes of the store, each group with what it keeps, in one write after
// what the store is owed; refused by another program changing the store,
// they are owed in turn.
void write(std::vector<OwedChanges> groups)
{
    const bool refusedBefore = shared::SettingsAction::RefusalSeen();
    std::vector<Change> all;
    for (const std::vector<OwedChanges>* list : {&owed(), &groups})
        for (const OwedChanges& o : *list)
            all.insert(all.end(), o.changes.begin(), o.changes.end());
    platform::FileError why;
    if (Store().apply(all, &why)) {
        for (const OwedChanges& o : owed())
            shared::SettingsAction::Kept(Store().file(), o.what);
        owed().clear();
        return;
    }
    // Another program changing the store refuses this action, not the run's:
    // the changes go with the store's next ones.
    if (why.kind == platform::FileError::Kind::Busy) {
        // Within the action the store is not waited for again: a group it
        // takes now (one that changes nothing, or the store free again) is
        // no refusal.
        const auto keptNow = [](const OwedChanges& o) {
            if (!platform::StoreAction::BusySeen() || !Store().apply(o.changes))
                return false;
            shared::SettingsAction::Kept(Store().file(), o.what);
            return true;
        };
        std::erase_if(owed(), keptNow);
        // What was owed before was said when it was refused; the close names it again.
        if (shared::SettingsAction::NamesOwed())
            for (const OwedChanges& o : owed())
                shared::SettingsAction::NotKept(Store().file(), why, o.what, refusedBefore);
        for (OwedChanges& o : groups) {
            if (keptNow(o))
                continue;
            shared::SettingsAction::NotKept(Store().file(), why, o.what, refusedBefore);
            owed().push_back(std::move(o));
        }
    } else {
        shared::TellStoreOnce(Store().file(), NotKeptText(Store().file(), why));
    }
    shared::NoteUnsaidWrite(Store().file());
}

void change(std::vector<Change> changes)
{
    if (held()) {
        for (Change& c : changes) {
            Held h;
            if (c.from)
                h.given = c.from(FindString);
            else
                h.one = {c};
            h.change = std::move(c);
            h.what = shared::SettingsAction::What();
            held()->push_back(std::move(h));
        }
        return;
    }
    write({{shared::SettingsAction::What(), std::move(changes)}});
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
    owed().clear();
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
    return FindString(SectionKey(section), entry).value_or(defaultValue);
}

std::optional<std::wstring> FindString(std::wstring_view key, std::wstring_view name)
{
    const HeldAnswer h = heldValue(key, name);
    if (h.found)
        return h.set && h.set->kind == Change::Kind::SetString ? std::optional(h.set->text) : std::nullopt;
    return Store().getString(key, name);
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

void BeginRun() { owed().clear(); }

void WriteOwed()
{
    if (!owed().empty())
        write({});
}

void HoldChanges()
{
    if (!held())
        held().emplace();
}

void WriteHeld()
{
    if (!held())
        return;
    // Grouped by what they keep, in the order they were held.
    std::vector<OwedChanges> groups;
    for (Held& h : *held()) {
        if (groups.empty() || groups.back().what != h.what)
            groups.push_back({h.what, {}});
        groups.back().changes.push_back(std::move(h.change));
    }
    held().reset();
    write(std::move(groups));
}

std::wstring NotKeptText(const std::string& file, const platform::FileError& why)
{
    return shared::FormatTextW(platform::cp1252ToWide(GetLangText("Tarnvik cannot save the window layout and the list "
                                                                  "of recent files in %s. They are not kept.")),
                               {platform::utf8ToWide(file)}) +
           L"\n" + platform::fileErrorText(file, why);
}

} // namespace AppProfile
