#pragma once
// Files as a user's disk or another program leaves them where a reader
// expects a plain file: a named pipe nobody writes to, a link to an endless
// device, a folder, a path below a plain file. Each holds for root too.

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/resource.h>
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

// A disk that fills up: while it lives, no file this process writes grows
// past the given size (a write beyond it fails with EFBIG, as one on a full
// disk fails with ENOSPC), for root too. Zero bytes: nothing is limited.
class FullDisk {
public:
    explicit FullDisk(rlim_t bytes)
    {
        if (bytes == 0 || ::getrlimit(RLIMIT_FSIZE, &saved_) != 0)
            return;
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved_;
        small.rlim_cur = bytes;
        active_ = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FullDisk()
    {
        if (!active_)
            return;
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    // False when the limit could not be set: the test cannot show what it meant to.
    bool active() const { return active_; }

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = SIG_DFL;
    bool active_ = false;
};

} // namespace platform::test
