#pragma once
// Starting the updater: the check run of the settings dialog and the
// installation run at the end of the program. The all-users setting
// "RunUpdaterOnNextStart" carries the user's consent from one to the other.

#include <string>

// Runs the updater with "/check" and waits, a little longer than the updater's
// own bound for a check; the time its boxes wait for the user does not count.
// Exit code 1 (updates exist): asks whether to install them and, on Yes, sets
// the flag and gives true. Exit code 0: says that there are none. Not started:
// "Can not run the updater.". Any other end (its failure code, past the bound,
// a crash, a kill): "The update check failed.", unless the user answered a box
// of the updater's, which said it.
bool CheckForUpdates();

// Starts the updater with "/update" without waiting and clears the flag in
// every case, so a missing or broken updater is reported once, not at every
// close; true.
bool RunUpdater();

namespace shared {
// The character-map program ShowCharacterMap starts (absolute path); empty goes
// back to the one installed on this machine. For tests.
void SetCharacterMapProgram(const std::string& path);
// The updater of this installation.
std::string UpdaterFile();
// How long CheckForUpdates waits for the updater; 0 goes back to the normal
// bound. For tests.
void SetUpdateCheckLimit(int milliseconds);
// Whether the installation is to run when the program closes: the flag is
// set, or the user agreed in this run (also when the store did not keep it).
bool UpdateWanted();
// A new run: only the flag tells.
void ForgetUpdateAgreement();
} // namespace shared
