#pragma once
// CPPTolk: the language engine of the post-processor definitions.
//
// A definition file (".fgf" milling, ".fgs" turning) holds numbered flags
// (F lines), info lines (I), variables (V) and macros (M). Load() reads it
// into the engine's tables; a run then opens the NC output (OpenOutput) and
// calls macros by number (CallMacro). The macros test and set flags and
// variables, loop, call each other, evaluate expressions over the run's named
// variables and write output literals, which FormatOutput turns into NC text.
//
// The code is split by concern:
//   CPPTolk.cpp        construction, tables, lookups, errors, the NC output
//   PpLoader.cpp       Load / LoadW: the definition file grammar
//   PpInterpreter.cpp  Interpret / CallMacro: statements, tests, loops, calls
//   PpEvaluator.cpp    Evaluate: the bracketed expressions
//   PpFormatter.cpp    FormatOutput: output literals and the number format
//   PpCode.h           the compiled form of a macro, made once at load
//
// How a subclass (the post run) plugs in:
//   - it hands over its numeric and text variable names at construction; the
//     evaluator looks names up there and asks GetNumber / GetText by index;
//   - SetInfo receives every info line while the file loads;
//   - IsCancelled is asked every 101 macro characters;
//   - WriteOutput receives every piece of NC text (the default writes it to
//     the NC file opened by OpenOutput, each LF as CR LF);
//   - it calls CallMacro for its events and reads HasError / GetErrorText.
//
// Errors are formatted from the message table of the running call
// (PpMessageTable.h). Only the first error of a run is kept; an error never
// stops a macro, the interpreter goes on with the next character.
// One engine belongs to one run on one thread.

#include "platform/FileWrite.h"
#include "zekpp/lang/PpMessageTable.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zekpp {

struct PpExpression;
struct PpLiteral;
struct PpMacroCode;

class CPPTolk {
public:
    // Value of a variable that has not been set.
    static constexpr double kUndefined = 2147483647.0;
    static constexpr std::uint32_t kDefaultLoopLimit = 1000;
    // Longest error text, in bytes.
    static constexpr std::size_t kErrorTextMax = 239;
    // Longest text of one info line handed to SetInfo.
    static constexpr std::size_t kInfoTextMax = 79;
    // Longest output of one output literal.
    static constexpr std::size_t kOutputLineMax = 240;
    static constexpr std::size_t kMaxOpenLoops = 5;
    static constexpr std::uint32_t kMaxCallDepth = 10;
    // The whole work of one engine's run: loop turns and macro calls made by
    // the macros, all together. Each loop keeps its own limit, but five nested
    // loops of a thousand turns, or a chain of calls that each call the next
    // many times, would run for months; past this bound the run stops with an
    // error in the form of the loop limit's.
    static constexpr std::uint64_t kDefaultWorkLimit = 1'000'000;

    struct Flag {
        std::int32_t id = 0;
        bool set = false;
        // Flags in this flag's group (ids 1..255): setting this flag clears them.
        std::vector<std::uint8_t> members;
    };

    struct Variable {
        std::int32_t id = 0;
        double value = kUndefined;
    };

    struct Macro {
        std::int32_t id = 0;
        std::string text;
        // The compiled form of the text.
        std::shared_ptr<PpMacroCode> code;
    };

    // The names are arrays of lower-case names ended by an empty entry (or a
    // null pointer); a name's position is its index for GetNumber / GetText.
    // Either array may be null. The arrays must outlive the engine.
    CPPTolk(const char* const* numericNames, const char* const* textNames);
    virtual ~CPPTolk();
    CPPTolk(const CPPTolk&) = delete;
    CPPTolk& operator=(const CPPTolk&) = delete;

    // ---- Hooks for the subclass -------------------------------------------

    // One info line (I<number>: <text>) while the file loads; true when
    // handled. The base class handles none.
    virtual bool SetInfo(int number, const std::string& text);
    // Value of numeric variable `index` (position in the numeric names).
    virtual double GetNumber(int index) = 0;
    // Value of text variable `index`; nullopt when it has none.
    virtual std::optional<std::string> GetText(int index) = 0;
    // Asked during long runs; true stops the run. The base class never cancels.
    virtual bool IsCancelled();
    // Receives one piece of NC text as the literal produced it ("\n" for a
    // line end). The base class writes it to the NC file.
    virtual void WriteOutput(std::string_view text);

    // ---- Loading -------------------------------------------------------------

    // Reads a definition file (path in UTF-8). nullopt on success, else the
    // bare message-table text: entry 0 when the file cannot be opened or is
    // refused, entry 1 when memory runs out. A second Load replaces the tables.
    std::optional<std::string> Load(const std::string& path);
    std::optional<std::string> LoadW(const std::wstring& path);
    // The same on the text of a definition held in memory.
    std::optional<std::string> LoadText(std::string_view bytes);

    bool HasMacro(std::int32_t id) const { return FindMacro(id) != nullptr; }

    std::uint32_t LoopLimit() const { return m_loopLimit; }
    void SetLoopLimit(std::uint32_t limit) { m_loopLimit = limit; }
    void SetWorkLimit(std::uint64_t limit) { m_workLimit = limit; }
    // The whole work of a run an engine starts with, and that a post run grows
    // with its file: kDefaultWorkLimit unless a test set a smaller one.
    static std::uint64_t DefaultWorkLimit();
    // Tests: a smaller whole work for the engines made and the post runs
    // started afterwards, so that the bound is reached in milliseconds; 0 for
    // the real one.
    static void SetDefaultWorkLimitForTests(std::uint64_t limit);

    bool HasError() const { return m_error; }
    const std::string& GetErrorText() const { return m_errorText; }

    // ---- NC output -----------------------------------------------------------

    // Closes an open output, creates the file (replacing it), marks every flag
    // not set and every variable undefined. nullopt on success; when the file
    // cannot be created: error 17 with the path and the engine's error text.
    std::optional<std::string> OpenOutput(const std::string& path);
    // Wide path; the message names the path in Windows-1252.
    std::optional<std::string> OpenOutputW(const std::wstring& path);
    // Closes the NC file (error 17 when writing it failed).
    void CloseOutput();
    bool IsOutputOpen() const { return m_output != nullptr; }

    // ---- Running macros ----------------------------------------------------

    // Runs macro `id` with value 0 and no text. A missing macro is error 6
    // when required, passed over silently otherwise.
    void CallMacro(std::int32_t id, bool required);
    // One activation of macro `id`; `optional` passes a missing macro over.
    void Interpret(std::int32_t id, double value, std::optional<std::string> text, bool optional);
    // Evaluates the bracketed expression at or after `pos` of `code` into
    // value (and text, for a "$name"). Returns the position of the closing
    // "]" or ">" (code.size() when the text ends first).
    std::size_t Evaluate(std::string_view code, std::size_t pos, double& value,
                         std::optional<std::string>& text);
    // Formats the output literal that begins at `pos` (just after its opening
    // quote). `pos` moves to the closing quote, or to code.size() when there
    // is none.
    std::string FormatOutput(std::string_view code, std::size_t& pos, double value,
                             const std::optional<std::string>& text);

    // ---- Tables ----------------------------------------------------------------

    // First entry with the id; error 14 / 15 (and null) when there is none.
    // Id 0 always counts as missing.
    Flag* FindFlag(std::int32_t id);
    Variable* FindVariable(std::int32_t id);
    // First macro with the id, or null; reports nothing.
    const Macro* FindMacro(std::int32_t id) const;
    void IndexMacros();
    // Sets the flag and clears the set state of every member of its group.
    void SetFlag(Flag& flag);
    // Every flag not set, every variable undefined.
    void ResetTables();

    const std::vector<Flag>& Flags() const { return m_flags; }
    const std::vector<Variable>& Variables() const { return m_variables; }
    const std::vector<Macro>& Macros() const { return m_macros; }

    // Number of the macro that runs (0 outside macros).
    std::int32_t RunningMacro() const { return m_runningMacro; }
    bool WasCancelled() const { return m_cancelled; }

protected:
    // Formats message-table entry `entry` into the error text and sets the
    // error flag, unless an error is already kept.
    void ReportError(int entry, std::initializer_list<MessageArg> args);
    // Keeps a complete message as the error (unless one is kept already).
    void SetErrorText(std::string_view text);
    // The same for one of the library's own messages (PpMessageTable.h).
    void ReportLibraryError(LibraryMessage message, std::initializer_list<MessageArg> args);

    // Index of the name in the numeric or text names (compared in lower case,
    // DOS code page); -1 when there is none.
    int NumericNameIndex(std::string_view name) const;
    int TextNameIndex(std::string_view name) const;

private:
    struct Activation;

    std::optional<std::string> ParseDefinition(std::string_view bytes);
    void RunMacroText(PpMacroCode& code, Activation& act);
    // Steps over the next parenthesised group from pos (output literals do not
    // count) and the blanks after it; with elseBranch, a comma there is
    // stepped over too. The end of the text when there is no group.
    std::size_t SkipBlock(PpMacroCode& code, std::size_t pos, bool elseBranch);

    // The compiled form of a macro text, with everything a reading from left
    // to right meets already compiled.
    std::shared_ptr<PpMacroCode> Compile(const std::string& text);
    // The literal whose opening quote is at quote, compiled the first time.
    const PpLiteral& LiteralAt(PpMacroCode& code, std::size_t quote);
    // The expression evaluated from pos, compiled the first time.
    const PpExpression& ExpressionAt(PpMacroCode& code, std::size_t pos);
    // The literal that begins at pos (just after its opening quote).
    static PpLiteral CompileLiteral(std::string_view code, std::size_t pos);
    // The expression at or after pos.
    PpExpression CompileExpression(std::string_view code, std::size_t pos) const;
    // Appends the literal's output (at most kOutputLineMax in all) to out.
    void RunLiteral(const PpLiteral& literal, double value, const std::optional<std::string>& text,
                    std::string& out);
    void RunExpression(const PpExpression& expression, double& value, std::optional<std::string>& text);
    bool CountCharacter();
    // Counts one loop turn or macro call against the work limit; past it the
    // error is kept and the run cancelled. False once it is.
    bool CountTurn();
    void ClearTables();

    std::vector<std::string> m_numericNames;
    std::vector<std::string> m_textNames;

    std::uint32_t m_loopLimit = kDefaultLoopLimit;
    std::uint64_t m_workLimit = DefaultWorkLimit();
    std::uint64_t m_turns = 0;
    std::vector<Flag> m_flags;
    std::vector<Variable> m_variables;
    std::vector<Macro> m_macros;
    // Position in m_macros of the macros numbered below kMacroIndexSize, -1 where none.
    static constexpr std::int32_t kMacroIndexSize = 1000;
    std::vector<std::int32_t> m_macroIndex;

    platform::ReplacingStream m_outputFile; // the output is written beside its place
    std::FILE* m_output = nullptr;
    std::string m_outputName;
    bool m_outputFailed = false;

    bool m_error = false;
    std::int32_t m_runningMacro = 0;
    std::string m_errorText;

    // The output of the literal being written, kept for its capacity.
    std::string m_line;

    std::uint32_t m_charsSinceCheck = 0;
    bool m_cancelled = false;
    std::uint32_t m_callDepth = 0;
};

} // namespace zekpp
