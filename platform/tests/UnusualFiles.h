#pragma once
// Files as a user's disk or another program leaves them where a reader
// expects a plain file: a named pipe nobody writes to, a link to an endless
// device, a folder, a path below a plain file. Each holds for root too.

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace platform::test {

struct UnusualFile {
    const char* what;
    bool missing; // the reader may take it for no file at all
};

inline constexpr UnusualFile kUnusualFiles[] = {
    {"named pipe", false}, {"link to /dev/zero", false}, {"folder", false}, {"below a file", false}, {"missing", true},
};

// Puts the unusual file at the path (whose folder exists); the path to read.
inline std::string makeUnusualFile(const std::string& path, const UnusualFile& kind)
{
    const std::string what = kind.what;
    if (what == "named pipe")
        ::mkfifo(path.c_str(), 0600);
    else if (what == "link to /dev/zero")
        std::filesystem::create_symlink("/dev/zero", path);
    else if (what == "folder")
        std::filesystem::create_directory(path);
    else if (what == "below a file") {
        if (std::FILE* f = std::fopen(path.c_str(), "wb"))
            std::fclose(f);
        return path + "/file";
    }
    return path;
}

} // namespace platform::test
