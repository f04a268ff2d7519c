/*
 * Binds the program to the zekpp library for three jobs: definition queries (NC folder, extension
 * and file filter), post runs, and writing one machining file. Each query and post run loads the
 * library into a local object for that one call. The machining file instead holds the library in
 * m_library from CreateBeaFileExt, through the write calls, to CloseBeaFile, which releases it.
 * m_failed is shared by all of these: it is set at the first failure, turns later writes into
 * silent no-ops and makes the close return false. Text goes in bounded to the fixed buffers, and
 * received buffers are read up to their first NUL.
 */
#include "document/PPObj.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "document/MachiningFile.h"
#include "document/PpMessageTable.h"
#include "platform/FileRead.h"
#include "platform/MachineReach.h"
#include "platform/MessageHook.h"
#include "platform/TextCodec.h"
#include "shared/CPath.h"
#include "shared/LangText.h"
#include "shared/SettingsFile.h"

namespace {

constexpr const char* kLibraryName = "zekpp.dll";
constexpr const char* kNoBeaFile = "No bea file open. Can't call this function as static";
constexpr const char* kPathTooLong = "Path too long for zekpp.dll (more than 511 characters).";

using Table = const char* const*;
using QueryFn = int (*)(const char*, int, Table, char*, int, char*);
using QueryWFn = int (*)(const wchar_t*, int, Table, char*, int, char*);
using PostFn = int (*)(const char*, const char*, const char*, Table, int, int, char*, int, char*);
using PostWFn = int (*)(const wchar_t*, const wchar_t*, const wchar_t*, Table, int, int, char*, int, wchar_t*);

void Show(const std::string& text)
{
    platform::showMessageBoxA(text, {}, platform::MB_OK);
}

// A machining file that cannot be written: the fixed text, then the file
// (UTF-8, shown as written) and the system's reason, in one box.
void ShowFileFailure(const char* text, const std::string& path, int error)
{
    // The system's reason for this error number and path; only its first 1023 characters go into
    // the box.
    const std::wstring reason = platform::writeErrorText(path, error);
    platform::showMessageBox(platform::cp1252ToWide(text) + L"\n" + platform::utf8ToWide(path) + L"\n"
                                 + reason.substr(0, 1023),
                             {}, platform::MB_OK);
}

// A path fits its buffer when it leaves room for the terminating NUL.
template <class Text>
bool PathFits(const Text& path)
{
    // Strictly less: a path as long as kPathBufferSize would leave no room for the NUL and is
    // refused.
    return path.size() < PPObj::kPathBufferSize;
}

template <class Text, class... More>
bool PathFits(const Text& path, const More&... more)
{
    // Every path must fit. The check stops at the first one that does not, so a call with
    // definition, beaFile and ncFile checks all three.
    return PathFits(path) && PathFits(more...);
}

// A text cut to the buffer's capacity (the library keeps less anyway).
std::string Bounded(const std::string& text, size_t bufferSize)
{
    // bufferSize - 1 keeps room for the NUL: with a bufferSize of 4, "abcdef" becomes "abc".
    return text.substr(0, std::min(text.size(), bufferSize - 1));
}

// A received buffer read up to its first NUL, never past its end.
template <class Ch>
std::basic_string<Ch> Received(const std::vector<Ch>& buffer)
{
    // When the library wrote no NUL, find returns end and the whole buffer is taken; a buffer that
    // starts with NUL gives an empty string.
    return std::basic_string<Ch>(buffer.data(), std::find(buffer.begin(), buffer.end(), Ch(0)) - buffer.begin());
}

// A relative NC folder is taken as relative to the definition's folder.
void MakeNcFolderAbsolute(std::string& folder, const std::string& definition)
{
    const CPath nc(folder);
    // An absolute folder is returned as it is; only a relative one is resolved against the drive
    // and folder that GetDriveDir gives for the definition.
    if (!nc.IsRelative())
        return;
    const CPath def(definition);
    folder = nc.GetAbsolutePath(def.GetDriveDir().c_str());
}

// One definition query: loads the library, calls the export and hands over
// its result or shows its error text.
template <class Fn, class Ch>
int RunQuery(const char* exportName, const char* missingText, const std::basic_string<Ch>& definition, int turn,
             std::string& result, int swedish)
{
    // The query fails with 0 before the library is loaded; the text is translated when a
    // translation exists, otherwise the key itself is shown.
    if (!PathFits(definition)) {
        Show(GetLangTextOrKey(kPathTooLong));
        return 0;
    }
    // A local library, not m_library, so a query leaves any machining file that is open untouched.
    platform::DynamicLibrary library;
    if (!library.load(kLibraryName)) {
        Show("Can't load libary zekpp.dll");
        return 0;
    }
    const Fn query = library.function<Fn>(exportName);
    if (!query) {
        Show(missingText);
        return 0;
    }
    // Both buffers are zero-filled, so Received finds a terminator even where the library writes
    // nothing. The library is told kErrorSizePassed, not the allocated size.
    std::vector<char> error(PPObj::kErrorBufferSize, '\0');
    std::vector<char> received(PPObj::kResultBufferSize, '\0');
    const int code = query(definition.c_str(), turn, PpMessages(swedish).data(), error.data(),
                           PPObj::kErrorSizePassed, received.data());
    // Only code 1 copies the received text. On any other code the result is left as the caller
    // gave it and the error buffer is shown.
    if (code == 1)
        result = Received(received);
    else
        Show(Received(error));
    return code;
}

std::string NarrowPath(const std::wstring& path)
{
    std::string narrow;
    // The definition is narrowed because the folder is resolved with the narrow CPath.
    WideToNarrow(path, narrow);
    return narrow;
}

}  // namespace

// ---- definition queries ----------------------------------------------------

int PPObj::GetPpNCExtFilter(const std::string& definition, int turn, std::string& filter, int swedish)
{
    return RunQuery<QueryFn>("GetPpNCExtFilter", "GetNCExtFilter() Missing in zekpp.dll", definition, turn, filter,
                             swedish);
}

int PPObj::GetPpNCExtFilterW(const std::wstring& definition, int turn, std::string& filter, int swedish)
{
    // The wide query shows the same missing-export text as the narrow one.
    return RunQuery<QueryWFn>("GetPpNCExtFilterW", "GetNCExtFilter() Missing in zekpp.dll", definition, turn,
                              filter, swedish);
}

int PPObj::GetPpNcExt(const std::string& definition, int turn, std::string& extension, int swedish)
{
    return RunQuery<QueryFn>("GetPpNcExt", "GetPpNcExt() Missing in zekpp.dll", definition, turn, extension,
                             swedish);
}

int PPObj::GetPpNcExtW(const std::wstring& definition, int turn, std::string& extension, int swedish)
{
    return RunQuery<QueryWFn>("GetPpNcExtW", "GetPpNcExt() Missing in zekpp.dll", definition, turn, extension,
                              swedish);
}

int PPObj::GetPpNCPath(const std::string& definition, int turn, std::string& folder, int swedish)
{
    std::string received;
    const int code =
        RunQuery<QueryFn>("GetPpNCPath", "GetPpNCPath() Missing in zekpp.dll", definition, turn, received, swedish);
    // The folder is set only on success, so on failure the caller's folder is unchanged.
    if (code == 1) {
        MakeNcFolderAbsolute(received, definition);
        folder = received;
    }
    return code;
}

int PPObj::GetPpNCPathW(const std::wstring& definition, int turn, std::string& folder, int swedish)
{
    std::string received;
    const int code = RunQuery<QueryWFn>("GetPpNCPathW", "GetPpNCPath() Missing in zekpp.dll", definition, turn,
                                        received, swedish);
    if (code == 1) {
        MakeNcFolderAbsolute(received, NarrowPath(definition));
        folder = received;
    }
    return code;
}

// ---- post runs ---------------------------------------------------------------

namespace {

// The library's text of a failed run: shown, or handed to the caller.
void ShowOrHand(const std::string& text, std::string* failure)
{
    // With a failure pointer the caller puts the text into its own single box (see
    // PostFailureText); without one it is shown here.
    if (failure)
        *failure = text;
    else
        Show(text);
}

} // namespace

int PPObj::Post(const std::string& definition, const std::string& beaFile, const std::string& ncFile, int filter,
                int reserved, std::string& secondNc, int swedish, std::string* failure)
{
    // A path that is too long returns 0, the same code as a library or export that is missing.
    if (!PathFits(definition, beaFile, ncFile)) {
        Show(GetLangTextOrKey(kPathTooLong));
        return 0;
    }
    platform::DynamicLibrary library;
    if (!library.load(kLibraryName)) {
        Show("Can not load zekpp.dll");
        return 0;
    }
    const PostFn post = library.function<PostFn>("Post");
    if (!post) {
        Show("Function Post() Missing in zekpp.dll");
        return 0;
    }
    std::vector<char> error(kErrorBufferSize, '\0');
    std::vector<char> second(kPathBufferSize, '\0');
    // secondNc is both input and output: its current value, bounded, seeds the buffer that the
    // library may overwrite.
    const std::string current = Bounded(secondNc, kPathBufferSize);
    std::copy(current.begin(), current.end(), second.begin());
    const int code = post(beaFile.c_str(), definition.c_str(), ncFile.c_str(), PpMessages(swedish).data(), filter,
                          reserved, error.data(), kErrorSizePassed, second.data());
    // Code 2 brings a second NC name back and -1 brings an error text. Any other code, such as 1,
    // leaves secondNc as it was given and shows nothing here.
    if (code == 2)
        secondNc = Received(second);
    else if (code == -1)
        ShowOrHand(Received(error), failure);
    return code;
}

int PPObj::PostW(const std::wstring& definition, const std::wstring& beaFile, const std::wstring& ncFile, int filter,
                 int reserved, std::wstring& secondNc, int swedish, std::string* failure)
{
    if (!PathFits(definition, beaFile, ncFile)) {
        Show(GetLangTextOrKey(kPathTooLong));
        return 0;
    }
    platform::DynamicLibrary library;
    if (!library.load(kLibraryName)) {
        Show("Can not load zekpp.dll");
        return 0;
    }
    const PostWFn post = library.function<PostWFn>("PostW");
    if (!post) {
        Show("Function Post() Missing in zekpp.dll");
        return 0;
    }
    std::vector<char> error(kErrorBufferSize, '\0');
    std::vector<wchar_t> second(kPathBufferSize, L'\0');
    // The wide name is bounded by hand, because Bounded is narrow only; up to kPathBufferSize - 1
    // wide characters are kept.
    const size_t keep = std::min(secondNc.size(), kPathBufferSize - 1);
    std::copy(secondNc.begin(), secondNc.begin() + static_cast<std::ptrdiff_t>(keep), second.begin());
    // The error buffer stays narrow even in the wide run, so Received and ShowOrHand work as in
    // Post.
    const int code = post(beaFile.c_str(), definition.c_str(), ncFile.c_str(), PpMessages(swedish).data(), filter,
                          reserved, error.data(), kErrorSizePassed, second.data());
    if (code == 2)
        secondNc = Received(second);
    else if (code == -1)
        ShowOrHand(Received(error), failure);
    return code;
}

// ---- the machining file -------------------------------------------------------

int PPObj::CreateBeaFileExt(const std::string& path, const std::string& name, const std::string& text, int turn,
                            double partX, double partY, double partZ, double startX, double startY, double startZ)
{
    // Returns -1 for a path that is too long, a failed load, a missing export or a refused file,
    // and 1 on success. Any other library code is passed through with m_failed left false.
    if (!PathFits(path)) {
        Show(GetLangTextOrKey(kPathTooLong));
        return -1;
    }
    const std::string header = Bounded(name, kHeaderBufferSize);
    const std::string comment = Bounded(text, kHeaderBufferSize);

    // Clears the failure flag and drops any library kept from an earlier file before loading
    // again.
    m_failed = false;
    m_library = platform::DynamicLibrary();
    if (!m_library.load(kLibraryName)) {
        // Reset after a failed load so isLoaded is false, and later writes report kNoBeaFile.
        m_library = platform::DynamicLibrary();
        Show("Can't load zekpp.dll");
        return -1;
    }
    using CreateFn = int (*)(const char*, const char*, const char*, double, double, double, double, double, double,
                             int);
    const CreateFn create = m_library.function<CreateFn>("CreateBeaFileExt");
    // Here the library stays loaded and m_failed stays false; each later write then looks up its
    // own export.
    if (!create) {
        Show("CreateBeaFile() Missing in zekpp.dll");
        return -1;
    }
    // A file the library could not create is a failed file: its writes are
    // passed over and its close reports it, whoever calls them next.
    const auto refused = [this, &path](const char* text, int error) {
        ShowFileFailure(text, path, error);
        m_failed = true;
        return -1;
    };
    // Kept for the messages that CloseBeaFile shows.
    m_path = path;
    // The library opens the file with the C library, which leaves its reason here.
    errno = 0;
    const int code = create(path.c_str(), header.c_str(), comment.c_str(), partX, partY, partZ, startX, startY,
                            startZ, turn);
    // Read at once, before any message box or other call can change errno.
    const int error = errno;
    // The library's 0 means created and maps to 1. Its 2 is reported with ENOMEM, because the
    // library leaves no reason of its own.
    switch (code) {
    case 0:
        return 1;
    case 1:
        return refused("PPObj_CreateBeaFileExt() Can't open file.", error);
    case 2:
        return refused("PPObj_CreateBeaFileExt() Out of memory.", ENOMEM);
    default:
        return code;
    }
}

template <class Fn>
Fn PPObj::Export(const char* name, const char* missingText)
{
    // After the first failure of this file the calls are silent no-ops.
    if (m_failed)
        return nullptr;
    // A write before CreateBeaFileExt, or after a close or a failed load. It is shown once, then
    // marked failed so later writes stay silent.
    if (!m_library.isLoaded()) {
        Show(kNoBeaFile);
        m_failed = true;
        return nullptr;
    }
    const Fn fn = m_library.function<Fn>(name);
    // A missing export marks the file failed, so later writes are skipped and the close returns
    // false without a second box.
    if (!fn) {
        Show(missingText);
        m_failed = true;
    }
    return fn;
}

void PPObj::WriteBeaParam(int id, double value)
{
    if (const auto write = Export<int (*)(int, double)>("WriteBeaParam", "WriteBeaParam() Missing in zekpp.dll"))
        write(id, value);
}

void PPObj::WriteTool(const std::string& name, int toolNumber, const std::string& toolText, double value)
{
    // The tool block, in order: name text, tool text, then the tool number (as a double) and value
    // through the parameter writer.
    WriteBeaText(name);
    WriteBeaToolText(toolText);
    WriteBeaParam(6, static_cast<double>(toolNumber));
    WriteBeaParam(14, value);
}

void PPObj::WriteBeaText(const std::string& text)
{
    // Bounded to kTextBufferSize - 1 characters, so the library's buffer keeps its terminator.
    if (const auto write = Export<int (*)(const char*)>("WriteBeaText", "WriteBeaText() Missing in zekpp.dll"))
        write(Bounded(text, kTextBufferSize).c_str());
}

void PPObj::WriteBeaToolText(const std::string& text)
{
    if (const auto write =
            Export<int (*)(const char*)>("WriteBeaToolText", "WriteBeaToolText() Missing in zekpp.dll"))
        write(Bounded(text, kTextBufferSize).c_str());
}

void PPObj::WriteBeaFastTravel(double x, double y, double z)
{
    if (const auto write = Export<void (*)(double, double, double)>("WriteBeaFastTravel",
                                                                    "WriteBeaFastTravel() Missing in zekpp.dll"))
        write(x, y, z);
}

void PPObj::WriteBeaLine(double x, double y, double z)
{
    if (const auto write =
            Export<void (*)(double, double, double)>("WriteBeaLine", "WriteBeaLine() Missing in zekpp.dll"))
        write(x, y, z);
}

void PPObj::WriteBeaArc_XYZ(int clockwise, double x, double y, double z, double centreX, double centreY)
{
    // clockwise goes last, in the export's own argument order.
    if (const auto write = Export<void (*)(double, double, double, double, double, int)>(
            "WriteBeaArc_XYZ", "WriteBeaArc_XYZ() Missing in zekpp.dll"))
        write(x, y, z, centreX, centreY, clockwise);
}

bool PPObj::CloseBeaFile()
{
    // A file that missed a call is still closed (the library keeps one
    // writer), but it is no machining file; only the first failure is shown.
    const auto fail = [this](const char* text) {
        // Only the first failure of a file is shown; later ones just keep the flag set.
        if (!m_failed)
            Show(text);
        m_failed = true;
        return false;
    };
    if (!m_library.isLoaded())
        return fail(kNoBeaFile);
    // Looked up directly rather than through Export, so the close still runs after an earlier
    // failure and the library's file is closed.
    const auto close = m_library.function<int (*)()>("CloseBeaFile");
    if (!close)
        return fail("CloseBeaFile() Missing in zekpp.dll");
    errno = 0;
    const int code = close();
    const int error = errno;
    // The library is released whatever the close returned, so the next CreateBeaFileExt starts
    // fresh and stray writes report kNoBeaFile.
    m_library = platform::DynamicLibrary();
    // Code 1 is a failed close. kOutOfReachError gets the out-of-reach text, any other error
    // number the write failure with its reason; neither is shown when a failure was already
    // reported.
    if (code == 1) {
        if (!m_failed && error == platform::kOutOfReachError)
            ShowOutOfReach(m_path);
        else if (!m_failed)
            ShowFileFailure("PPObj_CloseBeaFile() Can't write the whole file.", m_path, error);
        m_failed = true;
        return false;
    }
    // For any other code the file counts as written only when no earlier call failed.
    return !m_failed;
}
