#pragma once
// Code signatures of downloaded programs: a detached Ed25519 signature (64 raw bytes in
// "<file>.sig") over the whole file, checked against the installation's public key
// ("update.pub" beside the updater, PEM).

#include <string>

namespace update {

enum class SignatureStatus { Valid, NoKey, BadKey, NoSignature, Invalid, FileUnreadable };

// Checks the file against the signature file with the public key file (UTF-8 paths).
SignatureStatus VerifySignature(const std::string& file, const std::string& signatureFile,
                                const std::string& publicKeyFile);

// A short English reason for the log.
const char* SignatureStatusText(SignatureStatus status);

} // namespace update
