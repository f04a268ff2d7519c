/*
 * Collects NC text in a one-megabyte buffer, turning each line feed into CR LF on the way, and
 * hands each full buffer to a platform::ReplacingFile opened for the target. Calls go Open, then
 * any number of Write, then Commit or Discard; Open also discards any file still open. The first
 * failure's error is kept, and every Write after it returns false.
 */
#include "zekpp/post/NcOutputFile.h"

#include <algorithm>
#include <cerrno>
#include <vector>

namespace zekpp {

namespace {

// The program goes to the disk in blocks of this size.
constexpr std::size_t kBufferSize = 1 << 20;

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
    // An empty path, or one ending in a slash, names no file, so it is refused with EISDIR before
    // any file is made.
    if (target.empty() || target.back() == '/') {
        m_error = EISDIR;
        return false;
    }
    auto file = std::make_unique<platform::ReplacingFile>(target);
    if (!file->ok()) {
        m_error = file->error();
        return false;
    }
    m_file = std::move(file);
    m_buffer.resize(kBufferSize);
    m_used = 0;
    return true;
}

bool NcOutputFile::Write(std::string_view text)
{
    // A Write before Open, after Commit or after a failed flush buffers nothing.
    if (m_file == nullptr || m_failed)
        return false;
    while (!text.empty()) {
        // Each character takes at most two bytes (a line end becomes CR LF).
        if (m_buffer.size() - m_used < 2 && !Flush())
            return false;
        // Halving the free space leaves room for the worst case, where every character is a line
        // feed; for example, 5 free bytes take 2 characters.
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
    if (m_used > 0 && !m_file->write(std::string_view(m_buffer.data(), m_used))) {
        // Only the first failure's reason is kept.
        if (!m_failed)
            m_error = m_file->error();
        m_failed = true;
    }
    // The buffer is emptied even when the write failed, so that text is dropped.
    m_used = 0;
    return !m_failed;
}

bool NcOutputFile::Commit()
{
    if (m_file == nullptr)
        return false;
    bool ok = Flush();
    if (ok && !m_file->commit()) {
        m_error = m_file->error();
        ok = false;
    }
    m_file.reset(); // a file that was not put in place goes
    return ok;
}

void NcOutputFile::Discard()
{
    // Open sizes the buffer again, so clearing it here leaves no stale text for the next file.
    m_buffer.clear();
    m_used = 0;
    m_file.reset();
}

} // namespace zekpp
