#pragma once
// Writes the undo snapshots into their files and deletes old ones on a thread
// of its own, in the order they were asked for, so that no change waits for
// the disk. A snapshot comes whole (bytes already in memory) or in pieces as
// the document is stored; what failed is told by Finish, which the document
// calls before it reads a snapshot, empties the folder or saves.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace platform {
class ReplacingFile;
}

class UndoWriter {
public:
    struct Failure {
        bool deleting = false; // a delete refused (access denied), else a write that failed
        int serial = 0;        // the snapshot's number
        std::string path;      // UTF-8
    };

    UndoWriter();
    // Waits until everything asked for is done.
    ~UndoWriter();
    UndoWriter(const UndoWriter&) = delete;
    UndoWriter& operator=(const UndoWriter&) = delete;

    // The bytes into the file, which a complete file replaces only once written.
    void Write(int serial, std::string path, std::shared_ptr<const std::vector<uint8_t>> bytes);
    // The same in pieces: Begin, the pieces in order (a piece waits while
    // too many wait in memory), then End, or Abandon to leave the file as it was.
    void Begin(int serial, std::string path);
    void Append(std::vector<uint8_t> piece);
    void End();
    void Abandon();
    // The file deleted; one already gone is no failure, and one whose
    // latest write failed is left alone: it was never written.
    void Delete(int serial, std::string path);
    // Waits until everything asked for is done; what failed since the last call.
    std::vector<Failure> Finish();
    // The writes found failed so far, without waiting; the refused deletes stay for Finish.
    std::vector<Failure> TakeWriteFailures();

private:
    enum class Step { Write, Begin, Piece, End, Abandon, Delete };
    struct Job {
        Step step = Step::Write;
        int serial = 0;
        std::string path;
        std::shared_ptr<const std::vector<uint8_t>> bytes;
        std::vector<uint8_t> piece;
    };
    // The bytes of pieces that may wait in memory.
    static constexpr size_t kMaxWaiting = 32u << 20;

    void Push(Job job);
    void Run();
    void Do(Job& job);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<Job> m_jobs;
    size_t m_waiting = 0; // bytes of the pieces queued
    bool m_busy = false;
    bool m_stop = false;
    std::vector<Failure> m_failures;
    std::thread m_thread;
    // The worker's file in pieces.
    std::unique_ptr<platform::ReplacingFile> m_file;
    Failure m_fileFailure;
    bool m_fileFailed = false;
    // The snapshots whose latest write failed (the worker's alone).
    std::set<int> m_unwritten;
};
