// The expression evaluator of CPPTolk: "[...]" or "<...>".
//
// Terms are numbers, variables by number (V3), the run's numeric variables by
// name (feedz), functions of one argument (sin( ... ) in degrees) and text
// variables ($tooltxt, which set the current text and add no term). Terms are
// combined strictly left to right with the pending operator; there is no
// precedence and plain parentheses do not group: [2+3*4] is 20.
//
// An expression is compiled once into its terms (PpExpression), with the
// names already looked up; running it only combines the values.

#include "zekpp/lang/CPPTolk.h"

#include "zekpp/lang/PpCode.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>

namespace zekpp {

namespace {

using Function = PpFunction;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsIdentifierChar(char c)
{
    return IsLetter(c) || IsDigit(c) || c == '.' || c == '$';
}

// Identifier characters include '.' and '$', so a name such as feed.z is taken whole, and so is
// any run of letters or digits glued to a term.
std::size_t IdentifierEnd(std::string_view code, std::size_t p)
{
    while (p < code.size() && IsIdentifierChar(code[p]))
        ++p;
    return p;
}

// Matches ASCII case-insensitively against the eight known names, so SIN and Sin both give Sin;
// any other word gives None.
Function FunctionNamed(std::string_view letters)
{
    std::string lower(letters);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    static constexpr struct {
        const char* name;
        Function function;
    } kFunctions[] = {
        {"sin", Function::Sin},   {"cos", Function::Cos},   {"tan", Function::Tan},
        {"asin", Function::Asin}, {"acos", Function::Acos}, {"atan", Function::Atan},
        {"sqrt", Function::Sqrt}, {"abs", Function::Abs},
    };
    for (const auto& f : kFunctions)
        if (lower == f.name)
            return f.function;
    return Function::None;
}

// Trigonometric functions work in degrees. Asin and acos clamp their input to [-1, 1] so they
// never return NaN for inputs out of range. Sqrt takes the root of the absolute value. None
// returns x unchanged.
double Apply(Function function, double x)
{
    constexpr double kRad = std::numbers::pi / 180.0;
    constexpr double kDeg = 180.0 / std::numbers::pi;
    switch (function) {
    case Function::Sin:
        return std::sin(x * kRad);
    case Function::Cos:
        return std::cos(x * kRad);
    case Function::Tan:
        return std::tan(x * kRad);
    case Function::Asin:
        return std::asin(std::clamp(x, -1.0, 1.0)) * kDeg;
    case Function::Acos:
        return std::acos(std::clamp(x, -1.0, 1.0)) * kDeg;
    case Function::Atan:
        return std::atan(x) * kDeg;
    case Function::Sqrt:
        return std::sqrt(std::fabs(x));
    case Function::Abs:
        return std::fabs(x);
    case Function::None:
        break;
    }
    return x;
}

// A decimal number as "%lf" reads it in the C locale: digits, an optional
// point with digits, an optional exponent. Returns the characters used (0
// when there is no number at p).
std::size_t ParseNumber(std::string_view code, std::size_t p, double& value)
{
    std::size_t q = p;
    std::size_t digits = 0;
    while (q < code.size() && IsDigit(code[q])) {
        ++q;
        ++digits;
    }
    if (q < code.size() && code[q] == '.') {
        ++q;
        while (q < code.size() && IsDigit(code[q])) {
            ++q;
            ++digits;
        }
    }
    // A lone "." has no digits and is not a number, so the caller skips it.
    if (digits == 0)
        return 0;
    // An exponent counts only when at least one digit follows its optional sign: "2e" and "2e+"
    // stop after the 2.
    if (q < code.size() && (code[q] == 'e' || code[q] == 'E')) {
        std::size_t r = q + 1;
        if (r < code.size() && (code[r] == '+' || code[r] == '-'))
            ++r;
        if (r < code.size() && IsDigit(code[r])) {
            while (r < code.size() && IsDigit(code[r]))
                ++r;
            q = r;
        }
    }
    const char* first = code.data() + p;
    const char* last = code.data() + q;
    const auto result = std::from_chars(first, last, value, std::chars_format::general);
    // The text never carries a leading sign, so an overflow is positive infinity. A value too
    // small to represent, such as 1e-400, has a negative exponent and becomes 0.
    if (result.ec == std::errc::result_out_of_range) {
        const std::string_view text(first, static_cast<std::size_t>(last - first));
        const bool tiny = text.find("e-") != std::string_view::npos || text.find("E-") != std::string_view::npos;
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (result.ec != std::errc()) {
        value = 0.0;
    }
    return q - p;
}

} // namespace

PpExpression CPPTolk::CompileExpression(std::string_view code, std::size_t pos) const
{
    using Op = PpExpression::Op;
    const std::size_t size = code.size();
    PpExpression expression;
    std::size_t p = pos;
    // Anything between pos and the first "[" or "<" is passed over; the expression starts just
    // after that bracket.
    while (p < size && code[p] != '[' && code[p] != '<')
        ++p;
    if (p >= size) {
        expression.missing = true;
        expression.end = size;
        return expression;
    }
    ++p;

    Function function = Function::None;
    auto step = [&](Op op) -> PpExpression::Step& {
        PpExpression::Step& s = expression.steps.emplace_back();
        s.op = op;
        return s;
    };
    auto unknown = [&](std::string name) {
        step(Op::UnknownName).index = static_cast<int>(expression.names.size());
        expression.names.push_back(std::move(name));
    };

    // Only "]" or ">" ends the expression, so an inner "<" is not seen as a closer and is skipped
    // like any other character.
    while (p < size && code[p] != ']' && code[p] != '>') {
        const char c = code[p];
        if (c == '+' || c == '-' || c == '*' || c == '/') {
            step(Op::Operator).symbol = c;
            ++p;
        } else if (IsLetter(c)) {
            std::size_t letters = p;
            while (letters < size && IsLetter(code[letters]))
                ++letters;
            // A word is a function only when "(" follows it directly and no other function is
            // open. Inside sin( ... ), a word such as cos followed by "(" is looked up as a
            // numeric variable name instead.
            const Function named = function == Function::None && letters < size && code[letters] == '('
                                       ? FunctionNamed(code.substr(p, letters - p))
                                       : Function::None;
            if (named != Function::None) {
                function = named;
                step(Op::Function).function = named;
                p = letters + 1;
                continue;
            }
            const std::size_t end = IdentifierEnd(code, p);
            // Digits after V accumulate until the value reaches the int32 maximum and are then
            // clamped. The whole identifier is consumed, so V3x refers to variable 3.
            if (c == 'V' && p + 1 < size && IsDigit(code[p + 1])) {
                std::int64_t n = 0;
                for (std::size_t q = p + 1; q < size && IsDigit(code[q]); ++q)
                    if (n < std::numeric_limits<std::int32_t>::max())
                        n = n * 10 + (code[q] - '0');
                n = std::min<std::int64_t>(n, std::numeric_limits<std::int32_t>::max());
                step(Op::Variable).index = static_cast<int>(n);
            } else {
                std::string name(code.substr(p, end - p));
                // A name that is not found compiles to an UnknownName step, so error 2 is raised
                // at run time each time the expression runs, not at compile time.
                const int index = NumericNameIndex(name);
                if (index < 0)
                    unknown(std::move(name));
                else
                    step(Op::Name).index = index;
            }
            p = end;
        } else if (c == '$') {
            const std::size_t end = IdentifierEnd(code, p + 1);
            std::string name(code.substr(p + 1, end - p - 1));
            const int index = TextNameIndex(name);
            if (index < 0)
                unknown(std::move(name));
            else
                step(Op::TextName).index = index;
            p = end;
        } else if (IsDigit(c) || c == '.') {
            double number = 0.0;
            const std::size_t used = ParseNumber(code, p, number);
            if (used == 0) {
                ++p;
                continue;
            }
            step(Op::Number).number = number;
            // Identifier characters after the number are skipped, so 2mm reads as 2.
            p = IdentifierEnd(code, p + used);
        } else if (c == ')' && function != Function::None) {
            step(Op::FunctionEnd).function = function;
            function = Function::None;
            ++p;
        } else {
            ++p;
        }
    }
    // p is the closing bracket's position, or the text size when the text runs out first.
    expression.end = p;
    return expression;
}

void CPPTolk::RunExpression(const PpExpression& expression, double& value, std::optional<std::string>& text)
{
    using Op = PpExpression::Op;
    const long long self = m_runningMacro;
    // A missing bracket reports error 4 and leaves value and text unchanged.
    if (expression.missing) {
        ReportError(kMsgExpressionMissing, {self});
        return;
    }
    double acc = 0.0;
    char op = '+';
    // Value is written only when a term was combined, so an expression holding only text names or
    // unknown names keeps the current value.
    bool combined = false;
    double outerAcc = 0.0;
    char outerOp = '+';

    auto combine = [&](double term) {
        combined = true;
        switch (op) {
        case '+':
            acc += term;
            break;
        case '-':
            acc -= term;
            break;
        case '*':
            acc *= term;
            break;
        case '/':
            // On division by zero the error is reported and the accumulator keeps its value.
            if (term == 0.0)
                ReportError(kMsgDivisionByZero, {self});
            else
                acc /= term;
            break;
        }
    };

    for (const PpExpression::Step& step : expression.steps) {
        switch (step.op) {
        case Op::Operator:
            op = step.symbol;
            break;
        // One level is saved. Example: [2*sin(30)] saves accumulator 2 and operator '*', sums 30
        // inside, and FunctionEnd gives sin 30 = 0.5, so the result is 2 * 0.5 = 1.
        case Op::Function:
            outerAcc = acc;
            outerOp = op;
            acc = 0.0;
            op = '+';
            break;
        case Op::FunctionEnd: {
            const double result = Apply(step.function, acc);
            acc = outerAcc;
            op = outerOp;
            combine(result);
            break;
        }
        case Op::Number:
            combine(step.number);
            break;
        case Op::Variable:
            // A variable number that is not found adds no term, and the pending operator carries
            // over to the next term.
            if (const Variable* variable = FindVariable(step.index))
                combine(variable->value);
            break;
        case Op::Name:
            combine(GetNumber(step.index));
            break;
        case Op::TextName:
            text = GetText(step.index);
            break;
        case Op::UnknownName:
            ReportError(kMsgUnknownVariableName, {self, expression.names[static_cast<std::size_t>(step.index)]});
            break;
        }
    }
    if (combined)
        value = acc;
}

// Compiles the expression anew on every call and returns the position of its closing bracket.
std::size_t CPPTolk::Evaluate(std::string_view code, std::size_t pos, double& value,
                              std::optional<std::string>& text)
{
    const PpExpression expression = CompileExpression(code, pos);
    RunExpression(expression, value, text);
    return expression.end;
}

} // namespace zekpp
