/*
 * Holds the library's two fixed 22-entry message tables, a global pointer to the table of the
 * running call, and a small printf-style formatter. SetMessageTable stores the caller's pointer;
 * GetMessageTable and MessageText read through it and fall back to the English table while it is
 * null. LibraryText picks English or Swedish for its extra texts by comparing the running table
 * with the Swedish one. FormatMessage walks a format text, rebuilds each conversion spec without
 * length modifiers or star widths, and passes one argument at a time to snprintf in a type chosen
 * by the conversion letter.
 */
#include "zekpp/lang/PpMessageTable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace zekpp {

namespace {

// Texts in Windows-1252 ("\xB4" is the acute accent of "Can´t").
const char* const kEnglish[kPpMessageCount] = {
    "Can\xB4t open postprocessor file.",
    "Not enough memory.",
    "M%d: Variabel <%s> does not exist.",
    "M%d: Division by zero",
    "M%d: Variable required.",
    "M%d: The macro M%d does not exist.",
    "The macro M%d does not exist.",
    "M%d: More than %d nestled macro-calls.",
    "M%d: Expected F,V or 0 after %c",
    "M%d: Unknown character '%c'. Expected: \",M,&,%%,$,<,>,=,!,*",
    "M%d: Unknown character '%c' after #",
    "M%d: Expected positive integer after '%s'",
    "M%d: More than %d nestled loops.",
    "M%d: Expected '%c'",
    "M%d: The flag F%d does not exist",
    "M%d: The variable V%d does not exist",
    "M%d: The loop repeats more than %u times",
    "Can\xB4t write to file '%s' !",
    "Can\xB4t open bea-file '%s'",
    "End of memory!",
    "",
    "Incorrect bea-file-version.",
};

// The same 22 entries in the same PpMessage order as kEnglish; LibraryText also compares its first
// entry by content.
const char* const kSwedish[kPpMessageCount] = {
    "Kan inte \xF6ppna postprocessor-filen.",
    "Slut p\xE5 minne f\xE5r postprocessor-filen.",
    "M%d: Variabeln <%s> finns inte.",
    "M%d: Division med 0.",
    "M%d: Variabel saknas.",
    "M%d: Macrot M%d finns inte.",
    "Macrot M%d finns inte.",
    "M%d: Mer \xE4n %d n\xE4stlade macro anrop.",
    "M%d: F\xF6rv\xE4ntas F,V eller 0 efter %c",
    "M%d: Ok\xE4nt tecken '%c'. Till\xE5tna tecken: \",M,&,%%,$,<,>,=,!,*",
    "M%d: Ok\xE4nt styrtecken '%c' efter #",
    "M%d: F\xF6rv\xE4ntas positivt heltal efter '%s'",
    "M%d: Mer en %d n\xE4stlade loopar.",
    "M%d: F\xF6rv\xE4ntas '%c'",
    "M%d: Flaggan F%d finns inte",
    "M%d: Variabeln V%d finns inte",
    "M%d: Loopen g\xF6r fler \xE4n %u varv",
    "Kan inte skriva till filen '%s' !",
    "Kan inte \xF6ppna BEA-filen '%s'",
    "Slut p\xE5 minne!",
    "",
    "Felaktig version p\xE5 BEA-filen",
};

// The library's own texts, by LibraryMessage, English then Swedish.
const char* const kLibraryTexts[][2] = {
    {"M%d: The run repeats loops and macro calls more than %u times",
     "M%d: K\xF6rningen g\xF6r fler \xE4n %u loopvarv och macroanrop"},
    {"M%d: #X of a value that is not a finite number",
     "M%d: #X av ett v\xE4rde som inte \xE4r ett \xE4ndligt tal"},
    {"Bea-file object %d: a coordinate no machine can reach (not finite, beyond %u, or an arc of a radius under "
     "0.0001)",
     "BEA-filens objekt %d: en koordinat som ingen maskin kan n\xE5 (inte \xE4ndlig, bortom %u eller en b\xE5ge "
     "med en radie under 0.0001)"},
    {"The post run was cancelled.", "Postprocessningen avbr\xF6ts."},
};

// The table of the running call; null means none was set, and GetMessageTable then answers with
// kEnglish. There is one pointer for the whole library, so each SetMessageTable changes what every
// later lookup sees.
PpMessageTable g_table = nullptr;

// printf flag characters; FormatMessage copies them into the rebuilt spec as they stand.
bool IsFlag(char c)
{
    return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Length modifiers, which FormatMessage skips: Convert adds its own ll, so "%hd" and "%ld" both
// print the argument as a long long.
bool IsLength(char c)
{
    return c == 'h' || c == 'l' || c == 'L' || c == 'q' || c == 'j' || c == 'z' || c == 't';
}

// Widens a numeric argument to long long; a char goes through unsigned char, so the byte 0xE5
// gives 229 rather than a negative number, and a string gives 0.
long long AsSigned(const MessageArg& arg)
{
    if (const auto* v = std::get_if<long long>(&arg))
        return *v;
    if (const auto* v = std::get_if<unsigned long long>(&arg))
        return static_cast<long long>(*v);
    if (const auto* v = std::get_if<char>(&arg))
        return static_cast<unsigned char>(*v);
    return 0;
}

// Text for %s: a string as it is, a char as one character, and numbers in decimal, so "%s" given a
// number still prints its digits.
std::string AsText(const MessageArg& arg)
{
    if (const auto* v = std::get_if<std::string>(&arg))
        return *v;
    if (const auto* v = std::get_if<char>(&arg))
        return std::string(1, *v);
    if (const auto* v = std::get_if<unsigned long long>(&arg))
        return std::to_string(*v);
    return std::to_string(AsSigned(arg));
}

// Formats one already typed value into a 512-byte buffer; snprintf returns the untruncated length,
// so a longer result is cut to 511 bytes, and an encoding error gives an empty string.
template <typename T>
std::string Printf(const std::string& spec, T value)
{
    char buffer[512];
    const int n = std::snprintf(buffer, sizeof buffer, spec.c_str(), value);
    if (n < 0)
        return std::string();
    return std::string(buffer, std::min(static_cast<std::size_t>(n), sizeof buffer - 1));
}

// One conversion: spec holds "%", flags, width and precision (no length).
std::string Convert(std::string spec, char conversion, const MessageArg* arg)
{
    // When the arguments have run out, this conversion prints nothing.
    if (arg == nullptr)
        return std::string();
    // The length modifier is chosen here rather than taken from the format, so the value passed
    // always matches the type the spec names.
    switch (conversion) {
    case 'd':
    case 'i':
        return Printf(spec + "lld", AsSigned(*arg));
    case 'u':
    case 'x':
    case 'X':
    case 'o':
        // Unsigned conversions reinterpret the signed value: -1 passed to %u prints
        // 18446744073709551615.
        return Printf(spec + "ll" + conversion, static_cast<unsigned long long>(AsSigned(*arg)));
    case 'c':
        // %c prints only the low byte: 321 becomes 65, that is 'A'.
        return Printf(spec + "c", static_cast<int>(static_cast<unsigned char>(AsSigned(*arg))));
    case 's':
        // The temporary string lives until the end of the full expression, so its c_str stays
        // valid while Printf runs.
        return Printf(spec + "s", AsText(*arg).c_str());
    default:
        return std::string();
    }
}

} // namespace

// Stores only the pointer; the texts are not copied, so they must stay in place until the table is
// replaced.
void SetMessageTable(PpMessageTable table)
{
    g_table = table;
}

PpMessageTable GetMessageTable()
{
    return g_table != nullptr ? g_table : kEnglish;
}

PpMessageTable EnglishMessageTable()
{
    return kEnglish;
}

PpMessageTable SwedishMessageTable()
{
    return kSwedish;
}

const char* LibraryText(LibraryMessage message)
{
    const PpMessageTable table = GetMessageTable();
    // Swedish when the running table is the library's Swedish one, or a table whose first entry
    // matches it by content; any other table gets English. A null first entry is checked first so
    // that strcmp never reads a null pointer.
    const bool swedish = table == kSwedish || (table[0] != nullptr && std::strcmp(table[0], kSwedish[0]) == 0);
    // message indexes the rows directly, so it must be one of the four LibraryMessage values.
    return kLibraryTexts[message][swedish ? 1 : 0];
}

const char* MessageText(int entry)
{
    // Out-of-range numbers and null entries both give "", so the result can go straight to
    // FormatMessage.
    if (entry < 0 || entry >= kPpMessageCount)
        return "";
    const char* text = GetMessageTable()[entry];
    return text != nullptr ? text : "";
}

std::string FormatMessage(const char* format, std::initializer_list<MessageArg> args,
                          std::size_t maxLength)
{
    // Arguments are used left to right, one for each printing conversion; "%%" and dropped
    // conversions use none. For example, "M%d: Expected '%c'" with {7, ':'} gives "M7: Expected
    // ':'".
    std::string out;
    if (format == nullptr)
        return out;
    const std::vector<MessageArg> list(args);
    std::size_t next = 0;
    // The length is tested only before each format character, so one conversion may run past
    // maxLength; the resize at the end cuts it back.
    for (const char* p = format; *p != '\0' && out.size() < maxLength; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        ++p;
        if (*p == '%') {
            out += '%';
            continue;
        }
        // Rebuilds the spec from its allowed parts only; width and precision each keep at most
        // three digits, so "%99999d" becomes "%999d".
        std::string spec = "%";
        while (IsFlag(*p))
            spec += *p++;
        // A star width is dropped, not read from the arguments, so it uses no argument.
        if (*p == '*')
            ++p;
        for (int i = 0; IsDigit(*p); ++i, ++p)
            if (i < 3)
                spec += *p;
        if (*p == '.') {
            spec += *p++;
            if (*p == '*')
                ++p;
            for (int i = 0; IsDigit(*p); ++i, ++p)
                if (i < 3)
                    spec += *p;
        }
        while (IsLength(*p))
            ++p;
        // A format that ends inside a conversion stops here; the final resize still applies.
        if (*p == '\0')
            break;
        const MessageArg* arg = next < list.size() ? &list[next] : nullptr;
        const char conversion = *p;
        // Only these eight letters use an argument; any other letter, "%n" included, is dropped
        // from the output together with its spec and does not advance next.
        if (conversion == 'd' || conversion == 'i' || conversion == 'u' || conversion == 'x' ||
            conversion == 'X' || conversion == 'o' || conversion == 'c' || conversion == 's') {
            ++next;
            out += Convert(spec, conversion, arg);
        }
    }
    if (out.size() > maxLength)
        out.resize(maxLength);
    return out;
}

} // namespace zekpp
