#include "platform/ProfileCache.h"

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <unistd.h>

namespace platform {

namespace {

constexpr long kNsPerSecond = 1000000000;

bool before(const timespec& a, const timespec& b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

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

bool sameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

ProfileCache::System ProfileCache::System::real()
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
    return s;
}

bool ProfileCache::Identity::operator==(const Identity& o) const
{
    return dev == o.dev && ino == o.ino && size == o.size && sameTime(mtime, o.mtime) && sameTime(ctime, o.ctime);
}

ProfileCache::Identity ProfileCache::identityOf(const struct stat& st)
{
    return Identity{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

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
    system_ = std::make_shared<const System>(std::move(system));
    entries_.clear();
}

ProfileCache::System ProfileCache::system() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return *system_;
}

ProfileCache::Entry* ProfileCache::find(const std::string& path)
{
    for (Entry& e : entries_)
        if (e.path == path)
            return &e;
    return nullptr;
}

ProfileCache::File ProfileCache::load(const std::string& path)
{
    std::shared_ptr<const System> sys;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        sys = system_;
    }
    // Taken before the file is looked at: a change after it is stamped in
    // this tick or a later one.
    const timespec start = sys->now();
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
            if (e->settled && e->identity == id) {
                sys->close(fd);
                return {e->parsed, {}, e->hash};
            }
            known = *e;
        }
    }

    std::string bytes;
    const bool read = sys->read(fd, bytes, kMaxTextFileBytes, &out.why);
    sys->close(fd);
    if (!read)
        return out;
    Entry entry;
    entry.path = path;
    entry.identity = id;
    entry.hash = std::hash<std::string_view>{}(bytes);
    const bool sameFile = known.parsed && known.identity == id;
    entry.parsed = known.parsed && known.hash == entry.hash ? known.parsed : parse_(std::move(bytes));
    entry.since = sameFile ? known.since : sys->now();
    const long long tick = tickNs(id);
    entry.settled = !before(start, plus(id.ctime, tick)) || (sameFile && !before(start, plus(entry.since, tick)));
    out.parsed = entry.parsed;
    out.bytesHash = entry.hash;

    std::lock_guard<std::mutex> lock(mutex_);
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
