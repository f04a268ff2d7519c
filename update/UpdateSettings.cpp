/*
 * Reads the Settings section of the settings file into UpdateSettings, with defaults for missing
 * keys. It also derives the values the run relies on: the list name the server expects, whether
 * updating is switched off, and the server origin used for the run report.
 */
#include "update/UpdateSettings.h"

#include "update/PathFields.h"

#include "platform/FileRead.h"
#include "platform/IniProfile.h"

namespace update {

// "update.asp" becomes "update.asp.php"; any other name, such as "list.php", stays unchanged.
std::string ListNameForServer(const std::string& updateList)
{
    if (updateList.size() >= 4 && updateList.compare(updateList.size() - 4, 4, ".asp") == 0)
        return updateList + ".php";
    return updateList;
}

std::string ServerOrigin(const std::string& url)
{
    const auto scheme = url.find("://");
    if (scheme == std::string::npos)
        return url;
    const auto end = url.find_first_of("/?#", scheme + 3);
    return end == std::string::npos ? url : url.substr(0, end);
}

// An empty value means off. After one leading sign, any character other than '0' means on, and so
// does a sign alone. Examples: "0" and "-00" give false; "1", "yes" and "-" give true.
bool MeansNoUpdate(std::string_view value)
{
    if (value.empty())
        return false;
    if (value.front() == '+' || value.front() == '-')
        value.remove_prefix(1);
    return value.empty() || value.find_first_not_of('0') != std::string_view::npos;
}

// An unreadable file returns defaults with only unreadable set, and RunUpdate then stops before
// any contact. Strings are read up to 1024 characters; a timeout or deadline of 0 keeps the HTTP
// defaults.
UpdateSettings ReadUpdateSettings(const std::string& iniPath)
{
    UpdateSettings settings;
    if (platform::FileError why; !platform::profileFileReadable(iniPath, &why)) {
        settings.unreadable = platform::fileErrorText(iniPath, why);
        return settings;
    }
    const auto read = [&](const char* key, const std::string& fallback) {
        return platform::getProfileString("Settings", key, fallback, iniPath, 1024);
    };
    settings.updateUrl = read("UpdateURL", kDefaultUpdateUrl);
    settings.product = read("Product", "zek");
    settings.updateList = ListNameForServer(read("UpdateList", "update.asp"));
    settings.noUpdateText = read("NoUpdate", "");
    settings.noUpdate = MeansNoUpdate(settings.noUpdateText);
    settings.startAfter = read("StartAfter", "");
    settings.startAfterParam = read("StartAfterParam", "");
    settings.timeoutSeconds = platform::getProfileInt("Settings", "TimeoutSeconds", 0, iniPath);
    settings.deadlineSeconds = platform::getProfileInt("Settings", "DeadlineSeconds", 0, iniPath);
    return settings;
}

} // namespace update
