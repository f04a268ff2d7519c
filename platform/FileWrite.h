#pragma once
// Opening a file for writing in place, as the C library's "wb" does, for the
// writers whose file is named by the caller (the machining file, the NC
// program of the definition language, the simulator's definition script).

#include <cstdio>
#include <string>

namespace platform {

// The file made or emptied and opened for binary writing (close-on-exec). A
// named pipe that no one reads is refused at once (ENXIO) instead of waiting
// for a reader. Null with errno set on failure.
std::FILE* openFileForWriting(const std::string& path);

} // namespace platform
