#pragma once
// The updater keeps itself current: it compares its own program file with the checksum its
// update server publishes and fetches a new copy, fetches its own files when the update list
// holds them, and finishes replacements an earlier run prepared ("update2", "updated.", "old.").
// A downloaded program file is started only with a valid signature of the installation's signer.

#include "update/UpdateEnvironment.h"

#include <map>
#include <string>
#include <vector>

namespace update {

class HttpClient;
class ProgressWindow;
class UpdateLog;
struct UpdateEntry;
struct UpdateSettings;

class SelfUpdater {
public:
    SelfUpdater(const UpdateEnvironment& env, const UpdateLog& log, HttpClient& http,
                const UpdateSettings& settings, bool silent);

    // Compares the own program file with the server's checksum; with a new, verified copy it
    // starts that copy and ends the program (EndProgram). False: no new updater.
    bool CheckUpdaterSelfUpdate();

    // Finishes an earlier replacement by the own name; may start a copy and end the program.
    static void HandleNames(const UpdateEnvironment& env, const UpdateLog& log);

    // True for the updater's own files: its program file, its settings file, its "updated." copy.
    bool IsSelfFile(const std::string& localFile) const;

    // Fetches only the self files of the queue; false when one of them failed.
    bool SelfUpdatePass(const std::vector<UpdateEntry>& queue, ProgressWindow* window);
    bool PassRan() const { return passRan_; }
    int PassDownloads() const { return passDownloads_; }

    // The restarts at the end of a run; may start a copy and end the program.
    void EndRestarts(bool passSucceeded);

    // Fetches the signature from the address and checks the file with it; logs the outcome.
    bool VerifyProgram(const std::string& file, const std::string& signatureUrl);

private:
    std::string OldFile() const;
    std::string StagedFile() const;
    // Puts the previous program file back under the own name.
    void RestoreOwnFile();

    const UpdateEnvironment& env_;
    const UpdateLog& log_;
    HttpClient& http_;
    const UpdateSettings& settings_;
    bool silent_;
    bool replacedSelf_ = false;    // at most one replacement of the own file per run
    bool ownDownloaded_ = false;   // the own file was fetched by the self-update pass
    bool passRan_ = false;
    int passDownloads_ = 0;
    std::map<std::string, std::string> signatureUrls_;  // downloaded program file -> its signature
};

} // namespace update
