// The output literals of CPPTolk: text between double quotes with
// #-directives, turned into one piece of NC text.
//
//   #X       the current value in the literal's number format (NcNumberFormat)
//   #B       a line end
//   #65      the character with that code (one to three digits)
//   ## #"    the character itself
//   #$       the current text
//   #<o><v>  option o set to the character v: D d H h (exact case),
//            R L P T N F (either case); v = 0x84 means "none" for R L P T N
// The options hold until the end of the literal.

#include "zekpp/lang/CPPTolk.h"

#include "zekpp/lang/NcNumberFormat.h"
#include "zekpp/util/DosCase.h"

namespace zekpp {

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

int LowBits(char c)
{
    return static_cast<unsigned char>(c) & 0x0F;
}

// The value character of R, L, P, T, N: 0x84 stands for none.
std::optional<char> OptionCharacter(char c)
{
    if (static_cast<unsigned char>(c) == 0x84)
        return std::nullopt;
    return c;
}

} // namespace

std::string CPPTolk::FormatOutput(std::string_view code, std::size_t& pos, double value,
                                  const std::optional<std::string>& text)
{
    return WalkLiteral(code, pos, value, text, true);
}

std::size_t CPPTolk::SkipLiteral(std::string_view code, std::size_t pos)
{
    std::size_t p = pos;
    WalkLiteral(code, p, 0.0, std::nullopt, false);
    return p;
}

std::string CPPTolk::WalkLiteral(std::string_view code, std::size_t& pos, double value,
                                 const std::optional<std::string>& text, bool emit)
{
    const std::size_t size = code.size();
    NcNumberFormat format;
    std::string out;
    bool full = false;
    std::size_t p = pos;

    auto put = [&](std::string_view piece) {
        if (full || !emit)
            return;
        const std::size_t room = kOutputLineMax - out.size();
        out.append(piece.substr(0, room));
        full = out.size() >= kOutputLineMax;
    };

    while (p < size && code[p] != '"') {
        // A full line ends the output; the rest of the literal is stepped over.
        if (full)
            emit = false;
        const char c = code[p];
        if (c != '#') {
            put(std::string_view(&code[p], 1));
            ++p;
            continue;
        }
        ++p;
        if (p >= size)
            break;
        const char directive = code[p];
        const int upper = ToUpperDos(static_cast<unsigned char>(directive));
        if (upper == 'X') {
            if (emit)
                put(FormatNcNumber(value, format));
            ++p;
        } else if (upper == 'B') {
            put("\n");
            ++p;
        } else if (IsDigit(directive)) {
            int code3 = 0;
            for (int i = 0; i < 3 && p < size && IsDigit(code[p]); ++i, ++p)
                code3 = code3 * 10 + (code[p] - '0');
            const char ch = static_cast<char>(code3 % 256);
            put(std::string_view(&ch, 1));
        } else if (directive == '#' || directive == '"') {
            put(std::string_view(&code[p], 1));
            ++p;
        } else if (directive == '$') {
            if (text)
                put(*text);
            ++p;
        } else {
            ++p;
            if (p >= size)
                break;
            const char v = code[p];
            ++p;
            if (directive == 'D') {
                format.decimals = v == '-' ? -1 : LowBits(v);
            } else if (directive == 'd') {
                format.keptDecimals = v == '-' ? -1 : LowBits(v);
            } else if (directive == 'H') {
                format.maxIntegerDigits = LowBits(v);
            } else if (directive == 'h') {
                format.minIntegerDigits = LowBits(v);
            } else if (upper == 'R') {
                format.fill = OptionCharacter(v);
            } else if (upper == 'L') {
                format.lead = OptionCharacter(v);
            } else if (upper == 'P') {
                format.point = OptionCharacter(v);
            } else if (upper == 'T') {
                format.plusSign = OptionCharacter(v);
            } else if (upper == 'N') {
                format.minusSign = OptionCharacter(v);
            } else if (upper == 'F') {
                format.width = LowBits(v);
            } else if (emit) {
                ReportError(kMsgUnknownOption, {static_cast<long long>(m_runningMacro), directive});
            }
        }
    }
    pos = p < size ? p : size;
    return out;
}

} // namespace zekpp
