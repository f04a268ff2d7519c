#pragma once
// Reading the files of the outside world. A path may name a named pipe, a
// device (/dev/zero) or a file far larger than its kind of file can be: such
// a file is opened without blocking, refused unless it is a regular file and
// read only up to the bound its format allows, so no reader waits for a
// writer that never comes or fills the memory.

#include "platform/FileError.h"

#include <cstddef>
#include <cstdio>
#include <string>

namespace platform {

// The bound of a text file the programs read whole (settings, language texts,
// fonts, definitions, lists) unless its reader states a tighter one.
inline constexpr std::size_t kMaxTextFileBytes = 64u << 20;

// Opens a store (a settings or registry file the user may keep as a link)
// for reading: the links on the way to it are judged and followed on one
// descriptor each (findStorePlace), and the file reached is opened in the
// folder the walk ended in, without following a link put there since; it
// must be a regular file. The descriptor (close-on-exec, blocking reads) or
// -1 with the reason; nothing at the path gives a missing() reason.
int openStoreFile(const std::string& path, FileError* why = nullptr);

// The rest of an open regular file from where the descriptor stands, at most
// maxBytes bytes. False with the reason; bytes is then left as it was.
bool readOpenFile(int fd, std::string& bytes, std::size_t maxBytes = kMaxTextFileBytes, FileError* why = nullptr);

// Opens the file for reading without blocking and keeps it only when it is a
// regular file. The descriptor (close-on-exec) or -1 with the reason.
int openRegularFile(const std::string& path, FileError* why = nullptr);

// The same as a stream for reading ("rb"); null with the reason.
std::FILE* openRegularFileStream(const std::string& path, FileError* why = nullptr);

// The whole of a regular file of at most maxBytes bytes (UTF-8 path). False
// on any failure, with the reason; bytes is then left as it was.
bool readFileBytes(const std::string& path, std::string& bytes, std::size_t maxBytes = kMaxTextFileBytes,
                   FileError* why = nullptr);

// Whether readFileBytes would take the file, told without reading it: a
// regular file within the bound. False with the reason otherwise.
bool canReadFile(const std::string& path, std::size_t maxBytes = kMaxTextFileBytes, FileError* why = nullptr);

// True when the path names a regular file that can be opened for reading
// (a folder, a pipe or a device is none).
bool isReadableRegularFile(const std::string& path);

} // namespace platform
