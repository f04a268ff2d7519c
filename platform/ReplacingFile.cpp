#include "platform/ReplacingFile.h"

#include <atomic>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

using Kind = FileError::Kind;

constexpr int kMaxAttempts = 16;

std::string (*temporaryNames)(const std::string& base, int attempt) = nullptr;
void (*afterMake)(const std::string& temporary) = nullptr;

std::string temporaryPrefix(const std::string& base) { return "." + base + ".tmp"; }

std::string temporaryName(const std::string& base, int attempt)
{
    if (temporaryNames)
        return temporaryNames(base, attempt);
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    return temporaryPrefix(base) + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-"
           + std::to_string(rd() & 0xFFFFFF);
}

std::string inFolder(const std::string& folder, const std::string& name)
{
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The errno with which a write to the existing regular file is refused, 0 when
// it is not. The rename would succeed wherever the folder is writable, so the
// file's own rights are asked; no write bit at all counts for root too, as a
// read-only attribute does.
int writeRefused(int folder, const std::string& name, const struct stat& st)
{
    if ((st.st_mode & 0222) == 0)
        return EACCES;
    return ::faccessat(folder, name.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

// The descriptor is the regular file that is at the name in the folder now.
bool stillAtName(int folder, const std::string& name, int fd)
{
    struct stat opened {}, named {};
    return ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode)
           && ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && opened.st_dev == named.st_dev
           && opened.st_ino == named.st_ino;
}

// Removes the temporary files of the target's name that no writer holds: a
// writer that was killed leaves its file but not its lock. The lock is held
// while the file is removed, so a writer that made it a moment ago finds its
// lock taken or its file gone and makes another. Only regular files: a link
// of such a name is neither followed nor removed.
void removeLeftovers(int folder, const std::string& base)
{
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0)
        return;
    DIR* dir = ::fdopendir(listed);
    if (!dir) {
        ::close(listed);
        return;
    }
    const std::string prefix = temporaryPrefix(base);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        struct stat st {};
        if (name.compare(0, prefix.size(), prefix) != 0
            || ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        UniqueFd fd(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (fd && lockWithoutWaiting(fd.get()) && stillAtName(folder, name, fd.get()))
            ::unlinkat(folder, name.c_str(), 0);
    }
    ::closedir(dir);
}

} // namespace

bool storeWritable(const std::string& path, FileError* why)
{
    StorePlace place;
    FileError failure;
    if (!findStorePlace(path, place, &failure)) {
        // A folder of the path itself that cannot be had is a write's failure.
        if (failure.kind == Kind::Open)
            failure.kind = Kind::Write;
    } else if (place.exists && !S_ISREG(place.entry.st_mode)) {
        failure = {Kind::NotRegular, 0, 0, {}};
    } else if (const int refused = place.exists ? writeRefused(place.folder.get(), place.name, place.entry) : 0) {
        failure = {Kind::Write, refused, 0, place.path == path ? std::string() : place.path};
    } else if (::faccessat(place.folder.get(), ".", W_OK | X_OK, AT_EACCESS) != 0) {
        failure = {Kind::Write, errno, 0, place.folderPath};
    } else {
        return true;
    }
    if (why)
        *why = failure;
    return false;
}

ReplacingFile::ReplacingFile(std::string path, LinkPolicy links)
{
    struct stat replaced {};
    bool exists = false;
    std::string target; // the file replaced, as text, when it is not the path given
    if (links == LinkPolicy::WriteThrough) {
        StorePlace place;
        FileError why;
        if (!findStorePlace(path, place, &why)) {
            if (why.kind == Kind::Open)
                why.kind = Kind::Write;
            refuse(why);
            return;
        }
        if (place.exists && !S_ISREG(place.entry.st_mode)) {
            refuse({Kind::NotRegular, 0, 0, {}});
            return;
        }
        folder_ = std::move(place.folder);
        folderPath_ = std::move(place.folderPath);
        name_ = std::move(place.name);
        exists = place.exists;
        replaced = place.entry;
        if (place.path != path)
            target = std::move(place.path);
    } else {
        // The folder as the path names it; a link at the file itself is replaced.
        const std::size_t slash = path.rfind('/');
        folderPath_ = slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
        name_ = slash == std::string::npos ? path : path.substr(slash + 1);
        folder_ = UniqueFd(::open(folderPath_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!folder_) {
            fail();
            return;
        }
        exists = ::fstatat(folder_.get(), name_.c_str(), &replaced, AT_SYMLINK_NOFOLLOW) == 0;
        // A device or a named pipe at the path is not replaced by a file (root
        // may rename over /dev/full): the write is refused. A folder there makes
        // the rename fail with its own reason.
        if (exists && !S_ISREG(replaced.st_mode) && !S_ISLNK(replaced.st_mode) && !S_ISDIR(replaced.st_mode)) {
            refuse({Kind::NotRegular, EOPNOTSUPP, 0, {}});
            return;
        }
        exists = exists && S_ISREG(replaced.st_mode);
    }
    if (const int refused = exists ? writeRefused(folder_.get(), name_, replaced) : 0) {
        refuse({Kind::Write, refused, 0, target});
        return;
    }
    removeLeftovers(folder_.get(), name_);

    int error = EEXIST;
    for (int attempt = 0; attempt < kMaxAttempts && fd_ < 0; ++attempt) {
        const std::string name = temporaryName(name_, attempt);
        // Always a new file: a link or a file already at the name is neither
        // followed nor truncated.
        UniqueFd fd(::openat(folder_.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!fd) {
            if (errno == EEXIST)
                continue;
            error = errno;
            break;
        }
        if (afterMake)
            afterMake(inFolder(folderPath_, name));
        // Locked until it is renamed or removed. A writer cleaning up that
        // took it before the lock removes it: then the next name. Where the
        // file system has no locks, no one can take it either.
        if (lockWithoutWaiting(fd.get()) ? !stillAtName(folder_.get(), name, fd.get()) : errno == EWOULDBLOCK)
            continue;
        fd_ = fd.release();
        temp_ = name;
    }
    if (fd_ < 0) {
        refuse({Kind::Write, error, 0, folderPath_});
        return;
    }
    // A regular file being replaced passes on its permissions (and, where the
    // process may give them, its owner and group: root writing a user's file
    // through the user's link leaves it the user's); a link is not looked through.
    if (exists) {
        if (::fchown(fd_, replaced.st_uid, replaced.st_gid) != 0 && errno != EPERM)
            fail();
        if (::fchmod(fd_, replaced.st_mode & 07777) != 0 && errno != EPERM)
            fail();
    }
}

ReplacingFile::~ReplacingFile()
{
    // Removed while still locked, so no one takes it for a killed writer's.
    if (!temp_.empty())
        ::unlinkat(folder_.get(), temp_.c_str(), 0);
    if (fd_ >= 0)
        ::close(fd_);
}

void ReplacingFile::SetTemporaryNamesForTests(std::string (*name)(const std::string& base, int attempt))
{
    temporaryNames = name;
}

void ReplacingFile::SetAfterMakeForTests(void (*hook)(const std::string& temporary)) { afterMake = hook; }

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
    // A second descriptor keeps the lock past the close, which may still
    // report a failed write, until the file has its name.
    const UniqueFd held(::fcntl(fd_, F_DUPFD_CLOEXEC, 0));
    const int closed = ::close(fd_);
    fd_ = -1;
    if (done && closed != 0)
        done = fail();
    if (done && ::renameat(folder_.get(), temp_.c_str(), folder_.get(), name_.c_str()) != 0)
        done = fail();
    if (!done)
        ::unlinkat(folder_.get(), temp_.c_str(), 0);
    temp_.clear();
    return done;
}

} // namespace platform
