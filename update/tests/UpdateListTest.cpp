/*
 * Tests the updater's parsing and naming helpers without any server. It covers the update list and
 * the lines it refuses, the requirements answer, the command line, the settings file and the
 * server origin. It also checks where a listed entry lands in the program folder, the run stamp,
 * and which names count as programs. Most tests run a table of cases through one parser and
 * compare the kind, the counts or the fields. The environment test builds real folders and
 * symbolic links inside a TempFolder to see how LocalFileOf resolves each entry.
 */
#include "update/UpdateCommandLine.h"
#include "update/UpdateEnvironment.h"
#include "update/UpdateList.h"
#include "update/UpdateRun.h"
#include "update/UpdateSettings.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using Kind = update::ListParse::Kind;

TEST(UpdateList, EntriesKeepRemotePlainCrcAndTarget)
{
    // The first line has a target folder and the second an empty one. Both end in CRLF and the
    // text ends in EOF, so the parse must give Entries.
    const auto parse = update::ParseUpdateList("/Fonts/a.fnt|-1|/FONTS\r\n/Tarnvik5|123|\r\nEOF\r\n", "zek");
    ASSERT_EQ(parse.kind, Kind::Entries);
    ASSERT_EQ(parse.entries.size(), 2u);
    const update::UpdateEntry& font = parse.entries[0];
    // The remote path is a backslash, the product, another backslash, then the listed path with
    // its slashes turned to backslashes. The listed path starts with a slash, so two backslashes
    // follow the product; the plain path is the same without the product part.
    EXPECT_EQ(font.remotePath, "\\zek\\\\Fonts\\a.fnt");
    EXPECT_EQ(font.plainPath, "\\Fonts\\a.fnt");
    // The CRC is kept as the listed text, here the signed form -1, not as a number.
    EXPECT_EQ(font.crc, "-1");
    EXPECT_EQ(font.targetFolder, "\\FONTS");
    EXPECT_EQ(font.fileName, "a.fnt");
    // An empty third field gives an empty target folder. The file name is what follows the last
    // separator of the listed path.
    EXPECT_EQ(parse.entries[1].targetFolder, "");
    EXPECT_EQ(parse.entries[1].fileName, "Tarnvik5");
}

TEST(UpdateList, Answers)
{
    // Each case gives the list text and what the parse must yield: its kind, how many entries it
    // keeps, and how many lines it skips as disallowed.
    struct Case {
        const char* text;
        Kind kind;
        std::size_t entries;
        std::size_t skipped;
    } cases[] = {
        {"NIL|0|\nNIL|0|\nEOF", Kind::Entries, 0, 0},
        {"NUL|5|\n/a|1|\nEOF", Kind::Entries, 1, 0},
        {"EOF", Kind::Entries, 0, 0},
        {"/a|1|\n/b|2|", Kind::NoEof, 0, 0},
        {"/a|1|\nEOF\n/b|2|", Kind::NoEof, 0, 0},
        {"  \r\n<html><body>Error</body></html>", Kind::Html, 0, 0},
        {"<!DOCTYPE html>", Kind::Html, 0, 0},
        {"", Kind::Unreadable, 0, 0},
        {"eof", Kind::NoEof, 0, 0},
        // Paths that would leave the program folder, and names that are no file names.
        {"/x.dll|1|/../x\nEOF", Kind::Entries, 0, 1},
        {"/x.dll|1|\\sub\\..\\..\nEOF", Kind::Entries, 0, 1},
        {"/x.dll|1|C:/Windows\nEOF", Kind::Entries, 0, 1},
        {"/dir/|1|\nEOF", Kind::Entries, 0, 1},
        {"/dir/..|1|\nEOF", Kind::Entries, 0, 1},
        {"/dir/.|1|/x\nEOF", Kind::Entries, 0, 1},
        {"no separators\nEOF", Kind::Entries, 0, 1},
        {"/ok.txt|1|/sub/deeper\nEOF", Kind::Entries, 1, 0},
    };
    // NIL and NUL lines count neither as entries nor as skipped lines. EOF counts only in upper
    // case and only as the last line: text after it, or a lower-case eof, gives NoEof. Blank space
    // before an HTML tag still gives Html, and empty text is Unreadable.
    for (const Case& c : cases) {
        const auto parse = update::ParseUpdateList(c.text, "zek");
        EXPECT_EQ(parse.kind, c.kind) << c.text;
        EXPECT_EQ(parse.entries.size(), c.entries) << c.text;
        EXPECT_EQ(parse.skipped.size(), c.skipped) << c.text;
    }
    // A NUL inside a name is refused as well.
    const auto withNul = update::ParseUpdateList(std::string("/a\0b|1|\nEOF", 11), "zek");
    // The string is built with an explicit length of 11, so the NUL after the a stays in the text
    // instead of ending it. The whole line then goes to skipped.
    EXPECT_EQ(withNul.entries.size(), 0u);
    EXPECT_EQ(withNul.skipped.size(), 1u);
}

TEST(UpdateList, Requirements)
{
    // Only OS and FW lines are recognized; X=1 is dropped. The log lines come in reverse order of
    // the answer, and of the two OS lines the value kept is 61, the first one read.
    const auto req = update::ParseRequirements("FW=4.0\r\nOS=61\r\nX=1\r\nOS=52\r\n");
    EXPECT_EQ(req.os, "61");
    EXPECT_EQ(req.framework, "4.0");
    EXPECT_EQ(req.logLines, (std::vector<std::string>{"OS=52", "OS=61", "FW=4.0"}));
    const auto none = update::ParseRequirements("nothing here");
    EXPECT_FALSE(none.os);
    EXPECT_FALSE(none.framework);
    // A value of 200 digits is cut to 99 characters.
    EXPECT_EQ(update::ParseRequirements("OS=" + std::string(200, '7')).os->size(), 99u);
}

TEST(UpdateCommandLine, Arguments)
{
    using update::UpdateMode;
    // Arguments are compared case-sensitively, so /CHECK changes nothing. Of /check and /update
    // the last one wins, and /mode=1 means install while /mode=2 leaves the default. /debug counts
    // only as the first argument.
    struct Case {
        std::vector<std::string> args;
        UpdateMode mode;
        bool silent, debug;
    } cases[] = {
        {{}, UpdateMode::Interactive, false, false},
        {{"/check"}, UpdateMode::Check, false, false},
        {{"/update"}, UpdateMode::Install, false, false},
        {{"/mode=1"}, UpdateMode::Install, false, false},
        {{"/check", "/update"}, UpdateMode::Install, false, false},
        {{"/update", "/check"}, UpdateMode::Check, false, false},
        {{"/CHECK"}, UpdateMode::Interactive, false, false},
        {{"/silent"}, UpdateMode::Interactive, true, false},
        {{"/selfupdate"}, UpdateMode::Interactive, false, false},
        {{"/debug", "/update"}, UpdateMode::Install, false, true},
        {{"/update", "/debug"}, UpdateMode::Install, false, false},
        {{"/mode=2"}, UpdateMode::Interactive, false, false},
    };
    for (const Case& c : cases) {
        const auto line = update::ParseCommandLine(c.args);
        EXPECT_EQ(line.mode, c.mode);
        EXPECT_EQ(line.silent, c.silent);
        EXPECT_EQ(line.debug, c.debug);
    }
    // The report keys match whatever their case (/Version, /KUND), values keep their spaces, and
    // unknown keys such as /x are ignored.
    const auto report = update::ParseCommandLine({"/Version=5.1", "/KUND=Acme AB", "/kundnr=42", "/prod=zek", "/x=1"});
    EXPECT_EQ(report.version, "5.1");
    EXPECT_EQ(report.customer, "Acme AB");
    EXPECT_EQ(report.customerNumber, "42");
    EXPECT_EQ(report.product, "zek");
}

TEST(UpdateSettings, ReadFromTheIniBesideTheProgram)
{
    update_test::TempFolder folder;
    update_test::WriteFile(folder.File("update.ini"),
                           "[Settings]\r\nUpdateURL=http://example.test/upd\r\nProduct=tv5\r\nNoUpdate=1\r\n"
                           "StartAfter=Tarnvik5\r\nStartAfterParam=/x \"a b\"\r\n");
    // With no UpdateList key the list name defaults to update.asp.php. SplitArguments keeps the
    // quoted part with its space as one argument and drops the quotes.
    const auto s = update::ReadUpdateSettings(folder.File("update.ini"));
    EXPECT_EQ(s.updateUrl, "http://example.test/upd");
    EXPECT_EQ(s.product, "tv5");
    EXPECT_EQ(s.updateList, "update.asp.php");
    EXPECT_TRUE(s.noUpdate);
    EXPECT_EQ(s.startAfter, "Tarnvik5");
    EXPECT_EQ(update::SplitArguments(s.startAfterParam), (std::vector<std::string>{"/x", "a b"}));

    // A missing file gives the defaults: the built-in server address, product zek, and updates
    // allowed.
    const auto defaults = update::ReadUpdateSettings(folder.File("missing.ini"));
    EXPECT_EQ(defaults.updateUrl, update::kDefaultUpdateUrl);
    EXPECT_EQ(defaults.product, "zek");
    EXPECT_FALSE(defaults.noUpdate);
    // A list name ending in .asp gets .php appended; other names are used as given.
    EXPECT_EQ(update::ListNameForServer("files.txt"), "files.txt");
    EXPECT_EQ(update::ListNameForServer("list.asp"), "list.asp.php");
}

// A number beyond the int range is damaged: a time keeps its default, while
// NoUpdate, which is there and no zero, still keeps the updater off.
TEST(UpdateSettings, NumbersBeyondTheIntRangeKeepTheirDefaults)
{
    // A 1 followed by 400 zeros, its negative, and 2147483648, one more than the largest 32-bit
    // int.
    const std::string hugeDigits = "1" + std::string(400, '0');
    for (const std::string& stored : {hugeDigits, "-" + hugeDigits, std::string("2147483648")}) {
        SCOPED_TRACE(stored);
        update_test::TempFolder folder;
        update_test::WriteFile(folder.File("update.ini"), "[Settings]\r\nNoUpdate=" + stored + "\r\nTimeoutSeconds=" +
                                                              stored + "\r\nDeadlineSeconds=" + stored + "\r\n");
        const auto s = update::ReadUpdateSettings(folder.File("update.ini"));
        EXPECT_TRUE(s.noUpdate);
        // Zero is the default that both out-of-range times fall back to.
        EXPECT_EQ(s.timeoutSeconds, 0);
        EXPECT_EQ(s.deadlineSeconds, 0);
    }
}

TEST(UpdateSettings, ServerOriginIsSchemeHostAndPort)
{
    // The path after the port is cut off; scheme, host and port stay.
    EXPECT_EQ(update::ServerOrigin("https://h.example:8443/base/dir"), "https://h.example:8443");
    EXPECT_EQ(update::ServerOrigin("http://127.0.0.1:5000"), "http://127.0.0.1:5000");
    // A query right after the host is dropped as well.
    EXPECT_EQ(update::ServerOrigin("http://h?x=1"), "http://h");
}

TEST(UpdateEnvironment, LocalFilesStayInsideTheProgramFolder)
{
    update_test::TempFolder folder;
    // The second folder lies outside the program folder; the links made below point into it.
    update_test::TempFolder outside;
    update::UpdateEnvironment env;
    env.programDir = folder.Path();
    env.ownName = "update";
    std::filesystem::create_directory(folder.File("FONTS"));
    // escape is a folder link that leads out. link.txt is a file link that leads out, at first to
    // a file that does not exist yet.
    std::filesystem::create_directory_symlink(outside.Path(), folder.File("escape"));
    std::filesystem::create_symlink(outside.File("target.txt"), folder.File("link.txt"));

    const auto entry = [](const char* line) { return update::ParseUpdateList(std::string(line) + "\nEOF", "zek"); };
    const auto font = entry("/Fonts/a.fnt|-1|/FONTS");
    ASSERT_EQ(font.entries.size(), 1u);
    // With a target folder the file lands in that folder below the program folder, under the last
    // name of the listed path.
    EXPECT_EQ(env.LocalFileOf(font.entries[0]), folder.File("FONTS/a.fnt"));
    const auto root = entry("/x/Tarnvik5|1|");
    // Without a target folder the file lands in the program folder itself, whatever folders the
    // listed path had.
    EXPECT_EQ(env.LocalFileOf(root.entries[0]), folder.File("Tarnvik5"));
    const auto through = entry("/a.txt|1|/escape");
    ASSERT_EQ(through.entries.size(), 1u);
    // A target folder reached through a link that leads outside gives no local file at all.
    EXPECT_FALSE(env.LocalFileOf(through.entries[0]));
    const auto link = entry("/link.txt|1|");
    EXPECT_FALSE(env.LocalFileOf(link.entries[0]));
    update_test::WriteFile(outside.File("target.txt"), "x");
    // The outside link is refused both while its target is missing and after the target exists.
    EXPECT_FALSE(env.LocalFileOf(link.entries[0]));
    std::filesystem::create_symlink("FONTS/b.fnt", folder.File("inner.txt"));
    // A relative link that stays inside the folder is accepted even though its target does not
    // exist. The path returned is the link's own.
    EXPECT_EQ(env.LocalFileOf(entry("/inner.txt|1|").entries[0]), folder.File("inner.txt"));
    // Names from the server are Windows-1252; local paths are UTF-8.
    const auto swedish = entry("/\xE5\xE4\xF6.txt|1|");
    // The three Windows-1252 bytes of the listed name become their two-byte UTF-8 forms in the
    // local path.
    EXPECT_EQ(env.LocalFileOf(swedish.entries[0]), folder.File("\xC3\xA5\xC3\xA4\xC3\xB6.txt"));
    EXPECT_EQ(env.BaseName(), "update");
    // Aggregate order: program folder, own name, system. No system is needed for the naming calls.
    update::UpdateEnvironment windowsName{folder.Path(), "Update.exe", nullptr};
    // A trailing .exe is dropped from the base name, and the settings file is the base name plus
    // .ini beside the program.
    EXPECT_EQ(windowsName.BaseName(), "Update");
    EXPECT_EQ(windowsName.SettingsFile(), folder.File("Update.ini"));
}

TEST(UpdateRunHelpers, StampAndProgramFiles)
{
    // 2023-11-14 22:13:20 UTC: 45244.925925... days since 1899-12-30.
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    // The expected stamp is the digits of 45244.9259, the day count cut to four decimals, with the
    // point removed. TZ is set to UTC so the result does not depend on the machine's zone.
    EXPECT_EQ(update::RunStamp(1700000000), "452449259");
    // Names ending in .exe in either case, and names with no extension, count as programs. A font
    // file and a shared library do not.
    EXPECT_TRUE(update::IsProgramFile("Ostrand.exe"));
    EXPECT_TRUE(update::IsProgramFile("TOOL.EXE"));
    EXPECT_TRUE(update::IsProgramFile("Tarnvik5"));
    EXPECT_FALSE(update::IsProgramFile("a.fnt"));
    EXPECT_FALSE(update::IsProgramFile("libzekpp.so"));
}

} // namespace
