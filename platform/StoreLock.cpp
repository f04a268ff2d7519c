#include "platform/StoreLock.h"

#include "platform/FileRead.h"
#include "platform/ReplacingFile.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

using Kind = FileError::Kind;
using Clock = std::chrono::steady_clock;

// Long enough for any writer of a store (one read, one write, one flush),
// short enough that a user who waits is told.
constexpr int kWaitMs = 5000;
std::atomic<int> waitMs{-1};

// How often a program that takes no lock changed the store before a write gives up.
constexpr int kWriteAttempts = 4;

std::string inFolder(const std::string& folder, const std::string& name)
{
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool sameFile(int folder, const std::string& name, int fd)
{
    struct stat opened {}, named {};
    return ::fstat(fd, &opened) == 0 && ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0
           && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

} // namespace

void StoreLock::SetWaitForTests(int milliseconds) { waitMs = milliseconds; }

namespace {
std::atomic<std::size_t> storeBound{0};
} // namespace

std::size_t maxStoreBytes()
{
    const std::size_t set = storeBound;
    return set ? set : kMaxTextFileBytes;
}

void SetMaxStoreBytesForTests(std::size_t bytes) { storeBound = bytes; }

namespace {
std::function<void()> waitPump;
thread_local int actionDepth = 0;
thread_local bool actionBusy = false;
} // namespace

void StoreLock::SetWaitPump(std::function<void()> pump) { waitPump = std::move(pump); }

StoreAction::StoreAction()
{
    if (actionDepth++ == 0)
        actionBusy = false;
}

StoreAction::~StoreAction()
{
    if (--actionDepth == 0)
        actionBusy = false;
}

bool StoreAction::BusySeen() { return actionDepth > 0 && actionBusy; }

StoreLock::StoreLock(const std::string& path)
{
    if (!findStorePlace(path, place_, &failure_))
        return;
    walked_ = true;
    name_ = "." + place_.name + ".lock";
    const std::string shown = inFolder(place_.folderPath, name_);
    if (StoreAction::BusySeen()) {
        failure_ = {Kind::Busy, 0, 0, shown};
        return;
    }
    const int wait = waitMs >= 0 ? waitMs.load() : kWaitMs;
    const auto deadline = Clock::now() + std::chrono::milliseconds(wait);
    const int folder = place_.folder.get();
    for (;;) {
        // Opened as it is first: a lock file of another user in a folder of
        // shared files may be opened, not created again (protected_regular).
        UniqueFd fd(::openat(folder, name_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!fd && errno == ENOENT) {
            fd = UniqueFd(::openat(folder, name_.c_str(),
                                   O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644));
            if (!fd && errno == EEXIST)
                continue;
            // Every user of the store takes the lock: the umask takes no read right away.
            if (fd)
                ::fchmod(fd.get(), 0644);
        }
        if (!fd) {
            failure_ = {Kind::Write, errno, 0, errno == ELOOP ? shown : place_.folderPath};
            return;
        }
        struct stat st {};
        if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
            failure_ = {Kind::Busy, 0, 0, shown};
            return;
        }
        int locked;
        do {
            locked = ::flock(fd.get(), LOCK_EX | LOCK_NB);
        } while (locked != 0 && errno == EINTR);
        if (locked == 0) {
            // The holder before removed it on its way out: take the file now there.
            if (!sameFile(folder, name_, fd.get()))
                continue;
            fd_ = fd.release();
            held_ = locked_ = true;
            live_ = rememberLiveFile(folder, name_);
            return;
        }
        if (errno != EWOULDBLOCK) {
            // A file system without locks: no one can hold one there either.
            fd_ = fd.release();
            held_ = true;
            return;
        }
        if (Clock::now() >= deadline) {
            failure_ = {Kind::Busy, 0, 0, shown};
            if (actionDepth > 0)
                actionBusy = true;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

StoreLock::~StoreLock()
{
    // Removed while held, so a writer that opened it meanwhile finds it gone
    // once it has the lock and takes the next one.
    if (locked_)
        ::unlinkat(place_.folder.get(), name_.c_str(), 0);
    forgetLiveFile(live_);
    if (fd_ >= 0)
        ::close(fd_);
}

StoreBytes readStoreAt(StorePlace& place, std::size_t maxBytes)
{
    StoreBytes found;
    struct stat st {};
    if (::fstatat(place.folder.get(), place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        place.exists = false;
        if (errno != ENOENT)
            found.why = {Kind::Open, errno, 0, {}};
        return found;
    }
    place.exists = true;
    place.entry = st;
    found.exists = true;
    if (!S_ISREG(st.st_mode)) {
        found.why = {Kind::NotRegular, 0, 0, {}};
        return found;
    }
    // O_NOFOLLOW: a link put in the file's place since is not followed.
    const UniqueFd fd(
        ::openat(place.folder.get(), place.name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    if (!fd) {
        found.why = {Kind::Open, errno, 0, {}};
        return found;
    }
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        found.why = {Kind::NotRegular, 0, 0, {}};
        return found;
    }
    if (!readOpenFile(fd.get(), found.bytes, maxBytes, &found.why))
        found.bytes.clear();
    return found;
}

bool changeStore(const std::string& path, const std::function<StoreChange(const StoreBytes& found)>& change,
                 FileError* why, std::size_t maxBytes, const std::string& makeFolder)
{
    auto failed = [why](const FileError& failure) {
        if (why)
            *why = failure;
        return false;
    };
    auto unchanged = [&](const StoreChange& made) { return made.result || made.why.kind == Kind::None ? made.result : failed(made.why); };
    bool madeFolder = false;
    for (;;) {
        StoreLock lock(path);
        if (!lock.ok()) {
            // What the change makes of the store as it stands: nothing to
            // write needs no lock, and a store that cannot be read is told as such.
            FileError failure = lock.failure();
            StoreBytes found;
            if (lock.walked())
                found = readStoreAt(lock.place(), maxBytes);
            else if (!failure.missing())
                found = {true, {}, failure};
            const StoreChange made = change(found);
            if (!made.write)
                return unchanged(made);
            if (!lock.walked() && failure.missing() && !makeFolder.empty() && !madeFolder) {
                madeFolder = true;
                if (!makeStoreFolder(makeFolder, why))
                    return false;
                continue;
            }
            // A folder of the path that cannot be had is a write's failure.
            if (failure.kind == Kind::Open)
                failure.kind = Kind::Write;
            return failed(failure);
        }
        for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
            const StoreBytes found = readStoreAt(lock.place(), maxBytes);
            const StoreChange made = change(found);
            if (!made.write)
                return unchanged(made);
            ReplacingFile file(lock.place(), path);
            if (!file.write(made.bytes))
                return failed(file.failure());
            if (!(readStoreAt(lock.place(), maxBytes) == found))
                continue; // changed by a program that takes no lock: the new file is dropped unused
            if (!file.commit())
                return failed(file.failure());
            return made.result;
        }
        return failed({Kind::Write, EAGAIN, 0, {}});
    }
}

} // namespace platform
