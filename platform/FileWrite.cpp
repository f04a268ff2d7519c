#include "platform/FileWrite.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

std::FILE* openFileForWriting(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return file;
}

std::FILE* ReplacingStream::open(const std::string& target)
{
    discard();
    target_ = target;
    struct stat st {};
    const bool present = ::lstat(target.c_str(), &st) == 0;
    if (present && S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return nullptr;
    }
    if (present && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
        return openFileForWriting(target);
    mode_t mode = 0;
    if (present && S_ISREG(st.st_mode)) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    const std::string text = folder + "." + name + ".XXXXXX";
    std::vector<char> pattern(text.begin(), text.end());
    pattern.push_back('\0');
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    ::fchmod(fd, mode);
    std::FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        const int error = errno;
        ::close(fd);
        ::unlink(pattern.data());
        errno = error;
        return nullptr;
    }
    temporary_.assign(pattern.data());
    return file;
}

bool ReplacingStream::putInPlace()
{
    if (temporary_.empty())
        return true;
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        discard();
        return false;
    }
    temporary_.clear();
    return true;
}

void ReplacingStream::discard()
{
    if (temporary_.empty())
        return;
    const int error = errno;
    ::unlink(temporary_.c_str());
    temporary_.clear();
    errno = error;
}

} // namespace platform
