#pragma once
// The way to a store (a settings or registry file the user may keep as a
// symbolic link, or the folder that holds one), walked one name at a time on
// descriptors, as open would walk it. Every symbolic link on the way, at the
// file or at any folder above it, must belong to this process's effective
// user or to root, so a link planted by another user in a shared folder
// steers no read or write elsewhere. Each link is opened as itself, judged on
// that descriptor and read from it: a link swapped for another between the
// look and the use is never the one followed.

#include "platform/FileError.h"

#include <string>
#include <sys/stat.h>

namespace platform {

// A descriptor closed with its owner; -1 while it holds none.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1);

private:
    int fd_ = -1;
};

// Takes the descriptor's exclusive lock when no one else holds it: a writer
// holds the lock on its file, so a file whose lock can be had has no writer.
bool lockWithoutWaiting(int fd);

// Where the walk to a store ended: the folder that holds the final entry and
// the entry's name in it, with both as text for what the user is told.
struct StorePlace {
    UniqueFd folder;        // the folder, opened as a path (O_PATH)
    std::string folderPath; // the folder as text ("." for the current one)
    std::string name;       // the entry's name in the folder
    std::string path;       // the entry as text: where the links led
    bool exists = false;    // something that is no link is at the name
    struct stat entry {};   // what is there, when it exists
};

// Walks the path to its final entry: a link (a chain of them, a relative
// target taken from the link's own folder, at most 40) is followed wherever
// it stands. False with the reason: Link for a link of another user (EPERM,
// that link's path in target), a dangling link (ENOENT), a loop (ELOOP) or
// whatever else stops the walk inside a link's target (the path as far as it
// was resolved in target); Open for a folder of the path itself that is
// missing, no folder or cannot be searched (then named in target);
// NameTooLong for a name of the path longer than its file system takes. Nothing at
// the final name of the path itself is no failure: the place does not exist.
// judgeOwners false follows every link, only to explain why a plain open failed.
bool findStorePlace(const std::string& path, StorePlace& place, FileError* why = nullptr, bool judgeOwners = true);

// Makes the store's folder with its missing parents on the same walk: a
// link in the way (of a missing folder too) is judged and followed as above,
// never replaced, and the folder reached must take a new file. False with the
// reason: Link as above, Write with the errno for a folder that cannot be
// made (ENOTDIR: a file in the way) or does not take a new file; a folder
// that refused (a new folder or file in it, or a search) is named in target.
bool makeStoreFolder(const std::string& path, FileError* why = nullptr);

// Makes the folder as makeStoreFolder does, for a folder whose files this
// user reads whether or not it may add any (the all-users folder): the
// folder reached must let this user list and enter it, else Open with the
// errno, the folder in target.
bool reachStoreFolder(const std::string& path, FileError* why = nullptr);

// Tests: a call when a walk to a store begins (judged false) and when it has
// judged every link on the way and ended (judged true); null for none.
void SetStoreWalkHookForTests(void (*hook)(const std::string& path, bool judged));

} // namespace platform
