// The favourites in the all-users settings file: bytes of a new entry, the
// values read back, deleting, refusing the workpiece.

#include "DocTestEnv.h"

#include "document/FavoritesStore.h"
#include "model/CMMDisplay.h"
#include "model/StdText.h"
#include "model/TextMaterial.h"
#include "platform/IniProfile.h"
#include "platform/StoreLock.h"
#include "platform/TextCodec.h"
#include "shared/SettingsFile.h"
#include "shared/SettingsStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <numeric>
#include <set>

namespace {

using doctest::DocEnv;

class FavoritesStoreTest : public DocEnv {
protected:
    void SetUp() override
    {
        DocEnv::SetUp();
        useStrokeFont();
        program = start();
        keptSnap = theDisplay.snap;
        theDisplay.snap = 0;
    }
    void TearDown() override
    {
        theDisplay.snap = keptSnap;
        program.reset();
        DocEnv::TearDown();
    }

    std::unique_ptr<StdText> makeText(const char* text)
    {
        auto t = std::make_unique<StdText>(*program->doc->StrokeFonts().front(), text, &program->doc->m_defaultParams);
        t->X = 12.5;
        t->Y = -3.25;
        t->W = 40.0;
        t->H = 10.0;
        t->angle = 0.5;
        t->layoutFlags = 9;
        t->boxWidth = 1.5;
        t->params.ToolDia = 0.4;
        t->params.ToolNr = 3;
        t->params.DepthZ = -0.2;
        t->params.FastHeightZ = 2.0;
        t->params.FeedXY = 300.0;
        t->params.FeedZ = 120.0;
        t->params.Speed = -18000.0;
        t->params.CharSpace = 1.25;
        t->mirrorX = 1;
        return t;
    }

    std::string allUsersFile()
    {
        std::string file;
        shared::SettingsFilePath(2, file);
        return file;
    }
    std::wstring value(const std::string& key)
    {
        return platform::getProfileString(std::wstring_view(L"LAST_USED_VALUES"), platform::cp1252ToWide(key),
                                          std::wstring_view(L"<none>"), allUsersFile());
    }

    // Entry n read into a new single-line text "AB".
    std::unique_ptr<StdText> readBack(int n = 1)
    {
        auto back = std::make_unique<StdText>(*program->doc->StrokeFonts().front(), "AB", &program->doc->m_defaultParams);
        EXPECT_EQ(ReadFavorite(SettingsSnapshot(2), n, back.get()), 0);
        return back;
    }

    std::unique_ptr<Program> program;
    int keptSnap = 0;
};

// The file as the table describes it: UTF-16LE with its mark, one section,
// the count first, then the entry's keys in their order.
std::string utf16File(const std::vector<std::string>& lines)
{
    std::string text = "[LAST_USED_VALUES]\r\n";
    for (const auto& line : lines)
        text += line + "\r\n";
    std::string bytes = "\xFF\xFE";
    for (char c : text) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

TEST_F(FavoritesStoreTest, FirstFavouriteOfAnEmptyStoreHasTheTableBytes)
{
    auto text = makeText("AB");
    AddFavorite(text.get());
    const std::string expected = utf16File({
        "SPEEDTXT.NrOfTexts=1",
        "SPEEDTXT.1.Text=AB",
        "SPEEDTXT.1.Font=small.fnt",
        "SPEEDTXT.1.IsStd=1",
        "SPEEDTXT.1.IsArc=0",
        "SPEEDTXT.1.X=12.500000",
        "SPEEDTXT.1.Y=-3.250000",
        "SPEEDTXT.1.W=40.000000",
        "SPEEDTXT.1.H=10.000000",
        "SPEEDTXT.1.A=0.500000",
        "SPEEDTXT.1.A1=0",
        "SPEEDTXT.1.A2=0",
        "SPEEDTXT.1.R=0",
        "SPEEDTXT.1.Method=9",
        "SPEEDTXT.1.BoxWidth=1.500000",
        "SPEEDTXT.1.ToolDia=0.400000",
        "SPEEDTXT.1.ToolNr=3.000000",
        "SPEEDTXT.1.DepthZ=-0.200000",
        "SPEEDTXT.1.FastZ=2.000000",
        "SPEEDTXT.1.FeedXY=300.000000",
        "SPEEDTXT.1.FeedZ=120.000000",
        "SPEEDTXT.1.Speed=-18000.000000",
        "SPEEDTXT.1.CharSpace=1.250000",
        "SPEEDTXT.1.MirrorX=1",
        "SPEEDTXT.1.MirrorY=0",
    });
    EXPECT_EQ(doctest::readBytes(allUsersFile()), expected);
    EXPECT_EQ(GetFavoriteCount(), 1);
    EXPECT_TRUE(hook.boxes().empty());
}

TEST_F(FavoritesStoreTest, ArcTextStoresItsAnglesAndComesBack)
{
    struct Case {
        double end;
        const wchar_t* storedEnd;
    } cases[] = {{7.0, L"0.716815"}, {6.0, L"6.000000"}};
    int n = 0;
    for (const auto& c : cases) {
        auto text = makeText("AB");
        text->onArc = 1;
        text->angle = -0.25;
        text->endAngle = c.end;
        text->radius = 55.0;
        AddFavorite(text.get());
        ++n;
        const std::string e = "SPEEDTXT." + std::to_string(n) + ".";
        EXPECT_EQ(value(e + "IsArc"), L"1");
        EXPECT_EQ(value(e + "A1"), L"-0.250000");
        EXPECT_EQ(value(e + "A2"), c.storedEnd);
        EXPECT_EQ(value(e + "R"), L"55.000000");
        EXPECT_EQ(value(e + "IsClockwise"), L"1"); // a single-line text starting below 0
    }
    EXPECT_EQ(GetFavoriteCount(), 2);

    const auto back = readBack();
    EXPECT_EQ(back->onArc, 1);
    EXPECT_EQ(back->frame.isArc, 1);
    EXPECT_DOUBLE_EQ(back->X, 12.5);
    EXPECT_DOUBLE_EQ(back->Y, -3.25);
    EXPECT_DOUBLE_EQ(back->angle, -0.25);
    EXPECT_DOUBLE_EQ(back->radius, 55.0);
    EXPECT_EQ(back->layoutFlags, 9);
    EXPECT_DOUBLE_EQ(back->boxWidth, 1.5);
    EXPECT_EQ(back->params.ToolNr, 3);
    EXPECT_DOUBLE_EQ(back->params.ToolDia, 0.4);
    EXPECT_DOUBLE_EQ(back->params.DepthZ, -0.2);
    EXPECT_DOUBLE_EQ(back->params.FastHeightZ, 2.0);
    EXPECT_DOUBLE_EQ(back->params.FeedXY, 300.0);
    EXPECT_DOUBLE_EQ(back->params.FeedZ, 120.0);
    EXPECT_DOUBLE_EQ(back->params.Speed, -18000.0);
    EXPECT_DOUBLE_EQ(back->params.CharSpace, 1.25);
    EXPECT_EQ(back->mirrorX, 1);
    EXPECT_EQ(back->mirrorY, 0);
}

TEST_F(FavoritesStoreTest, HorizontalTextReadBackWithDefaultsForMissingKeys)
{
    auto text = makeText("AB");
    AddFavorite(text.get());
    WriteSettingString(2, "SPEEDTXT.1.ToolNr", "2.9");
    platform::deleteProfileKey(std::wstring_view(L"LAST_USED_VALUES"), std::wstring_view(L"SPEEDTXT.1.Method"),
                               allUsersFile());
    platform::deleteProfileKey(std::wstring_view(L"LAST_USED_VALUES"), std::wstring_view(L"SPEEDTXT.1.FeedZ"),
                               allUsersFile());
    // An entry of an earlier version: no spacing or mirroring of its own.
    for (const wchar_t* key : {L"SPEEDTXT.1.CharSpace", L"SPEEDTXT.1.MirrorX", L"SPEEDTXT.1.MirrorY"})
        platform::deleteProfileKey(std::wstring_view(L"LAST_USED_VALUES"), std::wstring_view(key), allUsersFile());

    const auto back = readBack();
    EXPECT_EQ(back->onArc, 0);
    EXPECT_DOUBLE_EQ(back->X, 12.5);
    EXPECT_DOUBLE_EQ(back->Y, -3.25);
    EXPECT_DOUBLE_EQ(back->angle, 0.5);
    EXPECT_EQ(back->params.ToolNr, 2);
    EXPECT_EQ(back->layoutFlags, 8);
    EXPECT_DOUBLE_EQ(back->params.FeedZ, 0.0);
    EXPECT_DOUBLE_EQ(back->params.CharSpace, program->doc->m_defaultParams.CharSpace);
    EXPECT_EQ(back->mirrorX, 0);
}

// A stored number that is not finite, or that the field showing it would
// refuse (a width of 0, a letter spacing above 100), is a damaged value: the
// key's message, then what the entry gives without the key.
TEST_F(FavoritesStoreTest, DamagedNumbersReadAsMissing)
{
    auto text = makeText("AB");
    AddFavorite(text.get());
    using Value = double (*)(const TextObject&);
    const Value x = [](const TextObject& o) { return o.X; };
    const Value w = [](const TextObject& o) { return o.W; };
    const Value h = [](const TextObject& o) { return o.H; };
    const Value toolNr = [](const TextObject& o) { return double(o.params.ToolNr); };
    const Value speed = [](const TextObject& o) { return o.params.Speed; };
    const Value flags = [](const TextObject& o) { return double(o.layoutFlags); };
    struct Case {
        std::string key;
        std::string stored;
        Value value;
    };
    std::vector<Case> cases = {
        {"SPEEDTXT.1.W", "0", w},
        {"SPEEDTXT.1.W", "-0", w},
        {"SPEEDTXT.1.H", "-100", h},
        {"SPEEDTXT.1.CharSpace", "101", [](const TextObject& o) { return o.params.CharSpace; }},
        {"SPEEDTXT.1.BoxWidth", "-1", [](const TextObject& o) { return o.boxWidth; }},
        {"SPEEDTXT.1.FeedXY", "100000", [](const TextObject& o) { return o.params.FeedXY; }},
        {"SPEEDTXT.1.ToolNr", "3000000000", toolNr},
    };
    const std::string hugeDigits = "1" + std::string(400, '0');
    const std::pair<const char*, Value> numbers[] = {
        {"SPEEDTXT.1.X", x}, {"SPEEDTXT.1.W", w}, {"SPEEDTXT.1.ToolNr", toolNr},
        {"SPEEDTXT.1.Speed", speed}, {"SPEEDTXT.1.Method", flags},
    };
    for (const auto& [key, value] : numbers)
        for (const std::string& stored : {hugeDigits, "-" + hugeDigits, std::string("1e400"), std::string("nan"),
                                          std::string("inf"), std::string("-inf")})
            cases.push_back({key, stored, value});
    const auto remove = [&](const std::string& key) {
        platform::deleteProfileKey(std::wstring_view(L"LAST_USED_VALUES"), platform::cp1252ToWide(key),
                                   allUsersFile());
    };
    for (const auto& c : cases)
        remove(c.key);
    EXPECT_DOUBLE_EQ(readBack()->Y, -3.25); // the rest of the entry stays
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key + "=" + c.stored);
        const double missing = c.value(*readBack());
        WriteSettingString(2, c.key, c.stored);
        hook.clear();
        EXPECT_EQ(c.value(*readBack()), missing);
        // The key is named once (a number beyond any field is first said as such).
        std::vector<std::wstring> named;
        for (const std::wstring& t : hook.boxTexts())
            if (t.starts_with(L"Settingvalue "))
                named.push_back(t);
        EXPECT_EQ(named, std::vector<std::wstring>{L"Settingvalue " + platform::cp1252ToWide(c.key)
                                                   + L". incorrect numeric value"});
        remove(c.key);
    }
}

// A favourite comes back where it was stored, with snapping on too.
TEST_F(FavoritesStoreTest, ReadBackKeepsItsPlaceOffTheGrid)
{
    auto text = makeText("AB");
    AddFavorite(text.get());
    theDisplay.snap = 1;
    theDisplay.gridX = theDisplay.gridY = 5;
    const auto back = readBack();
    EXPECT_DOUBLE_EQ(back->X, 12.5);
    EXPECT_DOUBLE_EQ(back->Y, -3.25);
}

// A damaged count in the shared store: below 0 it reads as 0, above the
// number of the last entry the file holds it reads as that number. The next
// favourite goes right after it and is counted, so it is listed.
TEST_F(FavoritesStoreTest, DamagedCountIsBoundedAndTheNextFavouriteIsCounted)
{
    // Entries 1 and 3; entry 2 was deleted (only what a deletion leaves is there).
    const std::vector<std::string> entries = {
        "SPEEDTXT.1.Text=A", "SPEEDTXT.1.Font=small.fnt", "SPEEDTXT.1.IsStd=1", "SPEEDTXT.2.A1=0",
        "SPEEDTXT.2.Method=8", "SPEEDTXT.3.Text=C", "SPEEDTXT.3.Font=small.fnt", "SPEEDTXT.3.IsStd=1",
    };
    struct Case {
        const char* count; // nullptr: no count
        bool withEntries;
        int reads;
        std::vector<int> listed;
    } cases[] = {
        {"-3", false, 0, {}},          {"-3", true, 0, {}},         {"2147483647", false, 0, {}},
        {"2147483647", true, 3, {1, 3}}, {"5", true, 3, {1, 3}},     {"2", true, 2, {1}},
        {"3", true, 3, {1, 3}},        {nullptr, true, 0, {}},
    };
    std::filesystem::create_directories(std::filesystem::path(allUsersFile()).parent_path());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.count ? c.count : "none") + (c.withEntries ? " with entries" : ""));
        std::vector<std::string> lines;
        if (c.count)
            lines.push_back(std::string("SPEEDTXT.NrOfTexts=") + c.count);
        if (c.withEntries)
            lines.insert(lines.end(), entries.begin(), entries.end());
        doctest::writeBytes(allUsersFile(), utf16File(lines));
        EXPECT_EQ(GetFavoriteCount(), c.reads);
        EXPECT_EQ(GetFavoriteEntries(SettingsSnapshot(2)), c.listed);

        auto text = makeText("NEW");
        AddFavorite(text.get());
        const int added = c.reads + 1;
        EXPECT_EQ(GetFavoriteCount(), added);
        EXPECT_EQ(value("SPEEDTXT.NrOfTexts"), std::to_wstring(added));
        EXPECT_EQ(value("SPEEDTXT." + std::to_string(added) + ".Text"), L"NEW");
        const std::vector<int> listed = GetFavoriteEntries(SettingsSnapshot(2));
        ASSERT_FALSE(listed.empty());
        EXPECT_EQ(listed.back(), added);
    }
    EXPECT_TRUE(hook.boxes().empty());
}

// Only keys an entry of that number would have make an entry: the name as the
// store writes it (without regard to case), a number without sign or leading
// zero, and one of the names a deletion removes.
TEST_F(FavoritesStoreTest, GapsAndForeignKeysAreNoEntries)
{
    std::filesystem::create_directories(std::filesystem::path(allUsersFile()).parent_path());
    doctest::writeBytes(allUsersFile(), utf16File({
                                            "SPEEDTXT.NrOfTexts=2147483647",
                                            "SPEEDTXT.1.Text=A",
                                            "SPEEDTXT.2.Method=8",
                                            "speedtxt.4.TEXT=D",
                                            "SPEEDTXT.05.Text=E",
                                            "SPEEDTXT.+6.Text=F",
                                            "SPEEDTXT.7.Unknown=G",
                                            "SPEEDTXT.8.X=1.0",
                                            "SPEEDTXT.9Text=I",
                                            "SPEEDTXT.2147483647.Text=Z",
                                            "SPEEDTXT.99999999999.Text=Z",
                                        }));
    EXPECT_EQ(GetFavoriteEntries(SettingsSnapshot(2)), (std::vector<int>{1, 4, 8}));
    EXPECT_EQ(GetFavoriteCount(), 8);
}

// Edits write the whole list back at once, leaving the bytes that deleting
// every entry and adding the list's one by one leaves.
TEST_F(FavoritesStoreTest, EditedListEqualsDeletingAndAddingEach)
{
    for (const char* t : {"A", "B", "AB"}) {
        auto text = makeText(t);
        text->onArc = t[1] != 0;
        text->endAngle = 2.0;
        AddFavorite(text.get());
    }
    WriteSettingInt(2, "SPEEDTXT.NrOfTexts", 7); // damaged
    const std::string start = doctest::readBytes(allUsersFile());
    std::vector<FavoriteKeys> was;
    for (int n = 1; n <= 3; ++n)
        was.push_back(ReadFavoriteKeys(SettingsSnapshot(2), n));
    auto first = makeText("BA");
    auto second = makeText("B");
    second->angle = 1.0;

    // Deleting entries 1 to the count removes these keys of each (not A1,
    // A2, R, IsClockwise, Method, BoxWidth) and brings the count to 0, in
    // the order the store keeps.
    const int count = GetFavoriteCount();
    EXPECT_EQ(count, 3);
    RewriteIniValuesW(2, [count](std::wstring_view key) {
        for (int n = 1; n <= count; ++n) {
            for (const wchar_t* name : {L"ToolDia", L"ToolNr", L"DepthZ", L"FastZ", L"FeedXY", L"FeedZ", L"Speed",
                                        L"Text", L"Font", L"IsStd", L"IsArc", L"X", L"Y", L"W", L"H", L"A",
                                        L"CharSpace", L"MirrorX", L"MirrorY"}) {
                if (key == L"SPEEDTXT." + std::to_wstring(n) + L"." + name)
                    return true;
            }
        }
        return false;
    }, {{L"SPEEDTXT.NrOfTexts", L"0"}});
    AddFavorite(first.get());
    AddFavorite(second.get());
    const std::string oneByOne = doctest::readBytes(allUsersFile());

    doctest::writeBytes(allUsersFile(), start);
    std::vector<size_t> missed;
    ASSERT_TRUE(EditFavorites({{was[0], FavoriteKeysOf(*first)}, {was[1], FavoriteKeysOf(*second)},
                               {was[2], std::nullopt}},
                              missed));
    EXPECT_TRUE(missed.empty());
    EXPECT_EQ(doctest::readBytes(allUsersFile()), oneByOne);
    EXPECT_EQ(GetFavoriteCount(), 2);
    EXPECT_EQ(value("SPEEDTXT.3.IsClockwise"), L"0"); // what a deletion leaves stays
    EXPECT_EQ(value("SPEEDTXT.3.Text"), L"<none>");
}

// Copies of the program that add favourites at the same moment each get an
// entry of their own: the number is taken from the store in its turn, so no
// adder writes over an entry another has just added. Six adds each are
// enough for an adder that took its number before its turn to write over
// another's entry, with every core busy too.
TEST_F(FavoritesStoreTest, AddersAtTheSameMomentGetEntriesOfTheirOwn)
{
    constexpr int kAdders = 4;
    constexpr int kEach = 6;
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    std::vector<pid_t> adders;
    for (int p = 0; p < kAdders; ++p) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(gate[1]);
            char go = 0;
            int failed = ::read(gate[0], &go, 1) == 0 ? 0 : 1; // all start when the gate closes
            for (int k = 0; k < kEach; ++k) {
                auto text = makeText(("P" + std::to_string(p) + "." + std::to_string(k)).c_str());
                failed += AddFavorite(text.get()) ? 0 : 1;
            }
            ::_exit(failed);
        }
        adders.push_back(pid);
    }
    ::close(gate[0]);
    ::close(gate[1]);
    for (const pid_t pid : adders) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "an add failed";
    }
    const SettingsSnapshot now(2);
    std::vector<int> numbers(kAdders * kEach);
    std::iota(numbers.begin(), numbers.end(), 1);
    EXPECT_EQ(GetFavoriteEntries(now), numbers);
    EXPECT_EQ(GetFavoriteCount(now), kAdders * kEach);
    std::set<std::wstring> texts;
    for (const int n : numbers)
        texts.insert(ReadFavoriteTextW(now, n));
    EXPECT_EQ(texts.size(), numbers.size()) << "an entry was written twice";
}

// Changes made from entries read earlier meet a store that another writer
// has renumbered and added to: each finds its entry by its keys, the other's
// entry stays after those kept, and a change whose entry is no longer there
// as it was read is not made and is named.
TEST_F(FavoritesStoreTest, EditsFindTheirEntriesByWhatTheyAre)
{
    for (const char* t : {"A", "B", "AB", "BB"}) {
        auto text = makeText(t);
        AddFavorite(text.get());
    }
    const SettingsSnapshot read(2);
    std::vector<FavoriteKeys> was;
    for (int n = 1; n <= 4; ++n)
        was.push_back(ReadFavoriteKeys(read, n));
    // Meanwhile: "A" deleted and "BB" changed elsewhere (the list renumbered),
    // and a new favourite added.
    auto changed = makeText("BB2");
    auto added = makeText("NEW");
    std::vector<size_t> missed;
    ASSERT_TRUE(EditFavorites({{was[0], std::nullopt}, {was[3], FavoriteKeysOf(*changed)}}, missed));
    ASSERT_TRUE(AddFavorite(added.get()));

    auto retyped = makeText("BA");
    // New texts for the favourites deleted and changed elsewhere: neither is kept.
    auto lateA = makeText("A2"), lateBB = makeText("BB3");
    ASSERT_TRUE(EditFavorites({{was[2], std::nullopt}, {was[1], FavoriteKeysOf(*retyped)},
                               {was[0], std::nullopt}, {was[3], std::nullopt},
                               {was[0], FavoriteKeysOf(*lateA)}, {was[3], FavoriteKeysOf(*lateBB)}},
                              missed));
    EXPECT_EQ(missed, (std::vector<size_t>{2, 3, 4, 5}));
    const SettingsSnapshot now(2);
    EXPECT_EQ(GetFavoriteEntries(now), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(GetFavoriteCount(now), 3);
    EXPECT_EQ(ReadFavoriteTextW(now, 1), L"BA");
    EXPECT_EQ(ReadFavoriteTextW(now, 2), L"BB2");
    EXPECT_EQ(ReadFavoriteTextW(now, 3), L"NEW");

    // Nothing left to change: nothing is written.
    const std::string before = doctest::readBytes(allUsersFile());
    ASSERT_TRUE(EditFavorites({{was[0], std::nullopt}}, missed));
    EXPECT_EQ(missed, std::vector<size_t>{0});
    EXPECT_EQ(doctest::readBytes(allUsersFile()), before);
}

// The list written again as it stands (the Favorites dialog's OK with no
// change), its entries away from the end of the store: nothing is written,
// the file keeps its inode and its time.
TEST_F(FavoritesStoreTest, TheListWrittenAgainAsItIsWritesNothing)
{
    for (const char* t : {"A", "B"}) {
        auto text = makeText(t);
        AddFavorite(text.get());
    }
    WriteSettingInt(2, "After.The.List", 1);
    const SettingsSnapshot read(2);
    const std::vector<FavoriteKeys> list{ReadFavoriteKeys(read, 1), ReadFavoriteKeys(read, 2)};
    struct stat was {};
    ASSERT_EQ(::stat(allUsersFile().c_str(), &was), 0);
    std::vector<size_t> missed;
    ASSERT_TRUE(EditFavorites({{list[1], list[1]}}, missed));
    EXPECT_TRUE(missed.empty());
    struct stat now {};
    ASSERT_EQ(::stat(allUsersFile().c_str(), &now), 0);
    EXPECT_EQ(now.st_ino, was.st_ino);
    EXPECT_EQ(now.st_mtim.tv_sec, was.st_mtim.tv_sec);
    EXPECT_EQ(now.st_mtim.tv_nsec, was.st_mtim.tv_nsec);
}

// Edits that another program's lock refused go with the store's next write:
// a second edit on a free store makes both. A favourite the lock refused to
// add is not added later: the user who adds it again gets it once.
TEST_F(FavoritesStoreTest, RefusedEditsGoWithTheNextWriteAndARefusedAddDoesNot)
{
    for (const char* t : {"A", "B", "C"}) {
        auto text = makeText(t);
        AddFavorite(text.get());
    }
    std::vector<FavoriteKeys> was;
    for (int n = 1; n <= 3; ++n)
        was.push_back(ReadFavoriteKeys(SettingsSnapshot(2), n));
    struct ShortWait {
        ShortWait() { platform::StoreLock::SetWaitForTests(100); }
        ~ShortWait() { platform::StoreLock::SetWaitForTests(-1); }
    } shortWait;
    const std::string lock = std::filesystem::path(allUsersFile()).parent_path().string() + "/.settingsW.ini.lock";
    const int held = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    std::vector<size_t> missed;
    platform::FileError why;
    EXPECT_FALSE(EditFavorites({{was[0], std::nullopt}}, missed, &why));
    EXPECT_EQ(why.kind, platform::FileError::Kind::Busy);
    auto refused = makeText("D");
    EXPECT_FALSE(AddFavorite(refused.get(), &why));
    ::close(held);

    ASSERT_TRUE(EditFavorites({{was[2], std::nullopt}}, missed));
    EXPECT_TRUE(missed.empty());
    ASSERT_TRUE(AddFavorite(refused.get()));
    const SettingsSnapshot now(2);
    EXPECT_EQ(GetFavoriteCount(now), 2);
    EXPECT_EQ(ReadFavoriteTextW(now, 1), L"B");
    EXPECT_EQ(ReadFavoriteTextW(now, 2), L"D");
}

TEST_F(FavoritesStoreTest, WorkpieceIsRefusedAndNothingIsWritten)
{
    TextMaterial material;
    AddFavorite(&material);
    AddFavorite(nullptr);
    ASSERT_EQ(hook.boxes().size(), 2u);
    EXPECT_EQ(hook.boxes()[0].text, L"There is no support to save this item to your favorites.");
    EXPECT_FALSE(std::filesystem::exists(allUsersFile()));
    EXPECT_EQ(GetFavoriteCount(), 0);
}

// A store kept as a link by its own user is written through it: the target
// gets the favourite beside what it held, and the link stays a link. (A link
// that another user planted is the platform's to refuse.)
TEST_F(FavoritesStoreTest, ALinkAtTheSharedStoreIsWrittenThrough)
{
    namespace fs = std::filesystem;
    const std::string file = allUsersFile();
    fs::create_directories(fs::path(file).parent_path());
    const std::string target = root + "/victim.ini";
    doctest::writeBytes(target, "[LAST_USED_VALUES]\r\nSecret=1\r\n");
    fs::create_symlink(target, file);
    auto text = makeText("AB");
    EXPECT_TRUE(AddFavorite(text.get()));
    ASSERT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(GetFavoriteCount(), 1);
    EXPECT_EQ(value("SPEEDTXT.1.Text"), L"AB");
    EXPECT_EQ(value("Secret"), L"1");
    EXPECT_NE(doctest::readBytes(target).find("SPEEDTXT.1.Text=AB"), std::string::npos);
}

} // namespace
