#include "shared/SettingsFile.h"

#include <cerrno>
#include <filesystem>
#include <set>
#include <system_error>

#include "platform/IniProfile.h"
#include "platform/KnownFolders.h"
#include "platform/MessageHook.h"
#include "platform/TextCodec.h"
#include "shared/CIniAccess.h"
#include "shared/FuncMix.h"
#include "shared/LangText.h"
#include "shared/Messages.h"
#include "shared/TextFormat.h"

namespace fs = std::filesystem;

namespace {

const wchar_t* const kSection = L"LAST_USED_VALUES";

// A settings file that is there but cannot be read (a pipe, a device, one far
// too large) is never replaced by one that holds only what is written now. The
// profile functions refuse such a file themselves, but they replace a link
// rather than follow it (a link planted at the shared store): a link to
// something unreadable is caught here.
bool mayWrite(const std::string& file)
{
    platform::FileReadError why;
    return platform::canReadFile(file, platform::kMaxTextFileBytes, &why) || why.missing();
}

// The message key of a folder that could not be made, or nullptr for none.
const char* folderErrorKey(int error)
{
    switch (error) {
    case EINVAL:
    case EILSEQ:
        return "ERROR_BAD_PATHNAME";
    case ENAMETOOLONG:
        return "ERROR_FILENAME_EXCED_RANGE";
    case ENOENT:
    case ENOTDIR:
        return "ERROR_PATH_NOT_FOUND";
    case ECANCELED:
        return "ERROR_CANCELLED";
    default:
        return nullptr;
    }
}

// path is UTF-8; shown is the path as the message names it.
bool createFolder(const std::string& path, const std::wstring& shown)
{
    int error = 0;
    if (path.empty() || fs::path(path).is_relative()) {
        error = EINVAL;
    } else {
        std::error_code ec;
        fs::create_directories(fs::path(path), ec);
        std::error_code ignored;
        if (!ec || fs::is_directory(fs::path(path), ignored))
            return true;
        if (ec.value() == EEXIST)
            return true;
        error = ec.value();
    }
    // The message's own lookup reads the language setting, which tries the
    // same folder again: that nested failure stays quiet (the language falls
    // back to "ENG") instead of recursing without end.
    static bool reporting = false;
    const char* key = folderErrorKey(error);
    if (key && !reporting) {
        reporting = true;
        const std::wstring text = shared::FormatTextW(platform::cp1252ToWide(GetLangText(key)), {shown});
        reporting = false;
        platform::showMessageBox(text);
    }
    return false;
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

void tellUnreadable(const std::string& file)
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
    // Why it cannot be read, where the file itself is the reason (a pipe, a
    // device, one too large); a text in no encoding the store reads says nothing more.
    platform::FileReadError why;
    if (platform::canReadFile(file, platform::kMaxTextFileBytes, &why) || why.missing())
        platform::showMessageBox(text);
    else
        platform::showMessageBox(text + L"\n" + platform::fileReadFailureText(file, why));
}

void reportIfUnreadable(const std::string& file)
{
    if (toldFiles().contains(file) || !platform::isUnreadableProfileFile(file))
        return;
    if (platform::hasMessageHook())
        toldFiles().insert(file);
    tellUnreadable(file);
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

void ReportUnreadableSettingsFiles()
{
    for (int store : {kStoreUser, kStoreAllUsers}) {
        std::string file;
        if (SettingsFilePath(store, file) && !toldFiles().contains(file) &&
            platform::isUnreadableProfileFile(file)) {
            toldFiles().insert(file);
            tellUnreadable(file);
        }
    }
}

void BeginSettingsRun()
{
    toldFiles().clear();
}

} // namespace shared

bool CreateSettingsFolderW(const std::wstring& folder)
{
    return createFolder(platform::wideToUtf8(folder), folder);
}

bool CreateSettingsFolder(const std::string& folder)
{
    return createFolder(folder, platform::utf8ToWide(folder));
}

void WriteIniValueW(int store, const std::wstring& key, const std::wstring& value)
{
    std::string folder;
    if (!shared::SettingsFolder(store, folder) || !CreateSettingsFolderW(platform::utf8ToWide(folder)))
        return;
    const std::string file = folder + "settingsW.ini";
    if (!mayWrite(file))
        return;
    CIniAccess ini;
    ini.CreateUnicodeFile(platform::utf8ToWide(file));
    if (!platform::writeProfileString(std::wstring_view(kSection), std::wstring_view(key),
                                      std::wstring_view(value), file))
        reportIfUnreadable(file);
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

void RewriteIniValuesW(int store, const std::function<bool(std::wstring_view key)>& drop,
                       const std::vector<std::pair<std::wstring, std::wstring>>& values)
{
    std::string folder;
    if (!shared::SettingsFolder(store, folder) || !CreateSettingsFolderW(platform::utf8ToWide(folder)))
        return;
    const std::string file = folder + "settingsW.ini";
    if (!mayWrite(file))
        return;
    if (!values.empty()) {
        CIniAccess ini;
        ini.CreateUnicodeFile(platform::utf8ToWide(file));
    }
    if (!platform::rewriteProfileSection(kSection, drop, values, file))
        reportIfUnreadable(file);
}

void WriteSettingString(int store, const std::string& key, const std::string& value)
{
    WriteIniValueW(store, platform::cp1252ToWide(key), platform::cp1252ToWide(value));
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
