// Every writer saves a file under any name its file system takes, however
// little room that leaves for the hidden files it keeps beside it (the
// temporary file, the store's lock and queue files), and a name the file
// system refuses is said as the name's fault, not its folder's.

#include "platform/FileWrite.h"
#include "platform/IniProfile.h"
#include "platform/ReplacingFile.h"
#include "platform/SideFileName.h"
#include "platform/StoreLock.h"
#include "platform/SystemTexts.h"
#include "platform/TextCodec.h"

#include "TestTempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

using namespace platform;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> EntriesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

std::string Read(const std::string& path)
{
    std::string bytes;
    readFileBytes(path, bytes);
    return bytes;
}

// A name of exactly bytes bytes ending in ".nc", of the piece repeated.
std::string NameOf(std::size_t bytes, const std::string& piece)
{
    std::string name;
    while (name.size() + piece.size() <= bytes - 3)
        name += piece;
    name.append(bytes - 3 - name.size(), 'x');
    return name + ".nc";
}

std::vector<std::string> madeTemporaries;

void RememberTemporary(const std::string& temporary) { madeTemporaries.push_back(temporary); }

// A writer of one kind: true once bytes are the file's, else false with what
// the user is told of it.
struct Writer {
    const char* name;
    std::function<bool(const std::string& path, const std::string& bytes, std::wstring& told)> write;
    bool ini; // the file holds the bytes as an INI key
};

const Writer kWriters[] = {
    {"the replacing file (documents, outputs, undo, PDF)",
     [](const std::string& path, const std::string& bytes, std::wstring& told) {
         ReplacingFile file(path);
         if (file.write(bytes) && file.commit())
             return true;
         // Told both ways the callers tell it: by the reason and by the error number alone.
         told = fileErrorText(path, file.failure());
         EXPECT_EQ(writeErrorText(path, file.error()), told);
         return false;
     },
     false},
    {"the replacing stream (machining file, NC program, simulator script)",
     [](const std::string& path, const std::string& bytes, std::wstring& told) {
         ReplacingStream stream;
         std::FILE* file = stream.open(path);
         if (!file) {
             told = writeErrorText(path, errno);
             return false;
         }
         const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
         const bool closed = std::fclose(file) == 0;
         if (written && closed && stream.putInPlace())
             return true;
         told = writeErrorText(path, errno);
         return false;
     },
     false},
    {"the store with its lock and queue files",
     [](const std::string& path, const std::string& bytes, std::wstring& told) {
         FileError why;
         if (writeProfileString("S", std::string_view("k"), std::string_view(bytes), path, &why))
             return true;
         told = fileErrorText(path, why);
         return false;
     },
     true},
};

} // namespace

TEST(LongNames, EveryWriterSavesEveryNameTheFileSystemTakesAndSaysTheOneItRefuses)
{
    test::TempDir dir;
    const std::size_t limit = fileNameLimitAt(dir.path());
    ASSERT_GT(limit, 64u);
    const struct {
        const char* name;
        std::string file;
    } names[] = {
        {"well inside the limit", NameOf(limit - 55, "a")},
        {"leaving less room than a temporary name's tail", NameOf(limit - 15, "b")},
        {"at the limit", NameOf(limit, "c")},
        {"at the limit, of two- and three-byte characters", "\xE2\x82\xAC" + NameOf(limit - 3, "\xC3\xA5")},
        {"one byte past the limit", NameOf(limit + 1, "d")},
    };
    ReplacingFile::SetAfterMakeForTests(RememberTemporary);
    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.name);
        for (const auto& n : names) {
            SCOPED_TRACE(n.name);
            const std::string path = dir.file(n.file);
            std::wstring told;
            madeTemporaries.clear();
            if (n.file.size() > limit) {
                const std::wstring file = utf8ToWide(path), bytes = std::to_wstring(limit + 1),
                                   most = std::to_wstring(limit);
                const struct {
                    const char* locale;
                    std::wstring said;
                } languages[] = {
                    {"C", L"The name of " + file + L" is " + bytes + L" bytes long: longer than the " + most
                              + L" bytes a file name can have."},
                    {"sv_SE.UTF-8", L"Namnet p\u00e5 " + file + L" \u00e4r " + bytes + L" byte l\u00e5ngt: l\u00e4ngre \u00e4n de "
                                        + most + L" byte som ett filnamn kan ha."},
                };
                for (const auto& language : languages) {
                    setSystemTextLanguage(language.locale);
                    EXPECT_FALSE(writer.write(path, "one", told));
                    EXPECT_EQ(told, language.said) << language.locale;
                }
                setSystemTextLanguage("C");
                EXPECT_TRUE(EntriesIn(dir.path()).empty()) << "something was made in the folder";
                continue;
            }
            // Made new, then replaced.
            for (const char* bytes : {"one", "two"}) {
                EXPECT_TRUE(writer.write(path, bytes, told)) << wideToUtf8(told);
                EXPECT_NE(Read(path).find(bytes), std::string::npos);
            }
            EXPECT_EQ(EntriesIn(dir.path()), std::vector<std::string>{n.file}) << "a file was left beside it";
            ASSERT_FALSE(madeTemporaries.empty());
            for (const std::string& temporary : madeTemporaries) {
                // Hidden, beside the file, and whole characters.
                const fs::path made(temporary);
                EXPECT_EQ(made.parent_path().string(), dir.path());
                const std::string name = made.filename().string();
                EXPECT_EQ(name.front(), '.');
                EXPECT_LE(name.size(), limit);
                EXPECT_NE(utf8Form(name), Utf8Form::Invalid) << name;
            }
            // One left by a writer that was killed is swept by the next one.
            const std::string leftover = madeTemporaries.back();
            ASSERT_TRUE(writeFileBytes(leftover, "half"));
            EXPECT_TRUE(writer.write(path, "three", told)) << wideToUtf8(told);
            EXPECT_FALSE(fs::exists(leftover));
            fs::remove(path);
        }
    }
    ReplacingFile::SetAfterMakeForTests(nullptr);
}

// Two stores whose names differ only at their ends, each as long as a name
// can be, take different locks: one held does not hold up the other.
TEST(LongNames, StoresOfLongNamesAlikeButForTheirEndsTakeTheirOwnLocks)
{
    test::TempDir dir;
    const std::size_t limit = fileNameLimitAt(dir.path());
    const std::string stem(limit - 5, 's');
    const std::string first = dir.file(stem + "1.ini");
    const std::string second = dir.file(stem + "2.ini");
    StoreLock::SetWaitForTests(200);
    {
        StoreLock held(first);
        ASSERT_TRUE(held.ok());
        FileError why;
        EXPECT_TRUE(writeProfileString("S", std::string_view("k"), std::string_view("v"), second, &why))
            << wideToUtf8(fileErrorText(second, why));
        EXPECT_FALSE(writeProfileString("S", std::string_view("k"), std::string_view("v"), first, &why));
        EXPECT_EQ(why.kind, FileError::Kind::Busy);
    }
    StoreLock::SetWaitForTests(-1);
    EXPECT_EQ(getProfileString("S", "k", "", second), "v");
    EXPECT_EQ(EntriesIn(dir.path()), std::vector<std::string>{fs::path(second).filename().string()});
}
