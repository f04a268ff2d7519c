// The signature check on files from outside: the input is a public-key file
// (PEM) with the signature file's bytes after its end line, or a public-key
// file alone checked with a signature of the right length. The check must
// give a status and never crash.

#include "platform/TextCodec.h"
#include "platform/fuzz/FuzzSupport.h"
#include "update/SignatureCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The file the seeds' signatures were made for.
constexpr std::string_view kSignedText = "update\n";
constexpr std::string_view kEndLine = "-----END PUBLIC KEY-----\n";

// In a sandbox that goes with the run.
struct Files {
    Files()
    {
        if (!platform::writeFileBytes(signedFile, kSignedText))
            std::abort();
    }
    fuzzsupport::Sandbox sandbox{"fuzz_update_signature"};
    std::string signedFile = sandbox.path("update"), key = sandbox.path("update.pub"),
                signature = sandbox.path("update.sig");
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const Files files;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t end = input.rfind(kEndLine);
    const std::string_view key = end == std::string_view::npos ? input : input.substr(0, end + kEndLine.size());
    const std::string signature = end == std::string_view::npos ? std::string(64, '\x5a')
                                                                 : std::string(input.substr(key.size()));
    if (!platform::writeFileBytes(files.key, key) || !platform::writeFileBytes(files.signature, signature))
        return 0;
    const update::SignatureStatus status = update::VerifySignature(files.signedFile, files.signature, files.key);
    (void)update::SignatureStatusText(status);
    // Without the key or without the signature file a signature is never valid.
    if (update::VerifySignature(files.signedFile, files.signature, files.key + ".none") ==
            update::SignatureStatus::Valid ||
        update::VerifySignature(files.signedFile, files.signature + ".none", files.key) ==
            update::SignatureStatus::Valid)
        std::abort();
    return 0;
}
