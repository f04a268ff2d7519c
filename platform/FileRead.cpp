#include "platform/FileRead.h"

#include "platform/StorePath.h"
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

// Why an open that found no file failed when a link stands on the way: a
// dangling link or a loop is no missing file.
FileError openFailure(const std::string& path, int error)
{
    FileError failure{FileError::Kind::Open, error, 0, {}};
    if (error == ENOENT || error == ELOOP || error == ENAMETOOLONG) {
        StorePlace place;
        FileError walked;
        if (!findStorePlace(path, place, &walked, false)
            && (walked.kind == FileError::Kind::Link || walked.kind == FileError::Kind::NameTooLong))
            failure = walked;
    }
    return failure;
}

// Keeps the descriptor when it is a regular file, made blocking; closes it
// and gives -1 with the reason otherwise.
int keepIfRegular(int fd, FileError* why)
{
    struct stat st {};
    FileError failure;
    if (::fstat(fd, &st) != 0) {
        failure = {FileError::Kind::Read, errno, 0, {}};
    } else if (!S_ISREG(st.st_mode)) {
        failure = {FileError::Kind::NotRegular, 0, 0, {}};
    } else {
        // Reads of a regular file never block; later readers may expect blocking reads.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        return fd;
    }
    ::close(fd);
    if (why)
        *why = failure;
    return -1;
}

} // namespace

int openRegularFile(const std::string& path, FileError* why)
{
    // O_NONBLOCK: opening a named pipe would otherwise wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (why)
            *why = openFailure(path, errno);
        return -1;
    }
    return keepIfRegular(fd, why);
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
    StorePlace place;
    if (!findStorePlace(path, place, why))
        return -1;
    FileError failure;
    if (!place.exists)
        failure = {FileError::Kind::Open, ENOENT, 0, {}};
    else if (!S_ISREG(place.entry.st_mode)) // a device is not even opened
        failure = {FileError::Kind::NotRegular, 0, 0, {}};
    if (failure.kind != FileError::Kind::None) {
        if (why)
            *why = failure;
        return -1;
    }
    // O_NOFOLLOW: a link put in the file's place since the walk is not followed.
    const int fd =
        ::openat(place.folder.get(), place.name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (why)
            *why = {FileError::Kind::Open, errno, 0, {}};
        return -1;
    }
    return keepIfRegular(fd, why);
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

std::wstring writeErrorText(const std::string& path, int error)
{
    if (error == kNotRegularFileError)
        return fileErrorText(path, {FileError::Kind::NotRegular, 0, 0, {}});
    if (error == kLinkRefusedError) {
        // The writer keeps no more than the number: the walk that refused is
        // walked again to name the link. A way mended since reads as refused.
        StorePlace place;
        FileError why;
        if (findStorePlace(path, place, &why) || why.kind != FileError::Kind::Link)
            why = {FileError::Kind::Write, EPERM, 0, {}};
        return fileErrorText(path, why);
    }
    if (error == ENAMETOOLONG) {
        StorePlace place;
        FileError why;
        if (!findStorePlace(path, place, &why, false) && why.kind == FileError::Kind::NameTooLong)
            return fileErrorText(path, why);
    }
    return utf8ToWide(std::strerror(error != 0 ? error : EIO));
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
    case Kind::TooLarge: // EFBIG: a write refused before it made the file so large
        if (why.error == EFBIG)
            return formatSystemText("%1 cannot be written: it would be larger than %2 bytes.",
                                    {file, std::to_wstring(why.limit)});
        return formatSystemText("%1 is larger than %2 bytes.", {file, std::to_wstring(why.limit)});
    case Kind::Text: return formatSystemText("%1 is not text in any form that can be read.", {file});
    case Kind::Write: // the folder or the link's target that refused, when it is not the file itself
        return formatSystemText("%1 cannot be written: %2",
                                {why.target.empty() ? file : utf8ToWide(why.target), reason});
    case Kind::Link:
        if (why.error == EPERM)
            return formatSystemText("%1 is not followed: the link %2 belongs to another user.",
                                    {file, utf8ToWide(why.target)});
        return formatSystemText("%1 is a link to %2, which cannot be used: %3", {file, utf8ToWide(why.target), reason});
    case Kind::Busy:
        return formatSystemText("%1 is being changed by another program, which holds its lock %2. Nothing was "
                                "changed; try again.",
                                {file, utf8ToWide(why.target)});
    case Kind::Lock:
        if (why.error == kNotRegularFileError)
            return formatSystemText("%1 cannot be changed: its lock file %2 is not a regular file.",
                                    {file, utf8ToWide(why.target)});
        if (why.error == EBADF)
            return formatSystemText("%1 cannot be changed: its lock file %2 can be locked on this file system only by "
                                    "a user who may write it.",
                                    {file, utf8ToWide(why.target)});
        return formatSystemText("%1 cannot be changed: its lock file %2 cannot be used: %3",
                                {file, utf8ToWide(why.target), reason});
    case Kind::NameTooLong: {
        const std::string named = why.target.empty() ? path : why.target;
        const std::size_t slash = named.rfind('/');
        const std::size_t bytes = named.size() - (slash == std::string::npos ? 0 : slash + 1);
        return formatSystemText("The name of %1 is %2 bytes long: longer than the %3 bytes a file name can have.",
                                {utf8ToWide(named), std::to_wstring(bytes), std::to_wstring(why.limit)});
    }
    case Kind::Owner:
        return formatSystemText("%1 belongs to another user, and the folder %2 lets only the owner of a file replace it.",
                                {file, utf8ToWide(why.target)});
    case Kind::Read:
    case Kind::None: break;
    }
    return why.error ? formatSystemText("%1 cannot be read: %2", {file, reason}) : formatSystemText("%1 cannot be read.", {file});
}

} // namespace platform
