#include "document/UndoWriter.h"

#include "platform/Archive.h"
#include "platform/ReplacingFile.h"

#include <cerrno>
#include <string_view>
#include <unistd.h>
#include <utility>

UndoWriter::UndoWriter() = default;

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

void UndoWriter::Push(Job job)
{
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (job.step == Step::Piece) {
            // Written pieces make room: a store faster than the disk waits here.
            m_done.wait(lock, [this] { return m_waiting < kMaxWaiting; });
            m_waiting += job.piece.size();
        }
        m_jobs.push_back(std::move(job));
        if (!m_thread.joinable())
            m_thread = std::thread([this] { Run(); });
    }
    m_wake.notify_all();
}

void UndoWriter::Write(int serial, std::string path, std::shared_ptr<const std::vector<uint8_t>> bytes)
{
    Push(Job{Step::Write, serial, std::move(path), std::move(bytes), {}});
}

void UndoWriter::Begin(int serial, std::string path) { Push(Job{Step::Begin, serial, std::move(path), nullptr, {}}); }

void UndoWriter::Append(std::vector<uint8_t> piece) { Push(Job{Step::Piece, 0, {}, nullptr, std::move(piece)}); }

void UndoWriter::End() { Push(Job{Step::End, 0, {}, nullptr, {}}); }

void UndoWriter::Abandon() { Push(Job{Step::Abandon, 0, {}, nullptr, {}}); }

void UndoWriter::Delete(int serial, std::string path) { Push(Job{Step::Delete, serial, std::move(path), nullptr, {}}); }

std::vector<UndoWriter::Failure> UndoWriter::Finish()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [this] { return m_jobs.empty() && !m_busy; });
    return std::exchange(m_failures, {});
}

std::vector<UndoWriter::Failure> UndoWriter::TakeWriteFailures()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<Failure> writes;
    std::erase_if(m_failures, [&writes](Failure& failure) {
        if (failure.deleting)
            return false;
        writes.push_back(std::move(failure));
        return true;
    });
    return writes;
}

// Runs on the worker thread, without the lock.
void UndoWriter::Do(Job& job)
{
    auto failed = [this](const Job& j, bool deleting) {
        if (!deleting)
            m_unwritten.insert(j.serial);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_failures.push_back(Failure{deleting, j.serial, j.path});
    };
    switch (job.step) {
    case Step::Write:
        m_unwritten.erase(job.serial);
        // Scratch files: they need not be on the disk before they are used.
        try {
            platform::Archive::writeFile(job.path, *job.bytes, false);
        } catch (const std::exception&) {
            failed(job, false);
        }
        break;
    case Step::Begin:
        m_unwritten.erase(job.serial);
        m_fileFailure = Failure{false, job.serial, job.path};
        // Nothing may leave the thread: a file that cannot even be begun fails at End.
        try {
            m_file = std::make_unique<platform::ReplacingFile>(job.path);
            m_fileFailed = !m_file->ok();
        } catch (const std::exception&) {
            m_file.reset();
            m_fileFailed = true;
        }
        break;
    case Step::Piece:
        if (m_file && !m_fileFailed)
            m_fileFailed = !m_file->write(
                std::string_view(reinterpret_cast<const char*>(job.piece.data()), job.piece.size()));
        break;
    case Step::End:
        if (m_fileFailed || (m_file && !m_file->commit(false))) {
            m_unwritten.insert(m_fileFailure.serial);
            std::lock_guard<std::mutex> lock(m_mutex);
            m_failures.push_back(m_fileFailure);
        }
        m_file.reset();
        break;
    case Step::Abandon:
        m_file.reset(); // the temporary file goes, the snapshot's file stays as it was
        break;
    case Step::Delete:
        // A snapshot that was never written is not there to delete: what
        // stands at its name is none of it.
        if (m_unwritten.erase(job.serial) > 0)
            break;
        // Other errors, a file already gone among them, pass silently.
        if (::unlink(job.path.c_str()) != 0 && (errno == EACCES || errno == EPERM))
            failed(job, true);
        break;
    }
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
        Do(job);
        const size_t piece = job.piece.size();
        job = Job{}; // the bytes go as soon as they are written
        lock.lock();
        m_waiting -= piece;
        m_busy = false;
        m_done.notify_all();
    }
}
