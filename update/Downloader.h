#pragma once
// One address into one file. The answer goes to a temporary file beside the target and
// replaces the target only when it is complete, came with a success status, is no larger
// than allowed, carries the expected CRC-32 when one is given and passes the caller's own
// check; anything else leaves the old file as it was.

#include "update/HttpClient.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace update {

class ProgressWindow;
class UpdateLog;

enum class DownloadStatus {
    Ok,
    CannotOpen,   // no connection or no answer ("Fel vid Open URL" logged)
    HttpError,    // the server answered with an error status
    Interrupted,  // the answer broke off, came too slowly or took too long
    Cancelled,    // the window's cancel flag stopped it
    CrcMismatch,  // complete, but not the expected file
    TooLarge,     // the answer went past the allowed size; reading stopped there
    Refused,      // complete, but the caller's check refused it
};

// The answers of the server that are not files of the installation.
inline constexpr std::size_t kMaxListBytes = 1024 * 1024;      // the list and the self-check answer
inline constexpr std::size_t kMaxSignatureBytes = 1024;        // a signature
inline constexpr int kAnswerSeconds = 60;                      // a short answer as a whole

struct DownloadOptions {
    std::optional<std::int32_t> expectedCrc;  // the listed CRC-32, signed as the list writes it
    bool executable = false;                  // a new file gets the execute bits
    std::size_t maxBytes = 0;                 // 0: no limit
    int maxSeconds = 0;                       // 0: the client's own limit
    // Called with the complete temporary file before it replaces the target; false refuses it.
    std::function<bool(const std::string& tempFile)> accept;
};

// Fetches the address into the target (UTF-8 path). With a window, the current-file text
// shows the target's file name and the byte count after each block, then " ...Klar!";
// its cancel flag stops the transfer. Throws FileError when the target cannot be written.
DownloadStatus DownloadFile(HttpClient& client, const std::string& url, const std::string& target,
                            ProgressWindow* window, const UpdateLog& log, const DownloadOptions& options = {});

// Fetches a short answer into memory, at most maxBytes of it, within kAnswerSeconds; nothing
// when it did not come whole with a success status. The window's cancel flag stops it.
std::optional<std::string> FetchAnswer(HttpClient& client, const std::string& url, std::size_t maxBytes,
                                       ProgressWindow* window, const UpdateLog& log);

// Fetches the address and discards the answer (the run report); every failure is ignored.
// The window stays answering while it waits, and its cancel flag stops the request.
void FetchAndDiscard(HttpClient& client, const std::string& url, ProgressWindow* window);

} // namespace update
