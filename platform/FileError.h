#pragma once
// What went wrong with a file a program reads or writes: the kind of failure,
// the system's error number and what else the user is told of it.

#include <cstddef>
#include <string>

namespace platform {

// Why a file could not be read, written or reached through its links.
struct FileError {
    // Text: the bytes are in no text form the reader takes. Write: making the
    // temporary file, writing, flushing or renaming failed. Link: a symbolic
    // link that cannot be followed: dangling (ENOENT), a loop (ELOOP) or, for
    // a store, owned by a user who is neither this process's user nor root
    // (EPERM). Busy: another writer held the store's lock (its lock file in
    // target) for longer than a writer waits. Lock: the store's lock file (in
    // target) cannot be taken: error is the errno of its open or its lock,
    // kNotRegularFileError for something that is no regular file at its name,
    // EBADF for a file system that locks only for a user who may write it.
    // Owner: the file is another user's, in a folder (target) that lets only
    // a file's owner replace it (the sticky bit). NameTooLong: a name on the
    // path (the last one where target is empty, else the one target ends
    // in) has more bytes than its file system takes (limit).
    enum class Kind { None, Open, NotRegular, TooLarge, Read, Text, Write, Link, Busy, Lock, Owner, NameTooLong };
    Kind kind = Kind::None;
    int error = 0;           // errno of Open, Read, Write and Link; EFBIG for a TooLarge write refused
    std::size_t limit = 0;   // the bound a TooLarge file exceeded; the longest name NameTooLong allows
    // Link: the target as far as it was resolved (EPERM: the foreign link).
    // Write: the folder that refused (a new file in it, or a search of it on
    // the way), or the link's target that refused the write; empty when it
    // is the file itself.
    std::string target;

    // Nothing at all is at the path (lstat finds no entry): a reader may
    // treat the file as absent rather than as damaged, and a writer may make
    // it. A dangling link is a Link failure, never missing.
    bool missing() const;
};

// The error number a writer gives when something that is no regular file (a
// device, a named pipe) stands at an output's path: outside the system's
// errno values, so no failure of the system reads as it.
inline constexpr int kNotRegularFileError = 0x10000;

// The error number a writer gives when a link on the way to an output cannot
// be followed: another user's, dangling or a loop (a FileError of kind Link).
inline constexpr int kLinkRefusedError = 0x10001;

// The reason a writer's error number stands for, as the user reads it: the
// system's own words, "<path> is not a regular file." for kNotRegularFileError,
// and for kLinkRefusedError the link and why it is not followed (found again
// on the path as it is now); ENAMETOOLONG names the name that is too long
// when one on the path is.
std::wstring writeErrorText(const std::string& path, int error);

// The reason as the user reads it, naming the file: "%1 is not a regular file."
// Every kind has its words (None reads as "cannot be read"); a Write reason
// with a target names the target instead of the file.
std::wstring fileErrorText(const std::string& path, const FileError& why);

} // namespace platform
