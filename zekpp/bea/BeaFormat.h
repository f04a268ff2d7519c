#pragma once
// Constants of the bea machining file format. All numbers are little-endian; doubles are
// IEEE 754 binary64, floats binary32.

#include <cstddef>
#include <cstdint>

namespace zekpp {

inline constexpr std::uint8_t kBeaLeadIn = 0xFF;
inline constexpr std::uint32_t kBeaVersion = 600;       // version this writer produces
inline constexpr std::uint32_t kBeaMinorVersion = 40;

inline constexpr std::size_t kBeaNameField = 15;        // program name field in the header
inline constexpr std::size_t kBeaProgramTextField = 80; // program text field in the header
inline constexpr std::size_t kBeaTextRecordField = 81;  // each of the three texts of a text record
inline constexpr std::size_t kBeaHeaderSize = 161;      // lead-in and header of version 600

// A counted string stores its length including the NUL in a uint16.
inline constexpr std::size_t kBeaMaxCountedString = 0xFFFF - 1;

// The reader keeps at most this many characters of a tool name.
inline constexpr std::size_t kBeaMaxToolName = 40;

// Versions the reader accepts: 0 to 19, 21, 227 to 600.
constexpr bool BeaVersionAccepted(std::uint32_t version)
{
    return version <= 19 || version == 21 || (version >= 227 && version <= 600);
}

}  // namespace zekpp
