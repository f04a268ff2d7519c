#pragma once
// INI profile files with the rules of the Windows profile functions.
//
// A file is either narrow (Windows-1252 bytes) or UTF-16LE opened by the
// byte-order mark FF FE; the mark decides, whichever API reads it. Both APIs
// (std::string for Windows-1252 text, std::wstring for wide text) work on
// both kinds of file; a write keeps the kind of an existing file. A missing
// or empty file is created narrow by the narrow writer and UTF-16LE with a
// byte-order mark by the wide writer.
// Files that other programs leave are read too: UTF-16LE without the mark
// (told by its NUL bytes), UTF-8 with the mark EF BB BF, and narrow text that
// is valid UTF-8 holding at least one multi-byte sequence (other narrow text
// is Windows-1252, whose letters beyond ASCII almost never form such
// sequences); a write gives them the UTF-16LE form with the mark. A narrow
// file whose written bytes would read back as UTF-8 (a narrow writer's "Ã¥")
// is written as UTF-16LE with the mark too, so a reread gives the values
// written. A file that is there but cannot be read as text without loss
// (UTF-16BE, UTF-32, broken sequences, NUL bytes in narrow text, or no read
// at all: a pipe, a device, a folder, a file beyond 64 MiB, a link that
// cannot be followed) is unreadable: reads find nothing in it and writes fail
// with the reason without touching it. Only nothing at all at the path is a
// missing file (FileError::missing()).
//
// Every file the programs write through these functions is a store the user
// may keep as a symbolic link: reads and writes go through the link (a chain
// of them, relative targets taken from each link's folder) to its final
// target, which a write replaces by a file written beside it, so the link
// stays a link (replaceStoreFile). Links of another user than this process's
// user and root are not followed; a dangling link or a loop is unreadable,
// never replaced.
//
// A file is read and parsed once per change of it, not once per look-up: a
// look-up opens the file and asks who it is (device, inode, size, times to
// the nanosecond), and where those cannot prove it unchanged (a change in the
// same tick of a file system's clock) its bytes do (ProfileCache); the
// section and the key are found in tables of the parsed file. A few files
// are kept.
// Reading:
//  - section and key names are matched without regard to case (Windows-1252
//    letters included); the first matching section and the first matching
//    key in it win;
//  - blanks (spaces and tabs) around section names, keys and values are
//    trimmed; lines whose first non-blank character is ';' are comments;
//  - string reads strip one pair of enclosing quotes ("..." or '...');
//  - bufferSize is the size of the caller's buffer including the terminator,
//    so at most bufferSize - 1 characters come back (255 -> 254);
//  - a missing file, section or key (or a key line without '=') gives the
//    default (trailing blanks of the default are removed, as Windows does);
//    a key written as "key=" gives the empty text, an empty key name gives "";
//  - reads never create a file.
// Writing:
//  - an existing key is replaced in place, a new key is appended at the end
//    of its section, a missing section is appended at the end of the file,
//    a missing file is created (its folder must exist);
//  - a null value (std::nullopt) deletes the key, a null key deletes the
//    whole section;
//  - lines end in CRLF (CRLF and LF are read);
//  - the new contents go to a temporary file in the same folder as the file
//    (a link's target) that is then renamed over it, so a crash never leaves
//    a half-written file;
//  - a change is made to the file as it is on disk: when another program
//    changed it after it was read and before the rename, the change is made
//    again from what that program left, so no change of theirs is lost;
//  - a file the reader would refuse (beyond kMaxTextFileBytes once written,
//    as a narrow file's UTF-16LE form may be) is not written: the write fails
//    with a TooLarge reason and the file stays as it was;
//  - a key, value or section name holding a line break or a NUL is refused;
//  - a write that leaves every value as a reader finds it (a key set to the
//    value it holds, a missing key deleted) writes nothing: the file keeps
//    its bytes, its time and its inode.
// Paths are UTF-8.

#include "platform/FileRead.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// ---- narrow (Windows-1252) ----

// GetPrivateProfileString: the value (cut to bufferSize - 1 characters) or the default.
std::string getProfileString(std::string_view section, std::string_view key,
                             std::string_view defaultValue, const std::string& path,
                             std::size_t bufferSize = 255);

// GetPrivateProfileInt: leading blanks, an optional sign and the leading
// decimal digits of the value ("12abc" -> 12, "-5" -> -5, "abc" -> 0);
// the default when the key is missing or its value empty (as Windows does),
// and when the number does not fit an int (a damaged value).
int getProfileInt(std::string_view section, std::string_view key, int defaultValue,
                  const std::string& path);

// GetPrivateProfileSection: the lines of the section as "key=value" (trimmed,
// quotes kept; a line without '=' comes back as it stands) in file order.
// With bufferSize > 0 the result is cut as the Windows function cuts it: each
// line takes its length + 1, the list ends with one more terminator, and a line
// that does not fit is shortened to what fits. Empty when the section is missing.
std::vector<std::string> getProfileSection(std::string_view section, const std::string& path,
                                           std::size_t bufferSize = 0);

// The names of all sections in file order (trimmed, as written).
std::vector<std::string> getProfileSectionNames(const std::string& path);

// The keys of a section in file order.
std::vector<std::string> getProfileKeys(std::string_view section, const std::string& path);

// WritePrivateProfileString. key == nullopt deletes the section, value ==
// nullopt deletes the key. Deleting from a missing file succeeds and creates
// nothing. False on an I/O error, and for a file that is there but cannot be
// read (never written over); why then tells the reason (Write for a failed
// write). A key or value that would break the line structure is refused with
// why left as it was.
bool writeProfileString(std::string_view section, std::optional<std::string_view> key,
                        std::optional<std::string_view> value, const std::string& path,
                        FileError* why = nullptr);

inline bool deleteProfileKey(std::string_view section, std::string_view key, const std::string& path)
{
    return writeProfileString(section, key, std::nullopt, path);
}
inline bool deleteProfileSection(std::string_view section, const std::string& path)
{
    return writeProfileString(section, std::nullopt, std::nullopt, path);
}

// ---- wide ----

std::wstring getProfileString(std::wstring_view section, std::wstring_view key,
                              std::wstring_view defaultValue, const std::string& path,
                              std::size_t bufferSize = 255);
int getProfileInt(std::wstring_view section, std::wstring_view key, int defaultValue,
                  const std::string& path);
std::vector<std::wstring> getProfileSection(std::wstring_view section, const std::string& path,
                                            std::size_t bufferSize = 0);
std::vector<std::wstring> getProfileSectionNamesW(const std::string& path);
std::vector<std::wstring> getProfileKeys(std::wstring_view section, const std::string& path);
bool writeProfileString(std::wstring_view section, std::optional<std::wstring_view> key,
                        std::optional<std::wstring_view> value, const std::string& path,
                        FileError* why = nullptr);

inline bool deleteProfileKey(std::wstring_view section, std::wstring_view key, const std::string& path)
{
    return writeProfileString(section, key, std::nullopt, path);
}
inline bool deleteProfileSection(std::wstring_view section, const std::string& path)
{
    return writeProfileString(section, std::nullopt, std::nullopt, path);
}

// One section as the file holds it at the time it is made: the file is read
// and parsed once, and every look-up after that answers from memory as
// getProfileString would have answered at that time (names without regard to
// case, the first matching key wins, quotes stripped, the value cut to
// bufferSize - 1 characters, the default trimmed as Windows trims it).
class ProfileSectionSnapshot {
public:
    ProfileSectionSnapshot() = default;
    ProfileSectionSnapshot(std::wstring_view section, const std::string& path);

    std::wstring getString(std::wstring_view key, std::wstring_view defaultValue,
                           std::size_t bufferSize = 255) const;
    // The key names of the section in file order (trimmed, as written).
    const std::vector<std::wstring_view>& keys() const { return keys_; }

private:
    friend class ProfileSectionBuilder;
    const std::optional<std::wstring_view>* find(std::wstring_view key) const;

    std::shared_ptr<const void> file_; // the texts the views below point into
    std::vector<std::wstring_view> keys_;
    std::vector<std::optional<std::wstring_view>> values_; // nullopt: a line without '='
    std::vector<std::uint32_t> slots_; // hash table of the first line of each key: index + 1, 0 free
};

// Many changes to one section in one read and one write of the file: first
// every key of the section for which drop returns true is removed, then each
// (key, value) is written in order as writeProfileString writes it (an
// existing key replaced in place, a new one appended at the end of its
// section, the section and the file made when missing, UTF-16LE for a new
// file). A change that writeProfileString would refuse is left out and makes
// the result false, as does an I/O error. Nothing to change writes nothing,
// nor do lines left out and written again with the values they held.
bool rewriteProfileSection(std::wstring_view section, const std::function<bool(std::wstring_view key)>& drop,
                           const std::vector<std::pair<std::wstring, std::wstring>>& values,
                           const std::string& path, FileError* why = nullptr);

// The same, with the changes made from the section as the file holds it
// when it is changed, under the store's lock: changes fills drop and values
// from that section, so a change that depends on what is there (the next
// number of a list) is made from what every other writer left.
using ProfileSectionChanges =
    std::function<void(const ProfileSectionSnapshot& section, std::function<bool(std::wstring_view key)>& drop,
                       std::vector<std::pair<std::wstring, std::wstring>>& values)>;
bool rewriteProfileSection(std::wstring_view section, const ProfileSectionChanges& changes, const std::string& path,
                           FileError* why = nullptr);

// ---- files ----

// False when something is at the path that the profile functions cannot read
// (a pipe, a device, a folder, a file too large or unreadable, a dangling or
// foreign link, bytes in no text form), with the reason: they read nothing
// from it and leave it as it is. True for a readable file and a missing one.
bool profileFileReadable(const std::string& path, FileError* why = nullptr);

// True when the file exists and begins with the UTF-16LE byte-order mark.
bool isUtf16ProfileFile(const std::string& path);

// Tests: the size beyond which a writer refuses a file it would write; 0 for
// kMaxTextFileBytes. Reading is not bounded by it.
void setMaxWriteBytesForTests(std::size_t bytes);

// How many times the profile functions have read and parsed a file since the
// program started: tests tell by it that a file is parsed once per change.
std::size_t profileFilesParsed();

// The parsed files the profile functions read through; a test may give it
// a file system and a clock of its own.
class ProfileCache;
ProfileCache& profileFileCache();

// Parser entry for tests and fuzzing: splits the file contents (either kind)
// into the sections and keys a reader sees.
struct IniEntry {
    std::wstring key;
    std::optional<std::wstring> value; // nullopt: a line without '='
};
struct IniSection {
    std::wstring name;
    std::vector<IniEntry> entries;
};
std::vector<IniSection> parseProfileText(std::string_view fileBytes);

} // namespace platform
