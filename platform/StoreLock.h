#pragma once
// One writer of a store at a time: threads, processes and every copy of the
// programs take turns on an advisory lock (flock) of a lock file beside the
// store, ".<name>.lock" in the folder the walk to the store ended in, held
// across the read, the change and the rename. Turns are taken in line: a
// writer first takes the lock of ".<name>.queue", waits for the lock file
// holding it and lets it go once it has that, so only one writer at a time
// waits for the lock file and a holder that comes back for another turn
// waits behind it, however busy the machine. Both files are made there on
// that folder's descriptor (never by the folder's path again), are never
// followed when a link stands at their name, are readable by every user and
// writable by every user who may write its folder (an all-users store's
// writers are many users; a file system that locks only descriptors open for
// writing, NFS, gets one of those) and are removed by the writer that holds
// them when it is done with them. A writer that waits sleeps in the lock
// itself and has it the moment its holder lets go; a lock held longer than
// the wait (another program's, or a lock file another user keeps locked)
// ends in a Busy failure, never in a wait without end. A lock file this user
// cannot take (a pipe at its name, another user's that this one may not
// open, a file system that refuses the lock) is said, naming it: a store is
// never written without its lock.
//
// The look before the rename stays for programs that take no lock: when the
// store changed since it was read, the change is made again from what is there.

#include "platform/StorePath.h"

#include <cstddef>
#include <functional>
#include <string>

namespace platform {

class StoreLock {
public:
    // Walks to the store as its writer does (findStorePlace) and takes its lock.
    explicit StoreLock(const std::string& path);
    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    // The lock is held.
    bool ok() const { return held_; }
    // Why it is not: the walk's failure, the folder that refused a new lock
    // file (Write), the lock file that cannot be taken (Lock) or Busy, each
    // with the lock file in target.
    const FileError& failure() const { return failure_; }
    // Whether the walk reached the store's folder; place() is then valid.
    bool walked() const { return walked_; }
    StorePlace& place() { return place_; }

    // Tests: how long a writer waits for the lock; negative for the usual wait.
    static void SetWaitForTests(int milliseconds);
    // Called about every 50 ms while a writer on the thread that set it (the
    // windows' thread) waits for a lock another holds: the program's windows
    // repaint meanwhile. A store write started from inside the pump fails at
    // once as Busy. Null for none.
    static void SetWaitPump(std::function<void()> pump);
    // Tests: a stand-in for flock (a file system's refusals); null for the system's.
    static void SetLockCallForTests(int (*lock)(int fd, int operation));

private:
    StorePlace place_;
    FileError failure_;
    std::string name_; // the lock file's name in the folder
    UniqueFd lock_; // the lock file, locked, while held
    int live_ = -1;
    bool walked_ = false;
    bool held_ = false;
};

// Whether the lock files of the store at place, where they are there, are ones
// its writers can take: a regular file this user may open. False with the reason
// (Lock, the lock file in target), as a writer would be refused.
bool lockFileUsable(const StorePlace& place, FileError* why = nullptr);

// One user action's store writes (a wizard's Finish, a dialog's OK, a
// close), on the thread that opens it: a busy store is waited for once in
// it; once a lock was not had, every later lock of the action is had only
// where it is free at once, and fails at once as Busy where it is held.
// Actions nest; the outermost one counts.
class StoreAction {
public:
    StoreAction();
    ~StoreAction();
    StoreAction(const StoreAction&) = delete;
    StoreAction& operator=(const StoreAction&) = delete;
    // A lock of this action was not had: its later locks do not wait.
    static bool BusySeen();
};

// The largest store its readers take and its writers make: kMaxTextFileBytes.
// A store beyond it is refused, and a change that would pass it is not written.
std::size_t maxStoreBytes();
// Tests: a smaller bound, so that a store of kilobytes shows what one of
// megabytes shows; 0 puts the usual bound back.
void SetMaxStoreBytesForTests(std::size_t bytes);

// A store's bytes as they are at its place now (the entry of the place is
// brought up to date): exists false for nothing at the name; why set for
// something there that cannot be read.
struct StoreBytes {
    bool exists = false;
    std::string bytes;
    FileError why;
    bool operator==(const StoreBytes& o) const
    {
        return exists == o.exists && bytes == o.bytes && why.kind == o.why.kind && why.error == o.why.error;
    }
};
StoreBytes readStoreAt(StorePlace& place, std::size_t maxBytes);

// What a change makes of a store: nothing to write (the result is then the
// change's own, why telling a false one), or the new bytes.
struct StoreChange {
    bool write = false;
    bool result = true;
    std::string bytes;
    FileError why;
};

// Changes a store under its lock: reads it, lets change make the new bytes,
// writes them beside it and renames them over it, once more from what is
// there when another program changed it meanwhile. A change that writes
// nothing, or writes the bytes the store holds, writes nothing and is judged
// on the store as it is before its lock is asked for: it neither waits for a
// held lock nor holds one. makeFolder: the store's folder, made when it is
// missing and the change writes. False with the reason when the change was
// not made.
bool changeStore(const std::string& path, const std::function<StoreChange(const StoreBytes& found)>& change,
                 FileError* why, std::size_t maxBytes, const std::string& makeFolder = {});

} // namespace platform
