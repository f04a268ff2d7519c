// The signature check on files from outside: the input is a public-key file
// (PEM) with the signature file's bytes after its end line, or a public-key
// file alone checked with a signature of the right length. The check must
// give a status and never crash.

#include "platform/KnownFolders.h"
#include "platform/TextCodec.h"
#include "update/SignatureCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// The file the seeds' signatures were made for.
constexpr std::string_view kSignedText = "update\n";
constexpr std::string_view kEndLine = "-----END PUBLIC KEY-----\n";

struct Files {
    Files()
    {
        folder = platform::privateTempFolder().value_or("/tmp") + "/fuzz-signature-" + std::to_string(::getpid());
        if (!platform::createFolders(folder))
            std::abort();
        signedFile = folder + "/update";
        key = folder + "/update.pub";
        signature = folder + "/update.sig";
        if (!platform::writeFileBytes(signedFile, kSignedText))
            std::abort();
    }
    // The run leaves nothing behind in the temporary folder.
    ~Files()
    {
        for (const std::string& file : {signedFile, key, signature})
            ::unlink(file.c_str());
        ::rmdir(folder.c_str());
    }
    std::string folder, signedFile, key, signature;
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
