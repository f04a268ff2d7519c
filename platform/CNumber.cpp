/*
 * Formats and parses numbers with the calling thread switched to the C locale for each call, so
 * the decimal point is always '.'. All formatting goes through cFormat. cParseInt goes through
 * cParseLong. Both parsers hand the C library a terminated copy of the text, cut at its first NUL.
 */
#include "platform/CNumber.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace platform {

namespace {

// The C locale object, made once; uselocale switches only the calling thread.
locale_t cLocale()
{
    // Made on the first call and kept for the life of the process; every scope shares this one
    // object.
    static const locale_t loc = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// Runs a call with the calling thread in the C locale.
class CLocaleScope {
public:
    // Remembers the thread's previous locale so the destructor can put it back, even when the call
    // in between throws; copying is deleted so that the restore happens once.
    CLocaleScope() : previous_(::uselocale(cLocale())) {}
    ~CLocaleScope() { ::uselocale(previous_); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t previous_;
};

} // namespace

std::string cFormat(const char* format, ...)
{
    CLocaleScope scope;
    va_list args;
    va_start(args, format);
    va_list copy;
    // The first vsnprintf consumes args, so a copy is kept for a second pass when the text does
    // not fit.
    va_copy(copy, args);
    char small[128];
    const int needed = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string out;
    if (needed < 0) {
        va_end(copy);
        return out;
    }
    if (static_cast<std::size_t>(needed) < sizeof small) {
        out.assign(small, static_cast<std::size_t>(needed));
    } else {
        // One more byte for the terminator that vsnprintf writes: needed 200 gives a 201-byte
        // buffer, then the string is trimmed back to 200.
        out.resize(static_cast<std::size_t>(needed) + 1);
        std::vsnprintf(out.data(), out.size(), format, copy);
        out.resize(static_cast<std::size_t>(needed));
    }
    va_end(copy);
    return out;
}

std::string cFormatFixed(double value)
{
    return cFormat("%f", value);
}

bool cFitsNumberField(double value)
{
    // Every number of a real document is far below the size where the text
    // grows too long; only those near it are written out to count.
    if (std::fabs(value) < 1e189)
        return true;
    return std::isfinite(value) && cFormatFixed(value).size() <= kLongestFieldNumberText;
}

std::string cFormatFixedUnsignedZero(double value, int decimals)
{
    std::string text = cFormat("%.*f", decimals, value);
    // The sign is dropped only when zeros and points follow it: "-0.000000" becomes "0.000000",
    // while "-0.000001" keeps its sign.
    if (!text.empty() && text[0] == '-' && text.find_first_not_of("0.", 1) == std::string::npos)
        text.erase(0, 1);
    return text;
}

std::string cFormatInt(long long value)
{
    return cFormat("%lld", value);
}

double cParseDouble(std::string_view text, std::size_t* consumed, bool* nonFinite)
{
    // strtod needs a terminated string, so the text is copied up to its first NUL, which keeps the
    // parse inside the view.
    const std::string copy(text.substr(0, text.find('\0')));
    CLocaleScope scope;
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    auto used = static_cast<std::size_t>(end - copy.c_str());
    // strtod returns digits that overflow a double as infinity, so they also count as damaged.
    const bool damaged = used != 0 && !std::isfinite(value);
    if (damaged)
        used = 0;
    if (consumed)
        *consumed = used;
    if (nonFinite)
        *nonFinite = damaged;
    return used == 0 ? 0.0 : value;
}

long long cParseLong(std::string_view text, std::size_t* consumed, bool* outOfRange)
{
    const std::string copy(text.substr(0, text.find('\0')));
    CLocaleScope scope;
    char* end = nullptr;
    // Cleared first so that ERANGE can only come from this strtoll call.
    errno = 0;
    const long long value = std::strtoll(copy.c_str(), &end, 10);
    const auto used = static_cast<std::size_t>(end - copy.c_str());
    if (consumed)
        *consumed = used;
    if (outOfRange)
        *outOfRange = used != 0 && errno == ERANGE;
    return used == 0 ? 0 : value; // strtoll already clamps on overflow
}

int cParseInt(std::string_view text, std::size_t* consumed, bool* outOfRange)
{
    bool clamped = false;
    const long long value = cParseLong(text, consumed, &clamped);
    if (outOfRange)
        *outOfRange = clamped || value > INT_MAX || value < INT_MIN;
    // "3000000000" parses as 3000000000 in cParseLong, which exceeds INT_MAX, so *outOfRange is
    // set and INT_MAX is returned.
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

} // namespace platform
