#include "zekpp/lang/NcNumberFormat.h"

#include "zekpp/lang/FixedDigits.h"

#include <algorithm>
#include <cmath>

namespace zekpp {

namespace {

double PowerOfTen(int exponent)
{
    double p = 1.0;
    for (int i = 0; i < exponent; ++i)
        p *= 10.0;
    return p;
}

bool AllZeros(const std::string& digits)
{
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c == '0'; });
}

} // namespace

std::string FormatNcNumber(double value, const NcNumberFormat& format)
{
    const int places = std::max(format.decimals, 0);
    const int maxDigits = std::clamp(format.maxIntegerDigits, 0, 15);
    const double limit = PowerOfTen(maxDigits);

    // Clamp to H integer digits, before and after rounding: a value that
    // rounds up to 10^H must not lose its leading digit.
    if (std::fabs(value) > limit)
        value = std::copysign(limit - 1.0, value);
    FixedDigits fixed = ToFixedDigits(value, places);
    if (fixed.pointPosition > maxDigits)
        fixed = ToFixedDigits(std::copysign(limit - 1.0, value), places);

    std::string out;
    const bool negative = fixed.negative && !AllZeros(fixed.digits);
    const std::optional<char> sign = negative ? format.minusSign : format.plusSign;
    if (sign)
        out += *sign;

    int integerDigits = fixed.pointPosition;
    std::size_t next = 0; // next digit of fixed.digits to write
    if (integerDigits > maxDigits) {
        next = static_cast<std::size_t>(integerDigits - maxDigits);
        integerDigits = maxDigits;
    }
    if (format.lead) {
        const int fills = maxDigits - std::max(format.minIntegerDigits, integerDigits);
        if (fills > 0)
            out.append(static_cast<std::size_t>(fills), *format.lead);
    }
    if (integerDigits < format.minIntegerDigits) {
        const int zeros = integerDigits > 0 ? format.minIntegerDigits - integerDigits : format.minIntegerDigits;
        out.append(static_cast<std::size_t>(zeros), '0');
    }
    if (integerDigits > 0) {
        out.append(fixed.digits, next, static_cast<std::size_t>(integerDigits));
        next += static_cast<std::size_t>(integerDigits);
    }

    if (places > 0) {
        const std::size_t pointAt = out.size();
        if (format.point)
            out += *format.point;
        std::string decimals;
        if (fixed.pointPosition < 0)
            decimals.append(static_cast<std::size_t>(std::min(-fixed.pointPosition, places)), '0');
        while (decimals.size() < static_cast<std::size_t>(places) && next < fixed.digits.size())
            decimals += fixed.digits[next++];
        decimals.resize(static_cast<std::size_t>(places), '0');

        // Trailing zeros beyond d become R (or go).
        std::size_t kept = decimals.size();
        while (kept > 0 && decimals[kept - 1] == '0' && static_cast<int>(kept) > format.keptDecimals)
            --kept;
        const std::size_t removed = decimals.size() - kept;
        out.append(decimals, 0, kept);
        if (format.fill)
            out.append(removed, *format.fill);
        if (kept == 0 && format.keptDecimals < 0 && format.point) {
            if (format.fill)
                out[pointAt] = *format.fill;
            else
                out.erase(pointAt, 1);
        }
    }

    if (format.width > 0 && format.fill && static_cast<int>(out.size()) < format.width)
        out.append(static_cast<std::size_t>(format.width) - out.size(), *format.fill);
    return out;
}

} // namespace zekpp
