#include "platform/RegistryStore.h"
#include "platform/TextCodec.h"

#include "StoreBound.h"
#include "TestTempDir.h"
#include "UnusualFiles.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {
const std::wstring kApp = L"Software\\QuarvelBrisendal\\Tarnvik4";
const std::wstring kWorkspace = kApp + L"\\Workspace";
} // namespace

TEST(RegistryStore, ValuesRoundTripThroughTheFile)
{
    test::TempDir dir;
    const std::string file = dir.file("sub/registry.ini"); // the folder is made on the first write
    {
        RegistryStore store(file);
        ASSERT_TRUE(store.setString(kApp + L"\\Version 4.0", L"Name", L"a \"quoted\" \\ path\nline two \u00C5\U0001F600"));
        ASSERT_TRUE(store.setString(kApp, L"", L"default value"));
        ASSERT_TRUE(store.setInt(kWorkspace, L"Left", -25));
        ASSERT_TRUE(store.setInt(kWorkspace, L"Max", 0x7FFFFFFF));
        ASSERT_TRUE(store.setBinary(kWorkspace, L"Layout", {0x00, 0xFF, 0x10, 0x0a}));
        ASSERT_TRUE(store.setBinary(kWorkspace, L"Empty", {}));
    }
    RegistryStore store(file);
    EXPECT_EQ(store.getString(kApp + L"\\version 4.0", L"NAME"),
              std::optional<std::wstring>(L"a \"quoted\" \\ path\nline two \u00C5\U0001F600"));
    EXPECT_EQ(store.getString(L"software\\quarvelbrisendal\\TARNVIK4", L""), std::optional<std::wstring>(L"default value"));
    EXPECT_EQ(store.getInt(kWorkspace, L"left"), std::optional<std::int32_t>(-25));
    EXPECT_EQ(store.getInt(kWorkspace, L"Max"), std::optional<std::int32_t>(0x7FFFFFFF));
    EXPECT_EQ(store.getBinary(kWorkspace, L"Layout"), (std::optional<std::vector<std::uint8_t>>({0x00, 0xFF, 0x10, 0x0a})));
    EXPECT_EQ(store.getBinary(kWorkspace, L"Empty"), (std::optional<std::vector<std::uint8_t>>(std::vector<std::uint8_t>{})));
    // Missing values and values of another kind are not found.
    EXPECT_FALSE(store.getString(kWorkspace, L"Left").has_value());
    EXPECT_FALSE(store.getInt(kWorkspace, L"Nothing").has_value());
    EXPECT_FALSE(store.getInt(L"Software\\Nowhere", L"Left").has_value());

    // Replacing keeps one value with its first spelling.
    ASSERT_TRUE(store.setInt(kWorkspace, L"LEFT", 7));
    EXPECT_EQ(store.valueNames(kWorkspace), (std::vector<std::wstring>{L"Left", L"Max", L"Layout", L"Empty"}));
    EXPECT_EQ(store.getInt(kWorkspace, L"Left"), std::optional<std::int32_t>(7));
}

TEST(RegistryStore, KeysSubkeysAndSubtreeDelete)
{
    test::TempDir dir;
    RegistryStore store(dir.file("registry.ini"));
    ASSERT_TRUE(store.setInt(kWorkspace + L"\\Pane\\A", L"x", 1));
    ASSERT_TRUE(store.setInt(kWorkspace + L"\\Pane\\B", L"x", 2));
    ASSERT_TRUE(store.setInt(kApp + L"\\Version 4.0", L"Grid", 3));
    ASSERT_TRUE(store.createKey(kApp + L"\\Recent File List"));
    ASSERT_TRUE(store.setString(L"Software\\Microsoft\\CharMap", L"Font", L"Arial"));

    EXPECT_TRUE(store.keyExists(L"\\software\\QUARVELBRISENDAL\\")); // implicit parents exist too
    EXPECT_EQ(store.subKeys(L"Software"), (std::vector<std::wstring>{L"QuarvelBrisendal", L"Microsoft"}));
    EXPECT_EQ(store.subKeys(kApp), (std::vector<std::wstring>{L"Workspace", L"Version 4.0", L"Recent File List"}));
    EXPECT_EQ(store.subKeys(kWorkspace + L"\\pane"), (std::vector<std::wstring>{L"A", L"B"}));
    EXPECT_TRUE(store.subKeys(L"Software\\None").empty());

    EXPECT_TRUE(store.deleteValue(kWorkspace + L"\\Pane\\A", L"X"));
    EXPECT_FALSE(store.deleteValue(kWorkspace + L"\\Pane\\A", L"X"));
    EXPECT_TRUE(store.keyExists(kWorkspace + L"\\Pane\\A")); // the key stays without values
    EXPECT_TRUE(store.valueNames(kWorkspace + L"\\Pane\\A").empty());

    EXPECT_TRUE(store.deleteTree(L"software\\quarvelbrisendal\\tarnvik4\\WORKSPACE"));
    EXPECT_FALSE(store.keyExists(kWorkspace));
    EXPECT_FALSE(store.getInt(kWorkspace + L"\\Pane\\B", L"x").has_value());
    EXPECT_FALSE(store.deleteTree(kWorkspace)); // nothing left to delete
    // Siblings whose names only begin the same are untouched.
    EXPECT_EQ(store.getInt(kApp + L"\\Version 4.0", L"Grid"), std::optional<std::int32_t>(3));
    EXPECT_EQ(store.getString(L"Software\\Microsoft\\CharMap", L"Font"), std::optional<std::wstring>(L"Arial"));
    EXPECT_EQ(store.subKeys(kApp), (std::vector<std::wstring>{L"Version 4.0", L"Recent File List"}));
}

// A value named twice in the file is read, listed and written back once,
// as its later line. The changes of one write each see the ones before
// them: a value deleted earlier in it is not found by a change worked out
// from the store, and a key deleted and made again holds only what came
// after the deletion.
TEST(RegistryStore, ChangesOfOneWriteSeeTheOnesBeforeThem)
{
    using Change = RegistryStore::Change;
    test::TempDir dir;
    const std::string file = dir.file("registry.ini");
    const std::wstring recent = kApp + L"\\Recent File List";
    ASSERT_TRUE(writeFileBytes(file, "[Software\\QuarvelBrisendal\\Tarnvik4\\Recent File List]\r\n"
                                     "\"File1\"=\"old.rit\"\r\n\"File2\"=\"b.rit\"\r\n\"File1\"=\"a.rit\"\r\n"
                                     "[Software\\QuarvelBrisendal\\Tarnvik4\\Workspace\\Pane]\r\n"
                                     "\"x\"=dword:00000001\r\n"));
    RegistryStore store(file);
    EXPECT_EQ(store.getString(recent, L"File1"), std::optional<std::wstring>(L"a.rit"));
    EXPECT_EQ(store.valueNames(recent), (std::vector<std::wstring>{L"File1", L"File2"}));

    std::optional<std::wstring> seen = L"not read";
    Change read;
    read.from = [&](const RegistryStore::StringReader& found) {
        seen = found(recent, L"File2");
        return std::vector<Change>{};
    };
    const auto change = [](Change::Kind kind, const std::wstring& key, const std::wstring& name = {}, int number = 0) {
        Change c;
        c.kind = kind;
        c.key = key;
        c.name = name;
        c.number = number;
        return c;
    };
    ASSERT_TRUE(store.apply({change(Change::Kind::DeleteValue, recent, L"file2"), read,
                             change(Change::Kind::DeleteTree, kWorkspace),
                             change(Change::Kind::SetInt, kWorkspace + L"\\Pane", L"y", 2)}));
    EXPECT_EQ(seen, std::nullopt);
    EXPECT_EQ(store.valueNames(recent), std::vector<std::wstring>{L"File1"});
    EXPECT_EQ(store.getString(recent, L"File1"), std::optional<std::wstring>(L"a.rit"));
    EXPECT_EQ(store.valueNames(kWorkspace + L"\\Pane"), std::vector<std::wstring>{L"y"});
    EXPECT_EQ(store.getInt(kWorkspace + L"\\Pane", L"y"), std::optional<std::int32_t>(2));
    EXPECT_EQ(store.subKeys(kApp), (std::vector<std::wstring>{L"Recent File List", L"Workspace"}));
}

// A store read once is read again when another program rewrites it in
// place, in the same tick of the file system's clock and to the same size.
TEST(RegistryStore, AReadSeesTheFileAsAnotherProgramLeftIt)
{
    test::TempDir dir;
    const std::string file = dir.file("registry.ini");
    RegistryStore store(file);
    for (const std::string digit : {"1", "2", "3"}) {
        ASSERT_TRUE(writeFileBytes(file, "[Software\\T]\r\n\"N\"=dword:0000000" + digit + "\r\n"));
        EXPECT_EQ(store.getInt(L"Software\\T", L"N"), std::optional<std::int32_t>(std::stoi(digit)));
    }
    ASSERT_TRUE(std::filesystem::remove(file));
    EXPECT_FALSE(store.getInt(L"Software\\T", L"N").has_value());
}

TEST(RegistryStore, DamagedLinesLoseOnlyThemselves)
{
    test::TempDir dir;
    const std::string file = dir.file("registry.ini");
    ASSERT_TRUE(writeFileBytes(file, "[Software\\T]\n\"A\"=dword:0000000a\n\"B\"=dword:xyz\n\"C\"=\"unterminated\n"
                                     "\"D\"=hex:0,1\n\"E\"=\"fine\"\nrubbish\n\"F\"=hex:01,02\n"));
    RegistryStore store(file);
    EXPECT_EQ(store.getInt(L"Software\\T", L"A"), std::optional<std::int32_t>(10));
    EXPECT_EQ(store.getString(L"Software\\T", L"E"), std::optional<std::wstring>(L"fine"));
    EXPECT_EQ(store.getBinary(L"Software\\T", L"F"), (std::optional<std::vector<std::uint8_t>>({1, 2})));
    EXPECT_EQ(store.valueNames(L"Software\\T"), (std::vector<std::wstring>{L"A", L"E", L"F"}));
}

// A store that is there but cannot be read reads as empty and is never
// overwritten with what little was read; a missing one is simply made.
TEST(RegistryStore, AFileItCannotReadIsNeverOverwritten)
{
    for (const auto& kind : test::kUnusualFiles) {
        SCOPED_TRACE(kind.what);
        test::TempDir dir;
        const std::string file = test::makeUnusualFile(dir.file("registry.ini"), kind);
        const auto type = std::filesystem::symlink_status(file).type();
        RegistryStore store(file);
        EXPECT_FALSE(store.getInt(L"Software\\T", L"N"));
        EXPECT_EQ(store.setInt(L"Software\\T", L"N", 5), kind.missing);
        EXPECT_EQ(store.createKey(L"Software\\U"), kind.missing);
        if (!kind.missing) {
            EXPECT_EQ(std::filesystem::symlink_status(file).type(), type);
        }
    }

    test::TempDir dir;
    const std::string file = dir.file("registry.ini");
    std::fclose(std::fopen(file.c_str(), "wb"));
    std::filesystem::resize_file(file, kMaxTextFileBytes + 1); // sparse: costs no disk
    RegistryStore store(file);
    EXPECT_FALSE(store.setInt(L"Software\\T", L"N", 5));
    EXPECT_EQ(std::filesystem::file_size(file), kMaxTextFileBytes + 1);
}

TEST(RegistryStore, DefaultFileFollowsTheUserFolder)
{
    test::TempDir dir;
    test::ScopedEnv env("TARNVIK_USER_APPDATA", dir.path());
    EXPECT_EQ(RegistryStore().file(), dir.path() + "/tarnvik/registry.ini");
}

// No change makes a store larger than its reader takes: it fails with
// TooLarge and leaves the file byte for byte; one that stays within is written.
TEST(RegistryStore, AChangeNeverMakesAStoreItsReaderRefuses)
{
    // A bound of 64 parts of 4 KiB.
    constexpr std::size_t kPart = 4u << 10;
    const test::StoreBound bound(64 * kPart);
    test::TempDir dir;
    const std::string file = dir.file("registry.ini");
    const std::string bytes = "[Software\\T]\r\n\"Name\"=\"kept\"\r\n";
    const struct {
        const char* name;
        std::size_t size; // of the value, written as hex: three characters a byte
        bool written;
    } cases[] = {
        {"a value of 22 parts: 66 parts as text", 22 * kPart, false},
        {"a value of 1 part", kPart, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeFileBytes(file, bytes));
        RegistryStore store(file);
        FileError why;
        EXPECT_EQ(store.setBinary(L"Software\\T", L"Blob", std::vector<std::uint8_t>(c.size, 0xAB), &why), c.written);
        EXPECT_EQ(store.getBinary(L"Software\\T", L"Blob").value_or(std::vector<std::uint8_t>{}).size(),
                  c.written ? c.size : 0);
        EXPECT_EQ(store.getString(L"Software\\T", L"Name"), std::optional<std::wstring>(L"kept"));
        if (c.written)
            continue;
        EXPECT_EQ(why.kind, FileError::Kind::TooLarge);
        EXPECT_EQ(why.limit, 64 * kPart);
        std::string after;
        ASSERT_TRUE(readFileBytes(file, after));
        EXPECT_EQ(after, bytes);
    }
}

// A change that makes the store exactly as large as its reader takes is
// written and read as the next start reads it; one byte more is refused
// and leaves the store as it was.
TEST(RegistryStore, AStoreAtItsBoundIsWrittenAndOneByteMoreIsNot)
{
    constexpr std::size_t kBound = 16u << 10;
    const test::StoreBound bound(kBound);
    test::TempDir dir;
    const std::string file = dir.file("registry.ini");
    RegistryStore store(file);
    ASSERT_TRUE(store.setString(L"Software\\T", L"Text", L""));
    const std::wstring fill(kBound - std::filesystem::file_size(file), L'x');
    ASSERT_TRUE(store.setString(L"Software\\T", L"Text", fill));
    EXPECT_EQ(std::filesystem::file_size(file), kBound);
    EXPECT_TRUE(RegistryStore(file).readable());
    EXPECT_EQ(RegistryStore(file).getString(L"Software\\T", L"Text"), std::optional<std::wstring>(fill));
    FileError why;
    EXPECT_FALSE(store.setString(L"Software\\T", L"Text", fill + L"x", &why));
    EXPECT_EQ(why.kind, FileError::Kind::TooLarge);
    EXPECT_EQ(std::filesystem::file_size(file), kBound);
    EXPECT_EQ(RegistryStore(file).getString(L"Software\\T", L"Text"), std::optional<std::wstring>(fill));
}
