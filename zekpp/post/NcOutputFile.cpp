#include "zekpp/post/NcOutputFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zekpp {

namespace {

constexpr std::size_t kBufferSize = 1 << 16;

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
    std::setvbuf(m_file, nullptr, _IOFBF, kBufferSize);
    return true;
}

bool NcOutputFile::Write(std::string_view text)
{
    if (m_file == nullptr || m_failed)
        return false;
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n')
            continue;
        if (i > from && std::fwrite(text.data() + from, 1, i - from, m_file) != i - from)
            m_failed = true;
        if (std::fwrite("\r\n", 1, 2, m_file) != 2)
            m_failed = true;
        from = i + 1;
    }
    if (from < text.size() && std::fwrite(text.data() + from, 1, text.size() - from, m_file) != text.size() - from)
        m_failed = true;
    return !m_failed;
}

bool NcOutputFile::Commit()
{
    if (m_file == nullptr)
        return false;
    bool ok = !m_failed && std::fflush(m_file) == 0 && std::ferror(m_file) == 0;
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
