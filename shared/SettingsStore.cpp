#include "shared/SettingsStore.h"

#include "shared/EntryLimits.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/CNumber.h"
#include "platform/IniProfile.h"
#include "platform/KnownFolders.h"
#include "platform/ReplacingFile.h"
#include "platform/StoreLock.h"
#include "platform/TextCodec.h"
#include "shared/FuncMix.h"
#include "shared/LangText.h"
#include "shared/Messages.h"
#include "shared/SettingsFile.h"
#include "shared/TextFormat.h"

namespace {

bool removeFile(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::remove(std::filesystem::path(path), ec);
}

void refuseSetting(const std::string& key)
{
    shared::ShowMessage(shared::FormatText(GetLangText("Settingvalue %s. incorrect numeric value"), {key}));
}

// The stored text of a number; shows the setting-value message when parse refuses it.
template <typename T>
bool parseNumber(const std::string& key, const std::wstring& wide, T* value)
{
    std::string text;
    WideToNarrow(wide, text);
    T parsed{};
    if (!FuncMix::CheckNumberStr(text, &parsed)) {
        refuseSetting(key);
        return false;
    }
    *value = parsed;
    return true;
}

template <typename T>
bool readNumber(int store, const std::string& key, T* value)
{
    std::wstring wide;
    return ReadIniValueW(store, platform::cp1252ToWide(key), wide) && parseNumber(key, wide, value);
}

template <typename T>
bool readNumber(const SettingsSnapshot& from, const std::string& key, T* value)
{
    std::wstring wide;
    return from.ReadW(platform::cp1252ToWide(key), wide) && parseNumber(key, wide, value);
}

template <typename Store, typename T>
bool readNumberInRange(const Store& store, const std::string& key, T min, T max, T* value)
{
    T number{};
    if (!readNumber(store, key, &number))
        return false;
    if (!(min <= number && number <= max)) {
        refuseSetting(key);
        return false;
    }
    *value = number;
    return true;
}

struct CamDefaults {
    int toolNr;
    double toolDia, depthZ, fastHeightZ, feedXY, feedZ, speed;
};

constexpr CamDefaults kMillimetres{1, 0.5, -1.0, 2.0, 200.0, 100.0, 2000.0};
constexpr CamDefaults kInches{1, 0.05, -0.1, 0.4, 200.0, 100.0, 2000.0};

} // namespace

std::wstring SettingIntText(int value)
{
    return platform::utf8ToWide(platform::cFormatInt(value));
}

std::wstring SettingDoubleText(double value)
{
    return platform::utf8ToWide(platform::cFormatFixed(value));
}

bool WriteSettingInt(int store, const std::string& key, int value, platform::FileError* why)
{
    return WriteIniValueW(store, platform::cp1252ToWide(key), SettingIntText(value), why);
}

bool WriteSettingDouble(int store, const std::string& key, double value, platform::FileError* why)
{
    return WriteIniValueW(store, platform::cp1252ToWide(key), SettingDoubleText(value), why);
}

bool WriteSettingIntW(const std::wstring& key, int value, platform::FileError* why)
{
    return WriteIniValueW(shared::kStoreUser, key, SettingIntText(value), why);
}

bool ReadSettingInt(int store, const std::string& key, int* value)
{
    return readNumber(store, key, value);
}

bool ReadSettingDouble(int store, const std::string& key, double* value)
{
    return readNumber(store, key, value);
}

bool ReadSettingIntInRange(int store, const std::string& key, int min, int max, int* value)
{
    return readNumberInRange(store, key, min, max, value);
}

bool ReadSettingDoubleInRange(int store, const std::string& key, double min, double max, double* value)
{
    return readNumberInRange(store, key, min, max, value);
}

bool ReadSettingDoubleInRange(const SettingsSnapshot& from, const std::string& key, double min, double max,
                              double* value)
{
    return readNumberInRange(from, key, min, max, value);
}

bool ReadSettingInt(const SettingsSnapshot& from, const std::string& key, int* value)
{
    return readNumber(from, key, value);
}

bool ReadSettingDouble(const SettingsSnapshot& from, const std::string& key, double* value)
{
    return readNumber(from, key, value);
}

void WriteDefaultCamParams(int toolNr, double toolDia, double fastHeightZ, double depthZ,
                           double feedXY, double feedZ, double speed)
{
    RewriteIniValuesW(shared::kStoreUser, nullptr,
                      {{L"Param.ToolNr", SettingIntText(toolNr)},
                       {L"Param.ToolDia", SettingDoubleText(toolDia)},
                       {L"Param.FastHeightZ", SettingDoubleText(fastHeightZ)},
                       {L"Param.DepthZ", SettingDoubleText(depthZ)},
                       {L"Param.FeedXY", SettingDoubleText(feedXY)},
                       {L"Param.FeedZ", SettingDoubleText(feedZ)},
                       {L"Param.Speed", SettingDoubleText(speed)}});
}

void ReadDefaultCamParams(int* toolNr, double* toolDia, double* depthZ, double* fastHeightZ,
                          double* feedXY, double* feedZ, double* speed, std::optional<bool> inch)
{
    // The fallbacks must be in the unit the user works in: a millimetre depth
    // of -1.0 read as inches would cut 25 mm deep.
    if (!inch) {
        int useInch = 0;
        if (!ReadSettingInt(shared::kStoreUser, "Settings.UseInch", &useInch))
            useInch = 0;
        inch = useInch != 0;
    }
    const CamDefaults& d = *inch ? kInches : kMillimetres;

    if (!ReadSettingInt(shared::kStoreUser, "Param.ToolNr", toolNr))
        *toolNr = d.toolNr;
    const struct {
        const char* key;
        double* out;
        double fallback;
    } doubles[] = {
        {"Param.ToolDia", toolDia, d.toolDia}, {"Param.DepthZ", depthZ, d.depthZ},
        {"Param.FastHeightZ", fastHeightZ, d.fastHeightZ}, {"Param.FeedXY", feedXY, d.feedXY},
        {"Param.FeedZ", feedZ, d.feedZ}, {"Param.Speed", speed, d.speed},
    };
    for (const auto& v : doubles)
        if (!ReadSettingDouble(shared::kStoreUser, v.key, v.out))
            *v.out = v.fallback;
}

bool DeleteSettingsFile(int store, platform::FileError* why)
{
    std::string file;
    if (!shared::SettingsFilePath(store, file))
        return false;
    // No file is nothing to reset; a folder that is no folder is no store.
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0) {
        if (errno != ENOENT && why) {
            why->kind = platform::FileError::Kind::Write;
            why->error = errno;
        }
        return false;
    }
    // A file the program cannot read may hold what the user still wants, and
    // one its writer refuses (no write bit, a folder that takes no change) is
    // not the program's to delete: either stays as it was found, the reason said.
    platform::FileError refused;
    if (!platform::profileFileReadable(file, &refused) || !platform::storeWritable(file, &refused)) {
        if (why)
            *why = refused;
        return false;
    }
    // In turn with the store's other writers: a write that took its turn
    // before is not undone by a file put back over the reset.
    platform::StoreLock lock(file);
    if (!lock.ok()) {
        if (why)
            *why = lock.failure();
        return false;
    }
    // What is left is a regular file, or a link to one. A store kept as a link
    // (a dotfile manager's) stays a link: its target becomes an empty store,
    // which reads as no file does.
    if (S_ISLNK(info.st_mode)) {
        platform::ReplacingFile emptied(lock.place(), file);
        if (emptied.write(std::string_view("\xFF\xFE", 2)) && emptied.commit())
            return true;
        if (why)
            *why = emptied.failure();
        return false;
    }
    if (::unlinkat(lock.place().folder.get(), lock.place().name.c_str(), 0) == 0)
        return true;
    if (why) {
        why->kind = platform::FileError::Kind::Write;
        why->error = errno;
    }
    return false;
}

bool DeleteOldSettingsFile()
{
    const std::string base = platform::userAppDataFolder();
    return !base.empty() && removeFile(base + "/Tarnvik4/settings.ini");
}

void DeleteOldIniKey(const std::string& key)
{
    const std::string base = platform::commonAppDataFolder();
    if (base.empty())
        return;
    const std::string folder = base + "/Tarnvik4";
    if (!CreateSettingsFolder(folder))
        return;
    platform::deleteProfileKey(std::string_view("LAST_USED_VALUES"), std::string_view(key),
                               folder + "/settings.ini");
}
