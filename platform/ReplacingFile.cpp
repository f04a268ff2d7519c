#include "platform/ReplacingFile.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool storeWritable(const std::string& path, FileError* why)
{
    std::string target;
    if (!resolveStoreLinks(path, target, why))
        return false;
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash == 0 ? 1 : slash);
    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            if (why)
                *why = {FileError::Kind::NotRegular, 0, 0, {}};
            return false;
        }
        if ((st.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0) {
            if (why)
                *why = {FileError::Kind::Write, EACCES, 0, {}};
            return false;
        }
    }
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        if (why)
            *why = {FileError::Kind::Write, errno, 0, folder};
        return false;
    }
    return true;
}

ReplacingFile::ReplacingFile(std::string path, LinkPolicy links) : path_(std::move(path))
{
    if (links == LinkPolicy::WriteThrough) {
        std::string target;
        FileError why;
        if (!resolveStoreLinks(path_, target, &why)) {
            refuse(why);
            return;
        }
        path_ = std::move(target);
        struct stat st {};
        if (::lstat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            refuse({FileError::Kind::NotRegular, 0, 0, {}});
            return;
        }
    }
    const std::size_t slash = path_.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path_.substr(0, slash == 0 ? 1 : slash);
    const std::string base = slash == std::string::npos ? path_ : path_.substr(slash + 1);

    // A device or a named pipe at the path is not replaced by a file (root
    // may rename over /dev/full): the write is refused. A folder there makes
    // the rename fail with its own reason.
    struct stat present {};
    if (::lstat(path_.c_str(), &present) == 0 && !S_ISREG(present.st_mode) && !S_ISLNK(present.st_mode)
        && !S_ISDIR(present.st_mode)) {
        refuse({FileError::Kind::NotRegular, EOPNOTSUPP, 0, {}});
        return;
    }

    // A file the process may not write is not replaced behind its back: the
    // rename would succeed wherever the folder is writable. No write bit at
    // all counts for root too, as a read-only attribute does.
    struct stat target {};
    if (::lstat(path_.c_str(), &target) == 0 && S_ISREG(target.st_mode)
        && ((target.st_mode & 0222) == 0 || ::access(path_.c_str(), W_OK) != 0)) {
        refuse({FileError::Kind::Write, EACCES, 0, {}});
        return;
    }

    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    for (int attempt = 0; attempt < 16 && fd_ < 0; ++attempt) {
        temp_ = folder + "/." + base + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-"
                + std::to_string(rd() & 0xFFFFFF);
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST)
            break;
    }
    if (fd_ < 0) {
        refuse({FileError::Kind::Write, errno != 0 ? errno : EEXIST, 0, {}});
        temp_.clear();
        return;
    }
    // A regular file being replaced passes on its permissions (and, where the
    // process may give them, its owner and group: root writing a user's file
    // through the user's link leaves it the user's); a link is not looked through.
    struct stat old {};
    if (::lstat(path_.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        if (::fchown(fd_, old.st_uid, old.st_gid) != 0 && errno != EPERM)
            fail();
        if (::fchmod(fd_, old.st_mode & 07777) != 0 && errno != EPERM)
            fail();
    }
}

ReplacingFile::~ReplacingFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (!temp_.empty())
        ::unlink(temp_.c_str());
}

void ReplacingFile::refuse(const FileError& why)
{
    if (error_ != 0)
        return;
    failure_ = why;
    // Each refusal has an errno, so ok() tells it; NotRegular has none of its own.
    error_ = why.error != 0 ? why.error : EINVAL;
}

bool ReplacingFile::fail()
{
    refuse({FileError::Kind::Write, errno != 0 ? errno : EIO, 0, {}});
    return false;
}

bool ReplacingFile::write(std::string_view bytes)
{
    if (!ok() || fd_ < 0)
        return false;
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd_, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return fail();
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

bool ReplacingFile::commit(bool flushToDisk)
{
    if (fd_ < 0)
        return false;
    bool done = ok() && (!flushToDisk || ::fsync(fd_) == 0);
    if (ok() && !done)
        fail();
    const int closed = ::close(fd_);
    fd_ = -1;
    if (done && closed != 0)
        done = fail();
    if (done && ::rename(temp_.c_str(), path_.c_str()) != 0)
        done = fail();
    if (done)
        temp_.clear();
    return done;
}

} // namespace platform
