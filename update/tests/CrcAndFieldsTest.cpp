/*
 * Checks the updater's checksum and text helpers against fixed cases. It covers the CRC-32 of
 * buffers and files, its per-byte table step, and how listed sums are read as signed decimal and
 * compared. It also covers the temporary name a download takes beside its target and the sweep of
 * stale ones, plus the field-splitting, path-resolving, encoding and line helpers. Each test
 * stands alone, and those that touch disk work in their own TempFolder, which goes away with it.
 */
#include "update/Crc32.h"
#include "update/PartFile.h"
#include "update/PathFields.h"
#include "platform/SideFileName.h"
#include "platform/TextCodec.h"
#include "platform/tests/UnusualFiles.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace {

TEST(UpdaterCrc32, KnownValues)
{
    EXPECT_EQ(update::BufferCrc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(update::BufferCrc32("abc"), 0x352441C2u);
    // An empty buffer gives 0: the register starts at 0xFFFFFFFF, and its complement is taken with
    // no byte applied.
    EXPECT_EQ(update::BufferCrc32(""), 0u);

    update_test::TempFolder folder;
    update_test::WriteFile(folder.File("check"), "123456789");
    update_test::WriteFile(folder.File("empty"), "");
    update_test::WriteFile(folder.File("abc"), "abc");
    EXPECT_EQ(update::FileCrc32(folder.File("check")), 0xCBF43926u);
    EXPECT_EQ(update::FileCrc32(folder.File("empty")), 0u);
    EXPECT_EQ(update::FileCrc32(folder.File("abc")), 0x352441C2u);
    // A missing file is a thrown error rather than a sum of 0, so it cannot pass for an empty
    // file.
    EXPECT_THROW(update::FileCrc32(folder.File("missing")), update::FileError);
}

// A local file that is no regular file has no sum: the run takes it for one
// to be replaced, and neither waits for a pipe nor reads a device without end.
TEST(UpdaterCrc32, WhatIsNoRegularFileHasNoSum)
{
    update_test::TempFolder folder;
    int n = 0;
    for (const auto& kind : platform::test::kUnusualFiles) {
        SCOPED_TRACE(kind.what);
        // Numbering the names keeps one kind's special file from colliding with the next kind's.
        const std::string path = platform::test::makeUnusualFile(folder.File("unusual" + std::to_string(++n)), kind);
        try {
            update::FileCrc32(path);
            ADD_FAILURE() << "summed";
        } catch (const update::FileError& error) {
            // The message must carry the path, so whoever reads the error knows which file could
            // not be summed.
            EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
        }
        // Such an entry cannot serve as a copy source either, so replacing from it fails as well.
        EXPECT_FALSE(update::ReplaceByCopy(path, folder.File("copy" + std::to_string(n))));
    }
}

// A download or copy goes beside its target under a name of the updater's own, which still
// fits, and is still the sweep's, when the target's name leaves no room for it.
TEST(UpdaterPartFile, EveryNameTheFileSystemTakesIsReplacedAndItsLeftoversSwept)
{
    update_test::TempFolder folder;
    const std::string source = folder.File("source");
    update_test::WriteFile(source, "new contents");
    // The limit is the folder's own file system limit, counted in bytes.
    const std::size_t limit = platform::fileNameLimitAt(folder.Path());
    const std::string threeBytes = "\xE2\x82\xAC";
    std::string multibyte;
    // Whole three-byte characters are added while another one fits, and 'x' pads the name to
    // exactly limit bytes. With a limit of 255 that is 85 characters and no padding; with 256 it
    // is 85 characters and one 'x'.
    while (multibyte.size() + threeBytes.size() <= limit)
        multibyte += threeBytes;
    multibyte.append(limit - multibyte.size(), 'x');
    // Lengths from well under the limit to exactly the limit; the part file must fit beside each
    // one.
    for (const std::string& name : {std::string(limit - 55, 'a'), std::string(limit - 10, 'b'), std::string(limit, 'c'), multibyte}) {
        SCOPED_TRACE(name.size());
        const std::string target = folder.File(name);
        update_test::WriteFile(target, "old");
        std::string leftover;
        {
            // The block ends the PartFile before the copy runs, so only its path is kept, as the
            // leftover name used below.
            update::PartFile part(target);
            leftover = part.Path();
        }
        const std::string partName = std::filesystem::path(leftover).filename().string();
        EXPECT_EQ(std::filesystem::path(leftover).parent_path(), std::filesystem::path(target).parent_path());
        EXPECT_LE(partName.size(), limit);
        // A part name shortened to fit must not cut one of the multibyte characters in half.
        EXPECT_NE(platform::utf8Form(partName), platform::Utf8Form::Invalid) << partName;
        EXPECT_TRUE(update::IsPartFileName(partName)) << partName;

        EXPECT_TRUE(update::ReplaceByCopy(source, target));
        EXPECT_EQ(update_test::ReadFile(target), "new contents");

        // One left by a run that was killed long ago goes at the next start.
        update_test::WriteFile(leftover, "half");
        // Backdating the leftover by an hour makes it an old one, which the sweep removes.
        std::filesystem::last_write_time(leftover, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
        update::SweepPartFiles(folder.Path());
        EXPECT_FALSE(update_test::Exists(leftover));
        // Only the source and the target remain.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 2);
        std::filesystem::remove(target);
    }
    // One byte past the limit, the target name cannot exist: the copy fails and leaves no part
    // file, so the folder holds the source alone.
    EXPECT_FALSE(update::ReplaceByCopy(source, folder.File(std::string(limit + 1, 'd'))));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

TEST(UpdaterCrc32, TableStepMatchesTheWholeBufferValue)
{
    // Start 0xFFFFFFFF, one table step per byte, complement at the end.
    std::uint32_t value = 0xFFFFFFFFu;
    // Each byte goes through the table step. The loop never complements the value, so the
    // complement taken afterwards must equal BufferCrc32 of the same text.
    for (const char c : std::string("123456789"))
        value = update::UpdateCrc32(static_cast<std::uint8_t>(c), value);
    EXPECT_EQ(~value, 0xCBF43926u);
    // The step itself: table[(value ^ byte) & 0xFF] ^ (value >> 8); table[1] is 0x77073096.
    EXPECT_EQ(update::UpdateCrc32(1, 0), 0x77073096u);
    // Worked step: the index (0x100 ^ 0) & 0xFF is 0 and table[0] is 0, so the result is just
    // 0x100 >> 8, which is 1.
    EXPECT_EQ(update::UpdateCrc32(0, 0x100), 0x1u);
}

TEST(UpdaterCrc32, LargeFileReadInBlocks)
{
    update_test::TempFolder folder;
    // A varied pattern, i * 7 + 3 cut to one byte, so a block read twice or out of order would
    // change the sum.
    std::string bytes(300000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 + 3);
    update_test::WriteFile(folder.File("big"), bytes);
    // The file sum must equal the buffer sum of the same bytes.
    EXPECT_EQ(update::FileCrc32(folder.File("big")), update::BufferCrc32(bytes));
}

TEST(UpdaterCrc32, ListedValuesAreSignedDecimal)
{
    struct Case {
        const char* text;
        std::optional<std::int32_t> value;
    } cases[] = {
        {"-1", -1},
        {"0", 0},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"+5", 5},
        {"2147483648", std::nullopt},   // unsigned form above the signed range
        {"4294967295", std::nullopt},
        {"-2147483649", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"12a", std::nullopt},
        {" 12", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    // Per the cases, a listed sum is an optional sign, then digits only, within the int32 range.
    // Empty text, a bare sign, a leading space, a trailing letter and anything outside
    // -2147483648..2147483647 all give no value.
    for (const Case& c : cases)
        EXPECT_EQ(update::ParseListedCrc(c.text), c.value) << c.text;
}

TEST(UpdaterCrc32, SignedCompare)
{
    EXPECT_TRUE(update::CrcMatches(0xFFFFFFFFu, "-1"));
    // Only the signed spelling matches, because the unsigned form 4294967295 is out of range.
    EXPECT_FALSE(update::CrcMatches(0xFFFFFFFFu, "4294967295"));
    EXPECT_TRUE(update::CrcMatches(0xCBF43926u, std::to_string(static_cast<std::int32_t>(0xCBF43926u))));
    // 0xCBF43926 is 3421780262; as int32 it wraps to 3421780262 - 4294967296 = -873187034.
    EXPECT_EQ(update::SignedCrc(0xCBF43926u), -873187034);
    // A file whose CRC-32 is 0xFFFFFFFF matches the listed -1.
    const std::string prefix = "font data";
    // Four forged bytes steer the register so that the sum of prefix plus suffix is exactly
    // 0xFFFFFFFF.
    const std::string bytes = prefix + update_test::CrcForgeSuffix(prefix, 0xFFFFFFFFu);
    EXPECT_EQ(update::BufferCrc32(bytes), 0xFFFFFFFFu);
}

TEST(UpdaterFields, SplitFields)
{
    struct Case {
        const char* text;
        char separator;
        const char *first, *second, *third;
    } cases[] = {
        {"a|b|c", '|', "a", "b", "c"},
        {"NIL|0|", '|', "NIL", "0", ""},
        {"/kund=X", '=', "/kund", "X", ""},
        {"/version=2.1", '=', "/version", "2.1", ""},
        {"abc", '|', "", "", ""},
        {"a|b", '|', "a", "b", ""},
        {"a|b|c|d", '|', "a", "b", "c"},
        {"|", '|', "", "", ""},
        {"x=y=z", '=', "x", "y", "z"},
    };
    // Per the cases, the result holds the first three fields, empty where missing, and any fourth
    // or later field is dropped. Text with no separator at all gives three empty fields, not the
    // text as the first.
    for (const Case& c : cases) {
        const update::Fields f = update::SplitFields(c.text, c.separator);
        EXPECT_EQ(f.first, c.first) << c.text;
        EXPECT_EQ(f.second, c.second) << c.text;
        EXPECT_EQ(f.third, c.third) << c.text;
    }
}

TEST(UpdaterFields, ResolveRelativePath)
{
    struct Case {
        const char *base, *path, *result;
    } cases[] = {
        {"\\", "\\zek\\Fonts\\.\\a.fnt", "\\zek\\Fonts\\a.fnt"},
        {"\\", "\\zek\\\\Fonts\\a.fnt", "\\zek\\Fonts\\a.fnt"},
        {"C:\\p\\", "..\\x", "C:\\x"},
        {"C:\\p", "..\\x", "C:\\x"},
        {"\\", "C:\\a\\..\\b", "C:\\a\\..\\b"},
        {"", "a\\b", "\\a\\b"},
        {"\\base", "sub\\..\\f.txt", "\\base\\f.txt"},
        {"\\", "\\zek\\dir\\", "\\zek\\dir\\"},
    };
    // Per the cases, "." and doubled backslashes drop out, ".." removes the component before it,
    // and a base works the same with or without a trailing backslash. An empty base counts as a
    // single backslash, a drive path is kept as given even with "..", and a trailing backslash
    // stays.
    for (const Case& c : cases)
        EXPECT_EQ(update::ResolveRelativePath(c.base, c.path), c.result) << c.base << " + " << c.path;
}

TEST(UpdaterFields, EncodingsAndBackslashes)
{
    // UrlEncode writes lowercase hex for the listed punctuation but leaves backslashes and spaces
    // alone.
    EXPECT_EQ(update::UrlEncode("a+b&c%d"), "a%2bb%26c%25d");
    EXPECT_EQ(update::UrlEncode("!'();@$,[]#"), "%21%27%28%29%3b%40%24%2c%5b%5d%23");
    EXPECT_EQ(update::UrlEncode("\\zek\\My Fonts\\a.fnt"), "\\zek\\My Fonts\\a.fnt");
    // PercentEncode writes uppercase hex for every byte outside letters, digits and "-_.~", spaces
    // included, and also for bytes above 0x7F such as 0xE5.
    EXPECT_EQ(update::PercentEncode("5.0 b&c=\xE5"), "5.0%20b%26c%3D%E5");
    EXPECT_EQ(update::PercentEncode("A-z_0.~"), "A-z_0.~");

    // An empty path becomes a single backslash; a path that already ends in one is left unchanged.
    EXPECT_EQ(update::AddTrailingBackslash(""), "\\");
    EXPECT_EQ(update::AddTrailingBackslash("C:\\p"), "C:\\p\\");
    EXPECT_EQ(update::AddTrailingBackslash("C:\\p\\"), "C:\\p\\");
    EXPECT_EQ(update::StripTrailingBackslash("C:\\p\\"), "C:\\p");
    EXPECT_EQ(update::StripTrailingBackslash("C:\\p"), "C:\\p");
}

TEST(UpdaterFields, LinesAndTrim)
{
    // Both CRLF and LF end a line. A final line break adds no empty line, and empty text gives no
    // lines.
    EXPECT_EQ(update::SplitLines("a\r\nb\nEOF"), (std::vector<std::string>{"a", "b", "EOF"}));
    EXPECT_EQ(update::SplitLines("a\r\nEOF\r\n"), (std::vector<std::string>{"a", "EOF"}));
    EXPECT_TRUE(update::SplitLines("").empty());
    // Spaces and line breaks come off both ends.
    EXPECT_EQ(update::TrimText("  \r\n<html> \n"), "<html>");
}

} // namespace
