#include "zekpp/post/NcOutputFile.h"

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
    if (target.empty() || target.back() == '/')
        return false;
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    std::vector<char> pattern;
    const std::string text = folder + "." + name + ".XXXXXX";
    pattern.assign(text.begin(), text.end());
    pattern.push_back('\0');
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return false;
    m_temporary.assign(pattern.data());
    ::fchmod(fd, FinalMode(target));
    m_file = ::fdopen(fd, "wb");
    if (m_file == nullptr) {
        ::close(fd);
        ::unlink(m_temporary.c_str());
        m_temporary.clear();
        return false;
    }
    std::setvbuf(m_file, nullptr, _IONBF, 0);
    m_buffer.clear();
    m_buffer.reserve(kBufferSize);
    return true;
}

bool NcOutputFile::Write(std::string_view text)
{
    if (m_file == nullptr || m_failed)
        return false;
    while (!text.empty()) {
        // The text up to its next line end, then CR LF for the line end.
        const std::size_t lineEnd = text.find('\n');
        const std::size_t piece = lineEnd == std::string_view::npos ? text.size() : lineEnd;
        if (m_buffer.size() + piece + 2 > kBufferSize && !Flush())
            return false;
        m_buffer.insert(m_buffer.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(piece));
        if (lineEnd == std::string_view::npos)
            break;
        m_buffer.push_back('\r');
        m_buffer.push_back('\n');
        text.remove_prefix(piece + 1);
    }
    return !m_failed;
}

bool NcOutputFile::Flush()
{
    if (!m_buffer.empty() && std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file) != m_buffer.size())
        m_failed = true;
    m_buffer.clear();
    return !m_failed;
}

bool NcOutputFile::Commit()
{
    if (m_file == nullptr)
        return false;
    bool ok = Flush() && std::fflush(m_file) == 0 && std::ferror(m_file) == 0;
    if (std::fclose(m_file) != 0)
        ok = false;
    m_file = nullptr;
    if (ok && std::rename(m_temporary.c_str(), m_target.c_str()) != 0)
        ok = false;
    if (!ok)
        ::unlink(m_temporary.c_str());
    m_temporary.clear();
    return ok;
}

void NcOutputFile::Discard()
{
    m_buffer.clear();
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
