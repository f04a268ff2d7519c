// Stores kept as symbolic links (a dotfile manager's links into the user's
// own repository): read and written through the link, the link kept; a link
// that cannot be followed is told with its reason and never replaced. And
// the one notion of a missing file every reader shares.

#include "platform/FileRead.h"
#include "platform/IniProfile.h"
#include "platform/RegistryStore.h"
#include "platform/ReplacingFile.h"
#include "platform/TextCodec.h"

#include "TestTempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
namespace fs = std::filesystem;

namespace {

using Kind = FileError::Kind;

std::string utf16le(std::string_view ascii, bool bigEndian = false)
{
    std::string out = bigEndian ? std::string("\xFE\xFF", 2) : std::string("\xFF\xFE", 2);
    for (const char c : ascii)
        out += bigEndian ? std::string(1, '\0') + c : std::string(1, c) + '\0';
    return out;
}

std::string bytesOf(const std::string& path)
{
    std::string bytes;
    readFileBytes(path, bytes);
    return bytes;
}

const std::string kSettings = "[LAST_USED_VALUES]\r\nSettings.UseInch=0\r\nLanguage=SVE\r\nMaterial.Width=120.000000\r\n"
                              "Material.Height=80.000000\r\n";
const std::string kRegistry = "; Tarnvik settings store\r\n\r\n[Software\\T]\r\n\"Name\"=\"kept\"\r\n";

// One way a store's place can be a link: makes it in dir (the store's own
// file named "store", the target's contents given) and says what a reader and
// a writer find.
struct LinkCase {
    const char* name;
    // The path of the store, made below the folder with the target holding contents.
    std::function<std::string(const test::TempDir& dir, const std::string& contents)> make;
    bool readable;
    Kind kind;
    int error;
};

std::string linkTo(const test::TempDir& dir, const std::string& to)
{
    const std::string link = dir.file("store");
    fs::create_symlink(to, link);
    return link;
}

std::string withTarget(const test::TempDir& dir, const std::string& contents)
{
    fs::create_directories(dir.file("repo"));
    writeFileBytes(dir.file("repo/target"), contents);
    return dir.file("repo/target");
}

const LinkCase kLinkCases[] = {
    {"link to a store", [](const test::TempDir& d, const std::string& c) { return linkTo(d, withTarget(d, c)); },
     true, Kind::None, 0},
    {"relative link", [](const test::TempDir& d, const std::string& c) { withTarget(d, c); return linkTo(d, "repo/target"); },
     true, Kind::None, 0},
    {"chain of two links",
     [](const test::TempDir& d, const std::string& c) {
         withTarget(d, c);
         fs::create_symlink("target", d.file("repo/middle"));
         return linkTo(d, "repo/middle");
     },
     true, Kind::None, 0},
    {"dangling link", [](const test::TempDir& d, const std::string&) { return linkTo(d, d.file("gone")); }, false,
     Kind::Link, ENOENT},
    {"link into a missing folder",
     [](const test::TempDir& d, const std::string&) { return linkTo(d, d.file("no/such/folder/store")); }, false,
     Kind::Link, ENOENT},
    {"link loop",
     [](const test::TempDir& d, const std::string&) {
         fs::create_symlink(d.file("store"), d.file("other"));
         return linkTo(d, d.file("other"));
     },
     false, Kind::Link, ELOOP},
    {"link to /dev/zero", [](const test::TempDir& d, const std::string&) { return linkTo(d, "/dev/zero"); }, false,
     Kind::NotRegular, 0},
    {"link to a folder",
     [](const test::TempDir& d, const std::string&) {
         fs::create_directories(d.file("repo"));
         return linkTo(d, d.file("repo"));
     },
     false, Kind::NotRegular, 0},
};

// The names in the folder, the store's link and its target's bytes: what
// shows that nothing was made or replaced.
struct Found {
    std::vector<std::string> names;
    bool link;
    std::string target;
    std::string bytes;
    bool operator==(const Found&) const = default;
};

Found found(const test::TempDir& dir, const std::string& path)
{
    Found f;
    for (const auto& e : fs::recursive_directory_iterator(dir.path()))
        f.names.push_back(e.path().string());
    std::sort(f.names.begin(), f.names.end());
    std::error_code ec;
    f.link = fs::is_symlink(path, ec);
    f.target = f.link ? fs::read_symlink(path, ec).string() : std::string();
    f.bytes = bytesOf(path);
    return f;
}

} // namespace

TEST(StoreLinks, SettingsFileThroughItsLink)
{
    for (const auto& c : kLinkCases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string path = c.make(dir, utf16le(kSettings));
        FileError why;
        EXPECT_EQ(profileFileReadable(path, &why), c.readable);
        EXPECT_EQ(why.kind, c.kind);
        EXPECT_EQ(why.error, c.error);
        EXPECT_FALSE(why.missing());
        const Found before = found(dir, path);
        if (!c.readable) {
            EXPECT_EQ(getProfileString(L"LAST_USED_VALUES", L"Language", L"none", path), L"none");
            FileError writeWhy;
            EXPECT_FALSE(writeProfileString(L"LAST_USED_VALUES", L"Language", L"ENG", path, &writeWhy));
            EXPECT_EQ(writeWhy.kind, c.kind);
            FileError narrowWhy;
            EXPECT_FALSE(writeProfileString("LAST_USED_VALUES", "Language", "ENG", path, &narrowWhy));
            EXPECT_EQ(narrowWhy.kind, c.kind);
            FileError rewriteWhy;
            EXPECT_FALSE(rewriteProfileSection(L"LAST_USED_VALUES", nullptr, {{L"Language", L"ENG"}}, path, &rewriteWhy));
            EXPECT_EQ(rewriteWhy.kind, c.kind);
            EXPECT_EQ(found(dir, path), before);
            continue;
        }
        EXPECT_EQ(getProfileString(L"LAST_USED_VALUES", L"Language", L"", path), L"SVE");
        EXPECT_EQ(getProfileInt(L"LAST_USED_VALUES", L"Material.Width", 0, path), 120);
        ASSERT_TRUE(writeProfileString(L"LAST_USED_VALUES", L"DeleteWinPosRegKeyOnNextStart_ToLangChange", L"0", path));
        ASSERT_TRUE(rewriteProfileSection(L"LAST_USED_VALUES", nullptr, {{L"Settings.UseInch", L"1"}}, path));
        // The link stays the same link; its target holds the old keys and the new ones.
        EXPECT_TRUE(fs::is_symlink(path));
        EXPECT_EQ(fs::read_symlink(path), before.target);
        EXPECT_EQ(bytesOf(dir.file("repo/target")),
                  utf16le("[LAST_USED_VALUES]\r\nSettings.UseInch=1\r\nLanguage=SVE\r\nMaterial.Width=120.000000\r\n"
                          "Material.Height=80.000000\r\nDeleteWinPosRegKeyOnNextStart_ToLangChange=0\r\n"));
        EXPECT_EQ(found(dir, path).names, before.names); // no temporary file is left
    }
}

TEST(StoreLinks, SettingsLinkToAStoreInAnotherFormIsNeverWritten)
{
    test::TempDir dir;
    const std::string path = kLinkCases[0].make(dir, utf16le(kSettings, true)); // UTF-16BE
    FileError why;
    EXPECT_FALSE(profileFileReadable(path, &why));
    EXPECT_EQ(why.kind, Kind::Text);
    const Found before = found(dir, path);
    FileError writeWhy;
    EXPECT_FALSE(writeProfileString(L"LAST_USED_VALUES", L"Language", L"ENG", path, &writeWhy));
    EXPECT_EQ(writeWhy.kind, Kind::Text);
    EXPECT_EQ(found(dir, path), before);
}

TEST(StoreLinks, RegistryStoreThroughItsLink)
{
    for (const auto& c : kLinkCases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string path = c.make(dir, kRegistry);
        RegistryStore store(path);
        FileError why;
        EXPECT_EQ(store.readable(&why), c.readable);
        EXPECT_EQ(why.kind, c.kind);
        EXPECT_EQ(why.error, c.error);
        const Found before = found(dir, path);
        if (!c.readable) {
            EXPECT_FALSE(store.getString(L"Software\\T", L"Name"));
            FileError setWhy;
            EXPECT_FALSE(store.setString(L"Software\\T", L"Name", L"new", &setWhy));
            EXPECT_EQ(setWhy.kind, c.kind);
            EXPECT_FALSE(store.setInt(L"Software\\T", L"N", 1));
            EXPECT_FALSE(store.createKey(L"Software\\U"));
            EXPECT_EQ(found(dir, path), before);
            continue;
        }
        EXPECT_EQ(store.getString(L"Software\\T", L"Name"), std::optional<std::wstring>(L"kept"));
        ASSERT_TRUE(store.setInt(L"Software\\T", L"N", 7));
        EXPECT_TRUE(fs::is_symlink(path));
        EXPECT_EQ(fs::read_symlink(path), before.target);
        RegistryStore again(dir.file("repo/target"));
        EXPECT_EQ(again.getString(L"Software\\T", L"Name"), std::optional<std::wstring>(L"kept"));
        EXPECT_EQ(again.getInt(L"Software\\T", L"N"), std::optional<std::int32_t>(7));
    }
}

// Bytes that are no registry store (another form of text, random bytes) read
// as empty and are never saved over; an empty file or one of comments is a store.
TEST(StoreLinks, RegistryStoreOfBytesItCannotReadIsLeftAlone)
{
    std::string random;
    for (unsigned i = 0, x = 12345; i < 4096; ++i) {
        x = x * 1103515245u + 12345u;
        random += static_cast<char>((x >> 16) & 0xFF);
    }
    std::string junkText; // valid UTF-8 without a single line the store reads
    for (int i = 0; i < 100; ++i)
        junkText += "lorem ipsum " + std::to_string(i) + "\r\n";
    const struct {
        const char* name;
        std::string bytes;
        bool readable;
    } cases[] = {
        {"random bytes", random, false},
        {"UTF-16LE text", utf16le(kRegistry), false},
        {"Windows-1252 letters", "[Software\\T]\r\n\"Name\"=\"\xE5\xE4\xF6\"\r\n", false},
        {"text that is no store", junkText, false},
        {"empty", "", true},
        {"only comments and blank lines", "; Tarnvik settings store\r\n\r\n", true},
        {"a store with one damaged line", kRegistry + "garbage\r\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string path = dir.file("registry.ini");
        ASSERT_TRUE(writeFileBytes(path, c.bytes));
        RegistryStore store(path);
        FileError why;
        EXPECT_EQ(store.readable(&why), c.readable);
        EXPECT_EQ(why.kind, c.readable ? Kind::None : Kind::Text);
        FileError setWhy;
        EXPECT_EQ(store.setInt(L"Software\\T", L"N", 3, &setWhy), c.readable);
        if (!c.readable) {
            EXPECT_EQ(setWhy.kind, Kind::Text);
            EXPECT_EQ(bytesOf(path), c.bytes);
        } else {
            EXPECT_EQ(store.getInt(L"Software\\T", L"N"), std::optional<std::int32_t>(3));
        }
    }
}

// A link owned by another user may have been planted in a shared folder: it
// is followed neither to read nor to write.
TEST(StoreLinks, ALinkOfAnotherUserIsNotFollowed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a link to another user takes root";
    test::TempDir dir;
    const std::string path = kLinkCases[0].make(dir, utf16le(kSettings));
    ASSERT_EQ(::lchown(path.c_str(), 12345, 12345), 0);
    const Found before = found(dir, path);

    FileError why;
    EXPECT_FALSE(profileFileReadable(path, &why));
    EXPECT_EQ(why.kind, Kind::Link);
    EXPECT_EQ(why.error, EPERM);
    EXPECT_EQ(why.target, path);
    EXPECT_EQ(getProfileString(L"LAST_USED_VALUES", L"Language", L"none", path), L"none");
    FileError writeWhy;
    EXPECT_FALSE(writeProfileString(L"LAST_USED_VALUES", L"Language", L"ENG", path, &writeWhy));
    EXPECT_EQ(writeWhy.error, EPERM);

    RegistryStore store(path);
    FileError storeWhy;
    EXPECT_FALSE(store.readable(&storeWhy));
    EXPECT_EQ(storeWhy.error, EPERM);
    EXPECT_FALSE(store.setInt(L"Software\\T", L"N", 1));

    // One link of the chain is enough; a link of root is followed.
    test::TempDir chain;
    const std::string first = kLinkCases[2].make(chain, utf16le(kSettings));
    ASSERT_EQ(::lchown(chain.file("repo/middle").c_str(), 12345, 12345), 0);
    EXPECT_FALSE(writeProfileString(L"LAST_USED_VALUES", L"Language", L"ENG", first, &writeWhy));
    EXPECT_EQ(writeWhy.target, chain.file("repo/middle"));
    ASSERT_EQ(::lchown(chain.file("repo/middle").c_str(), 0, 0), 0);
    EXPECT_TRUE(writeProfileString(L"LAST_USED_VALUES", L"Language", L"ENG", first));
    EXPECT_EQ(found(dir, path), before);
}

TEST(StoreLinks, WritingThroughKeepsTheTargetsPermissionsAndRefusesWhatItCannotFollow)
{
    test::TempDir dir;
    const std::string path = kLinkCases[0].make(dir, "old");
    ASSERT_EQ(::chmod(dir.file("repo/target").c_str(), 0640), 0);
    // Root writing through a user's link leaves the user's file the user's.
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(dir.file("repo/target").c_str(), 12345, 12346), 0);
    }
    ASSERT_TRUE(replaceStoreFile(path, "new"));
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(bytesOf(dir.file("repo/target")), "new");
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("repo/target").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    if (root) {
        EXPECT_EQ(st.st_uid, 12345u);
        EXPECT_EQ(st.st_gid, 12346u);
    }
    // No temporary file is left beside the link or the target.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.file("repo")), fs::directory_iterator()), 1);

    test::TempDir other;
    const std::string dangling = kLinkCases[3].make(other, "");
    ReplacingFile file(dangling);
    EXPECT_FALSE(file.ok());
    EXPECT_EQ(file.failure().kind, Kind::Link);
    EXPECT_EQ(file.failure().target, other.file("gone"));
    EXPECT_FALSE(file.write("x"));
    EXPECT_FALSE(file.commit());
    EXPECT_FALSE(fs::exists(other.file("gone")));
    EXPECT_TRUE(fs::is_symlink(dangling));
    // A plain file or a missing one is written as replaceFileAtomically writes it.
    EXPECT_TRUE(replaceStoreFile(other.file("plain"), "a"));
    EXPECT_EQ(bytesOf(other.file("plain")), "a");
    FileError why;
    EXPECT_FALSE(replaceStoreFile(other.file("no/folder/file"), "a", &why));
    EXPECT_EQ(why.kind, Kind::Write);
    EXPECT_EQ(why.error, ENOENT);
}

// The reader's cache knows a file by what is at the path: a link pointed
// elsewhere is another file at once.
TEST(StoreLinks, ALinkPointedElsewhereIsReadAnew)
{
    test::TempDir dir;
    const std::string path = kLinkCases[0].make(dir, "[S]\r\nK=1\r\n");
    writeFileBytes(dir.file("repo/second"), "[S]\r\nK=2\r\n");
    EXPECT_EQ(getProfileString("S", "K", "", path), "1");
    fs::remove(path);
    fs::create_symlink(dir.file("repo/second"), path);
    EXPECT_EQ(getProfileString("S", "K", "", path), "2");
}

// "Missing" is nothing at all at the path; everything else that stops a
// read is a reason to leave the file alone.
TEST(FileReadMissing, OnlyNothingAtThePathIsMissing)
{
    test::TempDir dir;
    writeFileBytes(dir.file("plain"), "x");
    fs::create_directory(dir.file("folder"));
    fs::create_symlink(dir.file("gone"), dir.file("dangling"));
    fs::create_symlink(dir.file("no/such/folder/file"), dir.file("deep"));
    fs::create_symlink(dir.file("loop"), dir.file("loop"));
    const struct {
        const char* path;
        Kind kind;
        int error;
        bool missing;
    } cases[] = {
        {"nothing", Kind::Open, ENOENT, true},
        {"no/folder/nothing", Kind::Open, ENOENT, true},
        {"dangling", Kind::Link, ENOENT, false},
        {"deep", Kind::Link, ENOENT, false},
        {"loop", Kind::Link, ELOOP, false},
        {"plain/below", Kind::Open, ENOTDIR, false},
        {"folder", Kind::NotRegular, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string path = dir.file(c.path);
        FileError read;
        std::string bytes;
        EXPECT_FALSE(readFileBytes(path, bytes, kMaxTextFileBytes, &read));
        FileError opened;
        EXPECT_EQ(openRegularFile(path, &opened), -1);
        FileError checked;
        EXPECT_FALSE(canReadFile(path, kMaxTextFileBytes, &checked));
        for (const FileError& why : {read, opened, checked}) {
            EXPECT_EQ(why.kind, c.kind);
            EXPECT_EQ(why.error, c.error);
            EXPECT_EQ(why.missing(), c.missing);
        }
        // The settings reader shares the notion: only a missing file is readable (as empty).
        EXPECT_EQ(profileFileReadable(path), c.missing);
        EXPECT_EQ(RegistryStore(path).readable(), c.missing);
    }
    FileError why;
    ASSERT_EQ(openRegularFile(dir.file("dangling"), &why), -1);
    EXPECT_EQ(why.target, dir.file("gone"));
    EXPECT_EQ(fileErrorText(dir.file("dangling"), why).rfind(
                  utf8ToWide(dir.file("dangling") + " is a link to " + dir.file("gone") + ", which cannot be used: "), 0),
              0u);
}
