#include "platform/StoreLock.h"

#include "platform/FileRead.h"
#include "platform/ReplacingFile.h"
#include "platform/SideFileName.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <optional>
#include <fcntl.h>
#include <pthread.h>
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

// How often the windows repaint while a writer waits.
constexpr auto kPumpEvery = std::chrono::milliseconds(50);

// How often a program that takes no lock changed the store before a write gives up.
constexpr int kWriteAttempts = 4;

int (*lockCall)(int, int) = ::flock;

std::function<void()> waitPump;
std::atomic<std::thread::id> pumpThread;
thread_local bool pumping = false;
thread_local int actionDepth = 0;
thread_local bool actionBusy = false;

std::string inFolder(const std::string& folder, const std::string& name)
{
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string lockName(const StorePlace& place)
{
    return sideFileName(place.name, ".lock", 0, fileNameLimit(place.folder.get()));
}

bool sameFile(int folder, const std::string& name, int fd)
{
    struct stat opened {}, named {};
    return ::fstat(fd, &opened) == 0 && ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0
           && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Opens the lock file at its name in the folder as it is, never following a
// link there: for writing where this user may (a file system that locks only
// such descriptors, NFS, then locks it), else for reading. Made new with mode
// when create is set and nothing is there. An empty descriptor with why's
// kind None: nothing is there and none was made.
UniqueFd openLockFile(const StorePlace& place, const std::string& name, bool create, mode_t mode, FileError& why)
{
    const int folder = place.folder.get();
    const std::string shown = inFolder(place.folderPath, name);
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const auto refuse = [&](Kind kind, int error, std::string target) {
        why = {kind, error, 0, std::move(target)};
        return UniqueFd();
    };
    for (;;) {
        struct stat st {};
        if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            // A link, a pipe or a device is never opened as a lock.
            if (!S_ISREG(st.st_mode))
                return refuse(Kind::Lock, kNotRegularFileError, shown);
            // Opened as it is: a lock file of another user in a folder of
            // shared files may be opened, not created again (protected_regular).
            UniqueFd fd(::openat(folder, name.c_str(), O_RDWR | kFlags));
            if (!fd && (errno == EACCES || errno == EPERM || errno == EROFS))
                fd = UniqueFd(::openat(folder, name.c_str(), O_RDONLY | kFlags));
            if (!fd && errno == ENOENT)
                continue; // its holder removed it meanwhile
            if (!fd)
                return refuse(Kind::Lock, errno == ELOOP ? kNotRegularFileError : errno, shown);
            if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
                return refuse(Kind::Lock, kNotRegularFileError, shown);
            return fd;
        }
        if (errno != ENOENT)
            return refuse(Kind::Lock, errno, shown);
        if (!create)
            return UniqueFd();
        UniqueFd fd(::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | kFlags, mode));
        if (!fd && errno == EEXIST)
            continue;
        if (!fd)
            return refuse(Kind::Write, errno, place.folderPath); // the folder takes no new file
        // The umask takes no right away that the store's other writers need.
        ::fchmod(fd.get(), mode);
        return fd;
    }
}

// The lock file's mode: read by every user, written by every user who may
// write its folder.
mode_t lockFileMode(int folder)
{
    struct stat st {};
    return 0644 | (::fstat(folder, &st) == 0 ? st.st_mode & 0022 : 0);
}

// The lock of fd taken now: 0, or the errno (EWOULDBLOCK: another holds it).
int lockNow(int fd)
{
    int result;
    do {
        result = lockCall(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

void wakeHandler(int) {}

// The signal that wakes a writer asleep in flock: a real-time signal still at
// its default or at the tidy-up that ends the program (none the program's
// starter set aside or another part of the program handles), given a handler
// that does nothing and no SA_RESTART, so the flock it falls into returns. 0
// when none is free.
int wakeSignal()
{
    static const int chosen = [] {
        for (int signal = SIGRTMAX; signal >= SIGRTMIN; --signal) {
            struct sigaction was {};
            if (::sigaction(signal, nullptr, &was) != 0 || (was.sa_flags & SA_SIGINFO) != 0
                || (was.sa_handler != SIG_DFL && !tidiesUpOnSignal(signal)))
                continue;
            struct sigaction wake {};
            wake.sa_handler = wakeHandler;
            ::sigemptyset(&wake.sa_mask);
            if (::sigaction(signal, &wake, nullptr) == 0)
                return signal;
        }
        return 0;
    }();
    return chosen;
}

// A timer of the calling thread that interrupts a flock it sleeps in every
// 50 ms (the first time at most first from now). The signal reaches the
// thread only inside that flock: it is blocked everywhere else, and one that
// came after the last flock is taken off before the thread's mask is as it was.
class WakeTimer {
public:
    explicit WakeTimer(Clock::duration first)
    {
        const int signal = wakeSignal();
        if (signal == 0)
            return;
        ::sigemptyset(&only_);
        ::sigaddset(&only_, signal);
        ::pthread_sigmask(SIG_BLOCK, &only_, &was_);
        blocked_ = was_;
        ::sigaddset(&blocked_, signal);
        sleeping_ = was_;
        ::sigdelset(&sleeping_, signal);
        masked_ = true;
        struct sigevent event {};
        event.sigev_notify = SIGEV_THREAD_ID;
        event.sigev_signo = signal;
        event._sigev_un._tid = ::gettid();
        if (::timer_create(CLOCK_MONOTONIC, &event, &timer_) != 0)
            return;
        const auto ns = [](Clock::duration d) {
            const long long n = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
            return timespec{static_cast<time_t>(n / 1000000000), static_cast<long>(n % 1000000000)};
        };
        struct itimerspec every {};
        every.it_interval = ns(kPumpEvery);
        every.it_value = ns(std::max(std::min(first, Clock::duration(kPumpEvery)), Clock::duration(std::chrono::milliseconds(1))));
        armed_ = ::timer_settime(timer_, 0, &every, nullptr) == 0;
        if (!armed_)
            ::timer_delete(timer_);
    }
    ~WakeTimer()
    {
        if (armed_)
            ::timer_delete(timer_);
        if (!masked_)
            return;
        const timespec none{};
        while (::sigtimedwait(&only_, nullptr, &none) > 0) {
        }
        ::pthread_sigmask(SIG_SETMASK, &was_, nullptr);
    }
    WakeTimer(const WakeTimer&) = delete;
    WakeTimer& operator=(const WakeTimer&) = delete;

    bool armed() const { return armed_; }
    // The lock of fd, waited for until the next tick: 0, or the errno (EINTR at the tick).
    int lock(int fd)
    {
        ::pthread_sigmask(SIG_SETMASK, &sleeping_, nullptr);
        const int result = lockCall(fd, LOCK_EX);
        const int error = errno;
        ::pthread_sigmask(SIG_SETMASK, &blocked_, nullptr);
        return result == 0 ? 0 : error;
    }

private:
    sigset_t only_ {}, was_ {}, blocked_ {}, sleeping_ {};
    timer_t timer_ {};
    bool masked_ = false;
    bool armed_ = false;
};

// The windows repaint, when this is their thread and no pump is under way.
void pumpWhileWaiting()
{
    if (pumping || !waitPump || pumpThread.load() != std::this_thread::get_id())
        return;
    pumping = true;
    struct Done {
        ~Done() { pumping = false; }
    } done;
    waitPump();
}

// Waits for the lock of fd until the deadline, asleep in flock so that it is
// this writer's the moment its holder lets it go; the windows repaint
// meanwhile. 0, or the errno (EWOULDBLOCK: still held at the deadline).
int waitForLock(int fd, Clock::time_point deadline)
{
    int got = lockNow(fd);
    if (got != EWOULDBLOCK || Clock::now() >= deadline)
        return got;
    WakeTimer timer(deadline - Clock::now());
    auto pumped = Clock::now();
    for (;;) {
        if (timer.armed()) {
            got = timer.lock(fd);
        } else {
            // No timer to be had: looked at again every 5 ms.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            got = lockNow(fd);
        }
        if (got != EINTR && got != EWOULDBLOCK)
            return got;
        const auto now = Clock::now();
        if (now >= deadline)
            return EWOULDBLOCK;
        if (now - pumped >= kPumpEvery - std::chrono::milliseconds(5)) {
            pumpWhileWaiting();
            pumped = now;
        }
    }
}

std::string queueName(const StorePlace& place)
{
    return sideFileName(place.name, ".queue", 0, fileNameLimit(place.folder.get()));
}

// A lock file taken: its descriptor, locked, and its slot in the list of
// files a signal removes.
struct HeldFile {
    UniqueFd fd;
    int live = -1;
};

// Takes the lock of the file name in place's folder, made there when missing,
// waiting until the deadline: held, or empty with why (Busy when another
// holds it still).
HeldFile takeLockFile(const StorePlace& place, const std::string& name, mode_t mode, Clock::time_point deadline,
                      FileError& why)
{
    const int folder = place.folder.get();
    for (;;) {
        UniqueFd fd = openLockFile(place, name, true, mode, why);
        if (!fd)
            return {};
        const int got = waitForLock(fd.get(), deadline);
        if (got == EWOULDBLOCK) {
            why = {Kind::Busy, 0, 0, inFolder(place.folderPath, name)};
            return {};
        }
        // A lock that cannot be had is said: a write without one would take no turn.
        if (got != 0) {
            why = {Kind::Lock, got, 0, inFolder(place.folderPath, name)};
            return {};
        }
        // The holder before removed it on its way out: take the file now there.
        if (!sameFile(folder, name, fd.get()))
            continue;
        HeldFile held;
        held.fd = std::move(fd);
        held.live = rememberLiveFile(folder, name);
        return held;
    }
}

// Removed while still held, so that a writer that opened it meanwhile finds
// it gone once it has the lock and takes the next one; nothing stays behind.
void letGo(const StorePlace& place, const std::string& name, UniqueFd& fd, int live)
{
    ::unlinkat(place.folder.get(), name.c_str(), 0);
    forgetLiveFile(live);
    fd = UniqueFd();
}

// Whether the lock file at name is free now: nothing there, or a file whose
// lock is had at once (and let go again; the file stays as it is).
bool lockFileFree(const StorePlace& place, const std::string& name)
{
    FileError ignored;
    const UniqueFd fd = openLockFile(place, name, false, 0, ignored);
    return !fd || lockNow(fd.get()) != EWOULDBLOCK;
}

} // namespace

void StoreLock::SetWaitForTests(int milliseconds) { waitMs = milliseconds; }

void StoreLock::SetWaitPump(std::function<void()> pump)
{
    waitPump = std::move(pump);
    pumpThread = std::this_thread::get_id();
}

namespace {
std::atomic<std::size_t> storeBound{0};
} // namespace

std::size_t maxStoreBytes()
{
    const std::size_t set = storeBound;
    return set ? set : kMaxTextFileBytes;
}

void SetMaxStoreBytesForTests(std::size_t bytes) { storeBound = bytes; }

void StoreLock::SetLockCallForTests(int (*lock)(int fd, int operation)) { lockCall = lock ? lock : ::flock; }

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

bool lockFileUsable(const StorePlace& place, FileError* why)
{
    for (const std::string& name : {queueName(place), lockName(place)}) {
        FileError failure;
        if (openLockFile(place, name, false, 0, failure) || failure.kind == Kind::None)
            continue;
        if (why)
            *why = failure;
        return false;
    }
    return true;
}

StoreLock::StoreLock(const std::string& path)
{
    if (!findStorePlace(path, place_, &failure_))
        return;
    walked_ = true;
    name_ = lockName(place_);
    const std::string shown = inFolder(place_.folderPath, name_);
    // A write from inside the pump would wait inside another's wait.
    if (pumping) {
        failure_ = {Kind::Busy, 0, 0, shown};
        return;
    }
    // An action waits once: after that, a store free at once is written, a
    // held one refused without a wait.
    const int wait = StoreAction::BusySeen() ? 0 : waitMs >= 0 ? waitMs.load() : kWaitMs;
    const auto deadline = Clock::now() + std::chrono::milliseconds(wait);
    const mode_t mode = lockFileMode(place_.folder.get());
    // In line first, then the lock: whoever holds the queue file is the one
    // writer that waits for the lock file, so a holder that comes back for
    // another turn queues behind it and the turns go round.
    HeldFile queue = takeLockFile(place_, queueName(place_), mode, deadline, failure_);
    // The line held past the wait: by a writer that waits for the lock file
    // (whose holder is the one in the way) or by another program that holds
    // the queue file itself, which is then the file to name.
    const bool queueInTheWay = failure_.kind == Kind::Busy && lockFileFree(place_, name_);
    if (queue.fd) {
        HeldFile lock = takeLockFile(place_, name_, mode, deadline, failure_);
        if (lock.fd) {
            lock_ = std::move(lock.fd);
            live_ = lock.live;
            held_ = true;
        }
        letGo(place_, queueName(place_), queue.fd, queue.live);
    }
    if (failure_.kind == Kind::Busy) {
        if (!queueInTheWay)
            failure_.target = shown;
        if (actionDepth > 0)
            actionBusy = true;
    }
}

StoreLock::~StoreLock()
{
    if (held_)
        letGo(place_, name_, lock_, live_);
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
    // New bytes the same as the old ones change nothing.
    auto writes = [](const StoreBytes& found, const StoreChange& made) {
        return made.write && !(found.exists && found.why.kind == Kind::None && made.bytes == found.bytes);
    };
    // What the change makes of the store as it stands, before its lock is
    // asked for: a change that writes nothing neither waits for a held lock
    // nor keeps other writers waiting. What it makes is kept for the store
    // as the lock finds it, where that is the same.
    std::optional<std::pair<StoreBytes, StoreChange>> looked;
    {
        StorePlace place;
        FileError ignored;
        if (findStorePlace(path, place, &ignored)) {
            StoreBytes found = readStoreAt(place, maxBytes);
            StoreChange made = change(found);
            if (!writes(found, made))
                return unchanged(made);
            looked.emplace(std::move(found), std::move(made));
        }
    }
    const auto changeOf = [&](const StoreBytes& found) {
        if (looked && looked->first == found)
            return looked->second;
        return change(found);
    };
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
            const StoreChange made = changeOf(found);
            if (!writes(found, made))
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
            const StoreChange made = changeOf(found);
            if (!writes(found, made))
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
