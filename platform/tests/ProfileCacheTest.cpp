#include "platform/ProfileCache.h"
#include "platform/tests/TestTempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

using namespace platform;

namespace {

constexpr long long kMs = 1000000;
constexpr long long kS = 1000 * kMs;
constexpr long long kBase = 1700000000 * kS; // a whole second, and an even one
constexpr long long kYear = 365 * 24 * 3600 * kS;

timespec timeAt(long long ns)
{
    return timespec{static_cast<time_t>(ns / kS), static_cast<long>(ns % kS)};
}

// A file system and our clock in the test's hands. The file system stamps
// files (another program's changes, and the cache's probes) in its tick from
// a clock of its own: ours plus `ahead` (a server's, ahead or behind; a
// local file system's clock is ours, and steps back with it).
struct FakeFiles {
    struct Node {
        dev_t dev = 1;
        ino_t ino = 0;
        std::string bytes;
        timespec mtime{};
        timespec ctime{};
    };
    std::map<std::string, Node> nodes;
    std::map<std::string, std::string> links; // a path that is a link: the node it leads to
    std::map<int, std::string> open;
    long long clock = kBase; // ours, as the kernel's coarse clock gives it
    long long tick = 1;      // the file system's
    long long ahead = 0;     // the file system's clock ahead of ours
    bool stampsMtime = true;
    bool stampsCtime = true;
    bool probeFails = false; // a folder this user may only read
    dev_t probeDev = 1;      // the device the folder lies on
    int reads = 0;
    int probes = 0;
    ino_t nextIno = 100;

    timespec stamp() const { return timeAt((clock + ahead) / tick * tick); }

    void make(const std::string& name, const std::string& bytes, dev_t dev = 1, ino_t ino = 0)
    {
        nodes[name] = Node{dev, ino ? ino : nextIno++, bytes, stamp(), stamp()};
    }
    // Written in place, as an editor that truncates and writes does.
    void write(const std::string& name, const std::string& bytes)
    {
        Node& n = nodes.at(name);
        n.bytes = bytes;
        if (stampsMtime)
            n.mtime = stamp();
        if (stampsCtime)
            n.ctime = stamp();
    }
    // The write time set by hand (touch -d, cp -p, rsync -t): the kernel stamps the change.
    void setMtime(const std::string& name, timespec mtime)
    {
        Node& n = nodes.at(name);
        n.mtime = mtime;
        if (stampsCtime)
            n.ctime = stamp();
    }

    // Both times set by hand, as a disk editor or a clock stepped back leaves them.
    void setTimes(const std::string& name, timespec both)
    {
        Node& n = nodes.at(name);
        n.mtime = n.ctime = both;
    }

    ProfileCache::System system()
    {
        ProfileCache::System s;
        s.now = [this] { return timeAt(clock); };
        s.open = [this](const std::string& path, FileError* why) {
            const auto link = links.find(path);
            const std::string name = link != links.end() ? link->second : path;
            if (!nodes.count(name)) {
                *why = {FileError::Kind::Open, ENOENT, 0, {}};
                return -1;
            }
            const int fd = 3 + static_cast<int>(open.size());
            open[fd] = name;
            return fd;
        };
        s.stat = [this](int fd, struct stat& st) {
            const Node& n = nodes.at(open.at(fd));
            st = {};
            st.st_dev = n.dev;
            st.st_ino = n.ino;
            st.st_size = static_cast<off_t>(n.bytes.size());
            st.st_mtim = n.mtime;
            st.st_ctim = n.ctime;
            return true;
        };
        s.read = [this](int fd, std::string& bytes, std::size_t, FileError*) {
            ++reads;
            bytes = nodes.at(open.at(fd)).bytes;
            return true;
        };
        s.close = [this](int fd) { open.erase(fd); };
        s.probe = [this](const std::string&, struct stat& st) {
            ++probes;
            if (probeFails)
                return false;
            st = {};
            st.st_dev = probeDev;
            st.st_mtim = st.st_ctim = stamp();
            return true;
        };
        return s;
    }
};

// One look-up after another program's act: whether it reads the bytes,
// whether it parses them, and what it gives.
struct Step {
    long long clock;
    std::function<void(FakeFiles&)> change;
    bool reads;
    bool parses;
    const char* gives;
};

struct Case {
    const char* name;
    std::function<void(FakeFiles&)> setUp; // the file "store" made
    std::vector<Step> steps;
};

void writeK(FakeFiles& fs, const char* bytes)
{
    fs.write("store", bytes);
}

} // namespace

// Whether a look-up may give the kept parse without reading the file, over
// the pieces of the file's identity, the tick of its file system, and a
// file system's clock that is not ours. Every change below must be seen at
// the next look-up; a settled file costs no read.
TEST(ProfileCache, ReadsWhereTheTimesCannotProveTheFileUnchanged)
{
    const long long fine1 = kBase + 1000123; // times of a file system of nanoseconds
    const long long fine2 = kBase + 5000456;
    const long long fine3 = kBase + 9000789;
    const Case cases[] = {
        {"nanosecond times a tick older than the clock settle at the first read; cp -p puts the mtime back",
         [&](FakeFiles& fs) {
             fs.clock = fine1;
             fs.make("store", "K=1");
         },
         {{fine2, nullptr, true, true, "K=1"},
          {fine2, nullptr, false, false, "K=1"},
          {fine3,
           [](FakeFiles& fs) {
               const timespec mtime = fs.nodes.at("store").mtime;
               writeK(fs, "K=2");
               fs.setMtime("store", mtime);
           },
           true, true, "K=2"}}},
        {"nanosecond times in the clock's own tick: a change keeps them, the bytes tell",
         [&](FakeFiles& fs) {
             fs.clock = fine2;
             fs.make("store", "K=1");
         },
         {{fine2, nullptr, true, true, "K=1"},
          {fine2, nullptr, true, false, "K=1"},
          {fine2, [](FakeFiles& fs) { writeK(fs, "K=2"); }, true, true, "K=2"},
          {fine3, nullptr, true, false, "K=2"},
          {fine3, nullptr, false, false, "K=2"}}},
        {"whole seconds (ext2): a change in the same second",
         [](FakeFiles& fs) {
             fs.tick = kS;
             fs.clock = kBase + 200 * kMs;
             fs.make("store", "K=1");
         },
         {{kBase + 500 * kMs, nullptr, true, true, "K=1"},
          {kBase + 700 * kMs, [](FakeFiles& fs) { writeK(fs, "K=2"); }, true, true, "K=2"},
          {kBase + 2500 * kMs, nullptr, true, false, "K=2"},
          {kBase + 2500 * kMs, nullptr, false, false, "K=2"}}},
        {"FAT's two seconds: a change a second and a half later",
         [](FakeFiles& fs) {
             fs.tick = 2 * kS;
             fs.clock = kBase + 500 * kMs;
             fs.make("store", "K=1");
         },
         {{kBase + 1500 * kMs, nullptr, true, true, "K=1"},
          {kBase + 1800 * kMs, [](FakeFiles& fs) { writeK(fs, "K=2"); }, true, true, "K=2"}}},
        {"ten-millisecond times (exFAT)",
         [](FakeFiles& fs) {
             fs.tick = 10 * kMs;
             fs.clock = kBase + 13 * kMs;
             fs.make("store", "K=1");
         },
         {{kBase + 16 * kMs, nullptr, true, true, "K=1"},
          {kBase + 18 * kMs, [](FakeFiles& fs) { writeK(fs, "K=2"); }, true, true, "K=2"},
          {kBase + 27 * kMs, nullptr, true, false, "K=2"},
          {kBase + 27 * kMs, nullptr, false, false, "K=2"}}},
        {"an mtime a year ahead (touch -d) settles by the ctime",
         [&](FakeFiles& fs) {
             fs.clock = fine1;
             fs.make("store", "K=1");
             fs.setMtime("store", timeAt(fine1 + kYear));
         },
         {{fine2, nullptr, true, true, "K=1"},
          {fine2, nullptr, false, false, "K=1"},
          {fine3,
           [&](FakeFiles& fs) {
               writeK(fs, "K=2");
               fs.setMtime("store", timeAt(fine1 + kYear));
           },
           true, true, "K=2"}}},
        {"a ctime an hour ahead (a server's clock): the bytes tell until the identity held a tick of ours",
         [&](FakeFiles& fs) {
             fs.ahead = 3600 * kS;
             fs.clock = fine2;
             fs.make("store", "K=1");
         },
         {{fine2, nullptr, true, true, "K=1"},
          {fine2, nullptr, true, false, "K=1"},
          {fine2, [](FakeFiles& fs) { writeK(fs, "K=2"); }, true, true, "K=2"},
          {fine3, nullptr, true, false, "K=2"},
          {fine3, nullptr, false, false, "K=2"},
          {fine3, [](FakeFiles& fs) { writeK(fs, "K=3"); }, true, true, "K=3"}}},
        {"whole seconds an hour ahead: two seconds of ours before the file settles",
         [](FakeFiles& fs) {
             fs.tick = kS;
             fs.ahead = 3600 * kS;
             fs.clock = kBase + 100 * kMs;
             fs.make("store", "K=1");
         },
         {{kBase + 100 * kMs, nullptr, true, true, "K=1"},
          {kBase + 900 * kMs, [](FakeFiles& fs) { writeK(fs, "K=2"); }, true, true, "K=2"},
          {kBase + 950 * kMs, [](FakeFiles& fs) { writeK(fs, "K=3"); }, true, true, "K=3"},
          {kBase + 2200 * kMs, nullptr, true, false, "K=3"},
          {kBase + 2200 * kMs, nullptr, false, false, "K=3"}}},
        // The rows below need the file system's own clock: ours cannot tell them.
        {"whole seconds of a server's clock an hour behind ours: a change in the same second",
         [](FakeFiles& fs) {
             fs.tick = kS;
             fs.ahead = -3600 * kS;
             fs.clock = kBase + 200 * kMs;
             fs.make("store", "K=1");
         },
         {{kBase + 300 * kMs, nullptr, true, true, "K=1"},
          {kBase + 700 * kMs, [](FakeFiles& fs) { writeK(fs, "K=2"); }, true, true, "K=2"},
          {kBase + 3600 * kS, nullptr, true, false, "K=2"},
          {kBase + 3600 * kS, nullptr, false, false, "K=2"}}},
        {"FAT's two seconds on a server 3 s behind: a change in the same two seconds",
         [](FakeFiles& fs) {
             fs.tick = 2 * kS;
             fs.ahead = -3 * kS;
             fs.clock = kBase + 100 * kMs;
             fs.make("store", "K=1");
         },
         {{kBase + 300 * kMs, nullptr, true, true, "K=1"},
          {kBase + 900 * kMs, [](FakeFiles& fs) { writeK(fs, "K=2"); }, true, true, "K=2"},
          {kBase + 3000 * kMs, nullptr, true, false, "K=2"},
          {kBase + 3000 * kMs, nullptr, false, false, "K=2"}}},
        {"ten-millisecond times, our clock (and so the disk's) stepped back an hour after the write",
         [](FakeFiles& fs) {
             fs.tick = 10 * kMs;
             fs.clock = kBase + 13 * kMs;
             fs.make("store", "K=1");
         },
         {{kBase - 3600 * kS + 100 * kMs, nullptr, true, true, "K=1"},
          {kBase - 3600 * kS + 2600 * kMs, nullptr, true, false, "K=1"},
          {kBase + 15 * kMs, [](FakeFiles& fs) { writeK(fs, "K=2"); }, true, true, "K=2"},
          {kBase + 35 * kMs, nullptr, true, false, "K=2"},
          {kBase + 35 * kMs, nullptr, false, false, "K=2"}}},
        {"whole seconds, the times set 9 s ahead: read 2.5 s apart, then a change in that second",
         [](FakeFiles& fs) {
             fs.tick = kS;
             fs.clock = kBase + 200 * kMs;
             fs.make("store", "K=1");
             fs.setTimes("store", timeAt(kBase + 9 * kS));
         },
         {{kBase + 300 * kMs, nullptr, true, true, "K=1"},
          {kBase + 2800 * kMs, nullptr, true, false, "K=1"},
          {kBase + 9400 * kMs, [](FakeFiles& fs) { writeK(fs, "K=2"); }, true, true, "K=2"},
          {kBase + 11500 * kMs, nullptr, true, false, "K=2"},
          {kBase + 11500 * kMs, nullptr, false, false, "K=2"}}},
        {"a folder where no probe can be made (a server an hour behind): the bytes tell at every look-up",
         [](FakeFiles& fs) {
             fs.tick = kS;
             fs.ahead = -3600 * kS;
             fs.probeFails = true;
             fs.clock = kBase + 200 * kMs;
             fs.make("store", "K=1");
         },
         {{kBase + 300 * kMs, nullptr, true, true, "K=1"},
          {kBase + 700 * kMs, [](FakeFiles& fs) { writeK(fs, "K=2"); }, true, true, "K=2"},
          {kBase + 3600 * kS, nullptr, true, false, "K=2"},
          {kBase + 3600 * kS, nullptr, true, false, "K=2"}}},
        {"a probe that lands on another device than the file (a link to a file elsewhere)",
         [](FakeFiles& fs) {
             fs.tick = kS;
             fs.ahead = -3600 * kS;
             fs.probeDev = 2;
             fs.clock = kBase + 200 * kMs;
             fs.make("store", "K=1");
         },
         {{kBase + 300 * kMs, nullptr, true, true, "K=1"},
          {kBase + 700 * kMs, [](FakeFiles& fs) { writeK(fs, "K=2"); }, true, true, "K=2"},
          {kBase + 3600 * kS, nullptr, true, false, "K=2"}}},
        {"a link at the path swapped for one to a twin of the same size and times (tar x)",
         [&](FakeFiles& fs) {
             fs.clock = fine1;
             fs.make("a", "K=1");
             fs.make("b", "K=2");
             fs.links["store"] = "a";
         },
         {{fine2, nullptr, true, true, "K=1"},
          {fine2, nullptr, false, false, "K=1"},
          {fine3, [](FakeFiles& fs) { fs.links["store"] = "b"; }, true, true, "K=2"}}},
        {"a link swapped for one to a twin on another device with the same inode number",
         [&](FakeFiles& fs) {
             fs.clock = fine1;
             fs.make("a", "K=1", 1, 7);
             fs.make("b", "K=2", 2, 7);
             fs.links["store"] = "a";
         },
         {{fine2, nullptr, true, true, "K=1"},
          {fine2, nullptr, false, false, "K=1"},
          {fine3, [](FakeFiles& fs) { fs.links["store"] = "b"; }, true, true, "K=2"}}},
        {"a file system that keeps no times: a change of size",
         [&](FakeFiles& fs) {
             fs.clock = fine1;
             fs.make("store", "K=1");
             fs.stampsMtime = fs.stampsCtime = false;
         },
         {{fine2, nullptr, true, true, "K=1"},
          {fine2, nullptr, false, false, "K=1"},
          {fine3, [](FakeFiles& fs) { writeK(fs, "K=22"); }, true, true, "K=22"}}},
        {"a file system that keeps no ctime: the mtime moves",
         [&](FakeFiles& fs) {
             fs.clock = fine1;
             fs.make("store", "K=1");
             fs.stampsCtime = false;
         },
         {{fine2, nullptr, true, true, "K=1"},
          {fine2, nullptr, false, false, "K=1"},
          {fine3, [](FakeFiles& fs) { writeK(fs, "K=2"); }, true, true, "K=2"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFiles fs;
        c.setUp(fs);
        int parses = 0;
        ProfileCache cache(
            [&](std::string&& bytes) {
                ++parses;
                return std::make_shared<const std::string>(std::move(bytes));
            },
            fs.system());
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            SCOPED_TRACE("look-up " + std::to_string(i + 1));
            fs.clock = step.clock;
            if (step.change)
                step.change(fs);
            const int reads = fs.reads;
            const int parsed = parses;
            const ProfileCache::File file = cache.load("store");
            ASSERT_TRUE(file.parsed);
            EXPECT_EQ(*std::static_pointer_cast<const std::string>(file.parsed), step.gives);
            EXPECT_EQ(fs.reads - reads, step.reads ? 1 : 0);
            EXPECT_EQ(parses - parsed, step.parses ? 1 : 0);
        }
        EXPECT_TRUE(fs.open.empty()); // every descriptor closed
    }
}

// A file that is not there, or cannot be opened, gives no parse and the
// reason; one that comes back is read again.
TEST(ProfileCache, MissingAndUnopenableFilesGiveTheReason)
{
    FakeFiles fs;
    ProfileCache cache([](std::string&& bytes) { return std::make_shared<const std::string>(std::move(bytes)); },
                       fs.system());
    ProfileCache::File file = cache.load("store");
    EXPECT_FALSE(file.parsed);
    EXPECT_TRUE(file.why.missing());
    fs.make("store", "K=1");
    file = cache.load("store");
    ASSERT_TRUE(file.parsed);
    EXPECT_EQ(*std::static_pointer_cast<const std::string>(file.parsed), "K=1");
    ProfileCache::System system = fs.system();
    system.read = [](int, std::string&, std::size_t maxBytes, FileError* why) {
        *why = {FileError::Kind::TooLarge, 0, maxBytes, {}};
        return false;
    };
    cache.setSystem(system);
    fs.write("store", "K=2");
    file = cache.load("store");
    EXPECT_FALSE(file.parsed);
    EXPECT_EQ(file.why.kind, FileError::Kind::TooLarge);
    EXPECT_EQ(file.why.limit, kMaxTextFileBytes);
    EXPECT_TRUE(fs.open.empty());
}

namespace {

ProfileCache::Parsed keepBytes(std::string&& bytes)
{
    return std::make_shared<const std::string>(std::move(bytes));
}

std::string textOf(const ProfileCache::File& file)
{
    return file.parsed ? *std::static_pointer_cast<const std::string>(file.parsed) : "(none)";
}

} // namespace

// A probe (a file made and dropped in the store's folder) is made only while
// a file is not settled, at most once per tick of ours, and serves every
// file of its folder; a folder where none can be made is tried again once a
// second, its files read at every look-up.
TEST(ProfileCache, ProbesOnlyWhileAFileIsUnsettledAndAtMostOncePerTick)
{
    FakeFiles fs;
    fs.tick = kS;
    fs.clock = kBase + 200 * kMs;
    fs.make("store", "K=1");
    fs.make("other", "K=1");
    fs.setTimes("store", timeAt(kBase + 9 * kS)); // a tick of 2 s, 9 s ahead
    ProfileCache cache(keepBytes, fs.system());
    for (long long t = 300 * kMs; t < 12 * kS; t += 100 * kMs) {
        fs.clock = kBase + t;
        EXPECT_EQ(textOf(cache.load("store")), "K=1");
    }
    EXPECT_LE(fs.probes, 1 + 12 / 2);
    const int probes = fs.probes;
    const int reads = fs.reads;
    EXPECT_EQ(textOf(cache.load("other")), "K=1"); // read once, settled by the probe made for "store"
    for (int i = 0; i < 100; ++i) {
        fs.clock += kMs;
        cache.load("store");
        cache.load("other");
    }
    EXPECT_EQ(fs.probes, probes);
    EXPECT_EQ(fs.reads, reads + 1);

    FakeFiles readOnly;
    readOnly.probeFails = true;
    readOnly.make("store", "K=1");
    int parses = 0;
    ProfileCache uncached(
        [&](std::string&& bytes) {
            ++parses;
            return keepBytes(std::move(bytes));
        },
        readOnly.system());
    for (long long t = 0; t < 5 * kS; t += 100 * kMs) {
        readOnly.clock = kBase + t;
        EXPECT_EQ(textOf(uncached.load("store")), "K=1");
    }
    EXPECT_EQ(readOnly.reads, 50);
    EXPECT_EQ(parses, 1);
    EXPECT_LE(readOnly.probes, 5);
}

// The system's own file system and clocks, in a folder of TMPDIR: a change
// right after a look-up is seen, the file settles within a few seconds (a
// whole-second file system's two), a change after that is seen, and no
// probe is left in the folder: neither a file without a name nor, where the
// file system cannot make one, the named file made in its place.
TEST(ProfileCache, SettlesOnTheLocalFileSystemAndLeavesNothingBehind)
{
    for (const bool unnamedFiles : {true, false}) {
        SCOPED_TRACE(unnamedFiles ? "probes without a name" : "named probes (no O_TMPFILE)");
        test::TempDir dir;
        ASSERT_FALSE(dir.path().empty());
        const std::string path = dir.file("settingsW.ini");
        const auto writeInPlace = [&](const std::string& text) {
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
            ::close(fd);
        };
        ProfileCache::System system = ProfileCache::System::real(unnamedFiles);
        int reads = 0;
        system.read = [&reads, read = system.read](int fd, std::string& bytes, std::size_t maxBytes, FileError* why) {
            ++reads;
            return read(fd, bytes, maxBytes, why);
        };
        int probes = 0;
        system.probe = [&probes, probe = system.probe](const std::string& folder, struct stat& st) {
            const bool made = probe(folder, st);
            probes += made;
            return made;
        };
        ProfileCache cache(keepBytes, system);

        writeInPlace("K=1");
        EXPECT_EQ(textOf(cache.load(path)), "K=1");
        writeInPlace("K=2"); // most likely in the same tick of the file system's clock
        EXPECT_EQ(textOf(cache.load(path)), "K=2");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (;;) {
            const int before = reads;
            ASSERT_EQ(textOf(cache.load(path)), "K=2");
            if (reads == before)
                break;
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the file never settled";
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        writeInPlace("K=3");
        EXPECT_EQ(textOf(cache.load(path)), "K=3");

        struct stat probe {};
        struct stat file {};
        ASSERT_TRUE(system.probe(dir.path(), probe));
        EXPECT_GE(probes, 2);
        ASSERT_EQ(::stat(path.c_str(), &file), 0);
        EXPECT_EQ(probe.st_dev, file.st_dev);
        EXPECT_FALSE(std::chrono::seconds(probe.st_ctim.tv_sec) < std::chrono::seconds(file.st_ctim.tv_sec));
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"settingsW.ini"});
    }
}
