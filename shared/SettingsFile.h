#pragma once
// The settings file settingsW.ini: one copy per user (store 1) and one for
// all users (store 2), each in a folder "Tarnvik5" of its application-data
// folder, UTF-16LE with a byte-order mark, every key in the section
// "LAST_USED_VALUES". Every call finds the file, reads or writes one key and
// returns; a SettingsSnapshot reads many keys from one read of the file, and
// RewriteIniValuesW writes many in one write. Memory keeps only what a write
// could not give the store (UseUnsavedValues) and a file refused for its size.

#include "platform/FileRead.h"
#include "platform/IniProfile.h"
#include "platform/StoreLock.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace shared {
inline constexpr int kStoreUser = 1;
inline constexpr int kStoreAllUsers = 2;

// The settings folder of the store ("<base>/Tarnvik5/"); false for an unknown
// store or when the base folder cannot be found.
bool SettingsFolder(int store, std::string& folder);
// The settings file of the store.
bool SettingsFilePath(int store, std::string& file);
// Many key=value pairs for one write of a store.
using SettingsValues = std::vector<std::pair<std::wstring, std::wstring>>;
// Tells, at the start of a run, of each store that cannot be read or that
// is read but where nothing can be saved (its file or its folder refuses, its
// writer refuses it for its size, or the folder cannot be made), naming what
// refused and why. A store is told once a run: here, at the first write of a
// last-used value that fails, or by the box of a write the user waited for;
// after that its writes of last-used values fail without a word. A store
// another program is changing (its lock is held) is no such store: each user
// action it refuses is said (SettingsAction), and the next one tries again.
void TellSettingsStoresAtStart();
// Makes the folder when missing; one that cannot be made or used is told
// once a run, with the path and the reason, and true is returned for it.
bool TellUnusableFolder(const std::string& folder);
// The box of a write the user waited for that the store did not keep: the
// text of the message key, then the reason naming the store's settings file.
void ShowSettingsNotSaved(int store, const char* messageKey, const platform::FileError& why);
// A store other than the settings files (the registry store) that cannot
// keep what is written to it: the text is shown once a run for the file;
// true when it was shown now.
bool TellStoreOnce(const std::string& file, const std::wstring& text);
// Tests: called with the file of every store write that failed with no
// caller waiting to say it, once the run's telling of that store is done.
void SetUnsaidWriteObserverForTests(std::function<void(const std::string& file)> observer);
void NoteUnsaidWrite(const std::string& file);
// One user action's settings writes (a wizard's Finish, a dialog's OK, a
// close, a ribbon edit), on the thread that opens it: a store another program
// is changing is waited for once in it, and its later writes wait no more.
// What its refused writes did not keep is said in one box when the action
// ends: the text of each (the innermost open action's, given when the write
// was made), then the reason for each store that refused. Actions nest: the
// outermost one counts and says; the innermost one names what was not kept.
class SettingsAction {
public:
    explicit SettingsAction(const char* whatKey);
    // The text itself, in the user's language (what one write leaves).
    explicit SettingsAction(std::wstring whatText);
    ~SettingsAction();
    SettingsAction(const SettingsAction&) = delete;
    SettingsAction& operator=(const SettingsAction&) = delete;
    // A write of the action made before it opened (a dialog's own, whose
    // caller says it) was refused for a busy store: the rest are refused at
    // once, and the caller's box is the action's.
    void Refused(const platform::FileError& why);
    // The action's box also names what earlier refused writes of the run
    // still owe a store that refuses it again (the close): other actions name
    // only their own.
    void NameOwed();
    static bool NamesOwed();
    // A refusal of the action's store was said or is owed by its caller.
    static bool RefusalSeen();
    // What the write being made now leaves when refused: the innermost open
    // action's text, or that a setting was not saved.
    static std::wstring What();
    // A write another program's lock refused: what it did not keep goes to
    // the box of the open action; outside one it is said now unless
    // refusedBefore (a write of the action was refused before it).
    static void NotKept(const std::string& file, const platform::FileError& why, const std::wstring& what,
                        bool refusedBefore);
    // What a write refused earlier in the open action kept after all (an
    // owed change that a later write of its store took): its box no longer
    // names it.
    static void Kept(const std::string& file, const std::wstring& what);

private:
    static SettingsAction* Outermost(SettingsAction* action);
    platform::StoreAction m_storeAction;
    const char* m_what = nullptr;
    std::wstring m_text;
    SettingsAction* m_outer;
    bool m_saidByCaller = false;
    bool m_nameOwed = false;
    std::vector<std::pair<std::wstring, std::string>> m_notKept; // what, in which store
    std::vector<std::pair<std::string, platform::FileError>> m_reasons;
};
// A write that a busy store refused is not forgotten: its change goes to the
// store before the store's next write of this run (which waits for it), and
// the close writes what is still owed (WriteOwedSettings). A change made
// from the store as it is (RewriteIniValuesW's changes) is made again from
// the store as it is then, so the function given for it must own what it
// uses. A write that must not be made twice (an entry appended) asks for
// Retry::Never, and its caller says it was not made.
enum class Retry { Later, Never };
// Writes what the settings stores still owe from refused writes, as one
// action's writes; what stays refused is said by the open action.
void WriteOwedSettings();
// Tests: the texts of what the stores still owe, oldest first.
std::vector<std::wstring> OwedSettingsForTests();
// Values the store should hold but a write could not give it (the seeds of a
// start whose store was busy): each is read in the store's place while the
// store holds no value of its own for the key, for the rest of the run.
void UseUnsavedValues(int store, const SettingsValues& values);
// A new run of the program: its stores that cannot be used are told anew,
// and what the last run's choices held beside the store (the language, the
// consent to an update) is the store's again.
void BeginSettingsRun();
} // namespace shared

// Creates the folder with all missing parents. True when it is a folder
// afterwards; false, with the reason (kind Write), otherwise. Says nothing:
// the start of a run tells of a store folder that cannot be used.
bool CreateSettingsFolder(const std::string& folder, platform::FileError* why = nullptr);

// Writes key=value into the store's file, creating folder and file (UTF-16LE
// with the byte-order mark) when missing. False, with the reason, when
// nothing was written: the folder cannot be made, the file is there but
// cannot be read (it is left as it is), or the write failed. A caller that
// asks for the reason says the failure itself (its user waits for the
// write); without it the write is of a last-used value, and the store is
// told once a run (TellSettingsStoresAtStart), a busy one once per action
// (SettingsAction). A file its writer refused for its size is not read again
// for a write until it changes: the write fails at once with that reason.
bool WriteIniValueW(int store, const std::wstring& key, const std::wstring& value,
                    platform::FileError* why = nullptr);
// Reads the key (at most 254 characters). False, value unchanged, when it is
// missing or empty and no unsaved value stands in for it (UseUnsavedValues).
// Reads the file wherever it can be read, whether or not anything can be
// written there; never creates the file or its folder, and
// says nothing of a file it cannot read (the start of a run tells of it).
bool ReadIniValueW(int store, const std::wstring& key, std::wstring& value);

// The store's section read once, for reading many keys without reading the
// file again: each read answers as ReadIniValueW would have answered when the
// snapshot was made.
class SettingsSnapshot {
public:
    explicit SettingsSnapshot(int store);
    // The section as a writer found it (RewriteIniValuesW's changes).
    explicit SettingsSnapshot(platform::ProfileSectionSnapshot section) : m_section(std::move(section)) {}
    // As ReadIniValueW: false, value unchanged, when the key is missing or empty.
    bool ReadW(const std::wstring& key, std::wstring& value) const;
    // As ReadSettingString.
    bool ReadString(const std::string& key, std::string& value) const;
    // The key names of the section in file order.
    const std::vector<std::wstring_view>& Keys() const { return m_section.keys(); }

private:
    platform::ProfileSectionSnapshot m_section;
    int m_store = 0; // the store read, whose unsaved values stand in; 0 for a writer's
};

// Many changes to the store's file in one write: the keys for which drop is
// true are removed, then each key=value is written as WriteIniValueW writes
// it. The outcome as WriteIniValueW's.
bool RewriteIniValuesW(int store, const std::function<bool(std::wstring_view key)>& drop,
                       const shared::SettingsValues& values, platform::FileError* why = nullptr);
// The same with the changes made from the store's section as it is when it
// is written, in one turn with every other writer of the store: changes
// fills drop and values from that section.
using SettingsChanges = std::function<void(const SettingsSnapshot& store, std::function<bool(std::wstring_view key)>& drop,
                                           shared::SettingsValues& values)>;
bool RewriteIniValuesW(int store, const SettingsChanges& changes, platform::FileError* why = nullptr,
                       shared::Retry retry = shared::Retry::Later);

// Narrow accessors: keys and values are Windows-1252 text and come back as
// written (the same code page both ways).
bool WriteSettingString(int store, const std::string& key, const std::string& value,
                        platform::FileError* why = nullptr);
bool ReadSettingString(int store, const std::string& key, std::string& value);

// Wide text to UTF-8; an empty text leaves the out string unchanged.
void WideToNarrow(const std::wstring& text, std::string& out);

// The program's folder with one trailing separator.
void GetProgramDirectory(std::string& folder);
