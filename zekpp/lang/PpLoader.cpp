// The definition file loader of CPPTolk.
//
// A definition is read as lines; the first character (upper-cased in the DOS
// code page) decides the kind:
//   F<n>: <m1> <m2> ...   flag n with the member flags of its group
//   I<n>: <text>          info line n, handed to SetInfo while loading
//   M<n>: <text>          macro n; a backslash continues it on the next line
//   V<n>                  variable n, undefined
// Any other first character makes the line a comment.
//
// The file is read twice: the first pass hands over the info lines and counts
// the tables, the second fills them. The tables are growing containers, so the
// second pass can never write past what the first pass counted, even where
// the two passes read a line differently (a long info line).

#include "zekpp/lang/CPPTolk.h"

#include "platform/TextCodec.h"
#include "zekpp/util/DosCase.h"
#include "zekpp/util/TextReader.h"

#include <algorithm>
#include <limits>
#include <new>

namespace zekpp {

namespace {

constexpr int kEnd = TextReader::kEnd;

bool IsDigit(int c)
{
    return c >= '0' && c <= '9';
}

// Reads a decimal number whose first digit has just been read; the character
// after it is left unread. Values past the int32 range stay at its largest.
std::int64_t ReadDigits(TextReader& in, int first)
{
    std::int64_t value = first - '0';
    for (int c = in.Get();; c = in.Get()) {
        if (!IsDigit(c)) {
            in.Unget();
            return value;
        }
        if (value < std::numeric_limits<std::int32_t>::max())
            value = value * 10 + (c - '0');
    }
}

std::int32_t ClampId(std::int64_t value)
{
    return static_cast<std::int32_t>(std::min<std::int64_t>(value, std::numeric_limits<std::int32_t>::max()));
}

// The number after the kind letter: characters that are not digits are
// skipped, but a line end (consumed) or the end of the file comes first gives
// false.
bool ReadId(TextReader& in, std::int32_t& id)
{
    for (int c = in.Get(); c != kEnd; c = in.Get()) {
        if (c == '\n')
            return false;
        if (IsDigit(c)) {
            id = ClampId(ReadDigits(in, c));
            return true;
        }
    }
    return false;
}

void SkipLine(TextReader& in)
{
    for (int c = in.Get(); c != kEnd && c != '\n'; c = in.Get()) {
    }
}

// Everything up to the next colon, over line ends if need be.
void SkipToColon(TextReader& in)
{
    for (int c = in.Get(); c != kEnd && c != ':'; c = in.Get()) {
    }
}

// The member list of a flag line: every integer up to the line end, each
// kept as one byte. A member whose byte is 0 (0 itself, or a multiple of 256)
// ends the list; the rest of the line is still read.
void ReadMembers(TextReader& in, std::vector<std::uint8_t>& members)
{
    bool ended = false;
    for (int c = in.Get(); c != kEnd && c != '\n'; c = in.Get()) {
        if (!IsDigit(c))
            continue;
        const auto member = static_cast<std::uint8_t>(ReadDigits(in, c) & 0xFF);
        ended = ended || member == 0;
        if (!ended)
            members.push_back(member);
    }
}

// A macro text: the rest of the line; a backslash drops the rest of its line
// with the line end, and the text goes on with the next line. The text ends
// at a NUL byte, as the macro walk would.
std::string ReadMacroText(TextReader& in)
{
    std::string text;
    bool ended = false;
    for (int c = in.Get(); c != kEnd && c != '\n'; c = in.Get()) {
        if (c == '\\') {
            SkipLine(in);
            continue;
        }
        if (c == 0)
            ended = true;
        if (!ended)
            text += static_cast<char>(c);
    }
    return text;
}

bool EndsWithCom(const std::string& path)
{
    if (path.size() < 4)
        return false;
    const std::string tail = path.substr(path.size() - 4);
    return tail[0] == '.' && ToUpperDos(static_cast<unsigned char>(tail[1])) == 'C' &&
           ToUpperDos(static_cast<unsigned char>(tail[2])) == 'O' &&
           ToUpperDos(static_cast<unsigned char>(tail[3])) == 'M';
}

} // namespace

std::optional<std::string> CPPTolk::Load(const std::string& path)
{
    // The scrambled ".COM" variant of older installations is not read.
    if (EndsWithCom(path))
        return std::string(MessageText(kMsgCannotOpenDefinition));
    std::string bytes;
    if (!platform::readFileBytes(path, bytes))
        return std::string(MessageText(kMsgCannotOpenDefinition));
    return ParseDefinition(bytes);
}

std::optional<std::string> CPPTolk::LoadW(const std::wstring& path)
{
    std::string bytes;
    if (!platform::readFileBytes(platform::wideToUtf8(path), bytes))
        return std::string(MessageText(kMsgCannotOpenDefinition));
    return ParseDefinition(bytes);
}

std::optional<std::string> CPPTolk::LoadText(std::string_view bytes)
{
    return ParseDefinition(bytes);
}

std::optional<std::string> CPPTolk::ParseDefinition(std::string_view bytes)
{
    try {
        ClearTables();
        TextReader in(bytes);

        // Pass 1: info lines and counts.
        std::size_t flagCount = 0;
        std::size_t variableCount = 0;
        std::size_t macroCount = 0;
        for (int c = in.Get(); c != kEnd; c = in.Get()) {
            if (c == '\n')
                continue;
            const int kind = ToUpperDos(c);
            std::int32_t id = 0;
            if (kind != 'F' && kind != 'I' && kind != 'M' && kind != 'V') {
                SkipLine(in);
                continue;
            }
            if (!ReadId(in, id))
                continue;
            if (kind == 'V') {
                ++variableCount;
                SkipLine(in);
                continue;
            }
            SkipToColon(in);
            if (kind == 'F') {
                SkipLine(in);
                ++flagCount;
            } else if (kind == 'I') {
                std::string text;
                ReadTextLine(text, kInfoTextMax + 1, in);
                SetInfo(id, text);
            } else {
                ReadMacroText(in);
                ++macroCount;
            }
        }
        m_flags.reserve(flagCount);
        m_variables.reserve(variableCount);
        m_macros.reserve(macroCount);

        // Pass 2: the tables.
        in.Rewind();
        for (int c = in.Get(); c != kEnd; c = in.Get()) {
            if (c == '\n')
                continue;
            const int kind = ToUpperDos(c);
            std::int32_t id = 0;
            if (kind != 'F' && kind != 'M' && kind != 'V') {
                SkipLine(in);
                continue;
            }
            if (!ReadId(in, id))
                continue;
            if (kind == 'V') {
                m_variables.push_back(Variable{id, kUndefined});
                SkipLine(in);
                continue;
            }
            SkipToColon(in);
            if (kind == 'F') {
                Flag flag;
                flag.id = id;
                ReadMembers(in, flag.members);
                m_flags.push_back(std::move(flag));
            } else {
                m_macros.push_back(Macro{id, ReadMacroText(in), nullptr});
            }
        }
        for (Macro& macro : m_macros)
            macro.code = Compile(macro.text);
        IndexMacros();
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        ClearTables();
        return std::string(MessageText(kMsgNoMemory));
    }
}

} // namespace zekpp
