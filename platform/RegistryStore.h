#pragma once
// A file-backed stand-in for the registry of the current user. Keys are paths
// with '\' between the parts ("Software\\QuarvelBrisendal\\Tarnvik4\\Workspace"),
// matched without regard to case; each key holds named values (the empty name
// is the key's default value) of three kinds: strings, 32-bit integers and
// binary blobs. Everything lives in one text file:
//
//   [Software\QuarvelBrisendal\Tarnvik4\Workspace]
//   "Name"="text with \\ \" \n escapes"
//   "Count"=dword:0000002a
//   "Layout"=hex:0a,ff,00
//
// The default file is <per-user application data>/tarnvik/registry.ini. The
// file is parsed once per change of it (ProfileCache), keys and values found
// in tables of their names, so a read takes time in proportion to the
// store's size and a read after it none; each change reads the file as it is
// then and writes it back atomically (temporary file + rename). A store kept as a symbolic link is read
// and written through it: its final target is replaced and the link stays
// (replaceStoreFile; links of other users than this process's and root's are
// not followed). A store that is there but cannot be read (a pipe, a device,
// a folder, a file too large, a dangling link or a loop, or bytes that are no
// store: not UTF-8 text, NUL bytes, or text none of whose lines the store
// reads) reads as empty and is never saved over; every change then fails.
// A change that would make the file larger than its reader takes
// (kMaxTextFileBytes) fails with a TooLarge reason and leaves it as it was.

#include "platform/FileRead.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class RegistryStore {
public:
    // The store of the current user in the default file.
    RegistryStore();
    // A store in the given file (UTF-8 path); its folder is created on the first write.
    explicit RegistryStore(std::string file);

    static std::string defaultFile();
    const std::string& file() const { return file_; }

    // False when something is at the file's place that the store cannot read
    // (see above), with the reason: it reads as empty and is never saved over.
    // True for a readable store and for a missing one.
    bool readable(FileError* why = nullptr) const;

    // Keys. createKey creates missing parents too. deleteTree removes the key
    // and everything below it; false when the key does not exist.
    // Every change is false when it fails, why (when given) then telling the
    // reason for a store that cannot be read or written.
    bool createKey(std::wstring_view key, FileError* why = nullptr);
    bool keyExists(std::wstring_view key) const;
    bool deleteTree(std::wstring_view key, FileError* why = nullptr);
    // Names of the direct subkeys, in the order they were created.
    std::vector<std::wstring> subKeys(std::wstring_view key) const;
    // Names of the values of a key, in the order they were created.
    std::vector<std::wstring> valueNames(std::wstring_view key) const;

    // Values. The setters create the key when missing; one that sets the
    // value the store holds already writes nothing. The getters give
    // nullopt when the key or value is missing or of another kind.
    std::optional<std::wstring> getString(std::wstring_view key, std::wstring_view name) const;
    bool setString(std::wstring_view key, std::wstring_view name, std::wstring_view value,
                   FileError* why = nullptr);
    std::optional<std::int32_t> getInt(std::wstring_view key, std::wstring_view name) const;
    bool setInt(std::wstring_view key, std::wstring_view name, std::int32_t value, FileError* why = nullptr);
    std::optional<std::vector<std::uint8_t>> getBinary(std::wstring_view key, std::wstring_view name) const;
    bool setBinary(std::wstring_view key, std::wstring_view name, const std::vector<std::uint8_t>& value,
                   FileError* why = nullptr);
    // False when the value does not exist.
    bool deleteValue(std::wstring_view key, std::wstring_view name, FileError* why = nullptr);

    // A string value of the store as a change from it finds it.
    using StringReader = std::function<std::optional<std::wstring>(std::wstring_view key, std::wstring_view name)>;
    // One of many changes made in one write (apply).
    struct Change {
        enum class Kind { SetString, SetInt, SetBinary, DeleteValue, DeleteTree };
        Kind kind = Kind::SetString;
        std::wstring key;
        std::wstring name; // the value's; unused for DeleteTree
        std::wstring text;
        std::int32_t number = 0;
        std::vector<std::uint8_t> bytes;
        // When set, the change is worked out from the store as it is when it
        // is written, in its turn and after the changes before it: from reads
        // the store then and gives the changes to make (the members above are
        // unused).
        std::function<std::vector<Change>(const StringReader& found)> from;
    };
    // The changes in order, made in one read and one write of the file. A
    // change that changes nothing (a value set to what it holds, a missing
    // value or key deleted) is no change, and no change writes nothing. False,
    // with the reason, when the file cannot be written: then none is made.
    bool apply(const std::vector<Change>& changes, FileError* why = nullptr);

private:
    std::string file_;
};

} // namespace platform
