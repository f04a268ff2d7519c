#pragma once
// Number text in the C locale ('.' as decimal point, no grouping), whatever
// locale the process runs in. Every writer of files formats numbers here.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// printf-style formatting in the C locale: cFormat("%f", 0.5) == "0.500000".
std::string cFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Shorthands: "%f" (six decimals) and "%d".
std::string cFormatFixed(double value);
std::string cFormatInt(long long value);
// Fixed notation with the given decimals; a value that rounds to zero is
// written without a minus sign ("0.000000", never "-0.000000").
std::string cFormatFixedUnsignedZero(double value, int decimals = 6);

// The longest "%f" text a number field shows (the fields trim it in a buffer
// of 200 characters and show a longer one as 0), and whether the number's
// text is one of those: finite and below about 1e191 in size.
inline constexpr std::size_t kLongestFieldNumberText = 199;
bool cFitsNumberField(double value);

// strtod in the C locale: leading blanks skipped, sign, digits, '.', exponent.
// The number of characters used goes to *consumed (0 when no number was
// found, then the result is 0.0). Never reads past the view.
// A number that is not finite ("inf", "nan", or digits beyond the range of a
// double) is no number: only a damaged file holds one, and no caller can draw,
// compute or write with it. The result is then 0.0 with *consumed 0, and
// *nonFinite (when given) is set, so that a reader that must tell a damaged
// value from a missing one can.
double cParseDouble(std::string_view text, std::size_t* consumed = nullptr, bool* nonFinite = nullptr);

// strtol in base 10 in the C locale: leading blanks, optional sign, digits;
// the value is clamped to the range of long long; *consumed as above;
// *outOfRange (when given) tells whether it was clamped.
long long cParseLong(std::string_view text, std::size_t* consumed = nullptr, bool* outOfRange = nullptr);

// atoi/atof semantics: the leading number of the text, 0 when there is none;
// cParseInt clamps to the int range and *outOfRange tells whether it did.
int cParseInt(std::string_view text, std::size_t* consumed = nullptr, bool* outOfRange = nullptr);
inline double cAtof(std::string_view text) { return cParseDouble(text); }
inline int cAtoi(std::string_view text) { return cParseInt(text); }

} // namespace platform
