#include "platform/FileRead.h"

#include "platform/SystemTexts.h"
#include "platform/TextCodec.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool FileError::missing() const { return kind == Kind::Open && error == ENOENT; }

namespace {

// The kernel's own bound on links followed in one path.
constexpr int kMaxLinkHops = 40;

// Follows the chain of symbolic links at the path, as open would, to the
// entry at its end. With checkOwners a link of another user (neither this
// process's effective user nor root) stops the walk with EPERM.
bool walkLinks(const std::string& path, bool checkOwners, std::string& target, FileError* why)
{
    std::string at = path;
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0) {
            // Whatever stops the first look is the open's to tell; past a link
            // the link is what cannot be followed.
            if (hop == 0) {
                target = at;
                return true;
            }
            if (why)
                *why = {FileError::Kind::Link, errno, 0, at};
            return false;
        }
        if (!S_ISLNK(st.st_mode)) {
            target = at;
            return true;
        }
        if (checkOwners && st.st_uid != ::geteuid() && st.st_uid != 0) {
            if (why)
                *why = {FileError::Kind::Link, EPERM, 0, at};
            return false;
        }
        std::string next(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        ssize_t got = 0;
        while ((got = ::readlink(at.c_str(), next.data(), next.size())) >= 0
               && static_cast<std::size_t>(got) == next.size())
            next.resize(next.size() * 2);
        if (got < 0) {
            if (why)
                *why = {FileError::Kind::Link, errno, 0, at};
            return false;
        }
        next.resize(static_cast<std::size_t>(got));
        // A relative target is taken from the link's own folder.
        if (next.empty() || next.front() != '/') {
            const std::size_t slash = at.rfind('/');
            if (slash != std::string::npos)
                next = at.substr(0, slash + 1) + next;
        }
        at = std::move(next);
    }
    if (why)
        *why = {FileError::Kind::Link, ELOOP, 0, at};
    return false;
}

// Why an open that found no file failed when a link stands at the path:
// a dangling link or a loop is no missing file.
FileError openFailure(const std::string& path, int error)
{
    FileError failure{FileError::Kind::Open, error, 0, {}};
    struct stat st {};
    if ((error == ENOENT || error == ELOOP) && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        std::string target;
        if (walkLinks(path, false, target, &failure)) // the chain ends in nothing
            failure = {FileError::Kind::Link, error, 0, target};
    }
    return failure;
}

} // namespace

bool resolveStoreLinks(const std::string& path, std::string& target, FileError* why)
{
    return walkLinks(path, true, target, why);
}

int openRegularFile(const std::string& path, FileError* why)
{
    FileError failure;
    // O_NONBLOCK: opening a named pipe would otherwise wait for a writer.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0) {
        failure = openFailure(path, errno);
    } else if (::fstat(fd, &st) != 0) {
        failure = {FileError::Kind::Read, errno, 0, {}};
    } else if (!S_ISREG(st.st_mode)) {
        failure = {FileError::Kind::NotRegular, 0, 0, {}};
    } else {
        // Reads of a regular file never block; later readers may expect blocking reads.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        return fd;
    }
    if (fd >= 0)
        ::close(fd);
    if (why)
        *why = failure;
    return -1;
}

std::FILE* openRegularFileStream(const std::string& path, FileError* why)
{
    const int fd = openRegularFile(path, why);
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::fdopen(fd, "rb");
    if (!file) {
        if (why)
            *why = {FileError::Kind::Open, errno, 0, {}};
        ::close(fd);
    }
    return file;
}

int openStoreFile(const std::string& path, FileError* why)
{
    std::string target;
    if (!resolveStoreLinks(path, target, why))
        return -1;
    return openRegularFile(target, why);
}

bool readOpenFile(int fd, std::string& bytes, std::size_t maxBytes, FileError* why)
{
    FileError failure;
    struct stat st {};
    std::string data;
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        if (static_cast<std::uintmax_t>(st.st_size) > maxBytes)
            failure = {FileError::Kind::TooLarge, 0, maxBytes, {}};
        else
            data.reserve(static_cast<std::size_t>(st.st_size));
    }
    // The size is only a hint: the file may grow while it is read, and some
    // (those under /proc) tell none; the bound holds for what is read.
    char buf[65536];
    while (failure.kind == FileError::Kind::None) {
        const ssize_t got = ::read(fd, buf, sizeof buf);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            failure = {FileError::Kind::Read, errno, 0, {}};
            break;
        }
        if (got == 0)
            break;
        if (static_cast<std::size_t>(got) > maxBytes - data.size()) {
            failure = {FileError::Kind::TooLarge, 0, maxBytes, {}};
            break;
        }
        data.append(buf, static_cast<std::size_t>(got));
    }
    if (failure.kind != FileError::Kind::None) {
        if (why)
            *why = failure;
        return false;
    }
    bytes = std::move(data);
    return true;
}

bool readFileBytes(const std::string& path, std::string& bytes, std::size_t maxBytes, FileError* why)
{
    const int fd = openRegularFile(path, why);
    if (fd < 0)
        return false;
    const bool read = readOpenFile(fd, bytes, maxBytes, why);
    ::close(fd);
    return read;
}

bool canReadFile(const std::string& path, std::size_t maxBytes, FileError* why)
{
    const int fd = openRegularFile(path, why);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool within = ::fstat(fd, &st) == 0 && static_cast<std::uintmax_t>(st.st_size) <= maxBytes;
    ::close(fd);
    if (!within && why)
        *why = {FileError::Kind::TooLarge, 0, maxBytes, {}};
    return within;
}

bool isReadableRegularFile(const std::string& path)
{
    const int fd = openRegularFile(path);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

std::wstring fileErrorText(const std::string& path, const FileError& why)
{
    using Kind = FileError::Kind;
    const std::wstring file = utf8ToWide(path);
    // The system's own words for the errno, in its locale's UTF-8.
    const std::wstring reason = utf8ToWide(why.error ? std::strerror(why.error) : "");
    switch (why.kind) {
    case Kind::Open: return formatSystemText("%1 cannot be opened: %2", {file, reason});
    case Kind::NotRegular: return formatSystemText("%1 is not a regular file.", {file});
    case Kind::TooLarge: return formatSystemText("%1 is larger than %2 bytes.", {file, std::to_wstring(why.limit)});
    case Kind::Text: return formatSystemText("%1 is not text in any form that can be read.", {file});
    case Kind::Write: return formatSystemText("%1 cannot be written: %2", {file, reason});
    case Kind::Link:
        if (why.error == EPERM)
            return formatSystemText("%1 is not followed: the link %2 belongs to another user.",
                                    {file, utf8ToWide(why.target)});
        return formatSystemText("%1 is a link to %2, which cannot be used: %3", {file, utf8ToWide(why.target), reason});
    case Kind::Read:
    case Kind::None: break;
    }
    return why.error ? formatSystemText("%1 cannot be read: %2", {file, reason}) : formatSystemText("%1 cannot be read.", {file});
}

} // namespace platform
