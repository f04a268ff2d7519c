#pragma once
// The number format of NC output literals ("#X"): decimals, trailing-zero
// removal, integer digits, leading fill, decimal point, sign characters and a
// field width. Each output literal starts from the defaults below and changes
// them with its option directives.

#include <cstddef>
#include <optional>
#include <string>

namespace zekpp {

struct NcNumberFormat {
    int decimals = 3;                  // D: decimals written (below 0 counts as 0)
    int keptDecimals = -1;             // d: decimals trailing-zero removal keeps; -1 drops the point too
    int maxIntegerDigits = 9;          // H
    int minIntegerDigits = 1;          // h: leading zeros up to this many digits
    std::optional<char> fill;          // R: replaces removed trailing zeros, pads the width
    std::optional<char> lead;          // L: leading fill up to H integer digits
    std::optional<char> point = '.';   // P
    std::optional<char> plusSign;      // T: sign of values that are not negative
    std::optional<char> minusSign = '-'; // N
    int width = 0;                     // F: field width (0: none)
};

// Room for any number the format writes.
inline constexpr std::size_t kNcNumberMax = 96;

// The value in the format. A magnitude above 10^H, or one that rounds to
// 10^H or more, is written as 10^H - 1 with the value's own sign.
std::string FormatNcNumber(double value, const NcNumberFormat& format);
// The same into out (kNcNumberMax bytes); returns the length.
std::size_t FormatNcNumber(double value, const NcNumberFormat& format, char* out);

} // namespace zekpp
