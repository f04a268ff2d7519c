/*
 * Implements the helpers once as templates over the character type, so the narrow and wide
 * versions behave alike. Conversion is done by the platform Windows-1252 codec. The buffer
 * variants convert the whole text first and then copy the result into the caller's buffer.
 */
#include "zekpp/util/TextHelpers.h"

#include "platform/TextCodec.h"

#include <type_traits>

namespace zekpp {

namespace {

template <typename Char>
constexpr const Char* Separators()
{
    if constexpr (std::is_same_v<Char, char>)
        return "\\/";
    else
        return L"\\/";
}

template <typename Char>
std::basic_string<Char> NamePart(std::basic_string_view<Char> path)
{
    // Either separator counts, and a trailing one yields an empty name: "a\" gives "".
    const std::size_t pos = path.find_last_of(Separators<Char>());
    if (pos == std::basic_string_view<Char>::npos)
        return std::basic_string<Char>(path);
    return std::basic_string<Char>(path.substr(pos + 1));
}

template <typename Char>
std::basic_string<Char> Replace(std::basic_string_view<Char> text, std::basic_string_view<Char> tag,
                                std::basic_string_view<Char> value)
{
    // An empty tag is treated as not found; find would match it at position 0 and put the value in
    // front.
    const std::size_t pos = tag.empty() ? std::basic_string_view<Char>::npos : text.find(tag);
    std::basic_string<Char> result;
    if (pos == std::basic_string_view<Char>::npos) {
        result.assign(text);
    } else {
        result.assign(text.substr(0, pos));
        result.append(value);
        result.append(text.substr(pos + tag.size()));
    }
    // The cut also applies when nothing was replaced, so an over-long text comes back shortened.
    if (result.size() > kReplaceTagMax)
        result.resize(kReplaceTagMax);
    return result;
}

template <typename Char, typename Source>
int CopyToBuffer(Char* buffer, std::size_t capacity, const Source& text)
{
    // A null buffer or zero capacity gets no write at all.
    if (buffer == nullptr || capacity == 0)
        return -1;
    // Room is needed for the NUL: a capacity of 4 holds at most 3 characters.
    if (text.size() + 1 > capacity) {
        buffer[0] = 0;
        return -1;
    }
    // The text has already been converted to the buffer's character type, so each element is
    // copied directly.
    for (std::size_t i = 0; i < text.size(); ++i)
        buffer[i] = text[i];
    buffer[text.size()] = 0;
    return static_cast<int>(text.size());
}

} // namespace

std::string PathNamePart(std::string_view path)
{
    return NamePart<char>(path);
}

std::wstring PathNamePartW(std::wstring_view path)
{
    return NamePart<wchar_t>(path);
}

std::string ReplaceTag(std::string_view text, std::string_view tag, std::string_view value)
{
    return Replace<char>(text, tag, value);
}

std::wstring ReplaceTagW(std::wstring_view text, std::wstring_view tag, std::wstring_view value)
{
    return Replace<wchar_t>(text, tag, value);
}

std::wstring AnsiToWide(std::string_view text)
{
    return platform::cp1252ToWide(text);
}

std::string WideToAnsi(std::wstring_view text)
{
    return platform::wideToCp1252(text);
}

int AnsiToWide(wchar_t* buffer, std::size_t capacity, std::string_view text)
{
    return CopyToBuffer(buffer, capacity, AnsiToWide(text));
}

int WideToAnsi(char* buffer, std::size_t capacity, std::wstring_view text)
{
    return CopyToBuffer(buffer, capacity, WideToAnsi(text));
}

} // namespace zekpp
