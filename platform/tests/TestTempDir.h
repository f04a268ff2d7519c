#pragma once
// A scratch folder for one test, removed with everything in it afterwards.

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>

namespace platform::test {

// Where a test that acts as another user too makes its scratch folder: the
// temporary folder, as every test. The child that becomes the other user
// reaches it through becomeUser (ChildProcess.h), also when a folder above it
// is its owner's alone (TMPDIR made by mktemp -d).
inline std::string folderOtherUsersReach()
{
    return std::filesystem::temp_directory_path().string();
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

// Undoes what a test set for itself (a stand-in, a hook, a shorter wait) when
// the test leaves it, also when an ASSERT ends the test early.
class AtEnd {
public:
    explicit AtEnd(std::function<void()> undo) : undo_(std::move(undo)) {}
    ~AtEnd() { undo_(); }
    AtEnd(const AtEnd&) = delete;
    AtEnd& operator=(const AtEnd&) = delete;

private:
    std::function<void()> undo_;
};

} // namespace platform::test
