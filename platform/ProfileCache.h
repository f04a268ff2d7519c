#pragma once
// The parsed files of the profile functions, each kept while the file stays
// as it was read, so a look-up costs a few system calls and no read.
//
// A look-up opens the path as a store is opened (every link on the way
// judged, platform/FileRead.h) and asks the descriptor who the file is:
// device, inode, size, and the times of the last write (mtime) and of the
// last change (ctime) to the nanosecond. Another file there, or the same
// file changed, gives other values, with one gap: a change in the same tick
// of the file system's clock as the one before keeps the times, and a
// writer may put the mtime back (cp -p, rsync -t, touch -d). So the kept
// parse is given without a read only while the file is settled: a change
// after the read would have to carry another ctime, which no writer can set.
// Until then each look-up reads the bytes, and parses them again only when
// they differ from the bytes parsed.
//
// A file is settled when a read of it found its ctime at least one tick of
// the file system's clock before the moment (the clock the kernel stamps
// files with) the read began: any later change is stamped in a later tick.
// The tick is told by the file's times: both in whole seconds (ext2 and ext3
// with small inodes, FAT's two seconds, many network file systems) count as
// 2 s; otherwise the largest power of ten of nanoseconds that divides both
// (exFAT's 10 ms, NTFS's 100 ns). A ctime that lies ahead of the clock (a
// server's clock, or ours stepped back) proves nothing by itself: such a
// file is settled by a read a tick of our clock after the first look-up that
// found it with the same identity, since a change after that read would be
// stamped at least a tick after the ctime that look-up saw (a file system's
// clock runs as fast as ours, wherever it stands).

#include "platform/FileRead.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace platform {

class ProfileCache {
public:
    // The file system and the clock as the cache sees them; real() is the
    // system's. A test gives its own to hold the clock and the files.
    struct System {
        std::function<timespec()> now; // the clock files are stamped with
        std::function<int(const std::string& path, FileError* why)> open;
        std::function<bool(int fd, struct stat& st)> stat;
        std::function<bool(int fd, std::string& bytes, std::size_t maxBytes, FileError* why)> read;
        std::function<void(int fd)> close;

        static System real();
    };

    // What the owner makes of a file's bytes; the cache keeps it.
    using Parsed = std::shared_ptr<const void>;
    using Parse = std::function<Parsed(std::string&& bytes)>;

    // What a look-up found: the parse of the file's bytes, or no parse with
    // the reason (why.missing(): nothing is at the path).
    struct File {
        Parsed parsed;
        FileError why;
        // A fingerprint of the bytes parsed (0 without a parse): equal for
        // the same bytes.
        std::uint64_t bytesHash = 0;
        bool operator==(const File& o) const
        {
            return (parsed != nullptr) == (o.parsed != nullptr) && bytesHash == o.bytesHash
                   && why.kind == o.why.kind && why.error == o.why.error;
        }
    };

    // Keeps the parses of the files used last, at most `files` of them.
    explicit ProfileCache(Parse parse, System system = System::real(), std::size_t files = 6);

    File load(const std::string& path);

    // Replaces the file system and the clock; the files kept are dropped.
    void setSystem(System system);
    System system() const;

private:
    struct Identity {
        dev_t dev = 0;
        ino_t ino = 0;
        off_t size = 0;
        timespec mtime{};
        timespec ctime{};
        bool operator==(const Identity& o) const;
    };
    struct Entry {
        std::string path;
        Identity identity;
        std::uint64_t hash = 0;
        Parsed parsed;
        timespec since{}; // our clock after the first look-up that found the file with this identity
        bool settled = false;
        std::uint64_t used = 0;
    };

    static Identity identityOf(const struct stat& st);
    static long long tickNs(const Identity& id);
    Entry* find(const std::string& path);

    Parse parse_;
    std::shared_ptr<const System> system_;
    std::size_t capacity_;
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    std::uint64_t uses_ = 0;
};

} // namespace platform
