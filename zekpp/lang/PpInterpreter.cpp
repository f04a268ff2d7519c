// The statement interpreter of CPPTolk: one activation of a macro walks its
// text a character at a time.
//
//   ( )          groups; the ")" that closes a loop body decides the loop
//   "..."        output literal (PpFormatter.cpp), written to the NC output
//   Mn           call macro n with the current value and text
//   [e] <e>      expression (PpEvaluator.cpp) into the current value
//   =n !n <<n >>n <<Vn >>Vn &Fn %Fn $Fn &Vn[e] %Vn[e] $Vn[e] &0[e] ...
//                tests; each is followed by its group, then optionally a
//                comma and the else group
//   *( )  *Fn( ) counted loop and flag loop
//   ,            ends the branch that ran: the following group is skipped
//
// The walk goes over the macro's text; its literals, expressions and skips
// come ready from the macro's compiled form (PpCode.h).

#include "zekpp/lang/CPPTolk.h"

#include "zekpp/lang/PpCode.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zekpp {

// State of one macro run: the current value and text that literals format, tests compare and calls
// pass on.
struct CPPTolk::Activation {
    double value = 0.0;
    std::optional<std::string> text;
};

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::size_t SkipBlanks(std::string_view code, std::size_t p)
{
    while (p < code.size() && IsBlank(code[p]))
        ++p;
    return p;
}

// Either a counted loop using left or a flag loop using flagId and runs. depth and bodyStart let
// the ")" at that depth send the walk back to the body's first character.
struct Loop {
    bool counted = true;
    std::int32_t flagId = 0;
    std::uint64_t left = 0; // counted: repetitions still to run
    std::uint64_t runs = 0; // flag loop: runs made
    int depth = 0;          // parenthesis depth of the body
    std::size_t bodyStart = 0;
};

// Rounding half away from zero, as the tests compare.
double Rounded(double value)
{
    return std::round(value);
}

} // namespace

// Counts one macro character; every 101 characters the subclass is asked
// whether the run is cancelled. False once it is.
inline bool CPPTolk::CountCharacter()
{
    if (m_cancelled)
        return false;
    if (++m_charsSinceCheck >= 101) {
        m_charsSinceCheck = 0;
        if (IsCancelled()) {
            m_cancelled = true;
            return false;
        }
    }
    return true;
}

// A turn is one loop start, loop repeat or macro call. Once the total passes m_workLimit, the
// error is reported and the run is cancelled, which stops every enclosing walk.
inline bool CPPTolk::CountTurn()
{
    if (m_cancelled)
        return false;
    if (++m_turns <= m_workLimit)
        return true;
    ReportLibraryError(kLibWorkLimit,
                       {static_cast<long long>(m_runningMacro), static_cast<unsigned long long>(m_workLimit)});
    m_cancelled = true;
    return false;
}

void CPPTolk::Interpret(std::int32_t id, double value, std::optional<std::string> text, bool optional)
{
    if (m_cancelled)
        return;
    const Macro* macro = FindMacro(id);
    if (macro == nullptr) {
        // An optional macro may be absent without an error, and after an earlier error none is
        // added. m_runningMacro tells a call from a macro apart from a required top-level entry.
        if (!optional && !m_error) {
            if (m_runningMacro != 0)
                ReportError(kMsgCalledMacroMissing,
                            {static_cast<long long>(m_runningMacro), static_cast<long long>(id)});
            else
                ReportError(kMsgRequiredMacroMissing, {static_cast<long long>(id)});
        }
        // Cleared so that a caller must restore its own id after a call.
        m_runningMacro = 0;
        return;
    }
    m_runningMacro = id;
    Activation act;
    act.value = value;
    act.text = std::move(text);
    // The activation holds its own reference to the compiled macro, so nothing
    // a hook does to the tables can take it away under the walk.
    const std::shared_ptr<PpMacroCode> code = macro->code;
    RunMacroText(*code, act);
    m_runningMacro = 0;
}

// Returns where the walk continues after the next group from pos. Results are remembered per
// branch kind, because the else kind also consumes a comma. Example: at "(A),(B)", the else kind
// returns the position of "(B)" and the plain kind returns the position of ",". Unbalanced
// parentheses give the text size.
std::size_t CPPTolk::SkipBlock(PpMacroCode& code, std::size_t pos, bool elseBranch)
{
    std::vector<std::int32_t>& memo = code.skipTo[elseBranch ? 1 : 0];
    if (pos < memo.size() && memo[pos] >= 0)
        return static_cast<std::size_t>(memo[pos]);
    const std::string_view text = code.text;
    std::size_t p = pos;
    std::size_t result = text.size();
    // Literals are stepped over whole so that parentheses and quotes inside them are not counted;
    // end is the closing quote, and the ++ moves past it.
    while (p < text.size() && text[p] != '(') {
        if (text[p] == '"')
            p = LiteralAt(code, p).end;
        if (p < text.size())
            ++p;
    }
    if (p < text.size()) {
        int level = 0;
        for (; p < text.size(); ++p) {
            if (text[p] == '"') {
                p = LiteralAt(code, p).end;
                if (p >= text.size())
                    break;
            } else if (text[p] == '(') {
                ++level;
            } else if (text[p] == ')' && --level == 0) {
                ++p;
                break;
            }
        }
        if (level == 0) {
            p = SkipBlanks(text, p);
            if (elseBranch && p < text.size() && text[p] == ',')
                ++p;
            result = p;
        }
    }
    if (pos < memo.size())
        memo[pos] = static_cast<std::int32_t>(result);
    return result;
}

void CPPTolk::RunMacroText(PpMacroCode& compiled, Activation& act)
{
    const std::string_view code = compiled.text;
    const std::size_t size = code.size();
    const long long self = m_runningMacro;
    std::vector<Loop> loops;
    int depth = 0;
    std::size_t p = 0;

    // A number written directly after a command; error 11 and 0 without one.
    // A number written directly after a command; error 11 and 0 without one.
    // Numbers found are remembered by their place in the text.
    auto readNumber = [&](const char* letters, bool signedAllowed) -> std::int64_t {
        // The memo is keyed by the position just after the command letters. A missing number is
        // not memoised, so its error is raised again each time the walk passes.
        if (compiled.numberEnd[p] >= 0) {
            const std::int64_t n = compiled.numberValue[p];
            p = static_cast<std::size_t>(compiled.numberEnd[p]);
            return n;
        }
        bool negative = false;
        std::size_t q = p;
        // Only the value tests = ! << >> accept a leading minus.
        if (signedAllowed && q < size && code[q] == '-') {
            negative = true;
            ++q;
        }
        if (q >= size || !IsDigit(code[q])) {
            ReportError(kMsgNumberMissing, {self, std::string(letters)});
            return 0;
        }
        std::int64_t n = 0;
        for (; q < size && IsDigit(code[q]); ++q)
            if (n < std::numeric_limits<std::int32_t>::max())
                n = n * 10 + (code[q] - '0');
        n = std::min<std::int64_t>(n, std::numeric_limits<std::int32_t>::max());
        if (negative)
            n = -n;
        compiled.numberValue[p] = n;
        compiled.numberEnd[p] = static_cast<std::int32_t>(q);
        p = q;
        return n;
    };
    // A failed test steps over its group (into the else group after a comma).
    auto branch = [&](bool holds) {
        if (!holds)
            p = SkipBlock(compiled, p, true);
    };
    auto evaluate = [&]() {
        const PpExpression& expression = ExpressionAt(compiled, p);
        const std::size_t close = expression.end;
        RunExpression(expression, act.value, act.text);
        // The walk continues after the closing bracket, or stops at the end of the text when there
        // is none.
        p = close < size ? close + 1 : size;
    };

    while (p < size) {
        if (!CountCharacter())
            break;
        const char c = code[p];
        switch (c) {
        case ' ':
        case '\t':
            ++p;
            break;
        case '(':
            ++depth;
            ++p;
            break;
        case ')': {
            // Only the ")" at the innermost loop's depth decides that loop; any other ")" just
            // closes a group.
            if (loops.empty() || loops.back().depth != depth) {
                --depth;
                ++p;
                break;
            }
            Loop& loop = loops.back();
            bool again = false;
            if (loop.counted) {
                // Example: a current value of 3 sets left to 3, and the body runs three times as
                // left falls to 2, 1 and 0.
                again = --loop.left > 0;
            } else {
                const Flag* flag = FindFlag(loop.flagId);
                // A flag loop repeats while its flag exists and is unset. If the flag is gone, the
                // loop ends. After m_loopLimit runs, the loop ends with an error.
                if (flag != nullptr && !flag->set) {
                    if (loop.runs >= m_loopLimit)
                        ReportError(kMsgLoopLimit, {self, static_cast<unsigned long long>(m_loopLimit)});
                    else
                        again = true;
                }
                ++loop.runs;
            }
            if (again && CountTurn()) {
                p = loop.bodyStart;
            } else {
                loops.pop_back();
                --depth;
                ++p;
            }
            break;
        }
        case '"': {
            const PpLiteral& literal = LiteralAt(compiled, p);
            const std::size_t close = literal.end;
            // m_line is reused for each literal, and each literal gives exactly one WriteOutput
            // call.
            m_line.clear();
            RunLiteral(literal, act.value, act.text, m_line);
            WriteOutput(m_line);
            p = close < size ? close + 1 : size;
            break;
        }
        case 'M':
        case 'm': {
            ++p;
            const std::int32_t n = static_cast<std::int32_t>(readNumber(c == 'M' ? "M" : "m", false));
            // M0, or M without a number (read as 0 after error 11), calls nothing.
            if (n == 0)
                break;
            if (m_callDepth + 1 > kMaxCallDepth) {
                ReportError(kMsgTooManyCalls, {self, static_cast<long long>(kMaxCallDepth)});
                break;
            }
            if (!CountTurn())
                break;
            ++m_callDepth;
            // The callee gets a copy of the value and text, so its changes do not come back to
            // this activation.
            Interpret(n, act.value, act.text, false);
            --m_callDepth;
            // Interpret clears m_runningMacro on return, so this macro's id is put back for its
            // later error reports.
            m_runningMacro = static_cast<std::int32_t>(self);
            break;
        }
        case '[':
            evaluate();
            break;
        case '<':
        case '>':
            if (p + 1 < size && code[p + 1] == c) {
                p += 2;
                const bool less = c == '<';
                if (p < size && (code[p] == 'V' || code[p] == 'v')) {
                    ++p;
                    const auto n = static_cast<std::int32_t>(readNumber(less ? "<<V" : ">>V", false));
                    const Variable* variable = FindVariable(n);
                    // When the variable is missing, no test is made and the walk enters the
                    // following group as if the test held.
                    if (variable != nullptr)
                        branch(less ? act.value < variable->value : act.value > variable->value);
                } else {
                    const double n = static_cast<double>(readNumber(less ? "<<" : ">>", true));
                    // The value is rounded half away from zero before comparing, so 2.5 counts as
                    // 3 and =3 holds.
                    branch(less ? Rounded(act.value) < n : Rounded(act.value) > n);
                }
            } else if (c == '<') {
                evaluate();
            } else {
                ReportError(kMsgUnknownCharacter, {self, c});
                ++p;
            }
            break;
        case '=':
        case '!': {
            ++p;
            const double n = static_cast<double>(readNumber(c == '=' ? "=" : "!", true));
            branch(c == '=' ? Rounded(act.value) == n : Rounded(act.value) != n);
            break;
        }
        case '&':
        case '%':
        case '$': {
            ++p;
            const char kind = p < size ? code[p] : '\0';
            if (kind == 'F' || kind == 'f') {
                ++p;
                const char letters[] = {c, 'F', '\0'};
                const auto n = static_cast<std::int32_t>(readNumber(letters, false));
                Flag* flag = FindFlag(n);
                if (flag == nullptr)
                    break;
                // & holds when the flag is unset and sets it. % holds when the flag is unset but
                // leaves it alone. $ always holds and sets the flag.
                const bool holds = c == '$' || !flag->set;
                if (holds && c != '%')
                    SetFlag(*flag);
                branch(holds);
            } else if (kind == 'V' || kind == 'v') {
                ++p;
                const char letters[] = {c, 'V', '\0'};
                const auto n = static_cast<std::int32_t>(readNumber(letters, false));
                Variable* variable = FindVariable(n);
                // The bracket is evaluated before the null check, so the current value changes
                // even when the variable is missing, and then no test follows.
                evaluate();
                if (variable == nullptr)
                    break;
                // Values count as equal within 0.0001. & and $ store the current value into the
                // variable, % only tests, and $ holds whatever the values are.
                const bool differs = std::fabs(variable->value - act.value) > 0.0001;
                const bool holds = c == '$' || differs;
                if (holds && c != '%')
                    variable->value = act.value;
                branch(holds);
            } else if (kind == '0') {
                ++p;
                evaluate();
                // &0[e] and the other 0 forms hold when the evaluated value is nonzero within
                // 0.0001.
                branch(std::fabs(act.value) >= 0.0001);
            } else {
                ReportError(kMsgExpectedFV0, {self, c});
            }
            break;
        }
        case '*': {
            p = SkipBlanks(code, p + 1);
            if (loops.size() >= kMaxOpenLoops) {
                ReportError(kMsgTooManyLoops, {self, static_cast<long long>(kMaxOpenLoops)});
                break;
            }
            Loop loop;
            bool run = true;
            if (p < size && (code[p] == 'F' || code[p] == 'f')) {
                ++p;
                loop.counted = false;
                loop.flagId = static_cast<std::int32_t>(readNumber("*F", false));
                p = SkipBlanks(code, p);
                if (p >= size || code[p] != '(') {
                    ReportError(kMsgExpectedCharacter, {self, '('});
                    break;
                }
                const Flag* flag = FindFlag(loop.flagId);
                run = flag != nullptr && !flag->set;
                // runs starts at 1 because the body is about to run for the first time.
                loop.runs = 1;
            } else {
                if (p >= size || code[p] != '(') {
                    ReportError(kMsgExpectedCharacter, {self, '('});
                    break;
                }
                // The count is the truncated magnitude, so -2.7 runs twice. Zero or NaN skips the
                // body, and a count over m_loopLimit reports an error and skips it.
                const double count = std::trunc(std::fabs(act.value));
                if (std::isnan(count) || count == 0.0) {
                    run = false;
                } else if (count > static_cast<double>(m_loopLimit)) {
                    ReportError(kMsgLoopLimit, {self, static_cast<unsigned long long>(m_loopLimit)});
                    run = false;
                } else {
                    loop.left = static_cast<std::uint64_t>(count);
                }
            }
            if (!run || !CountTurn()) {
                // A body that does not run is skipped with the else rules, so a comma and group
                // after it run in its place.
                p = SkipBlock(compiled, p, true);
                break;
            }
            ++depth;
            ++p;
            loop.depth = depth;
            loop.bodyStart = p;
            loops.push_back(loop);
            break;
        }
        case ',':
            // Reached after a branch that ran: the else group after the comma is stepped over.
            p = SkipBlock(compiled, p + 1, false);
            break;
        default:
            ReportError(kMsgUnknownCharacter, {self, c});
            ++p;
            break;
        }
    }
}

// ---- the compiled form -------------------------------------------------------

PpMacroCode::PpMacroCode(std::string macroText)
    : text(std::move(macroText))
    , literalAt(text.size(), -1)
    , expressionAt(text.size() + 1, -1)
    , skipTo{std::vector<std::int32_t>(text.size() + 1, -1), std::vector<std::int32_t>(text.size() + 1, -1)}
    , numberEnd(text.size() + 1, -1)
    , numberValue(text.size() + 1, 0)
{
}

const PpLiteral& CPPTolk::LiteralAt(PpMacroCode& code, std::size_t quote)
{
    // index refers to the table slot, so a literal compiled here is remembered for later walks.
    // The text is compiled from just after the opening quote.
    std::int32_t& index = code.literalAt[quote];
    if (index < 0) {
        code.literals.push_back(CompileLiteral(code.text, quote + 1));
        index = static_cast<std::int32_t>(code.literals.size() - 1);
    }
    return code.literals[static_cast<std::size_t>(index)];
}

const PpExpression& CPPTolk::ExpressionAt(PpMacroCode& code, std::size_t pos)
{
    std::int32_t& index = code.expressionAt[pos];
    if (index < 0) {
        // Expressions are keyed by the position where the walk asks, which for &Vn[e] is the
        // position after the number, not the bracket.
        code.expressions.push_back(CompileExpression(code.text, pos));
        index = static_cast<std::int32_t>(code.expressions.size() - 1);
    }
    return code.expressions[static_cast<std::size_t>(index)];
}

std::shared_ptr<PpMacroCode> CPPTolk::Compile(const std::string& text)
{
    auto code = std::make_shared<PpMacroCode>(text);
    // Everything a reading from left to right meets: literals, and the
    // expressions opened by "[" or a single "<".
    const std::size_t size = text.size();
    // Each jump lands on a closing quote or bracket, and the loop's ++p moves past it.
    for (std::size_t p = 0; p < size; ++p) {
        if (text[p] == '"') {
            p = LiteralAt(*code, p).end;
        } else if (text[p] == '[' || (text[p] == '<' && (p + 1 >= size || text[p + 1] != '<'))) {
            p = ExpressionAt(*code, p).end;
        } else if (text[p] == '<') {
            ++p;
        }
    }
    return code;
}

} // namespace zekpp
