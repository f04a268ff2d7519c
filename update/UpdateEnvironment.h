#pragma once
// Where the updater runs: its program folder, its own file name, and the machine.

#include <optional>
#include <string>

namespace update {

class UpdateSystem;
struct UpdateEntry;

// Ends the program with the exit code; thrown where a step starts a copy or gives up,
// caught by the main block.
struct EndProgram {
    int exitCode = 0;
};

struct UpdateEnvironment {
    std::string programDir;  // UTF-8, absolute, ends with "/"
    std::string ownName;     // file name of the running program ("update")
    UpdateSystem* system = nullptr;

    std::string ProgramFile() const { return programDir + ownName; }
    // A file of the program folder.
    std::string InFolder(const std::string& name) const { return programDir + name; }
    // The own name without a ".exe" extension (a Linux program has none).
    std::string BaseName() const;
    // ".exe" when the own name has it, else "".
    std::string Extension() const;
    // The settings file: base name + ".ini".
    std::string SettingsFile() const { return InFolder(BaseName() + ".ini"); }
    // The public key of the installation's signer.
    std::string PublicKeyFile() const { return InFolder("update.pub"); }

    // The local file of a list entry: program folder + target folder + file name. Nothing
    // when it would lie outside the program folder, also through a symbolic link.
    std::optional<std::string> LocalFileOf(const UpdateEntry& entry) const;
    // True when the path, with its symbolic links followed, lies inside the program folder.
    bool InsideProgramDir(const std::string& path) const;
};

// Removes a file; false when it was there and stays.
bool RemoveFile(const std::string& path);
// True when a file (or anything else) exists at the path, a dangling link included.
bool PathExists(const std::string& path);
// Renames a file; false on failure.
bool RenameFile(const std::string& from, const std::string& to);
// Copies a file with its mode; false on failure.
bool CopyFile(const std::string& from, const std::string& to);

} // namespace update
