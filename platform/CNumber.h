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

// strtod in the C locale: leading blanks skipped, sign, digits, '.', exponent
// (also "inf"/"nan" as strtod reads them). The number of characters used goes
// to *consumed (0 when no number was found, then the result is 0.0). Never
// reads past the view.
double cParseDouble(std::string_view text, std::size_t* consumed = nullptr);

// strtol in base 10 in the C locale: leading blanks, optional sign, digits;
// the value is clamped to the range of long long; *consumed as above.
long long cParseLong(std::string_view text, std::size_t* consumed = nullptr);

// atoi/atof semantics: the leading number of the text, 0 when there is none;
// cParseInt clamps to the int range.
int cParseInt(std::string_view text, std::size_t* consumed = nullptr);
inline double cAtof(std::string_view text) { return cParseDouble(text); }
inline int cAtoi(std::string_view text) { return cParseInt(text); }

} // namespace platform
