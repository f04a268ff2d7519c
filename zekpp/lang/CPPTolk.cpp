/*
 * Runs the engine's table lookups, error keeping and NC output file handling, the shared ground
 * under loading, interpreting and formatting. OpenOutput resets the flag and variable tables and
 * opens a replacing stream. WriteOutput appends to that stream, and CloseOutput puts the finished
 * file in place or discards it. The flag, variable and macro finders work on the tables filled at
 * load. IndexMacros must run after the macro table changes, because FindMacro trusts its index for
 * numbers 0 to 999. Every error goes through one gate that keeps only the first.
 */
#include "zekpp/lang/CPPTolk.h"

#include "platform/FileWrite.h"
#include "platform/TextCodec.h"
#include "zekpp/util/DosCase.h"
#include "zekpp/util/TextHelpers.h"

#include <atomic>

namespace zekpp {

namespace {

std::vector<std::string> CopyNames(const char* const* names)
{
    std::vector<std::string> list;
    if (names == nullptr)
        return list;
    // Stops at a null entry or an empty string, so a list ended either way gives the same names.
    for (const char* const* p = names; *p != nullptr && **p != '\0'; ++p)
        list.emplace_back(*p);
    return list;
}

std::string LowerDos(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(ToLowerDos(static_cast<unsigned char>(c)));
    return lower;
}

// Only the query is lowered, since the stored names are lower case by contract. A linear scan
// means a duplicate name resolves to its first position.
int IndexOf(const std::vector<std::string>& names, std::string_view name)
{
    const std::string lower = LowerDos(name);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == lower)
            return static_cast<int>(i);
    return -1;
}

std::atomic<std::uint64_t> defaultWorkLimit{0};

} // namespace

std::uint64_t CPPTolk::DefaultWorkLimit()
{
    // Zero means no test value is set, so the real bound applies. An engine takes this value once,
    // when its m_workLimit is initialised.
    const std::uint64_t set = defaultWorkLimit;
    return set ? set : kDefaultWorkLimit;
}

void CPPTolk::SetDefaultWorkLimitForTests(std::uint64_t limit) { defaultWorkLimit = limit; }

CPPTolk::CPPTolk(const char* const* numericNames, const char* const* textNames)
    : m_numericNames(CopyNames(numericNames))
    , m_textNames(CopyNames(textNames))
{
}

CPPTolk::~CPPTolk()
{
    if (m_output != nullptr)
        std::fclose(m_output);
}

bool CPPTolk::SetInfo(int /*number*/, const std::string& /*text*/)
{
    return false;
}

bool CPPTolk::IsCancelled()
{
    return false;
}

void CPPTolk::WriteOutput(std::string_view text)
{
    if (m_output == nullptr || m_outputFailed)
        return;
    std::string windows;
    windows.reserve(text.size() + 8);
    // Each LF becomes CR LF, so "G1\n" is written as the four bytes "G1\r\n".
    for (char c : text) {
        if (c == '\n')
            windows += '\r';
        windows += c;
    }
    // After the first short write, m_outputFailed drops all later text, so only one error is
    // reported for the file.
    if (std::fwrite(windows.data(), 1, windows.size(), m_output) != windows.size()) {
        m_outputFailed = true;
        ReportError(kMsgCannotWriteNc, {m_outputName});
    }
}

std::optional<std::string> CPPTolk::OpenOutput(const std::string& path)
{
    // Any previous file is closed first, so it is placed or discarded before the new one replaces
    // m_output.
    CloseOutput();
    m_outputName = path;
    m_outputFailed = false;
    m_output = m_outputFile.open(path);
    if (m_output == nullptr) {
        ReportError(kMsgCannotWriteNc, {path});
        // If an earlier error is already kept, ReportError changes nothing and this returns that
        // earlier text.
        return m_errorText;
    }
    ResetTables();
    return std::nullopt;
}

std::optional<std::string> CPPTolk::OpenOutputW(const std::wstring& path)
{
    CloseOutput();
    m_outputName = WideToAnsi(path);
    m_outputFailed = false;
    // The file is opened by its UTF-8 form, while the message names it by the converted
    // m_outputName.
    m_output = m_outputFile.open(platform::wideToUtf8(path));
    if (m_output == nullptr) {
        ReportError(kMsgCannotWriteNc, {m_outputName});
        return m_errorText;
    }
    ResetTables();
    return std::nullopt;
}

void CPPTolk::CloseOutput()
{
    if (m_output == nullptr)
        return;
    // The stream's error state is read before fclose, because the stream cannot be queried
    // afterwards.
    const bool failed = std::ferror(m_output) != 0;
    const bool closeFailed = std::fclose(m_output) != 0;
    m_output = nullptr;
    // A file written whole replaces the one before; one that failed leaves it as it was.
    const bool placed = !failed && !closeFailed && !m_outputFailed && m_outputFile.putInPlace();
    if (!placed)
        m_outputFile.discard();
    // A write failure already reported its error, so the close adds none.
    if (!placed && !m_outputFailed)
        ReportError(kMsgCannotWriteNc, {m_outputName});
}

void CPPTolk::CallMacro(std::int32_t id, bool required)
{
    // `required` is inverted into Interpret's `optional`.
    Interpret(id, 0.0, std::nullopt, !required);
}

CPPTolk::Flag* CPPTolk::FindFlag(std::int32_t id)
{
    if (id != 0)
        for (Flag& flag : m_flags)
            if (flag.id == id)
                return &flag;
    ReportError(kMsgFlagMissing, {static_cast<long long>(m_runningMacro), static_cast<long long>(id)});
    return nullptr;
}

CPPTolk::Variable* CPPTolk::FindVariable(std::int32_t id)
{
    if (id != 0)
        for (Variable& variable : m_variables)
            if (variable.id == id)
                return &variable;
    ReportError(kMsgVariableMissing,
                {static_cast<long long>(m_runningMacro), static_cast<long long>(id)});
    return nullptr;
}

const CPPTolk::Macro* CPPTolk::FindMacro(std::int32_t id) const
{
    // Inside the index range, the index alone answers, even with null, and no scan follows; other
    // numbers are scanned linearly.
    if (id >= 0 && static_cast<std::size_t>(id) < m_macroIndex.size()) {
        const std::int32_t at = m_macroIndex[static_cast<std::size_t>(id)];
        return at >= 0 ? &m_macros[static_cast<std::size_t>(at)] : nullptr;
    }
    for (const Macro& macro : m_macros)
        if (macro.id == id)
            return &macro;
    return nullptr;
}

void CPPTolk::IndexMacros()
{
    // The small numbers the events call, straight by number; the first macro of a number wins.
    m_macroIndex.assign(kMacroIndexSize, -1);
    // Walking backwards lets earlier macros overwrite later ones. With id 7 at positions 2 and 5,
    // the index holds 2.
    for (std::size_t i = m_macros.size(); i-- > 0;) {
        const std::int32_t id = m_macros[i].id;
        if (id >= 0 && id < kMacroIndexSize)
            m_macroIndex[static_cast<std::size_t>(id)] = static_cast<std::int32_t>(i);
    }
}

void CPPTolk::SetFlag(Flag& flag)
{
    // Group members are cleared before the flag is set, so a flag listed in its own group still
    // ends set.
    for (std::uint8_t member : flag.members)
        for (Flag& other : m_flags)
            if (other.id == member)
                other.set = false;
    flag.set = true;
}

void CPPTolk::ResetTables()
{
    for (Flag& flag : m_flags)
        flag.set = false;
    for (Variable& variable : m_variables)
        variable.value = kUndefined;
}

void CPPTolk::ClearTables()
{
    m_flags.clear();
    m_variables.clear();
    m_macros.clear();
    m_macroIndex.clear();
}

void CPPTolk::ReportError(int entry, std::initializer_list<MessageArg> args)
{
    if (m_error)
        return;
    m_error = true;
    m_errorText = FormatMessage(MessageText(entry), args, kErrorTextMax);
}

void CPPTolk::ReportLibraryError(LibraryMessage message, std::initializer_list<MessageArg> args)
{
    if (m_error)
        return;
    m_error = true;
    m_errorText = FormatMessage(LibraryText(message), args, kErrorTextMax);
}

void CPPTolk::SetErrorText(std::string_view text)
{
    if (m_error)
        return;
    m_error = true;
    // Truncates to kErrorTextMax, so a 300-byte text keeps its first 239 bytes.
    m_errorText.assign(text.substr(0, kErrorTextMax));
}

int CPPTolk::NumericNameIndex(std::string_view name) const
{
    return IndexOf(m_numericNames, name);
}

int CPPTolk::TextNameIndex(std::string_view name) const
{
    return IndexOf(m_textNames, name);
}

} // namespace zekpp

