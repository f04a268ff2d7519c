/*
 * Keeps the updater's own program file current and finishes replacements started by earlier runs.
 * CheckUpdaterSelfUpdate compares the running file's CRC-32 with the one the update server
 * announces, and on a mismatch fetches a signed copy over it. HandleNames runs at start to repair
 * or finish an earlier replacement. SelfUpdatePass fetches the updater's own files found in an
 * update queue, and EndRestarts then starts the staged "updated." copy or the program itself
 * again. The flags replacedSelf_, passRan_ and passDownloads_ carry state between these calls
 * within one run, and several branches start a program and then throw EndProgram to end this
 * instance.
 */
#include "update/SelfUpdater.h"

#include "update/Crc32.h"
#include "update/Downloader.h"
#include "update/HttpClient.h"
#include "update/PartFile.h"
#include "update/PathFields.h"
#include "update/SignedPrograms.h"
#include "update/UpdateList.h"
#include "update/UpdateLog.h"
#include "update/UpdateSettings.h"
#include "update/UpdateSystem.h"
#include "update/UpdateTexts.h"

#include "platform/TextCodec.h"

namespace update {

SelfUpdater::SelfUpdater(const UpdateEnvironment& env, const UpdateLog& log, HttpClient& http,
                         const UpdateSettings& settings, SignedPrograms& programs, bool silent)
    : env_(env), log_(log), http_(http), settings_(settings), programs_(programs), silent_(silent)
{
}

std::string SelfUpdater::StagedFile() const
{
    // For the own name "update.exe" this gives "<programDir>updated.update.exe"; when HandleNames
    // runs under that name, it renames the copy back over "update.exe".
    return env_.InFolder("updated." + env_.ownName);
}

bool SelfUpdater::CheckUpdaterSelfUpdate()
{
    log_.WriteLog("Kollar updaterad update.exe...");
    // The self-check asks the installation's own update server.
    const std::string origin = ServerOrigin(settings_.updateUrl);
    // The answer goes to a temporary file in the program folder, which is removed after reading
    // whether or not the read succeeded.
    const std::string answerFile = env_.InFolder("update3.tmp");
    DownloadOptions answerOptions;
    answerOptions.maxBytes = kMaxListBytes;
    answerOptions.maxSeconds = kAnswerSeconds;
    bool fetched = false;
    // The pages are tried in order and the first one that downloads Ok is used; any other status
    // moves on to the next page, while a FileError ends the loop at once.
    for (const char* page : {"/updater2/updater.php", "/updater2/updater.asp", "/updater2/updater.htm"}) {
        try {
            if (DownloadFile(http_, origin + page, answerFile, nullptr, log_, answerOptions) == DownloadStatus::Ok) {
                fetched = true;
                break;
            }
        } catch (const FileError& error) {
            log_.WriteFileError(error);
            break;
        }
    }
    if (!fetched)
        return false;

    std::string answer;
    const bool read = platform::readFileBytes(answerFile, answer);
    RemoveFile(answerFile);
    if (!read)
        return false;
    // Only the answer's first, trimmed line counts; an HTML page or a non-number gives nothing.
    const auto announced = ParseSelfCheckAnswer(answer);
    if (!announced) {
        log_.WriteLog(LocalizeText(Ansi("Självkontrollens svar är ingen CRC-32.")));
        return false;
    }
    try {
        // The file's checksum goes through SignedCrc so it is compared in the same signed form the
        // server announces; a match means the updater is current.
        if (SignedCrc(FileCrc32(env_.ProgramFile())) == *announced)
            return false;
    } catch (const FileError& error) {
        log_.WriteFileError(error);
        return false;
    }

    log_.WriteLog("Ny update.");
    // The copy lies beside the answer pages on the same origin, and its signature is at the same
    // address plus ".sig".
    const std::string copyUrl = origin + "/updater2/" + env_.ownName;
    DownloadStatus status = DownloadStatus::CannotOpen;
    try {
        DownloadOptions options;
        options.expectedCrc = *announced;
        // Download writes over the running program file only after the signature verifies;
        // otherwise the installed file stays and the method returns false.
        status = programs_.Download(copyUrl, env_.ProgramFile(), copyUrl + ".sig", nullptr, options);
    } catch (const FileError& error) {
        log_.WriteFileError(error);
        status = DownloadStatus::CannotOpen;
    }
    if (status != DownloadStatus::Ok)
        return false;
    replacedSelf_ = true;
    log_.WriteLog("Ny update.exe, avslutar.");
    env_.system->Sleep(200);
    // VerifyBeforeStart reuses the signature that Download just accepted for this path, so no
    // signature address is needed; the run ends with exit code 0 whether or not the copy was
    // started.
    if (programs_.VerifyBeforeStart(env_.ProgramFile(), {}, nullptr))
        env_.system->StartProgram(env_.ProgramFile(), {});
    throw EndProgram{0};
}

void SelfUpdater::HandleNames(const UpdateEnvironment& env_, const UpdateLog& log_)
{
    const std::string ext = env_.Extension();
    // A run killed while an older updater replaced itself may have left only its "old." copy.
    for (const std::string& name : {env_.ownName, "update" + ext}) {
        const std::string installed = env_.InFolder(name);
        const std::string old = env_.InFolder("old." + name);
        // The "old." copy is restored only when the installed file is missing, so a present
        // installed file is never overwritten.
        if (PathExists(old) && !PathExists(installed) && RenameFile(old, installed))
            log_.WriteLog(LocalizeText(Ansi("Uppdateraren återställd: ")) + name);
    }
    SweepPartFiles(env_.programDir);

    // Compared in lower case, so "Update2.exe" also counts as "update2".
    const std::string base = LowerAscii(env_.BaseName());
    // Running as update2, the updater copies itself over update+ext and update2.ini over
    // update.ini, removing update.ini when that copy fails, then starts update. That next run, as
    // "update", deletes the update2 files in the branch below.
    if (base == "update2") {
        // Each file is replaced whole, so a kill leaves the old or the new one.
        const std::string target = env_.InFolder("update" + ext);
        ReplaceByCopy(env_.ProgramFile(), target);
        if (!ReplaceByCopy(env_.InFolder("update2.ini"), env_.InFolder("update.ini")))
            RemoveFile(env_.InFolder("update.ini"));
        log_.WriteLog("Ny update2.exe, startar om.");
        env_.system->StartProgram(target, {});
        throw EndProgram{0};
    }
    if (base == "update") {
        RemoveFile(env_.InFolder("update2" + ext));
        RemoveFile(env_.InFolder("update2.ini"));
    }
    const std::string prefix = "updated.";
    // A name such as "updated.update.exe" is longer than the prefix and starts with it, so the
    // target is "update.exe"; the bare name "updated." does not qualify.
    if (env_.ownName.size() > prefix.size() && env_.ownName.compare(0, prefix.size(), prefix) == 0) {
        // The rename replaces the target in one step; the target is never missing.
        const std::string target = env_.InFolder(env_.ownName.substr(prefix.size()));
        log_.WriteLog("Ny update.exe, startar om.");
        env_.system->Sleep(2000);
        RenameFile(env_.ProgramFile(), target);
        env_.system->StartProgram(target, {});
        throw EndProgram{0};
    }
    // This is an ordinary start, so leftover "old." and "updated." copies are deleted; any "old."
    // copy that had to be restored was already renamed above.
    RemoveFile(env_.InFolder("old." + env_.ownName));
    RemoveFile(env_.InFolder("updated." + env_.ownName));
}

bool SelfUpdater::IsSelfFile(const std::string& localFile) const
{
    // Compared case-insensitively as full paths; the settings file uses the base name, so
    // "update.exe" has "update.ini".
    for (const std::string& name : {env_.ownName, env_.BaseName() + ".ini", "updated." + env_.ownName})
        if (EqualsNoCase(localFile, env_.InFolder(name)))
            return true;
    return false;
}

bool SelfUpdater::SelfUpdatePass(const std::vector<UpdateEntry>& queue, ProgressWindow* window)
{
    // Set before the loop, so EndRestarts sees the pass as run even when the queue is empty or the
    // pass fails.
    passRan_ = true;
    for (const UpdateEntry& entry : queue) {
        const auto local = env_.LocalFileOf(entry);
        if (!local || !IsSelfFile(*local))
            continue;
        // The program file and the staged copy are downloaded with signature checks; the settings
        // file is downloaded plainly.
        const bool own = EqualsNoCase(*local, env_.ProgramFile());
        const bool program = own || EqualsNoCase(*local, StagedFile());
        // A second queue entry for the running program file is skipped once one has been installed
        // in this run.
        if (own && replacedSelf_) {
            log_.WriteLog(LocalizeText(Ansi("Uppdateraren ersätts bara en gång per körning: ")) + entry.remotePath);
            continue;
        }
        DownloadOptions options;
        options.expectedCrc = ListedCrcOf(entry, log_);
        // An unreadable CRC ends the whole pass with false, and entries after it are not fetched.
        if (!options.expectedCrc)
            return false;
        // The own file goes by its cleaned path; the settings file and the staged copy as listed.
        const std::string url = settings_.updateUrl + "/get.php?f=" +
                                (own ? ResolveRelativePath("\\", entry.remotePath) : entry.remotePath);
        if (own)
            env_.system->Sleep(1000);
        log_.WriteLog(LocalizeText("Laddar ner uppdaterad fil: ") + entry.remotePath);
        DownloadStatus status = DownloadStatus::CannotOpen;
        try {
            status = program ? programs_.Download(url, *local, url + ".sig", window, options)
                             : DownloadFile(http_, url, *local, window, log_, options);
        } catch (const FileError& error) {
            log_.WriteFileError(error);
        }
        if (status != DownloadStatus::Ok)
            return false;
        ++passDownloads_;
        if (own)
            replacedSelf_ = true;
    }
    return true;
}

void SelfUpdater::EndRestarts(bool passSucceeded)
{
    const std::string staged = StagedFile();
    // Only a copy this run installed, with its signature checked again, is started.
    if (PathExists(staged) && !programs_.Installed(staged)) {
        log_.WriteLog(LocalizeText(Ansi("Overifierad kopia borttagen: ")) + Ansi(staged.c_str()));
        RemoveFile(staged);
    }
    if (passRan_ && passSucceeded && !PathExists(staged)) {
        // After a successful pass with nothing staged, the program starts again with "/silent" or
        // "/selfupdate". A program file this run did not install starts without a check; one it
        // installed must verify again first.
        if (!programs_.Installed(env_.ProgramFile()) || programs_.VerifyBeforeStart(env_.ProgramFile(), {}, nullptr))
            env_.system->StartProgram(env_.ProgramFile(), {silent_ ? "/silent" : "/selfupdate"});
    }
    if (PathExists(staged)) {
        // A staged copy that fails its second check is deleted and nothing else starts; one that
        // passes starts with "/update", and this run ends.
        if (!programs_.VerifyBeforeStart(staged, {}, nullptr)) {
            RemoveFile(staged);
            return;
        }
        env_.system->StartProgram(staged, {"/update"});
        log_.WriteLog("Uppdaterare funnen, startar om uppdateraren");
        throw EndProgram{0};
    }
}

} // namespace update
