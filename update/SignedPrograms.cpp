/*
 * Wraps program downloads and starts in signature checks. Download gives DownloadFile an accept
 * step that fetches the signature and verifies the temporary copy before it replaces the target.
 * On success, the signature is kept in accepted_ under the target path, so Installed and
 * VerifyBeforeStart can use it for that exact path later in the run without fetching it again.
 */
#include "update/SignedPrograms.h"

#include "update/SignatureCheck.h"
#include "update/UpdateEnvironment.h"
#include "update/UpdateLog.h"
#include "update/UpdateTexts.h"

#include "platform/TextCodec.h"

namespace update {

SignedPrograms::SignedPrograms(const UpdateEnvironment& env, const UpdateLog& log, HttpClient& http)
    : env_(env), log_(log), http_(http)
{
}

bool SignedPrograms::Verify(const std::string& file, const std::string& shownFile, const std::string& signature,
                            const char* refusalText)
{
    const SignatureStatus status = VerifySignature(file, signature, env_.PublicKeyFile());
    // The shown name is converted from UTF-8 to Windows-1252 to match the log's other texts.
    const std::string shown = platform::wideToCp1252(platform::utf8ToWide(shownFile));
    if (status == SignatureStatus::Valid) {
        log_.WriteLog(LocalizeText(Ansi("Signaturen godkänd: ")) + shown);
        return true;
    }
    log_.WriteLog(LocalizeText(Ansi(refusalText)) + shown + " (" + SignatureStatusText(status) + ")");
    return false;
}

DownloadStatus SignedPrograms::Download(const std::string& url, const std::string& target,
                                        const std::string& signatureUrl, ProgressWindow* window,
                                        DownloadOptions options)
{
    std::string signature;
    options.executable = true;
    // The callback checks the temporary copy before it replaces the target and stores the fetched
    // signature through the reference. A failed fetch gives "", which verifies as NoSignature and
    // is refused.
    options.accept = [&](const std::string& tempFile) {
        signature = FetchAnswer(http_, signatureUrl, kMaxSignatureBytes, window, log_).value_or("");
        return Verify(tempFile, target, signature, "Ogiltig signatur, installeras inte: ");
    };
    const DownloadStatus status = DownloadFile(http_, url, target, window, log_, options);
    if (status == DownloadStatus::Ok)
        accepted_[target] = signature;
    return status;
}

bool SignedPrograms::VerifyBeforeStart(const std::string& file, const std::string& signatureUrl,
                                       ProgressWindow* window)
{
    // The lookup uses the exact path string. With no entry and an empty signature address, the
    // signature stays empty and the start is refused.
    const auto accepted = accepted_.find(file);
    std::string signature;
    if (accepted != accepted_.end())
        signature = accepted->second;
    else if (!signatureUrl.empty())
        signature = FetchAnswer(http_, signatureUrl, kMaxSignatureBytes, window, log_).value_or("");
    return Verify(file, file, signature, "Ogiltig signatur, startas inte: ");
}

} // namespace update
