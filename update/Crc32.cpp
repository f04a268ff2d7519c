/*
 * Computes CRC-32 values with zlib's crc32 for single bytes, memory buffers and whole files, and
 * compares them with CRCs listed as signed decimal text. The listed text is parsed into an int32,
 * and the computed unsigned CRC is reinterpreted as int32 before comparing. A CRC with its top bit
 * set must therefore be listed as a negative number.
 */
#include "update/Crc32.h"
#include "platform/FileRead.h"
#include "platform/TextCodec.h"

#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

namespace update {

void InitCrc32Table()
{
    (void)get_crc_table();
}

std::uint32_t UpdateCrc32(std::uint8_t byte, std::uint32_t value)
{
    // zlib complements before and after; undo both to get the raw table step.
    const Bytef data = byte;
    return ~static_cast<std::uint32_t>(crc32(~value & 0xFFFFFFFFu, &data, 1));
}

std::uint32_t BufferCrc32(const std::string& bytes)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    const auto* data = reinterpret_cast<const Bytef*>(bytes.data());
    std::size_t left = bytes.size();
    while (left > 0) {
        // zlib takes uInt lengths, so large strings are fed in 1 MiB pieces, and an empty string
        // returns the initial value 0.
        const uInt chunk = static_cast<uInt>(std::min<std::size_t>(left, 1u << 20));
        crc = crc32(crc, data, chunk);
        data += chunk;
        left -= chunk;
    }
    return static_cast<std::uint32_t>(crc);
}

std::uint32_t FileCrc32(const std::string& path)
{
    platform::FileError why;
    const int fd = platform::openRegularFile(path, &why);
    if (fd < 0)
        throw FileError(platform::wideToUtf8(platform::fileErrorText(path, why)));
    uLong crc = crc32(0L, Z_NULL, 0);
    unsigned char block[65536];
    for (;;) {
        // read is retried on EINTR; any other error closes the descriptor before throwing.
        const ssize_t got = ::read(fd, block, sizeof block);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            ::close(fd);
            throw FileError("cannot read " + path + ": " + std::strerror(error));
        }
        if (got == 0)
            break;
        crc = crc32(crc, block, static_cast<uInt>(got));
    }
    ::close(fd);
    return static_cast<std::uint32_t>(crc);
}

std::int32_t SignedCrc(std::uint32_t crc)
{
    return static_cast<std::int32_t>(crc);
}

std::optional<std::int32_t> ParseListedCrc(const std::string& text)
{
    std::size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        negative = text[at] == '-';
        ++at;
    }
    if (at == text.size())
        return std::nullopt;
    long long value = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        // Rejecting values past 2147483648 keeps the sum from overflowing. 2147483648 itself
        // passes so that "-2147483648" is accepted, and the range check below rejects it without a
        // sign.
        if (value > 2147483648LL)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

bool CrcMatches(std::uint32_t crc, const std::string& listed)
{
    const auto number = ParseListedCrc(listed);
    // For example, crc 0xFFFFFFFF is -1 as signed, so "-1" matches while "4294967295" fails to
    // parse and never matches.
    return number && *number == SignedCrc(crc);
}

} // namespace update
