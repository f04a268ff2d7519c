#pragma once
// Writes the undo snapshots into their files and deletes old ones on a thread
// of its own, in the order they were asked for, so that no change waits for
// the disk. What failed is told by Finish, which the document calls before it
// reads a snapshot, empties the folder or saves.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class UndoWriter {
public:
    struct Failure {
        bool deleting = false; // a delete refused (access denied), else a write that failed
        int serial = 0;        // the snapshot's number
        std::string path;      // UTF-8
    };

    UndoWriter() = default;
    // Waits until everything asked for is done.
    ~UndoWriter();
    UndoWriter(const UndoWriter&) = delete;
    UndoWriter& operator=(const UndoWriter&) = delete;

    // The bytes into the file, which a complete file replaces only once written.
    void Write(int serial, std::string path, std::shared_ptr<std::vector<uint8_t>> bytes);
    // The memory of a snapshot written, for the next one (empty when none is free).
    std::vector<uint8_t> TakeSpare();
    // The file deleted; one already gone is no failure.
    void Delete(int serial, std::string path);
    // Waits until everything asked for is done; what failed since the last call.
    std::vector<Failure> Finish();
    // Waits until fewer than that many writes wait (their bytes are held in memory).
    void WaitForWritesBelow(size_t count);

private:
    struct Job {
        int serial = 0;
        std::string path;
        std::shared_ptr<std::vector<uint8_t>> bytes; // null: delete
    };
    void Run();
    void Start();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<Job> m_jobs;
    size_t m_writes = 0; // writes queued or under way
    bool m_busy = false;
    bool m_stop = false;
    std::vector<Failure> m_failures;
    std::vector<uint8_t> m_spare;
    std::thread m_thread;
};
