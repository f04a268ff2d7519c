#pragma once
// A folder that belongs to one running copy of a program: made with a name of
// its own under a shared parent folder and held by a lock for as long as the
// object lives. Two copies side by side never share one; a signal that ends
// the owner takes its folder along (removeWriteFilesOnSignals), and a folder
// whose owner no longer runs (crashed, killed) is removed the next time a
// folder is made under the same parent or RemoveAbandoned is called. The lock is a flock on the folder itself:
// the system releases it when the owner goes, however it goes.

#include <memory>
#include <string>

namespace platform {

class OwnedFolder {
public:
    // Removes the abandoned folders under parent (made when missing, mode
    // 0700), then makes a new folder there and locks it. Null on failure,
    // with the path that failed and the system's reason in *why.
    static std::unique_ptr<OwnedFolder> Create(const std::string& parent, std::string* why = nullptr);
    // Removes every folder and file under parent that no running owner holds;
    // a folder only when it is this user's, and a link is removed, never followed.
    static void RemoveAbandoned(const std::string& parent);
    // Tests: called with each folder Create has just made, before it opens
    // it (where another copy's cleanup may take it); null for none.
    static void SetAfterMakeForTests(void (*hook)(const std::string& path));

    // Releases the lock; the folder stays until it is removed.
    ~OwnedFolder();
    OwnedFolder(const OwnedFolder&) = delete;
    OwnedFolder& operator=(const OwnedFolder&) = delete;

    // UTF-8, no trailing '/'.
    const std::string& Path() const { return m_path; }
    // False once the folder made has been removed or replaced by someone else.
    bool Intact() const;
    // Deletes everything in the folder; false when something stays, with
    // the first path that stays and the system's reason in *why.
    bool Empty(std::string* why = nullptr) const;
    // Deletes the folder with everything in it.
    void Remove() const;

private:
    OwnedFolder(std::string path, int fd) : m_path(std::move(path)), m_fd(fd) {}
    std::string m_path;
    int m_fd = -1; // the folder, opened and locked
    int m_parentFd = -1; // the folder it is in, for its removal on a signal
    int m_live = -1;     // its slot among what a signal removes
};

} // namespace platform
