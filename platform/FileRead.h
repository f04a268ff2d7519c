#pragma once
// Reading the files of the outside world. A path may name a named pipe, a
// device (/dev/zero) or a file far larger than its kind of file can be: such
// a file is opened without blocking, refused unless it is a regular file and
// read only up to the bound its format allows, so no reader waits for a
// writer that never comes or fills the memory.

#include <cstddef>
#include <cstdio>
#include <string>

namespace platform {

// Why a file could not be read (or, for a store, written).
struct FileReadError {
    // Text: the bytes are in no text form the reader takes. Write: making the
    // temporary file, writing, flushing or renaming failed. Link: a symbolic
    // link that cannot be followed: dangling (ENOENT), a loop (ELOOP) or, for
    // a store, owned by a user who is neither this process's user nor root
    // (EPERM).
    enum class Kind { None, Open, NotRegular, TooLarge, Read, Text, Write, Link };
    Kind kind = Kind::None;
    int error = 0;           // errno of Open, Read, Write and Link
    std::size_t limit = 0;   // the bound a TooLarge file exceeded
    std::string target;      // Link: the target as far as it was resolved (EPERM: the foreign link)

    // Nothing at all is at the path (lstat finds no entry): a reader may
    // treat the file as absent rather than as damaged, and a writer may make
    // it. A dangling link is a Link failure, never missing.
    bool missing() const;
};

// The bound of a text file the programs read whole (settings, language texts,
// fonts, definitions, lists) unless its reader states a tighter one.
inline constexpr std::size_t kMaxTextFileBytes = 64u << 20;

// Where a store at the path really lives: the path itself, or for a symbolic
// link (a chain of them, relative targets taken from each link's own folder)
// its final target. Every link of the chain must belong to this process's
// effective user or to root, so a link planted in a shared folder steers no
// read or write elsewhere. False with a Link reason for a dangling link, a
// loop or a foreign link; a path where nothing is gives itself (true).
bool resolveStoreLinks(const std::string& path, std::string& target, FileReadError* why = nullptr);

// Opens the file for reading without blocking and keeps it only when it is a
// regular file. The descriptor (close-on-exec) or -1 with the reason.
int openRegularFile(const std::string& path, FileReadError* why = nullptr);

// The same as a stream for reading ("rb"); null with the reason.
std::FILE* openRegularFileStream(const std::string& path, FileReadError* why = nullptr);

// The whole of a regular file of at most maxBytes bytes (UTF-8 path). False
// on any failure, with the reason; bytes is then left as it was.
bool readFileBytes(const std::string& path, std::string& bytes, std::size_t maxBytes = kMaxTextFileBytes,
                   FileReadError* why = nullptr);

// Whether readFileBytes would take the file, told without reading it: a
// regular file within the bound. False with the reason otherwise.
bool canReadFile(const std::string& path, std::size_t maxBytes = kMaxTextFileBytes, FileReadError* why = nullptr);

// True when the path names a regular file that can be opened for reading
// (a folder, a pipe or a device is none).
bool isReadableRegularFile(const std::string& path);

// The reason as the user reads it, naming the file: "%1 is not a regular file."
// Every kind has its words (None reads as "cannot be read").
std::wstring fileReadFailureText(const std::string& path, const FileReadError& why);

} // namespace platform
