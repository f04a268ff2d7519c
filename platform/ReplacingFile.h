#pragma once
// A file written beside its target and renamed over it only when everything
// was written, so readers see the old or the new contents, never a half file.
// A symbolic link at the target is replaced, never followed: a link planted
// in a shared folder cannot steer the write to another file. The replaced
// file's permissions are kept; a file the process may not write (no write bit
// at all, also for root) is refused as the file system refuses it.

#include <string>
#include <string_view>

namespace platform {

class ReplacingFile {
public:
    // Creates the temporary file in the target's folder; path UTF-8.
    explicit ReplacingFile(std::string path);
    // A temporary file that was not committed is removed.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // False once anything failed (the temporary file could not be made or written).
    bool ok() const { return error_ == 0; }
    // The errno of the first failure, 0 while none.
    int error() const { return error_; }

    bool write(std::string_view bytes);
    // Flushes to disk (unless told not to: a scratch file), closes and renames
    // over the target; false (the target untouched) when this or anything
    // before failed, and for a second call.
    bool commit(bool flushToDisk = true);

private:
    bool fail();

    std::string path_;
    std::string temp_;
    int fd_ = -1;
    int error_ = 0;
};

} // namespace platform
