#pragma once
// A scratch folder for one test, removed with everything in it afterwards.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace platform::test {

// Whether a user who owns none of the folders on the path, nor shares their
// group, may pass through every one of them.
inline bool everyoneMayEnter(const std::filesystem::path& path)
{
    std::filesystem::path at = std::filesystem::absolute(path);
    for (;;) {
        struct stat st {};
        if (::stat(at.c_str(), &st) != 0 || !(st.st_mode & S_IXOTH))
            return false;
        if (at == at.root_path())
            return true;
        at = at.parent_path();
    }
}

// Where a test that acts as another user too makes its scratch folder: the
// temporary folder when every user may reach it, otherwise the nearest folder
// above it that every user may reach (TMPDIR made by mktemp -d is its owner's
// alone). Empty when there is none.
inline std::string folderOtherUsersReach()
{
    for (std::filesystem::path at = std::filesystem::temp_directory_path();; at = at.parent_path()) {
        if (everyoneMayEnter(at))
            return at.string();
        if (at == at.root_path())
            return {};
    }
}

class TempDir {
public:
    TempDir() : TempDir(std::filesystem::temp_directory_path().string()) {}
    // In the parent folder given (see folderOtherUsersReach); none is made in an empty one.
    explicit TempDir(const std::string& parent)
    {
        if (parent.empty())
            return;
        std::string templ = parent + "/tarnvik-test-XXXXXX";
        if (char* made = ::mkdtemp(templ.data()))
            path_ = made;
    }
    ~TempDir()
    {
        std::error_code ec;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Sets an environment variable for the lifetime of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name)
    {
        if (const char* old = std::getenv(name)) {
            had_ = true;
            old_ = old;
        }
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (had_)
            ::setenv(name_, old_.c_str(), 1);
        else
            ::unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

} // namespace platform::test
