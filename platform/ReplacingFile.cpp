#include "platform/ReplacingFile.h"

#include "platform/SideFileName.h"
#include "platform/StoreLock.h"

#include <atomic>
#include <cerrno>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <csignal>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

// The files of writes under way (and the folders of this run) that a signal
// ending the program removes: slots a handler reads without a lock. State 0
// free, 1 being filled or emptied, 2 a live file, 3 a live folder.
constexpr int kLiveSlots = 64;
struct LiveFile {
    std::atomic<int> state{0};
    int folder = -1;
    char name[256] = {};
};

} // namespace platform

// One list for the whole process, whichever library writes: every executable
// exports this copy's by its name (platform/CMakeLists.txt), the shared
// libraries that link this library keep theirs hidden and use the program's.
extern "C" __attribute__((visibility("default"))) platform::LiveFile tarnvik_live_files[platform::kLiveSlots];
platform::LiveFile tarnvik_live_files[platform::kLiveSlots];

namespace platform {

namespace {

using Kind = FileError::Kind;

constexpr int kMaxAttempts = 16;

std::string (*temporaryNames)(const std::string& base, int attempt) = nullptr;
void (*afterMake)(const std::string& temporary) = nullptr;

int (*ownerCall)(int, uid_t, gid_t) = ::fchown;
int (*modeCall)(int, mode_t) = ::fchmod;

// The errno of an owner or mode that the process may not give or the file
// system cannot keep (no such call, or one it does not support).
bool cannotKeep(int error)
{
    return error == EPERM || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP || error == EINVAL;
}

std::atomic<LiveFile*> processList{nullptr};

// The program's list, whichever copy of this library asks; this copy's own
// where the program exports none.
LiveFile* liveFiles()
{
    LiveFile* list = processList.load();
    if (!list) {
        void* exported = ::dlsym(RTLD_DEFAULT, "tarnvik_live_files");
        list = exported ? static_cast<LiveFile*>(exported) : tarnvik_live_files;
        processList.store(list);
    }
    return list;
}

constexpr int kLiveFile = 2;
constexpr int kLiveFolder = 3;

// Removes the folder with what is in it, folders in it to the depth given,
// from a signal handler: only calls that are safe there, no link followed.
// Files that a thread still makes meanwhile are taken by a pass more.
void removeFolderTree(int parent, const char* name, int depth)
{
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    for (int pass = 0; pass < 8; ++pass) {
        alignas(dirent64) char entries[2048];
        ::lseek(fd, 0, SEEK_SET);
        for (ssize_t n; (n = ::getdents64(fd, entries, sizeof entries)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
                at += entry->d_reclen;
                const char* inner = entry->d_name;
                if (inner[0] == '.' && (inner[1] == '\0' || (inner[1] == '.' && inner[2] == '\0')))
                    continue;
                if (::unlinkat(fd, inner, 0) != 0 && errno == EISDIR && depth > 0)
                    removeFolderTree(fd, inner, depth - 1);
            }
        }
        if (::unlinkat(parent, name, AT_REMOVEDIR) == 0 || errno != ENOTEMPTY)
            break;
    }
    ::close(fd);
}

void removeLiveFiles(int signal)
{
    // The list was found before the handler was installed.
    LiveFile* const list = processList.load();
    for (int slot = 0; slot < kLiveSlots; ++slot) {
        const int state = list[slot].state.load();
        if (state == kLiveFile)
            ::unlinkat(list[slot].folder, list[slot].name, 0);
        else if (state == kLiveFolder)
            removeFolderTree(list[slot].folder, list[slot].name, 4);
    }
    // Ended as the signal ends a program that has no handler.
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    ::sigemptyset(&plain.sa_mask);
    ::sigaction(signal, &plain, nullptr);
    ::raise(signal);
}

// The most a temporary name adds to its prefix: the process, a count and a
// random number, each in decimal, with two dashes.
constexpr std::size_t kTemporaryTail = 10 + 1 + 10 + 1 + 8;

// ".<name>.tmp", shortened where a name of limit bytes could not hold it
// with its tail; the sweep of leftovers finds the files by it.
std::string temporaryPrefix(const std::string& base, std::size_t limit)
{
    return sideFileName(base, ".tmp", kTemporaryTail, limit);
}

std::string temporaryName(const std::string& base, int attempt, std::size_t limit)
{
    if (temporaryNames)
        return temporaryNames(base, attempt);
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    return temporaryPrefix(base, limit) + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-"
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

// Another user's file in a folder that lets only a file's owner (or the
// folder's, or root) rename over it: the sticky bit of a folder all users write.
bool ownerOnlyReplaces(int folder, const struct stat& st)
{
    const uid_t self = ::geteuid();
    struct stat held {};
    return self != 0 && st.st_uid != self && ::fstat(folder, &held) == 0 && (held.st_mode & S_ISVTX) != 0
           && held.st_uid != self;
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
    const std::string prefix = temporaryPrefix(base, fileNameLimit(folder));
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

namespace {

int rememberLive(int folder, const std::string& name, int kind)
{
    if (name.size() >= sizeof(LiveFile::name))
        return -1;
    LiveFile* const list = liveFiles();
    for (int slot = 0; slot < kLiveSlots; ++slot) {
        int free = 0;
        LiveFile& file = list[slot];
        if (!file.state.compare_exchange_strong(free, 1))
            continue;
        file.folder = folder;
        name.copy(file.name, name.size());
        file.name[name.size()] = '\0';
        file.state.store(kind);
        return slot;
    }
    return -1;
}

} // namespace

int rememberLiveFile(int folder, const std::string& name) { return rememberLive(folder, name, kLiveFile); }

int rememberLiveFolder(int parent, const std::string& name) { return rememberLive(parent, name, kLiveFolder); }

void forgetLiveFile(int slot)
{
    if (slot >= 0 && slot < kLiveSlots)
        liveFiles()[slot].state.store(0);
}

bool tidiesUpOnSignal(int signal)
{
    struct sigaction now {};
    return ::sigaction(signal, nullptr, &now) == 0 && (now.sa_flags & SA_SIGINFO) == 0
           && now.sa_handler == removeLiveFiles;
}

void removeWriteFilesOnSignals()
{
    liveFiles();
    // Every signal whose default ends the program, with a core or without.
    sigset_t ending;
    ::sigemptyset(&ending);
    for (int signal = 1; signal < NSIG; ++signal) {
        switch (signal) {
        case SIGKILL:
        case SIGSTOP:
        case SIGCHLD:
        case SIGCONT:
        case SIGTSTP:
        case SIGTTIN:
        case SIGTTOU:
        case SIGURG:
        case SIGWINCH:
            break;
        default:
            ::sigaddset(&ending, signal);
        }
    }
    struct sigaction action {};
    action.sa_handler = removeLiveFiles;
    ::sigfillset(&action.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal) {
        // A signal the starter set aside (SIGHUP under nohup, SIGINT for a
        // script's background job) stays aside, and one that already has a
        // handler keeps it: only a signal that would end the program tidies
        // up first. (The system's own signals cannot be asked.)
        struct sigaction started {};
        if (::sigismember(&ending, signal) != 1 || ::sigaction(signal, nullptr, &started) != 0
            || (started.sa_flags & SA_SIGINFO) != 0 || started.sa_handler != SIG_DFL)
            continue;
        ::sigaction(signal, &action, nullptr);
    }
}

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
    } else if (place.exists && ownerOnlyReplaces(place.folder.get(), place.entry)) {
        failure = {Kind::Owner, EPERM, 0, place.folderPath};
    } else if (::faccessat(place.folder.get(), ".", W_OK | X_OK, AT_EACCESS) != 0) {
        failure = {Kind::Write, errno, 0, place.folderPath};
    } else if (lockFileUsable(place, &failure)) {
        return true;
    }
    if (why)
        *why = failure;
    return false;
}

ReplacingFile::ReplacingFile(const std::string& path)
{
    StorePlace place;
    FileError why;
    if (!findStorePlace(path, place, &why)) {
        // A folder of the path itself that cannot be had is a write's failure.
        if (why.kind == Kind::Open)
            why.kind = Kind::Write;
        refuse(why);
        return;
    }
    writeThrough(std::move(place), path);
}

ReplacingFile::ReplacingFile(const StorePlace& place, const std::string& path)
{
    StorePlace copy;
    copy.folder = UniqueFd(::fcntl(place.folder.get(), F_DUPFD_CLOEXEC, 0));
    if (!copy.folder) {
        fail();
        return;
    }
    copy.folderPath = place.folderPath;
    copy.name = place.name;
    copy.path = place.path;
    copy.exists = place.exists;
    copy.entry = place.entry;
    writeThrough(std::move(copy), path);
}

void ReplacingFile::writeThrough(StorePlace place, const std::string& path)
{
    if (place.exists && !S_ISREG(place.entry.st_mode)) {
        refuse({Kind::NotRegular, 0, 0, {}});
        return;
    }
    folder_ = std::move(place.folder);
    folderPath_ = std::move(place.folderPath);
    name_ = std::move(place.name);
    begin(place.exists, place.entry, place.path != path ? place.path : std::string());
}

// Makes the temporary file in folder_ for the file name_ (exists: the regular
// file replaced; target: that file as text when it is not the path given).
void ReplacingFile::begin(bool exists, const struct stat& replaced, const std::string& target)
{
    if (const int refused = exists ? writeRefused(folder_.get(), name_, replaced) : 0) {
        refuse({Kind::Write, refused, 0, target});
        return;
    }
    if (exists && ownerOnlyReplaces(folder_.get(), replaced)) {
        refuse({Kind::Owner, EPERM, 0, folderPath_});
        return;
    }
    removeLeftovers(folder_.get(), name_);

    // No one else may read what goes into a file that replaces a private one:
    // owner only until it has the replaced file's mode and owner. A new file
    // has what the umask gives.
    const mode_t made = exists ? (replaced.st_mode & 0600) : 0666;
    int error = EEXIST;
    const std::size_t limit = fileNameLimit(folder_.get());
    for (int attempt = 0; attempt < kMaxAttempts && fd_ < 0; ++attempt) {
        const std::string name = temporaryName(name_, attempt, limit);
        // On the list before it is made: a signal that comes in between
        // leaves nothing either.
        const int live = rememberLiveFile(folder_.get(), name);
        // Always a new file: a link or a file already at the name is neither
        // followed nor truncated.
        UniqueFd fd(::openat(folder_.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, made));
        if (!fd) {
            const int failed = errno;
            forgetLiveFile(live);
            if (failed == EEXIST)
                continue;
            error = failed;
            break;
        }
        if (afterMake)
            afterMake(inFolder(folderPath_, name));
        // Locked until it is renamed or removed. A writer cleaning up that
        // took it before the lock removes it: then the next name. Where the
        // file system has no locks, no one can take it either.
        if (lockWithoutWaiting(fd.get()) ? !stillAtName(folder_.get(), name, fd.get()) : errno == EWOULDBLOCK) {
            forgetLiveFile(live);
            continue;
        }
        fd_ = fd.release();
        temp_ = name;
        live_ = live;
    }
    if (fd_ < 0) {
        refuse({Kind::Write, error, 0, folderPath_});
        return;
    }
    // A regular file being replaced passes on its permissions (and, where the
    // process may give them, its owner and group: root writing a user's file
    // through the user's link leaves it the user's); a link is not looked
    // through. An owner or mode the process may not give, or the file system
    // cannot keep, leaves the file as it was made.
    if (exists) {
        if (ownerCall(fd_, replaced.st_uid, replaced.st_gid) != 0 && !cannotKeep(errno))
            fail();
        if (modeCall(fd_, replaced.st_mode & 07777) != 0 && !cannotKeep(errno))
            fail();
    }
}

ReplacingFile::~ReplacingFile()
{
    // Removed while still locked, so no one takes it for a killed writer's.
    if (!temp_.empty())
        ::unlinkat(folder_.get(), temp_.c_str(), 0);
    forgetLiveFile(live_);
    if (fd_ >= 0)
        ::close(fd_);
}

void ReplacingFile::SetTemporaryNamesForTests(std::string (*name)(const std::string& base, int attempt))
{
    temporaryNames = name;
}

void ReplacingFile::SetAfterMakeForTests(void (*hook)(const std::string& temporary)) { afterMake = hook; }

void ReplacingFile::SetOwnerCallsForTests(int (*chown)(int fd, uid_t owner, gid_t group), int (*chmod)(int fd, mode_t mode))
{
    ownerCall = chown ? chown : ::fchown;
    modeCall = chmod ? chmod : ::fchmod;
}

void ReplacingFile::refuse(const FileError& why)
{
    if (error_ != 0)
        return;
    failure_ = why;
    // Each refusal has an error number, so ok() tells it; NotRegular and Link have their own.
    error_ = why.kind == Kind::NotRegular ? kNotRegularFileError
             : why.kind == Kind::Link     ? kLinkRefusedError
             : why.error != 0             ? why.error
                                          : EINVAL;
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
    forgetLiveFile(live_);
    live_ = -1;
    return done;
}

} // namespace platform
