/*
 * Pure string helpers for the update protocol; none keeps state. They split list fields and lines,
 * trim text, compare ASCII case-insensitively, resolve backslash paths against a base, and encode
 * text for addresses.
 */
#include "update/PathFields.h"

#include <algorithm>

namespace update {

// Only three fields are kept, and text after a third separator is dropped: "a|b|c|d" gives a, b,
// c, while "a|b" gives a, b and an empty third field.
Fields SplitFields(const std::string& text, char separator)
{
    Fields fields;
    const auto first = text.find(separator);
    if (first == std::string::npos)
        return fields;
    fields.first = text.substr(0, first);
    std::string rest = text.substr(first + 1);
    const auto second = rest.find(separator);
    if (second == std::string::npos) {
        fields.second = rest;
        return fields;
    }
    fields.second = rest.substr(0, second);
    rest = rest.substr(second + 1);
    // With no further separator, find returns npos and substr takes the rest to the end.
    fields.third = rest.substr(0, rest.find(separator));
    return fields;
}

std::string AddTrailingBackslash(const std::string& text)
{
    if (!text.empty() && text.back() == '\\')
        return text;
    return text + '\\';
}

std::string StripTrailingBackslash(const std::string& text)
{
    if (!text.empty() && text.back() == '\\')
        return text.substr(0, text.size() - 1);
    return text;
}

// Traced: base "C:\Prog" and path "sub\..\x.txt" start from "C:\Prog\". "sub" gives
// "C:\Prog\sub\", ".." goes back to "C:\Prog\", and the last component "x.txt" is appended as it
// stands, giving "C:\Prog\x.txt".
std::string ResolveRelativePath(const std::string& base, const std::string& path)
{
    // A path holding ':', such as one with a drive letter, is taken as absolute and not cleaned.
    if (path.find(':') != std::string::npos)
        return path;
    std::string result = AddTrailingBackslash(base);
    std::size_t start = 0;
    for (;;) {
        const auto end = path.find('\\', start);
        if (end == std::string::npos) {
            result += path.substr(start);
            return result;
        }
        const std::string component = path.substr(start, end - start);
        start = end + 1;
        if (component.empty() || component == ".")
            continue;
        if (component == "..") {
            // Drops the trailing backslash, then characters back to the previous backslash, which
            // stays.
            if (!result.empty())
                result.pop_back();
            while (!result.empty() && result.back() != '\\')
                result.pop_back();
            continue;
        }
        result += component;
        result += '\\';
    }
}

// Each character is looked up among the 14 pairs in one pass, so escaping '%' cannot touch the
// other escapes; every other byte, space included, passes unchanged: "a&b" gives "a%26b".
std::string UrlEncode(const std::string& text)
{
    static const std::pair<char, const char*> kEscapes[] = {
        {'%', "%25"}, {'!', "%21"}, {'\'', "%27"}, {'(', "%28"}, {')', "%29"},
        {';', "%3b"}, {'@', "%40"}, {'$', "%24"}, {',', "%2c"}, {'[', "%5b"},
        {']', "%5d"}, {'#', "%23"}, {'&', "%26"}, {'+', "%2b"},
    };
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto* escape = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                          [c](const auto& e) { return e.first == c; });
        if (escape != std::end(kEscapes))
            out += escape->second;
        else
            out += c;
    }
    return out;
}

std::string PercentEncode(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        // Taken as unsigned so the shifts give two hex digits for every byte: a space gives "%20".
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
            byte == '-' || byte == '.' || byte == '_' || byte == '~') {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

std::string TrimText(const std::string& text)
{
    const char* blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    // A text of blanks alone gives an empty text.
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The loop ends once start reaches the end, so a final LF adds no empty line and an empty text
    // gives none; "a\r\n\nb" gives "a", "" and "b".
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

std::string LowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool EqualsNoCase(const std::string& a, const std::string& b)
{
    return LowerAscii(a) == LowerAscii(b);
}

} // namespace update
