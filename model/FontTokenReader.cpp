/*
 * Splits the owned text into blank-separated tokens with a cursor that only moves forward. Int and
 * Double each take one token through Word and parse it with std::from_chars, which ignores the
 * locale. A token that fails to parse is still used up.
 */
#include "model/FontTokenReader.h"

#include <charconv>
#include <cmath>

namespace {

bool isBlank(char c)
{
    // The same six characters that isspace treats as blank in the C locale.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

} // namespace

bool FontTokenReader::Word(std::string_view& word)
{
    while (pos_ < text_.size() && isBlank(text_[pos_]))
        ++pos_;
    if (pos_ >= text_.size())
        return false;
    const size_t start = pos_;
    while (pos_ < text_.size() && !isBlank(text_[pos_]))
        ++pos_;
    // A view into text_, which is never changed, so it stays valid as long as the reader.
    word = std::string_view(text_).substr(start, pos_ - start);
    return true;
}

bool FontTokenReader::Int(int32_t& value)
{
    std::string_view w;
    if (!Word(w))
        return false;
    const char* first = w.data();
    const char* last = w.data() + w.size();
    // from_chars refuses a leading '+', so one is skipped first: "+12" reads as 12, "++1" fails.
    if (first != last && *first == '+')
        ++first;
    int32_t v = 0;
    auto [ptr, ec] = std::from_chars(first, last, v);
    // ptr != last refuses a token with anything after the number ("12abc"), and a value out of
    // int32 range gives an error code, so value is left untouched.
    if (ec != std::errc() || ptr != last)
        return false;
    value = v;
    return true;
}

bool FontTokenReader::Double(double& value)
{
    std::string_view w;
    if (!Word(w))
        return false;
    const char* first = w.data();
    const char* last = w.data() + w.size();
    if (first != last && *first == '+')
        ++first;
    double v = 0;
    auto [ptr, ec] = std::from_chars(first, last, v, std::chars_format::general);
    // from_chars in general format accepts "inf" and "nan", so isfinite is what refuses them.
    if (ec != std::errc() || ptr != last || !std::isfinite(v))
        return false;
    value = v;
    return true;
}
