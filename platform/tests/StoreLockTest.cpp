// Writers of one store take turns; a write's files are private, cleaned up
// when the program is ended, and put only where the walk judged.

#include "platform/FileWrite.h"
#include "platform/IniProfile.h"
#include "platform/RegistryStore.h"
#include "platform/ReplacingFile.h"
#include "platform/StoreLock.h"
#include "platform/TextCodec.h"
#include "platform/tests/ChildProcess.h"
#include "platform/tests/TestTempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::FileError;
using platform::test::AtEnd;
using platform::test::Child;
using platform::test::TempDir;
using Kind = FileError::Kind;

namespace {

constexpr uid_t kNobody = 65534;

// Runs body in a child process, as user when given; its exit code (0: all
// went well), or 100 + the signal that ended it.
int inChild(const std::function<int()>& body, uid_t user = 0)
{
    Child child([&] { return user != 0 && !platform::test::becomeUser(user) ? 90 : body(); });
    return child.exitCode();
}

// Another copy of the program holding the locks of the stores until it is
// ended; null when it could not take them.
std::unique_ptr<Child> holdLocks(const std::vector<std::string>& stores);

// The usual wait for a store's lock again once the test is over.
AtEnd usualWaitAtEnd()
{
    return AtEnd([] { platform::StoreLock::SetWaitForTests(-1); });
}

std::vector<std::string> entries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The writers of a store, each adding one key named for the writer and the number.
struct Writer {
    const char* name;
    const char* file;
    std::function<bool(const std::string& store, int writer, int n)> add;
    std::function<int(const std::string& store)> count; // the keys that arrived
};

const Writer kWriters[] = {
    {"settings", "settingsW.ini",
     [](const std::string& store, int writer, int n) {
         return platform::writeProfileString(std::wstring_view(L"LAST_USED_VALUES"),
                                             std::wstring_view(L"k" + std::to_wstring(writer) + L"." + std::to_wstring(n)),
                                             std::wstring_view(L"1"), store);
     },
     [](const std::string& store) {
         return static_cast<int>(platform::getProfileKeys(std::wstring_view(L"LAST_USED_VALUES"), store).size());
     }},
    {"registry", "registry.ini",
     [](const std::string& store, int writer, int n) {
         return platform::RegistryStore(store).setInt(L"Software\\T", L"k" + std::to_wstring(writer) + L"." + std::to_wstring(n), n);
     },
     [](const std::string& store) { return static_cast<int>(platform::RegistryStore(store).valueNames(L"Software\\T").size()); }},
    // Favourites: each writer appends an entry numbered after the ones there are.
    {"numbered list", "settingsW.ini",
     [](const std::string& store, int, int) {
         return platform::rewriteProfileSection(
             L"LAST_USED_VALUES",
             [](const platform::ProfileSectionSnapshot& section, std::function<bool(std::wstring_view)>&,
                std::vector<std::pair<std::wstring, std::wstring>>& values) {
                 const int n = std::stoi(L"0" + section.getString(L"Count", L"0")) + 1;
                 values = {{L"Count", std::to_wstring(n)}, {L"Entry." + std::to_wstring(n), L"x"}};
             },
             store);
     },
     [](const std::string& store) {
         return static_cast<int>(platform::getProfileKeys(std::wstring_view(L"LAST_USED_VALUES"), store).size()) - 1;
     }},
};

} // namespace

// Processes that add keys to one store at the same moment lose none of them,
// and every write that said success is in the file.
TEST(StoreLock, ManyProcessesAddingAtOnceLoseNothing)
{
    constexpr int kProcesses = 6;
    constexpr int kKeys = 6;
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.name);
        TempDir dir;
        const std::string store = dir.file(w.file);
        std::vector<std::unique_ptr<Child>> children;
        for (int p = 0; p < kProcesses; ++p)
            children.push_back(std::make_unique<Child>([&, p] {
                int failed = 0;
                for (int n = 0; n < kKeys; ++n)
                    failed += w.add(store, p, n) ? 0 : 1;
                return failed;
            }));
        for (const auto& child : children)
            EXPECT_EQ(child->exitCode(std::chrono::seconds(20)), 0) << "a write failed";
        EXPECT_EQ(w.count(store), kProcesses * kKeys);
        EXPECT_EQ(entries(dir.path()), std::vector<std::string>{w.file}) << "a temporary or lock file stays";
    }
}

// A lock another program holds (or a lock file another user keeps locked)
// makes a write wait no longer than the bound and say so; nothing is changed.
TEST(StoreLock, AHeldLockEndsInASaidFailureWithinTheBound)
{
    platform::StoreLock::SetWaitForTests(300);
    const AtEnd usualWait = usualWaitAtEnd();
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.name);
        TempDir dir;
        const std::string store = dir.file(w.file);
        ASSERT_TRUE(w.add(store, 0, 0));
        const std::string before = read(store);
        // Held by another process, as another copy of the program holds it.
        const std::unique_ptr<Child> holder = holdLocks({store});
        ASSERT_TRUE(holder);
        const auto start = std::chrono::steady_clock::now();
        FileError why;
        bool written = false;
        if (std::string(w.name) == "registry")
            written = platform::RegistryStore(store).setInt(L"Software\\T", L"late", 1, &why);
        else
            written = platform::writeProfileString(std::wstring_view(L"LAST_USED_VALUES"), std::wstring_view(L"late"),
                                                   std::wstring_view(L"1"), store, &why);
        const auto waited = std::chrono::steady_clock::now() - start;
        holder->end();
        EXPECT_FALSE(written);
        EXPECT_EQ(why.kind, Kind::Busy);
        EXPECT_LT(waited, std::chrono::seconds(3));
        EXPECT_EQ(read(store), before);
        EXPECT_EQ(platform::fileErrorText(store, why),
                  platform::utf8ToWide(store) + L" is being changed by another program, which holds its lock "
                      + platform::utf8ToWide(dir.file(std::string(".") + w.file + ".lock"))
                      + L". Nothing was changed; try again.");
        // Once the holder is gone the store is written again.
        EXPECT_TRUE(w.add(store, 1, 1));
    }
}

// The file a refused write names is the one held: the lock file, the queue
// file when another program holds only that, and the lock file when both are
// held (the queue's holder is then a writer waiting for the lock). Held with
// an open file description of their own, as flock(1) holds them.
TEST(StoreLock, ABusyWriteNamesTheFileThatIsHeld)
{
    platform::StoreLock::SetWaitForTests(150);
    struct Case {
        bool lock, queue;
        const char* named;
    };
    for (const Case c : {Case{true, false, "lock"}, Case{false, true, "queue"}, Case{true, true, "lock"}}) {
        for (const Writer& w : kWriters) {
            SCOPED_TRACE(std::string(w.name) + ", held: " + (c.lock ? "lock " : "") + (c.queue ? "queue" : ""));
            TempDir dir;
            const std::string store = dir.file(w.file);
            ASSERT_TRUE(w.add(store, 0, 0));
            const std::string before = read(store);
            std::vector<int> held;
            for (const auto& [on, suffix] : {std::pair{c.lock, ".lock"}, std::pair{c.queue, ".queue"}}) {
                if (!on)
                    continue;
                held.push_back(::open(dir.file(std::string(".") + w.file + suffix).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
                ASSERT_EQ(::flock(held.back(), LOCK_EX | LOCK_NB), 0);
            }
            FileError why;
            const bool written = std::string(w.name) == "registry"
                                     ? platform::RegistryStore(store).setInt(L"Software\\T", L"late", 1, &why)
                                     : platform::writeProfileString(std::wstring_view(L"LAST_USED_VALUES"),
                                                                    std::wstring_view(L"late"), std::wstring_view(L"1"),
                                                                    store, &why);
            for (const int fd : held)
                ::close(fd);
            EXPECT_FALSE(written);
            EXPECT_EQ(why.kind, Kind::Busy);
            EXPECT_EQ(read(store), before);
            EXPECT_EQ(platform::fileErrorText(store, why),
                      platform::utf8ToWide(store) + L" is being changed by another program, which holds its lock "
                          + platform::utf8ToWide(dir.file(std::string(".") + w.file + "." + c.named))
                          + L". Nothing was changed; try again.");
        }
    }
    platform::StoreLock::SetWaitForTests(-1);
}

// A writer waiting for a store that another changes in short turns, taking
// it again at once after each, has it when a turn ends: it never waits out
// its bound. Both share one core and the waiter is the least urgent process
// there, as on a machine whose every core is busy: a holder that lets go and
// asks again runs on before the waiter and would have every turn, were the
// turns not taken in line.
TEST(StoreLock, AWaitingWriterHasTheLockWhenATurnEnds)
{
    platform::StoreLock::SetWaitForTests(5000);
    const AtEnd usualWait = usualWaitAtEnd();
    TempDir dir;
    const std::string store = dir.file("store.ini");
    cpu_set_t allowed;
    ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
    int core = 0;
    while (!CPU_ISSET(core, &allowed))
        ++core;
    const auto onTheCore = [core] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(core, &one);
        return ::sched_setaffinity(0, sizeof one, &one) == 0;
    };
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const Child holder([&] {
        if (!onTheCore())
            return 1;
        for (bool said = false;;) {
            platform::StoreLock lock(store);
            if (lock.ok() && !said)
                said = ::write(ready[1], "y", 1) == 1;
            if (lock.ok())
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    });
    ::close(ready[1]);
    char c = 0;
    const bool started = ::read(ready[0], &c, 1) == 1;
    ::close(ready[0]);
    ASSERT_TRUE(started) << "the holder did not start";
    int told[2];
    ASSERT_EQ(::pipe(told), 0);
    Child waiter([&] {
        if (!onTheCore() || ::setpriority(PRIO_PROCESS, 0, 19) != 0)
            return 1;
        const auto start = std::chrono::steady_clock::now();
        const auto enough = [&] { return std::chrono::steady_clock::now() - start > std::chrono::seconds(10); };
        std::uint8_t turns = 0;
        while (turns < 20 && !enough() && platform::StoreLock(store).ok())
            ++turns;
        const std::uint8_t seconds = static_cast<std::uint8_t>(
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count());
        const std::uint8_t said[2] = {turns, seconds};
        return ::write(told[1], said, 2) == 2 ? 0 : 1;
    });
    ::close(told[1]);
    std::uint8_t said[2] = {0, 0};
    const bool heard = ::read(told[0], said, 2) == 2;
    ::close(told[0]);
    ASSERT_TRUE(heard) << "the waiter could not take the core or its priority";
    EXPECT_EQ(int(said[0]), 20) << "turns had";
    EXPECT_LT(int(said[1]), 10) << "seconds waited";
}

namespace {

// A folder every user writes in, in a folder the other user reaches (see
// becomeUser); mode as given (0777, or 01777 for one where only a file's
// owner replaces it).
std::string sharedFolder(const TempDir& dir, mode_t mode)
{
    if (dir.path().empty() || ::chmod(dir.path().c_str(), 0755) != 0)
        return {};
    const std::string shared = dir.file("shared");
    return ::mkdir(shared.c_str(), 0777) == 0 && ::chmod(shared.c_str(), mode) == 0 ? shared : std::string();
}

bool addKey(const std::string& store, const wchar_t* key, FileError* why = nullptr)
{
    return platform::writeProfileString(std::wstring_view(L"S"), std::wstring_view(key), std::wstring_view(L"1"), store,
                                        why);
}

// The write and the look before it (the start's) refuse the store with the
// reason told as said; 0, or a line on stderr and 1.
int refusedAlike(const std::string& store, Kind kind, const std::wstring& said)
{
    FileError written, looked;
    const bool wrote = addKey(store, L"refused", &written);
    const bool writable = platform::storeWritable(store, &looked);
    const std::wstring text = platform::fileErrorText(store, written);
    if (!wrote && !writable && written.kind == kind && text == said && platform::fileErrorText(store, looked) == said)
        return 0;
    std::fprintf(stderr, "written %d (%s), looked %d (%s)\n", wrote, platform::wideToUtf8(text).c_str(), writable,
                 platform::wideToUtf8(platform::fileErrorText(store, looked)).c_str());
    return 1;
}

} // namespace

// The all-users store is written by many users: the lock file one user's
// writer holds is opened by another, who waits for it and has it when it
// is let go; one it cannot open (root's at mode 0600) and one that cannot
// be a lock (a link, a pipe, a device, at the lock file's name or the
// queue's) are said, naming that file,
// alike by the write and by the look at the start, never followed or
// waited on.
TEST(StoreLock, EveryUserOfASharedStoreTakesItsLock)
{
    constexpr auto kBound = std::chrono::milliseconds(2000);
    platform::StoreLock::SetWaitForTests(static_cast<int>(kBound.count()));
    const AtEnd usualWait = usualWaitAtEnd();
    TempDir dir(platform::test::folderOtherUsersReach());
    const std::string shared = sharedFolder(dir, 0777);
    ASSERT_FALSE(shared.empty()) << "no folder that every user may reach";
    const std::string store = shared + "/settingsW.ini";
    const std::string lock = shared + "/.settingsW.ini.lock";
    ASSERT_TRUE(addKey(store, L"root"));
    ASSERT_EQ(::chmod(store.c_str(), 0666), 0);

    // Root's writer holds the lock; the other user's writer waits in line for
    // it (its queue file is there) and writes once it is let go.
    std::unique_ptr<Child> holder = holdLocks({store});
    ASSERT_TRUE(holder);
    Child waiter([&] {
        if (!platform::test::becomeUser(kNobody))
            return 90;
        FileError why;
        if (addKey(store, L"nobody", &why))
            return 0;
        std::fprintf(stderr, "%s\n", platform::wideToUtf8(platform::fileErrorText(store, why)).c_str());
        return 1;
    });
    const auto inLine = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(shared + "/.settingsW.ini.queue") && std::chrono::steady_clock::now() < inLine)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(platform::getProfileString(std::wstring_view(L"S"), std::wstring_view(L"nobody"), std::wstring_view(L""), store),
              L"") << "written while the lock was held";
    holder.reset();
    EXPECT_EQ(waiter.exitCode(), 0);
    EXPECT_EQ(platform::getProfileString(std::wstring_view(L"S"), std::wstring_view(L"nobody"), std::wstring_view(L""), store),
              L"1");

    // A lock file of root's that only root may open, left behind.
    { std::ofstream(lock).flush(); }
    ASSERT_EQ(::chmod(lock.c_str(), 0600), 0);
    const std::wstring shownStore = platform::utf8ToWide(store), shownLock = platform::utf8ToWide(lock);
    EXPECT_EQ(inChild([&] {
                  return refusedAlike(store, Kind::Lock, shownStore + L" cannot be changed: its lock file " + shownLock
                                                             + L" cannot be used: Permission denied");
              }, kNobody),
              0);

    // What stands at the name of either lock file and cannot be a lock.
    ::unlink(lock.c_str());
    for (const std::string& at : {lock, shared + "/.settingsW.ini.queue"}) {
        const struct {
            const char* what;
            std::function<int()> make;
        } cases[] = {
            {"link", [&] { return ::symlink(dir.file("elsewhere").c_str(), at.c_str()); }},
            {"pipe", [&] { return ::mkfifo(at.c_str(), 0666); }},
            {"device", [&] { return ::mknod(at.c_str(), S_IFCHR | 0666, ::makedev(1, 3)); }},
        };
        for (const auto& k : cases) {
            SCOPED_TRACE(at + ": " + k.what);
            ASSERT_EQ(k.make(), 0);
            const auto start = std::chrono::steady_clock::now();
            EXPECT_EQ(refusedAlike(store, Kind::Lock,
                                   shownStore + L" cannot be changed: its lock file " + platform::utf8ToWide(at)
                                       + L" is not a regular file."),
                      0);
            EXPECT_LT(std::chrono::steady_clock::now() - start, kBound) << "waited on";
            EXPECT_FALSE(fs::exists(dir.file("elsewhere")));
            ::unlink(at.c_str());
        }
    }
    EXPECT_EQ(platform::getProfileString(std::wstring_view(L"S"), std::wstring_view(L"refused"), std::wstring_view(L""), store),
              L"");
}

namespace {

std::unique_ptr<Child> holdLocks(const std::vector<std::string>& stores)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return nullptr;
    auto holder = std::make_unique<Child>([&] {
        ::close(ready[0]);
        std::vector<std::unique_ptr<platform::StoreLock>> held;
        bool ok = true;
        for (const std::string& store : stores)
            ok = held.emplace_back(std::make_unique<platform::StoreLock>(store))->ok() && ok;
        (void)!::write(ready[1], ok ? "y" : "n", 1);
        for (;;)
            ::pause();
        return 0;
    });
    ::close(ready[1]);
    char c = 0;
    const bool held = ::read(ready[0], &c, 1) == 1 && c == 'y';
    ::close(ready[0]);
    return held ? std::move(holder) : nullptr;
}

// flock as NFS gives it: an exclusive lock only on a descriptor open for writing.
int lockAsNfs(int fd, int operation)
{
    if ((::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) {
        errno = EBADF;
        return -1;
    }
    return ::flock(fd, operation);
}

} // namespace

// On a file system that locks only descriptors open for writing, writers
// take turns on a lock file opened for writing; one that this user may
// only read is said, never taken for a file system without locks.
TEST(StoreLock, AFileSystemThatLocksOnlyForWritersStillTakesTurns)
{
    platform::StoreLock::SetWaitForTests(300);
    platform::StoreLock::SetLockCallForTests(lockAsNfs);
    const AtEnd usualWait = usualWaitAtEnd();
    const AtEnd systemLock([] { platform::StoreLock::SetLockCallForTests(nullptr); });
    TempDir dir(platform::test::folderOtherUsersReach());
    const std::string shared = sharedFolder(dir, 0777);
    ASSERT_FALSE(shared.empty()) << "no folder that every user may reach";
    const std::string store = shared + "/settingsW.ini";
    ASSERT_TRUE(addKey(store, L"root"));
    ASSERT_EQ(::chmod(store.c_str(), 0666), 0);
    // Held by another copy of the program: a writer here waits and is refused as busy.
    std::unique_ptr<Child> holder = holdLocks({store});
    ASSERT_TRUE(holder);
    FileError why;
    EXPECT_FALSE(addKey(store, L"during", &why));
    EXPECT_EQ(why.kind, Kind::Busy);
    // The other user too: the lock file is one every writer of the folder opens for writing.
    EXPECT_EQ(inChild([&] {
                  FileError busy;
                  return !addKey(store, L"during", &busy) && busy.kind == Kind::Busy ? 0 : 1;
              }, kNobody),
              0);
    holder.reset();
    EXPECT_TRUE(addKey(store, L"after"));
    // A lock file of root's that the other user may only read cannot be locked by it.
    const std::string lock = shared + "/.settingsW.ini.lock";
    { std::ofstream(lock).flush(); }
    ASSERT_EQ(::chmod(lock.c_str(), 0644), 0);
    EXPECT_EQ(inChild([&] {
                  FileError refused;
                  const bool written = addKey(store, L"nobody", &refused);
                  const std::wstring said = platform::fileErrorText(store, refused);
                  if (!written && said == platform::utf8ToWide(store + " cannot be changed: its lock file " + lock
                                                               + " can be locked on this file system only by a user "
                                                                 "who may write it."))
                      return 0;
                  std::fprintf(stderr, "written %d: %s\n", written, platform::wideToUtf8(said).c_str());
                  return 1;
              }, kNobody),
              0);
    EXPECT_EQ(platform::getProfileString(std::wstring_view(L"S"), std::wstring_view(L"nobody"), std::wstring_view(L""), store),
              L"");
}

// In a folder that lets only a file's owner replace it (mode 1777), another
// user's store is refused by the look at the start and by the write alike,
// naming the folder, and is left as it was; a store of the user's own there
// is written.
TEST(StoreLock, AStoreOfAnotherUserInAFolderOnlyOwnersReplaceInIsSaidAlike)
{
    TempDir dir(platform::test::folderOtherUsersReach());
    const std::string shared = sharedFolder(dir, 01777);
    ASSERT_FALSE(shared.empty()) << "no folder that every user may reach";
    const std::string store = shared + "/settingsW.ini";
    ASSERT_TRUE(addKey(store, L"root"));
    ASSERT_EQ(::chmod(store.c_str(), 0666), 0);
    const std::string before = read(store);
    EXPECT_EQ(inChild([&] {
                  return refusedAlike(store, Kind::Owner, platform::utf8ToWide(store + " belongs to another user, and the folder "
                                                                           + shared
                                                                           + " lets only the owner of a file replace it."))
                         + (addKey(shared + "/own.ini", L"nobody") ? 0 : 2);
              }, kNobody),
              0);
    EXPECT_EQ(read(store), before);
    EXPECT_TRUE(addKey(store, L"root again")) << "root replaces any file";
}

// The lock calls that sleep until the lock is had or a tick wakes them; a
// writer with no signal to wake it only looks again now and then.
std::atomic<int> sleepingLockCalls{0};
int countSleepingLock(int fd, int operation)
{
    if ((operation & LOCK_NB) == 0)
        ++sleepingLockCalls;
    return ::flock(fd, operation);
}

[[noreturn]] void waitBesideTheTidyUpOnSignals()
{
    // As the programs start: every signal that ends them tidies up first.
    platform::removeWriteFilesOnSignals();
    int code = 1;
    {
        TempDir dir;
        const std::string store = dir.file("settingsW.ini");
        std::unique_ptr<Child> holder = holdLocks({store});
        platform::StoreLock::SetWaitForTests(200);
        platform::StoreLock::SetLockCallForTests(countSleepingLock);
        const bool wrote = addKey(store, L"waited");
        platform::StoreLock::SetLockCallForTests(nullptr);
        std::fprintf(stderr, "held %d, wrote %d, sleeping lock calls %d\n", holder != nullptr, wrote,
                     sleepingLockCalls.load());
        if (holder && !wrote && sleepingLockCalls > 0)
            code = 0;
        holder.reset();
    }
    std::_Exit(code);
}

// A program that tidies up on every signal that ends it still has a signal
// to wake a writer that waits: the writer sleeps in the lock rather than
// looking again every few milliseconds. The child is a fresh run of this
// test alone, so no wait of an earlier test has chosen the signal before.
TEST(StoreLock, AWriterWaitsAsleepBesideTheTidyUpOnSignals)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(waitBesideTheTidyUpOnSignals(), ::testing::ExitedWithCode(0), "");
}

// While a writer waits, the windows repaint about every 50 ms, and the
// writer has the lock once its holder lets go; a write started from inside
// that repaint (of a settings or a registry store) is refused at once, and
// after one lock of a user action was not had, the action's later writes
// wait no more: refused at once where the store is held, written where
// free. Counted in repaints and judged against the wait's bound, so that a
// busy machine, which only makes the waits longer, passes.
TEST(StoreLock, AWaitingWriterRepaintsAndNoWriteWaitsInsideAnother)
{
    constexpr auto kBound = std::chrono::milliseconds(400);
    const AtEnd usualWait = usualWaitAtEnd();
    const AtEnd noPump([] { platform::StoreLock::SetWaitPump(nullptr); });
    TempDir dir;
    const std::string store = dir.file("store.ini"), registry = dir.file("registry.ini");
    const std::string other = dir.file("other.ini"), otherRegistry = dir.file("other-registry.ini");
    const auto setRegistry = [](const std::string& file, FileError* why = nullptr) {
        return platform::RegistryStore(file).setInt(L"Software\\T", L"k", 1, why);
    };
    std::unique_ptr<Child> holder = holdLocks({store, registry});
    ASSERT_TRUE(holder);
    int pumps = 0;
    int letGoAfter = 3; // the holder lets go in the third repaint
    std::vector<FileError> inside;
    std::chrono::steady_clock::duration longestInside{};
    platform::StoreLock::SetWaitPump([&] {
        ++pumps;
        for (int which = 0; which < 2; ++which) {
            FileError why;
            const auto start = std::chrono::steady_clock::now();
            (void)(which == 0 ? addKey(other, L"inside", &why) : setRegistry(otherRegistry, &why));
            longestInside = std::max(longestInside, std::chrono::steady_clock::now() - start);
            inside.push_back(why);
        }
        if (pumps == letGoAfter)
            holder.reset();
    });
    // Waited for without a bound that the repaints could reach first.
    platform::StoreLock::SetWaitForTests(10000);
    FileError why;
    EXPECT_TRUE(addKey(store, L"waited", &why)) << platform::wideToUtf8(platform::fileErrorText(store, why));
    EXPECT_EQ(pumps, letGoAfter);
    ASSERT_FALSE(inside.empty());
    for (const FileError& refused : inside)
        EXPECT_EQ(refused.kind, Kind::Busy);
    // Refused at once: inside the bound a wait would take.
    EXPECT_LT(longestInside, kBound);
    EXPECT_FALSE(fs::exists(other));
    EXPECT_FALSE(fs::exists(otherRegistry));

    // One user action: the first busy lock is waited for, the next not at all.
    holder = holdLocks({store, registry});
    ASSERT_TRUE(holder);
    letGoAfter = 0;
    platform::StoreLock::SetWaitForTests(static_cast<int>(kBound.count()));
    {
        platform::StoreAction action;
        pumps = 0;
        auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(setRegistry(registry, &why));
        EXPECT_EQ(why.kind, Kind::Busy);
        EXPECT_GE(std::chrono::steady_clock::now() - start, kBound);
        const int waited = pumps;
        // About one a 50 ms, however few a busy machine lets through.
        EXPECT_GE(waited, 1);
        EXPECT_LE(waited, 9);
        // The action's later writes wait no more: a store still held is
        // refused at once, naming its lock; a free one is written.
        start = std::chrono::steady_clock::now();
        EXPECT_FALSE(addKey(store, L"later", &why));
        EXPECT_EQ(why.kind, Kind::Busy);
        EXPECT_EQ(why.target, fs::path(store).parent_path().string() + "/." + fs::path(store).filename().string() + ".lock");
        EXPECT_TRUE(addKey(other, L"free", &why));
        EXPECT_LT(std::chrono::steady_clock::now() - start, kBound);
        EXPECT_EQ(pumps, waited);
    }
    holder.reset();
    EXPECT_TRUE(addKey(other, L"after"));
}

// A write that leaves the store as its readers find it writes nothing: the
// file keeps its bytes, its time and its inode, and a held lock is neither
// waited for nor needed. Settings and favourites (entries left out and
// written again as they were, away from the section's end), and the registry.
TEST(StoreLock, AWriteThatChangesNothingWritesNothing)
{
    const std::string settings = "[LAST_USED_VALUES]\r\nCount=2\r\nEntry.1=a\r\nEntry.2=b\r\n Spaced = x \r\nOther=1\r\n";
    const std::string registry = "[Software\\T]\r\n\"n\"=dword:00000007\r\n\"s\"=\"text\"\r\n";
    using Values = std::vector<std::pair<std::wstring, std::wstring>>;
    const auto rewrite = [](const std::string& store, bool dropEntries, const Values& values) {
        return platform::rewriteProfileSection(
            L"LAST_USED_VALUES",
            [&](const platform::ProfileSectionSnapshot&, std::function<bool(std::wstring_view)>& drop, Values& v) {
                if (dropEntries)
                    drop = [](std::wstring_view key) { return key.starts_with(L"Entry."); };
                v = values;
            },
            store);
    };
    const auto set = [](const std::string& store, const wchar_t* key, std::optional<std::wstring_view> value) {
        return platform::writeProfileString(std::wstring_view(L"LAST_USED_VALUES"), std::wstring_view(key), value, store);
    };
    struct Case {
        const char* name;
        bool isRegistry;
        std::function<bool(const std::string& store)> write;
    };
    const Case cases[] = {
        {"a key set to its value", false, [&](const std::string& s) { return set(s, L"Count", L"2"); }},
        {"a value written with blanks around it", false, [&](const std::string& s) { return set(s, L"spaced", L"x"); }},
        {"a missing key deleted", false, [&](const std::string& s) { return set(s, L"Nope", std::nullopt); }},
        {"many keys set to their values", false,
         [&](const std::string& s) { return rewrite(s, false, {{L"Count", L"2"}, {L"Entry.1", L"a"}}); }},
        {"a list written again as it is", false,
         [&](const std::string& s) { return rewrite(s, true, {{L"Count", L"2"}, {L"Entry.1", L"a"}, {L"Entry.2", L"b"}}); }},
        {"a registry number set to its value", true,
         [](const std::string& s) { return platform::RegistryStore(s).setInt(L"Software\\T", L"n", 7); }},
        {"a registry text set to its value", true,
         [](const std::string& s) { return platform::RegistryStore(s).setString(L"software\\t", L"S", L"text"); }},
        {"registry changes that change nothing", true,
         [](const std::string& s) {
             platform::RegistryStore::Change same, gone;
             same.kind = platform::RegistryStore::Change::Kind::SetInt;
             same.key = L"Software\\T";
             same.name = L"n";
             same.number = 7;
             gone.kind = platform::RegistryStore::Change::Kind::DeleteValue;
             gone.key = L"Software\\T";
             gone.name = L"missing";
             return platform::RegistryStore(s).apply({same, gone})
                    && platform::RegistryStore(s).createKey(L"Software\\T");
         }},
    };
    platform::StoreLock::SetWaitForTests(2000);
    int pumps = 0;
    platform::StoreLock::SetWaitPump([&] { ++pumps; });
    for (const Case& c : cases) {
        for (const bool held : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (held ? ", lock held" : ""));
            TempDir dir;
            const std::string store = dir.file(c.isRegistry ? "registry.ini" : "settingsW.ini");
            const std::string before = c.isRegistry ? registry : settings;
            std::ofstream(store, std::ios::binary) << before;
            struct stat was {};
            ASSERT_EQ(::stat(store.c_str(), &was), 0);
            // A later write would have a later time, even on a coarse clock.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            int lock = -1;
            if (held) {
                lock = ::open(dir.file(c.isRegistry ? ".registry.ini.lock" : ".settingsW.ini.lock").c_str(),
                              O_RDWR | O_CREAT | O_CLOEXEC, 0644);
                ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
            }
            pumps = 0;
            EXPECT_TRUE(c.write(store));
            if (lock >= 0)
                ::close(lock);
            EXPECT_EQ(pumps, 0) << "waited for the lock";
            struct stat now {};
            ASSERT_EQ(::stat(store.c_str(), &now), 0);
            EXPECT_EQ(read(store), before);
            EXPECT_EQ(now.st_ino, was.st_ino);
            EXPECT_EQ(now.st_mtim.tv_sec, was.st_mtim.tv_sec);
            EXPECT_EQ(now.st_mtim.tv_nsec, was.st_mtim.tv_nsec);
        }
    }
    platform::StoreLock::SetWaitPump(nullptr);
    platform::StoreLock::SetWaitForTests(-1);
}

// The file that replaces another is never readable by more than the file it
// replaces, not even while it is written; it gets that file's mode after.
TEST(StoreLock, TheNewFileIsNoWiderThanTheOldWhileItIsWritten)
{
    static mode_t seen;
    platform::ReplacingFile::SetAfterMakeForTests([](const std::string& temporary) {
        struct stat st {};
        ::stat(temporary.c_str(), &st);
        seen = st.st_mode & 07777;
    });
    const mode_t umaskWas = ::umask(022);
    const AtEnd undo([umaskWas] {
        ::umask(umaskWas);
        platform::ReplacingFile::SetAfterMakeForTests(nullptr);
    });
    for (const mode_t old : {0600, 0640, 0644, 0200, 0660}) {
        SCOPED_TRACE(old);
        TempDir dir;
        const std::string file = dir.file("secret.ini");
        { std::ofstream(file) << "secret=hunter2"; }
        ASSERT_EQ(::chmod(file.c_str(), old), 0);
        for (const bool store : {false, true}) {
            seen = 07777;
            EXPECT_TRUE(store ? platform::replaceStoreFile(file, "secret=new") : platform::replaceFileAtomically(file, "new"));
            EXPECT_EQ(seen & ~old, 0u) << std::oct << "made with " << seen;
            struct stat st {};
            ::stat(file.c_str(), &st);
            EXPECT_EQ(st.st_mode & 07777, old);
        }
    }
    // A new file has what the umask gives.
    TempDir dir;
    seen = 0;
    EXPECT_TRUE(platform::replaceFileAtomically(dir.file("new"), "x"));
    EXPECT_EQ(seen, 0644u);
}

// An owner or mode the file system cannot take (FUSE, no such call) does not
// fail the write; a real failure does.
TEST(StoreLock, AnOwnerOrModeTheFileSystemCannotTakeDoesNotFailTheWrite)
{
    static int refusal;
    const auto refuse = [](int, uid_t, gid_t) { errno = refusal; return -1; };
    const auto refuseMode = [](int, mode_t) { errno = refusal; return -1; };
    const struct {
        int error;
        bool written;
    } cases[] = {{EPERM, true}, {ENOSYS, true}, {EOPNOTSUPP, true}, {EINVAL, true}, {EIO, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        TempDir dir;
        const std::string file = dir.file("store.ini");
        { std::ofstream(file) << "old"; }
        refusal = c.error;
        for (int which = 0; which < 2; ++which) {
            platform::ReplacingFile::SetOwnerCallsForTests(which == 0 ? +refuse : nullptr, which == 1 ? +refuseMode : nullptr);
            EXPECT_EQ(platform::replaceStoreFile(file, "new" + std::to_string(which)), c.written) << which;
            EXPECT_EQ(read(file), c.written ? "new" + std::to_string(which) : "old");
        }
        platform::ReplacingFile::SetOwnerCallsForTests(nullptr, nullptr);
        EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"store.ini"});
    }
}

// A device or a named pipe at an output's path is refused, and the reason
// says what it is, for every writer of outputs.
TEST(StoreLock, ADeviceOrAPipeAtAnOutputIsNotARegularFile)
{
    TempDir dir;
    const std::string pipe = dir.file("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string device = dir.file("null");
    ASSERT_EQ(::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
    const struct {
        const char* writer;
        std::function<int(const std::string&)> write; // the error number given
    } writers[] = {
        {"replacing file", [](const std::string& p) { platform::ReplacingFile f(p); return f.error(); }},
        {"stream", [](const std::string& p) {
             platform::ReplacingStream s;
             std::FILE* f = s.open(p);
             const int error = f ? 0 : errno;
             if (f)
                 std::fclose(f);
             return error;
         }},
    };
    for (const std::string& path : {pipe, device})
        for (const auto& w : writers) {
            SCOPED_TRACE(path + " " + w.writer);
            const int error = w.write(path);
            EXPECT_EQ(error, platform::kNotRegularFileError);
            EXPECT_EQ(platform::writeErrorText(path, error), platform::utf8ToWide(path) + L" is not a regular file.");
        }
    EXPECT_EQ(platform::writeErrorText("/x", ENOSPC), L"No space left on device");
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"null", "pipe"}));
}

// The files of a write under way go when the program is ended by a signal. A
// signal the program was started with set aside (SIGHUP under nohup, SIGINT
// for a script's background job) stays aside: the write goes on, and the next
// signal that ends the program still takes its files. The child starts as
// each case says, whatever this test program was started with.
TEST(StoreLock, AWriteEndedByASignalLeavesNoFileBehind)
{
    struct Case {
        int setAside; // ignored at start; 0 for none
        int sent;
    };
    const Case cases[] = {{0, SIGTERM}, {0, SIGINT}, {0, SIGHUP}, {SIGHUP, SIGHUP}, {SIGINT, SIGINT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.setAside) + " " + std::to_string(c.sent));
        TempDir dir;
        const std::string file = dir.file("out.nc");
        { std::ofstream(file) << "old"; }
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        Child child([&] {
            platform::test::defaultEndingSignals();
            if (c.setAside != 0)
                ::signal(c.setAside, SIG_IGN);
            platform::removeWriteFilesOnSignals();
            platform::StoreLock lock(dir.file("store.ini"));
            platform::ReplacingFile out(file);
            out.write("half a program");
            const char ok = lock.ok() && out.ok() ? 'y' : 'n';
            (void)!::write(ready[1], &ok, 1);
            for (;;)
                ::pause();
            return 0;
        });
        ::close(ready[1]);
        char ok = 0;
        const bool told = ::read(ready[0], &ok, 1) == 1;
        ::close(ready[0]);
        ASSERT_TRUE(told);
        EXPECT_EQ(ok, 'y');
        EXPECT_EQ(entries(dir.path()).size(), 3u); // the output, its temporary and the lock file
        ::kill(child.pid(), c.sent);
        // Delivered after the signal sent first, which would have ended it.
        const int ending = c.setAside == c.sent ? SIGTERM : c.sent;
        if (ending != c.sent)
            ::kill(child.pid(), ending);
        EXPECT_EQ(child.exitCode(), 100 + ending) << "ended as the signal ends it";
        EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"out.nc"});
        EXPECT_EQ(read(file), "old");
    }
}

namespace {

// A folder link on the way to a store: the walk judges it pointing to the
// user's folder; once judged, it is swapped for another user's link to a
// folder elsewhere. A writer that opens the folder by its path again lands there.
std::string linkPath, ownFolder, foreignFolder;
void swapAfterJudgement(const std::string&, bool judged)
{
    ::unlink(linkPath.c_str());
    if (!judged) {
        (void)!::symlink(ownFolder.c_str(), linkPath.c_str());
    } else {
        (void)!::symlink(foreignFolder.c_str(), linkPath.c_str());
        (void)!::lchown(linkPath.c_str(), kNobody, kNobody);
    }
}

} // namespace

TEST(StoreLock, NoWriterOpensTheFolderByItsPathAfterJudgingIt)
{
    TempDir dir;
    ownFolder = dir.file("own");
    foreignFolder = dir.file("foreign");
    linkPath = dir.file("link");
    fs::create_directory(ownFolder);
    fs::create_directory(foreignFolder);
    const std::string store = linkPath + "/store.ini";
    const struct {
        const char* writer;
        std::function<bool()> write;
    } writers[] = {
        {"settings", [&] { return platform::writeProfileString(std::string_view("S"), std::string_view("k"), std::string_view("v"), store); }},
        {"registry", [&] { return platform::RegistryStore(store).setInt(L"Software\\T", L"k", 1); }},
        {"section", [&] { return platform::rewriteProfileSection(L"S", nullptr, {{L"k", L"v"}}, store); }},
        {"whole store", [&] { return platform::replaceStoreFile(store, "x"); }},
    };
    for (const auto& w : writers) {
        SCOPED_TRACE(w.writer);
        fs::remove(ownFolder + "/store.ini");
        swapAfterJudgement("", false);
        platform::SetStoreWalkHookForTests(swapAfterJudgement);
        const bool written = w.write();
        platform::SetStoreWalkHookForTests(nullptr);
        EXPECT_TRUE(written);
        EXPECT_TRUE(fs::exists(ownFolder + "/store.ini"));
        EXPECT_EQ(entries(foreignFolder), std::vector<std::string>{}) << "written where the path leads after the judgement";
    }
}
