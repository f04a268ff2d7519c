/*
 * Drives one updater run from the command line to the exit code. UpdateMain first checks that the
 * program folder can be written. RunUpdate then reads the settings, runs FetchList (requirements
 * and the update list) and compares every listed file by CRC-32 with the local copy. In check mode
 * it only reports the result; otherwise it downloads what differs, passing the updater's own files
 * to SelfUpdater first. Finish removes the temporaries, shows the closing message, starts the
 * StartAfter program after a successful download and ends the restarts. The HTTP client,
 * SignedPrograms and SelfUpdater are created in that order because each later one holds references
 * to the earlier ones, and failed_ and downloaded_ collect the outcome of all passes for Finish.
 */
#include "update/UpdateRun.h"

#include "update/Crc32.h"
#include "update/Downloader.h"
#include "update/HttpClient.h"
#include "update/PathFields.h"
#include "update/ProgressWindow.h"
#include "update/SelfUpdater.h"
#include "update/SignedPrograms.h"
#include "update/UpdateSystem.h"
#include "update/UpdateTexts.h"

#include "platform/KnownFolders.h"
#include "platform/MessageHook.h"
#include "platform/PathUtil.h"
#include "platform/ReplacingFile.h"
#include "platform/TextCodec.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <ctime>

namespace update {

namespace {

// Passes UTF-8 source text through Ansi and then LocalizeText; used for texts that go to the log
// and to message boxes.
std::string L(const char* utf8)
{
    return LocalizeText(Ansi(utf8));
}

// Turns Windows-1252 text, as read from the settings, into UTF-8 by way of wide characters, for
// paths and arguments handed to the platform.
std::string Utf8(const std::string& ansi)
{
    return platform::wideToUtf8(platform::cp1252ToWide(ansi));
}

// Local date and time as YYYY-MM-DD HH:MM:SS, 19 characters, well inside the 64-byte buffer.
std::string DateTimeText(std::time_t now)
{
    std::tm local {};
    localtime_r(&now, &local);
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// Reads a non-negative decimal after TrimText. An empty text, any non-digit or more than nine
// digits gives nothing, so the value stays below 1,000,000,000 and the int cannot overflow.
// Example: "601" gives 601, "6.1" gives nothing.
std::optional<int> DecimalNumber(const std::string& text)
{
    const std::string trimmed = TrimText(text);
    if (trimmed.empty() || trimmed.size() > 9)
        return std::nullopt;
    int value = 0;
    for (const char c : trimmed) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

std::string RunStamp(std::time_t now)
{
    std::tm local {};
    localtime_r(&now, &local);
    // The Unix seconds are moved to local time by tm_gmtoff, turned into days and shifted by 25569
    // days to the header's epoch. Example: now = 0 with a zero offset gives 25569.0 days, so the
    // stamp is 255690000; one step of the stamp is 8.64 seconds.
    const double days = static_cast<double>(now + local.tm_gmtoff) / 86400.0 + 25569.0;
    return std::to_string(static_cast<long long>(std::floor(days * 10000.0)));
}

bool IsProgramFile(const std::string& fileName)
{
    // No extension, or "exe" in any letter case: "Tool" and "tool.EXE" both count as programs.
    const std::string ext = platform::extensionOf(fileName);
    return ext.empty() || EqualsNoCase(ext, "exe");
}

// Quotes only switch grouping on and off and are dropped. A quote also marks that an argument
// exists, so "" yields an empty argument. Example: a "b c" "" gives a, b c and an empty string;
// ab"c d" gives abc d. An unclosed quote runs to the end of the text.
std::vector<std::string> SplitArguments(const std::string& text)
{
    std::vector<std::string> args;
    std::string current;
    bool inQuotes = false, any = false;
    for (const char c : text) {
        if (c == '"') {
            inQuotes = !inQuotes;
            any = true;
        } else if ((c == ' ' || c == '\t') && !inQuotes) {
            if (any)
                args.push_back(current);
            current.clear();
            any = false;
        } else {
            current += c;
            any = true;
        }
    }
    if (any)
        args.push_back(current);
    return args;
}

// The probe is removed whenever the open worked, even when fclose failed, so a close error alone
// does not leave it behind; the result is true only when both steps succeed.
bool CanWriteProgramDir(const UpdateEnvironment& env)
{
    // A signal that ends the run while the probe is there takes it too.
    const platform::UniqueFd folder(::open(env.programDir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    const int live = folder ? platform::rememberLiveFile(folder.get(), "temp.tmp") : -1;
    const std::string probe = env.InFolder("temp.tmp");
    std::FILE* file = std::fopen(probe.c_str(), "wb");
    const bool closed = file && std::fclose(file) == 0;
    const bool removed = file && std::remove(probe.c_str()) == 0;
    platform::forgetLiveFile(live);
    return closed && removed;
}

UpdateRun::UpdateRun(const UpdateEnvironment& env, const UpdateCommandLine& commandLine, const UpdateLog& log)
    : env_(env), commandLine_(commandLine), log_(log)
{
}

// Defined here, where the forward-declared types are complete, so the unique_ptr members can be
// destroyed. They go in reverse order of declaration: window first, HTTP client last, after the
// objects that refer to it.
UpdateRun::~UpdateRun() = default;

// Every message box of the run goes through here; it does not look at silent, so each caller
// decides that itself.
int UpdateRun::Box(const std::string& text, const std::string& caption, unsigned flags) const
{
    return platform::showMessageBoxA(text, caption, flags);
}

// Drops the window, so the window_ checks that follow skip all progress calls; a second call does
// nothing.
void UpdateRun::CloseWindow()
{
    if (window_) {
        window_->Close();
        window_.reset();
    }
}

RunResult UpdateRun::RunUpdate()
{
    log_.WriteLog(std::string(36, '-'));
    log_.WriteLog("Updateraren startad");
    log_.WriteLog(std::to_string(ThreadLocale()));
    const std::time_t now = env_.system->Now();
    log_.WriteLog(DateTimeText(now));
    // The stamp is taken once, so every requirements request of this run carries the same query.
    stamp_ = RunStamp(now);

    // A replacement prepared earlier is finished first: it needs nothing but the program
    // folder, and a staged copy then reads the installation's own settings.
    if (!CheckMode())
        SelfUpdater::HandleNames(env_, log_);

    // The settings come before any contact, so NoUpdate keeps the updater off the network.
    settings_ = ReadUpdateSettings(env_.SettingsFile());
    // Settings that cannot be read may hold NoUpdate: the server is not asked.
    if (!settings_.unreadable.empty()) {
        // The reason is converted from wide text to Windows-1252 so it fits the log.
        const std::string reason = platform::wideToCp1252(settings_.unreadable);
        log_.WriteLog(L("Kan inte läsa inställningsfilen, ingen kontakt med uppdateringsservern: ") + reason);
        if (!commandLine_.silent)
            Box(L("Uppdateraren kan inte läsa sina inställningar och kontaktar inte uppdateringsservern.") + "\r\n" +
                    reason,
                L("Uppdateringar"), platform::MB_OK | platform::MB_ICONERROR);
        return RunResult::Failed;
    }
    if (!settings_.noUpdateText.empty())
        log_.WriteLog("NoUpdate=" + settings_.noUpdateText);
    if (settings_.noUpdate) {
        log_.WriteLog("Skippar uppdatering.");
        return RunResult::Done;
    }
    // Values of zero or less keep the HttpTimeouts defaults. TimeoutSeconds sets both the connect
    // limit and the stall limit.
    HttpTimeouts timeouts;
    if (settings_.timeoutSeconds > 0)
        timeouts.connectSeconds = timeouts.stallSeconds = settings_.timeoutSeconds;
    if (settings_.deadlineSeconds > 0)
        timeouts.transferSeconds = settings_.deadlineSeconds;
    // The main program waits for a check: it ends in time whatever the server does.
    if (CheckMode())
        timeouts.deadline = std::chrono::steady_clock::now() +
                            std::chrono::seconds(settings_.deadlineSeconds > 0 ? settings_.deadlineSeconds : kCheckRunSeconds);
    // The order matters: SignedPrograms uses the HTTP client, and SelfUpdater uses both plus the
    // settings. The self-update check runs before any list is fetched.
    http_ = env_.system->CreateHttpClient(timeouts);
    programs_ = std::make_unique<SignedPrograms>(env_, log_, *http_);
    self_ = std::make_unique<SelfUpdater>(env_, log_, *http_, settings_, *programs_, commandLine_.silent);
    self_->CheckUpdaterSelfUpdate();

    // The window exists only outside check mode, so in check mode every window_ test below is
    // false and no progress is shown.
    if (!CheckMode()) {
        window_ = env_.system->CreateProgressWindow();
        if (window_) {
            window_->SetStatusCaption(L("Söker efter uppdateringar..."));
            window_->Show();
            window_->SetStatusText(L("Söker efter uppdateringar..."));
        }
    }

    // items_ is filled through this alias so that StartAfter can later find the StartAfter program
    // among all listed files, not only among the downloaded ones.
    std::vector<Item>& items = items_;
    RunResult result = RunResult::Done;
    // On false, FetchList has already set result and closed the window where needed.
    if (!FetchList(items, result))
        return result;

    // An empty list ends quietly in check mode. Otherwise the no-updates message is shown unless
    // in Install mode or silent, and EndRestarts gets false because no self pass ran.
    if (items.empty()) {
        if (CheckMode())
            return RunResult::Done;
        if (commandLine_.mode != UpdateMode::Install && !commandLine_.silent)
            Box(L("Det finns inga nya uppdateringar för tillfället."), L("Uppdateringar"),
                platform::MB_OK | platform::MB_ICONINFORMATION);
        CloseWindow();
        self_->EndRestarts(false);
        return RunResult::Done;
    }

    // A mere check must not end a program and lose its unsaved work.
    if (!CheckMode())
        CloseSiblingPrograms();
    if (window_) {
        window_->SetStatusText(L("Uppdaterar..."));
        window_->SetMaximum(static_cast<int>(items.size()));
        window_->SetPosition(0);
    }
    // The run report goes out once the list holds entries, before the comparison.
    SendRunReport();
    if (window_)
        window_->SetCurrentFile(L("Kontrollerar filversioner..."));

    // Each listed file advances the progress once. A cancel here ends the run as Failed before
    // anything is downloaded.
    std::vector<Item> queue;
    for (const Item& item : items) {
        if (window_) {
            window_->StepProgress();
            if (window_->Cancelled()) {
                CloseWindow();
                return RunResult::Failed;
            }
        }
        const bool exists = PathExists(item.localFile);
        bool upToDate = false;
        if (exists) {
            try {
                // A file that cannot be read counts as out of date and is queued, so a read error
                // never hides an update.
                upToDate = CrcMatches(FileCrc32(item.localFile), item.entry.crc);
            } catch (const FileError&) {
                upToDate = false;
            }
        }
        if (upToDate) {
            if (window_)
                window_->SetCurrentFile(L("Kontrollerar filversioner..."));
            continue;
        }
        queue.push_back(item);
        // Only new files are named in the window; a changed file leaves the previous text.
        if (!exists && window_)
            window_->SetCurrentFile(L("Ny fil: ") + item.entry.fileName);
    }
    // Check mode ends here: Done when every file matched, UpdatesFound otherwise. Nothing is
    // asked, closed or downloaded.
    if (CheckMode())
        return queue.empty() ? RunResult::Done : RunResult::UpdatesFound;

    // Stays true when no self files were queued, so EndRestarts then depends only on PassRan.
    bool selfPassOk = true;
    if (!queue.empty()) {
        if (window_) {
            window_->SetPosition(0);
            window_->SetMaximum(static_cast<int>(queue.size()));
        }
        // The question is skipped in Install mode and when silent. Any answer but Yes removes the
        // list temporaries and ends as Done without downloading.
        if (commandLine_.mode != UpdateMode::Install && !commandLine_.silent &&
            Box(L("Det finns nya uppdateringar.\rVill du installera dessa nu?"), L("Uppdateringar"),
                platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES) {
            RemoveFile(env_.InFolder("update.tmp"));
            RemoveFile(env_.InFolder("update2.tmp"));
            CloseWindow();
            return RunResult::Done;
        }
        std::vector<UpdateEntry> selfEntries;
        std::vector<Item> others;
        // Files that SelfUpdater claims go to the self pass as bare entries; the rest keep their
        // local paths for DownloadQueue.
        for (const Item& item : queue) {
            if (self_->IsSelfFile(item.localFile))
                selfEntries.push_back(item.entry);
            else
                others.push_back(item);
        }
        if (!selfEntries.empty()) {
            selfPassOk = self_->SelfUpdatePass(selfEntries, window_.get());
            if (!selfPassOk)
                failed_ = true;
            // Files installed by the self pass count towards the closing total.
            downloaded_ += self_->PassDownloads();
        }
        // The other files wait for the restarted updater; when the pass installed nothing
        // there is no restart, so they come now.
        if (self_->PassDownloads() == 0 && !(window_ && window_->Cancelled()))
            DownloadQueue(others);
    }
    return Finish(selfPassOk);
}

// Only a cancel or an unmet requirement stops the run. A failed or HTML answer, an unreadable
// answer file, or an OS value that is not a plain number counts as met.
bool UpdateRun::CheckRequirements()
{
    log_.WriteLog("Kontrollerar programkrav...");
    const std::string answerFile = env_.InFolder("update4.tmp");
    // The run stamp is the query string.
    const std::string url = settings_.updateUrl + "/" + settings_.product + ".reqs.php?" + stamp_;
    DownloadStatus status = DownloadStatus::CannotOpen;
    DownloadOptions options;
    // The answer is capped in size like the list and also limited in time.
    options.maxBytes = kMaxListBytes;
    options.maxSeconds = kAnswerSeconds;
    try {
        status = DownloadFile(*http_, url, answerFile, window_.get(), log_, options);
    } catch (const FileError& error) {
        log_.WriteFileError(error);
        status = DownloadStatus::CannotOpen;
    }
    if (status == DownloadStatus::Cancelled) {
        CloseWindow();
        log_.WriteLog("Uppdateringen avbruten.");
        return false;
    }
    if (status != DownloadStatus::Ok)
        return true;
    std::string text;
    const bool read = platform::readFileBytes(answerFile, text);
    // The answer file is removed right after reading, whatever it holds.
    RemoveFile(answerFile);
    if (!read || IsHtmlAnswer(text))
        return true;

    const Requirements req = ParseRequirements(text);
    for (const std::string& line : req.logLines)
        log_.WriteLog("Krav: " + line);
    // OS is compared as a whole number with WindowsVersion; when the running version is unknown,
    // the requirement counts as met. Example: OS=602 against a running 601 stops the run, while
    // OS=601 passes.
    if (req.os) {
        const auto required = DecimalNumber(*req.os);
        if (!required)
            return true;
        const auto running = env_.system->WindowsVersion();
        if (running && *required > *running) {
            log_.WriteLog(L("Kravet uppfylls inte: ") + "OS=" + *req.os + " (" + std::to_string(*running) + ")");
            Box(Ansi("Windowsversionen är för låg (") + std::to_string(*running) +
                    Ansi(") för den senaste versionen av programvaran.\r\nKontakt Quarvel Brisendal AB för mer information."),
                Ansi("För låg version av operativsystemet"), platform::MB_OK | platform::MB_ICONERROR);
            CloseWindow();
            return false;
        }
    }
    // FW is met by any subkey whose three characters after a leading 'v' equal it: FW=4.0 is met
    // by v4.0.30319, but FW=4.5 is not. When the subkeys cannot be read, it counts as met.
    if (req.framework) {
        const auto subkeys = env_.system->NetFrameworkSubkeys();
        if (subkeys) {
            bool met = false;
            for (const std::string& key : *subkeys)
                met = met || (key.size() >= 4 && key[0] == 'v' && key.substr(1, 3) == *req.framework);
            if (!met) {
                log_.WriteLog(L("Kravet uppfylls inte: ") + "FW=" + *req.framework);
                Box(Ansi(".NET Framework versionen som programvaran kräver är inte installerad på datorn. (") +
                        *req.framework + Ansi(")\r\nKontakt Quarvel Brisendal AB för mer information."),
                    ".NET Framework version", platform::MB_OK | platform::MB_ICONERROR);
                CloseWindow();
                return false;
            }
        }
    }
    return true;
}

// Makes up to three attempts, and each attempt first repeats the requirement check, so a cancel
// there also ends the list loop. From the second attempt on, the address carries ?u=1, added only
// once.
bool UpdateRun::FetchList(std::vector<Item>& items, RunResult& result)
{
    std::string listUrl = settings_.updateUrl + "/" + settings_.product + "." + settings_.updateList;
    const std::string listFile = env_.InFolder("update.tmp");
    ListParse parse;
    for (int attempt = 0;; ++attempt) {
        if (attempt == 1)
            listUrl += "?u=1";
        if (!CheckRequirements()) {
            result = RunResult::Failed;
            return false;
        }
        log_.WriteLog("Laddar ner fillista...");
        DownloadOptions options;
        options.maxBytes = kMaxListBytes;
        // Only the size is capped here; time is left to the client's timeouts.
        const DownloadStatus status = DownloadFile(*http_, listUrl, listFile, window_.get(), log_, options);
        if (status == DownloadStatus::Cancelled) {
            CloseWindow();
            log_.WriteLog("Uppdateringen avbruten.");
            result = RunResult::Failed;
            return false;
        }
        // Only an address that could not be opened ends the run here; an answer that broke
        // off, stalled or ran out of time is an attempt without a list, asked for again.
        if (status == DownloadStatus::CannotOpen) {
            CloseWindow();
            if (!commandLine_.silent)
                Box(L("Kunde inte ansluta till uppdateringsservern.\r\nKontrollera att du har tillgång till internet och "
                      "försök igen."),
                    "Anslutningsfel", platform::MB_OK | platform::MB_ICONERROR);
            log_.WriteLog("Kunde inte ansluta till uppdateringsservern, avslutar.");
            log_.WriteLog("url:" + listUrl);
            // The exception leaves RunUpdate at once; UpdateMain returns its kExitFailed, and
            // Finish and EndRestarts do not run.
            throw EndProgram{kExitFailed};
        }
        std::string text;
        // Reset on each attempt; a download reported Ok whose file cannot be read keeps this fresh
        // value.
        parse = ListParse{};
        if (status == DownloadStatus::HttpError || status == DownloadStatus::Interrupted)
            parse.kind = ListParse::Kind::NoEof;  // the server answered, but without a whole list
        else if (status == DownloadStatus::Ok && platform::readFileBytes(listFile, text))
            parse = ParseUpdateList(text, settings_.product);

        // An HTML page or an unreadable list ends the run without a retry. The message is not
        // shown in check mode or when silent.
        if (parse.kind == ListParse::Kind::Html || parse.kind == ListParse::Kind::Unreadable) {
            log_.WriteLog(parse.kind == ListParse::Kind::Html ? L("Fillistan är en HTML-sida.")
                                                              : L("Fillistan kunde inte läsas."));
            if (!CheckMode() && !commandLine_.silent)
                Box(L("Det uppstod ett okänt fel vid anslutning till uppdateringsservern.\r\nKontrollera att du är "
                      "ansluten till internet och försök igen."),
                    L("Uppdateringar"), platform::MB_OK | platform::MB_ICONINFORMATION);
            CloseWindow();
            result = RunResult::Failed;
            return false;
        }
        if (parse.kind == ListParse::Kind::Entries)
            break;
        // Every other kind, NoEof among them, counts as an incomplete list: the first two attempts
        // are logged and retried, and the third ends the run as Failed.
        log_.WriteLog(L("Ingen fullständig fillista, försök: ") + std::to_string(attempt + 1));
        if (attempt >= 2) {
            log_.WriteLog(L("Ingen fullständig fillista efter tre försök."));
            if (!commandLine_.silent)
                Box(L("Det uppstod ett okänt fel vid nedladdning av fillista.\r\nVar god försök senare."), "Uppdatering",
                    platform::MB_OK | platform::MB_ICONINFORMATION);
            CloseWindow();
            result = RunResult::Failed;
            return false;
        }
    }

    // Lines skipped by the parser, and entries with no local file or naming the public key file,
    // are logged with the same text.
    const std::string skipText = L("Hoppar över otillåten sökväg: ");
    for (const std::string& line : parse.skipped)
        log_.WriteLog(skipText + line);
    for (const UpdateEntry& entry : parse.entries) {
        const auto local = env_.LocalFileOf(entry);
        // The signer's key stays the one of the running updater.
        if (!local || EqualsNoCase(*local, env_.PublicKeyFile())) {
            log_.WriteLog(skipText + entry.plainPath + "|" + entry.targetFolder);
            continue;
        }
        items.push_back({entry, *local});
    }
    return true;
}

// Each sibling is ended by full path twice: once by its name and once without the last four
// characters, to cover the extensionless programs that IsProgramFile accepts.
void UpdateRun::CloseSiblingPrograms()
{
    for (const std::string name : {"Ostrand.exe", "ZEKReader.exe"}) {
        env_.system->KillProcessByPath(env_.InFolder(name));
        env_.system->KillProcessByPath(env_.InFolder(name.substr(0, name.size() - 4)));
    }
}

// Each value is percent-encoded. ServerOrigin keeps only the scheme and host of the update
// address, so the report path sits at the server's root. The answer is thrown away.
void UpdateRun::SendRunReport()
{
    // The report goes to the installation's own update server.
    const std::string url = ServerOrigin(settings_.updateUrl) + "/log/log.php?v=" + PercentEncode(commandLine_.version) +
                            "&k=" + PercentEncode(commandLine_.customer) +
                            "&knr=" + PercentEncode(commandLine_.customerNumber) +
                            "&p=" + PercentEncode(commandLine_.product);
    FetchAndDiscard(*http_, url, window_.get());
}

// Downloads the queued files in turn, counting successes in downloaded_ and marking failures in
// failed_ for Finish. A cancel, a folder that cannot be created, or an interactive refusal to wait
// for a running program ends the whole queue; other failures mark failed_ and go on with the next
// file.
void UpdateRun::DownloadQueue(const std::vector<Item>& queue)
{
    for (const Item& item : queue) {
        if (window_) {
            window_->StepProgress();
            if (window_->Cancelled())
                return;
        }
        const UpdateEntry& entry = item.entry;
        // An entry whose listed CRC cannot be read is not downloaded, since the download is
        // checked against that CRC.
        const std::optional<std::int32_t> listedCrc = ListedCrcOf(entry, log_);
        if (!listedCrc) {
            failed_ = true;
            continue;
        }
        if (!platform::createFolders(platform::folderOf(item.localFile))) {
            log_.WriteLog(L("Kan inte skapa mappen: ") + Ansi(platform::folderOf(item.localFile).c_str()));
            failed_ = true;
            return;
        }
        // Only program files other than env_.ProgramFile() go through the running-process check
        // below.
        const bool program = IsProgramFile(entry.fileName) && !EqualsNoCase(item.localFile, env_.ProgramFile());
        // The remote path resolved against the root; it is used in the address and in the
        // write-error message.
        const std::string cleaned = ResolveRelativePath("\\", entry.remotePath);
        // The program started after the run replaces the installed one only when signed.
        const bool signedProgram = item.localFile == StartAfterProgram();
        for (;;) {  // repeated by Retry after a write error
            bool skip = false;
            // Asks again after every OK until the program has ended. Silent runs never ask: the
            // file is skipped and the queue goes on, whereas an interactive Cancel stops the
            // queue.
            while (program && env_.system->IsProcessRunning(item.localFile)) {
                const std::string text = Ansi("Filen \"") + entry.plainPath +
                                         Ansi("\" körs. Tryck på OK för att försöka igen eller avbryt för att avbryta "
                                              "uppdateringen.");
                if (commandLine_.silent ||
                    Box(text, "Uppdateraren", platform::MB_OKCANCEL | platform::MB_ICONINFORMATION) != platform::IDOK) {
                    log_.WriteLog(L("Programmet körs, uppdateras inte: ") + entry.plainPath);
                    failed_ = true;
                    if (!commandLine_.silent)
                        return;
                    skip = true;
                    break;
                }
            }
            if (skip)
                break;
            if (commandLine_.debug)
                Box(entry.remotePath, "", platform::MB_OK);
            try {
                bool ok = false;
                DownloadOptions options;
                options.expectedCrc = listedCrc;
                options.executable = program;
                const std::string url = settings_.updateUrl + "/get.php?f=" + UrlEncode(cleaned);
                // Two attempts at most. Refused stops retrying at once, Cancelled leaves the
                // queue, and a FileError jumps to the handler below.
                for (int attempt = 1; attempt <= 2 && !ok; ++attempt) {
                    log_.WriteLog(L("Laddar ner uppdaterad fil: ") + entry.remotePath + L(" - Försök: ") +
                                  std::to_string(attempt));
                    const DownloadStatus status =
                        signedProgram ? programs_->Download(url, item.localFile, SignatureUrl(entry), window_.get(), options)
                                      : DownloadFile(*http_, url, item.localFile, window_.get(), log_, options);
                    ok = status == DownloadStatus::Ok;
                    if (status == DownloadStatus::Cancelled)
                        return;
                    if (status == DownloadStatus::Refused)
                        break;
                }
                if (ok) {
                    ++downloaded_;
                } else {
                    failed_ = true;
                }
                break;
            } catch (const FileError& error) {
                // Silent runs mark the file failed and go on. Otherwise Retry repeats the whole
                // loop, running check included; Ignore skips the file without marking the run
                // failed; any other answer marks it failed.
                log_.WriteFileError(error);
                if (commandLine_.silent) {
                    failed_ = true;
                    break;
                }
                const std::string text = L("Ett fel uppstod vid skrivning av filen \"") + cleaned +
                                         L("\"\rKontrollera att filen inte är öppen i något program, eller att "
                                           "programmet inte körs.\r\rVill du försöka igen?");
                const int answer = Box(text, "Fel vid skrivning", platform::MB_ABORTRETRYIGNORE | platform::MB_ICONQUESTION);
                if (answer == platform::IDRETRY)
                    continue;
                if (answer != platform::IDIGNORE)
                    failed_ = true;
                break;
            }
        }
    }
}

// The outcome is chosen in this order: cancel, then any failure, then nothing downloaded, then
// success; only success starts the StartAfter program. EndRestarts gets true only when the self
// pass ran and succeeded.
RunResult UpdateRun::Finish(bool selfPassOk)
{
    log_.WriteLog(L("Tar bort temporärfiler..."));
    for (const char* name : {"update.tmp", "update2.tmp", "update.lst"})
        RemoveFile(env_.InFolder(name));

    RunResult result = RunResult::Done;
    if (window_ && window_->Cancelled()) {
        Box(L("Uppdateringen avbröts!\r\nDet kan eventuellt finnas delvis nedladdade filer.."), L("Uppdateringar"),
            platform::MB_OK | platform::MB_ICONWARNING);
        log_.WriteLog("Uppdateringen avbruten.");
        result = RunResult::Failed;
    } else if (failed_) {
        Box(L("Det uppstod ett okänt fel vid nedladdningen av uppdateringarna.\r\nKontrollera att du är ansluten till "
              "internet och försök igen."),
            L("Uppdateringar"), platform::MB_OK | platform::MB_ICONINFORMATION);
        log_.WriteLog("Uppdateringen avbruten med fel.");
        result = RunResult::Failed;
    } else if (downloaded_ == 0) {
        // The no-updates message is left out in Install mode, when silent, and when the self pass
        // ran.
        if (commandLine_.mode != UpdateMode::Install && !self_->PassRan() && !commandLine_.silent)
            Box(L("Det finns inga nya uppdateringar för tillfället."), L("Uppdateringar"),
                platform::MB_OK | platform::MB_ICONINFORMATION);
    } else {
        if (!commandLine_.silent) {
            const std::string count = std::to_string(downloaded_);
            log_.WriteLog(L("Uppdateringar nedladdade. Det fanns ") + count + L(" st uppdaterade/nya filer"));
            Box("Det fanns " + count + " st uppdaterade/nya filer och de laddades ner korrekt.", L("Uppdateringar"),
                platform::MB_OK | platform::MB_ICONINFORMATION);
        }
        StartAfter();
    }
    CloseWindow();
    env_.system->Sleep(200);
    self_->EndRestarts(self_->PassRan() && selfPassOk);
    return result;
}

// The settings text is made UTF-8 with forward slashes, appended to programDir and normalised. It
// is accepted only if InsideProgramDir holds for the result.
std::optional<std::string> UpdateRun::StartAfterProgram() const
{
    if (settings_.startAfter.empty())
        return std::nullopt;
    const std::string program =
        platform::normalisePath(env_.programDir + platform::toForwardSlashes(Utf8(settings_.startAfter)));
    if (!env_.InsideProgramDir(program))
        return std::nullopt;
    return program;
}

// The file's own get.php address, with ".sig" added to the resolved path before encoding.
std::string UpdateRun::SignatureUrl(const UpdateEntry& entry) const
{
    return settings_.updateUrl + "/get.php?f=" + UrlEncode(ResolveRelativePath("\\", entry.remotePath) + ".sig");
}

void UpdateRun::StartAfter()
{
    if (settings_.startAfter.empty())
        return;
    const std::optional<std::string> program = StartAfterProgram();
    if (!program) {
        log_.WriteLog(L("Startas inte, utanför programmappen: ") + settings_.startAfter);
        return;
    }
    // Its signature is checked before every start, also when this run did not fetch it; a
    // program the list does not hold has no signature and is not started.
    std::string signatureUrl;
    // When several entries match, the last one's address is used; it stays empty when the list
    // does not hold the program, and VerifyBeforeStart then decides.
    for (const Item& item : items_)
        if (item.localFile == *program)
            signatureUrl = SignatureUrl(item.entry);
    if (!programs_->VerifyBeforeStart(*program, signatureUrl, window_.get()))
        return;
    std::vector<std::string> args;
    // Arguments are split in Windows-1252 and each one is then converted to UTF-8.
    for (const std::string& arg : SplitArguments(settings_.startAfterParam))
        args.push_back(Utf8(arg));
    env_.system->StartProgram(*program, args);
}

// The log is made before the try so every branch can write to it, and the write probe runs first.
// In check mode an unwritable folder is a silent Failed; otherwise it shows a warning and exits
// with 2. EndProgram carries its own exit code, and any other exception, including a FileError
// from the log, ends with kExitFailed.
int UpdateMain(const std::vector<std::string>& args, const UpdateEnvironment& env)
{
    const UpdateCommandLine commandLine = ParseCommandLine(args);
    const UpdateLog log(env.InFolder("update.log"));
    try {
        const bool writable = CanWriteProgramDir(env);
        if (commandLine.mode == UpdateMode::Check) {
            // Check mode maps UpdatesFound to 1, Failed to 2 and Done to 0.
            const RunResult result = writable ? UpdateRun(env, commandLine, log).RunUpdate() : RunResult::Failed;
            if (result == RunResult::UpdatesFound) {
                log.WriteLog("Kontroll, avslutar med ok");
                return kExitUpdatesFound;
            }
            log.WriteLog("Kontroll, avslutar.");
            return result == RunResult::Failed ? kExitFailed : kExitNone;
        }
        if (writable)
            return UpdateRun(env, commandLine, log).RunUpdate() == RunResult::Failed ? kExitFailed : kExitNone;
        platform::showMessageBoxA(L("Uppdateraren har avbrutits. Skrivrättigheter saknas i programmappen.\rKontakta din "
                                    "systemadministratör för hjälp med detta felet."),
                                  L("Uppdateringar"), platform::MB_OK | platform::MB_ICONWARNING);
        return kExitFailed;
    } catch (const EndProgram& end) {
        return end.exitCode;
    } catch (...) {
        return kExitFailed;
    }
}

} // namespace update
