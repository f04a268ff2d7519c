#pragma once
// The program folder (where the running executable lies) and the one place that
// maps the file names the program asks for ("zekpp.dll", "Update.exe") to the
// files of this installation.

#include <string>
#include <string_view>

namespace platform {

// The folder of the running executable (from /proc/self/exe), UTF-8, absolute,
// without a trailing slash. Tests may replace it with setProgramFolderForTests;
// nothing else (no environment variable) changes it.
std::string programFolder();

// Replaces the program folder for this process (tests only); an empty folder
// goes back to the real one.
void setProgramFolderForTests(const std::string& folder);

// The installation's file name for a name the program uses, compared without
// regard to case: "zekpp.dll" -> "libzekpp.so", "pellor.dll" -> "libpellor.so",
// "Korsbeld.dll" -> "libKorsbeld.so", "Update.exe" -> "update". Any other name
// comes back unchanged.
std::string installedFileName(std::string_view name);

// The absolute path of that file in the program folder. The name must be a
// plain file name (no "/" or "\", not "." or ".."); otherwise the result is
// empty, so that nothing outside the program folder is ever reached.
std::string programFilePath(std::string_view name);

} // namespace platform
