/*
 * Writes a double as NC number text under an NcNumberFormat. The value is clamped to H integer
 * digits and converted to a fixed digit string with D decimals. If rounding then carries it past H
 * digits, 10^H - 1 is converted instead. The writer emits the sign, leading fill, leading zeros,
 * integer digits and trimmed or filled decimals, then pads to the field width. The string overload
 * formats into a kNcNumberMax-byte stack buffer and copies the written length.
 */
#include "zekpp/lang/NcNumberFormat.h"

#include "zekpp/lang/FixedDigits.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zekpp {

namespace {

// Multiplies up from 1.0, so an exponent of 0 or below gives 1.0; callers pass 0 to 15.
double PowerOfTen(int exponent)
{
    double p = 1.0;
    for (int i = 0; i < exponent; ++i)
        p *= 10.0;
    return p;
}

// True also for a digit string with no digits at all.
bool AllZeros(const SmallFixedDigits& fixed)
{
    return std::all_of(fixed.digits, fixed.digits + fixed.count, [](char c) { return c == '0'; });
}

// When ToSmallFixedDigits reports failure, zero with the same number of decimals is converted in
// its place.
void Convert(double value, int places, SmallFixedDigits& fixed)
{
    // The clamp to at most 15 integer digits keeps every value below 2^52.
    if (!ToSmallFixedDigits(value, places, fixed))
        ToSmallFixedDigits(0.0, places, fixed);
}

} // namespace

std::size_t FormatNcNumber(double value, const NcNumberFormat& format, char* out)
{
    const int places = std::max(format.decimals, 0);
    // With H limited to 0..15, limit runs from 1 to 10^15. Example: H = 3 gives limit 1000, and
    // 1234.5 becomes 999.
    const int maxDigits = std::clamp(format.maxIntegerDigits, 0, 15);
    const double limit = PowerOfTen(maxDigits);

    // Clamp to H integer digits, before and after rounding: a value that
    // rounds up to 10^H must not lose its leading digit.
    if (std::fabs(value) > limit)
        value = std::copysign(limit - 1.0, value);
    SmallFixedDigits fixed;
    Convert(value, places, fixed);
    // Example with H = 3 and D = 3: 999.9996 passes the first clamp but rounds to 1000.000, whose
    // four integer digits exceed H, so 999 is converted instead.
    if (fixed.pointPosition > maxDigits)
        Convert(std::copysign(limit - 1.0, value), places, fixed);

    std::size_t n = 0;
    auto repeat = [&](char c, int count) {
        for (int i = 0; i < count; ++i)
            out[n++] = c;
    };
    // A negative value that rounds to zero, such as -0.0004 with three decimals, gets no minus
    // sign.
    const bool negative = fixed.negative && !AllZeros(fixed);
    const std::optional<char> sign = negative ? format.minusSign : format.plusSign;
    if (sign)
        out[n++] = *sign;

    int integerDigits = fixed.pointPosition;
    int next = 0; // next digit of fixed.digits to write
    if (integerDigits > maxDigits) {
        next = integerDigits - maxDigits;
        integerDigits = maxDigits;
    }
    // Lead characters fill the integer field up to H positions; when h exceeds H the count is
    // negative and nothing is written.
    if (format.lead)
        repeat(*format.lead, maxDigits - std::max(format.minIntegerDigits, integerDigits));
    if (integerDigits < format.minIntegerDigits)
        repeat('0', integerDigits > 0 ? format.minIntegerDigits - integerDigits : format.minIntegerDigits);
    if (integerDigits > 0) {
        std::memcpy(out + n, fixed.digits + next, static_cast<std::size_t>(integerDigits));
        n += static_cast<std::size_t>(integerDigits);
        next += integerDigits;
    }

    if (places > 0) {
        const std::size_t pointAt = n;
        if (format.point)
            out[n++] = *format.point;
        char decimals[SmallFixedDigits::kCapacity];
        int count = 0;
        // A negative pointPosition counts the zeros between the point and the first stored digit;
        // at most places of them are written.
        if (fixed.pointPosition < 0)
            for (int i = std::min(-fixed.pointPosition, places); i > 0; --i)
                decimals[count++] = '0';
        while (count < places && next < fixed.count)
            decimals[count++] = fixed.digits[next++];
        while (count < places)
            decimals[count++] = '0';

        // Trailing zeros beyond d become R (or go).
        int kept = count;
        // Example: D = 3 and d = 1 trim 2.500 to 2.5, followed by two fill characters when R is
        // set; with d = -1, 2.000 keeps no decimals.
        while (kept > 0 && decimals[kept - 1] == '0' && kept > format.keptDecimals)
            --kept;
        std::memcpy(out + n, decimals, static_cast<std::size_t>(kept));
        n += static_cast<std::size_t>(kept);
        if (format.fill)
            repeat(*format.fill, count - kept);
        // With nothing kept and d negative, the point is overwritten by the fill character, or
        // removed by shifting the bytes after it one place left.
        if (kept == 0 && format.keptDecimals < 0 && format.point) {
            if (format.fill) {
                out[pointAt] = *format.fill;
            } else {
                std::memmove(out + pointAt, out + pointAt + 1, n - pointAt - 1);
                --n;
            }
        }
    }

    // Padding goes on the right, and only when a fill character is set.
    if (format.width > 0 && format.fill && static_cast<int>(n) < format.width)
        repeat(*format.fill, format.width - static_cast<int>(n));
    return n;
}

std::string FormatNcNumber(double value, const NcNumberFormat& format)
{
    char buffer[kNcNumberMax];
    return std::string(buffer, FormatNcNumber(value, format, buffer));
}

} // namespace zekpp
