// Post-processing exports and definition queries. Every call is
// self-contained: it reads the machining file into its own list, builds its
// engines and releases them; only the message table of the running call and
// PostZekppBea's result text are module-wide. Nothing throws across the
// library boundary.

#include "zekpp/exports/PostExports.h"

#include "platform/TextCodec.h"
#include "zekpp/bea/BeaReader.h"
#include "zekpp/bea/CMyBeaList.h"
#include "zekpp/lang/PpMessageTable.h"
#include "zekpp/post/CPostProc.h"
#include "zekpp/util/CFilePathW.h"
#include "zekpp/util/TextHelpers.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <unistd.h>
#include <vector>

using namespace zekpp;

namespace {

// The figure that GetZekPPVersion returns.
constexpr double kVersion = 2.17;
// Longest path kept. Second NC paths longer than this are refused, second definition paths and
// expanded folders are cut to it, and query results get kPathMax + 1 = 260 bytes.
constexpr std::size_t kPathMax = 259;
// PostZekppBea's message buffer holds at most 79 characters of error text plus a NUL.
constexpr int kBeaResultSize = 80;
// Used as the message only through ZekPostProc(W), and so through PostZekppBea, where an empty
// list counts as a failure.
constexpr const char* kEmptyBeaText = "The bea-file is empty no bea objects found";
constexpr const char* kLanguageText = "Incorrect language mode";

// Set by SetPostClock. While it is empty, RunEngine leaves each engine's own clock in place.
std::function<std::time_t()> g_clock;
// Owns PostZekppBea's answer, so the returned pointer stays valid until the next call.
std::string g_beaResult;

// The table of the running call, handed back when the call ends.
class MessageTableScope {
public:
    // Installs the caller's table for the call and clears it in the destructor, so the table is
    // cleared on a normal return and on an exception alike.
    explicit MessageTableScope(const char* const* table) { SetMessageTable(table); }
    ~MessageTableScope() { SetMessageTable(nullptr); }
    MessageTableScope(const MessageTableScope&) = delete;
    MessageTableScope& operator=(const MessageTableScope&) = delete;
};

// The paths of one call, kept in both forms.
struct CallPaths {
    // Paths are kept wide in every call. The wide flag selects the wide reader and engine APIs;
    // otherwise each path is turned back into UTF-8 where it is used.
    bool wide = false;
    std::wstring bea;
    std::wstring definition;
    std::wstring nc;
};

std::string Utf8(const std::wstring& text)
{
    return platform::wideToUtf8(text);
}

// A null pointer becomes an empty path.
std::wstring FromUtf8(const char* text)
{
    return platform::utf8ToWide(text != nullptr ? text : "");
}

std::wstring FromWide(const wchar_t* text)
{
    return text != nullptr ? std::wstring(text) : std::wstring();
}

std::string Message(int entry, std::initializer_list<MessageArg> args)
{
    return FormatMessage(MessageText(entry), args, 1024);
}

// Case-blind test of the last three characters: "lathe.FgS" gives true, "mill.fgf" gives false,
// and any text shorter than three characters gives false.
bool EndsWithFgs(const std::wstring& path)
{
    if (path.size() < 3)
        return false;
    const std::wstring tail = path.substr(path.size() - 3);
    return (tail[0] == L'f' || tail[0] == L'F') && (tail[1] == L'g' || tail[1] == L'G') &&
           (tail[2] == L's' || tail[2] == L'S');
}

std::wstring Slashes(std::wstring text)
{
    std::replace(text.begin(), text.end(), L'\\', L'/');
    return text;
}

// Splits at '/' and drops empty and '.' parts but keeps '..': "a//./b/" gives {a, b}, and "../x"
// gives {.., x}.
std::vector<std::wstring> Split(const std::wstring& path)
{
    std::vector<std::wstring> parts;
    std::wstring part;
    for (wchar_t c : path) {
        if (c == L'/') {
            if (!part.empty() && part != L".")
                parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty() && part != L".")
        parts.push_back(part);
    return parts;
}

// Empty when the working folder cannot be read.
std::wstring CurrentFolder()
{
    std::vector<char> buffer(4096);
    if (::getcwd(buffer.data(), buffer.size()) == nullptr)
        return std::wstring();
    return platform::utf8ToWide(buffer.data());
}

// The second NC file: a name from the definition placed in the first NC
// file's folder. A name that climbs out with "..", names a drive, or is an
// absolute path outside that folder is refused (empty result).
std::wstring SecondNcPath(const std::wstring& firstNc, const std::wstring& name)
{
    const std::wstring text = Slashes(name);
    // Empty names and names with a drive letter, such as "D:x.nc", are refused at once.
    if (text.empty() || (text.size() >= 2 && text[1] == L':'))
        return std::wstring();
    const std::vector<std::wstring> parts = Split(text);
    if (parts.empty())
        return std::wstring();
    // Any '..' part refuses the name, wherever it stands.
    for (const std::wstring& part : parts)
        if (part == L"..")
            return std::wstring();

    const std::wstring first = Slashes(firstNc);
    const std::size_t slash = first.rfind(L'/');
    // The folder keeps its trailing slash. When the first NC path has no slash, the folder is
    // empty and a relative name stays relative.
    std::wstring folder = slash == std::wstring::npos ? std::wstring() : first.substr(0, slash + 1);
    // Relative example: first "/out/job.nc" and name "sub/./two.nc" give "/out/sub/two.nc".
    if (text[0] != L'/') {
        std::wstring result = folder;
        for (std::size_t i = 0; i < parts.size(); ++i)
            result += (i > 0 ? L"/" : L"") + parts[i];
        return result;
    }
    // An absolute name must lie inside the first NC file's folder.
    if (folder.empty() || folder[0] != L'/')
        folder = CurrentFolder() + L"/" + folder;
    std::vector<std::wstring> base;
    // '..' inside the folder itself is resolved by dropping the part before it, so "/w/a/../out/"
    // becomes {w, out}.
    for (const std::wstring& part : Split(folder)) {
        if (part == L"..") {
            if (!base.empty())
                base.pop_back();
        } else {
            base.push_back(part);
        }
    }
    // The name must start with all the folder parts and have at least one more part. With folder
    // {out}, "/out/x.nc" passes and becomes "/out/x.nc", while "/out" and "/other/x.nc" are
    // refused.
    if (parts.size() <= base.size() || !std::equal(base.begin(), base.end(), parts.begin()))
        return std::wstring();
    std::wstring result;
    for (const std::wstring& part : parts)
        result += L"/" + part;
    return result;
}

std::wstring SecondDefinitionPath(const std::wstring& firstDefinition, const std::wstring& name)
{
    // A relative name is resolved through the first definition's CFilePathW. Both tags are then
    // replaced by that definition's title, and the result is cut to 259 characters.
    std::wstring text = Slashes(name);
    const CFilePathW first(Slashes(firstDefinition));
    if (CFilePathW(text).IsRelative())
        text = first.GetFullPath(text);
    const std::wstring title = first.GetTitle();
    text = ReplaceTagW(text, L"[PpFileTitle]", title);
    text = ReplaceTagW(text, L"[NcFileTitle]", title);
    return text.substr(0, kPathMax);
}

std::unique_ptr<CPostProc> LoadEngine(bool turn, const std::wstring& path, bool wide, std::string& message)
{
    // Returns null with the engine's failure text in message when the definition does not load.
    // Narrow calls load through the UTF-8 form of the path.
    auto engine = std::make_unique<CPostProc>(turn);
    const std::optional<std::string> failure = wide ? engine->LoadW(path) : engine->Load(Utf8(path));
    if (failure) {
        message = *failure;
        return nullptr;
    }
    return engine;
}

std::optional<std::string> RunEngine(CPostProc& engine, bool filter, const std::wstring& nc, bool wide,
                                     CMyBeaList& list)
{
    // The filter and the clock are set before the run. CloseNcFile follows whatever Run returned,
    // so the NC file is closed before the result goes back.
    engine.SetFilter(filter);
    if (g_clock)
        engine.SetClock(g_clock);
    std::optional<std::string> result = wide ? engine.RunW(nc, list) : engine.Run(Utf8(nc), list);
    engine.CloseNcFile();
    return result;
}

// One post run with its optional chained second run. Returns 1, 2 or -1 (message set).
int PostCore(const CallPaths& paths, bool keepFilter, bool chained, bool emptyFails, std::string& message,
             std::wstring& secondNc)
{
    int code = kBeaOpenCannotOpen;
    std::unique_ptr<BeaReader> reader =
        paths.wide ? BeaOpenReadW(paths.bea.c_str(), code) : BeaOpenRead(Utf8(paths.bea).c_str(), code);
    // The ANSI form of the bea path is used only in messages.
    const std::string beaName = WideToAnsi(paths.bea);
    if (!reader) {
        // Out of memory and a refused version get their own messages; every other open failure
        // names the file.
        if (code == kBeaOpenNoMemory)
            message = Message(kMsgBeaNoMemory, {});
        else if (code == kBeaOpenBadVersion)
            message = Message(kMsgBeaVersion, {});
        else
            message = Message(kMsgCannotOpenBea, {beaName});
        return -1;
    }
    CMyBeaList list;
    const int filled = FillBeaList(list, *reader, keepFilter);
    // The turn flag is read before the reader is handed to BeaCloseRead.
    const std::int32_t turnFlag = reader->Header().turnFlag;
    BeaCloseRead(std::move(reader));
    // kBeaFillNoMemory also covers a file with more records than kMaxObjects.
    if (filled == kBeaFillNoMemory) {
        message = Message(kMsgBeaNoMemory, {});
        return -1;
    }
    if (filled != kBeaFillOk) {
        // A file that ends inside a record is not posted.
        message = Message(kMsgCannotOpenBea, {beaName});
        return -1;
    }
    // Only ZekPostProc(W) turn an empty list into a failure; Post(W) run the engine on it.
    if (emptyFails && list.IsEmpty()) {
        message = kEmptyBeaText;
        return -1;
    }
    // A turn flag of 1 means turn, and any value other than -1 means no turn. With -1, as
    // CreateBeaFile writes it, a definition ending in ".fgs" means turn.
    const bool turn = turnFlag != -1 ? turnFlag == 1 : EndsWithFgs(paths.definition);

    std::unique_ptr<CPostProc> engine = LoadEngine(turn, paths.definition, paths.wide, message);
    if (!engine)
        return -1;
    const std::optional<std::string> first = RunEngine(*engine, keepFilter, paths.nc, paths.wide, list);
    // Only Post(W) pass chained as true, and even then the second run happens only when the first
    // definition's switch is exactly 1. Otherwise the first run's message, if any, decides the
    // result.
    const bool secondOn = chained && engine->SecondRunSwitch() == 1;
    if (!secondOn) {
        if (first) {
            message = *first;
            return -1;
        }
        return 1;
    }

    // The chained second run, made whatever the first run's result.
    const std::wstring definition = SecondDefinitionPath(paths.definition, AnsiToWide(engine->SecondDefinition()));
    // Both tags in the second NC name take the first NC file's title, while the second
    // definition's tags take the first definition's title.
    const std::wstring title = CFilePathW(Slashes(paths.nc)).GetTitle();
    std::wstring ncName = AnsiToWide(engine->SecondNcName());
    ncName = ReplaceTagW(ncName, L"[PpFileTitle]", title);
    ncName = ReplaceTagW(ncName, L"[NcFileTitle]", title);
    const std::wstring nc = SecondNcPath(paths.nc, ncName);
    // The length is counted in what the caller receives: wide characters for PostW and UTF-8 bytes
    // for Post, so "ö" counts as 1 or as 2.
    const std::size_t length = paths.wide ? nc.size() : Utf8(nc).size();
    if (nc.empty() || length > kPathMax) {
        // A name outside the first NC file's folder is never written: the caller's text for an NC
        // file that cannot be written, in the caller's language.
        message = first ? *first : Message(kMsgCannotWriteNc, {WideToAnsi(ncName)});
        return -1;
    }
    std::unique_ptr<CPostProc> secondEngine = LoadEngine(turn, definition, paths.wide, message);
    if (!secondEngine)
        return -1;
    // The second run posts the same list as the first.
    const std::optional<std::string> second = RunEngine(*secondEngine, keepFilter, nc, paths.wide, list);
    // Both runs are made before either result is reported, and a first-run failure wins over a
    // second-run one.
    if (first || second) {
        message = first ? *first : *second;
        return -1;
    }
    // The second NC path is handed back only when both runs succeed.
    secondNc = nc;
    return 2;
}

int PostEntry(const CallPaths& paths, const char* const* messages, int filter, char* error, int errorSize,
              char* secondNarrow, wchar_t* secondWide)
{
    MessageTableScope scope(messages);
    std::string message;
    try {
        std::wstring second;
        // Post(W) run chained and do not fail on an empty list. Result 1 means one run, 2 means a
        // second run as well, and -1 means failure.
        const int result = PostCore(paths, filter != 0, true, false, message, second);
        if (result == 2) {
            // The caller's buffer must hold the second path and its terminator: at most 259
            // characters plus one, by PostCore's length check.
            if (secondWide != nullptr) {
                std::copy(second.begin(), second.end(), secondWide);
                secondWide[second.size()] = L'\0';
            }
            if (secondNarrow != nullptr) {
                const std::string utf8 = Utf8(second);
                // The UTF-8 bytes and their NUL are copied, at most 260 bytes in all.
                std::memcpy(secondNarrow, utf8.c_str(), utf8.size() + 1);
            }
        }
        // error is written only on failure and is cut to errorSize - 1 characters.
        if (result < 0)
            FormatBounded(error, errorSize, message);
        return result;
    } catch (...) {
        // Anything thrown out of PostCore is reported as the bea out-of-memory message.
        FormatBounded(error, errorSize, Message(kMsgBeaNoMemory, {}));
        return -1;
    }
}

int ZekPostEntry(const CallPaths& paths, const char* const* messages, char* error, int errorSize)
{
    MessageTableScope scope(messages);
    std::string message;
    try {
        std::wstring second;
        // With chaining off, PostCore gives 1 or -1, which is mapped here to 1 or 0; an empty list
        // fails.
        if (PostCore(paths, false, false, true, message, second) > 0)
            return 1;
        FormatBounded(error, errorSize, message);
        return 0;
    } catch (...) {
        FormatBounded(error, errorSize, Message(kMsgBeaNoMemory, {}));
        return 0;
    }
}

enum class Query { Extension, Filter, Folder };

// Loads the definition alone, with the caller's turn choice, and answers one of its NC settings.
// No machining file is read.
int QueryEntry(Query query, const std::wstring& definition, bool wide, int turn, const char* const* messages,
               char* error, int errorSize, char* result)
{
    MessageTableScope scope(messages);
    try {
        std::string message;
        std::unique_ptr<CPostProc> engine = LoadEngine(turn != 0, definition, wide, message);
        if (!engine) {
            FormatBounded(error, errorSize, message);
            return 0;
        }
        std::string text;
        switch (query) {
        case Query::Extension: text = engine->GetNcExt(); break;
        case Query::Filter: text = engine->GetNcExtFilter(); break;
        // The folder has its %NAME% references replaced by environment values.
        case Query::Folder: text = ExpandEnvReferences(engine->GetNcPath()); break;
        }
        // A null result buffer answers 0 even though the definition loaded.
        if (result == nullptr)
            return 0;
        // The caller's result buffer must hold 260 bytes; longer texts are cut to 259 characters.
        FormatBounded(result, static_cast<int>(kPathMax + 1), text);
        return 1;
    } catch (...) {
        // Failures here use the general out-of-memory message, not the bea one.
        FormatBounded(error, errorSize, Message(kMsgNoMemory, {}));
        return 0;
    }
}

CallPaths Narrow(const char* bea, const char* definition, const char* nc)
{
    return CallPaths{false, FromUtf8(bea), FromUtf8(definition), FromUtf8(nc)};
}

CallPaths Wide(const wchar_t* bea, const wchar_t* definition, const wchar_t* nc)
{
    return CallPaths{true, FromWide(bea), FromWide(definition), FromWide(nc)};
}

} // namespace

namespace zekpp {

// An empty function switches the clock override off for later runs.
void SetPostClock(std::function<std::time_t()> clock)
{
    g_clock = std::move(clock);
}

// Copies text outside '%' pairs and replaces each %NAME% with the variable's value, or with
// nothing when it is unset. "%HOME%/nc" with HOME=/h gives "/h/nc", and "%%" gives nothing. An
// unpaired '%' ends the output there, so "a%b" gives "a". The result is cut to 259 characters.
std::string ExpandEnvReferences(const std::string& text)
{
    std::string out;
    std::size_t p = 0;
    while (p < text.size()) {
        if (text[p] != '%') {
            out += text[p++];
            continue;
        }
        const std::size_t close = text.find('%', p + 1);
        if (close == std::string::npos)
            break;
        const std::string name = text.substr(p + 1, close - p - 1);
        if (!name.empty())
            if (const char* value = std::getenv(name.c_str()))
                out += value;
        p = close + 1;
    }
    if (out.size() > kPathMax)
        out.resize(kPathMax);
    return out;
}

// Copies at most size - 1 bytes plus a NUL and returns the count copied: size 5 and "hello world"
// give "hell" and 4. A null buffer, or a size of 0 or less, is left alone and gives 0.
int FormatBounded(char* buffer, int size, const std::string& text)
{
    if (buffer == nullptr || size <= 0)
        return 0;
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

} // namespace zekpp

// The sixth argument is not used. secondNc receives the second NC path in UTF-8.
ZEKPP_EXPORT int Post(const char* beaPath, const char* definitionPath, const char* ncPath,
                      const char* const* messages, int filter, int /*reserved*/, char* error, int errorSize,
                      char* secondNc)
{
    try {
        return PostEntry(Narrow(beaPath, definitionPath, ncPath), messages, filter, error, errorSize, secondNc,
                         nullptr);
    } catch (...) {
        return -1;
    }
}

// secondNc receives the second NC path as wide characters.
ZEKPP_EXPORT int PostW(const wchar_t* beaPath, const wchar_t* definitionPath, const wchar_t* ncPath,
                       const char* const* messages, int filter, int /*reserved*/, char* error, int errorSize,
                       wchar_t* secondNc)
{
    try {
        return PostEntry(Wide(beaPath, definitionPath, ncPath), messages, filter, error, errorSize, nullptr,
                         secondNc);
    } catch (...) {
        return -1;
    }
}

// Returns 1 when the file was posted and 0 on failure, with error set; an empty machining file
// fails.
ZEKPP_EXPORT int ZekPostProc(const char* beaPath, const char* definitionPath, const char* ncPath,
                             const char* const* messages, char* error, int errorSize)
{
    try {
        return ZekPostEntry(Narrow(beaPath, definitionPath, ncPath), messages, error, errorSize);
    } catch (...) {
        return 0;
    }
}

ZEKPP_EXPORT int ZekPostProcW(const wchar_t* beaPath, const wchar_t* definitionPath, const wchar_t* ncPath,
                              const char* const* messages, char* error, int errorSize)
{
    try {
        return ZekPostEntry(Wide(beaPath, definitionPath, ncPath), messages, error, errorSize);
    } catch (...) {
        return 0;
    }
}

ZEKPP_EXPORT const char* PostZekppBea(const char* beaPath, const char* definitionPath, const char* ncPath,
                                      int language)
{
    try {
        // Language 1 posts with the Swedish table and 2 with the English one; any other value
        // answers kLanguageText without posting.
        if (language != 1 && language != 2) {
            g_beaResult = kLanguageText;
            return g_beaResult.c_str();
        }
        // Zeroed so that a successful run, which writes no error, answers an empty text; a failure
        // answers its message cut to 79 characters.
        char buffer[kBeaResultSize] = {};
        ZekPostProc(beaPath, definitionPath, ncPath, language == 1 ? SwedishMessageTable() : EnglishMessageTable(),
                    buffer, kBeaResultSize);
        g_beaResult = buffer;
        return g_beaResult.c_str();
    } catch (...) {
        return "";
    }
}

// Each use defines a narrow export and a wide one with a W suffix, and both hand over to
// QueryEntry.
#define ZEKPP_QUERY(name, query)                                                                              \
    ZEKPP_EXPORT int name(const char* definitionPath, int turn, const char* const* messages, char* error,     \
                          int errorSize, char* result)                                                        \
    {                                                                                                         \
        try {                                                                                                 \
            return QueryEntry(query, FromUtf8(definitionPath), false, turn, messages, error, errorSize, result); \
        } catch (...) {                                                                                       \
            return 0;                                                                                         \
        }                                                                                                     \
    }                                                                                                         \
    ZEKPP_EXPORT int name##W(const wchar_t* definitionPath, int turn, const char* const* messages, char* error, \
                             int errorSize, char* result)                                                     \
    {                                                                                                         \
        try {                                                                                                 \
            return QueryEntry(query, FromWide(definitionPath), true, turn, messages, error, errorSize, result); \
        } catch (...) {                                                                                       \
            return 0;                                                                                         \
        }                                                                                                     \
    }

// The NC extension, the extension filter and the NC folder of a definition, each in narrow and
// wide forms.
ZEKPP_QUERY(GetPpNcExt, Query::Extension)
ZEKPP_QUERY(GetPpNCExtFilter, Query::Filter)
ZEKPP_QUERY(GetPpNCPath, Query::Folder)

ZEKPP_EXPORT double GetZekPPVersion()
{
    return kVersion;
}
