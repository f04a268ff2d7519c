// The binding to zekpp against a recording stand-in library (argument order
// and values of every export, results, messages), without a library, against
// a library without the exports, and end to end against the real library.

#include "platform/tests/UnusualFiles.h"
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "document/PPObj.h"
#include "document/PpMessageTable.h"
#include "platform/DynamicLibrary.h"
#include "platform/MessageHook.h"
#include "platform/ProgramFolder.h"
#include "platform/TextCodec.h"

namespace fs = std::filesystem;

namespace {

const std::string kStubDir = ZEKPP_STUB_DIR;
const std::wstring kNoBeaFile = L"No bea file open. Can't call this function as static";

// The stand-in's own controls, reached on the same loaded library.
class Stub {
public:
    explicit Stub(const std::string& folder)
    {
        // Loads the very library file PPObj will load from the program folder, so Set and StubLog
        // act on the same state PPObj's calls change; a failed load is reported as a test failure
        // with the loader's error text.
        EXPECT_TRUE(lib_.loadPath(folder + "/libzekpp.so")) << lib_.errorText();
        log_ = lib_.function<const char* (*)()>("StubLog");
        reset_ = lib_.function<void (*)()>("StubReset");
        set_ = lib_.function<void (*)(const char*, int, const char*)>("StubSet");
        // Clearing the log here means each fixture starts with no recorded calls, so Calls() only
        // sees what the test itself caused.
        reset_();
    }
    // The calls recorded since the last reset, one line each.
    std::vector<std::string> Calls() const
    {
        std::vector<std::string> lines;
        // The log is one text with a newline after each recorded call; getline splits it, and an
        // empty log gives an empty vector.
        std::istringstream in(log_());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // Sets what the named export returns from now on and the text it hands back; text defaults to
    // empty, as the create-failure cases use.
    void Set(const char* exportName, int result, const std::string& text = "") { set_(exportName, result, text.c_str()); }

private:
    platform::DynamicLibrary lib_;
    // Pointers into lib_, valid only while lib_ stays loaded; null until the constructor looks
    // them up.
    const char* (*log_)() = nullptr;
    void (*reset_)() = nullptr;
    void (*set_)(const char*, int, const char*) = nullptr;
};

// First entries of the two tables as the stand-in records them.
const std::string kSwedish0 = "Kan inte \xF6ppna postprocessor-filen.";
// Both entries are kept as raw Windows-1252 bytes, the form in which the tables reach the library
// and appear in the stub's log.
const std::string kEnglish0 = "Can\xB4t open postprocessor file.";

class PPObjStubTest : public ::testing::Test {
protected:
    // Pointing the program folder at the stub's "full" folder makes PPObj load the stub library;
    // TearDown clears it so later tests start from the default lookup.
    void SetUp() override { platform::setProgramFolderForTests(kStubDir + "/full"); }
    void TearDown() override { platform::setProgramFolderForTests(""); }

    // Catches every message box PPObj raises, so a test can check both the texts and that a
    // successful call shows none.
    platform::ScriptedMessageHook hook_;
    // Constructed with the fixture, before SetUp runs, so the stub is loaded and its log is empty
    // before any PPObj call.
    Stub stub_{kStubDir + "/full"};
};

}  // namespace

TEST(PpMessageTables, TextsAndOrderAsTheLibrarysOwn)
{
    // The texts in the library's order, each as UTF-8 here and Windows-1252 in the tables.
    const char* english[22] = {
        "Can´t open postprocessor file.", "Not enough memory.", "M%d: Variabel <%s> does not exist.",
        "M%d: Division by zero", "M%d: Variable required.", "M%d: The macro M%d does not exist.",
        "The macro M%d does not exist.", "M%d: More than %d nestled macro-calls.",
        "M%d: Expected F,V or 0 after %c", "M%d: Unknown character '%c'. Expected: \",M,&,%%,$,<,>,=,!,*",
        "M%d: Unknown character '%c' after #", "M%d: Expected positive integer after '%s'",
        "M%d: More than %d nestled loops.", "M%d: Expected '%c'", "M%d: The flag F%d does not exist",
        "M%d: The variable V%d does not exist", "M%d: The loop repeats more than %u times",
        "Can´t write to file '%s' !", "Can´t open bea-file '%s'", "End of memory!", "",
        "Incorrect bea-file-version."};
    const char* swedish[22] = {
        "Kan inte öppna postprocessor-filen.", "Slut på minne får postprocessor-filen.",
        "M%d: Variabeln <%s> finns inte.", "M%d: Division med 0.", "M%d: Variabel saknas.",
        "M%d: Macrot M%d finns inte.", "Macrot M%d finns inte.", "M%d: Mer än %d nästlade macro anrop.",
        "M%d: Förväntas F,V eller 0 efter %c", "M%d: Okänt tecken '%c'. Tillåtna tecken: \",M,&,%%,$,<,>,=,!,*",
        "M%d: Okänt styrtecken '%c' efter #", "M%d: Förväntas positivt heltal efter '%s'",
        "M%d: Mer en %d nästlade loopar.", "M%d: Förväntas '%c'", "M%d: Flaggan F%d finns inte",
        "M%d: Variabeln V%d finns inte", "M%d: Loopen gör fler än %u varv", "Kan inte skriva till filen '%s' !",
        "Kan inte öppna BEA-filen '%s'", "Slut på minne!", "", "Felaktig version på BEA-filen"};
    // Each table has 22 entries, index 20 empty in both; every UTF-8 literal is turned into the
    // Windows-1252 bytes the tables hold before the comparison.
    for (int i = 0; i < 22; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g_ppMessagesEnglish[i], platform::wideToCp1252(platform::utf8ToWide(english[i])));
        EXPECT_EQ(g_ppMessagesSwedish[i], platform::wideToCp1252(platform::utf8ToWide(swedish[i])));
    }
    // PpMessages picks the table by the same swedish flag the queries take: 1 gives the Swedish
    // table and 0 the English one, compared by address.
    EXPECT_EQ(&PpMessages(1), &g_ppMessagesSwedish);
    EXPECT_EQ(&PpMessages(0), &g_ppMessagesEnglish);
}

TEST_F(PPObjStubTest, QueriesPassTheirArgumentsInOrderAndHandOverTheResult)
{
    // One row per query export: the lambda calls the binding with a fixed path and turn value, and
    // recorded is the start of the stub's log line for that call.
    struct Case {
        const char* exportName;
        int (*call)(std::string& result, int swedish);
        std::string recorded;  // name, definition, turn, first table entry, error size
    };
    const Case cases[] = {
        {"GetPpNCExtFilter", [](std::string& r, int s) { return PPObj::GetPpNCExtFilter("/pp/a.fgf", 0, r, s); },
         "GetPpNCExtFilter|/pp/a.fgf|0|"},
        {"GetPpNCExtFilterW", [](std::string& r, int s) { return PPObj::GetPpNCExtFilterW(L"/pp/b.fgf", 3, r, s); },
         "GetPpNCExtFilterW|/pp/b.fgf|3|"},
        {"GetPpNcExt", [](std::string& r, int s) { return PPObj::GetPpNcExt("/pp/c.fgf", 0, r, s); },
         "GetPpNcExt|/pp/c.fgf|0|"},
        {"GetPpNcExtW", [](std::string& r, int s) { return PPObj::GetPpNcExtW(L"/pp/d.fgf", 1, r, s); },
         "GetPpNcExtW|/pp/d.fgf|1|"},
        {"GetPpNCPath", [](std::string& r, int s) { return PPObj::GetPpNCPath("/pp/e.fgf", 0, r, s); },
         "GetPpNCPath|/pp/e.fgf|0|"},
        {"GetPpNCPathW", [](std::string& r, int s) { return PPObj::GetPpNCPathW(L"/pp/f.fgf", 0, r, s); },
         "GetPpNCPathW|/pp/f.fgf|0|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exportName);
        stub_.Set(c.exportName, 1, "/nc/out");
        // Each query runs twice, first with swedish 1 and then 0, so the log gets twelve lines
        // that alternate between the Swedish and English tables.
        for (int swedish : {1, 0}) {
            // result starts as "before" to show the binding replaces it with the library's text on
            // success.
            std::string result = "before";
            EXPECT_EQ(c.call(result, swedish), 1);
            EXPECT_EQ(result, "/nc/out");
        }
    }
    const std::vector<std::string> calls = stub_.Calls();
    ASSERT_EQ(calls.size(), 12u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(calls[2 * i], cases[i].recorded + kSwedish0 + "|255");
        EXPECT_EQ(calls[2 * i + 1], cases[i].recorded + kEnglish0 + "|255");
    }
    EXPECT_TRUE(hook_.boxes().empty());
}

TEST_F(PPObjStubTest, RefusedQueryShowsTheLibrarysTextAndKeepsTheResult)
{
    // A result of 0 carries the library's message; the Swedish one is given in Windows-1252 bytes
    // and must reach the box decoded as "öppna".
    stub_.Set("GetPpNcExt", 0, "Kan inte \xF6ppna postprocessor-filen.");
    stub_.Set("GetPpNCPathW", 0, "Not enough memory.");
    std::string result = "unchanged";
    EXPECT_EQ(PPObj::GetPpNcExt("/pp/x.fgf", 0, result, 1), 0);
    EXPECT_EQ(PPObj::GetPpNCPathW(L"/pp/x.fgf", 0, result, 1), 0);
    // Neither refused call touches result, and each shows exactly one box with the library's own
    // text.
    EXPECT_EQ(result, "unchanged");
    EXPECT_EQ(hook_.boxTexts(), (std::vector<std::wstring>{L"Kan inte öppna postprocessor-filen.", L"Not enough memory."}));
}

// The library may hand back a filter of up to 259 characters.
TEST_F(PPObjStubTest, LongestFilterOfTheLibraryArrivesWhole)
{
    // "*." plus 257 characters makes 259; both the narrow and the wide export must hand the filter
    // back uncut.
    const std::string filter = "*." + std::string(257, 'x');
    stub_.Set("GetPpNCExtFilter", 1, filter);
    stub_.Set("GetPpNCExtFilterW", 1, filter);
    std::string a, b;
    EXPECT_EQ(PPObj::GetPpNCExtFilter("/pp/x.fgf", 0, a, 1), 1);
    EXPECT_EQ(PPObj::GetPpNCExtFilterW(L"/pp/x.fgf", 0, b, 1), 1);
    EXPECT_EQ(a, filter);
    EXPECT_EQ(b, filter);
}

TEST_F(PPObjStubTest, RelativeNcFolderIsTakenFromTheDefinitionsFolder)
{
    struct Case {
        const char* received;
        const char* definition;
        const char* expected;
    };
    // Backslashes become '/', and a relative folder is joined to the definition's folder:
    // "..\\NC\\" against /opt/t/PP/Fanuc_mm.fgf gives /opt/t/NC/. A drive-letter or absolute
    // folder is kept as received, and so is "NC" without a trailing separator. A definition with
    // no folder, or "..\\..\\..\\NC\\" against /opt/PP/ (which climbs past /), yields an empty
    // result while the call still returns 1.
    const Case cases[] = {
        {"NC\\", "/opt/t/PP/Fanuc_mm.fgf", "/opt/t/PP/NC/"},
        {"NC/", "/opt/t/PP/Fanuc_mm.fgf", "/opt/t/PP/NC/"},
        {"..\\NC\\", "/opt/t/PP/Fanuc_mm.fgf", "/opt/t/NC/"},
        {"D:\\NC\\", "/opt/t/PP/Fanuc_mm.fgf", "D:\\NC\\"},
        {"/var/nc/", "/opt/t/PP/Fanuc_mm.fgf", "/var/nc/"},
        {"NC", "/opt/t/PP/Fanuc_mm.fgf", "NC"},
        {"NC\\", "C:\\Prog\\PP\\Fanuc_mm.fgf", "C:/Prog/PP/NC/"},
        {"NC\\", "Fanuc_mm.fgf", ""},            // no folder to resolve against
        {"..\\..\\..\\NC\\", "/opt/PP/a.fgf", ""}, // above the root
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.received) + " against " + c.definition);
        stub_.Set("GetPpNCPath", 1, c.received);
        stub_.Set("GetPpNCPathW", 1, c.received);
        // Both results start as "x", so an empty expected value proves the binding cleared them.
        std::string narrow = "x", wide = "x";
        EXPECT_EQ(PPObj::GetPpNCPath(c.definition, 0, narrow, 1), 1);
        EXPECT_EQ(PPObj::GetPpNCPathW(platform::utf8ToWide(c.definition), 0, wide, 1), 1);
        EXPECT_EQ(narrow, c.expected);
        EXPECT_EQ(wide, c.expected);
    }
}

TEST_F(PPObjStubTest, PostRunsPassTheirArgumentsInOrderAndReportTheResult)
{
    // second holds an earlier name that is passed in to the library, as the first log line shows;
    // a result of 1 leaves it as it is.
    std::string second = "/nc/old_2.nc";
    EXPECT_EQ(PPObj::Post("/pp/a.fgf", "/tmp/t.zek", "/nc/p.nc", 0, 0, second, 1), 1);
    EXPECT_EQ(second, "/nc/old_2.nc");

    // A result of 2 means the library reports a second NC file; its text then replaces second.
    stub_.Set("Post", 2, "/nc/p_2.nc");
    EXPECT_EQ(PPObj::Post("/pp/a.fgf", "/tmp/t.zek", "/nc/p.nc", 4, 5, second, 0), 2);
    EXPECT_EQ(second, "/nc/p_2.nc");

    // A negative result shows the library's text in a box and keeps second; the third log line
    // ends in /nc/p_2.nc, the value the previous call stored.
    stub_.Set("Post", -1, "Kan inte skriva till filen '/nc/p.nc' !");
    EXPECT_EQ(PPObj::Post("/pp/a.fgf", "/tmp/t.zek", "/nc/p.nc", 0, 0, second, 1), -1);
    EXPECT_EQ(second, "/nc/p_2.nc");

    std::wstring secondW = L"/nc/w_2.nc";
    // PostW follows the same rules with a wide second name: 1 keeps it, 2 replaces it with the
    // widened text, and -1 shows the message and keeps it.
    EXPECT_EQ(PPObj::PostW(L"/pp/b.fgf", L"/tmp/u.zek", L"/nc/q.nc", 0, 0, secondW, 1), 1);
    EXPECT_EQ(secondW, L"/nc/w_2.nc");
    stub_.Set("PostW", 2, "/nc/q_2.nc");
    EXPECT_EQ(PPObj::PostW(L"/pp/b.fgf", L"/tmp/u.zek", L"/nc/q.nc", 0, 0, secondW, 1), 2);
    EXPECT_EQ(secondW, L"/nc/q_2.nc");
    stub_.Set("PostW", -1, "M1: Division med 0.");
    EXPECT_EQ(PPObj::PostW(L"/pp/b.fgf", L"/tmp/u.zek", L"/nc/q.nc", 0, 0, secondW, 1), -1);
    EXPECT_EQ(secondW, L"/nc/q_2.nc");

    // Machining file, definition, NC file, table, filter, reserved, error size, second NC file.
    const std::vector<std::string> expected = {
        "Post|/tmp/t.zek|/pp/a.fgf|/nc/p.nc|" + kSwedish0 + "|0|0|255|/nc/old_2.nc",
        "Post|/tmp/t.zek|/pp/a.fgf|/nc/p.nc|" + kEnglish0 + "|4|5|255|/nc/old_2.nc",
        "Post|/tmp/t.zek|/pp/a.fgf|/nc/p.nc|" + kSwedish0 + "|0|0|255|/nc/p_2.nc",
        "PostW|/tmp/u.zek|/pp/b.fgf|/nc/q.nc|" + kSwedish0 + "|0|0|255|/nc/w_2.nc",
        "PostW|/tmp/u.zek|/pp/b.fgf|/nc/q.nc|" + kSwedish0 + "|0|0|255|/nc/w_2.nc",
        "PostW|/tmp/u.zek|/pp/b.fgf|/nc/q.nc|" + kSwedish0 + "|0|0|255|/nc/q_2.nc",
    };
    // The log shows that the binding passes the machining file before the definition, although
    // Post takes the definition first. It also shows that swedish 0 in the second call selects the
    // English table, while 4 and 5 pass through unchanged.
    EXPECT_EQ(stub_.Calls(), expected);
    EXPECT_EQ(hook_.boxTexts(),
              (std::vector<std::wstring>{L"Kan inte skriva till filen '/nc/p.nc' !", L"M1: Division med 0."}));
}

TEST_F(PPObjStubTest, MachiningFileCallsInOrder)
{
    // A PPObj holds the library only from a successful create until the close; HasLibrary shows
    // this before, during and after.
    PPObj bea;
    EXPECT_FALSE(bea.HasLibrary());
    EXPECT_EQ(bea.CreateBeaFileExt("/tmp/tempbea.zek", "1234", "Skylt", 0, 100, 50, 10, 1.5, 2.5, 3.5), 1);
    EXPECT_TRUE(bea.HasLibrary());
    // WriteTool turns into four library calls: the name as text, the tool text, then parameter 6
    // with the tool number 3 and parameter 14 with the clearance 5, as the expected log shows.
    bea.WriteTool("ABC", 3, "TOOL 3", 5.0);
    bea.WriteBeaParam(15, -0.25);
    bea.WriteBeaText("A");
    bea.WriteBeaFastTravel(1, 2, 5);
    bea.WriteBeaLine(3, 4, -0.25);
    bea.WriteBeaArc_XYZ(1, 5, 6, -0.25, 7, 8);
    EXPECT_TRUE(bea.CloseBeaFile());
    EXPECT_FALSE(bea.HasLibrary());

    // The turn flag, CreateBeaFileExt's fourth argument, is logged last, after the six header
    // doubles. Likewise the arc's first argument 1 is logged after its five coordinates, so the
    // binding reorders both.
    const std::vector<std::string> expected = {
        "CreateBeaFileExt|/tmp/tempbea.zek|1234|Skylt|100|50|10|1.5|2.5|3.5|0",
        "WriteBeaText|ABC",
        "WriteBeaToolText|TOOL 3",
        "WriteBeaParam|6|3",
        "WriteBeaParam|14|5",
        "WriteBeaParam|15|-0.25",
        "WriteBeaText|A",
        "WriteBeaFastTravel|1|2|5",
        "WriteBeaLine|3|4|-0.25",
        "WriteBeaArc_XYZ|5|6|-0.25|7|8|1",
        "CloseBeaFile",
    };
    EXPECT_EQ(stub_.Calls(), expected);
    EXPECT_TRUE(hook_.boxes().empty());

    // A second close has nothing to close.
    EXPECT_FALSE(bea.CloseBeaFile());
    EXPECT_EQ(hook_.boxTexts(), std::vector<std::wstring>{kNoBeaFile});
}

TEST_F(PPObjStubTest, CreateFailuresAreShownAndKeepTheLibrary)
{
    struct Case {
        int code;
        int result;
        const wchar_t* message;
    };
    // Codes 1 and 2 become -1 with a message naming the call, the path and a system reason; any
    // other code, such as 7, is returned unchanged without a message.
    const Case cases[] = {
        // The stand-in leaves no reason of the system behind.
        {1, -1, L"PPObj_CreateBeaFileExt() Can't open file.\n/no/such/folder/t.zek\nInput/output error"},
        {2, -1, L"PPObj_CreateBeaFileExt() Out of memory.\n/no/such/folder/t.zek\nCannot allocate memory"},
        {7, 7, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The hook lives across loop passes, so it is cleared to keep each case's texts apart;
        // each pass also builds a fresh PPObj.
        hook_.clear();
        stub_.Set("CreateBeaFileExt", c.code);
        PPObj bea;
        EXPECT_EQ(bea.CreateBeaFileExt("/no/such/folder/t.zek", "", "", 0, 0, 0, 0, 0, 0, 0), c.result);
        EXPECT_EQ(hook_.boxTexts(), c.message ? std::vector<std::wstring>{c.message} : std::vector<std::wstring>{});
        // The library stays with the object, so the close reaches the export;
        // a file that was not created is not closed as a written one, and the
        // writes between are passed over without a further message.
        EXPECT_TRUE(bea.HasLibrary());
        bea.WriteTool("ABC", 3, "TOOL 3", 5.0);
        bea.WriteBeaLine(1, 2, 3);
        // The close reports success only after a positive create result: 7 closes as written and
        // -1 does not. Only the -1 cases leave Failed() set.
        EXPECT_EQ(bea.CloseBeaFile(), c.result > 0);
        EXPECT_EQ(bea.Failed(), c.result < 0);
        EXPECT_FALSE(bea.HasLibrary());
        EXPECT_EQ(hook_.boxTexts(), c.message ? std::vector<std::wstring>{c.message} : std::vector<std::wstring>{});
        if (c.result < 0) {
            const std::vector<std::string> calls = stub_.Calls();
            // After a failed create no Write line reaches the stub at all, and the log's last line
            // is the close.
            EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& l) { return l.rfind("Write", 0) == 0; }), 0);
            EXPECT_EQ(calls.back(), "CloseBeaFile");
        }
    }
}

TEST_F(PPObjStubTest, OverlongTextsAreBoundedAndOverlongPathsRefused)
{
    // 1 + 510 = 511 characters is the longest accepted path; 1 + 511 = 512 is one too many.
    const std::string path511 = "/" + std::string(510, 'p');
    const std::string path512 = "/" + std::string(511, 'p');
    const std::wstring wide512 = L"/" + std::wstring(511, L'p');
    const std::wstring kTooLong = L"Path too long for zekpp.dll (more than 511 characters).";

    std::string result = "kept", second = "kept";
    std::wstring secondW = L"kept";
    // Each over-long path is refused before any export is called: the queries and posts return 0
    // and create returns -1 without loading the library. Each of the five shows the same message,
    // and the stub's log stays empty.
    EXPECT_EQ(PPObj::GetPpNcExt(path512, 0, result, 1), 0);
    EXPECT_EQ(PPObj::GetPpNCPathW(wide512, 0, result, 1), 0);
    EXPECT_EQ(PPObj::Post("/pp/a.fgf", path512, "/nc/p.nc", 0, 0, second, 1), 0);
    EXPECT_EQ(PPObj::PostW(L"/pp/a.fgf", L"/t.zek", wide512, 0, 0, secondW, 1), 0);
    PPObj bea;
    EXPECT_EQ(bea.CreateBeaFileExt(path512, "n", "t", 0, 0, 0, 0, 0, 0, 0), -1);
    EXPECT_FALSE(bea.HasLibrary());
    EXPECT_EQ(result, "kept");
    EXPECT_EQ(hook_.boxTexts(), std::vector<std::wstring>(5, kTooLong));
    EXPECT_TRUE(stub_.Calls().empty());

    // The longest path that fits goes through; names and texts are cut to their buffers.
    hook_.clear();
    // At 511 characters the create goes through; the 300-character name and text are cut to 255,
    // and the 600-character writes to 511, all without a message.
    EXPECT_EQ(bea.CreateBeaFileExt(path511, std::string(300, 'n'), std::string(300, 't'), 0, 0, 0, 0, 0, 0, 0), 1);
    bea.WriteBeaText(std::string(600, 'a'));
    bea.WriteBeaToolText(std::string(600, 'b'));
    bea.CloseBeaFile();
    const std::vector<std::string> calls = stub_.Calls();
    // Four lines: the create, the two text writes and the close.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0], "CreateBeaFileExt|" + path511 + "|" + std::string(255, 'n') + "|" + std::string(255, 't') +
                            "|0|0|0|0|0|0|0");
    EXPECT_EQ(calls[1], "WriteBeaText|" + std::string(511, 'a'));
    EXPECT_EQ(calls[2], "WriteBeaToolText|" + std::string(511, 'b'));
    EXPECT_TRUE(hook_.boxes().empty());
}

TEST(PPObjWithoutLibrary, EveryCallShowsOneMessage)
{
    // A fresh, empty folder named after the process id holds no library, so every load fails; it
    // is removed at the end.
    const fs::path empty = fs::temp_directory_path() / ("ppobj_nolib_" + std::to_string(::getpid()));
    fs::create_directories(empty);
    platform::setProgramFolderForTests(empty.string());
    platform::ScriptedMessageHook hook;

    std::string result = "kept", second = "kept";
    std::wstring secondW;
    // The messages differ by export family: the three queries use one wording, the two posts
    // another, and create a third, all in call order.
    EXPECT_EQ(PPObj::GetPpNCExtFilter("/a.fgf", 0, result, 1), 0);
    EXPECT_EQ(PPObj::GetPpNcExtW(L"/a.fgf", 0, result, 1), 0);
    EXPECT_EQ(PPObj::GetPpNCPath("/a.fgf", 0, result, 1), 0);
    EXPECT_EQ(PPObj::Post("/a.fgf", "/t.zek", "/p.nc", 0, 0, second, 1), 0);
    EXPECT_EQ(PPObj::PostW(L"/a.fgf", L"/t.zek", L"/p.nc", 0, 0, secondW, 1), 0);
    EXPECT_EQ(result, "kept");
    EXPECT_EQ(second, "kept");

    PPObj bea;
    EXPECT_EQ(bea.CreateBeaFileExt("/t.zek", "", "", 0, 0, 0, 0, 0, 0, 0), -1);
    EXPECT_FALSE(bea.HasLibrary());
    const std::vector<std::wstring> expected = {
        L"Can't load libary zekpp.dll", L"Can't load libary zekpp.dll", L"Can't load libary zekpp.dll",
        L"Can not load zekpp.dll",      L"Can not load zekpp.dll",      L"Can't load zekpp.dll",
    };
    EXPECT_EQ(hook.boxTexts(), expected);

    // Writing without an open file: the first call says so, the rest are skipped.
    hook.clear();
    bea.WriteTool("A", 1, "TOOL 1", 5.0);
    bea.WriteBeaParam(0, 1);
    bea.WriteBeaText("A");
    bea.WriteBeaToolText("T");
    bea.WriteBeaFastTravel(0, 0, 0);
    bea.WriteBeaLine(0, 0, 0);
    bea.WriteBeaArc_XYZ(0, 0, 0, 0, 0, 0);
    // Failed() turns true at the first skipped write, and the close then adds no message of its
    // own.
    EXPECT_TRUE(bea.Failed());
    EXPECT_FALSE(bea.CloseBeaFile());
    EXPECT_EQ(hook.boxTexts(), std::vector<std::wstring>{kNoBeaFile});
    // A fresh object has no earlier failure, so its close shows the no-file message again, making
    // two in total.
    PPObj fresh;
    EXPECT_FALSE(fresh.CloseBeaFile());
    EXPECT_EQ(hook.boxTexts(), std::vector<std::wstring>(2, kNoBeaFile));

    platform::setProgramFolderForTests("");
    fs::remove_all(empty);
}

TEST(PPObjMissingExports, EachNamesItsFunction)
{
    // The library in the "empty" folder loads but lacks the exports, so each call names what it
    // did not find; both filter queries report as GetNCExtFilter.
    platform::setProgramFolderForTests(kStubDir + "/empty");
    platform::ScriptedMessageHook hook;

    std::string result, second;
    std::wstring secondW;
    EXPECT_EQ(PPObj::GetPpNCExtFilter("/a.fgf", 0, result, 1), 0);
    EXPECT_EQ(PPObj::GetPpNCExtFilterW(L"/a.fgf", 0, result, 1), 0);
    EXPECT_EQ(PPObj::GetPpNcExt("/a.fgf", 0, result, 1), 0);
    EXPECT_EQ(PPObj::GetPpNcExtW(L"/a.fgf", 0, result, 1), 0);
    EXPECT_EQ(PPObj::GetPpNCPath("/a.fgf", 0, result, 1), 0);
    EXPECT_EQ(PPObj::GetPpNCPathW(L"/a.fgf", 0, result, 1), 0);
    EXPECT_EQ(PPObj::Post("/a.fgf", "/t.zek", "/p.nc", 0, 0, second, 1), 0);
    EXPECT_EQ(PPObj::PostW(L"/a.fgf", L"/t.zek", L"/p.nc", 0, 0, secondW, 1), 0);

    PPObj bea;
    EXPECT_EQ(bea.CreateBeaFileExt("/t.zek", "", "", 0, 0, 0, 0, 0, 0, 0), -1);
    EXPECT_TRUE(bea.HasLibrary());  // the handle is kept
    bea.WriteBeaParam(0, 1);
    bea.WriteBeaText("A");
    bea.WriteBeaToolText("T");
    bea.WriteBeaFastTravel(0, 0, 0);
    bea.WriteBeaLine(0, 0, 0);
    bea.WriteBeaArc_XYZ(0, 0, 0, 0, 0, 0);
    // The close is passed over like the writes after the first failure: it returns false without a
    // message, and the library stays loaded.
    EXPECT_FALSE(bea.CloseBeaFile());
    EXPECT_TRUE(bea.HasLibrary());

    const std::vector<std::wstring> expected = {
        L"GetNCExtFilter() Missing in zekpp.dll",
        L"GetNCExtFilter() Missing in zekpp.dll",
        L"GetPpNcExt() Missing in zekpp.dll",
        L"GetPpNcExt() Missing in zekpp.dll",
        L"GetPpNCPath() Missing in zekpp.dll",
        L"GetPpNCPath() Missing in zekpp.dll",
        L"Function Post() Missing in zekpp.dll",
        L"Function Post() Missing in zekpp.dll",
        L"CreateBeaFile() Missing in zekpp.dll",
        L"WriteBeaParam() Missing in zekpp.dll", // the file's first failure; the rest are skipped
    };
    EXPECT_EQ(hook.boxTexts(), expected);
    // Each write export names itself when it is the first to fail.
    const std::vector<std::pair<std::function<void(PPObj&)>, std::wstring>> writers = {
        {[](PPObj& b) { b.WriteBeaText("A"); }, L"WriteBeaText() Missing in zekpp.dll"},
        {[](PPObj& b) { b.WriteBeaToolText("T"); }, L"WriteBeaToolText() Missing in zekpp.dll"},
        {[](PPObj& b) { b.WriteBeaFastTravel(0, 0, 0); }, L"WriteBeaFastTravel() Missing in zekpp.dll"},
        {[](PPObj& b) { b.WriteBeaLine(0, 0, 0); }, L"WriteBeaLine() Missing in zekpp.dll"},
        {[](PPObj& b) { b.WriteBeaArc_XYZ(0, 0, 0, 0, 0, 0); }, L"WriteBeaArc_XYZ() Missing in zekpp.dll"},
        {[](PPObj& b) { b.CloseBeaFile(); }, L"CloseBeaFile() Missing in zekpp.dll"},
    };
    // Each pass makes a new object whose create fails on the missing export, then clears the hook
    // so that only the one write's message is checked; that create failure does not stop the first
    // write from reporting.
    for (const auto& [write, text] : writers) {
        hook.clear();
        PPObj one;
        one.CreateBeaFileExt("/t.zek", "", "", 0, 0, 0, 0, 0, 0, 0);
        hook.clear();
        write(one);
        EXPECT_EQ(hook.boxTexts(), std::vector<std::wstring>{text});
    }
    platform::setProgramFolderForTests("");
}

namespace {

template <class T>
T At(const std::string& bytes, size_t offset)
{
    // memcpy reads a T from any byte offset, aligned or not; an offset that would run past the end
    // yields a zero value, so the comparison fails instead of reading out of range.
    T value{};
    if (offset + sizeof(T) <= bytes.size())
        std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

}  // namespace

// The binding's argument order against the real writer: the header and the
// first records land where the machining-file format puts them.
TEST(PPObjRealLibrary, MachiningFileFieldsLandInPlace)
{
    const std::string stage = TARNVIK_STAGE_DIR;
    platform::DynamicLibrary real;
    // Requires the staged real library and its writer export; if either is missing, the test stops
    // with the stated reason instead of failing later inside PPObj.
    ASSERT_TRUE(real.loadPath(stage + "/libzekpp.so")) << "the build stages libzekpp.so";
    ASSERT_TRUE(real.symbol("CreateBeaFileExt")) << "the staged libzekpp.so exports the writer";
    const fs::path dir = fs::temp_directory_path() / ("ppobj_real_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Points PPObj at the staging folder, so it loads the same real library.
    platform::setProgramFolderForTests(stage);
    platform::ScriptedMessageHook hook;

    const std::string path = (dir / "tempbea.zek").string();
    PPObj bea;
    ASSERT_EQ(bea.CreateBeaFileExt(path, "1234", "Skylt", 0, 100, 50, 10, 1.5, 2.5, 3.5), 1);
    bea.WriteTool("ABC", 3, "TOOL 3", 5.0);
    bea.WriteBeaText("A");
    bea.WriteBeaFastTravel(7, 8, 9);
    EXPECT_TRUE(bea.CloseBeaFile());
    EXPECT_TRUE(hook.boxes().empty());

    std::string bytes;
    ASSERT_TRUE(platform::readFileBytes(path, bytes));
    // Lead-in and header.
    EXPECT_EQ(At<uint8_t>(bytes, 0), 0xFF);
    EXPECT_EQ(At<int32_t>(bytes, 1), 600);
    EXPECT_EQ(At<int32_t>(bytes, 5), 40);
    EXPECT_EQ(At<int32_t>(bytes, 10), 0);  // turn flag
    EXPECT_EQ(bytes.substr(14, 5), std::string("1234\0", 5));
    EXPECT_EQ(bytes.substr(29, 6), std::string("Skylt\0", 6));
    const double header[] = {100, 50, 10, 1.5, 2.5, 3.5};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(At<double>(bytes, 109 + 8 * i), header[i]) << i;
    // The tool record: clearance height 5, tool number 3, the glyph's name "A", tool text "TOOL 3".
    const size_t tool = 161;
    // The tool record starts at 161. Each of its two strings is preceded by a 16-bit length that
    // counts the terminator: 2 for "A" and 7 for "TOOL 3". The name's length shifts the later
    // fields, hence the +2 in the text's offsets.
    EXPECT_EQ(At<int32_t>(bytes, tool), 0);
    EXPECT_EQ(At<double>(bytes, tool + 22), 5.0);
    EXPECT_EQ(At<int16_t>(bytes, tool + 74), 3);
    EXPECT_EQ(At<uint16_t>(bytes, tool + 76), 2);
    EXPECT_EQ(bytes.substr(tool + 78, 2), std::string("A\0", 2));
    EXPECT_EQ(At<uint16_t>(bytes, tool + 104 + 2), 7);
    EXPECT_EQ(bytes.substr(tool + 106 + 2, 7), std::string("TOOL 3\0", 7));
    // The rapid after it.
    const size_t rapid = tool + 134 + 2 + 7;
    // The rapid begins right after the tool record, at 161 + 134 + 2 + 7 = 304, and its three
    // doubles sit at 314, 322 and 330.
    EXPECT_EQ(At<int32_t>(bytes, rapid), 0x11);
    EXPECT_EQ(At<double>(bytes, rapid + 10), 7.0);
    EXPECT_EQ(At<double>(bytes, rapid + 18), 8.0);
    EXPECT_EQ(At<double>(bytes, rapid + 26), 9.0);
    // The file ends 46 bytes into the rapid, at 350, so nothing follows it once CloseBeaFile has
    // run.
    EXPECT_EQ(bytes.size(), rapid + 46);

    platform::setProgramFolderForTests("");
    fs::remove_all(dir);
}

// The real library's "cannot create" (a folder in the path is a file) and
// "cannot write" (a full device): the binding says so once, naming the file
// and the system's reason, and the close does not call such a file written.
TEST(PPObjRealLibrary, FileThatCannotBeCreatedIsNotClosedAsWritten)
{
    const std::string stage = TARNVIK_STAGE_DIR;
    const fs::path dir = fs::temp_directory_path() / ("ppobj_refused_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // A plain file named "plain" makes any path beneath it impossible to create, and the system
    // reports this as "Not a directory".
    std::ofstream(dir / "plain") << "a file, not a folder";
    platform::setProgramFolderForTests(stage);
    platform::ScriptedMessageHook hook;

    PPObj bea;
    // The create returns -1, the write after it is skipped silently, and the close returns false,
    // so the box list holds only the create message.
    EXPECT_EQ(bea.CreateBeaFileExt((dir / "plain" / "tempbea.zek").string(), "1", "", 0, 100, 50, 10, 0, 0, 0), -1);
    bea.WriteTool("ABC", 3, "TOOL 3", 5.0);
    EXPECT_FALSE(bea.CloseBeaFile());
    EXPECT_EQ(hook.boxTexts(), std::vector<std::wstring>{L"PPObj_CreateBeaFileExt() Can't open file.\n"
                                                         + (dir / "plain" / "tempbea.zek").wstring()
                                                         + L"\nNot a directory"});

    hook.clear();
    PPObj full;
    const fs::path fullPath = dir / "full.zek";
    ASSERT_EQ(full.CreateBeaFileExt(fullPath.string(), "1", "", 0, 100, 50, 10, 0, 0, 0), 1);
    {
        // FullDisk lives only in this block, so the write and close run under it, and its effect
        // ends before the checks below.
        const platform::test::FullDisk disk(64);
        ASSERT_TRUE(disk.active());
        full.WriteTool("ABC", 3, "TOOL 3", 5.0);
        EXPECT_FALSE(full.CloseBeaFile());
    }
    EXPECT_EQ(hook.boxTexts(), std::vector<std::wstring>{L"PPObj_CloseBeaFile() Can't write the whole file.\n"
                                                         + fullPath.wstring() + L"\nFile too large"});
    // The failed close leaves no partial file behind.
    EXPECT_FALSE(fs::exists(fullPath));

    platform::setProgramFolderForTests("");
    fs::remove_all(dir);
}

// A machining file written through the real library and posted with the
// shipped Fanuc definition.
TEST(PPObjEndToEnd, WriteAndPostWithFanucDefinition)
{
    const std::string stage = TARNVIK_STAGE_DIR;
    // The definition is shipped by the build under PP in the staging folder.
    const std::string definition = stage + "/PP/Fanuc_mm.fgf";
    platform::DynamicLibrary real;
    ASSERT_TRUE(real.loadPath(stage + "/libzekpp.so")) << "the build stages libzekpp.so";
    ASSERT_TRUE(real.symbol("PostW")) << "the staged libzekpp.so exports PostW";
    ASSERT_TRUE(fs::exists(definition)) << "the build stages " << definition;

    const fs::path dir = fs::temp_directory_path() / ("ppobj_e2e_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    platform::setProgramFolderForTests(stage);
    platform::ScriptedMessageHook hook;

    std::string extension;
    // The real library must return a non-empty NC extension for this definition.
    EXPECT_EQ(PPObj::GetPpNcExtW(platform::utf8ToWide(definition), 0, extension, 1), 1);
    EXPECT_FALSE(extension.empty());

    const std::string beaPath = (dir / "tempbea.zek").string();
    PPObj bea;
    // The sequence writes a tool, five parameters, a text, two rapids, a line and an arc, so the
    // post sees each kind of record.
    ASSERT_EQ(bea.CreateBeaFileExt(beaPath, "1234", "TEST", 0, 100, 50, 10, 0, 0, 0), 1);
    bea.WriteTool("AB", 1, "TOOL 1", 5.0);
    bea.WriteBeaParam(7, 0.5);
    bea.WriteBeaParam(15, -0.2);
    bea.WriteBeaParam(0, 300);
    bea.WriteBeaParam(1, 100);
    bea.WriteBeaParam(2, 12000);
    bea.WriteBeaText("A");
    bea.WriteBeaFastTravel(0, 0, 5);
    bea.WriteBeaLine(0, 10, -0.2);
    bea.WriteBeaArc_XYZ(1, 10, 10, -0.2, 5, 10);
    bea.WriteBeaFastTravel(10, 10, 5);
    EXPECT_TRUE(bea.CloseBeaFile());

    const fs::path nc = dir / "part.nc";
    std::wstring second;
    // A result of 1 leaves second alone, as the stub tests show. An existing, non-empty NC file
    // confirms the post ran, and any box text is printed in UTF-8 to explain a failure.
    EXPECT_EQ(PPObj::PostW(platform::utf8ToWide(definition), platform::utf8ToWide(beaPath),
                           platform::utf8ToWide(nc.string()), 0, 0, second, 1),
              1);
    EXPECT_TRUE(hook.boxes().empty()) << (hook.boxes().empty() ? "" : platform::wideToUtf8(hook.boxTexts()[0]));
    ASSERT_TRUE(fs::exists(nc));
    EXPECT_GT(fs::file_size(nc), 0u);

    // Clears the program folder override and deletes the temporary folder, so no later test finds
    // either.
    platform::setProgramFolderForTests("");
    fs::remove_all(dir);
}
