#include "update/Downloader.h"

#include "update/Crc32.h"
#include "update/ProgressWindow.h"
#include "update/UpdateLog.h"
#include "update/UpdateTexts.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace update {

namespace {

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

// The temporary file beside the target; removed unless released.
class PartFile {
public:
    explicit PartFile(const std::string& target)
    {
        std::string pattern = FolderOf(target) + "/." + NameOf(target) + ".part-XXXXXX";
        fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd_ < 0)
            throw FileError("cannot create a file beside " + target + ": " + std::strerror(errno));
        path_ = pattern;
    }
    ~PartFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (!path_.empty())
            ::unlink(path_.c_str());
    }
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    bool Write(const char* data, std::size_t size)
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

    // Closes the file with the mode the target has (or the given one for a new target).
    void Finish(const std::string& target, mode_t newMode)
    {
        struct stat old {};
        const mode_t mode = ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : newMode;
        const bool ok = ::fchmod(fd_, mode) == 0 && ::fsync(fd_) == 0;
        const bool closed = ::close(fd_) == 0;
        fd_ = -1;
        if (!ok || !closed)
            throw FileError("cannot write " + path_);
    }

    void RenameOver(const std::string& target)
    {
        if (::rename(path_.c_str(), target.c_str()) != 0)
            throw FileError("cannot replace " + target + ": " + std::strerror(errno));
        path_.clear();
    }

    const std::string& Path() const { return path_; }

private:
    int fd_ = -1;
    std::string path_;
};

} // namespace

DownloadStatus DownloadFile(HttpClient& client, const std::string& url, const std::string& target,
                            ProgressWindow* window, const UpdateLog& log, const DownloadOptions& options)
{
    PartFile part(target);
    const std::string shownName = NameOf(target);
    long long received = 0;
    bool writeFailed = false;

    const HttpClient::BlockSink sink = [&](const char* data, std::size_t size) {
        if (!part.Write(data, size)) {
            writeFailed = true;
            return false;
        }
        received += static_cast<long long>(size);
        if (window)
            window->SetCurrentFile(shownName + " " + std::to_string(received) + LocalizeText(" byte..."));
        return true;
    };
    const HttpClient::KeepGoing keepGoing = [window] {
        if (!window)
            return true;
        window->ProcessMessages();
        return !window->Cancelled();
    };

    const HttpResult result = client.Get(url, sink, keepGoing);
    if (writeFailed)
        throw FileError("cannot write " + part.Path());

    switch (result.outcome) {
    case HttpResult::Outcome::CannotOpen:
        log.WriteLog(LocalizeText("Fel vid Open URL"));
        return DownloadStatus::CannotOpen;
    case HttpResult::Outcome::Cancelled:
        return DownloadStatus::Cancelled;
    case HttpResult::Outcome::SinkFailed:
        throw FileError("cannot write " + part.Path());
    case HttpResult::Outcome::Interrupted:
        log.WriteLog(LocalizeText("Fel vid Open URL") + " (" + result.error + ")");
        return DownloadStatus::Interrupted;
    case HttpResult::Outcome::Complete:
        break;
    }
    if (result.status < 200 || result.status > 299) {
        log.WriteLog(LocalizeText("Fel vid Open URL") + " (HTTP " + std::to_string(result.status) + ")");
        return DownloadStatus::HttpError;
    }
    part.Finish(target, options.executable ? 0755 : 0644);
    if (options.expectedCrc && SignedCrc(FileCrc32(part.Path())) != *options.expectedCrc)
        return DownloadStatus::CrcMismatch;
    part.RenameOver(target);
    if (window)
        window->SetCurrentFile(shownName + LocalizeText(" ...Klar!"));
    return DownloadStatus::Ok;
}

void FetchAndDiscard(HttpClient& client, const std::string& url)
{
    try {
        client.Get(url, [](const char*, std::size_t) { return true; }, {});
    } catch (...) {
        // The report is a courtesy to the server; nothing depends on it.
    }
}

} // namespace update
