/*
 * Opens a file for writing as a C stream, either in place or through a ReplacingFile that is
 * written beside the target and committed later. open first discards any earlier uncommitted file,
 * then hands the caller a stream on a duplicate of the replacing file's descriptor. After closing
 * that stream, the caller calls putInPlace to commit; discard or the destructor drops an
 * uncommitted file.
 */
#include "platform/FileWrite.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::FILE* openFileForWriting(const std::string& path)
{
    // O_NONBLOCK makes opening a named pipe with no reader fail with ENXIO instead of blocking.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        // Saved so the failure of fdopen, not of close, reaches the caller.
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return file;
}

std::FILE* ReplacingStream::open(const std::string& target)
{
    // An earlier file not yet put in place goes before a new one is started.
    discard();
    struct stat st {};
    const bool present = ::lstat(target.c_str(), &st) == 0;
    if (present && S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return nullptr;
    }
    auto replacing = std::make_unique<ReplacingFile>(target);
    if (!replacing->ok()) {
        errno = replacing->error();
        return nullptr;
    }
    // The caller's stream writes to the same file and is closed by the caller.
    const int fd = ::fcntl(replacing->descriptor(), F_DUPFD_CLOEXEC, 0);
    std::FILE* file = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!file) {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        errno = error;
        return nullptr;
    }
    // Kept only on success, so a failed open leaves nothing to commit.
    replacing_ = std::move(replacing);
    return file;
}

bool ReplacingStream::putInPlace()
{
    if (!replacing_)
        return true;
    const bool placed = replacing_->commit();
    const int error = replacing_->error();
    replacing_.reset();
    if (!placed)
        errno = error != 0 ? error : EIO;
    return placed;
}

void ReplacingStream::discard()
{
    // Destroying the ReplacingFile may touch errno, and callers rely on the failure they already
    // saw.
    const int error = errno;
    replacing_.reset(); // a file written beside that was not committed goes
    errno = error;
}

} // namespace platform
