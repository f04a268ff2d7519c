/*
 * Fetches an address over an HttpClient into either a PartFile or a memory string. Transfer is the
 * shared core. It wraps the caller's store callback in a block sink that enforces the size limit
 * and records why it stopped, then turns the client's HttpResult into a DownloadStatus and logs
 * the failures. DownloadFile writes into a PartFile, finishes it, checks the CRC and the accept
 * callback, and only then renames it over the target; every earlier return leaves the PartFile
 * destructor to remove the temporary file. FetchAnswer collects a short answer in memory, while
 * FetchAndDiscard bypasses Transfer altogether.
 */
#include "update/Downloader.h"

#include "update/Crc32.h"
#include "update/PartFile.h"
#include "update/ProgressWindow.h"
#include "update/UpdateLog.h"
#include "update/UpdateTexts.h"

namespace update {

namespace {

// The text after the last '/', or the whole path when there is none: "dir/a.exe" gives "a.exe".
std::string NameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Without a window nothing ever cancels. With one, each call first lets pending messages run, so a
// Cancel click is seen by the same call that reads the flag.
HttpClient::KeepGoing WindowKeepGoing(ProgressWindow* window)
{
    return [window] {
        if (!window)
            return true;
        window->ProcessMessages();
        return !window->Cancelled();
    };
}

// One request whose blocks go to the store; the status of the transfer, with the size limit.
// Throws FileError when the store could not take a block.
DownloadStatus Transfer(HttpClient& client, const std::string& url, const UpdateLog& log, ProgressWindow* window,
                        std::size_t maxBytes, int maxSeconds,
                        const std::function<bool(const char*, std::size_t, long long received)>& store)
{
    long long received = 0;
    bool storeFailed = false, tooLarge = false;
    // The limit is checked before the block is counted or stored, so a block that would pass it is
    // refused whole: with maxBytes 1024, 1000 received and a 100-byte block, 1100 > 1024 sets
    // tooLarge and nothing of the block is written.
    const HttpClient::BlockSink sink = [&](const char* data, std::size_t size) {
        // The sum is taken as unsigned long long so that the comparison with the size_t limit
        // stays unsigned.
        if (maxBytes > 0 && static_cast<unsigned long long>(received) + size > maxBytes) {
            tooLarge = true;
            return false;
        }
        received += static_cast<long long>(size);
        if (!store(data, size, received)) {
            storeFailed = true;
            return false;
        }
        return true;
    };
    const HttpResult result = client.Get(url, sink, WindowKeepGoing(window), maxSeconds);
    // The flags are read before the outcome because a refusal by this sink reaches the client as a
    // stop of the sink; storeFailed becomes an exception and tooLarge a status of its own.
    if (storeFailed)
        throw FileError("cannot write the answer of " + url);
    if (tooLarge) {
        log.WriteLog(LocalizeText("Fel vid Open URL") + " (more than " + std::to_string(maxBytes) + " bytes)");
        return DownloadStatus::TooLarge;
    }
    switch (result.outcome) {
    case HttpResult::Outcome::CannotOpen:
        log.WriteLog(LocalizeText("Fel vid Open URL"));
        return DownloadStatus::CannotOpen;
    case HttpResult::Outcome::Cancelled:
        return DownloadStatus::Cancelled;
    case HttpResult::Outcome::SinkFailed:
        throw FileError("cannot write the answer of " + url);
    case HttpResult::Outcome::Interrupted:
        log.WriteLog(LocalizeText("Fel vid Open URL") + " (" + result.error + ")");
        return DownloadStatus::Interrupted;
    case HttpResult::Outcome::Complete:
        break;
    }
    // A complete answer counts only with a 2xx status: 404 gives HttpError, as does a status of 0.
    if (result.status < 200 || result.status > 299) {
        log.WriteLog(LocalizeText("Fel vid Open URL") + " (HTTP " + std::to_string(result.status) + ")");
        return DownloadStatus::HttpError;
    }
    return DownloadStatus::Ok;
}

} // namespace

DownloadStatus DownloadFile(HttpClient& client, const std::string& url, const std::string& target,
                            ProgressWindow* window, const UpdateLog& log, const DownloadOptions& options)
{
    // Created before the request, so the temporary file exists in the target's folder while blocks
    // arrive; any return or throw before RenameOver removes it.
    PartFile part(target);
    const std::string shownName = NameOf(target);
    const DownloadStatus status =
        Transfer(client, url, log, window, options.maxBytes, options.maxSeconds,
                 [&](const char* data, std::size_t size, long long received) {
                     if (!part.Write(data, size))
                         return false;
                     if (window)
                         window->SetCurrentFile(shownName + " " + std::to_string(received) + LocalizeText(" byte..."));
                     return true;
                 });
    if (status != DownloadStatus::Ok)
        return status;
    // A program keeps its run bits also where an earlier refused copy lost them.
    part.Finish(options.executable ? 0755 : 0644, options.executable ? 0111 : 0);
    if (options.expectedCrc) {
        // The CRC is read back from the finished file on disk and made signed, the form in which
        // the list writes it.
        const std::int32_t crc = SignedCrc(FileCrc32(part.Path()));
        if (crc != *options.expectedCrc) {
            log.WriteLog(LocalizeText(Ansi("Fel CRC-32, installeras inte: ")) + Ansi(target.c_str()) + " ("
                         + std::to_string(crc) + ", " + LocalizeText(Ansi("väntat ")) + std::to_string(*options.expectedCrc)
                         + ")");
            return DownloadStatus::CrcMismatch;
        }
    }
    // The callback sees the complete temporary file with its final mode; a refusal returns before
    // the rename, so the old target stays.
    if (options.accept && !options.accept(part.Path()))
        return DownloadStatus::Refused;
    part.RenameOver();
    if (window)
        window->SetCurrentFile(shownName + LocalizeText(" ...Klar!"));
    return DownloadStatus::Ok;
}

// Any status but Ok, including TooLarge and Cancelled, discards what was collected and gives
// nothing; the whole request is bounded by kAnswerSeconds.
std::optional<std::string> FetchAnswer(HttpClient& client, const std::string& url, std::size_t maxBytes,
                                       ProgressWindow* window, const UpdateLog& log)
{
    std::string answer;
    const DownloadStatus status = Transfer(client, url, log, window, maxBytes, kAnswerSeconds,
                                           [&](const char* data, std::size_t size, long long) {
                                               answer.append(data, size);
                                               return true;
                                           });
    if (status != DownloadStatus::Ok)
        return std::nullopt;
    return answer;
}

void FetchAndDiscard(HttpClient& client, const std::string& url, ProgressWindow* window)
{
    // Calls the client directly: no size limit, no status check and no log, and any exception is
    // swallowed.
    try {
        client.Get(url, [](const char*, std::size_t) { return true; }, WindowKeepGoing(window), kAnswerSeconds);
    } catch (...) {
        // The report is a courtesy to the server; nothing depends on it.
    }
}

} // namespace update
