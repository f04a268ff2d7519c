#pragma once
// BeaWriter: writes one bea machining file (version 600, minor version 40).
//
// The header and every record are stored field by field in little-endian into one large block,
// which goes to the file whenever it is full and at Close. Tool data set by
// SetName, SetToolText and SetParam collects in a pending tool record, which the next move
// writes ahead of itself; the pending record keeps its fields afterwards, so each tool record in
// the file is the previous one with the fields changed since.
//
// A failed write is remembered and reported by Close; the file is never reported as complete
// after a lost write. A number no machine can reach (platform/MachineReach.h: not finite, beyond
// the reach, or an arc without a radius) is not written either: Close then refuses the whole
// file, keeps the one before, and says so by the error number platform::kOutOfReachError.

#include "zekpp/bea/BeaByteIO.h"
#include "platform/FileWrite.h"
#include "zekpp/bea/BeaRecord.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace zekpp {

// Results of BeaWriter::Create and BeaWriter::Close.
inline constexpr int kBeaWriteOk = 0;
inline constexpr int kBeaWriteCannotOpen = 1;  // also: a write to the open file failed
inline constexpr int kBeaWriteNoMemory = 2;

class BeaWriter {
public:
    // Creates (or replaces) the file at a UTF-8 path and writes the lead-in at once. A plain
    // file is written beside its place and renamed into it by a Close that wrote it whole, so a
    // file that could not be written leaves the one before as it was; a device or a named pipe
    // at the path is written in place.
    // name and text may be null (empty). code: kBeaWriteOk, kBeaWriteCannotOpen or kBeaWriteNoMemory.
    static std::unique_ptr<BeaWriter> Create(const char* path, const char* name, const char* text,
                                             const std::array<double, 6>& headerValues,
                                             std::int32_t turnFlag, int& code);
    // Closes the file if Close was not called.
    ~BeaWriter();
    BeaWriter(const BeaWriter&) = delete;
    BeaWriter& operator=(const BeaWriter&) = delete;

    // Store a copy of a non-empty text as the pending tool's name or tool text; an empty or null
    // text keeps the earlier one. Returns true when a copy was stored. Marks the tool pending.
    bool SetName(const char* text);
    bool SetToolText(const char* text);
    // Sets one tool field by its id (0 to 19, see BeaTool); any id marks the tool pending and
    // clears the ramp block.
    void SetParam(int id, double value);

    void FastTravel(double x, double y, double z);
    void Line(double x, double y, double z);
    // Arc from the current point to (x, y) around (cx, cy); clockwise when cw is nonzero.
    void ArcXYZ(double x, double y, double z, double cx, double cy, int cw);
    // Arc of at most half a turn from the current point to (x, y) with radius r. Writes no arc
    // when there is no such arc.
    void ArcXY(double x, double y, double r, int cw);

    // Writes the header if nothing was written yet, flushes and closes the file and puts it in
    // its place. Returns kBeaWriteOk, or kBeaWriteCannotOpen (errno set) when any write, the
    // flush, the close or the rename failed, or when a number was out of reach (errno
    // platform::kOutOfReachError; nothing is put in place).
    int Close();

    const BeaTool& PendingTool() const { return tool_; }
    bool ToolPending() const { return toolPending_; }

private:
    BeaWriter() = default;

    void WriteHeaderIfPending();
    void WritePendingTool();
    // A move record of this writer: reserved word 0, word 4, drill point 0, move value 0 and
    // extra flags 0; the end-point copy (endX, endY) when the kind has kBeaEndCopy.
    void WriteMove(std::int32_t kind, const SegmentGeometry& g, double endX, double endY);

    platform::ReplacingStream file_; // before out_: the stream is closed before its file goes
    std::unique_ptr<BeaFileOutput> out_;
    BeaHeader header_;
    bool headerPending_ = true;
    double curX_ = 0.0;
    double curY_ = 0.0;
    double curZ_ = 0.0;
    BeaTool tool_;
    bool toolPending_ = true;
    std::int32_t lineFlags_ = 0;
    bool failed_ = false;
    bool outOfReach_ = false;
};

}  // namespace zekpp
