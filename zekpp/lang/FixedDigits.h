#pragma once
// Exact fixed-point conversion of a double for the NC number format, done by
// the library itself so the digits never depend on the C runtime: the exact
// binary value is rounded to the given places with halves away from zero
// (2.5 at 0 places is "3", 0.125 at 2 places is "0.13").

#include <string>

namespace zekpp {

struct FixedDigits {
    // The digits of |value| * 10^places, rounded, without leading zeros
    // (empty when the rounded value is 0).
    std::string digits;
    // Position of the decimal point within the digits: the count of integer
    // digits; 0 or negative for values under 1 (that many zeros follow the
    // point first).
    int pointPosition = 0;
    bool negative = false;
};

// The same in a fixed buffer, for values below 2^52 (every number the NC
// format writes); no allocation.
struct SmallFixedDigits {
    static constexpr int kCapacity = 40;
    char digits[kCapacity];
    int count = 0;
    int pointPosition = 0;
    bool negative = false;
};

inline constexpr int kFixedDigitsMaxPlaces = 17;

// places is taken as 0..kFixedDigitsMaxPlaces; NaN counts as 0 and an infinity
// as the largest double.
FixedDigits ToFixedDigits(double value, int places);
// False (out unchanged) when |value| is 2^52 or more or not finite.
bool ToSmallFixedDigits(double value, int places, SmallFixedDigits& out);

} // namespace zekpp
