#include "shared/SettingsFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>

#include <unistd.h>

#include "platform/IniProfile.h"
#include "platform/KnownFolders.h"
#include "platform/MessageHook.h"
#include "platform/StorePath.h"
#include "platform/SystemTexts.h"
#include "platform/TextCodec.h"
#include "shared/CIniAccess.h"
#include "shared/FuncMix.h"
#include "shared/LangText.h"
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

// A settings file that another program left in a form the profile functions
// cannot read stays as it was found (they neither read nor write it); the user
// hears of it once a run, not at every setting that falls back to its default.
// The first reads come before the program's windows are up: what they report
// goes to the terminal, and the user is told again once a window can say it.
std::set<std::string>& toldFiles()
{
    static std::set<std::string> told;
    return told;
}

// One box for the file, its text from the reason the one look at the file gave.
void tellUnreadable(const std::string& file, const platform::FileError& why)
{
    static bool reporting = false; // the message's own lookup reads the language setting
    if (reporting)
        return;
    reporting = true;
    const std::wstring text = shared::FormatTextW(
        platform::cp1252ToWide(GetLangText("The settings file %s cannot be read. It is left as it is, "
                                           "and no setting is saved in it.")),
        {platform::utf8ToWide(file)});
    reporting = false;
    platform::showMessageBox(text + L"\n" + platform::fileErrorText(file, why));
}

// Once a run: whether the file is told is decided before its box, so that the
// box's own look-ups cannot tell it again.
bool tellOnce(const std::string& path)
{
    if (toldFiles().contains(path))
        return false;
    if (platform::hasMessageHook())
        toldFiles().insert(path);
    return true;
}

void reportIfUnreadable(const std::string& file)
{
    // A file in a folder told as unusable is covered by that.
    if (toldFiles().contains(file) || toldFiles().contains(file.substr(0, file.rfind('/') + 1)))
        return;
    platform::FileError why;
    if (!platform::profileFileReadable(file, &why) && tellOnce(file))
        tellUnreadable(file, why);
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
    toldFiles().insert(folder);
    static bool reporting = false; // the message's own lookup reads the language setting
    if (reporting)
        return true;
    reporting = true;
    // Named as every other folder is named: without the separator at its end.
    std::wstring shown = platform::utf8ToWide(folder);
    while (shown.size() > 1 && shown.back() == L'/')
        shown.pop_back();
    const std::wstring text = shared::FormatTextW(
        platform::cp1252ToWide(GetLangText("Tarnvik cannot keep what it saves in the folder %s. Nothing is kept "
                                           "there until the folder can be used.")),
        {shown});
    reporting = false;
    const std::wstring reason = platform::utf8ToWide(std::strerror(why.error));
    std::error_code ec;
    const char* line = fs::is_directory(fs::path(folder), ec) ? "%1 cannot be written: %2" : "%1 cannot be created: %2";
    platform::showMessageBox(text + L"\n" + platform::formatSystemText(line, {shown, reason}), {},
                             platform::MB_OK | platform::MB_ICONEXCLAMATION);
    return true;
}

void ReportUnreadableSettingsFiles()
{
    for (int store : {kStoreUser, kStoreAllUsers}) {
        std::string folder;
        if (!SettingsFolder(store, folder) || toldFiles().contains(folder) || TellUnusableFolder(folder))
            continue;
        const std::string file = folder + "settingsW.ini";
        platform::FileError why;
        if (!toldFiles().contains(file) && !platform::profileFileReadable(file, &why)) {
            toldFiles().insert(file);
            tellUnreadable(file, why);
        }
    }
}

void ShowSettingsNotSaved(int store, const char* messageKey, const platform::FileError& why)
{
    std::wstring text = platform::cp1252ToWide(GetLangText(messageKey));
    // A change the profile writer refused has no file to blame.
    std::string file;
    if (why.kind != platform::FileError::Kind::None && SettingsFilePath(store, file))
        text += L"\n" + platform::fileErrorText(file, why);
    platform::showMessageBox(text, {}, platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

void BeginSettingsRun()
{
    toldFiles().clear();
}

} // namespace shared

bool CreateSettingsFolderW(const std::wstring& folder, platform::FileError* why)
{
    return createFolder(platform::wideToUtf8(folder), why);
}

bool CreateSettingsFolder(const std::string& folder, platform::FileError* why)
{
    return createFolder(folder, why);
}

bool WriteIniValueW(int store, const std::wstring& key, const std::wstring& value, platform::FileError* why)
{
    std::string file;
    if (!storeFile(store, file, why))
        return false;
    CIniAccess ini;
    ini.CreateUnicodeFile(platform::utf8ToWide(file));
    if (platform::writeProfileString(std::wstring_view(kSection), std::wstring_view(key), std::wstring_view(value),
                                     file, why))
        return true;
    reportIfUnreadable(file);
    return false;
}

bool ReadIniValueW(int store, const std::wstring& key, std::wstring& value)
{
    std::string folder;
    if (!shared::SettingsFolder(store, folder) || !CreateSettingsFolderW(platform::utf8ToWide(folder)))
        return false;
    const std::string file = folder + "settingsW.ini";
    CIniAccess ini;
    ini.SetFileNameW(platform::utf8ToWide(file));
    std::wstring text = ini.ReadStringW(kSection, key);
    if (text.empty()) {
        reportIfUnreadable(file);
        return false;
    }
    value = std::move(text);
    return true;
}

SettingsSnapshot::SettingsSnapshot(int store)
{
    std::string folder;
    if (!shared::SettingsFolder(store, folder) || !CreateSettingsFolderW(platform::utf8ToWide(folder)))
        return;
    const std::string file = folder + "settingsW.ini";
    m_section = platform::ProfileSectionSnapshot(kSection, file);
    if (m_section.keys().empty())
        reportIfUnreadable(file);
}

bool SettingsSnapshot::ReadW(const std::wstring& key, std::wstring& value) const
{
    std::wstring text = m_section.getString(key, L"", CIniAccess::kValueBuffer);
    if (text.empty())
        return false;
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
                       const std::vector<std::pair<std::wstring, std::wstring>>& values, platform::FileError* why)
{
    std::string file;
    if (!storeFile(store, file, why))
        return false;
    if (!values.empty()) {
        CIniAccess ini;
        ini.CreateUnicodeFile(platform::utf8ToWide(file));
    }
    if (platform::rewriteProfileSection(kSection, drop, values, file, why))
        return true;
    reportIfUnreadable(file);
    return false;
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
