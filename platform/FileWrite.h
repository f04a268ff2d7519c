#pragma once
// Opening a file for writing as a C stream, for the writers whose file is
// named by the caller (the machining file, the NC program of the definition
// language, the simulator's definition script).

#include "platform/ReplacingFile.h"

#include <cstdio>
#include <memory>
#include <string>

namespace platform {

// The file made or emptied and opened for binary writing in place
// (close-on-exec). A named pipe that no one reads is refused at once (ENXIO)
// instead of waiting for a reader. Null with errno set on failure.
std::FILE* openFileForWriting(const std::string& path);

// A plain file written through a ReplacingFile: beside its place and renamed
// into it once it is whole, so that a file that could not be written leaves the
// one before as it was (its mode kept, a link of the user's at the path
// written through). A device or a named pipe at the path is refused
// (kNotRegularFileError), a folder there too (EISDIR).
class ReplacingStream {
public:
    ReplacingStream() = default;
    ~ReplacingStream() { discard(); }
    ReplacingStream(const ReplacingStream&) = delete;
    ReplacingStream& operator=(const ReplacingStream&) = delete;

    // The stream to write to, owned by the caller, who closes it; null with errno set.
    std::FILE* open(const std::string& target);
    // After the caller closed the stream with everything written: the file in its place.
    // False with errno set (the file written beside is gone).
    bool putInPlace();
    // A file written beside that was not put in place goes; errno is kept.
    void discard();

private:
    std::unique_ptr<ReplacingFile> replacing_; // null when written in place
};

} // namespace platform
