#pragma once
// The compiled form of a macro of a post-processor definition. The engine
// still walks a macro's statements over its text (so that every branch, skip
// and error lands where it always did), but the costly parts are prepared
// once: each output literal becomes a list of text pieces, numbers in their
// ready format and the places of the current text; each bracketed expression
// becomes a list of terms with the run's variable names already looked up;
// and each skip over a group and each command's number is found once and
// remembered.
//
// The pieces are keyed by the position in the macro text at which the walk
// reaches them. Loading prepares every literal and expression that a plain
// left-to-right reading meets; one reached any other way is prepared the first
// time and kept.

#include "zekpp/lang/NcNumberFormat.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zekpp {

// One output literal.
struct PpLiteral {
    enum class Op : std::uint8_t {
        Text,        // text[begin, begin + length)
        Number,      // the current value in formats[format]
        CurrentText, // the current text
        BadOption,   // an unknown option letter: error 10 with letter
    };
    struct Step {
        Op op = Op::Text;
        char letter = 0;
        std::uint32_t begin = 0;
        std::uint32_t length = 0;
        std::uint32_t format = 0;
    };
    std::string text;
    std::vector<Step> steps;
    std::vector<NcNumberFormat> formats;
    // Position of the closing quote, or the size of the macro text when there is none.
    std::size_t end = 0;
};

enum class PpFunction : std::uint8_t { None, Sin, Cos, Tan, Asin, Acos, Atan, Sqrt, Abs };

// One bracketed expression.
struct PpExpression {
    enum class Op : std::uint8_t {
        Operator,    // the pending operator becomes symbol
        Function,    // a function begins: the accumulator is put aside
        FunctionEnd, // the function is applied and its result combined
        Number,      // number
        Variable,    // variable id (V3)
        Name,        // the run's numeric variable index
        TextName,    // the run's text variable index
        UnknownName, // error 2 with names[index]
    };
    struct Step {
        Op op = Op::Number;
        char symbol = 0;
        PpFunction function = PpFunction::None;
        int index = 0;
        double number = 0.0;
    };
    std::vector<Step> steps;
    std::vector<std::string> names;
    // No "[" or "<" before the end of the text: error 4.
    bool missing = false;
    // Position of the closing "]" or ">" (the size of the text when there is none).
    std::size_t end = 0;
};

struct PpMacroCode {
    explicit PpMacroCode(std::string macroText);

    std::string text;
    std::vector<PpLiteral> literals;
    std::vector<PpExpression> expressions;
    // By position in the text; -1 where nothing is prepared yet.
    std::vector<std::int32_t> literalAt;    // literal whose opening quote is there
    std::vector<std::int32_t> expressionAt; // expression evaluated from there
    std::vector<std::int32_t> skipTo[2];    // end of a skipped group (plain, else branch)
    // A command's number read from there: where it ends, and its value.
    std::vector<std::int32_t> numberEnd;
    std::vector<std::int64_t> numberValue;
};

} // namespace zekpp
