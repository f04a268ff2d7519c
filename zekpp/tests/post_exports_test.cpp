// The post-processing exports: results, messages in the caller's buffer, the
// chained second run and its names, the NC file replaced only by a finished
// program, the definition queries and the message tables.

#include "post_TestSupport.h"

#include "platform/TextCodec.h"
#include "zekpp/exports/BeaExports.h"
#include "zekpp/exports/PostExports.h"
#include "zekpp/lang/CPPTolk.h"
#include "zekpp/lang/PpMessageTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <sys/stat.h>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

namespace zekpp::test {
namespace {

using Strings = std::vector<std::string>;

// Only M1, M5 and M99 write anything, so each program shows the file names, one L per line record,
// and END.
const std::string kSimpleDefinition = "I101: tap\n"
                                      "M1: \"START \"[$file]\"#$ \"[$ppfile]\"#$#B\"\n"
                                      "M2: \"\"\nM3: \"\"\nM4: \"\"\n"
                                      "M5: \"L\"[xstopa]\"#X#B\"\n"
                                      "M99: \"END#B\"\n";

// One tool, a rapid to x = 1 and lines to x = 2, 3, ...
void WriteBea(const std::string& path, int lines = 1)
{
    // The meaning of the arguments is defined by the creating export; 0 means the file was opened.
    // An ASSERT here returns only from this helper, not from the test.
    ASSERT_EQ(CreateBeaFileExt(path.c_str(), "7", "T", 10, 10, 1, 0, 0, 5, 0), 0);
    WriteBeaText("A");
    WriteBeaParam(6, 1);
    WriteBeaParam(14, 5);
    // The rapid goes to x = 1, and line i then goes to x = i + 1, so the last of n lines ends at n
    // + 1.
    WriteBeaFastTravel(1, 1, -1);
    for (int i = 1; i <= lines; ++i)
        WriteBeaLine(i + 1, 1, -1);
    // The file is complete only after CloseBeaFile returns 0.
    ASSERT_EQ(CloseBeaFile(), 0);
}

// A message of the engine as long as its error text may be: a long temporary
// folder cuts its end.
std::string Cut(const std::string& message) { return message.substr(0, CPPTolk::kErrorTextMax); }

// Members are initialised in declaration order, so folder must stay first: the three paths are
// built from it.
struct Fixture {
    TempFolder folder;
    std::string bea = folder / "in.bea";
    std::string definition = folder / "first.fgf";
    std::string nc = folder / "part.nc";
    // The buffer has 256 bytes, but Post is told 255, so one byte is always left over.
    char error[256] = {};
    // Receives the path of the second NC file when a chained run happens.
    char second[512] = {};

    explicit Fixture(const std::string& text = kSimpleDefinition)
    {
        WriteBea(bea);
        WriteFile(definition, text);
    }
    int Post(const char* const* table = EnglishMessageTable())
    {
        // The two zeros after the table are the filter and the next argument; the filter is off in
        // every fixture run.
        return ::Post(bea.c_str(), definition.c_str(), nc.c_str(), table, 0, 0, error, 255, second);
    }
};

TEST(post_exports, PostWritesTheProgramWithCrLf)
{
    Fixture f;
    ASSERT_EQ(f.Post(), 1) << f.error;
    // Each #B ends a line with CR LF in the file. The first line record goes to x = 2, so L2 is
    // the only move line.
    EXPECT_EQ(ReadFile(f.nc), "START part.nc first.fgf\r\nL2\r\nEND\r\n");
    // No temporary or partial file is left beside the program.
    EXPECT_EQ(f.folder.Files(), (Strings{"first.fgf", "in.bea", "part.nc"}));
    EXPECT_DOUBLE_EQ(GetZekPPVersion(), 2.17);
}

TEST(post_exports, PostWUsesWidePaths)
{
    Fixture f;
    // A UTF-8 name is passed as wide text.
    const std::wstring nc = platform::utf8ToWide(f.folder / "d\xC3\xA9l.nc");
    wchar_t second[512] = {};
    ASSERT_EQ(PostW(platform::utf8ToWide(f.bea).c_str(), platform::utf8ToWide(f.definition).c_str(), nc.c_str(),
                    EnglishMessageTable(), 0, 0, f.error, 255, second),
              1)
        << f.error;
    // The file variable holds the name in the narrow code page.
    EXPECT_EQ(ReadFile(f.folder / "d\xC3\xA9l.nc"), "START d\xE9l.nc first.fgf\r\nL2\r\nEND\r\n");
    // ZekPostProcW has no second-name buffer and also returns 1 on success.
    EXPECT_EQ(ZekPostProcW(platform::utf8ToWide(f.bea).c_str(), platform::utf8ToWide(f.definition).c_str(),
                           nc.c_str(), EnglishMessageTable(), f.error, 255),
              1);
}

// "UNICODE" is an NC file name like any other.
TEST(post_exports, NarrowPathUnicodeIsAPlainName)
{
    Fixture f;
    f.nc = f.folder / "UNICODE";
    ASSERT_EQ(f.Post(), 1) << f.error;
    EXPECT_EQ(ReadFile(f.nc), "START UNICODE first.fgf\r\nL2\r\nEND\r\n");
}

// A run that fails leaves an existing program untouched and nothing half-written.
TEST(post_exports, FailedRunKeepsTheOldProgram)
{
    // The list's rapid needs M3, which this definition lacks, and M5 calls the missing M77. The
    // error reported is the one for M3.
    Fixture f("M1: \"START#B\"\nM5: M77\nM99: \"END#B\"\n");
    WriteFile(f.nc, "OLD PROGRAM");
    EXPECT_EQ(f.Post(), -1);
    EXPECT_STREQ(f.error, "The macro M3 does not exist.");
    // The old content survives byte for byte, and Files shows no partial copy beside it.
    EXPECT_EQ(ReadFile(f.nc), "OLD PROGRAM");
    EXPECT_EQ(f.folder.Files(), (Strings{"first.fgf", "in.bea", "part.nc"}));
}

TEST(post_exports, NcFileThatCannotBeWritten)
{
    Fixture f;
    // The folder named in this path is never created.
    f.nc = f.folder / "missing/part.nc";
    EXPECT_EQ(f.Post(), -1);
    // The operating system's reason follows the message after a newline. Cut trims the expected
    // text, since a long temporary path can push the message past CPPTolk::kErrorTextMax.
    EXPECT_EQ(std::string(f.error), Cut("Can\xB4t write to file '" + f.nc + "' !\nNo such file or directory"));
    EXPECT_EQ(f.Post(SwedishMessageTable()), -1);
    // The same failure with the Swedish table changes only the table's words; the system's reason
    // is left as it is.
    EXPECT_EQ(std::string(f.error), Cut("Kan inte skriva till filen '" + f.nc + "' !\nNo such file or directory"));
    // A folder in the NC file's place is no file to replace.
    f.nc = f.folder / "taken.nc";
    std::filesystem::create_directories(f.nc);
    EXPECT_EQ(f.Post(), -1);
    EXPECT_EQ(std::string(f.error), Cut("Can\xB4t write to file '" + f.nc + "' !\n" + f.nc + " is not a regular file."));
    // A named pipe in its place is neither replaced nor waited on.
    f.nc = f.folder / "pipe.nc";
    // Opening a FIFO for writing blocks until a reader appears, so a run that tried to write here
    // would hang instead of failing.
    ASSERT_EQ(::mkfifo(f.nc.c_str(), 0600), 0);
    EXPECT_EQ(f.Post(), -1);
    EXPECT_EQ(std::string(f.error), Cut("Can\xB4t write to file '" + f.nc + "' !\n" + f.nc + " is not a regular file."));
    // The FIFO is still there and still a FIFO, so nothing replaced it.
    EXPECT_TRUE(std::filesystem::is_fifo(f.nc));
}

TEST(post_exports, MachiningFileErrors)
{
    Fixture f;
    const std::string missing = f.folder / "none.bea";
    EXPECT_EQ(::Post(missing.c_str(), f.definition.c_str(), f.nc.c_str(), SwedishMessageTable(), 0, 0, f.error, 255,
                     f.second),
              -1);
    // Post reports a missing machining file with -1 and the message of the table passed in.
    EXPECT_EQ(std::string(f.error), "Kan inte \xF6ppna BEA-filen '" + missing + "'");

    const std::string version = f.folder / "v20.bea";
    // A header the reader refuses. ZekPostProc signals failure with 0 where Post uses -1.
    WriteFile(version, std::string("\xFF\x14\0\0\0\x28\0\0\0", 9));
    EXPECT_EQ(ZekPostProc(version.c_str(), f.definition.c_str(), f.nc.c_str(), EnglishMessageTable(), f.error, 255), 0);
    EXPECT_STREQ(f.error, "Incorrect bea-file-version.");

    // A file that ends inside a record is not posted.
    std::string bytes = ReadFile(f.bea);
    const std::string cut = f.folder / "cut.bea";
    // Dropping the last 20 bytes ends the file inside a record. It is reported like a file that
    // cannot be opened, and no NC file is created.
    WriteFile(cut, bytes.substr(0, bytes.size() - 20));
    EXPECT_EQ(::Post(cut.c_str(), f.definition.c_str(), f.nc.c_str(), EnglishMessageTable(), 0, 0, f.error, 255,
                     f.second),
              -1);
    EXPECT_EQ(std::string(f.error), "Can\xB4t open bea-file '" + cut + "'");
    EXPECT_FALSE(std::filesystem::exists(f.nc));

    EXPECT_EQ(ZekPostProc(f.bea.c_str(), (f.folder / "none.fgf").c_str(), f.nc.c_str(), EnglishMessageTable(),
                          f.error, 255),
              0);
    EXPECT_STREQ(f.error, "Can\xB4t open postprocessor file.");
}

// An empty machining file: Post writes start and end, ZekPostProc refuses it.
TEST(post_exports, EmptyMachiningFile)
{
    Fixture f;
    // A file created and closed with no records at all.
    ASSERT_EQ(CreateBeaFile(f.bea.c_str()), 0);
    CloseBeaFile();
    ASSERT_EQ(f.Post(), 1) << f.error;
    EXPECT_EQ(ReadFile(f.nc), "START part.nc first.fgf\r\nEND\r\n");
    // The same empty file that Post accepted is refused by ZekPostProc.
    EXPECT_EQ(ZekPostProc(f.bea.c_str(), f.definition.c_str(), f.nc.c_str(), EnglishMessageTable(), f.error, 255), 0);
    EXPECT_STREQ(f.error, "The bea-file is empty no bea objects found");
    // Language 2 gives the English text; PostZekppBea returns the message itself, not a code.
    EXPECT_STREQ(PostZekppBea(f.bea.c_str(), f.definition.c_str(), f.nc.c_str(), 2),
                 "The bea-file is empty no bea objects found");
}

// Far more records than a hundred texts make.
constexpr int kManyLines = 150000;

TEST(post_exports, MachiningFileOfManyRecordsIsPostedWhole)
{
    Fixture f;
    WriteBea(f.bea, kManyLines);
    ASSERT_EQ(f.Post(), 1) << f.error;
    const std::string nc = ReadFile(f.nc);
    // One line per move plus START and END: 150000 + 2 newlines.
    EXPECT_EQ(std::count(nc.begin(), nc.end(), '\n'), kManyLines + 2);
    const std::string head = "START part.nc first.fgf\r\nL2\r\nL3\r\n";
    // The last line record goes to x = 150001, one more than its index.
    const std::string tail = "L150000\r\nL150001\r\nEND\r\n";
    EXPECT_EQ(nc.substr(0, head.size()), head);
    EXPECT_EQ(nc.substr(nc.size() - tail.size()), tail);
}

#if defined(__SANITIZE_ADDRESS__)
// Marks a build with the address sanitizer, so the out-of-memory test below can be skipped.
#define ZEKPP_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The same mark for compilers that report the sanitizer through __has_feature instead.
#define ZEKPP_TEST_ASAN 1
#endif
#endif

// Limits the process to a few more megabytes of address space than it has, then posts in
// English and in Swedish; exits with 0 when both runs report out of memory and leave no NC file.
// Removes the fixture's folder, since the process ends without its destructors.
[[noreturn]] void PostWithLittleMemory(Fixture& f)
{
    long pages = 0;
    // The first field of statm is the process's total size in pages.
    std::ifstream("/proc/self/statm") >> pages;
    // The limit is the current size plus 8 << 20 = 8388608 bytes. For example, 2000 pages of 4096
    // bytes give 8192000 + 8388608.
    const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (8 << 20);
    const rlimit address{limit, limit};
    // Once the soft and hard limits are equal, any allocation past them fails.
    setrlimit(RLIMIT_AS, &address);
    const int english = f.Post();
    // Copy the English message before the Swedish run overwrites the same buffer.
    const std::string englishError = f.error;
    const int swedish = f.Post(SwedishMessageTable());
    // Both failed runs must leave no NC file behind.
    const bool noProgram = !std::filesystem::exists(f.nc);
    std::fprintf(stderr, "%d %s | %d %s | NC file %s\n", english, englishError.c_str(), swedish, f.error,
                 noProgram ? "absent" : "written");
    const bool both = english == -1 && englishError == "End of memory!" && swedish == -1
                      && std::string(f.error) == "Slut p\xE5 minne!" && noProgram;
    std::error_code ec;
    // std::_Exit skips destructors, so the TempFolder would otherwise stay on disk.
    std::filesystem::remove_all(f.folder.Path(), ec);
    // The exit code is all the parent's EXPECT_EXIT checks; stderr carries the details for a
    // failing run.
    std::_Exit(both ? 0 : 1);
}

// Out of memory while the machining file is read in: message-table entry 19, no NC file. The
// child is a fresh run of this test alone, so no memory freed by earlier tests softens its limit.
TEST(post_exports, NoMemoryForTheMachiningFile)
{
#ifdef ZEKPP_TEST_ASAN
    // The sanitizer's reserved address space would make the limit meaningless.
    GTEST_SKIP() << "the address sanitizer keeps its own reserve of address space";
#endif
    // The threadsafe style re-executes the binary for the child, as the comment above relies on.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Fixture f;
    WriteBea(f.bea, kManyLines);
    // An empty pattern matches any stderr, so only the exit code decides.
    EXPECT_EXIT(PostWithLittleMemory(f), ::testing::ExitedWithCode(0), "");
}

TEST(post_exports, ErrorBufferBounds)
{
    Fixture f;
    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    const std::string missing = f.folder / "none.fgf";
    // Only 10 bytes are allowed, so 9 characters and the terminator are written.
    EXPECT_EQ(::Post(f.bea.c_str(), missing.c_str(), f.nc.c_str(), EnglishMessageTable(), 0, 0, buffer, 10, f.second),
              -1);
    EXPECT_EQ(std::string(buffer), "Can\xB4t ope");
    // Nothing is written past the given size.
    EXPECT_EQ(buffer[10], '#');
    // A null error buffer still gives -1.
    EXPECT_EQ(::Post(f.bea.c_str(), missing.c_str(), f.nc.c_str(), EnglishMessageTable(), 0, 0, nullptr, 10, f.second),
              -1);
    EXPECT_EQ(GetPpNcExt(missing.c_str(), 0, EnglishMessageTable(), buffer, 1, f.second), 0);
    // With room for one byte only the terminator fits.
    EXPECT_EQ(buffer[0], '\0');
}

TEST(post_exports, PostZekppBeaLanguages)
{
    Fixture f;
    // Language 3 is refused before anything runs; 2 returns an empty text on success.
    EXPECT_STREQ(PostZekppBea(f.bea.c_str(), f.definition.c_str(), f.nc.c_str(), 3), "Incorrect language mode");
    EXPECT_STREQ(PostZekppBea(f.bea.c_str(), f.definition.c_str(), f.nc.c_str(), 2), "");
    const std::string missing = f.folder / std::string(100, 'x');
    const std::string swedish = PostZekppBea(missing.c_str(), f.definition.c_str(), f.nc.c_str(), 1);
    // The Swedish message with a 100-character name is cut to 79 characters.
    EXPECT_EQ(swedish.size(), 79u);
    EXPECT_EQ(swedish.rfind("Kan inte \xF6ppna BEA-filen '", 0), 0u);
}

std::string SecondDefinition(const std::string& ncName)
{
    // The definition names its second definition with a relative, backslashed path and gives the
    // NC name as written by the caller.
    return "I110: .\\second.fgf\nI111: " + ncName + "\n" + kSimpleDefinition;
}

// The chained second run: I110 beside the first definition, I111 in the NC
// file's folder with the NC file's title.
TEST(post_exports, ChainedSecondRun)
{
    // [NcFileTitle] becomes the first NC name without its extension, here "part".
    Fixture f(SecondDefinition(".\\[NcFileTitle]_2.nc"));
    WriteFile(f.folder / "second.fgf", "M1: \"SECOND \"[$ppfile]\"#$#B\"\nM2: \"\"\nM3: \"\"\nM4: \"\"\nM5: \"\"\nM99: \"\"\n");
    // A finished chained run returns 2 and puts the full second path in the caller's buffer.
    ASSERT_EQ(f.Post(), 2) << f.error;
    EXPECT_EQ(std::string(f.second), f.folder / "part_2.nc");
    // The second definition writes only in M1, so its program is that one line.
    EXPECT_EQ(ReadFile(f.folder / "part_2.nc"), "SECOND second.fgf\r\n");
    EXPECT_EQ(ReadFile(f.nc), "START part.nc first.fgf\r\nL2\r\nEND\r\n");

    wchar_t second[512] = {};
    const std::wstring nc = platform::utf8ToWide(f.folder / "other.nc");
    // With the wide export and the Swedish table, the second name follows the new NC title
    // "other".
    ASSERT_EQ(PostW(platform::utf8ToWide(f.bea).c_str(), platform::utf8ToWide(f.definition).c_str(), nc.c_str(),
                    SwedishMessageTable(), 0, 0, f.error, 255, second),
              2);
    EXPECT_EQ(std::wstring(second), platform::utf8ToWide(f.folder / "other_2.nc"));
}

// Each definition of a chain writes the tool names by its own folding switch:
// the first run folds what it writes, not the list the second run reads.
TEST(post_exports, ChainedRunsFoldToolNamesEachByItsOwnSwitch)
{
    const std::string events = "M1: \"\"\nM2: \"\"\nM3: \"\"\nM4: \"\"\nM5: \"N \"[$camtxt]\"#$#B\"\nM99: \"\"\n";
    const struct {
        const char* second;  // the second definition's folding line
        const char* written; // the tool name in the second program
    } cases[] = {{"I11: 0\n", "sk\xE5p"}, {"", "SKAP"}, {"I11: 1\n", "SKAP"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        Fixture f("I110: .\\second.fgf\nI111: .\\[NcFileTitle]_2.nc\n" + events);
        ASSERT_EQ(CreateBeaFileExt(f.bea.c_str(), "7", "T", 10, 10, 1, 0, 0, 5, 0), 0);
        WriteBeaText("sk\xE5p");
        WriteBeaParam(6, 1);
        WriteBeaFastTravel(1, 1, -1);
        WriteBeaLine(2, 1, -1);
        ASSERT_EQ(CloseBeaFile(), 0);
        WriteFile(f.folder / "second.fgf", c.second + events);
        ASSERT_EQ(f.Post(), 2) << f.error;
        // The first definition has no I11 line, so its own program is always folded.
        EXPECT_EQ(ReadFile(f.nc), "N SKAP\r\n");
        EXPECT_EQ(ReadFile(f.folder / "part_2.nc"), std::string("N ") + c.written + "\r\n");
    }
}

TEST(post_exports, SecondNcNameStaysInTheFirstFolder)
{
    struct Case {
        std::string name;
        std::string lands;  // empty: refused
    };
    TempFolder probe;
    // Paths below the folder are kept. Names that climb out with "..", absolute paths outside it,
    // and drive paths are refused.
    const Case cases[] = {
        {"plain.nc", "plain.nc"},
        {"sub/deep.nc", "sub/deep.nc"},
        {"..\\evil.nc", ""},
        {"sub\\..\\..\\evil.nc", ""},
        {"/tmp/evil.nc", ""},
        {"C:\\evil.nc", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(SecondDefinition(c.name));
        // "sub" must exist so that "sub/deep.nc" can be written.
        std::filesystem::create_directory(f.folder / "sub");
        WriteFile(f.folder / "second.fgf", "M1: \"\"\nM2: \"\"\nM3: \"\"\nM4: \"\"\nM5: \"\"\nM99: \"\"\n");
        const int result = f.Post();
        if (c.lands.empty()) {
            EXPECT_EQ(result, -1);
            // The refusal quotes the name as the definition wrote it, with no system reason added.
            EXPECT_EQ(std::string(f.error), "Can\xB4t write to file '" + c.name + "' !");
            // Nothing may appear in the folder's parent, where the climbing names would lead.
            EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(f.folder.Path()).parent_path() / "evil.nc"));
        } else {
            EXPECT_EQ(result, 2) << f.error;
            EXPECT_EQ(std::string(f.second), f.folder / c.lands);
            EXPECT_TRUE(std::filesystem::exists(f.folder / c.lands));
        }
    }
    // The refusal comes from the caller's table, in the caller's language.
    Fixture swedish(SecondDefinition("..\\evil.nc"));
    WriteFile(swedish.folder / "second.fgf", "M1: \"\"\nM2: \"\"\nM3: \"\"\nM4: \"\"\nM5: \"\"\nM99: \"\"\n");
    EXPECT_EQ(swedish.Post(SwedishMessageTable()), -1);
    EXPECT_STREQ(swedish.error, "Kan inte skriva till filen '..\\evil.nc' !");
    // An absolute name inside the folder, as long as the definition's field
    // for it, is kept (where the temporary folder leaves room for one). One
    // longer is cut there; when the cut lands in the folder's own path, the
    // cut name lies outside the folder and is refused.
    constexpr std::size_t kNameField = 78;
    // The placeholder is overwritten below, once the folder's real path is known.
    Fixture inside(SecondDefinition("PLACEHOLDER"));
    WriteFile(inside.folder / "second.fgf", "M1: \"\"\nM2: \"\"\nM3: \"\"\nM4: \"\"\nM5: \"\"\nM99: \"\"\n");
    const std::string folder = inside.folder.Path() + "/";
    // The absolute name is folder + (78 - size - 3) k's + ".nc", exactly 78 characters. For
    // example, a 24-character folder gets 51 k's.
    if (folder.size() + 4 <= kNameField) {
        const std::string absolute = folder + std::string(kNameField - folder.size() - 3, 'k') + ".nc";
        WriteFile(inside.definition, SecondDefinition(absolute));
        EXPECT_EQ(inside.Post(), 2) << inside.error;
        EXPECT_EQ(std::string(inside.second), absolute);
    }
    // deep is 79 characters long for any folder up to 78, and one character past a longer folder.
    // Either way a cut at 78 falls before its end.
    const std::string deep = folder + std::string(kNameField + 1 - std::min(folder.size(), kNameField), 'd');
    std::filesystem::create_directory(deep);
    // The first NC file moves into deep, so the second name must stay inside deep. The cut name is
    // a sibling of deep, outside it.
    inside.nc = deep + "/part.nc";
    const std::string absolute = deep + "/abs.nc";
    WriteFile(inside.definition, SecondDefinition(absolute));
    EXPECT_EQ(inside.Post(), -1);
    // The message quotes the name cut to the 78-character field.
    EXPECT_EQ(std::string(inside.error), "Can\xB4t write to file '" + absolute.substr(0, kNameField) + "' !");
}

TEST(post_exports, OnlyOneSecondRunLineMakesNoSecondRun)
{
    Fixture f("I110: .\\second.fgf\n" + kSimpleDefinition);
    // I110 without I111 runs once and leaves the second-name buffer empty.
    EXPECT_EQ(f.Post(), 1) << f.error;
    EXPECT_STREQ(f.second, "");
}

TEST(post_exports, DefinitionQueries)
{
    // The %...% reference is kept as text in the file and expanded at each query.
    Fixture f("I101: tap\nI102: %POST_TEST_HOME%/nc\n");
    ::setenv("POST_TEST_HOME", "/home/a", 1);
    char result[260] = {};
    const std::wstring wide = platform::utf8ToWide(f.definition);
    ASSERT_EQ(GetPpNcExt(f.definition.c_str(), 0, EnglishMessageTable(), f.error, 255, result), 1);
    EXPECT_STREQ(result, "tap");
    ASSERT_EQ(GetPpNCExtFilterW(wide.c_str(), 1, EnglishMessageTable(), f.error, 255, result), 1);
    EXPECT_STREQ(result, "*.tap");
    ASSERT_EQ(GetPpNCPath(f.definition.c_str(), 0, EnglishMessageTable(), f.error, 255, result), 1);
    EXPECT_STREQ(result, "/home/a/nc");
    ::unsetenv("POST_TEST_HOME");
    ASSERT_EQ(GetPpNCPathW(wide.c_str(), 0, EnglishMessageTable(), f.error, 255, result), 1);
    // With the variable unset the reference expands to nothing, leaving "/nc".
    EXPECT_STREQ(result, "/nc");

    WriteFile(f.definition, "M1: \"\"\n");
    ASSERT_EQ(GetPpNcExtW(wide.c_str(), 0, EnglishMessageTable(), f.error, 255, result), 1);
    // Without I101 the queries return the defaults, trailing blanks included.
    EXPECT_STREQ(result, "nc ");
    ASSERT_EQ(GetPpNCExtFilter(f.definition.c_str(), 0, EnglishMessageTable(), f.error, 255, result), 1);
    EXPECT_STREQ(result, "*.nc ");
    ASSERT_EQ(GetPpNCPath(f.definition.c_str(), 0, EnglishMessageTable(), f.error, 255, result), 1);
    EXPECT_STREQ(result, "");

    const std::string missing = f.folder / "none.fgf";
    // A missing definition makes the query return 0 with the caller's table message.
    EXPECT_EQ(GetPpNCPath(missing.c_str(), 0, SwedishMessageTable(), f.error, 255, result), 0);
    EXPECT_STREQ(f.error, "Kan inte \xF6ppna postprocessor-filen.");
}

TEST(post_exports, EnvironmentReferences)
{
    ::setenv("POST_TEST_HOME", "C:\\Users\\a", 1);
    ::unsetenv("POST_TEST_UNSET");
    // An unset variable gives nothing, "%%" gives nothing, and an unclosed % drops the rest of the
    // text.
    const std::pair<const char*, const char*> cases[] = {
        {"%POST_TEST_HOME%\\nc", "C:\\Users\\a\\nc"},
        {"%POST_TEST_UNSET%\\nc", "\\nc"},
        {"%POST_TEST_HOME%", "C:\\Users\\a"},
        {"x%%y", "xy"},
        {"a%POST_TEST_HOME", "a"},
        {"plain", "plain"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ExpandEnvReferences(text), expected) << text;
    // A longer result is cut to 259 characters.
    EXPECT_EQ(ExpandEnvReferences(std::string(300, 'p')).size(), 259u);
    ::unsetenv("POST_TEST_HOME");
}

// The library's two tables, byte for byte.
TEST(post_exports, MessageTablesWordForWord)
{
    // Each entry keeps its printf conversions, so the arguments passed at each index must match.
    const char* const english[22] = {
        "Can\xB4t open postprocessor file.",
        "Not enough memory.",
        "M%d: Variabel <%s> does not exist.",
        "M%d: Division by zero",
        "M%d: Variable required.",
        "M%d: The macro M%d does not exist.",
        "The macro M%d does not exist.",
        "M%d: More than %d nestled macro-calls.",
        "M%d: Expected F,V or 0 after %c",
        "M%d: Unknown character '%c'. Expected: \",M,&,%%,$,<,>,=,!,*",
        "M%d: Unknown character '%c' after #",
        "M%d: Expected positive integer after '%s'",
        "M%d: More than %d nestled loops.",
        "M%d: Expected '%c'",
        "M%d: The flag F%d does not exist",
        "M%d: The variable V%d does not exist",
        "M%d: The loop repeats more than %u times",
        "Can\xB4t write to file '%s' !",
        "Can\xB4t open bea-file '%s'",
        "End of memory!",
        "",
        "Incorrect bea-file-version.",
    };
    const char* const swedish[22] = {
        "Kan inte \xF6ppna postprocessor-filen.",
        "Slut p\xE5 minne f\xE5r postprocessor-filen.",
        "M%d: Variabeln <%s> finns inte.",
        "M%d: Division med 0.",
        "M%d: Variabel saknas.",
        "M%d: Macrot M%d finns inte.",
        "Macrot M%d finns inte.",
        "M%d: Mer \xE4n %d n\xE4stlade macro anrop.",
        "M%d: F\xF6rv\xE4ntas F,V eller 0 efter %c",
        "M%d: Ok\xE4nt tecken '%c'. Till\xE5tna tecken: \",M,&,%%,$,<,>,=,!,*",
        "M%d: Ok\xE4nt styrtecken '%c' efter #",
        "M%d: F\xF6rv\xE4ntas positivt heltal efter '%s'",
        "M%d: Mer en %d n\xE4stlade loopar.",
        "M%d: F\xF6rv\xE4ntas '%c'",
        "M%d: Flaggan F%d finns inte",
        "M%d: Variabeln V%d finns inte",
        "M%d: Loopen g\xF6r fler \xE4n %u varv",
        "Kan inte skriva till filen '%s' !",
        "Kan inte \xF6ppna BEA-filen '%s'",
        "Slut p\xE5 minne!",
        "",
        "Felaktig version p\xE5 BEA-filen",
    };
    for (int i = 0; i < 22; ++i) {
        // Index 20 is left out of the comparison in both tables.
        if (i == 20)
            continue;
        EXPECT_STREQ(EnglishMessageTable()[i], english[i]) << i;
        EXPECT_STREQ(SwedishMessageTable()[i], swedish[i]) << i;
    }
}

// The staged library exports every post-processing function by its name.
TEST(post_exports, StagedLibraryExportsTheFunctions)
{
    // TARNVIK_STAGE_DIR comes from the build. RTLD_NOW resolves every symbol at load, so a missing
    // dependency fails here.
    void* library = ::dlopen(TARNVIK_STAGE_DIR "/libzekpp.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    for (const char* name : {"Post", "PostW", "ZekPostProc", "ZekPostProcW", "PostZekppBea", "GetPpNcExt",
                             "GetPpNcExtW", "GetPpNCExtFilter", "GetPpNCExtFilterW", "GetPpNCPath", "GetPpNCPathW",
                             "GetZekPPVersion"})
        EXPECT_NE(::dlsym(library, name), nullptr) << name;
    using Version = double (*)();
    // Calling through the looked-up symbol must give the same version as the linked export.
    EXPECT_DOUBLE_EQ(reinterpret_cast<Version>(::dlsym(library, "GetZekPPVersion"))(), 2.17);
    ::dlclose(library);
}

} // namespace
} // namespace zekpp::test
