#pragma once
// The updater's settings file: the INI file beside it with its own base name, section "Settings".

#include <string>
#include <string_view>

namespace update {

// The update server of this installation unless the settings name another.
inline constexpr const char* kDefaultUpdateUrl = "https://update.quarvel-brisendal.se";

struct UpdateSettings {
    std::string updateUrl = kDefaultUpdateUrl;
    std::string product = "zek";
    std::string updateList = "update.asp.php";
    bool noUpdate = false;
    // The NoUpdate value as the file holds it; empty when it holds none.
    std::string noUpdateText;
    std::string startAfter;
    std::string startAfterParam;
    // Seconds to connect and the window of the low-speed limit; 0 keeps the defaults.
    int timeoutSeconds = 0;
    // Seconds one request, and a whole check run, may take; 0 keeps the defaults.
    int deadlineSeconds = 0;
    // Why a file that is there could not be read (a pipe, a folder, one far too
    // large, bytes in no text form), naming it; empty when it was read or is
    // absent. The values are then the defaults, and no one may act on them.
    std::wstring unreadable;
};

// A check run ends within this, whatever the server does; the main program waits a little longer.
inline constexpr int kCheckRunSeconds = 60;

// Reads the file (Windows-1252 values). A missing file or key gives the
// default; a file that cannot be read gives the defaults and its reason.
UpdateSettings ReadUpdateSettings(const std::string& iniPath);

// Whether a NoUpdate value keeps the updater off: any value but a zero ("0",
// "-00") does, also one that is no number or does not fit an int, since the
// one who wrote it meant something; a missing or empty value does not.
bool MeansNoUpdate(std::string_view value);

// "update.asp" -> "update.asp.php": a list name ending in ".asp" gets ".php" appended.
std::string ListNameForServer(const std::string& updateList);

// The scheme, host and port of an address without any path: "https://h:8080/x" -> "https://h:8080".
std::string ServerOrigin(const std::string& url);

} // namespace update
