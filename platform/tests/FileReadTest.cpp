/*
 * Tests the bounded file reader and its refusal reasons, together with the settings, UTF-16 and
 * archive readers, which must refuse the same files. readWithin runs each read on its own thread,
 * so a read blocked on a named pipe shows up as a failure instead of hanging the test. The first
 * test walks through the unusual file kinds. The second checks the size bound against the bytes
 * actually read. The third checks the texts fileErrorText produces in each language.
 */
#include "platform/FileRead.h"

#include "platform/Archive.h"
#include "platform/IniProfile.h"
#include "platform/SystemTexts.h"
#include "platform/TextCodec.h"
#include "platform/tests/TestTempDir.h"
#include "platform/tests/UnusualFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <unistd.h>

using namespace platform;
using platform::test::TempDir;

namespace {

// Runs the read; a read that waits (for a pipe's writer) fails the test
// instead of hanging it: a writer comes after five seconds and lets it go.
template <typename Read>
auto readWithin(const std::string& path, Read read)
{
    // std::launch::async forces a separate thread; a deferred task would only run inside get, and
    // the timeout could never fire.
    auto result = std::async(std::launch::async, read);
    if (result.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        ADD_FAILURE() << "the read of " << path << " waits";
        const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }
    return result.get();
}

// The ASSERT here only returns from this helper; the test itself continues.
void writeBytes(const std::string& path, std::size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(std::string(size, 'x').data(), 1, size, f);
    std::fclose(f);
}

TEST(FileRead, AnythingButARegularFileIsRefusedAtOnce)
{
    using Kind = FileError::Kind;
    for (const auto& kind : test::kUnusualFiles) {
        SCOPED_TRACE(kind.what);
        TempDir dir;
        const std::string path = test::makeUnusualFile(dir.file("settingsW.ini"), kind);
        const std::string what = kind.what;
        // "below a file" and "missing" have nothing to open, so they fail at the open. Every other
        // kind is reached but refused as not a regular file.
        const Kind expected = what == "below a file" || what == "missing" ? Kind::Open : Kind::NotRegular;

        // Starting with "kept" shows that a refused read leaves the output unchanged.
        std::string bytes = "kept";
        FileError why;
        // A small bound: a device read without the check still fails, but on its size.
        EXPECT_FALSE(readWithin(path, [&] { return readFileBytes(path, bytes, 1u << 20, &why); }));
        EXPECT_EQ(why.kind, expected);
        EXPECT_EQ(why.missing(), kind.missing);
        EXPECT_EQ(bytes, "kept");
        EXPECT_EQ(readWithin(path, [&] { return openRegularFile(path); }), -1);
        EXPECT_FALSE(readWithin(path, [&] { return isReadableRegularFile(path); }));
        FileError told;
        EXPECT_FALSE(readWithin(path, [&] { return canReadFile(path, 1u << 20, &told); }));
        EXPECT_EQ(told.kind, expected);

        // The settings and text readers find nothing there.
        EXPECT_EQ(readWithin(path, [&] { return getProfileString("S", "K", "default", path); }), "default");
        std::wstring text = L"kept";
        EXPECT_FALSE(readWithin(path, [&] { return readUtf16File(path, text); }));
        EXPECT_FALSE(readWithin(path, [&] { return isUtf16ProfileFile(path); }));

        // The document reader tells the same reason.
        try {
            // If no ArchiveError is thrown, the next line records the failure.
            readWithin(path, [&] { return Archive::fromFile(path, 1u << 20); });
            ADD_FAILURE() << "read";
        } catch (const ArchiveError& error) {
            EXPECT_EQ(error.readError().kind, expected);
            EXPECT_EQ(error.path(), path);
        }
    }
}

// The bound holds for what is read, not for the size the file tells:
// /proc tells none, and a file may grow while it is read.
TEST(FileRead, TheBoundHoldsForWhatIsRead)
{
    TempDir dir;
    const std::string path = dir.file("font.fnt");
    writeBytes(path, 1000);
    std::string bytes;
    // The bound is inclusive. Exactly 1000 bytes pass a bound of 1000; a bound of 999 fails with
    // TooLarge and records 999 as the limit.
    EXPECT_TRUE(readFileBytes(path, bytes, 1000));
    EXPECT_EQ(bytes.size(), 1000u);
    EXPECT_EQ(Archive::fromFile(path, 1000).bytes().size(), 1000u);

    EXPECT_TRUE(canReadFile(path, 1000));
    FileError why;
    EXPECT_FALSE(canReadFile(path, 999, &why));
    EXPECT_EQ(why.kind, FileError::Kind::TooLarge);
    EXPECT_FALSE(readFileBytes(path, bytes, 999, &why));
    EXPECT_EQ(why.kind, FileError::Kind::TooLarge);
    EXPECT_EQ(why.limit, 999u);
    EXPECT_EQ(bytes.size(), 1000u);
    try {
        Archive::fromFile(path, 999);
        ADD_FAILURE() << "read";
    } catch (const ArchiveError& error) {
        EXPECT_EQ(error.readError().kind, FileError::Kind::TooLarge);
    }

    // Files in /proc report no size, so only the bytes read can be checked against the bound. With
    // a bound of 10, status must fail with TooLarge instead of returning cut text.
    EXPECT_TRUE(readFileBytes("/proc/self/status", bytes, 1u << 20));
    EXPECT_NE(bytes.find("Name:"), std::string::npos);
    EXPECT_FALSE(readFileBytes("/proc/self/status", bytes, 10, &why));
    EXPECT_EQ(why.kind, FileError::Kind::TooLarge);
}

TEST(FileRead, TheReasonNamesTheFileInTheSystemsLanguage)
{
    using Kind = FileError::Kind;
    // Each FileError is given as kind, errno, limit and link path, in that order. Only the fields
    // a kind uses appear in its text.
    const struct {
        const char* locale;
        FileError why;
        const wchar_t* text;
    } cases[] = {
        {"C", {Kind::NotRegular, 0, 0, {}}, L"/a/language.ini is not a regular file."},
        {"sv_SE", {Kind::NotRegular, 0, 0, {}}, L"/a/language.ini är ingen vanlig fil."},
        {"C", {Kind::TooLarge, 0, 67108864, {}}, L"/a/language.ini is larger than 67108864 bytes."},
        {"sv_SE", {Kind::TooLarge, 0, 67108864, {}}, L"/a/language.ini är större än 67108864 byte."},
        {"C", {Kind::Read, 0, 0, {}}, L"/a/language.ini cannot be read."},
        {"C", {Kind::Text, 0, 0, {}}, L"/a/language.ini is not text in any form that can be read."},
        {"sv_SE", {Kind::Text, 0, 0, {}}, L"/a/language.ini är inte text i någon form som kan läsas."},
        {"C", {Kind::Link, EPERM, 0, "/a/link"}, L"/a/language.ini is not followed: the link /a/link belongs to another user."},
        {"sv_SE", {Kind::Link, EPERM, 0, "/a/link"}, L"/a/language.ini följs inte: länken /a/link tillhör en annan användare."},
    };
    for (const auto& c : cases) {
        setSystemTextLanguage(c.locale);
        EXPECT_EQ(fileErrorText("/a/language.ini", c.why), c.text);
    }
    // The errno's own words follow the named file and the link's target.
    const std::wstring gone = utf8ToWide(std::strerror(ENOENT));
    const std::wstring full = utf8ToWide(std::strerror(ENOSPC));
    const struct {
        const char* locale;
        FileError why;
        std::wstring text;
    } withReason[] = {
        {"C", {Kind::Link, ENOENT, 0, "/b/gone.ini"}, L"/a/language.ini is a link to /b/gone.ini, which cannot be used: " + gone},
        {"sv_SE", {Kind::Link, ENOENT, 0, "/b/gone.ini"}, L"/a/language.ini är en länk till /b/gone.ini, som inte kan användas: " + gone},
        {"C", {Kind::Write, ENOSPC, 0, {}}, L"/a/language.ini cannot be written: " + full},
        {"sv_SE", {Kind::Write, ENOSPC, 0, {}}, L"/a/language.ini kan inte skrivas: " + full},
    };
    for (const auto& c : withReason) {
        setSystemTextLanguage(c.locale);
        EXPECT_EQ(fileErrorText("/a/language.ini", c.why), c.text);
    }
    setSystemTextLanguage("C");
    const std::wstring open = fileErrorText("/a/language.ini", {Kind::Open, EACCES, 0, {}});
    // rfind at position 0 checks only the prefix, because the EACCES words vary. On failure the
    // text's size is printed.
    EXPECT_EQ(open.rfind(L"/a/language.ini cannot be opened: ", 0), 0u) << open.size();
}

} // namespace
