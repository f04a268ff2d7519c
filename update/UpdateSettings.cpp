#include "update/UpdateSettings.h"

#include "update/PathFields.h"

#include "platform/IniProfile.h"

namespace update {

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

UpdateSettings ReadUpdateSettings(const std::string& iniPath)
{
    UpdateSettings settings;
    const auto read = [&](const char* key, const std::string& fallback) {
        return platform::getProfileString("Settings", key, fallback, iniPath, 1024);
    };
    settings.updateUrl = read("UpdateURL", kDefaultUpdateUrl);
    settings.product = read("Product", "zek");
    settings.updateList = ListNameForServer(read("UpdateList", "update.asp"));
    // Read as the Windows profile functions read a number: any value but 0 is true.
    settings.noUpdate = platform::getProfileInt("Settings", "NoUpdate", 0, iniPath) != 0;
    settings.startAfter = read("StartAfter", "");
    settings.startAfterParam = read("StartAfterParam", "");
    settings.timeoutSeconds = platform::getProfileInt("Settings", "TimeoutSeconds", 0, iniPath);
    settings.deadlineSeconds = platform::getProfileInt("Settings", "DeadlineSeconds", 0, iniPath);
    return settings;
}

} // namespace update
