#include "platform/OwnedFolder.h"

#include "platform/KnownFolders.h"
#include "platform/ReplacingFile.h"
#include "platform/StorePath.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

void (*afterMake)(const std::string& path) = nullptr;

// Opens a folder without following a link in its place.
int openFolder(const std::string& path)
{
    return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool sameFile(int fd, const std::string& path)
{
    struct stat opened {}, named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev
           && opened.st_ino == named.st_ino;
}

// The folder opened as parent holds the folder opened as fd.
bool sameParent(int parent, int fd)
{
    struct stat held {}, above {};
    return ::fstat(parent, &held) == 0 && ::fstatat(fd, "..", &above, 0) == 0 && held.st_dev == above.st_dev
           && held.st_ino == above.st_ino;
}

} // namespace

void OwnedFolder::RemoveAbandoned(const std::string& parent)
{
    std::error_code ec;
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string path = it->path().string();
        std::error_code ignored;
        if (!it->is_directory(ignored) || it->is_symlink(ignored)) {
            fs::remove(path, ignored); // left by no owner: owners keep only folders here
            continue;
        }
        const int fd = openFolder(path);
        if (fd < 0)
            continue;
        // Held while it is removed, so an owner that made it a moment ago
        // finds its lock taken and makes another. Only this user's.
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && lockWithoutWaiting(fd) && sameFile(fd, path))
            fs::remove_all(path, ignored);
        ::close(fd);
    }
}

std::unique_ptr<OwnedFolder> OwnedFolder::Create(const std::string& parent, std::string* why)
{
    auto fail = [why](const std::string& path, int code) -> std::unique_ptr<OwnedFolder> {
        if (why)
            *why = path + ": " + std::strerror(code);
        return nullptr;
    };
    std::string notMade;
    if (!createFolders(parent, &notMade, 0700)) {
        if (why)
            *why = notMade;
        return nullptr;
    }
    RemoveAbandoned(parent);
    // Another copy cleaning up may take a folder between its making and its
    // lock (before it is opened too): then the next name.
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string pattern = parent + "/" + std::to_string(::getpid()) + "-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            return fail(parent, errno);
        if (afterMake)
            afterMake(pattern);
        const int fd = openFolder(pattern);
        if (fd < 0 && errno == ENOENT)
            continue;
        if (fd < 0)
            return fail(pattern, errno);
        if (lockWithoutWaiting(fd) && sameFile(fd, pattern)) {
            std::unique_ptr<OwnedFolder> made(new OwnedFolder(std::move(pattern), fd));
            // A signal that ends the run takes the folder with it.
            made->m_parentFd = ::open(parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (made->m_parentFd >= 0 && sameParent(made->m_parentFd, fd))
                made->m_live = rememberLiveFolder(made->m_parentFd, made->m_path.substr(made->m_path.rfind('/') + 1));
            return made;
        }
        ::close(fd);
    }
    return fail(parent, EAGAIN);
}

void OwnedFolder::SetAfterMakeForTests(void (*hook)(const std::string& path)) { afterMake = hook; }

OwnedFolder::~OwnedFolder()
{
    forgetLiveFile(m_live);
    if (m_parentFd >= 0)
        ::close(m_parentFd);
    if (m_fd >= 0)
        ::close(m_fd);
}

bool OwnedFolder::Intact() const { return sameFile(m_fd, m_path); }

bool OwnedFolder::Empty(std::string* why) const
{
    auto stays = [why](const std::string& path, const std::error_code& error) {
        if (why && why->empty())
            *why = path + ": " + std::strerror(error.value());
    };
    if (why)
        why->clear();
    bool ok = true;
    std::error_code ec;
    for (fs::directory_iterator it(m_path, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code removeError;
        fs::remove_all(it->path(), removeError);
        if (removeError)
            stays(it->path().string(), removeError);
        ok = ok && !removeError;
    }
    if (ec)
        stays(m_path, ec);
    return ok && !ec;
}

void OwnedFolder::Remove() const
{
    std::error_code ignored;
    if (Intact())
        fs::remove_all(m_path, ignored);
}

} // namespace platform
