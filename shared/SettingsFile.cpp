#include "shared/SettingsFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/IniProfile.h"
#include "platform/KnownFolders.h"
#include "platform/MessageHook.h"
#include "platform/ReplacingFile.h"
#include "platform/StorePath.h"
#include "platform/SystemTexts.h"
#include "platform/TextCodec.h"
#include "shared/CIniAccess.h"
#include "shared/FuncMix.h"
#include "shared/LangText.h"
#include "shared/Launchers.h"
#include "shared/Messages.h"
#include "shared/TextFormat.h"

namespace fs = std::filesystem;

namespace {

const wchar_t* const kSection = L"LAST_USED_VALUES";

// Makes the folder with its missing parents, without a word: a folder that
// cannot be made or used is told once at the start of a run, and the writes
// that depend on it say so themselves. path is UTF-8.
bool createFolder(const std::string& path, platform::FileError* why)
{
    if (!path.empty() && path.front() == '/')
        return platform::makeStoreFolder(path, why);
    if (why) {
        why->kind = platform::FileError::Kind::Write;
        why->error = EINVAL;
    }
    return false;
}

// The settings file of a store whose folder is there (made when missing); false
// with the reason when the store or its folder cannot be had.
bool storeFile(int store, std::string& file, platform::FileError* why)
{
    std::string folder;
    if (!shared::SettingsFolder(store, folder)) {
        if (why) {
            why->kind = platform::FileError::Kind::Write;
            why->error = ENOENT;
        }
        return false;
    }
    if (!createFolder(folder, why))
        return false;
    file = folder + "settingsW.ini";
    return true;
}

// What the user has been told of this run, by folder: a store that cannot be
// read or where nothing can be saved is said once, not at every setting that
// falls back to its default or is not kept. Before the program's windows are
// up a box goes to the terminal and does not count: the user is told again
// once a window can say it.
std::set<std::string>& toldFiles()
{
    static std::set<std::string> told;
    return told;
}

void markTold(const std::string& folder)
{
    if (platform::hasMessageHook())
        toldFiles().insert(folder);
}

// A folder as every other folder is named: without the separator at its end.
std::wstring shownFolder(const std::string& folder)
{
    std::wstring shown = platform::utf8ToWide(folder);
    while (shown.size() > 1 && shown.back() == L'/')
        shown.pop_back();
    return shown;
}

void tellBox(const std::wstring& text)
{
    platform::showMessageBox(text, {}, platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

// Nothing can be kept in the folder: it cannot be made or written (why's
// target, when set, names the folder that refused on the way).
void tellFolder(const std::string& folder, const platform::FileError& why)
{
    const std::wstring shown = shownFolder(folder);
    const std::string refused = why.target.empty() ? folder : why.target;
    std::wstring reason;
    if (why.kind == platform::FileError::Kind::Write) {
        std::error_code ec;
        const char* line = fs::is_directory(fs::path(refused), ec) ? "%1 cannot be written: %2" : "%1 cannot be created: %2";
        reason = platform::formatSystemText(line, {shownFolder(refused), platform::utf8ToWide(std::strerror(why.error))});
    } else {
        reason = platform::fileErrorText(platform::wideToUtf8(shown), why); // a link on the way that is not followed
    }
    tellBox(shared::FormatTextW(platform::cp1252ToWide(GetLangText(
                                    "Tarnvik cannot keep what it saves in the folder %s. Nothing is kept there until "
                                    "the folder can be used.")),
                                {shown}) +
            L"\n" + reason);
}

// The file is there in a form the profile functions cannot read: they neither
// read nor write it, and it stays as it was found.
void tellUnreadable(const std::string& file, const platform::FileError& why)
{
    tellBox(shared::FormatTextW(platform::cp1252ToWide(GetLangText("The settings file %s cannot be read. It is left as "
                                                                   "it is, and no setting is saved in it.")),
                                {platform::utf8ToWide(file)}) +
            L"\n" + platform::fileErrorText(file, why));
}

// The file is read, but its writer refuses it or its folder.
void tellReadOnly(const std::string& file, const platform::FileError& why)
{
    tellBox(shared::FormatTextW(platform::cp1252ToWide(GetLangText("Tarnvik reads the settings in %s but cannot save "
                                                                   "changes to them. Settings you change now are not "
                                                                   "kept.")),
                                {platform::utf8ToWide(file)}) +
            L"\n" + platform::fileErrorText(file, why));
}

std::function<void(const std::string&)>& unsaidObserver()
{
    static std::function<void(const std::string&)> observer;
    return observer;
}

// Judges the store as its writer would and tells what stands in its way,
// once a run. A missing folder is made, as the first write would make it.
// A write that failed where the judging finds nothing in its way (the writer
// refused the file for its size) is told by the write's own reason.
void tellStore(int store, const platform::FileError* failure = nullptr)
{
    std::string folder;
    if (!shared::SettingsFolder(store, folder) || toldFiles().contains(folder))
        return;
    const std::string file = folder + "settingsW.ini";
    platform::FileError why;
    std::error_code ec;
    if (!fs::is_directory(fs::path(folder), ec) && !createFolder(folder, &why)) {
        markTold(folder);
        tellFolder(folder, why);
        return;
    }
    if (!platform::profileFileReadable(file, &why)) {
        markTold(folder);
        tellUnreadable(file, why);
        return;
    }
    if (platform::storeWritable(file, &why)) {
        if (!failure || failure->kind == platform::FileError::Kind::None)
            return;
        why = *failure;
        markTold(folder);
        tellReadOnly(file, why);
        return;
    }
    markTold(folder);
    // A lock file that cannot be taken is the file's, whether or not it is there yet.
    if (fs::symlink_status(fs::path(file), ec).type() == fs::file_type::not_found
        && why.kind != platform::FileError::Kind::Lock)
        tellFolder(folder, why);
    else
        tellReadOnly(file, why);
}

// A write that failed: the caller that asked for the reason says it; a
// busy store is said by the open action, any other last-used value's store once.
bool failed(int store, const platform::FileError& failure, platform::FileError* why, bool refusedBefore)
{
    if (why) {
        *why = failure;
        return false;
    }
    std::string file;
    if (failure.kind == platform::FileError::Kind::Busy) {
        if (shared::SettingsFilePath(store, file))
            shared::SettingsAction::NotKept(file, failure, shared::SettingsAction::What(), refusedBefore);
    } else {
        tellStore(store, &failure);
    }
    if (shared::SettingsFilePath(store, file))
        shared::NoteUnsaidWrite(file);
    return false;
}

// The open user action: what it keeps, and whether a write of it was refused
// because another program held the store.
thread_local shared::SettingsAction* currentAction = nullptr;
thread_local bool actionRefused = false;

// The values a write could not give the store, by store (1 and 2).
std::map<std::wstring, std::wstring>& unsavedValues(int store)
{
    static std::map<std::wstring, std::wstring> values[3];
    return values[store == shared::kStoreAllUsers ? 2 : 1];
}

bool unsavedValue(int store, const std::wstring& key, std::wstring& value)
{
    const auto& values = unsavedValues(store);
    const auto found = values.find(key);
    if (found == values.end() || found->second.empty())
        return false;
    value = found->second;
    return true;
}

// A refused write's change, owed to its store, with what it keeps.
struct OwedWrite {
    std::wstring what;
    SettingsChanges changes;
};

std::vector<OwedWrite>& owedWrites(int store)
{
    static std::vector<OwedWrite> owed[3];
    return owed[store == shared::kStoreAllUsers ? 2 : 1];
}

// A store's file its writer refused for its size, as it was then: the same
// file is refused again, so it is not read and encoded again until it changes.
struct SizeRefusal {
    bool set = false;
    struct stat file {};
    platform::FileError why;
};

SizeRefusal& sizeRefusal(int store)
{
    static SizeRefusal refusals[3];
    return refusals[store == shared::kStoreAllUsers ? 2 : 1];
}

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size && sameTime(a.st_mtim, b.st_mtim)
           && sameTime(a.st_ctim, b.st_ctim);
}

bool rewrite(const std::string& file, const SettingsChanges& changes, platform::FileError* failure)
{
    return platform::rewriteProfileSection(
        kSection,
        [&](const platform::ProfileSectionSnapshot& section, std::function<bool(std::wstring_view)>& drop,
            shared::SettingsValues& values) { changes(SettingsSnapshot(section), drop, values); },
        file, failure);
}

// The owed changes in the order they were refused, each made from the store
// as it is then; false when one is refused again. Once the action met a
// busy store, no write waits again, and one that changes nothing (the store
// took the change meanwhile) is no longer owed. The close names what stays
// owed.
bool writeOwed(int store, const std::string& file, platform::FileError* failure, bool refusedBefore)
{
    auto& owed = owedWrites(store);
    bool all = true;
    for (auto it = owed.begin(); it != owed.end();) {
        platform::FileError refused;
        const bool untried = actionRefused && !platform::StoreAction::BusySeen();
        if (untried)
            refused = {platform::FileError::Kind::Busy, 0, 0, {}};
        else if (rewrite(file, it->changes, &refused)) {
            shared::SettingsAction::Kept(file, it->what);
            it = owed.erase(it);
            continue;
        }
        if (all)
            *failure = refused;
        all = false;
        if (refused.kind != platform::FileError::Kind::Busy)
            return false;
        if (shared::SettingsAction::NamesOwed())
            shared::SettingsAction::NotKept(file, refused, it->what, refusedBefore);
        ++it;
        // Outside an action each write would wait again: the rest stay owed.
        if (!untried && !platform::StoreAction::BusySeen()) {
            for (; shared::SettingsAction::NamesOwed() && it != owed.end(); ++it)
                shared::SettingsAction::NotKept(file, refused, it->what, refusedBefore);
            return false;
        }
    }
    return all;
}

void owe(int store, const platform::FileError& failure, const SettingsChanges& retry)
{
    if (failure.kind == platform::FileError::Kind::Busy && retry)
        owedWrites(store).push_back({shared::SettingsAction::What(), retry});
}

// One write of a store, write given its file: refused at once when a write
// of the action's caller was refused before it opened, or the file is one
// refused for its size.
// What earlier writes owe the store goes first; refused by a busy store,
// the write is owed in turn as retry (none: it is not made again).
bool writeStore(int store, platform::FileError* why,
                const std::function<bool(const std::string& file, platform::FileError* failure)>& write,
                const SettingsChanges& retry)
{
    platform::FileError failure;
    const bool refusedBefore = shared::SettingsAction::RefusalSeen();
    std::string file;
    // Refused by a write made before the action opened: not tried. Within
    // the action a held store refuses without a wait, and a write that
    // changes nothing is no refusal.
    if (actionRefused && !platform::StoreAction::BusySeen()) {
        failure = {platform::FileError::Kind::Busy, 0, 0, {}};
        if (shared::SettingsFilePath(store, file))
            writeOwed(store, file, &failure, true);
        owe(store, failure, retry);
        return failed(store, failure, why, true);
    }
    if (!storeFile(store, file, &failure))
        return failed(store, failure, why, refusedBefore);
    SizeRefusal& refusal = sizeRefusal(store);
    struct stat before {};
    const bool found = ::stat(file.c_str(), &before) == 0;
    if (refusal.set && found && sameFile(refusal.file, before))
        return failed(store, refusal.why, why, refusedBefore);
    const bool owedWritten = writeOwed(store, file, &failure, refusedBefore);
    if (owedWritten || (failure.kind == platform::FileError::Kind::Busy && platform::StoreAction::BusySeen())) {
        platform::FileError own;
        if (write(file, &own))
            return true; // with owed changes refused, one that changes nothing
        if (owedWritten)
            failure = own;
    }
    if (failure.kind == platform::FileError::Kind::TooLarge && found)
        refusal = {true, before, failure};
    owe(store, failure, retry);
    return failed(store, failure, why, refusedBefore);
}

} // namespace

namespace shared {

bool SettingsFolder(int store, std::string& folder)
{
    std::string base;
    if (store == kStoreUser)
        base = platform::userAppDataFolder();
    else if (store == kStoreAllUsers)
        base = platform::commonAppDataFolder();
    else
        return false;
    if (base.empty())
        return false;
    folder = base + "/Tarnvik5/";
    return true;
}

bool SettingsFilePath(int store, std::string& file)
{
    std::string folder;
    if (!SettingsFolder(store, folder))
        return false;
    file = folder + "settingsW.ini";
    return true;
}

bool TellUnusableFolder(const std::string& folder)
{
    platform::FileError why;
    if (toldFiles().contains(folder) || createFolder(folder, &why))
        return false;
    markTold(folder);
    tellFolder(folder, why);
    return true;
}

// The all-users folder that cannot be used: what is kept for all users (the
// favourites among it) goes to a folder of this user's own, which no other
// user sees. The user did not choose it, so it is said.
static void TellCommonFallback()
{
    const auto refusal = platform::commonAppDataRefusal();
    if (!refusal || toldFiles().contains(refusal->folder))
        return;
    markTold(refusal->folder);
    const platform::FileError& why = refusal->why;
    std::error_code ec;
    const char* line = fs::is_directory(fs::path(refusal->place), ec) ? "%1 cannot be written: %2" : "%1 cannot be created: %2";
    const std::wstring reason =
        why.kind == platform::FileError::Kind::Write
            ? platform::formatSystemText(line, {platform::utf8ToWide(refusal->place),
                                                platform::utf8ToWide(std::strerror(why.error))})
            : platform::fileErrorText(refusal->place, why);
    std::string fallback;
    SettingsFolder(kStoreAllUsers, fallback);
    tellBox(shared::FormatTextW(platform::cp1252ToWide(GetLangText(
                                    "The folder for all users %s cannot be used. The favorites and the settings for "
                                    "all users are kept in %s, where no other user sees them.")),
                                {platform::utf8ToWide(refusal->folder), shownFolder(fallback)}) +
            L"\n" + reason);
}

void TellSettingsStoresAtStart()
{
    TellCommonFallback();
    for (int store : {kStoreUser, kStoreAllUsers})
        tellStore(store);
}

void ShowSettingsNotSaved(int store, const char* messageKey, const platform::FileError& why)
{
    std::wstring text = platform::cp1252ToWide(GetLangText(messageKey));
    // A change the profile writer refused has no file to blame.
    std::string folder;
    if (why.kind != platform::FileError::Kind::None && SettingsFolder(store, folder)) {
        text += L"\n" + platform::fileErrorText(folder + "settingsW.ini", why);
        // The user has heard of the store: its last-used values fail quietly.
        // A busy store is not: the next action may find it free.
        if (why.kind != platform::FileError::Kind::Busy)
            markTold(folder);
    }
    tellBox(text);
}

bool TellStoreOnce(const std::string& file, const std::wstring& text)
{
    if (toldFiles().contains(file))
        return false;
    markTold(file);
    tellBox(text);
    return true;
}

void NoteUnsaidWrite(const std::string& file)
{
    if (unsaidObserver())
        unsaidObserver()(file);
}

void SetUnsaidWriteObserverForTests(std::function<void(const std::string& file)> observer)
{
    unsaidObserver() = std::move(observer);
}

SettingsAction::SettingsAction(const char* whatKey) : m_what(whatKey), m_outer(currentAction)
{
    if (!m_outer)
        actionRefused = false;
    currentAction = this;
}

SettingsAction::SettingsAction(std::wstring whatText) : m_text(std::move(whatText)), m_outer(currentAction)
{
    if (!m_outer)
        actionRefused = false;
    currentAction = this;
}

SettingsAction::~SettingsAction()
{
    currentAction = m_outer;
    if (m_outer)
        return;
    actionRefused = false;
    if (m_notKept.empty() || m_saidByCaller)
        return;
    std::wstring text;
    std::vector<std::wstring> named;
    for (const auto& [what, file] : m_notKept)
        if (std::find(named.begin(), named.end(), what) == named.end()) {
            named.push_back(what);
            text += what + L"\n";
        }
    // The reasons of the stores that still did not keep something; one refused
    // for an earlier refusal of the action (no reason of its own) has that one's.
    const auto hasReason = [this](const std::string& file) {
        return std::any_of(m_reasons.begin(), m_reasons.end(), [&file](const auto& r) { return r.first == file; });
    };
    const bool earlierExplains = std::any_of(m_notKept.begin(), m_notKept.end(),
                                             [&](const auto& n) { return !hasReason(n.second); });
    bool first = true;
    for (size_t i = 0; i < m_reasons.size(); ++i) {
        const std::string& file = m_reasons[i].first;
        const bool stillRefused = std::any_of(m_notKept.begin(), m_notKept.end(),
                                              [&file](const auto& n) { return n.second == file; });
        if (stillRefused || (i == 0 && earlierExplains)) {
            text += (first ? L"" : L"\n") + platform::fileErrorText(file, m_reasons[i].second);
            first = false;
        }
    }
    tellBox(text);
}

void SettingsAction::Refused(const platform::FileError& why)
{
    if (why.kind != platform::FileError::Kind::Busy)
        return;
    actionRefused = true;
    Outermost(this)->m_saidByCaller = true;
}

void SettingsAction::NameOwed()
{
    Outermost(this)->m_nameOwed = true;
}

bool SettingsAction::NamesOwed()
{
    return currentAction && Outermost(currentAction)->m_nameOwed;
}

SettingsAction* SettingsAction::Outermost(SettingsAction* action)
{
    while (action->m_outer)
        action = action->m_outer;
    return action;
}

bool SettingsAction::RefusalSeen() { return actionRefused || platform::StoreAction::BusySeen(); }

std::wstring SettingsAction::What()
{
    if (!currentAction)
        return platform::cp1252ToWide(GetLangText("A setting you changed was not saved."));
    return currentAction->m_what ? platform::cp1252ToWide(GetLangText(currentAction->m_what)) : currentAction->m_text;
}

void SettingsAction::NotKept(const std::string& file, const platform::FileError& why, const std::wstring& what,
                             bool refusedBefore)
{
    if (!currentAction) {
        if (!refusedBefore)
            tellBox(what + L"\n" + platform::fileErrorText(file, why));
        return;
    }
    actionRefused = true;
    SettingsAction* outermost = Outermost(currentAction);
    const std::pair<std::wstring, std::string> entry{what, file};
    if (std::find(outermost->m_notKept.begin(), outermost->m_notKept.end(), entry) == outermost->m_notKept.end())
        outermost->m_notKept.push_back(entry);
    // A write refused at once for an earlier refusal of the action did not
    // meet its own store's lock (its refusal names none): the reason is the
    // earlier one's. One that met a lock held names it.
    const bool known = std::any_of(outermost->m_reasons.begin(), outermost->m_reasons.end(),
                                   [&file](const auto& reason) { return reason.first == file; });
    if (!known && (!why.target.empty() || outermost->m_reasons.empty()))
        outermost->m_reasons.emplace_back(file, why);
}

void SettingsAction::Kept(const std::string& file, const std::wstring& what)
{
    if (!currentAction)
        return;
    std::erase(Outermost(currentAction)->m_notKept, std::pair<std::wstring, std::string>{what, file});
}

void WriteOwedSettings()
{
    for (int store : {kStoreUser, kStoreAllUsers}) {
        if (owedWrites(store).empty())
            continue;
        // Each owed change names itself when it is refused again.
        const bool refusedBefore = SettingsAction::RefusalSeen();
        platform::FileError failure;
        std::string file;
        if (!actionRefused && !storeFile(store, file, &failure)) {
            failed(store, failure, nullptr, refusedBefore);
            continue;
        }
        SettingsFilePath(store, file);
        if (!writeOwed(store, file, &failure, refusedBefore) && failure.kind != platform::FileError::Kind::Busy)
            failed(store, failure, nullptr, refusedBefore);
    }
}

std::vector<std::wstring> OwedSettingsForTests()
{
    std::vector<std::wstring> whats;
    for (int store : {kStoreUser, kStoreAllUsers})
        for (const OwedWrite& w : owedWrites(store))
            whats.push_back(w.what);
    return whats;
}

void UseUnsavedValues(int store, const SettingsValues& values)
{
    for (const auto& [key, value] : values)
        unsavedValues(store)[key] = value;
}

void BeginSettingsRun()
{
    toldFiles().clear();
    for (int store : {kStoreUser, kStoreAllUsers}) {
        unsavedValues(store).clear();
        owedWrites(store).clear();
        sizeRefusal(store) = {};
    }
    ForgetChosenLanguage();
    ForgetUpdateAgreement();
}

} // namespace shared

bool CreateSettingsFolder(const std::string& folder, platform::FileError* why)
{
    return createFolder(folder, why);
}

bool WriteIniValueW(int store, const std::wstring& key, const std::wstring& value, platform::FileError* why)
{
    return writeStore(
        store, why,
        [&](const std::string& file, platform::FileError* failure) {
            return platform::writeProfileString(std::wstring_view(kSection), std::wstring_view(key),
                                                std::wstring_view(value), file, failure);
        },
        [key, value](const SettingsSnapshot&, std::function<bool(std::wstring_view)>&, shared::SettingsValues& values) {
            values = {{key, value}};
        });
}

bool ReadIniValueW(int store, const std::wstring& key, std::wstring& value)
{
    std::string file;
    if (!shared::SettingsFilePath(store, file))
        return false;
    CIniAccess ini;
    ini.SetFileNameW(platform::utf8ToWide(file));
    std::wstring text = ini.ReadStringW(kSection, key);
    if (text.empty())
        return unsavedValue(store, key, value);
    value = std::move(text);
    return true;
}

SettingsSnapshot::SettingsSnapshot(int store) : m_store(store)
{
    std::string file;
    if (shared::SettingsFilePath(store, file))
        m_section = platform::ProfileSectionSnapshot(kSection, file);
}

bool SettingsSnapshot::ReadW(const std::wstring& key, std::wstring& value) const
{
    std::wstring text = m_section.getString(key, L"", CIniAccess::kValueBuffer);
    if (text.empty())
        return m_store != 0 && unsavedValue(m_store, key, value);
    value = std::move(text);
    return true;
}

bool SettingsSnapshot::ReadString(const std::string& key, std::string& value) const
{
    std::wstring text;
    if (!ReadW(platform::cp1252ToWide(key), text))
        return false;
    value = platform::wideToCp1252(text);
    return true;
}

bool RewriteIniValuesW(int store, const std::function<bool(std::wstring_view key)>& drop,
                       const shared::SettingsValues& values, platform::FileError* why)
{
    return writeStore(
        store, why,
        [&](const std::string& file, platform::FileError* failure) {
            return platform::rewriteProfileSection(kSection, drop, values, file, failure);
        },
        [drop, values](const SettingsSnapshot&, std::function<bool(std::wstring_view)>& dropped,
                       shared::SettingsValues& out) {
            dropped = drop;
            out = values;
        });
}

bool RewriteIniValuesW(int store, const SettingsChanges& changes, platform::FileError* why, shared::Retry retry)
{
    return writeStore(
        store, why, [&](const std::string& file, platform::FileError* failure) { return rewrite(file, changes, failure); },
        retry == shared::Retry::Later ? changes : SettingsChanges());
}

bool WriteSettingString(int store, const std::string& key, const std::string& value, platform::FileError* why)
{
    return WriteIniValueW(store, platform::cp1252ToWide(key), platform::cp1252ToWide(value), why);
}

bool ReadSettingString(int store, const std::string& key, std::string& value)
{
    std::wstring text;
    if (!ReadIniValueW(store, platform::cp1252ToWide(key), text))
        return false;
    value = platform::wideToCp1252(text);
    return true;
}

void WideToNarrow(const std::wstring& text, std::string& out)
{
    if (!text.empty())
        out = platform::wideToUtf8(text);
}

void GetProgramDirectory(std::string& folder)
{
    FuncMix::GetExeFolder(folder);
    folder += '/';
}
