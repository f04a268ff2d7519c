#pragma once
// The folders the program keeps its files in. Every folder can be moved by an
// environment variable so tests never touch the real home:
//   TARNVIK_USER_APPDATA    per-user application data
//   TARNVIK_COMMON_APPDATA  all-users application data
//   TARNVIK_USER_DATA       per-user data folder (fallback of the all-users one)
//   TARNVIK_TMPDIR          base folder of the private temporary folder
// Paths are UTF-8 and come back without a trailing '/'.

#include "platform/FileError.h"

#include <optional>
#include <string>

namespace platform {

// Per-user application data: $TARNVIK_USER_APPDATA, else $XDG_CONFIG_HOME,
// else ~/.config. The folder is not created.
std::string userAppDataFolder();

// Per-user data folder: $TARNVIK_USER_DATA, else $XDG_DATA_HOME, else ~/.local/share.
std::string userDataFolder();

// All-users application data: $TARNVIK_COMMON_APPDATA, else /var/lib/tarnvik.
// When that folder cannot be created or read by this user, or a link on its
// way is one a store's writer does not follow (another user's, dangling), the
// per-user data folder + "/tarnvik-common" is used instead. One that is read
// but not written stays the folder: what it holds is read, and its writes fail.
std::string commonAppDataFolder();

// Why commonAppDataFolder gives the per-user fallback: the all-users folder
// that was wanted and the reason it cannot be used: Link (a link that is not
// followed, with place the folder), Write (a folder that cannot be made,
// with place the folder that refused it) or Open (something on the way that
// is no folder, or the folder this user may not read); nullopt when it is used.
struct FolderRefusal {
    std::string folder;
    std::string place; // the folder on its path that refused, or the folder itself
    FileError why;
};
std::optional<FolderRefusal> commonAppDataRefusal();

// The private temporary folder of this user: <base>/tarnvik-<uid>, where base
// is $TARNVIK_TMPDIR, else $TMPDIR, else /tmp. Created with mode 0700 when
// missing. Refused (nullopt, reason in *error) when the name is a symbolic
// link, not a folder, owned by another user, or open to group/others and not
// ours to fix. Every "temporary folder" of the program is this one.
std::optional<std::string> privateTempFolder(std::string* error = nullptr);

// Creates the folder with all missing parents (mode 0777 minus umask, or the
// given mode for folders created here). True when the folder exists afterwards.
bool createFolders(const std::string& path, std::string* error = nullptr, unsigned mode = 0777);

// The home folder: $HOME, else the password database entry of this user.
std::string homeFolder();

} // namespace platform
