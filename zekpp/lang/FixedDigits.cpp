#include "zekpp/lang/FixedDigits.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace zekpp {

namespace {

using u128 = unsigned __int128;

std::string ToDecimal(u128 n)
{
    std::string digits;
    while (n != 0) {
        digits += static_cast<char>('0' + static_cast<int>(n % 10));
        n /= 10;
    }
    std::reverse(digits.begin(), digits.end());
    return digits;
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

} // namespace

FixedDigits ToFixedDigits(double value, int places)
{
    places = std::clamp(places, 0, kFixedDigitsMaxPlaces);
    FixedDigits result;
    if (std::isnan(value))
        value = 0.0;
    if (std::isinf(value))
        value = std::copysign(std::numeric_limits<double>::max(), value);
    result.negative = std::signbit(value);
    const double magnitude = std::fabs(value);

    if (magnitude != 0.0) {
        // magnitude = mantissa * 2^exponent exactly, mantissa below 2^53.
        int binaryExponent = 0;
        const double fraction = std::frexp(magnitude, &binaryExponent);
        const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
        const int exponent = binaryExponent - 53;

        if (exponent >= 0) {
            result.digits = ShiftedDecimal(mantissa, exponent) + std::string(static_cast<std::size_t>(places), '0');
        } else {
            u128 scaled = mantissa;
            for (int i = 0; i < places; ++i)
                scaled *= 10; // below 2^53 * 10^17 < 2^110
            const int shift = -exponent;
            u128 rounded = 0;
            if (shift < 120) {
                rounded = scaled >> shift;
                if (((scaled >> (shift - 1)) & 1) != 0)
                    ++rounded; // the dropped part is at least one half
            }
            result.digits = ToDecimal(rounded);
        }
    }
    result.pointPosition = static_cast<int>(result.digits.size()) - places;
    return result;
}

} // namespace zekpp
