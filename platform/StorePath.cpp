#include "platform/StorePath.h"

#include "platform/SideFileName.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace platform {

void UniqueFd::reset(int fd)
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = fd;
}

namespace {

using Kind = FileError::Kind;

void (*walkHook)(const std::string& path, bool judged) = nullptr;

// The kernel's own bound on links followed in one path.
constexpr int kMaxLinks = 40;

// A folder made on the way that someone removes again at once is tried this often.
constexpr int kMaxMakeAttempts = 8;

// One name still to walk; viaLink: it comes from a link's target, so what
// stops the walk there is the link's failure.
struct Name {
    std::string name;
    bool viaLink;
};

std::string joined(const std::string& folder, std::string_view name)
{
    if (folder.empty())
        return std::string(name);
    return folder.back() == '/' ? folder + std::string(name) : folder + "/" + std::string(name);
}

std::string shown(const std::string& folder) { return folder.empty() ? std::string(".") : folder; }

// Puts the names of a path on the stack of names to walk, its first name on top.
void pushNames(std::vector<Name>& pending, std::string_view path, bool viaLink)
{
    std::vector<Name> names;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view name = path.substr(start, end - start);
        if (!name.empty() && name != ".")
            names.push_back({std::string(name), viaLink});
        start = end + 1;
    }
    pending.insert(pending.end(), names.rbegin(), names.rend());
}

// The folder, the name and the names still to walk, as one path.
std::string restOfPath(const std::string& folder, const std::string& name, const std::vector<Name>& pending)
{
    std::string text = joined(folder, name);
    for (auto it = pending.rbegin(); it != pending.rend(); ++it)
        text = joined(text, it->name);
    return text;
}

// What a walk that stopped at the name names: inside a link's target the
// target as far as it was resolved; on the path itself only a folder that
// refused to be searched (a missing entry or one that is no folder is told
// with the path).
std::string failedAt(const std::string& folder, const Name& step, const std::vector<Name>& pending, int error)
{
    if (step.viaLink)
        return restOfPath(folder, step.name, pending);
    return error == EACCES ? shown(folder) : std::string();
}

UniqueFd openStart(bool absolute)
{
    return UniqueFd(::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// Opens the entry at the name as itself, a link included. A folder is asked
// for as a folder, which mounts one the automounter has yet to mount and
// tells at once that no link stands there (isFolder).
UniqueFd openName(int folder, const std::string& name, bool wantFolder, bool& isFolder)
{
    isFolder = false;
    if (wantFolder) {
        const int fd = ::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_DIRECTORY | O_CLOEXEC);
        isFolder = fd >= 0;
        if (fd >= 0 || (errno != ENOTDIR && errno != ELOOP))
            return UniqueFd(fd);
    }
    return UniqueFd(::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
}

// The target of the link opened as fd, read from that same descriptor.
bool readLink(int fd, std::size_t sizeHint, std::string& target)
{
    std::string text(sizeHint + 1 > 256 ? sizeHint + 1 : 256, '\0');
    for (;;) {
        const ssize_t got = ::readlinkat(fd, "", text.data(), text.size());
        if (got < 0)
            return false;
        if (static_cast<std::size_t>(got) < text.size()) {
            text.resize(static_cast<std::size_t>(got));
            target = std::move(text);
            return true;
        }
        text.resize(text.size() * 2);
    }
}

// The walk both forms share. Entry: to the final name, which may be anything
// or nothing. Folders: every name is a folder, a missing one made.
enum class Walk { Entry, Folders };

bool walk(const std::string& path, Walk mode, bool judgeOwners, StorePlace& place, UniqueFd& entry, FileError* why)
{
    auto fail = [why](Kind kind, int error, std::string target) {
        if (why)
            *why = {kind, error, 0, std::move(target)};
        return false;
    };
    const bool absolute = !path.empty() && path.front() == '/';
    UniqueFd folder = openStart(absolute);
    std::string folderPath = absolute ? "/" : "";
    if (!folder)
        return fail(mode == Walk::Folders ? Kind::Write : Kind::Open, errno, shown(folderPath));
    std::vector<Name> pending;
    pushNames(pending, path, false);
    if (pending.empty())
        pending.push_back({".", false});
    int links = 0;
    int made = 0;
    while (!pending.empty()) {
        const Name step = std::move(pending.back());
        pending.pop_back();
        const bool last = pending.empty();
        const bool wantFolder = !last || mode == Walk::Folders;
        // Past a link the link is what cannot be followed.
        const Kind kind = step.viaLink ? Kind::Link : mode == Walk::Folders ? Kind::Write : Kind::Open;
        bool isFolder = false;
        UniqueFd fd = openName(folder.get(), step.name, wantFolder, isFolder);
        if (!fd && errno == ENOENT && mode == Walk::Folders && !step.viaLink && made < kMaxMakeAttempts) {
            ++made;
            if (::mkdirat(folder.get(), step.name.c_str(), 0777) != 0 && errno != EEXIST)
                return fail(Kind::Write, errno, shown(folderPath));
            // Made here or by someone else just now: judged like any other entry.
            pending.push_back(step);
            continue;
        }
        if (!fd) {
            const int error = errno;
            // A name longer than the file system takes is the name's fault, not its folder's.
            if (error == ENAMETOOLONG && !step.viaLink) {
                if (why)
                    *why = {Kind::NameTooLong, error, fileNameLimit(folder.get()),
                            last ? std::string() : joined(folderPath, step.name)};
                return false;
            }
            if (error == ENOENT && last && !step.viaLink && mode == Walk::Entry) {
                place.folder = std::move(folder);
                place.folderPath = shown(folderPath);
                place.name = step.name;
                place.path = joined(folderPath, step.name);
                place.exists = false;
                return true;
            }
            return fail(kind, error, failedAt(folderPath, step, pending, error));
        }
        struct stat st {};
        if (!isFolder && ::fstat(fd.get(), &st) != 0)
            return fail(kind, errno, failedAt(folderPath, step, pending, errno));
        if (!isFolder && S_ISLNK(st.st_mode)) {
            const std::string link = joined(folderPath, step.name);
            if (judgeOwners && st.st_uid != ::geteuid() && st.st_uid != 0)
                return fail(Kind::Link, EPERM, link);
            if (++links > kMaxLinks)
                return fail(Kind::Link, ELOOP, link);
            std::string target;
            if (!readLink(fd.get(), static_cast<std::size_t>(st.st_size), target))
                return fail(Kind::Link, errno, link);
            if (!target.empty() && target.front() == '/') {
                folder = openStart(true);
                folderPath = "/";
                if (!folder)
                    return fail(Kind::Link, errno, link);
            }
            const std::size_t before = pending.size();
            pushNames(pending, target, true);
            if (pending.size() == before) // a link to "/" or "."
                pending.push_back({".", true});
            continue;
        }
        if (wantFolder && !isFolder)
            return fail(kind, ENOTDIR, failedAt(folderPath, step, pending, ENOTDIR));
        if (!last) {
            folder = std::move(fd);
            folderPath = joined(folderPath, step.name);
            continue;
        }
        place.folder = std::move(folder);
        place.folderPath = shown(folderPath);
        place.name = step.name;
        place.path = joined(folderPath, step.name);
        place.exists = true;
        place.entry = st;
        entry = std::move(fd);
        return true;
    }
    return fail(Kind::Open, ENOENT, path); // not reached: every step ends the walk or leaves a name to walk
}

} // namespace

bool findStorePlace(const std::string& path, StorePlace& place, FileError* why, bool judgeOwners)
{
    UniqueFd entry;
    if (walkHook)
        walkHook(path, false);
    const bool found = walk(path, Walk::Entry, judgeOwners, place, entry, why);
    if (found && walkHook)
        walkHook(path, true);
    return found;
}

void SetStoreWalkHookForTests(void (*hook)(const std::string& path, bool judged)) { walkHook = hook; }

namespace {

// The folder walked to and made, then asked for the rights its use needs.
bool madeFolder(const std::string& path, int rights, Kind refused, FileError* why)
{
    StorePlace place;
    UniqueFd folder;
    if (walkHook)
        walkHook(path, false);
    if (!walk(path, Walk::Folders, true, place, folder, why))
        return false;
    if (walkHook)
        walkHook(path, true);
    if (::faccessat(folder.get(), ".", rights, AT_EACCESS) != 0) {
        if (why)
            *why = {refused, errno, 0, place.path};
        return false;
    }
    return true;
}

} // namespace

bool makeStoreFolder(const std::string& path, FileError* why) { return madeFolder(path, W_OK | X_OK, Kind::Write, why); }

bool reachStoreFolder(const std::string& path, FileError* why) { return madeFolder(path, R_OK | X_OK, Kind::Open, why); }

bool lockWithoutWaiting(int fd)
{
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

} // namespace platform
