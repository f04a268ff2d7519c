/*
 * Helpers shared by the tests: a temporary folder removed with its object, whole-file writes and
 * reads, and an existence check. It also holds an Ed25519 Signer built on OpenSSL, and a suffix
 * that forces a buffer's CRC-32 to a chosen value by running the table step backwards.
 */
#include "TestSupport.h"

#include "update/Crc32.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace update_test {

TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "update-test-XXXXXX").string();
    // mkdtemp creates the folder and writes its unique name over the XXXXXX in place.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp");
    // The real folder, so paths compare equal with the resolved ones.
    path_ = std::filesystem::canonical(pattern).string() + "/";
}

TempFolder::~TempFolder()
{
    std::error_code error;
    // Errors are swallowed, so the destructor never throws.
    std::filesystem::remove_all(path_, error);
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    // Missing parent folders are created first.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Exists(const std::string& path)
{
    std::error_code error;
    // symlink_status does not follow links, so a dangling link still counts as present.
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

Signer::Signer()
{
    // The key is freed in the destructor.
    key_ = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    if (!key_)
        throw std::runtime_error("keygen");
}

Signer::~Signer()
{
    EVP_PKEY_free(static_cast<EVP_PKEY*>(key_));
}

std::string Signer::PublicKeyPem() const
{
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, static_cast<EVP_PKEY*>(key_));
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    std::string pem(data, static_cast<std::size_t>(size));
    BIO_free(bio);
    return pem;
}

std::string Signer::Sign(const std::string& bytes) const
{
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    // With a null digest, Ed25519 hashes the message itself, so signing is one EVP_DigestSign
    // call.
    EVP_DigestSignInit(md, nullptr, nullptr, nullptr, static_cast<EVP_PKEY*>(key_));
    // An Ed25519 signature is 64 bytes.
    unsigned char signature[64];
    std::size_t size = sizeof signature;
    EVP_DigestSign(md, signature, &size, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    EVP_MD_CTX_free(md);
    return std::string(reinterpret_cast<char*>(signature), size);
}

std::string CrcForgeSuffix(const std::string& prefix, std::uint32_t wanted)
{
    // The raw register runs without the final complement; each table entry has its own top byte,
    // so the four table indices can be found backwards from the wanted register.
    std::uint32_t table[256];
    for (unsigned j = 0; j < 256; ++j)
        table[j] = update::UpdateCrc32(static_cast<std::uint8_t>(j), 0);
    // The raw register is ~wanted. Working from the last step back, the entry whose top byte
    // matches the register's top byte is the one that step must use; XOR removes it, and the shift
    // brings up the next byte.
    std::uint32_t target = ~wanted;
    unsigned indices[4];
    for (int i = 3; i >= 0; --i) {
        unsigned j = 0;
        while ((table[j] >> 24) != (target >> 24))
            ++j;
        indices[i] = j;
        target = (target ^ table[j]) << 8;
    }
    // Complementing the finished sum gives the raw register after the prefix.
    std::uint32_t reg = ~update::BufferCrc32(prefix);
    std::string suffix;
    for (unsigned index : indices) {
        // Choosing the low byte of register XOR index makes the step index exactly that table
        // entry, so the four steps reproduce the indices found above.
        const auto byte = static_cast<std::uint8_t>((reg ^ index) & 0xFF);
        suffix += static_cast<char>(byte);
        reg = update::UpdateCrc32(byte, reg);
    }
    return suffix;
}

} // namespace update_test
