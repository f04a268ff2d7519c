#pragma once
// Starting the updater: the check run of the settings dialog and the
// installation run at the end of the program. The all-users setting
// "RunUpdaterOnNextStart" carries the user's consent from one to the other.

#include <string>

// Runs the updater with "/check" and waits. Exit code 1 (updates exist): asks
// whether to install them and, on Yes, sets the flag and gives true. Exit code
// 0: says that there are none. Not started: "Can not run the updater.".
// Anything else: false without a message.
bool CheckForUpdates();

// Starts the updater with "/update" without waiting. Only when it was started
// is the flag cleared (a failed start keeps the consent for a later run);
// true when started.
bool RunUpdater();

namespace shared {
// The character-map program ShowCharacterMap starts (absolute path); empty goes
// back to the one installed on this machine. For tests.
void SetCharacterMapProgram(const std::string& path);
// The updater of this installation.
std::string UpdaterFile();
} // namespace shared
