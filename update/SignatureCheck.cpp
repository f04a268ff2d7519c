/*
 * Checks a detached Ed25519 signature over a whole file with OpenSSL and turns each outcome into a
 * short log text. VerifySignature checks in a fixed order: the PEM public key, then the
 * signature's length, then the file read under a size bound, and finally the verification itself.
 * Each stage that fails has its own status, so a missing key is reported before a missing
 * signature.
 */
#include "update/SignatureCheck.h"

#include "platform/TextCodec.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace update {

namespace {

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using BioPtr = std::unique_ptr<BIO, decltype(&BIO_free)>;
using MdPtr = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

// A raw Ed25519 signature is always 64 bytes.
constexpr std::size_t kSignatureSize = 64;
// A program of this system is some tens of megabytes; the bound only keeps a
// device or a runaway file out of the memory.
constexpr std::size_t kMaxSignedFileBytes = std::size_t{1} << 30;

} // namespace

SignatureStatus VerifySignature(const std::string& file, const std::string& signature,
                                const std::string& publicKeyFile)
{
    std::string pem;
    if (!platform::readFileBytes(publicKeyFile, pem))
        return SignatureStatus::NoKey;
    BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), &BIO_free);
    if (!bio)
        return SignatureStatus::BadKey;
    KeyPtr key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
    // Any key type other than Ed25519 counts as BadKey, even when the PEM parses.
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_ED25519)
        return SignatureStatus::BadKey;

    // An empty signature means NoSignature; any other length than 64 means Invalid.
    if (signature.empty())
        return SignatureStatus::NoSignature;
    if (signature.size() != kSignatureSize)
        return SignatureStatus::Invalid;

    std::string content;
    if (!platform::readFileBytes(file, content, kMaxSignedFileBytes))
        return SignatureStatus::FileUnreadable;

    MdPtr md(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Ed25519 takes no separate digest, so the digest argument is null, and the check runs once
    // over the whole content with EVP_DigestVerify rather than in streamed updates.
    if (!md || EVP_DigestVerifyInit(md.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return SignatureStatus::BadKey;
    const int ok = EVP_DigestVerify(md.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                                    signature.size(), reinterpret_cast<const unsigned char*>(content.data()),
                                    content.size());
    // Only a return of 1 is valid; 0 and negative error codes both count as Invalid.
    return ok == 1 ? SignatureStatus::Valid : SignatureStatus::Invalid;
}

const char* SignatureStatusText(SignatureStatus status)
{
    switch (status) {
    case SignatureStatus::Valid: return "valid signature";
    case SignatureStatus::NoKey: return "no public key update.pub";
    case SignatureStatus::BadKey: return "update.pub is no Ed25519 public key";
    case SignatureStatus::NoSignature: return "no signature";
    case SignatureStatus::Invalid: return "invalid signature";
    case SignatureStatus::FileUnreadable: return "file unreadable";
    }
    // Reached only for a value outside the enumeration.
    return "unknown";
}

} // namespace update
