// Writer and reader exports of the bea machining file. The library keeps one writer, one reader
// and the reader's current object, module-wide. Nothing throws across the library boundary.

#include "zekpp/exports/BeaExports.h"

#include "zekpp/bea/BeaFormat.h"
#include "zekpp/bea/BeaReader.h"
#include "zekpp/bea/BeaWriter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

using namespace zekpp;

namespace {

// The single open writer. When it is null, the writer exports do nothing.
std::unique_ptr<BeaWriter> g_writer;
// The single open reader, replaced by each open and cleared by ReadBeaCloseFile.
std::unique_ptr<BeaReader> g_reader;
// The record that ReadBeaGetNextObj last filled. The ReadBeaGetCur* functions read it whatever its
// kind, so callers ask ReadBeaGetCurType first.
BeaRecord g_current;

// Size of the caller's tool-text buffer in ReadBeaGetCurParams: 503 characters plus the NUL.
constexpr std::size_t kToolTextBuffer = 504;

int CreateWriter(const char* path, const char* name, const char* text,
                 const std::array<double, 6>& values, int turnFlag)
{
    try {
        // The old file is finished before the new one replaces it as the open writer.
        if (g_writer) {
            g_writer->Close();
            g_writer.reset();
        }
        // This code is returned unless Create stores another one.
        int code = kBeaWriteCannotOpen;
        g_writer = BeaWriter::Create(path, name, text, values, turnFlag, code);
        return code;
    } catch (...) {
        // Any exception, from closing the old file or from creating the new one, leaves no writer
        // open and reports out of memory (2).
        g_writer.reset();
        return kBeaWriteNoMemory;
    }
}

// Stores a value only when the caller passed a place for it, so any out-parameter may be null.
template <typename T>
void Put(T* out, T value)
{
    if (out)
        *out = value;
}

// Takes the path as const void* so that one routine serves both narrow and wide opens; the lambdas
// below capture nothing and so convert to this function pointer. The old reader is dropped first,
// so a failed open leaves none open and ReadBeaGetNextObj then answers 0.
int OpenReader(std::unique_ptr<BeaReader> (*open)(const void*, int&), const void* path)
{
    try {
        g_reader.reset();
        int code = kBeaOpenCannotOpen;
        g_reader = open(path, code);
        switch (code) {
        case kBeaOpenOk: return 1;
        case kBeaOpenCannotOpen: return -1;
        case kBeaOpenNoMemory: return -2;
        default: return -99;
        }
    } catch (...) {
        g_reader.reset();
        return -2;
    }
}

}  // namespace

ZEKPP_EXPORT int CreateBeaFile(const char* path)
{
    // Writes no program data: all six values are 0 and the turn flag is -1, which PostCore in the
    // post exports treats as "choose turn from the definition's extension".
    return CreateWriter(path, nullptr, nullptr, {}, -1);
}

ZEKPP_EXPORT int CreateBeaFileExt(const char* path, const char* programName, const char* programText,
                                  double partX, double partY, double partZ,
                                  double startX, double startY, double startZ, int turnFlag)
{
    return CreateWriter(path, programName, programText,
                        {partX, partY, partZ, startX, startY, startZ}, turnFlag);
}

ZEKPP_EXPORT void WriteBeaFastTravel(double x, double y, double z)
{
    // Exceptions stop here, and the move is then lost without a report because the export returns
    // nothing.
    try {
        if (g_writer)
            g_writer->FastTravel(x, y, z);
    } catch (...) {
    }
}

ZEKPP_EXPORT void WriteBeaLine(double x, double y, double z)
{
    try {
        if (g_writer)
            g_writer->Line(x, y, z);
    } catch (...) {
    }
}

ZEKPP_EXPORT void WriteBeaArc_XYZ(double x, double y, double z, double centreX, double centreY, int cw)
{
    try {
        if (g_writer)
            g_writer->ArcXYZ(x, y, z, centreX, centreY, cw);
    } catch (...) {
    }
}

ZEKPP_EXPORT void WriteBeaArc_XY(double x, double y, double radius, int cw)
{
    try {
        if (g_writer)
            g_writer->ArcXY(x, y, radius, cw);
    } catch (...) {
    }
}

ZEKPP_EXPORT int WriteBeaParam(int id, double value)
{
    if (g_writer)
        g_writer->SetParam(id, value);
    // Always 0, whether or not a writer is open.
    return 0;
}

ZEKPP_EXPORT int WriteBeaText(const char* text)
{
    try {
        // 1 only when a writer is open and SetName accepts the text.
        return g_writer && g_writer->SetName(text) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

ZEKPP_EXPORT int WriteBeaToolText(const char* text)
{
    try {
        return g_writer && g_writer->SetToolText(text) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

ZEKPP_EXPORT int CloseBeaFile()
{
    // Closing when nothing is open counts as success (0).
    if (!g_writer)
        return kBeaWriteOk;
    // Stays 1 if Close throws. The writer is dropped either way, so the next create starts afresh.
    int code = kBeaWriteCannotOpen;
    try {
        code = g_writer->Close();
    } catch (...) {
    }
    g_writer.reset();
    return code;
}

ZEKPP_EXPORT int ReadBeaOpenFile(const char* path)
{
    return OpenReader([](const void* p, int& code) { return BeaOpenRead(static_cast<const char*>(p), code); },
                      path);
}

ZEKPP_EXPORT int ReadBeaOpenFileW(const wchar_t* path)
{
    return OpenReader([](const void* p, int& code) { return BeaOpenReadW(static_cast<const wchar_t*>(p), code); },
                      path);
}

ZEKPP_EXPORT int ReadBeaGetNextObj()
{
    if (!g_reader)
        return 0;
    try {
        // Out of memory and a file that ends inside a record both become -1. Without a reader the
        // answer is 0, the same as end of file.
        switch (g_reader->ReadObject(&g_current, true)) {
        case kBeaReadOk: return 1;
        case kBeaReadEnd: return 0;
        default: return -1;  // out of memory, or the file ends inside a record
        }
    } catch (...) {
        return -1;
    }
}

ZEKPP_EXPORT int ReadBeaGetCurType()
{
    // Whole-kind matches come first, then single bits in the order rapid, arc, line. A kind with
    // the rapid bit therefore reports 2, or 6 when the drill bit is set too, whatever other bits
    // it carries.
    const std::int32_t kind = g_current.kind;
    if (kind == kBeaKindTool)
        return 1;
    if (kind == kBeaKindText)
        return 5;
    if (kind & kBeaRapid)
        return (kind & kBeaDrill) ? 6 : 2;
    if (kind & kBeaArc)
        return 4;
    if (kind & kBeaLine)
        return 3;
    return 0;
}

ZEKPP_EXPORT int ReadBeaGetCurToolNr(int* toolNumber, int* registerNumber)
{
    Put(toolNumber, static_cast<int>(g_current.Tool().toolNumber));
    Put(registerNumber, static_cast<int>(g_current.Tool().registerNumber));
    return 1;
}

ZEKPP_EXPORT int ReadBeaGetCurParams(int useFeedZ, int* toolNumber, int* registerNumber, double* toolLength,
                                     char* toolText, double* toolRadius, double* offsetX, double* offsetY,
                                     double* spindleSpeed, double* maxSpindleSpeed, int* notConstantSpeed,
                                     double* feed, double* depth)
{
    const BeaTool& t = g_current.Tool();
    Put(toolNumber, static_cast<int>(t.toolNumber));
    Put(registerNumber, static_cast<int>(t.registerNumber));
    Put(toolLength, t.length);
    if (toolText) {
        // A missing or empty text gives an empty string, and a text of 600 characters is cut to
        // its first 503.
        const std::size_t n = t.toolText ? std::min(t.toolText->size(), kToolTextBuffer - 1) : 0;
        if (n)
            std::memcpy(toolText, t.toolText->data(), n);
        toolText[n] = '\0';
    }
    Put(toolRadius, t.radius);
    Put(offsetX, t.offsetX);
    Put(offsetY, t.offsetY);
    Put(spindleSpeed, static_cast<double>(t.spindleSpeed));
    Put(maxSpindleSpeed, static_cast<double>(t.maxSpindleSpeed));
    // Inverted from the option bit: 1 means the constant-speed bit is clear.
    Put(notConstantSpeed, (t.optionBits & kBeaOptionConstantSpeed) ? 0 : 1);
    // Only one feed goes out: feedZ when useFeedZ is nonzero, otherwise feedXY.
    Put(feed, static_cast<double>(useFeedZ ? t.feedZ : t.feedXY));
    Put(depth, t.depth);
    return 1;
}

ZEKPP_EXPORT int ReadBeaGetCurLine(double* startX, double* startY, double* endX, double* endY)
{
    const SegmentGeometry& g = g_current.move.geometry;
    Put(startX, g.startX);
    Put(startY, g.startY);
    Put(endX, g.endX);
    Put(endY, g.endY);
    return 1;
}

ZEKPP_EXPORT int ReadBeaGetCurArc(double* startX, double* startY, double* endX, double* endY,
                                  double* centreX, double* centreY, char* clockwise)
{
    const SegmentGeometry& g = g_current.move.geometry;
    Put(startX, g.startX);
    Put(startY, g.startY);
    Put(endX, g.endX);
    Put(endY, g.endY);
    Put(centreX, g.centreX);
    Put(centreY, g.centreY);
    const int kindOfSweep = ClassifySweep(g.zOrSweep);
    // The flag is 1 only for the classes 6 and 7 that ClassifySweep returns for zOrSweep, and 0
    // for every other class.
    Put(clockwise, static_cast<char>(kindOfSweep == 6 || kindOfSweep == 7 ? 1 : 0));
    return 1;
}

ZEKPP_EXPORT int ReadBeaIsTurn()
{
    // Gives 0 when no reader is open; only a header turn flag of exactly 1 gives 1.
    return g_reader && g_reader->Header().turnFlag == 1 ? 1 : 0;
}

ZEKPP_EXPORT int ReadBeaCloseFile()
{
    try {
        // The reader is handed over to be closed. The reset below still clears it if BeaCloseRead
        // throws, and the call answers 1 in every case.
        BeaCloseRead(std::move(g_reader));
    } catch (...) {
    }
    g_reader.reset();
    return 1;
}
