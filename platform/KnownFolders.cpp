#include "platform/KnownFolders.h"

#include "platform/StorePath.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::string envValue(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string withoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The first set variable, else the fallback below the home folder.
std::string fromEnvOrHome(const char* own, const char* xdg, const char* belowHome)
{
    std::string v = envValue(own);
    if (v.empty())
        v = envValue(xdg);
    // The XDG rules ignore relative paths.
    if (!v.empty() && v.front() == '/')
        return withoutTrailingSlash(v);
    return withoutTrailingSlash(homeFolder() + "/" + belowHome);
}

std::string errnoText(int err)
{
    return std::strerror(err);
}

} // namespace

std::string homeFolder()
{
    std::string home = envValue("HOME");
    if (!home.empty())
        return withoutTrailingSlash(home);
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return withoutTrailingSlash(pw->pw_dir);
    return "/";
}

std::string userAppDataFolder()
{
    return fromEnvOrHome("TARNVIK_USER_APPDATA", "XDG_CONFIG_HOME", ".config");
}

std::string userDataFolder()
{
    return fromEnvOrHome("TARNVIK_USER_DATA", "XDG_DATA_HOME", ".local/share");
}

namespace {
std::string wantedCommonFolder()
{
    std::string shared = envValue("TARNVIK_COMMON_APPDATA");
    if (shared.empty() || shared.front() != '/')
        shared = "/var/lib/tarnvik";
    return withoutTrailingSlash(shared);
}
} // namespace

std::string commonAppDataFolder()
{
    return commonAppDataRefusal() ? userDataFolder() + "/tarnvik-common" : wantedCommonFolder();
}

std::optional<FolderRefusal> commonAppDataRefusal()
{
    const std::string shared = wantedCommonFolder();
    // Made, walked and judged as every writer of a store walks to it, so that
    // the folder given to the writers is one they follow: another user's
    // link on the way makes it unusable here as it would refuse each write.
    // A folder the user may only read is still where everyone's settings are.
    FileError why;
    if (reachStoreFolder(shared, &why))
        return std::nullopt;
    FolderRefusal refusal{shared, shared, why};
    if (why.kind == FileError::Kind::Write && why.error == ENOTDIR)
        refusal.why = {FileError::Kind::Open, ENOTDIR, 0, {}}; // something on the way is no folder
    else if (why.kind == FileError::Kind::Write && !why.target.empty())
        refusal.place = why.target; // the folder that refused to take it
    return refusal;
}

bool createFolders(const std::string& path, std::string* error, unsigned mode)
{
    if (path.empty()) {
        if (error)
            *error = "empty folder name";
        return false;
    }
    std::size_t pos = 0;
    for (;;) {
        pos = path.find('/', pos + 1);
        const std::string part = path.substr(0, pos);
        if (!part.empty() && part != "/") {
            if (::mkdir(part.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) {
                if (error)
                    *error = "cannot create folder " + part + ": " + errnoText(errno);
                return false;
            }
        }
        if (pos == std::string::npos)
            break;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        if (error)
            *error = "not a folder: " + path;
        return false;
    }
    return true;
}

std::optional<std::string> privateTempFolder(std::string* error)
{
    auto fail = [&](const std::string& why) -> std::optional<std::string> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    std::string base = envValue("TARNVIK_TMPDIR");
    if (base.empty() || base.front() != '/')
        base = envValue("TMPDIR");
    if (base.empty() || base.front() != '/')
        base = "/tmp";
    base = withoutTrailingSlash(base);

    const uid_t uid = ::getuid();
    const std::string path = (base == "/" ? std::string() : base) + "/tarnvik-" + std::to_string(uid);

    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return fail("cannot create the temporary folder " + path + ": " + errnoText(errno));

    // Open without following a symbolic link and check what was opened, so a
    // name swapped between the check and the use cannot redirect us.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        struct stat lst {};
        if (::lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode))
            return fail("the temporary folder " + path + " is a symbolic link; refusing to use it");
        if (err == ENOTDIR)
            return fail("the temporary folder " + path + " is not a folder; refusing to use it");
        return fail("cannot open the temporary folder " + path + ": " + errnoText(err));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return fail("cannot check the temporary folder " + path + ": " + errnoText(err));
    }
    if (!S_ISDIR(st.st_mode)) {
        ::close(fd);
        return fail("the temporary folder " + path + " is not a folder; refusing to use it");
    }
    if (st.st_uid != uid) {
        ::close(fd);
        return fail("the temporary folder " + path + " belongs to another user (uid "
                    + std::to_string(st.st_uid) + "); refusing to use it");
    }
    if ((st.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0) {
        const int err = errno;
        ::close(fd);
        return fail("the temporary folder " + path + " is open to other users and cannot be closed: "
                    + errnoText(err));
    }
    ::close(fd);
    return path;
}

} // namespace platform
