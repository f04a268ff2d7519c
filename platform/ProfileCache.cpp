/*
 * Keeps the parses of recently loaded files by path, and hands a kept parse out without a read
 * only when the file still stats the same and was marked settled. load copies the System pointer
 * under the mutex, opens and stats the file, and checks the entry. It then asks fileSystemTime,
 * which may probe the folder, for a file-system time taken before the read, reads and hashes the
 * bytes, and reuses the old parse when the hash matches. Entries and probes share one use counter
 * and are each capped at the same capacity, evicting the least used. The mutex is never held
 * across a system call or the parse.
 */
#include "platform/ProfileCache.h"

#include "platform/StoreLock.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace platform {

namespace {

constexpr long kNsPerSecond = 1000000000;

bool before(const timespec& a, const timespec& b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// Expects ns not negative and tv_nsec already below one second, so one carry suffices: 0.9 s plus
// 0.2 s gives tv_nsec 1.1e9, then 0.1 s with tv_sec one higher.
timespec plus(timespec t, long long ns)
{
    t.tv_sec += static_cast<time_t>(ns / kNsPerSecond);
    t.tv_nsec += static_cast<long>(ns % kNsPerSecond);
    if (t.tv_nsec >= kNsPerSecond) {
        t.tv_nsec -= kNsPerSecond;
        ++t.tv_sec;
    }
    return t;
}

// Whole seconds are added here; the nanoseconds go through the other overload, which does the
// carry.
timespec plus(timespec a, const timespec& b)
{
    a.tv_sec += b.tv_sec;
    return plus(a, static_cast<long long>(b.tv_nsec));
}

bool sameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// "a/b" gives "a", "/x" gives "/", "x" gives ".".
std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A file made in the folder for the time the file system stamps it with:
// one without a name where the file system can make it, else a named one
// removed at once (after the close: a network file system keeps an open
// file's name).
bool probeFolder(const std::string& folder, struct stat& st, bool unnamedFiles)
{
    int fd = unnamedFiles ? ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600) : -1;
    if (fd >= 0) {
        const bool ok = ::fstat(fd, &st) == 0;
        ::close(fd);
        return ok;
    }
    // These errors mean the folder cannot make an unnamed file, so a named one is tried; any other
    // failure, such as no write permission, ends the probe.
    if (unnamedFiles && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return false;
    std::string name = folder + "/.tarnvik-clock-XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fstat(fd, &st) == 0;
    ::close(fd);
    // A probe whose name could not be removed counts as failed.
    return ::unlink(name.c_str()) == 0 && ok;
}

} // namespace

ProfileCache::System ProfileCache::System::real(bool unnamedFiles)
{
    System s;
    s.now = [] {
        timespec t{};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &t);
        return t;
    };
    s.open = [](const std::string& path, FileError* why) { return openStoreFile(path, why); };
    s.stat = [](int fd, struct stat& st) { return ::fstat(fd, &st) == 0; };
    s.read = [](int fd, std::string& bytes, std::size_t maxBytes, FileError* why) {
        return readOpenFile(fd, bytes, maxBytes, why);
    };
    s.close = [](int fd) { ::close(fd); };
    s.probe = [unnamedFiles](const std::string& folder, struct stat& st) {
        return probeFolder(folder, st, unnamedFiles);
    };
    return s;
}

bool ProfileCache::Identity::operator==(const Identity& o) const
{
    // Any of the five values differing means another file or a changed one.
    return dev == o.dev && ino == o.ino && size == o.size && sameTime(mtime, o.mtime) && sameTime(ctime, o.ctime);
}

ProfileCache::Identity ProfileCache::identityOf(const struct stat& st)
{
    return Identity{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

// Both nanosecond parts zero counts as 2 s. Otherwise, with mtime 120000000 ns and ctime 340000000
// ns, the tick grows by tens while both stay divisible and stops at 10 ms; it never passes 100 ms.
long long ProfileCache::tickNs(const Identity& id)
{
    if (id.mtime.tv_nsec == 0 && id.ctime.tv_nsec == 0)
        return 2 * static_cast<long long>(kNsPerSecond);
    long long tick = 1;
    while (tick < kNsPerSecond / 10 && id.mtime.tv_nsec % (tick * 10) == 0 && id.ctime.tv_nsec % (tick * 10) == 0)
        tick *= 10;
    return tick;
}

ProfileCache::ProfileCache(Parse parse, System system, std::size_t files)
    : parse_(std::move(parse)), system_(std::make_shared<const System>(std::move(system))), capacity_(files)
{
}

void ProfileCache::setSystem(System system)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Probes are dropped with the entries, since their times belong to the old clocks.
    system_ = std::make_shared<const System>(std::move(system));
    entries_.clear();
    probes_.clear();
}

ProfileCache::Entry* ProfileCache::find(const std::string& path)
{
    for (Entry& e : entries_)
        if (e.path == path)
            return &e;
    return nullptr;
}

bool ProfileCache::fileSystemTime(const System& sys, const std::string& folder, const Identity& id, long long tick,
                                  timespec& time)
{
    const timespec now = sys.now();
    Probe last;
    bool known = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (Probe& p : probes_)
            if (p.folder == folder) {
                p.used = ++uses_;
                last = p;
                known = true;
            }
    }
    const timespec due = plus(id.ctime, tick); // the file system's clock past the file's tick
    bool again = true;
    // Without a known probe, or when our clock has stepped back before the last one, a new probe
    // is made.
    if (known && !before(now, last.ours)) {
        if (!last.made || last.dev != id.dev)
            again = !before(now, plus(last.ours, kNsPerSecond));
        else // a tick of ours since, and the file system's clock may have reached `due`, running as ours
             // does from somewhere in the probe's tick
            again = before(last.fileSystemTime, due) && !before(now, plus(last.ours, tick))
                    && before(plus(due, last.ours), plus(plus(last.fileSystemTime, tick), now));
    }
    if (again) {
        struct stat st {};
        // made is false when no probe function is given or it fails; the probe runs outside the
        // lock.
        last = Probe{folder, sys.probe && sys.probe(folder, st), st.st_dev, st.st_ctim, now, 0};
        std::lock_guard<std::mutex> lock(mutex_);
        auto slot = std::find_if(probes_.begin(), probes_.end(), [&](const Probe& p) { return p.folder == folder; });
        if (slot == probes_.end()) {
            if (probes_.size() >= capacity_ && !probes_.empty())
                probes_.erase(std::min_element(probes_.begin(), probes_.end(),
                                               [](const Probe& a, const Probe& b) { return a.used < b.used; }));
            slot = probes_.insert(probes_.end(), Probe{});
        }
        last.used = ++uses_;
        *slot = last;
    }
    if (!last.made || last.dev != id.dev)
        return false;
    time = last.fileSystemTime;
    return true;
}

ProfileCache::File ProfileCache::load(const std::string& path)
{
    std::shared_ptr<const System> sys;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The shared copy keeps this System alive through the load even if setSystem replaces it
        // meanwhile.
        sys = system_;
    }
    File out;
    const int fd = sys->open(path, &out.why);
    if (fd < 0)
        return out;
    struct stat st {};
    if (!sys->stat(fd, st)) {
        out.why = {FileError::Kind::Read, errno, 0, {}};
        sys->close(fd);
        return out;
    }
    const Identity id = identityOf(st);
    Entry known;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (Entry* e = find(path)) {
            e->used = ++uses_;
            // Only a settled entry with an equal identity skips the read; an unsettled one is
            // copied so its parse can be reused if the bytes match.
            if (e->settled && e->identity == id) {
                sys->close(fd);
                return {e->parsed, {}, e->hash};
            }
            known = *e;
        }
    }

    // Known before the read: a change after it is stamped at this time or later.
    const long long tick = tickNs(id);
    timespec fsNow{};
    const bool fsKnown = fileSystemTime(*sys, folderOf(path), id, tick, fsNow);
    std::string bytes;
    const bool read = sys->read(fd, bytes, maxStoreBytes(), &out.why);
    sys->close(fd);
    if (!read)
        return out;
    Entry entry;
    entry.path = path;
    entry.identity = id;
    entry.hash = std::hash<std::string_view>{}(bytes);
    // Parses again only without an earlier parse or when the bytes' hash differs.
    entry.parsed = known.parsed && known.hash == entry.hash ? known.parsed : parse_(std::move(bytes));
    // With ctime 100.000 s and a 10 ms tick, a file-system time of 100.010 s settles the file, and
    // 100.005 s does not.
    entry.settled = fsKnown && !before(fsNow, plus(id.ctime, tick));
    out.parsed = entry.parsed;
    out.bytesHash = entry.hash;

    std::lock_guard<std::mutex> lock(mutex_);
    // Looked up again, since another load may have added or evicted the entry while the lock was
    // released; erasing before emplace_back keeps slot valid.
    Entry* slot = find(path);
    if (!slot) {
        if (entries_.size() >= capacity_ && !entries_.empty())
            entries_.erase(std::min_element(entries_.begin(), entries_.end(),
                                            [](const Entry& a, const Entry& b) { return a.used < b.used; }));
        slot = &entries_.emplace_back();
    }
    entry.used = ++uses_;
    *slot = std::move(entry);
    return out;
}

} // namespace platform
