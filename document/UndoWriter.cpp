#include "document/UndoWriter.h"

#include "platform/Archive.h"

#include <cerrno>
#include <unistd.h>
#include <utility>

UndoWriter::~UndoWriter()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void UndoWriter::Start()
{
    if (!m_thread.joinable())
        m_thread = std::thread([this] { Run(); });
}

void UndoWriter::Write(int serial, std::string path, std::shared_ptr<std::vector<uint8_t>> bytes)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_back(Job{serial, std::move(path), std::move(bytes)});
        ++m_writes;
        Start();
    }
    m_wake.notify_all();
}

void UndoWriter::Delete(int serial, std::string path)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_back(Job{serial, std::move(path), nullptr});
        Start();
    }
    m_wake.notify_all();
}

std::vector<uint8_t> UndoWriter::TakeSpare()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::exchange(m_spare, {});
}

std::vector<UndoWriter::Failure> UndoWriter::Finish()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [this] { return m_jobs.empty() && !m_busy; });
    return std::exchange(m_failures, {});
}

void UndoWriter::WaitForWritesBelow(size_t count)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [this, count] { return m_writes < count; });
}

void UndoWriter::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
        if (m_jobs.empty())
            return; // stopped with nothing left to do
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        m_busy = true;
        lock.unlock();
        const bool deleting = !job.bytes;
        Failure failure{deleting, job.serial, job.path};
        bool failed = false;
        if (job.bytes) {
            // Scratch files: they need not be on the disk before they are used.
            try {
                platform::Archive::writeFile(job.path, *job.bytes, false);
            } catch (const std::exception&) {
                failed = true;
            }
        } else if (::unlink(job.path.c_str()) != 0 && (errno == EACCES || errno == EPERM)) {
            failed = true; // other errors, a file already gone among them, pass silently
        }
        lock.lock();
        if (job.bytes && job.bytes.use_count() == 1)
            m_spare = std::move(*job.bytes);
        job.bytes.reset();
        if (failed)
            m_failures.push_back(std::move(failure));
        if (!deleting)
            --m_writes;
        m_busy = false;
        m_done.notify_all();
    }
}
