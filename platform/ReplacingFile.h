#pragma once
// A file written beside its target and renamed over it only when everything
// was written, so readers see the old or the new contents, never a half file.
// The replaced file's permissions are kept; a file the process may not write
// (no write bit at all, also for root) is refused as the file system refuses it.
//
// A symbolic link at the path is by default replaced, never followed: a
// document or NC file saved over a link becomes a file of its own. A store
// the user keeps as a link (a dotfile manager's) is written through it
// instead: the chain of links is followed to its final target, which is
// replaced by a file written beside it, so the link stays a link with the new
// contents behind it. Only links of this process's user or of root are
// followed; a dangling link, a loop, a foreign link or a target that is no
// regular file is refused and nothing is made or replaced.

#include "platform/FileRead.h"

#include <string>
#include <string_view>

namespace platform {

// Whether a store write (replaceStoreFile) would be let through at the path,
// told without writing: the links on the way are followed as the writer
// follows them, the file reached (when there) is a regular file the process
// may write, and its folder takes a new file. False with the reason; a folder
// that refuses is named in the reason's target.
bool storeWritable(const std::string& path, FileError* why = nullptr);

class ReplacingFile {
public:
    enum class LinkPolicy { Replace, WriteThrough };

    // Creates the temporary file in the target's folder; path UTF-8.
    explicit ReplacingFile(std::string path, LinkPolicy links = LinkPolicy::Replace);
    // A temporary file that was not committed is removed.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // False once anything failed (the temporary file could not be made or written).
    bool ok() const { return error_ == 0; }
    // The errno of the first failure, 0 while none.
    int error() const { return error_; }
    // The first failure as the user is told it: Write with its errno, or
    // (WriteThrough) the link or target that was refused.
    const FileError& failure() const { return failure_; }

    bool write(std::string_view bytes);
    // Flushes to disk (unless told not to: a scratch file), closes and renames
    // over the target; false (the target untouched) when this or anything
    // before failed, and for a second call.
    bool commit(bool flushToDisk = true);

private:
    bool fail();

    void refuse(const FileError& why);

    std::string path_; // the file renamed over: the link's final target when written through
    std::string temp_;
    FileError failure_;
    int fd_ = -1;
    int error_ = 0;
};

} // namespace platform
