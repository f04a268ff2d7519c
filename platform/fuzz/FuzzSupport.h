#pragma once
// Helpers the fuzz targets share (header only: every fuzz/*.cpp is a target of its own).

#include "platform/Archive.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>

namespace fuzzsupport {

// Stops the target before its first input when a class it reads is not in the
// registry: every record of that class would fail as unknown and the target
// would fuzz nothing of its own.
inline void RequireRegistered(std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (!platform::ClassRegistry::contains(name)) {
            std::fprintf(stderr, "fuzz target: class %s is not registered\n", name);
            std::abort();
        }
}

// A folder of its own for every file the code under test keeps (settings,
// registry, temporary files), never the real home; removed when the target ends.
class Sandbox {
public:
    explicit Sandbox(const char* name)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        root_ = pattern;
        ::setenv("TARNVIK_USER_APPDATA", (root_ + "/user").c_str(), 1);
        ::setenv("TARNVIK_COMMON_APPDATA", (root_ + "/common").c_str(), 1);
        ::setenv("TARNVIK_USER_DATA", (root_ + "/userdata").c_str(), 1);
        ::setenv("TARNVIK_TMPDIR", root_.c_str(), 1);
    }
    ~Sandbox()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    const std::string& root() const { return root_; }
    std::string path(const std::string& name) const { return root_ + "/" + name; }

private:
    std::string root_;
};

} // namespace fuzzsupport
