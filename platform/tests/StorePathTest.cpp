// The way to a store walked on descriptors: every link on it, at the file or
// at a folder above it, is judged alike by the reader, the writer, the check
// before a write and the making of the store's folder; a link swapped while a
// writer walks is never the one followed; the temporary file is always a new
// one; the files of killed writers go, those of writers at work stay; what
// cannot be written is named alike by the check and the writer. Giving a link
// to another user takes root, and so does running as a plain user in a child.

#include "platform/FileRead.h"
#include "platform/RegistryStore.h"
#include "platform/ReplacingFile.h"
#include "platform/StorePath.h"
#include "platform/TextCodec.h"

#include "ChildProcess.h"
#include "TestTempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <map>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace platform;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using Kind = FileError::Kind;

constexpr uid_t kOtherUser = 65534; // the user who planted a link
constexpr uid_t kPlainUser = 4242;  // a user without root's rights

const char* kindName(Kind kind)
{
    switch (kind) {
    case Kind::None: return "None";
    case Kind::Open: return "Open";
    case Kind::NotRegular: return "NotRegular";
    case Kind::TooLarge: return "TooLarge";
    case Kind::Read: return "Read";
    case Kind::Text: return "Text";
    case Kind::Write: return "Write";
    case Kind::Link: return "Link";
    case Kind::Busy: return "Busy";
    case Kind::Lock: return "Lock";
    case Kind::Owner: return "Owner";
    case Kind::NameTooLong: return "NameTooLong";
    }
    return "?";
}

// A result as the tests compare it: "ok", or the reason's kind, errno and target.
std::string outcome(bool ok, const FileError& why = {})
{
    if (ok)
        return "ok";
    return std::string(kindName(why.kind)) + " (" + std::strerror(why.error) + ") " + why.target;
}

std::string bytesOf(const std::string& path)
{
    std::string bytes;
    readFileBytes(path, bytes);
    return bytes;
}

void put(const std::string& path, const std::string& bytes, mode_t mode = 0644)
{
    fs::create_directories(fs::path(path).parent_path());
    ASSERT_TRUE(writeFileBytes(path, bytes)) << path;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

void linkAs(const std::string& to, const std::string& at, uid_t owner)
{
    fs::create_directories(fs::path(at).parent_path());
    fs::create_symlink(to, at);
    ASSERT_EQ(::lchown(at.c_str(), owner, owner), 0) << at;
}

// Everything under the folder (itself too) that is no link becomes the user's.
void giveTo(const std::string& folder, uid_t user)
{
    ASSERT_EQ(::chown(folder.c_str(), user, user), 0);
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        if (!e.is_symlink()) {
            ASSERT_EQ(::chown(e.path().c_str(), user, user), 0) << e.path();
        }
    }
}

// The names below a folder with each file's bytes or link's target.
std::map<std::string, std::string> contentsOf(const std::string& folder)
{
    std::map<std::string, std::string> seen;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        const std::string path = e.path().string();
        seen[path] = e.is_symlink() ? "-> " + fs::read_symlink(path).string() : e.is_directory() ? "/" : bytesOf(path);
    }
    return seen;
}

std::vector<std::string> namesStartingWith(const std::string& folder, const std::string& prefix)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name.rfind(prefix, 0) == 0)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Reads what the descriptor gives until its end or the limit.
bool readUntilEnd(int fd, std::string& out, std::chrono::seconds limit)
{
    using std::chrono::steady_clock;
    const auto until = steady_clock::now() + limit;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            return false;
        char buf[4096];
        const ssize_t got = ::read(fd, buf, sizeof buf);
        if (got <= 0)
            return got == 0;
        out.append(buf, static_cast<std::size_t>(got));
    }
}

// Waits for the child to end, at most the limit; then it is killed. Its wait status.
int reap(pid_t pid, std::chrono::seconds limit = 10s)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(5ms);
    }
    return status;
}

const char* const kNoReachableFolder = "no scratch folder in the temporary folder";

// Runs the function in a child process as the user (no groups, none of
// root's rights) and gives the text it returned.
std::string asUser(uid_t user, const std::function<std::string()>& run)
{
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return "no pipe";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(out[0]);
        const bool became = test::becomeUser(user);
        const std::string result = became ? run() : "cannot become the user";
        (void)!::write(out[1], result.data(), result.size());
        ::_exit(0);
    }
    ::close(out[1]);
    std::string result;
    if (!readUntilEnd(out[0], result, 10s))
        result += " (the child did not end)";
    ::close(out[0]);
    reap(pid);
    return result;
}

// The store of the level table; its folder is d/home/Tarnvik5.
const std::string kStore = "; Tarnvik settings store\r\n\r\n[Software\\T]\r\n\"N\"=dword:00000001\r\n";

// One level at which a link stands on the way to d/home/Tarnvik5/settingsW.ini.
struct LevelCase {
    const char* name;
    // Makes the links and the store below d; the user is me.
    void (*make)(const std::string& d, uid_t me);
    const char* refusedLink; // the link the reason names, below d; null: followed
    bool folderRefused;      // the link stands at the store's folder or above it
    const char* lands;       // followed: where the store's bytes are, below d
};

const LevelCase kLevels[] = {
    {"the user's link at the file",
     [](const std::string& d, uid_t me) {
         put(d + "/mine/settingsW.ini", kStore);
         linkAs(d + "/mine/settingsW.ini", d + "/home/Tarnvik5/settingsW.ini", me);
     },
     nullptr, false, "mine/settingsW.ini"},
    {"root's link at the store's folder",
     [](const std::string& d, uid_t) {
         put(d + "/mine/Tarnvik5/settingsW.ini", kStore);
         linkAs(d + "/mine/Tarnvik5", d + "/home/Tarnvik5", 0);
     },
     nullptr, false, "mine/Tarnvik5/settingsW.ini"},
    {"relative links of the user and of root at every level",
     [](const std::string& d, uid_t me) {
         put(d + "/mine/file/store", kStore);
         linkAs("mine/base", d + "/home", me);
         linkAs("../real", d + "/mine/base/Tarnvik5", 0);
         linkAs("../file/store", d + "/mine/real/settingsW.ini", me);
     },
     nullptr, false, "mine/file/store"},
    {"another user's link at the file",
     [](const std::string& d, uid_t) {
         put(d + "/theirs/settingsW.ini", kStore);
         linkAs(d + "/theirs/settingsW.ini", d + "/home/Tarnvik5/settingsW.ini", kOtherUser);
     },
     "home/Tarnvik5/settingsW.ini", false, nullptr},
    {"another user's link at the store's folder",
     [](const std::string& d, uid_t) {
         put(d + "/theirs/Tarnvik5/settingsW.ini", kStore);
         linkAs(d + "/theirs/Tarnvik5", d + "/home/Tarnvik5", kOtherUser);
     },
     "home/Tarnvik5", true, nullptr},
    {"another user's link at a parent folder, the store's folder still to be made",
     [](const std::string& d, uid_t) {
         fs::create_directories(d + "/theirs");
         linkAs(d + "/theirs", d + "/home", kOtherUser);
     },
     "home", true, nullptr},
    {"another user's link in the middle of a chain",
     [](const std::string& d, uid_t me) {
         put(d + "/theirs/settingsW.ini", kStore);
         linkAs(d + "/mine/one", d + "/home/Tarnvik5/settingsW.ini", me);
         linkAs("two", d + "/mine/one", kOtherUser);
         linkAs(d + "/theirs/settingsW.ini", d + "/mine/two", me);
     },
     "mine/one", false, nullptr},
    {"another user's link in a chain of folder links",
     [](const std::string& d, uid_t me) {
         put(d + "/theirs/Tarnvik5/settingsW.ini", kStore);
         linkAs(d + "/mine/a", d + "/home/Tarnvik5", me);
         linkAs(d + "/theirs/Tarnvik5", d + "/mine/a", kOtherUser);
     },
     "mine/a", true, nullptr},
};

// The check before a write, the read, the making of the store's folder, a
// registry write and a store write, one line each.
std::string storeOperations(const std::string& d)
{
    const std::string store = d + "/home/Tarnvik5/settingsW.ini";
    std::string lines;
    FileError why;
    lines += "check " + outcome(storeWritable(store, &why), why) + "\n";
    why = {};
    const int fd = openStoreFile(store, &why);
    std::string bytes;
    const bool read = fd >= 0 && readOpenFile(fd, bytes, kMaxTextFileBytes, &why);
    if (fd >= 0)
        ::close(fd);
    lines += "read " + (read && bytes != kStore ? std::string("other bytes") : outcome(read, why)) + "\n";
    why = {};
    lines += "folder " + outcome(makeStoreFolder(d + "/home/Tarnvik5", &why), why) + "\n";
    why = {};
    lines += "registry " + outcome(RegistryStore(store).setInt(L"Software\\T", L"N", 2, &why), why) + "\n";
    why = {};
    lines += "write " + outcome(replaceStoreFile(store, "new", &why), why) + "\n";
    return lines;
}

bool runningAsRoot()
{
    return ::geteuid() == 0;
}

} // namespace

TEST(StorePath, EveryLinkOnTheWayIsJudgedAlikeAtEveryLevel)
{
    if (!runningAsRoot())
        GTEST_SKIP() << "giving a link to another user takes root";
    // As root, whose own links are root's; and as a plain user in a child.
    for (const uid_t me : {uid_t{0}, kPlainUser}) {
        for (const auto& c : kLevels) {
            SCOPED_TRACE(std::string(c.name) + (me ? " (plain user)" : " (root)"));
            test::TempDir dir(test::folderOtherUsersReach());
            ASSERT_FALSE(dir.path().empty()) << kNoReachableFolder;
            const std::string d = dir.path();
            c.make(d, me);
            if (me)
                giveTo(d, me);
            const auto theirsBefore = c.refusedLink ? contentsOf(d + "/theirs") : std::map<std::string, std::string>{};

            const std::string got = me ? asUser(me, [&] { return storeOperations(d); }) : storeOperations(d);

            std::string expected;
            if (!c.refusedLink) {
                expected = "check ok\nread ok\nfolder ok\nregistry ok\nwrite ok\n";
            } else {
                const std::string refused = outcome(false, {Kind::Link, EPERM, 0, d + "/" + c.refusedLink});
                expected = "check " + refused + "\nread " + refused + "\nfolder "
                           + (c.folderRefused ? refused : std::string("ok")) + "\nregistry " + refused + "\nwrite "
                           + refused + "\n";
            }
            EXPECT_EQ(got, expected);
            if (c.lands) {
                EXPECT_EQ(bytesOf(d + "/" + c.lands), "new");
                EXPECT_TRUE(namesStartingWith(fs::path(d + "/" + c.lands).parent_path(), ".").empty());
            } else {
                EXPECT_EQ(contentsOf(d + "/theirs"), theirsBefore);
            }
        }
    }
}

// Another user swaps the store's link for one of their own, as fast as they
// can, while this user writes and reads: their file is never reached. A walk
// that judged one link and followed the next is caught within a few rounds;
// a thousand of them leave a wide margin.
TEST(StorePath, ALinkSwappedWhileAWriterWalksIsNeverTheOneFollowed)
{
    if (!runningAsRoot())
        GTEST_SKIP() << "giving a link to another user takes root";
    test::TempDir dir;
    const std::string mine = dir.file("mine/store.ini");
    const std::string theirs = dir.file("theirs/store.ini");
    put(mine, "mine");
    put(theirs, "theirs");
    const std::string store = dir.file("store.ini");
    linkAs(mine, store, 0);

    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        for (unsigned i = 0; !stop; ++i) {
            const bool foreign = i % 2 == 0;
            const std::string swap = dir.file(foreign ? "swap-theirs" : "swap-mine");
            if (::symlink((foreign ? theirs : mine).c_str(), swap.c_str()) != 0)
                continue;
            if (foreign)
                (void)!::lchown(swap.c_str(), kOtherUser, kOtherUser);
            (void)!::rename(swap.c_str(), store.c_str());
        }
    });
    int written = 0;
    int refused = 0;
    std::vector<std::string> unexpected;
    const std::string refusal = outcome(false, {Kind::Link, EPERM, 0, store});
    const auto until = std::chrono::steady_clock::now() + 5s;
    for (int i = 0; i < 1000 && std::chrono::steady_clock::now() < until; ++i) {
        ReplacingFile file(store);
        if (file.ok() && file.write("mine " + std::to_string(i)) && file.commit(false))
            ++written;
        else if (outcome(false, file.failure()) == refusal)
            ++refused;
        else
            unexpected.push_back("write: " + outcome(false, file.failure()));
        FileError why;
        const int fd = openStoreFile(store, &why);
        std::string bytes;
        if (fd >= 0 && readOpenFile(fd, bytes) && bytes == "theirs")
            unexpected.push_back("read their file");
        if (fd >= 0)
            ::close(fd);
    }
    stop = true;
    swapper.join();
    EXPECT_EQ(bytesOf(theirs), "theirs");
    EXPECT_EQ(namesStartingWith(dir.file("theirs"), ""), std::vector<std::string>{"store.ini"});
    EXPECT_TRUE(unexpected.empty()) << unexpected.size() << " times, first " << unexpected.front();
    // Both links were met: the swaps did cross the writes.
    EXPECT_GT(written, 0);
    EXPECT_GT(refused, 0);
}

namespace {

std::string plantedName(const std::string& base, int attempt)
{
    return "." + base + ".tmp-planted-" + std::to_string(attempt);
}

// Resets a test hook of the writer however the test ends.
struct WriterHooksReset {
    ~WriterHooksReset()
    {
        ReplacingFile::SetTemporaryNamesForTests(nullptr);
        ReplacingFile::SetAfterMakeForTests(nullptr);
    }
};

} // namespace

// Whatever is at the name of a temporary file already (a link to another
// file, a link to nothing, another writer's file) is neither followed nor
// truncated: the writer takes the next name.
TEST(StorePath, TheTemporaryFileIsAlwaysANewOne)
{
    for (const bool through : {false, true}) {
        SCOPED_TRACE(through ? "store written through its link" : "file replaced");
        test::TempDir dir;
        const std::string target = dir.file("repo/store");
        put(target, "old");
        const std::string path = through ? dir.file("store") : target;
        if (through)
            linkAs(target, path, ::geteuid());
        put(dir.file("victim"), "victim");
        fs::create_symlink(dir.file("victim"), dir.file("repo/" + plantedName("store", 0)));
        const std::string held = dir.file("repo/" + plantedName("store", 1));
        put(held, "another writer's");
        const UniqueFd holder(::open(held.c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_EQ(::flock(holder.get(), LOCK_EX), 0);
        fs::create_symlink(dir.file("made through a link"), dir.file("repo/" + plantedName("store", 2)));

        WriterHooksReset reset;
        ReplacingFile::SetTemporaryNamesForTests(plantedName);
        ReplacingFile file(path);
        EXPECT_TRUE(file.write("new"));
        EXPECT_TRUE(file.commit()) << outcome(false, file.failure());
        ReplacingFile::SetTemporaryNamesForTests(nullptr);

        EXPECT_EQ(bytesOf(target), "new");
        EXPECT_EQ(bytesOf(dir.file("victim")), "victim");
        EXPECT_EQ(fs::read_symlink(dir.file("repo/" + plantedName("store", 0))), dir.file("victim"));
        EXPECT_EQ(bytesOf(held), "another writer's");
        EXPECT_TRUE(fs::is_symlink(dir.file("repo/" + plantedName("store", 2))));
        EXPECT_FALSE(fs::exists(dir.file("made through a link")));
        EXPECT_EQ(namesStartingWith(dir.file("repo"), ".store.tmp-planted-").size(), 3u);
    }
}

namespace {

// Another copy writing the store: a child process that makes its temporary
// file, writes into it, says so and waits for the word to commit, or ends at
// once (_exit) without committing.
struct ChildWriter {
    pid_t pid = -1;
    int go = -1;
    bool ready = false;

    ChildWriter(const std::string& path, bool endAtOnce)
    {
        int toChild[2], fromChild[2];
        if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0)
            return;
        pid = ::fork();
        if (pid == 0) {
            ReplacingFile file(path);
            const bool wrote = file.write("child");
            (void)!::write(fromChild[1], wrote ? "w" : "f", 1);
            if (endAtOnce)
                ::_exit(3);
            char word = 0;
            const bool commit = ::read(toChild[0], &word, 1) == 1 && word == 'c';
            ::_exit(commit && file.commit(false) ? 0 : 1);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        go = toChild[1];
        pollfd p{fromChild[0], POLLIN, 0};
        char said = 0;
        ready = ::poll(&p, 1, 10000) == 1 && ::read(fromChild[0], &said, 1) == 1 && said == 'w';
        ::close(fromChild[0]);
    }
    std::string temporaryPrefix(const std::string& base) const
    {
        return "." + base + ".tmp" + std::to_string(pid) + "-";
    }
    // The child's wait status once it has committed.
    int commit()
    {
        (void)!::write(go, "c", 1);
        const int status = reap(pid);
        pid = -1;
        return status;
    }
    void kill()
    {
        ::kill(pid, SIGKILL);
        reap(pid);
        pid = -1;
    }
    ~ChildWriter()
    {
        if (pid > 0)
            kill();
        if (go >= 0)
            ::close(go);
    }
};

} // namespace

TEST(StorePath, TheFilesOfKilledWritersGoThoseOfWritersAtWorkStay)
{
    test::TempDir dir;
    const std::string store = dir.file("store.ini");
    put(store, "old");
    // Each starts while the ones before it are at work: they keep their files.
    ChildWriter atWork(store, false);
    ChildWriter killed(store, false);
    ChildWriter ended(store, true);
    ASSERT_TRUE(killed.ready && ended.ready && atWork.ready);
    const std::string killedPrefix = killed.temporaryPrefix("store.ini");
    const std::string endedPrefix = ended.temporaryPrefix("store.ini");
    const std::string atWorkPrefix = atWork.temporaryPrefix("store.ini");
    killed.kill();
    EXPECT_EQ(reap(ended.pid), 3 << 8);
    ended.pid = -1;
    // Names like a temporary file's that are no killed writer's: a link and another store's file.
    fs::create_symlink(dir.file("store.ini"), dir.file(".store.ini.tmp-link"));
    put(dir.file(".other.ini.tmp1"), "other");
    ASSERT_EQ(namesStartingWith(dir.path(), killedPrefix).size(), 1u);
    ASSERT_EQ(namesStartingWith(dir.path(), endedPrefix).size(), 1u);
    ASSERT_EQ(namesStartingWith(dir.path(), atWorkPrefix).size(), 1u);

    FileError why;
    ASSERT_TRUE(replaceStoreFile(store, "this copy's", &why)) << outcome(false, why);
    EXPECT_EQ(bytesOf(store), "this copy's");
    EXPECT_TRUE(namesStartingWith(dir.path(), killedPrefix).empty());
    EXPECT_TRUE(namesStartingWith(dir.path(), endedPrefix).empty());
    EXPECT_EQ(namesStartingWith(dir.path(), atWorkPrefix).size(), 1u);
    EXPECT_TRUE(fs::is_symlink(dir.file(".store.ini.tmp-link")));
    EXPECT_EQ(bytesOf(dir.file(".other.ini.tmp1")), "other");

    // The other copy's write goes through in its turn.
    EXPECT_EQ(atWork.commit(), 0);
    EXPECT_EQ(bytesOf(store), "child");
    EXPECT_EQ(namesStartingWith(dir.path(), ".store.ini.tmp"), std::vector<std::string>{".store.ini.tmp-link"});
}

// A writer starting in the moment between another's making of its temporary
// file and its lock takes that file for a killed writer's: the other writer
// sees its file gone and makes a new one.
TEST(StorePath, AWriterWhoseTemporaryFileWasTakenForALeftoverMakesAnother)
{
    test::TempDir dir;
    static std::string store;
    store = dir.file("store.ini");
    put(store, "old");
    WriterHooksReset reset;
    ReplacingFile::SetAfterMakeForTests([](const std::string&) {
        static int calls = 0;
        if (calls++ == 0)
            ReplacingFile another(store); // starts, cleans up and gives up
    });
    FileError why;
    EXPECT_TRUE(replaceStoreFile(store, "new", &why)) << outcome(false, why);
    ReplacingFile::SetAfterMakeForTests(nullptr);
    EXPECT_EQ(bytesOf(store), "new");
    EXPECT_TRUE(namesStartingWith(dir.path(), ".store.ini.tmp").empty());
}

// What cannot be written is named, the folder or the file that refused, and
// the check before a write says what the write says.
TEST(StorePath, WhatRefusesAWriteIsNamedAlikeByTheCheckAndTheWriter)
{
    if (!runningAsRoot())
        GTEST_SKIP() << "running as a plain user takes root";
    test::TempDir dir(test::folderOtherUsersReach());
    ASSERT_FALSE(dir.path().empty()) << kNoReachableFolder;
    const std::string d = dir.path();
    fs::create_directories(d + "/ro");
    put(d + "/locked/settings.ini", "x", 0666);
    put(d + "/mine/readonly.ini", "x", 0444);
    linkAs(d + "/locked/settings.ini", d + "/to-locked", kPlainUser);
    linkAs(d + "/mine/readonly.ini", d + "/to-readonly", 0);
    giveTo(d, kPlainUser);
    ASSERT_EQ(::chown((d + "/locked").c_str(), 0, 0), 0); // root's folder, open to all for reading only
    ASSERT_EQ(::chmod((d + "/locked").c_str(), 0755), 0);
    ASSERT_EQ(::chmod((d + "/ro").c_str(), 0500), 0);

    const struct {
        const char* path;
        bool root;         // refused for root too; otherwise run as the plain user only
        int error;
        const char* named; // the folder or file that refused; null: the path is named
    } cases[] = {
        {"ro/settings.ini", false, EACCES, "ro"},
        {"to-locked", false, EACCES, "locked"},
        {"to-readonly", true, EACCES, "mine/readonly.ini"},
        {"mine/readonly.ini/settings.ini", true, ENOTDIR, nullptr},
    };
    // The check, the write and the write's reason as the user reads it.
    auto judge = [](const std::string& path) {
        FileError checked;
        FileError written;
        const std::string check = outcome(storeWritable(path, &checked), checked);
        const std::string write = outcome(replaceStoreFile(path, "new", &written), written);
        return check + "\n" + write + "\n" + wideToUtf8(fileErrorText(path, written));
    };
    for (const auto& c : cases) {
        for (const bool root : {false, true}) {
            if (root && !c.root)
                continue;
            SCOPED_TRACE(std::string(c.path) + (root ? " (root)" : " (plain user)"));
            const std::string path = d + "/" + c.path;
            const std::string named = c.named ? d + "/" + c.named : std::string();
            const std::string refused = outcome(false, {Kind::Write, c.error, 0, named});
            EXPECT_EQ(root ? judge(path) : asUser(kPlainUser, [&] { return judge(path); }),
                      refused + "\n" + refused + "\n" + (c.named ? named : path) + " cannot be written: "
                          + std::strerror(c.error));
        }
    }
    EXPECT_EQ(bytesOf(d + "/mine/readonly.ini"), "x");
    EXPECT_EQ(bytesOf(d + "/locked/settings.ini"), "x");
    // Making a folder in a folder that refuses, or taking it as the store's, names that folder.
    const std::string refused = outcome(false, {Kind::Write, EACCES, 0, d + "/ro"});
    EXPECT_EQ(asUser(kPlainUser,
                     [&] {
                         FileError ro, below;
                         return outcome(makeStoreFolder(d + "/ro", &ro), ro) + "\n"
                                + outcome(makeStoreFolder(d + "/ro/Tarnvik5", &below), below);
                     }),
              refused + "\n" + refused);
}
