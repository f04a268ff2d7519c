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
// A file is settled when its ctime lay at least one tick before a time the
// file system itself gave before the read: any later change is stamped in a
// later tick. Our own clock cannot tell that: a file server's clock may run
// an hour behind or ahead of ours, ours may have been stepped back since the
// file was stamped, and a ctime may lie ahead of every clock. So the cache
// asks the file system: it makes a file in the file's folder that leaves no
// name behind (a probe) and takes the ctime the file system gave it, as
// version-control tools judge a racy file by the time of a file they wrote.
// A probe is made only for a file that is not settled, and only once our
// clock has run far enough since the last one of its folder for the file
// system's clock to have passed the file's tick (the two run at one rate,
// wherever they stand); a probe stands until our clock steps back. Where
// no probe can be made (a folder this user may only read, a probe on
// another device than the file), the file never settles: its bytes are
// read and compared at every look-up, and a failed probe is tried again
// after a second.
//
// The tick is told by the file's times: both in whole seconds (ext2 and ext3
// with small inodes, FAT's two seconds, many network file systems) count as
// 2 s; otherwise the largest power of ten of nanoseconds that divides both
// (exFAT's 10 ms, NTFS's 100 ns).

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
    // The file system and our clock as the cache sees them; real() is the
    // system's. A test gives its own to hold the clocks and the files.
    struct System {
        std::function<timespec()> now; // our clock
        std::function<int(const std::string& path, FileError* why)> open;
        std::function<bool(int fd, struct stat& st)> stat;
        std::function<bool(int fd, std::string& bytes, std::size_t maxBytes, FileError* why)> read;
        std::function<void(int fd)> close;
        // The status the file system gives a file made in the folder at
        // this moment, which leaves nothing there; false when none can be made.
        std::function<bool(const std::string& folder, struct stat& st)> probe;

        // unnamedFiles false: as on a file system that cannot make a file
        // without a name (no O_TMPFILE), where a probe is a named file removed at once.
        static System real(bool unnamedFiles = true);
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
        bool settled = false;
        std::uint64_t used = 0;
    };
    // The last probe made in a folder.
    struct Probe {
        std::string folder;
        bool made = false;
        dev_t dev = 0;
        timespec fileSystemTime{}; // the ctime the probe was given
        timespec ours{};           // our clock when it was made
        std::uint64_t used = 0;
    };

    static Identity identityOf(const struct stat& st);
    static long long tickNs(const Identity& id);
    // A time the file system's clock has reached, for a file of that
    // identity and tick in the folder; false when none is known.
    bool fileSystemTime(const System& sys, const std::string& folder, const Identity& id, long long tick,
                        timespec& time);
    Entry* find(const std::string& path);

    Parse parse_;
    std::shared_ptr<const System> system_;
    std::size_t capacity_;
    std::mutex mutex_;
    std::vector<Entry> entries_;
    std::vector<Probe> probes_;
    std::uint64_t uses_ = 0;
};

} // namespace platform
