#pragma once
// One address into one file. The answer goes to a temporary file beside the target and
// replaces the target only when it is complete, came with a success status and, when a
// CRC-32 is expected, carries that CRC-32; anything else leaves the old file as it was.

#include "update/HttpClient.h"

#include <cstdint>
#include <optional>
#include <string>

namespace update {

class ProgressWindow;
class UpdateLog;

enum class DownloadStatus {
    Ok,
    CannotOpen,   // no connection or no answer ("Fel vid Open URL" logged)
    HttpError,    // the server answered with an error status
    Interrupted,  // the answer broke off
    Cancelled,    // the window's cancel flag stopped it
    CrcMismatch,  // complete, but not the expected file
};

struct DownloadOptions {
    std::optional<std::int32_t> expectedCrc;  // the listed CRC-32, signed as the list writes it
    bool executable = false;                  // a new file gets the execute bits
};

// Fetches the address into the target (UTF-8 path). With a window, the current-file text
// shows the target's file name and the byte count after each block, then " ...Klar!";
// its cancel flag stops the transfer. Throws FileError when the target cannot be written.
DownloadStatus DownloadFile(HttpClient& client, const std::string& url, const std::string& target,
                            ProgressWindow* window, const UpdateLog& log, const DownloadOptions& options = {});

// Fetches the address and discards the answer (the run report); every failure is ignored.
void FetchAndDiscard(HttpClient& client, const std::string& url);

} // namespace update
