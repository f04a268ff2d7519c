#include "platform/ProfileCache.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <map>
#include <string>
#include <vector>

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

// A file system and a clock in the test's hands. Another program's changes
// are stamped as a file system of the given tick stamps them, from a clock
// that may run ahead of ours (a server's).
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
    int reads = 0;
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
// the pieces of the file's identity, the tick of its file system, and times
// that lie ahead of the clock. Every change below must be seen at the next
// look-up; a settled file costs no read.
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
          {kBase + 25 * kMs, nullptr, true, false, "K=2"},
          {kBase + 25 * kMs, nullptr, false, false, "K=2"}}},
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
