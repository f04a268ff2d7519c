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
//
// A literal is compiled once into its pieces (PpLiteral); running it only
// formats the numbers and copies the pieces.

#include "zekpp/lang/CPPTolk.h"

#include "zekpp/lang/NcNumberFormat.h"
#include "zekpp/lang/PpCode.h"
#include "zekpp/util/DosCase.h"

#include <algorithm>
#include <cmath>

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

PpLiteral CPPTolk::CompileLiteral(std::string_view code, std::size_t pos)
{
    const std::size_t size = code.size();
    PpLiteral literal;
    NcNumberFormat format;
    bool formatUsed = false;
    std::size_t p = pos;

    auto text = [&](char c) {
        if (literal.steps.empty() || literal.steps.back().op != PpLiteral::Op::Text) {
            PpLiteral::Step step;
            step.begin = static_cast<std::uint32_t>(literal.text.size());
            literal.steps.push_back(step);
        }
        literal.text += c;
        ++literal.steps.back().length;
    };
    auto step = [&](PpLiteral::Op op, char letter = 0) {
        PpLiteral::Step s;
        s.op = op;
        s.letter = letter;
        if (op == PpLiteral::Op::Number) {
            if (!formatUsed) {
                literal.formats.push_back(format);
                formatUsed = true;
            }
            s.format = static_cast<std::uint32_t>(literal.formats.size() - 1);
        }
        literal.steps.push_back(s);
    };

    while (p < size && code[p] != '"') {
        const char c = code[p];
        if (c != '#') {
            text(c);
            ++p;
            continue;
        }
        ++p;
        if (p >= size)
            break;
        const char directive = code[p];
        const int upper = ToUpperDos(static_cast<unsigned char>(directive));
        if (upper == 'X') {
            step(PpLiteral::Op::Number);
            ++p;
        } else if (upper == 'B') {
            text('\n');
            ++p;
        } else if (IsDigit(directive)) {
            int code3 = 0;
            for (int i = 0; i < 3 && p < size && IsDigit(code[p]); ++i, ++p)
                code3 = code3 * 10 + (code[p] - '0');
            text(static_cast<char>(code3 % 256));
        } else if (directive == '#' || directive == '"') {
            text(directive);
            ++p;
        } else if (directive == '$') {
            step(PpLiteral::Op::CurrentText);
            ++p;
        } else {
            ++p;
            if (p >= size)
                break;
            const char v = code[p];
            ++p;
            const bool unchanged = formatUsed;
            formatUsed = false;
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
            } else {
                formatUsed = unchanged;
                step(PpLiteral::Op::BadOption, directive);
            }
        }
    }
    literal.end = p < size ? p : size;
    return literal;
}

void CPPTolk::RunLiteral(const PpLiteral& literal, double value, const std::optional<std::string>& text,
                         std::string& out)
{
    auto put = [&](const char* piece, std::size_t length) {
        out.append(piece, std::min(length, kOutputLineMax - out.size()));
    };
    for (const PpLiteral::Step& step : literal.steps) {
        // A full line ends the output; the rest of the literal is passed over.
        if (out.size() >= kOutputLineMax)
            break;
        switch (step.op) {
        case PpLiteral::Op::Text:
            put(literal.text.data() + step.begin, step.length);
            break;
        case PpLiteral::Op::Number: {
            // No control takes a number that is none; the run fails rather than write a stand-in.
            if (!std::isfinite(value)) {
                ReportLibraryError(kLibNotFinite, {static_cast<long long>(m_runningMacro)});
                break;
            }
            char number[kNcNumberMax];
            put(number, FormatNcNumber(value, literal.formats[step.format], number));
            break;
        }
        case PpLiteral::Op::CurrentText:
            if (text)
                put(text->data(), text->size());
            break;
        case PpLiteral::Op::BadOption:
            ReportError(kMsgUnknownOption, {static_cast<long long>(m_runningMacro), step.letter});
            break;
        }
    }
}

std::string CPPTolk::FormatOutput(std::string_view code, std::size_t& pos, double value,
                                  const std::optional<std::string>& text)
{
    const PpLiteral literal = CompileLiteral(code, pos);
    std::string out;
    RunLiteral(literal, value, text, out);
    pos = literal.end;
    return out;
}

} // namespace zekpp
