#pragma once
// CRC-32 of IEEE 802.3 (reflected polynomial 0xEDB88320), as the update list states it.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace update {

// A file that cannot be opened, read or written.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Prepares the lookup table (kept for callers that expect the step; the table is built in).
void InitCrc32Table();

// One byte into the running value: table[(value ^ byte) & 0xFF] ^ (value >> 8).
std::uint32_t UpdateCrc32(std::uint8_t byte, std::uint32_t value);

// CRC-32 of a whole buffer (start 0xFFFFFFFF, result complemented).
std::uint32_t BufferCrc32(const std::string& bytes);

// CRC-32 of a whole file, read only; throws FileError when it cannot be opened or read.
std::uint32_t FileCrc32(const std::string& path);

// The unsigned CRC read as two's complement, as the server writes it.
std::int32_t SignedCrc(std::uint32_t crc);

// A listed CRC: a signed 32-bit decimal number (optional sign, digits only). Anything
// else, an unsigned value above 2147483647 included, is no CRC and never matches.
std::optional<std::int32_t> ParseListedCrc(const std::string& text);

// True when the file's CRC equals the listed one.
bool CrcMatches(std::uint32_t crc, const std::string& listed);

} // namespace update
