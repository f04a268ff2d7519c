#include "zekpp/lang/FixedDigits.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace zekpp {

namespace {

using u128 = unsigned __int128;

// Digits of n, most significant first, into out; returns their count.
int WriteDecimal(u128 n, char* out)
{
    char reversed[40];
    int count = 0;
    // Above 2^64 a slow 128-bit division; the rest in 64 bits.
    while (n > std::numeric_limits<std::uint64_t>::max()) {
        reversed[count++] = static_cast<char>('0' + static_cast<int>(n % 10));
        n /= 10;
    }
    for (auto m = static_cast<std::uint64_t>(n); m != 0; m /= 10)
        reversed[count++] = static_cast<char>('0' + static_cast<int>(m % 10));
    for (int i = 0; i < count; ++i)
        out[i] = reversed[count - 1 - i];
    return count;
}

// mantissa * 2^exponent (exponent >= 0) in decimal, exactly.
std::string ShiftedDecimal(std::uint64_t mantissa, int exponent)
{
    std::vector<int> little; // decimal digits, least significant first
    for (std::uint64_t m = mantissa; m != 0; m /= 10)
        little.push_back(static_cast<int>(m % 10));
    for (int i = 0; i < exponent; ++i) {
        int carry = 0;
        for (int& d : little) {
            const int v = d * 2 + carry;
            d = v % 10;
            carry = v / 10;
        }
        if (carry != 0)
            little.push_back(carry);
    }
    std::string digits;
    for (auto it = little.rbegin(); it != little.rend(); ++it)
        digits += static_cast<char>('0' + *it);
    return digits;
}

// |value| * 10^places rounded half away from zero, for a magnitude below 2^52
// (the binary exponent of the mantissa is then negative).
u128 ScaledRounded(double magnitude, int places)
{
    if (magnitude == 0.0)
        return 0;
    // magnitude = mantissa * 2^(binaryExponent - 53), the mantissa with its top bit (2^52) set.
    int binaryExponent = 0;
    std::uint64_t mantissa = 0;
    const auto bits = std::bit_cast<std::uint64_t>(magnitude);
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    if (biased != 0) {
        mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
        binaryExponent = biased - 1022;
    } else {
        const double fraction = std::frexp(magnitude, &binaryExponent);
        mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    }
    const int shift = 53 - binaryExponent;
    // Mostly the scaled mantissa fits 64 bits (always for 3 places or fewer).
    std::uint64_t power = 1;
    for (int i = 0; i < places; ++i)
        power *= 10;
    std::uint64_t narrow = 0;
    if (places <= 19 && !__builtin_mul_overflow(mantissa, power, &narrow)) {
        if (shift >= 64)
            return shift == 64 ? narrow >> 63 : 0; // only the rounding bit can be left
        std::uint64_t rounded = narrow >> shift;
        if (((narrow >> (shift - 1)) & 1) != 0)
            ++rounded;
        return rounded;
    }
    u128 scaled = mantissa;
    for (int i = 0; i < places; ++i)
        scaled *= 10; // below 2^53 * 10^17 < 2^110
    if (shift >= 120)
        return 0;
    u128 rounded = scaled >> shift;
    if (((scaled >> (shift - 1)) & 1) != 0)
        ++rounded; // the dropped part is at least one half
    return rounded;
}

constexpr double kSmallLimit = 4503599627370496.0; // 2^52

} // namespace

bool ToSmallFixedDigits(double value, int places, SmallFixedDigits& out)
{
    places = std::clamp(places, 0, kFixedDigitsMaxPlaces);
    if (std::isnan(value))
        value = 0.0;
    const double magnitude = std::fabs(value);
    if (!(magnitude < kSmallLimit))
        return false;
    out.negative = std::signbit(value);
    out.count = WriteDecimal(ScaledRounded(magnitude, places), out.digits);
    out.pointPosition = out.count - places;
    return true;
}

FixedDigits ToFixedDigits(double value, int places)
{
    places = std::clamp(places, 0, kFixedDigitsMaxPlaces);
    FixedDigits result;
    SmallFixedDigits small;
    if (ToSmallFixedDigits(value, places, small)) {
        result.digits.assign(small.digits, static_cast<std::size_t>(small.count));
        result.pointPosition = small.pointPosition;
        result.negative = small.negative;
        return result;
    }
    if (std::isinf(value))
        value = std::copysign(std::numeric_limits<double>::max(), value);
    result.negative = std::signbit(value);
    // magnitude = mantissa * 2^exponent exactly, mantissa below 2^53, exponent >= 0.
    int binaryExponent = 0;
    const double fraction = std::frexp(std::fabs(value), &binaryExponent);
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    result.digits = ShiftedDecimal(mantissa, binaryExponent - 53) + std::string(static_cast<std::size_t>(places), '0');
    result.pointPosition = static_cast<int>(result.digits.size()) - places;
    return result;
}

} // namespace zekpp
