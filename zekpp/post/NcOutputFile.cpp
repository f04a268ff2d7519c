#include "zekpp/post/NcOutputFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zekpp {

namespace {

// The program goes to the disk in blocks of this size.
constexpr std::size_t kBufferSize = 1 << 20;

// Mode of the finished program: that of the program it replaces, else the
// usual mode of a new file under the process's umask.
mode_t FinalMode(const std::string& target)
{
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        return st.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

NcOutputFile::~NcOutputFile()
{
    Discard();
}

bool NcOutputFile::Open(const std::string& target)
{
    Discard();
    m_target = target;
    m_failed = false;
    m_error = 0;
    if (target.empty() || target.back() == '/') {
        m_error = EISDIR;
        return false;
    }
    // A device or a named pipe in the program's place is not replaced by a file.
    struct stat present {};
    if (::lstat(target.c_str(), &present) == 0 && !S_ISREG(present.st_mode) && !S_ISLNK(present.st_mode)
        && !S_ISDIR(present.st_mode)) {
        m_error = EOPNOTSUPP;
        return false;
    }
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    std::vector<char> pattern;
    const std::string text = folder + "." + name + ".XXXXXX";
    pattern.assign(text.begin(), text.end());
    pattern.push_back('\0');
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        m_error = errno;
        return false;
    }
    m_temporary.assign(pattern.data());
    ::fchmod(fd, FinalMode(target));
    m_file = ::fdopen(fd, "wb");
    if (m_file == nullptr) {
        m_error = errno;
        ::close(fd);
        ::unlink(m_temporary.c_str());
        m_temporary.clear();
        return false;
    }
    std::setvbuf(m_file, nullptr, _IONBF, 0);
    m_buffer.resize(kBufferSize);
    m_used = 0;
    return true;
}

bool NcOutputFile::Write(std::string_view text)
{
    if (m_file == nullptr || m_failed)
        return false;
    while (!text.empty()) {
        // Each character takes at most two bytes (a line end becomes CR LF).
        if (m_buffer.size() - m_used < 2 && !Flush())
            return false;
        const std::size_t take = std::min(text.size(), (m_buffer.size() - m_used) / 2);
        char* out = m_buffer.data() + m_used;
        for (const char c : text.substr(0, take)) {
            if (c == '\n')
                *out++ = '\r';
            *out++ = c;
        }
        m_used = static_cast<std::size_t>(out - m_buffer.data());
        text.remove_prefix(take);
    }
    return true;
}

bool NcOutputFile::Flush()
{
    if (m_used > 0 && std::fwrite(m_buffer.data(), 1, m_used, m_file) != m_used) {
        if (!m_failed)
            m_error = errno;
        m_failed = true;
    }
    m_used = 0;
    return !m_failed;
}

bool NcOutputFile::Commit()
{
    if (m_file == nullptr)
        return false;
    errno = 0;
    bool ok = Flush() && std::fflush(m_file) == 0 && std::ferror(m_file) == 0;
    if (!ok && m_error == 0)
        m_error = errno;
    if (std::fclose(m_file) != 0 && ok) {
        m_error = errno;
        ok = false;
    }
    m_file = nullptr;
    if (ok && std::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        m_error = errno;
        ok = false;
    }
    if (!ok)
        ::unlink(m_temporary.c_str());
    m_temporary.clear();
    return ok;
}

void NcOutputFile::Discard()
{
    m_buffer.clear();
    m_used = 0;
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    if (!m_temporary.empty()) {
        ::unlink(m_temporary.c_str());
        m_temporary.clear();
    }
}

} // namespace zekpp
