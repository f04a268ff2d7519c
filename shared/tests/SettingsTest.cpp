// The settings file's bytes and the typed settings store.

#include <chrono>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <functional>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "SharedTestEnv.h"
#include "UnwritableStores.h"
#include "platform/CNumber.h"
#include "platform/IniProfile.h"
#include "platform/StoreLock.h"
#include "platform/tests/ChildProcess.h"
#include "platform/tests/StoreBound.h"
#include "shared/CIniAccess.h"
#include "shared/SettingsFile.h"
#include "shared/SettingsStore.h"

using sharedtest::readBytes;
using storetest::utf16be;
using sharedtest::utf16;
using sharedtest::writeBytes;

namespace {

const std::string kBom("\xFF\xFE", 2);

class SettingsTest : public sharedtest::SharedEnv {
protected:
    // Stores a raw text under a key of store 1, as a hand-edited file would hold it.
    void storeRaw(const std::string& key, const std::string& value)
    {
        WriteIniValueW(1, platform::cp1252ToWide(key), platform::cp1252ToWide(value));
    }
};

TEST_F(SettingsTest, FirstWriteCreatesFolderAndUtf16FileWithTheOneKey)
{
    ASSERT_FALSE(std::filesystem::exists(userAppData + "/Tarnvik5"));
    WriteSettingDouble(1, "Param.ToolDia", 0.5);
    EXPECT_EQ(readBytes(userSettingsFile()), kBom + utf16("[LAST_USED_VALUES]\r\nParam.ToolDia=0.500000\r\n"));
    EXPECT_FALSE(std::filesystem::exists(commonSettingsFile()));
}

TEST_F(SettingsTest, NumbersAreWrittenAsPercentDAndPercentFWhateverTheLocale)
{
    // A locale with a decimal comma must not reach the file (scripts/setup makes them).
    const char* locale = std::setlocale(LC_NUMERIC, "sv_SE.UTF-8");
    if (!locale)
        locale = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    ASSERT_NE(locale, nullptr) << "neither sv_SE.UTF-8 nor de_DE.UTF-8 is installed";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    if (std::string(probe) != "0,5") {
        std::setlocale(LC_NUMERIC, "C");
        FAIL() << locale << " writes 0.5 as " << probe;
    }
    WriteSettingDouble(1, "A", 2.0);
    WriteSettingDouble(1, "B", -0.5);
    WriteSettingInt(1, "C", -12);
    WriteSettingIntW(L"D", 7);
    WriteSettingDouble(1, "A", 1234.5678); // replaced in place
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(readBytes(userSettingsFile()),
              kBom + utf16("[LAST_USED_VALUES]\r\nA=1234.567800\r\nB=-0.500000\r\nC=-12\r\nD=7\r\n"));
}

// A value a write could not give the store is read in its place, by every
// reader of that store, until the store holds a value of its own.
TEST_F(SettingsTest, UnsavedValuesStandInOnlyWhileTheStoreHasNone)
{
    shared::UseUnsavedValues(1, {{L"IDC_HORZTXT_EDIT_BOXW", L"5.000000"}});
    double value = 0.0;
    EXPECT_TRUE(ReadSettingDouble(1, "IDC_HORZTXT_EDIT_BOXW", &value));
    EXPECT_DOUBLE_EQ(value, 5.0);
    std::wstring text;
    EXPECT_TRUE(SettingsSnapshot(1).ReadW(L"IDC_HORZTXT_EDIT_BOXW", text));
    EXPECT_EQ(text, L"5.000000");
    EXPECT_FALSE(ReadIniValueW(2, L"IDC_HORZTXT_EDIT_BOXW", text));
    ASSERT_TRUE(WriteSettingDouble(1, "IDC_HORZTXT_EDIT_BOXW", 7.0));
    EXPECT_TRUE(ReadSettingDouble(1, "IDC_HORZTXT_EDIT_BOXW", &value));
    EXPECT_DOUBLE_EQ(value, 7.0);
    shared::BeginSettingsRun();
}

TEST_F(SettingsTest, AllUsersStoreIsItsOwnFile)
{
    WriteSettingInt(2, "RunUpdaterOnNextStart", 1);
    EXPECT_EQ(readBytes(commonSettingsFile()), kBom + utf16("[LAST_USED_VALUES]\r\nRunUpdaterOnNextStart=1\r\n"));
    int value = 0;
    EXPECT_FALSE(ReadSettingInt(1, "RunUpdaterOnNextStart", &value));
    EXPECT_TRUE(ReadSettingInt(2, "RunUpdaterOnNextStart", &value));
    EXPECT_EQ(value, 1);
}

TEST_F(SettingsTest, ValuesAreCutTo254CharactersOnReading)
{
    const std::string longValue(300, 'x');
    WriteSettingString(1, "Comment", longValue);
    std::string value;
    ASSERT_TRUE(ReadSettingString(1, "Comment", value));
    EXPECT_EQ(value, std::string(254, 'x'));
    // The file keeps the whole value.
    EXPECT_NE(readBytes(userSettingsFile()).find(utf16(longValue)), std::string::npos);
}

TEST_F(SettingsTest, EmptyValueCountsAsMissingAndLeavesOutValues)
{
    WriteSettingString(1, "CreateCncDlg.Comment", "");
    std::string text = "before";
    EXPECT_FALSE(ReadSettingString(1, "CreateCncDlg.Comment", text));
    EXPECT_EQ(text, "before");
    int number = 42;
    double real = 4.5;
    EXPECT_FALSE(ReadSettingInt(1, "CreateCncDlg.Comment", &number));
    EXPECT_FALSE(ReadSettingDouble(1, "Missing.Key", &real));
    EXPECT_EQ(number, 42);
    EXPECT_EQ(real, 4.5);
    std::wstring wide = L"kept";
    EXPECT_FALSE(ReadIniValueW(1, L"Missing.Key", wide));
    EXPECT_EQ(wide, L"kept");
    EXPECT_TRUE(boxTexts().empty());
}

TEST_F(SettingsTest, NonAsciiTextComesBackAsWritten)
{
    const std::string text = "\xC5ngstr\xF6m \x80 \x8C"; // Ångström € Œ in Windows-1252
    WriteSettingString(1, "WizPageTxtAndFnt.Font", text);
    std::string back;
    ASSERT_TRUE(ReadSettingString(1, "WizPageTxtAndFnt.Font", back));
    EXPECT_EQ(back, text);
    // The file holds the characters, not the code page's bytes.
    std::wstring wide;
    ASSERT_TRUE(ReadIniValueW(1, L"WizPageTxtAndFnt.Font", wide));
    EXPECT_EQ(wide, L"\u00C5ngstr\u00F6m \u20AC \u0152");
    EXPECT_NE(readBytes(userSettingsFile()).find(std::string("\xC5\x00", 2)), std::string::npos);

    // Any byte comes back, also those of a UTF-8 path and the code page's undefined ones.
    std::string bytes;
    for (int b = 0x21; b < 0x100; ++b) // (blanks around a value are trimmed, as INI values are)
        bytes += static_cast<char>(b);
    WriteSettingString(1, "Main.LastUsedVrlDir", bytes);
    ASSERT_TRUE(ReadSettingString(1, "Main.LastUsedVrlDir", back));
    EXPECT_EQ(back, bytes.substr(0, 254));
}

TEST_F(SettingsTest, NumberReadersParseLikeTheNumberChecks)
{
    storeRaw("Param.ToolDia", "0,5");
    storeRaw("Int.Dash", "5-3");
    double real = 0;
    EXPECT_TRUE(ReadSettingDouble(1, "Param.ToolDia", &real));
    EXPECT_EQ(real, 0.5);
    int number = 0;
    EXPECT_TRUE(ReadSettingInt(1, "Int.Dash", &number));
    EXPECT_EQ(number, 5);
    EXPECT_TRUE(boxTexts().empty());

    real = 9.0;
    EXPECT_FALSE(ReadSettingDouble(1, "Int.Dash", &real));
    EXPECT_EQ(real, 9.0);
    EXPECT_EQ(boxTexts(), (std::vector<std::wstring>{L"Incorrect minus (-) sign",
                                                     L"Settingvalue Int.Dash. incorrect numeric value"}));
}

TEST_F(SettingsTest, RefusedNumberShowsCheckMessageThenTheKey)
{
    storeRaw("Param.ToolDia", "1.2.3");
    double real = 7.0;
    EXPECT_FALSE(ReadSettingDouble(1, "Param.ToolDia", &real));
    EXPECT_EQ(real, 7.0);
    EXPECT_EQ(boxTexts(), (std::vector<std::wstring>{L"More then one decimal dot.",
                                                     L"Settingvalue Param.ToolDia. incorrect numeric value"}));
}

TEST_F(SettingsTest, DefaultCamParamsWriteOrderAndReadOrderDiffer)
{
    // Writer: tool, diameter, clearance height, depth, feeds, speed.
    WriteDefaultCamParams(3, 1.5, 5.0, -2.0, 300.0, 150.0, -2500.0);
    EXPECT_EQ(readBytes(userSettingsFile()),
              kBom + utf16("[LAST_USED_VALUES]\r\n"
                           "Param.ToolNr=3\r\n"
                           "Param.ToolDia=1.500000\r\n"
                           "Param.FastHeightZ=5.000000\r\n"
                           "Param.DepthZ=-2.000000\r\n"
                           "Param.FeedXY=300.000000\r\n"
                           "Param.FeedZ=150.000000\r\n"
                           "Param.Speed=-2500.000000\r\n"));
    // Reader: tool, diameter, depth, clearance height, feeds, speed.
    int tool = 0;
    double dia = 0, depth = 0, height = 0, feedXY = 0, feedZ = 0, speed = 0;
    ReadDefaultCamParams(&tool, &dia, &depth, &height, &feedXY, &feedZ, &speed);
    EXPECT_EQ(tool, 3);
    EXPECT_EQ(dia, 1.5);
    EXPECT_EQ(depth, -2.0);
    EXPECT_EQ(height, 5.0);
    EXPECT_EQ(feedXY, 300.0);
    EXPECT_EQ(feedZ, 150.0);
    EXPECT_EQ(speed, -2500.0);
}

TEST_F(SettingsTest, MissingDefaultCamParamsFollowTheUnit)
{
    struct Case {
        const char* useInch; // nullptr: not stored
        double dia, depth, height;
    } cases[] = {
        {nullptr, 0.5, -1.0, 2.0},
        {"0", 0.5, -1.0, 2.0},
        {"1", 0.05, -0.1, 0.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.useInch ? c.useInch : "missing");
        DeleteSettingsFile(1);
        if (c.useInch)
            storeRaw("Settings.UseInch", c.useInch);
        int tool = 0;
        double dia = 0, depth = 0, height = 0, feedXY = 0, feedZ = 0, speed = 0;
        ReadDefaultCamParams(&tool, &dia, &depth, &height, &feedXY, &feedZ, &speed);
        EXPECT_EQ(tool, 1);
        EXPECT_EQ(dia, c.dia);
        EXPECT_EQ(depth, c.depth);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(feedXY, 200.0);
        EXPECT_EQ(feedZ, 100.0);
        EXPECT_EQ(speed, 2000.0);
    }
    // Only the unreadable key falls back; a refused one after its messages.
    DeleteSettingsFile(1);
    storeRaw("Param.ToolDia", "0.8");
    storeRaw("Param.FeedXY", "abc");
    int tool = 0;
    double dia = 0, depth = 0, height = 0, feedXY = 0, feedZ = 0, speed = 0;
    ReadDefaultCamParams(&tool, &dia, &depth, &height, &feedXY, &feedZ, &speed);
    EXPECT_EQ(dia, 0.8);
    EXPECT_EQ(feedXY, 200.0);
    ASSERT_EQ(boxTexts().size(), 2u);
    EXPECT_EQ(boxTexts()[1], L"Settingvalue Param.FeedXY. incorrect numeric value");
}

// A number outside the limits of the field that shows it is refused with the
// store's message alone; the limits themselves are inside.
TEST_F(SettingsTest, NumbersOutsideTheFieldsLimitsAreRefused)
{
    const struct {
        const char* stored;
        bool accepted;
    } cases[] = {{"0.01", true}, {"99999.9999", true}, {"0", false}, {"-0", false}, {"-100", false},
                 {"100000", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        storeRaw("Material.Width", c.stored);
        hook.clear();
        double width = 300.0;
        EXPECT_EQ(ReadSettingDoubleInRange(1, "Material.Width", 0.01, 99999.9999, &width), c.accepted);
        EXPECT_EQ(width, c.accepted ? platform::cAtof(c.stored) : 300.0);
        EXPECT_EQ(boxTexts(), c.accepted ? std::vector<std::wstring>{}
                                         : std::vector<std::wstring>{L"Settingvalue Material.Width. incorrect numeric value"});
    }
    int lines = 3;
    storeRaw("Settings.LinesBezier", "0");
    EXPECT_FALSE(ReadSettingIntInRange(1, "Settings.LinesBezier", 1, 100, &lines));
    EXPECT_EQ(lines, 3);
    // The default milling parameters read the stored number, whatever the
    // fields that show it accept.
    storeRaw("Param.FeedXY", "150000");
    storeRaw("Param.Speed", "-99999.9999");
    hook.clear();
    int tool = 0;
    double dia = 0, depth = 0, height = 0, feedXY = 0, feedZ = 0, speed = 0;
    ReadDefaultCamParams(&tool, &dia, &depth, &height, &feedXY, &feedZ, &speed);
    EXPECT_EQ(feedXY, 150000.0);
    EXPECT_EQ(speed, -99999.9999);
    EXPECT_EQ(boxTexts(), std::vector<std::wstring>{});
}

// A stored number that is not finite is a damaged value like any other: both
// messages, false, the caller's value kept, the fallback of the defaults.
TEST_F(SettingsTest, NumbersThatAreNotFiniteAreRefused)
{
    const std::string hugeDigits = "1" + std::string(400, '0');
    for (const std::string& stored : {hugeDigits, "-" + hugeDigits, hugeDigits + ".0", std::string("1e400"),
                                      std::string("nan"), std::string("inf"), std::string("-inf")}) {
        SCOPED_TRACE(stored);
        DeleteSettingsFile(1);
        storeRaw("Material.Width", stored);
        storeRaw("Param.ToolNr", stored);
        storeRaw("Param.ToolDia", stored);
        hook.clear();
        double width = 300.0;
        EXPECT_FALSE(ReadSettingDouble(1, "Material.Width", &width));
        EXPECT_EQ(width, 300.0);
        int number = 7;
        EXPECT_FALSE(ReadSettingInt(1, "Param.ToolNr", &number));
        EXPECT_EQ(number, 7);
        int tool = 0;
        double dia = 0, depth = 0, height = 0, feedXY = 0, feedZ = 0, speed = 0;
        ReadDefaultCamParams(&tool, &dia, &depth, &height, &feedXY, &feedZ, &speed);
        EXPECT_EQ(tool, 1);
        EXPECT_EQ(dia, 0.5);
        const std::vector<std::wstring> texts = boxTexts();
        ASSERT_EQ(texts.size(), 8u);
        EXPECT_EQ(texts[0], L"Incorrect numeric value, only plus (+) minus (-) and 0-9 allowed.");
        EXPECT_EQ(texts[1], L"Settingvalue Material.Width. incorrect numeric value");
        EXPECT_EQ(texts[3], L"Settingvalue Param.ToolNr. incorrect numeric value");
        EXPECT_EQ(texts[7], L"Settingvalue Param.ToolDia. incorrect numeric value");
    }
}

TEST_F(SettingsTest, DeleteSettingsFileMakesEveryKeyMissing)
{
    WriteSettingInt(1, "Settings.UseInch", 1);
    EXPECT_TRUE(DeleteSettingsFile(1));
    EXPECT_FALSE(DeleteSettingsFile(1));
    int useInch = 5;
    EXPECT_FALSE(ReadSettingInt(1, "Settings.UseInch", &useInch));
    EXPECT_EQ(useInch, 5);
}

// A reset takes its turn with the store's writers: while another holds the
// store's lock, it waits its bound, then fails with the reason and keeps the file.
TEST_F(SettingsTest, AResetWaitsItsTurnAndSaysWhenItGetsNone)
{
    WriteSettingInt(1, "Settings.UseInch", 1);
    platform::StoreLock::SetWaitForTests(200);
    const platform::test::AtEnd usualWait([] { platform::StoreLock::SetWaitForTests(-1); });
    {
        const platform::StoreLock held(userSettingsFile());
        ASSERT_TRUE(held.ok());
        platform::FileError why;
        EXPECT_FALSE(DeleteSettingsFile(1, &why));
        EXPECT_EQ(why.kind, platform::FileError::Kind::Busy);
        int useInch = 0;
        EXPECT_TRUE(ReadSettingInt(1, "Settings.UseInch", &useInch));
        EXPECT_EQ(useInch, 1);
    }
    platform::StoreLock::SetWaitForTests(-1);
    EXPECT_TRUE(DeleteSettingsFile(1));
    EXPECT_FALSE(std::filesystem::exists(userSettingsFile()));
}

// Another program's lock refuses one user action, not the run: the action
// says its first refusal and refuses the rest at once; once it ends, a
// last-used value and the next action write again, a refusal outside any
// action is said, and a store that breaks later is still told, however
// often the store was busy and said so.
TEST_F(SettingsTest, ABusyStoreRefusesTheActionItMetAndNothingAfterIt)
{
    WriteSettingInt(1, "Settings.UseInch", 0);
    shared::TellSettingsStoresAtStart();
    platform::StoreLock::SetWaitForTests(200);
    const std::wstring busy = L"The grid step was not saved.\n" + platform::utf8ToWide(userSettingsFile())
                              + L" is being changed by another program, which holds its lock "
                              + platform::utf8ToWide(userAppData + "/Tarnvik5/.settingsW.ini.lock")
                              + L". Nothing was changed; try again.";
    auto held = std::make_unique<platform::StoreLock>(userSettingsFile());
    ASSERT_TRUE(held->ok());
    {
        shared::SettingsAction action("The grid step was not saved.");
        EXPECT_FALSE(WriteSettingInt(1, "First", 1));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(WriteSettingInt(1, "Second", 1));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200)) << "refused without a wait";
    }
    EXPECT_EQ(boxTexts(), std::vector<std::wstring>{busy});
    held.reset();
    EXPECT_TRUE(WriteSettingInt(1, "Outside", 1));
    {
        shared::SettingsAction action("The grid step was not saved.");
        EXPECT_TRUE(WriteSettingInt(1, "Next", 1));
    }
    int value = 0;
    EXPECT_TRUE(ReadSettingInt(1, "Outside", &value));
    EXPECT_TRUE(ReadSettingInt(1, "Next", &value));
    // The refused writes went with the next one.
    EXPECT_TRUE(ReadSettingInt(1, "First", &value));
    EXPECT_TRUE(ReadSettingInt(1, "Second", &value));

    // A store free again within the action: its next write takes what the
    // action owes it too, without a wait, and the box names nothing kept.
    held = std::make_unique<platform::StoreLock>(userSettingsFile());
    hook.clear();
    {
        shared::SettingsAction action("The grid step was not saved.");
        EXPECT_FALSE(WriteSettingInt(1, "Third", 1));
        held.reset();
        EXPECT_TRUE(WriteSettingInt(1, "Fourth", 1));
    }
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_TRUE(ReadSettingInt(1, "Third", &value));
    EXPECT_TRUE(ReadSettingInt(1, "Fourth", &value));

    // Busy again: a write of no action is said, and so is a dialog's own
    // refusal, which its caller says; neither counts as the store told.
    held = std::make_unique<platform::StoreLock>(userSettingsFile());
    hook.clear();
    EXPECT_FALSE(WriteSettingInt(1, "Alone", 1));
    platform::FileError why;
    EXPECT_FALSE(WriteSettingInt(1, "Dialog", 1, &why));
    ASSERT_EQ(why.kind, platform::FileError::Kind::Busy);
    shared::ShowSettingsNotSaved(1, "The settings could not be saved.", why);
    held.reset();
    platform::StoreLock::SetWaitForTests(-1);
    ASSERT_EQ(boxTexts().size(), 2u);
    EXPECT_TRUE(boxTexts()[0].starts_with(L"A setting you changed was not saved.\n")) << platform::wideToUtf8(boxTexts()[0]);
    EXPECT_TRUE(boxTexts()[1].starts_with(L"The settings could not be saved.\n")) << platform::wideToUtf8(boxTexts()[1]);
    ::chmod(userSettingsFile().c_str(), 0444);
    WriteSettingInt(1, "Settings.UseInch", 1);
    ASSERT_EQ(boxTexts().size(), 3u);
    EXPECT_TRUE(boxTexts()[2].starts_with(L"Tarnvik reads the settings in " + platform::utf8ToWide(userSettingsFile())))
        << platform::wideToUtf8(boxTexts()[2]);
}

TEST_F(SettingsTest, OlderVersionFilesAreDeletedButNeverRead)
{
    std::filesystem::create_directories(userAppData + "/Tarnvik4");
    writeBytes(userAppData + "/Tarnvik4/settings.ini", "[LAST_USED_VALUES]\r\nA=1\r\n");
    EXPECT_TRUE(DeleteOldSettingsFile());
    EXPECT_FALSE(DeleteOldSettingsFile());

    std::filesystem::create_directories(commonAppData + "/Tarnvik4");
    const std::string old = commonAppData + "/Tarnvik4/settings.ini";
    writeBytes(old, "[LAST_USED_VALUES]\r\nSPEEDTXT.1.Text=abc\r\nSPEEDTXT.1.Font=Arial\r\n");
    DeleteOldIniKey("SPEEDTXT.1.Text");
    EXPECT_EQ(readBytes(old), "[LAST_USED_VALUES]\r\nSPEEDTXT.1.Font=Arial\r\n");
}

// The per-user base folder is a file, or the "Tarnvik5" folder is: the start
// of a run says so once, naming the folder as written (also in letters
// Windows-1252 lacks) and why; each write gives false with the reason and
// says nothing itself, and nothing is written.
TEST_F(SettingsTest, UnreachableSettingsFolderIsToldOnceAtTheStartAndEveryWriteFails)
{
    const std::string named = root + "/\u041f\u0451\u0442\u0440 \u0141\u00f3d\u017a";
    const struct {
        std::string base;
        std::string plainFile;
    } cases[] = {{userAppData, userAppData}, {named, named}, {userAppData, userAppData + "/Tarnvik5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plainFile);
        std::filesystem::remove_all(c.base);
        std::filesystem::create_directories(std::filesystem::path(c.plainFile).parent_path());
        ::setenv("TARNVIK_USER_APPDATA", c.base.c_str(), 1);
        writeBytes(c.plainFile, "not a folder");
        hook.clear();
        shared::BeginSettingsRun();
        shared::TellSettingsStoresAtStart();
        const std::wstring folder = platform::utf8ToWide(c.base) + L"/Tarnvik5";
        EXPECT_EQ(boxTexts(), (std::vector<std::wstring>{
                                  L"Tarnvik cannot keep what it saves in the folder " + folder +
                                  L". Nothing is kept there until the folder can be used.\n" + folder +
                                  L" cannot be created: Not a directory"}));
        hook.clear();
        platform::FileError why;
        EXPECT_FALSE(WriteSettingInt(1, "Settings.UseInch", 1, &why));
        EXPECT_EQ(why.kind, platform::FileError::Kind::Write);
        EXPECT_EQ(why.error, ENOTDIR);
        EXPECT_FALSE(RewriteIniValuesW(1, nullptr, {{L"A", L"1"}}));
        int value = 3;
        EXPECT_FALSE(ReadSettingInt(1, "Settings.UseInch", &value));
        EXPECT_EQ(value, 3);
        shared::TellSettingsStoresAtStart();
        EXPECT_TRUE(boxTexts().empty()) << platform::wideToUtf8(boxTexts().front());
        EXPECT_EQ(readBytes(c.plainFile), "not a folder");
        ::setenv("TARNVIK_USER_APPDATA", userAppData.c_str(), 1);
    }
}

// Settings left by another editor: UTF-16LE without the mark and UTF-8 with
// it are read, and the next write gives the file the store's own form.
TEST_F(SettingsTest, FileInAnotherEncodingIsReadAndWrittenBackInTheStoresForm)
{
    const std::string text = "[LAST_USED_VALUES]\r\nSettings.UseInch=1\r\nParam.ToolDia=0.700000\r\n";
    const struct {
        const char* name;
        std::string bytes;
    } forms[] = {
        {"UTF-16LE without a mark", utf16(text)},
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + text},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.name);
        std::filesystem::create_directories(userAppData + "/Tarnvik5");
        writeBytes(userSettingsFile(), form.bytes);
        int inch = 0;
        double dia = 0.0;
        EXPECT_TRUE(ReadSettingInt(1, "Settings.UseInch", &inch));
        EXPECT_TRUE(ReadSettingDouble(1, "Param.ToolDia", &dia));
        EXPECT_EQ(inch, 1);
        EXPECT_EQ(dia, 0.7);
        WriteSettingInt(1, "Param.ToolNr", 3);
        EXPECT_EQ(readBytes(userSettingsFile()), kBom + utf16(text + "Param.ToolNr=3\r\n"));
        EXPECT_TRUE(boxTexts().empty());
    }
}

// What the store cannot read it leaves as it is: its readers find nothing
// and say nothing, the start of a run says it once, and the writes of
// last-used values after that fail without a word.
TEST_F(SettingsTest, UnreadableFileIsLeftAsFoundAndToldOnceAtTheStart)
{
    std::filesystem::create_directories(userAppData + "/Tarnvik5");
    const std::string bytes = utf16be("[LAST_USED_VALUES]\r\nSettings.UseInch=1\r\n");
    writeBytes(userSettingsFile(), bytes);
    int inch = 5;
    EXPECT_FALSE(ReadSettingInt(1, "Settings.UseInch", &inch));
    EXPECT_EQ(inch, 5);
    std::string language;
    EXPECT_FALSE(SettingsSnapshot(1).ReadString("Language", language));
    EXPECT_TRUE(boxTexts().empty());
    shared::TellSettingsStoresAtStart();
    WriteSettingInt(1, "Settings.UseInch", 0);
    WriteSettingString(1, "Language", "SVE");
    RewriteIniValuesW(1, nullptr, {{L"Param.ToolNr", L"2"}});
    shared::TellSettingsStoresAtStart();
    EXPECT_EQ(readBytes(userSettingsFile()), bytes);
    const std::wstring expected = L"The settings file " + platform::utf8ToWide(userSettingsFile())
                                  + L" cannot be read. It is left as it is, and no setting is saved in it.\n"
                                  + platform::utf8ToWide(userSettingsFile())
                                  + L" is not text in any form that can be read.";
    EXPECT_EQ(boxTexts(), std::vector<std::wstring>{expected});
}

// A store that breaks during the run is told at the first write of a
// last-used value that fails, once.
TEST_F(SettingsTest, AStoreThatBreaksLaterIsToldAtItsFirstQuietFailure)
{
    WriteSettingInt(1, "Settings.UseInch", 0);
    shared::TellSettingsStoresAtStart();
    EXPECT_TRUE(boxTexts().empty());
    ::chmod(userSettingsFile().c_str(), 0444);
    WriteSettingInt(1, "Settings.UseInch", 1);
    WriteSettingInt(1, "Settings.UseInch", 1);
    shared::TellSettingsStoresAtStart();
    ASSERT_EQ(boxTexts().size(), 1u);
    EXPECT_TRUE(boxTexts()[0].starts_with(L"Tarnvik reads the settings in " + platform::utf8ToWide(userSettingsFile())))
        << platform::wideToUtf8(boxTexts()[0]);
}

// Runs fn as a user who may read the sandbox but owns none of it, so that a
// folder at mode 555 refuses a new file: root, who would write it all the
// same, gives up root in a child process whose answer is fn's.
bool asAnotherUser(const std::function<bool()>& fn)
{
    if (::geteuid() != 0)
        return fn();
    platform::test::Child child([&] { return platform::test::becomeUser(65534) && fn() ? 0 : 1; });
    return child.exitCode() == 0;
}

// Reading never depends on writing: a store whose folder (or whose link's
// target folder, or the all-users base folder) takes no new file is read as
// any other, and the start says once that nothing is saved there, naming the
// file, in the language the user's store names (its own Swedish for store 1);
// a missing folder is read as no settings and is not made.
TEST_F(SettingsTest, AStoreInAFolderThatTakesNoChangeIsReadAndToldOnce)
{
    namespace fs = std::filesystem;
    ::chmod(root.c_str(), 0755);
    const std::string text = "[LAST_USED_VALUES]\r\nLanguage=SVE\r\nSPEEDTXT.NrOfTexts=2\r\n";
    const struct {
        const char* name;
        int store;
        std::string store_file;   // where the store's file is (a link when elsewhere is set)
        std::string elsewhere;    // the link's target
        std::vector<std::string> locked; // folders at mode 555
    } cases[] = {
        {"the user's settings folder", 1, userSettingsFile(), "", {userAppData + "/Tarnvik5"}},
        {"a link into a folder that takes no change", 1, userSettingsFile(), root + "/kept/settingsW.ini",
         {root + "/kept"}},
        {"the all-users base folder", 2, commonSettingsFile(), "", {commonAppData + "/Tarnvik5", commonAppData}},
        {"the all-users settings folder", 2, commonSettingsFile(), "", {commonAppData + "/Tarnvik5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directories(fs::path(c.store_file).parent_path());
        if (c.elsewhere.empty()) {
            writeBytes(c.store_file, kBom + utf16(text));
        } else {
            fs::create_directories(fs::path(c.elsewhere).parent_path());
            writeBytes(c.elsewhere, kBom + utf16(text));
            fs::create_symlink(c.elsewhere, c.store_file);
        }
        for (const std::string& folder : c.locked)
            ::chmod(folder.c_str(), 0555);
        const int store = c.store;
        const std::string file = c.store_file;
        const std::wstring said = store == 1 ? L"Tarnvik l\u00e4ser inst\u00e4llningarna i " + platform::utf8ToWide(file) +
                                                   L" men kan inte spara \u00e4ndringar i dem. Inst\u00e4llningar som du "
                                                   L"\u00e4ndrar nu sparas inte.\n"
                                             : L"Tarnvik reads the settings in " + platform::utf8ToWide(file) +
                                                   L" but cannot save changes to them. Settings you change now are "
                                                   L"not kept.\n";
        const bool readAndTold = asAnotherUser([this, store, file, said] {
            std::string language;
            std::wstring count;
            int favourites = 0;
            const bool read = ReadSettingString(store, "Language", language) && language == "SVE" &&
                              ReadIniValueW(store, L"SPEEDTXT.NrOfTexts", count) && count == L"2" &&
                              ReadSettingInt(store, "SPEEDTXT.NrOfTexts", &favourites) && favourites == 2 &&
                              SettingsSnapshot(store).Keys().size() == 2;
            shared::TellSettingsStoresAtStart();
            WriteSettingInt(store, "Settings.UseInch", 1);
            // (The other store's folder cannot be made by this user: it has its own box.)
            std::vector<std::wstring> boxes = boxTexts();
            std::erase_if(boxes, [&file](const std::wstring& box) {
                return box.find(platform::utf8ToWide(file)) == std::wstring::npos;
            });
            const bool told = boxes.size() == 1 && boxes[0].starts_with(said);
            if (!read || !told)
                std::fprintf(stderr, "read %d, boxes %zu: %s\n", read, boxes.size(),
                             boxes.empty() ? "" : platform::wideToUtf8(boxes[0]).c_str());
            return read && told;
        });
        EXPECT_TRUE(readAndTold);
        for (const std::string& folder : c.locked)
            ::chmod(folder.c_str(), 0755);
        fs::remove_all(fs::path(c.store_file).parent_path());
    }
    // A read of a store whose folder is missing finds nothing and makes nothing.
    ::setenv("TARNVIK_USER_APPDATA", (root + "/nobody").c_str(), 1);
    std::string language;
    EXPECT_FALSE(ReadSettingString(1, "Language", language));
    EXPECT_FALSE(SettingsSnapshot(1).ReadString("Language", language));
    EXPECT_FALSE(fs::exists(root + "/nobody"));
    ::setenv("TARNVIK_USER_APPDATA", userAppData.c_str(), 1);
}

// Reset and write judge a store alike: a store the writer refuses is not
// deleted either, the reason is the same, and the store is left as it was
// found; a store the writer takes (a link to a good file among them) is
// written and reset. A bound of 4 KiB makes the store over it one of
// kilobytes instead of 64 MiB, read twice to tell it was left as it was.
TEST_F(SettingsTest, ResetAndWriteJudgeAStoreAlike)
{
    namespace fs = std::filesystem;
    platform::test::StoreBound bound(4096);
    const std::string folder = userAppData + "/Tarnvik5";
    const std::string file = userSettingsFile();
    const std::string good = kBom + utf16("[LAST_USED_VALUES]\r\nLanguage=SVE\r\n");
    for (const storetest::UnwritableStore& c : storetest::unwritableStores()) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        fs::remove_all(folder, ec);
        fs::create_directories(folder);
        writeBytes(file, good);
        c.make(file);
        const std::string before = storetest::stateOf(c.at(file));
        platform::FileError written;
        EXPECT_FALSE(WriteSettingInt(1, "Settings.UseInch", 1, &written));
        platform::FileError reset;
        EXPECT_FALSE(DeleteSettingsFile(1, &reset));
        const std::wstring writeSays = platform::fileErrorText(file, written);
        EXPECT_EQ(platform::fileErrorText(file, reset), writeSays);
        EXPECT_TRUE(writeSays.ends_with(c.reason(file))) << platform::wideToUtf8(writeSays);
        EXPECT_EQ(storetest::stateOf(c.at(file)), before);
        c.undo(file);
    }
    // A link to a good file is taken: written, and emptied through the link.
    writeBytes(root + "/kept.ini", good);
    fs::create_symlink(root + "/kept.ini", file);
    EXPECT_TRUE(WriteSettingInt(1, "Settings.UseInch", 1));
    EXPECT_TRUE(DeleteSettingsFile(1));
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(readBytes(root + "/kept.ini"), kBom);
}

TEST_F(SettingsTest, NarrowReadFindsTheKeyWithoutRegardToCase)
{
    const std::string path = root + "/file.ini";
    CIniAccess ini;
    writeBytes(path, "[S]\r\nk=v\r\n");
    ini.SetFileName(path);
    EXPECT_EQ(ini.ReadString("s", "K"), "v");
    EXPECT_EQ(ini.LastResult(), 1);
}

} // namespace
