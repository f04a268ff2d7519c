/*
 * Makes a temporary file with a unique name beside a target, writes to it, and puts it in the
 * target's place in one rename. The constructor creates the file with O_EXCL through a handle on
 * the target's folder and registers it with the platform's list of files removed on a signal. The
 * calls go Write as often as needed, then Finish, which sets the mode, syncs and closes, then
 * RenameOver. The destructor unlinks the file unless RenameOver has cleared path_. IsPartFileName
 * and SweepPartFiles recognise and remove stale files of this form, and ReplaceByCopy uses the
 * class to copy a local file over a target.
 */
#include "update/PartFile.h"

#include "update/Crc32.h"
#include "platform/FileRead.h"
#include "platform/ReplacingFile.h"
#include "platform/SideFileName.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace update {

namespace {

constexpr const char* kPartInfix = ".part-";
constexpr std::size_t kRandomLength = 6;

// "a/b" gives "a", "/b" gives "/", and a bare name gives ".".
std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Six characters drawn from the 62 letters and digits.
std::string RandomCharacters()
{
    static const char kCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::string text;
    for (std::size_t i = 0; i < kRandomLength; ++i)
        text += kCharacters[random() % (sizeof kCharacters - 1)];
    return text;
}

} // namespace

PartFile::PartFile(const std::string& target) : target_(target)
{
    const std::string folder = FolderOf(target);
    folder_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    // When the folder opened, EEXIST is only a placeholder; it is what the message reports if all
    // 16 names collide.
    int error = folder_ < 0 ? errno : EEXIST;
    const std::string prefix =
        folder_ < 0 ? std::string() : platform::sideFileName(NameOf(target), kPartInfix, kRandomLength, platform::fileNameLimit(folder_));
    // Only a name collision (EEXIST) leads to another try, with fresh random characters; any other
    // error ends the loop at once.
    for (int attempt = 0; folder_ >= 0 && attempt < 16 && fd_ < 0; ++attempt) {
        const std::string name = prefix + RandomCharacters();
        // On the list of files a signal that ends the run removes before it is made.
        live_ = platform::rememberLiveFile(folder_, name);
        // O_EXCL together with O_NOFOLLOW never opens an existing file or a symlink at this name;
        // mode 0600 holds until Finish.
        fd_ = ::openat(folder_, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ >= 0) {
            path_ = folder + "/" + name;
            break;
        }
        error = errno;
        // Frees the slot taken for a name that was not created.
        platform::forgetLiveFile(std::exchange(live_, -1));
        if (error != EEXIST)
            break;
    }
    // A throwing constructor runs no destructor, so the folder handle is closed here.
    if (fd_ < 0) {
        if (folder_ >= 0)
            ::close(folder_);
        throw FileError("cannot create a file beside " + target + ": " + std::strerror(error));
    }
}

PartFile::~PartFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    // A non-empty path_ means the file was never renamed, so the name still belongs to it.
    if (!path_.empty())
        ::unlink(path_.c_str());
    platform::forgetLiveFile(live_);
    ::close(folder_);
}

// Loops over partial writes and retries on EINTR; on any other error it returns false with part of
// the data already written.
bool PartFile::Write(const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t done = ::write(fd_, data, size);
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

void PartFile::Finish(mode_t newMode, mode_t addBits)
{
    struct stat old {};
    // Uses the existing target's permission bits, or newMode when stat fails, always ORed with
    // addBits: a target at 0644 with addBits 0111 gives 0755.
    const mode_t mode = (::stat(target_.c_str(), &old) == 0 ? (old.st_mode & 07777) : newMode) | addBits;
    // fsync runs before close so the data is on disk before the rename makes it the target.
    const bool ok = ::fchmod(fd_, mode) == 0 && ::fsync(fd_) == 0;
    const bool closed = ::close(fd_) == 0;
    // Cleared even on failure, so the destructor never closes the descriptor twice.
    fd_ = -1;
    if (!ok || !closed)
        throw FileError("cannot write " + path_);
}

void PartFile::RenameOver()
{
    if (::rename(path_.c_str(), target_.c_str()) != 0)
        throw FileError("cannot replace " + target_ + ": " + std::strerror(errno));
    // After the rename the name is the target's, so the destructor must not unlink it and its
    // signal slot is freed.
    path_.clear();
    platform::forgetLiveFile(std::exchange(live_, -1));
}

bool IsPartFileName(const std::string& name)
{
    const auto infix = name.rfind(kPartInfix);
    // The name must start with '.', have its last ".part-" at index 2 or later, and end exactly
    // six characters after it: ".a.part-Ab3xY9" has 14 characters, with the infix at 2, and 2 + 6
    // + 6 = 14.
    return name.size() > 1 && name[0] == '.' && infix != std::string::npos && infix > 1 &&
           name.size() == infix + std::strlen(kPartInfix) + kRandomLength;
}

void SweepPartFiles(const std::string& folder)
{
    namespace fs = std::filesystem;
    // A download in progress writes at least every half minute, and a copy waits at most a
    // minute for its signature; a file untouched for longer belongs to no running updater.
    const auto cutoff = fs::file_time_type::clock::now() - std::chrono::minutes(5);
    std::error_code error;
    std::vector<fs::path> leftovers;
    // Any error ends the walk silently. Matches are only collected here and removed afterwards, so
    // removing files does not disturb the iterator.
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->is_regular_file(error) && !it->is_symlink(error) && IsPartFileName(it->path().filename().string()) &&
            it->last_write_time(error) < cutoff)
            leftovers.push_back(it->path());
    }
    for (const fs::path& path : leftovers)
        fs::remove(path, error);
}

bool ReplaceByCopy(const std::string& from, const std::string& target)
{
    try {
        PartFile part(target);
        // On failure the PartFile destructor removes the empty temporary file.
        const int in = platform::openRegularFile(from);
        if (in < 0)
            return false;
        char buffer[65536];
        bool ok = true;
        for (;;) {
            const ssize_t n = ::read(in, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            // Zero means end of file and ends the copy as a success; a negative count other than
            // EINTR ends it as a failure.
            if (n <= 0) {
                ok = n == 0;
                break;
            }
            if (!part.Write(buffer, static_cast<std::size_t>(n))) {
                ok = false;
                break;
            }
        }
        struct stat st {};
        // The source's permission bits, or 0644 when fstat fails.
        const mode_t mode = ::fstat(in, &st) == 0 ? (st.st_mode & 07777) : 0644;
        ::close(in);
        if (!ok)
            return false;
        // Finish prefers the mode of an existing target, so the chmod below sets the source's mode
        // afterwards.
        part.Finish(mode);
        // The copy takes the source's mode, not the mode of the file it replaces.
        if (::chmod(part.Path().c_str(), mode) != 0)
            return false;
        part.RenameOver();
        return true;
    } catch (const FileError&) {
        return false;
    }
}

} // namespace update
