#include "platform/FileRead.h"

#include "platform/SystemTexts.h"
#include "platform/TextCodec.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool FileReadError::missing() const { return kind == Kind::Open && error == ENOENT; }

int openRegularFile(const std::string& path, FileReadError* why)
{
    FileReadError failure;
    // O_NONBLOCK: opening a named pipe would otherwise wait for a writer.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0) {
        failure = {FileReadError::Kind::Open, errno, 0};
    } else if (::fstat(fd, &st) != 0) {
        failure = {FileReadError::Kind::Read, errno, 0};
    } else if (!S_ISREG(st.st_mode)) {
        failure = {FileReadError::Kind::NotRegular, 0, 0};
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

std::FILE* openRegularFileStream(const std::string& path, FileReadError* why)
{
    const int fd = openRegularFile(path, why);
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::fdopen(fd, "rb");
    if (!file) {
        if (why)
            *why = {FileReadError::Kind::Open, errno, 0};
        ::close(fd);
    }
    return file;
}

bool readFileBytes(const std::string& path, std::string& bytes, std::size_t maxBytes, FileReadError* why)
{
    FileReadError failure;
    const int fd = openRegularFile(path, &failure);
    if (fd < 0) {
        if (why)
            *why = failure;
        return false;
    }
    struct stat st {};
    std::string data;
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        if (static_cast<std::uintmax_t>(st.st_size) > maxBytes)
            failure = {FileReadError::Kind::TooLarge, 0, maxBytes};
        else
            data.reserve(static_cast<std::size_t>(st.st_size));
    }
    // The size is only a hint: the file may grow while it is read, and some
    // (those under /proc) tell none; the bound holds for what is read.
    char buf[65536];
    while (failure.kind == FileReadError::Kind::None) {
        const ssize_t got = ::read(fd, buf, sizeof buf);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            failure = {FileReadError::Kind::Read, errno, 0};
            break;
        }
        if (got == 0)
            break;
        if (static_cast<std::size_t>(got) > maxBytes - data.size()) {
            failure = {FileReadError::Kind::TooLarge, 0, maxBytes};
            break;
        }
        data.append(buf, static_cast<std::size_t>(got));
    }
    ::close(fd);
    if (failure.kind != FileReadError::Kind::None) {
        if (why)
            *why = failure;
        return false;
    }
    bytes = std::move(data);
    return true;
}

bool canReadFile(const std::string& path, std::size_t maxBytes, FileReadError* why)
{
    const int fd = openRegularFile(path, why);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool within = ::fstat(fd, &st) == 0 && static_cast<std::uintmax_t>(st.st_size) <= maxBytes;
    ::close(fd);
    if (!within && why)
        *why = {FileReadError::Kind::TooLarge, 0, maxBytes};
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

std::wstring fileReadFailureText(const std::string& path, const FileReadError& why)
{
    using Kind = FileReadError::Kind;
    const std::wstring file = utf8ToWide(path);
    // The system's own words for the errno, in its locale's UTF-8.
    const std::wstring reason = utf8ToWide(why.error ? std::strerror(why.error) : "");
    switch (why.kind) {
    case Kind::Open: return formatSystemText("%1 cannot be opened: %2", {file, reason});
    case Kind::NotRegular: return formatSystemText("%1 is not a regular file.", {file});
    case Kind::TooLarge: return formatSystemText("%1 is larger than %2 bytes.", {file, std::to_wstring(why.limit)});
    case Kind::Read:
    case Kind::None: break;
    }
    return why.error ? formatSystemText("%1 cannot be read: %2", {file, reason}) : formatSystemText("%1 cannot be read.", {file});
}

} // namespace platform
