#pragma once
// Programs the updater downloads and starts carry a signature of the installation's signer,
// served beside them as "<address>.sig". A downloaded program replaces the installed file
// only after its signature was verified, and every start checks the file on disk again.

#include "update/Downloader.h"

#include <map>
#include <string>

namespace update {

class HttpClient;
class ProgressWindow;
class UpdateLog;
struct UpdateEnvironment;

class SignedPrograms {
public:
    SignedPrograms(const UpdateEnvironment& env, const UpdateLog& log, HttpClient& http);

    // Downloads the program like DownloadFile; a copy whose signature (from signatureUrl)
    // does not verify is deleted (Refused) and the installed file stays as it was.
    DownloadStatus Download(const std::string& url, const std::string& target, const std::string& signatureUrl,
                            ProgressWindow* window, DownloadOptions options);

    // True when the file on disk verifies with the signature this run accepted for it, or
    // else with the one fetched from signatureUrl (none: refused). Logs a refusal.
    bool VerifyBeforeStart(const std::string& file, const std::string& signatureUrl, ProgressWindow* window);

    // True when this run installed the file through Download.
    bool Installed(const std::string& file) const { return accepted_.count(file) > 0; }

private:
    // Fetches the signature and checks the file with it; logs the outcome for the shown file.
    bool Verify(const std::string& file, const std::string& shownFile, const std::string& signature,
                const char* refusalText);

    const UpdateEnvironment& env_;
    const UpdateLog& log_;
    HttpClient& http_;
    std::map<std::string, std::string> accepted_;  // installed program -> its verified signature
};

} // namespace update
