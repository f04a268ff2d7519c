#pragma once
// A file written beside its target and renamed over it only when everything
// was written, so readers see the old or the new contents, never a half file.
// The replaced file's permissions are kept; a file the process may not write
// (no write bit at all, also for root) is refused as the file system refuses it.
//
// A symbolic link the user keeps at the path (a document opened through a
// link, an NC file's link into a machine's share, a store kept by a dotfile
// manager) is written through: the links on the way, at the file and at every
// folder above it, are judged and followed on one descriptor each
// (findStorePlace, platform/StorePath.h), and the final target is replaced by
// a file written beside it in the folder the walk ended in, so the link stays
// a link with the new contents behind it. Only links of this process's user or
// of root are followed; a dangling link, a loop, a foreign link or a target
// that is no regular file (a device, a named pipe, a folder) is refused and
// nothing is made or replaced.
//
// The temporary file is always made new (".<name>.tmp..." beside the
// target, cut short with a hash where the whole would not fit in a name:
// SideFileName.h): whatever is already at its name, a link or a file, is
// neither followed nor truncated. It is made with no more rights than the file it
// replaces (owner only while it is written), and is given that file's mode
// and owner once made; a file system that cannot take them does not fail the
// write. The writer holds a lock on it from the moment it is
// made until it is renamed or removed; the temporary files of the target's
// name that no writer holds (left by a writer that was killed) are removed by
// the next writer, while another copy's write in progress keeps its file.

#include "platform/FileRead.h"
#include "platform/StorePath.h"

#include <string>
#include <string_view>

namespace platform {

// Whether a store write (replaceStoreFile) would be let through at the path,
// told without writing: the links on the way are judged and followed as the
// writer follows them, the file reached (when there) is a regular file the
// process may write and replace (Owner: another user's in a folder that lets
// only a file's owner replace it), its folder takes a new file and the
// store's lock file, when one is there, can be taken (lockFileUsable). False
// with the reason; the folder, link target or lock file that refuses is
// named in the reason's target.
bool storeWritable(const std::string& path, FileError* why = nullptr);

// Installs handlers of every signal whose default ends the program (SIGTERM,
// SIGINT, SIGHUP, SIGQUIT, SIGUSR1, a crash's SIGSEGV, ...) that remove the
// temporary and lock files of the writes still under way and the folders of
// this run, then end the program as the signal would have (with a core where
// its default makes one). Only a signal that would end the program gets one:
// one the program was started with set aside (SIGHUP under nohup) stays
// aside, and one with a handler keeps it. For the programs' main functions.
void removeWriteFilesOnSignals();

// A file of a write under way (a temporary or a lock file, by its name in the
// folder descriptor, which stays open meanwhile) that the handlers above
// remove; the slot (-1 when all are taken) is given back with forgetLiveFile.
// The list is one for the whole process: the copies of this library linked
// into the shared libraries the program loads put their files on the program's.
int rememberLiveFile(int folder, const std::string& name);
// The same for a folder of this run, removed with what is in it.
int rememberLiveFolder(int parent, const std::string& name);
// Whether the handler of the signal is the one removeWriteFilesOnSignals gave
// it: the signal is still the program's to use (it ends it, tidied up).
bool tidiesUpOnSignal(int signal);
void forgetLiveFile(int slot);

class ReplacingFile {
public:
    // Creates the temporary file in the folder of the path's final target; path UTF-8.
    explicit ReplacingFile(const std::string& path);
    // Writes through to the place a walk to the store found (its lock's),
    // without walking again; path: the store as text.
    ReplacingFile(const StorePlace& place, const std::string& path);
    // A temporary file that was not committed is removed.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // False once anything failed (the temporary file could not be made or written).
    bool ok() const { return error_ == 0; }
    // The errno of the first failure, 0 while none.
    int error() const { return error_; }
    // The first failure as the user is told it: Write with its errno (the
    // folder that refused the temporary file or the target that refused the
    // write in its target), or the link or target that was refused. error()
    // gives kNotRegularFileError and kLinkRefusedError for the last two.
    const FileError& failure() const { return failure_; }

    bool write(std::string_view bytes);
    // Flushes to disk (unless told not to: a scratch file), closes and renames
    // over the target; false (the target untouched) when this or anything
    // before failed, and for a second call.
    bool commit(bool flushToDisk = true);
    // The temporary file, for a writer that writes through a stream of its
    // own (on a duplicate of it, closed before commit); -1 once it failed.
    int descriptor() const { return fd_; }

    // Tests: the name of each attempt at a temporary file beside the target
    // named base (null: the writer's own names), and a call after the file
    // of that name is made, before it is locked; null for none.
    static void SetTemporaryNamesForTests(std::string (*name)(const std::string& base, int attempt));
    static void SetAfterMakeForTests(void (*hook)(const std::string& temporary));
    // Tests: stand-ins for fchown and fchmod of the temporary file; null for the system's.
    static void SetOwnerCallsForTests(int (*chown)(int fd, uid_t owner, gid_t group), int (*chmod)(int fd, mode_t mode));

private:
    bool fail();
    void refuse(const FileError& why);
    void writeThrough(StorePlace place, const std::string& path);
    void begin(bool exists, const struct stat& replaced, const std::string& target);

    UniqueFd folder_;        // the folder of the file renamed over
    std::string folderPath_; // the same as text
    std::string name_;       // the file renamed over: the links' final target when written through
    std::string temp_;       // the temporary file's name in the folder
    FileError failure_;
    int fd_ = -1;
    int error_ = 0;
    int live_ = -1; // the slot of the temporary file among the files removed on a signal
};

} // namespace platform
