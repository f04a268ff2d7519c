#pragma once
// Code signatures of downloaded programs: a detached Ed25519 signature (64 raw bytes, served
// as "<file>.sig") over the whole file, checked against the installation's public key
// ("update.pub" beside the updater, PEM).

#include <string>

namespace update {

enum class SignatureStatus { Valid, NoKey, BadKey, NoSignature, Invalid, FileUnreadable };

// Checks the file against the signature with the public key file (UTF-8 paths); an empty
// signature is none.
SignatureStatus VerifySignature(const std::string& file, const std::string& signature,
                                const std::string& publicKeyFile);

// A short English reason for the log.
const char* SignatureStatusText(SignatureStatus status);

} // namespace update
