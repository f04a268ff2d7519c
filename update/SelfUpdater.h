#pragma once
// The updater keeps itself current: it compares its own program file with the checksum its
// update server publishes and fetches a new copy, fetches its own files when the update list
// holds them, and finishes replacements an earlier run prepared ("update2", "updated.", "old.").
// A new program file replaces the installed one only with a valid signature of the
// installation's signer, in one rename, so a killed run leaves the old or the new updater;
// a copy is started only after its signature was checked again.

#include "update/UpdateEnvironment.h"

#include <string>
#include <vector>

namespace update {

class HttpClient;
class ProgressWindow;
class SignedPrograms;
class UpdateLog;
struct UpdateEntry;
struct UpdateSettings;

class SelfUpdater {
public:
    SelfUpdater(const UpdateEnvironment& env, const UpdateLog& log, HttpClient& http,
                const UpdateSettings& settings, SignedPrograms& programs, bool silent);

    // Compares the own program file with the server's checksum; with a new, verified copy it
    // starts that copy and ends the program (EndProgram). False: no new updater.
    bool CheckUpdaterSelfUpdate();

    // Repairs what a killed run left (an "old." copy without the installed program goes back;
    // temporary files are swept), then finishes an earlier replacement by the own name; may
    // start a copy and end the program.
    static void HandleNames(const UpdateEnvironment& env, const UpdateLog& log);

    // True for the updater's own files: its program file, its settings file, its "updated." copy.
    bool IsSelfFile(const std::string& localFile) const;

    // Fetches only the self files of the queue; false when one of them failed or was refused
    // (the installed one then stays).
    bool SelfUpdatePass(const std::vector<UpdateEntry>& queue, ProgressWindow* window);
    bool PassRan() const { return passRan_; }
    int PassDownloads() const { return passDownloads_; }

    // The restarts at the end of a run; may start a copy and end the program.
    void EndRestarts(bool passSucceeded);

private:
    std::string StagedFile() const;

    const UpdateEnvironment& env_;
    const UpdateLog& log_;
    HttpClient& http_;
    const UpdateSettings& settings_;
    SignedPrograms& programs_;
    bool silent_;
    bool replacedSelf_ = false;  // at most one replacement of the own file per run
    bool passRan_ = false;
    int passDownloads_ = 0;
};

} // namespace update
