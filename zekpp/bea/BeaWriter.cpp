/*
 * Writes a bea file by filling blocks reserved from a BeaFileOutput. Create writes the lead-in at
 * once. The header waits until the first move writes the pending tool, or until Close. Each move
 * writes the pending tool record and then itself. Every entry point first checks its numbers with
 * platform::stillWithinReach and gives up on the call when they fail. Close then discards the file
 * when outOfReach_ or failed_ is set, and otherwise puts it in place.
 */
#include "zekpp/bea/BeaWriter.h"

#include "zekpp/bea/BeaFormat.h"
#include "platform/FileWrite.h"
#include "platform/MachineReach.h"

#include <cerrno>
#include <cmath>
#include <limits>
#include <new>

namespace zekpp {

namespace {

// Truncates toward zero into an int16 the way a C cast through int does (modulo 2^16 beyond the
// int16 range); values beyond the int32 range and NaN give 0.
std::int16_t TruncateToInt16(double value)
{
    // The negated test also rejects NaN, since every comparison with NaN is false. Example:
    // 70000.0 becomes int32 70000 and then int16 4464 (70000 - 65536).
    if (!(value > -2147483648.0 && value < 2147483648.0))
        return 0;
    return static_cast<std::int16_t>(static_cast<std::int32_t>(value));
}

// Bytes of the header after the lead-in, of a tool record without its texts, and of the largest
// move record.
constexpr std::size_t kHeaderBytes = 152;
// 130 bytes: kind 4, five doubles 40, three floats 12, two more floats 8, seven int16 14, and
// seven more doubles 56. The two counted texts are added on top.
constexpr std::size_t kToolBytesWithoutTexts = 130;
// 118 bytes for a line or arc with an end-point copy: kind 4 and three int16 6, ten geometry
// doubles 80, move value 8, extra flags 4, and the copy 16. A rapid needs only 46.
constexpr std::size_t kMaxMoveBytes = 118;

}  // namespace

std::unique_ptr<BeaWriter> BeaWriter::Create(const char* path, const char* name, const char* text,
                                             const std::array<double, 6>& headerValues,
                                             std::int32_t turnFlag, int& code)
{
    // The nothrow new turns a failed allocation into kBeaWriteNoMemory; the string copies below
    // can still throw bad_alloc and are caught.
    std::unique_ptr<BeaWriter> w(new (std::nothrow) BeaWriter);
    if (!w) {
        code = kBeaWriteNoMemory;
        return nullptr;
    }
    try {
        w->header_.programName = name ? name : "";
        w->header_.programText = text ? text : "";
    } catch (const std::bad_alloc&) {
        code = kBeaWriteNoMemory;
        return nullptr;
    }
    w->header_.values = headerValues;
    w->header_.turnFlag = turnFlag;
    w->header_.flagByte = 0;
    w->header_.word1 = 1;
    w->header_.word2 = 1;

    // A null path is reported like a file that cannot be opened.
    std::FILE* file = path ? w->file_.open(path) : nullptr;
    if (!file) {
        code = kBeaWriteCannotOpen;
        return nullptr;
    }
    try {
        w->out_ = std::make_unique<BeaFileOutput>(file);
    } catch (const std::bad_alloc&) {
        // No BeaFileOutput owns the stream yet, so it is closed here.
        std::fclose(file);
        code = kBeaWriteNoMemory;
        return nullptr;
    }

    // Only the lead-in is written now; the header stays pending, because header_ can still be
    // checked and finished at Close.
    unsigned char* at = w->out_->Reserve(9);
    w->out_->Commit(BeaFieldWriter(at).Put(kBeaLeadIn).Put(kBeaVersion).Put(kBeaMinorVersion).End());
    code = kBeaWriteOk;
    return w;
}

BeaWriter::~BeaWriter() = default;

bool BeaWriter::SetName(const char* text)
{
    // The tool is marked pending even when the text is rejected and the earlier one is kept.
    toolPending_ = true;
    if (!text || !*text)
        return false;
    tool_.name = text;
    return true;
}

bool BeaWriter::SetToolText(const char* text)
{
    toolPending_ = true;
    if (!text || !*text)
        return false;
    tool_.toolText = text;
    return true;
}

void BeaWriter::SetParam(int id, double value)
{
    BeaTool& t = tool_;
    // Lengths, heights, feeds and speeds all stay far inside the reach.
    if (!platform::stillWithinReach(outOfReach_, value))
        return;
    switch (id) {
    case 0: t.feedXY = static_cast<float>(value); break;
    case 1: t.feedZ = static_cast<float>(value); break;
    case 2: t.spindleSpeed = static_cast<float>(value); break;
    case 3: t.spindleDirection = TruncateToInt16(value); break;
    case 4: t.maxSpindleSpeed = static_cast<float>(value); break;
    case 5:
        // Only the constant-speed bit changes, so the relative-retract bit set by id 19 survives.
        if (value != 0.0)
            t.optionBits = static_cast<std::int16_t>(t.optionBits | kBeaOptionConstantSpeed);
        else
            t.optionBits = static_cast<std::int16_t>(t.optionBits & ~kBeaOptionConstantSpeed);
        break;
    case 6: t.toolNumber = TruncateToInt16(value); break;
    case 7: t.radius = value; break;
    case 8: t.length = value; break;
    case 9: t.registerNumber = TruncateToInt16(value); break;
    case 10: t.offsetX = value; break;
    case 11: t.offsetY = value; break;
    case 12:
        // 0 turns compensation off. 1 adds kBeaEndCopy to later lines and arcs. Any other value,
        // for example 2 or -1, also adds kBeaCompensation2. Rapids never take lineFlags_.
        if (value == 0.0) {
            t.radiusCompensation = 0;
            lineFlags_ = 0;
        } else if (value == 1.0) {
            t.radiusCompensation = 1;
            lineFlags_ = kBeaEndCopy;
        } else {
            t.radiusCompensation = 1;
            lineFlags_ = kBeaEndCopy | kBeaCompensation2;
        }
        break;
    case 13: t.coolant = value != 0.0 ? 1 : 0; break;
    case 14: t.clearanceHeight = value; break;
    case 15: t.depth = value; break;
    case 16: t.flagP16 = value != 0.0 ? 1 : 0; break;
    case 17: t.p17 = value; break;
    case 18: t.p18 = std::fabs(value); break;
    case 19:
        // Zero clears only the option bit; p19 keeps its last value and is still written.
        if (value != 0.0) {
            t.optionBits = static_cast<std::int16_t>(t.optionBits | kBeaOptionRelativeRetract);
            t.p19 = static_cast<float>(value);
        } else {
            t.optionBits = static_cast<std::int16_t>(t.optionBits & ~kBeaOptionRelativeRetract);
        }
        break;
    default: break;
    }
    // The ramp block is cleared on every accepted call, even for an unknown id.
    t.rampSwitch = 0;
    t.secondHeight = 0.0;
    t.rampAngle = 0.0;
    t.restMilling = 0;
    t.maxRampLength = 0.0;
    toolPending_ = true;
}

void BeaWriter::WriteHeaderIfPending()
{
    // The header is written once, ahead of the first tool record or at Close when no move was
    // written.
    if (!headerPending_)
        return;
    BeaFieldWriter b(out_->Reserve(kHeaderBytes));
    b.Put(header_.flagByte).Put(header_.turnFlag);
    b.PutFixedText(header_.programName, kBeaNameField).PutFixedText(header_.programText, kBeaProgramTextField);
    for (double v : header_.values)
        b.Put(v);
    b.Put(header_.word1).Put(header_.word2);
    out_->Commit(b.End());
    headerPending_ = false;
}

void BeaWriter::WritePendingTool()
{
    WriteHeaderIfPending();
    if (!toolPending_)
        return;
    const BeaTool& t = tool_;
    // Absent strings are passed as null pointers, so the reserved size and the counted texts match
    // what the tool carries.
    const std::string* name = t.name ? &*t.name : nullptr;
    const std::string* toolText = t.toolText ? &*t.toolText : nullptr;
    BeaFieldWriter b(out_->Reserve(kToolBytesWithoutTexts + BeaFieldWriter::CountedTextSize(name)
                                   + BeaFieldWriter::CountedTextSize(toolText)));
    b.Put(kBeaKindTool).Put(t.radius).Put(t.length).Put(t.registerNumber).Put(t.clearanceHeight).Put(t.depth);
    b.Put(t.feedXY).Put(t.feedZ).Put(t.spindleSpeed);
    b.Put(t.radiusCompensation).Put(t.spindleDirection).Put(t.coolant).Put(t.flagP16).Put(t.p17).Put(t.p18);
    b.Put(t.toolNumber).PutCountedText(name);
    b.Put(t.offsetX).Put(t.offsetY).Put(t.maxSpindleSpeed).Put(t.optionBits).Put(t.p19).PutCountedText(toolText);
    b.Put(t.rampSwitch).Put(t.secondHeight).Put(t.rampAngle).Put(t.restMilling).Put(t.maxRampLength);
    out_->Commit(b.End());
    // tool_ keeps its fields, so the next tool record repeats every field not set since.
    toolPending_ = false;
}

void BeaWriter::WriteMove(std::int32_t kind, const SegmentGeometry& g, double endX, double endY)
{
    BeaFieldWriter b(out_->Reserve(kMaxMoveBytes));
    // Kind, reserved word 0, word 4 and drill point 0, in the order ReadMoveFields reads them.
    b.Put(kind).Put(std::int16_t{0}).Put(std::int16_t{4}).Put(std::int16_t{0});
    // A rapid carries only its end point and Z; a line or arc carries all ten geometry fields.
    if (kind & kBeaRapid) {
        b.Put(g.endX).Put(g.endY).Put(g.zOrSweep);
    } else {
        b.Put(g.startX).Put(g.startY).Put(g.endX).Put(g.endY).Put(g.centreX).Put(g.centreY);
        b.Put(g.startAngle).Put(g.endAngle).Put(g.zOrSweep).Put(g.lengthOrRadius);
    }
    // Move value 0 and extra flags 0 go into every record, rapids included.
    b.Put(0.0).Put(std::int32_t{0});
    if (kind & kBeaEndCopy)
        b.Put(endX).Put(endY);
    out_->Commit(b.End());
}

void BeaWriter::FastTravel(double x, double y, double z)
{
    if (!platform::stillWithinReach(outOfReach_, x, y, z))
        return;
    WritePendingTool();
    SegmentGeometry g;
    g.endX = x;
    g.endY = y;
    g.zOrSweep = z;
    // The end-point arguments are not written, because the rapid kind lacks kBeaEndCopy.
    WriteMove(kBeaRapid | kBeaWorkingZ, g, x, y);
    curX_ = x;
    curY_ = y;
    curZ_ = z;
}

void BeaWriter::Line(double x, double y, double z)
{
    if (!platform::stillWithinReach(outOfReach_, x, y, z))
        return;
    WritePendingTool();
    SegmentGeometry g;
    g.startX = curX_;
    g.startY = curY_;
    g.endX = x;
    g.endY = y;
    g.zOrSweep = z;
    // startAngle points from the start to the end and endAngle the opposite way; the length is
    // measured in XY only, so Z does not count.
    g.startAngle = NormalizeAngle(DirectionAngle(g.startX, g.startY, x, y));
    g.endAngle = NormalizeAngle(g.startAngle + kPi);
    g.lengthOrRadius = Distance2D(g.startX, g.startY, x, y);
    WriteMove(kBeaLine | kBeaWorkingZ | lineFlags_, g, x, y);
    curX_ = x;
    curY_ = y;
    curZ_ = z;
}

void BeaWriter::ArcXYZ(double x, double y, double z, double cx, double cy, int cw)
{
    if (!platform::stillWithinReach(outOfReach_, x, y, z, cx, cy))
        return;
    // The radius runs from the start to the centre; a point is no arc.
    if (!platform::arcRadiusTaken(Distance2D(curX_, curY_, cx, cy))) {
        outOfReach_ = true;
        return;
    }
    WritePendingTool();
    SegmentGeometry g;
    g.startX = curX_;
    g.startY = curY_;
    g.endX = x;
    g.endY = y;
    g.centreX = cx;
    g.centreY = cy;
    // Before CompleteSegment, zOrSweep holds only the direction: +1 counter-clockwise and -1
    // clockwise. The z argument is not stored in the record and only becomes curZ_.
    g.zOrSweep = cw == 0 ? 1.0 : -1.0;
    CompleteSegment(2, kBeaArc, g);
    WriteMove(kBeaArc | lineFlags_, g, x, y);
    curX_ = x;
    curY_ = y;
    curZ_ = z;
}

void BeaWriter::ArcXY(double x, double y, double radius, int cw)
{
    if (!platform::stillWithinReach(outOfReach_, x, y, radius))
        return;
    // The pending tool is written before the centre is sought, so a tool record can reach the file
    // even when no arc follows.
    WritePendingTool();
    CircleIntersection hit;
    // The centres are where two circles of the given radius meet, one around the start and one
    // around the end. Candidate 0 is taken for counter-clockwise and 1 for clockwise.
    if (CircleCircleIntersect(curX_, curY_, radius, x, y, radius, 0, hit) != kIntersectFound)
        return;
    const int side = cw == 0 ? 0 : 1;
    SegmentGeometry g;
    g.startX = curX_;
    g.startY = curY_;
    g.endX = x;
    g.endY = y;
    g.centreX = hit.x[side];
    g.centreY = hit.y[side];
    g.startAngle = NormalizeAngle(hit.angle[side] - kPi);
    const double e = DirectionAngle(g.centreX, g.centreY, x, y);
    g.zOrSweep = cw == 0 ? SweepCounterClockwise(g.startAngle, e) : SweepClockwise(g.startAngle, e);
    // endAngle is not normalized; it is the start angle plus the signed sweep. curZ_ keeps its
    // value.
    g.endAngle = g.startAngle + g.zOrSweep;
    g.lengthOrRadius = radius;
    WriteMove(kBeaArc | lineFlags_, g, x, y);
    curX_ = x;
    curY_ = y;
}

int BeaWriter::Close()
{
    if (out_) {
        // The part size and start point are checked here, before the header is written with them.
        if (!platform::withinReach(header_.values[0], header_.values[1], header_.values[2], header_.values[3],
                                   header_.values[4], header_.values[5]))
            outOfReach_ = true;
        WriteHeaderIfPending();
        // errno is cleared, so a value left after the close belongs to this close or flush.
        errno = 0;
        if (!out_->Close())
            failed_ = true;
        out_.reset();
        // A failed or out-of-reach file is discarded and the earlier file at the path stays as it
        // was.
        if (failed_ || outOfReach_)
            file_.discard();
        else if (!file_.putInPlace())
            failed_ = true;
    }
    // Being out of reach wins over any other failure, so errno tells the caller why. A second
    // Close finds out_ empty and reports the same flags again.
    if (outOfReach_) {
        errno = platform::kOutOfReachError;
        return kBeaWriteCannotOpen;
    }
    return failed_ ? kBeaWriteCannotOpen : kBeaWriteOk;
}

}  // namespace zekpp
