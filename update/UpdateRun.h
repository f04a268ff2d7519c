#pragma once
// One run of the updater: requirements, the update list, the comparison by CRC-32, the
// downloads, the closing message and the restarts; and the program's main block with its
// exit codes (check: 1 updates found, 0 none; a failed run 2; otherwise 0).

#include "update/UpdateCommandLine.h"
#include "update/UpdateEnvironment.h"
#include "update/UpdateList.h"
#include "update/UpdateLog.h"
#include "update/UpdateSettings.h"

#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace update {

class HttpClient;
class ProgressWindow;
class SelfUpdater;
class SignedPrograms;

enum class RunResult {
    Done,          // nothing more to report (no updates, updated, declined)
    UpdatesFound,  // check mode: at least one file is missing or differs
    Failed,        // the run could not do its work, or was cancelled
};

inline constexpr int kExitNone = 0;
inline constexpr int kExitUpdatesFound = 1;
inline constexpr int kExitFailed = 2;

class UpdateRun {
public:
    UpdateRun(const UpdateEnvironment& env, const UpdateCommandLine& commandLine, const UpdateLog& log);
    ~UpdateRun();

    RunResult RunUpdate();

private:
    struct Item {
        UpdateEntry entry;
        std::string localFile;  // UTF-8
    };

    bool CheckMode() const { return commandLine_.mode == UpdateMode::Check; }
    int Box(const std::string& text, const std::string& caption, unsigned flags) const;
    void CloseWindow();

    // One pass of the list loop's requirement check; false when the run must stop.
    bool CheckRequirements();
    // Fetches and reads the list with its retries; false when the run ends there.
    bool FetchList(std::vector<Item>& items, RunResult& result);
    void CloseSiblingPrograms();
    void SendRunReport();
    void DownloadQueue(const std::vector<Item>& queue);
    RunResult Finish(bool selfPassOk);
    // The StartAfter program inside the program folder; nothing when unset or outside.
    std::optional<std::string> StartAfterProgram() const;
    // The signature address of a listed file.
    std::string SignatureUrl(const UpdateEntry& entry) const;
    void StartAfter();

    const UpdateEnvironment& env_;
    UpdateCommandLine commandLine_;
    const UpdateLog& log_;
    UpdateSettings settings_;
    std::unique_ptr<HttpClient> http_;
    std::unique_ptr<SignedPrograms> programs_;
    std::unique_ptr<SelfUpdater> self_;
    std::unique_ptr<ProgressWindow> window_;
    std::string stamp_;
    bool failed_ = false;
    int downloaded_ = 0;
    std::vector<Item> items_;  // the list's entries with their local files
};

// Creates and deletes "temp.tmp" in the program folder; false on any file error.
bool CanWriteProgramDir(const UpdateEnvironment& env);

// The run stamp: the integer part of (days since 30 December 1899, local time, with the
// time as a fraction) * 10000.
std::string RunStamp(std::time_t now);

// A downloaded file counts as a program when it ends in ".exe" (any letter case) or has no
// extension, as the programs of this installation have none.
bool IsProgramFile(const std::string& fileName);

// The arguments of StartAfterParam: split at blanks, double quotes group.
std::vector<std::string> SplitArguments(const std::string& text);

// The program's main block: command line in, exit code out; never throws.
int UpdateMain(const std::vector<std::string>& args, const UpdateEnvironment& env);

} // namespace update
