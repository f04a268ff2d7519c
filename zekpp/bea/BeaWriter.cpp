#include "zekpp/bea/BeaWriter.h"

#include "zekpp/bea/BeaFormat.h"

#include <cmath>
#include <limits>
#include <new>

namespace zekpp {

namespace {

// Truncates toward zero into an int16 the way a C cast through int does (modulo 2^16 beyond the
// int16 range); values beyond the int32 range and NaN give 0.
std::int16_t TruncateToInt16(double value)
{
    if (!(value > -2147483648.0 && value < 2147483648.0))
        return 0;
    return static_cast<std::int16_t>(static_cast<std::int32_t>(value));
}

void PutMoveStart(BeaByteBuffer& b, const BeaRecord& r)
{
    b.PutI32(r.kind);
    b.PutI16(r.move.reserved);
    b.PutI16(r.move.word);
    b.PutI16(r.move.drillPoint);
}

}  // namespace

std::unique_ptr<BeaWriter> BeaWriter::Create(const char* path, const char* name, const char* text,
                                             const std::array<double, 6>& headerValues,
                                             std::int32_t turnFlag, int& code)
{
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

    w->file_ = path ? std::fopen(path, "wb") : nullptr;
    if (!w->file_) {
        code = kBeaWriteCannotOpen;
        return nullptr;
    }
    std::setvbuf(w->file_, nullptr, _IOFBF, 1 << 16);

    w->buffer_.PutU8(kBeaLeadIn);
    w->buffer_.PutU32(kBeaVersion);
    w->buffer_.PutU32(kBeaMinorVersion);
    w->Emit();
    code = kBeaWriteOk;
    return w;
}

BeaWriter::~BeaWriter()
{
    if (file_)
        std::fclose(file_);
}

void BeaWriter::Emit()
{
    const auto& bytes = buffer_.Bytes();
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
        failed_ = true;
    buffer_.Clear();
}

bool BeaWriter::SetName(const char* text)
{
    toolPending_ = true;
    if (!text || !*text)
        return false;
    tool_.tool.name = text;
    return true;
}

bool BeaWriter::SetToolText(const char* text)
{
    toolPending_ = true;
    if (!text || !*text)
        return false;
    tool_.tool.toolText = text;
    return true;
}

void BeaWriter::SetParam(int id, double value)
{
    BeaTool& t = tool_.tool;
    switch (id) {
    case 0: t.feedXY = static_cast<float>(value); break;
    case 1: t.feedZ = static_cast<float>(value); break;
    case 2: t.spindleSpeed = static_cast<float>(value); break;
    case 3: t.spindleDirection = TruncateToInt16(value); break;
    case 4: t.maxSpindleSpeed = static_cast<float>(value); break;
    case 5:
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
        if (value != 0.0) {
            t.optionBits = static_cast<std::int16_t>(t.optionBits | kBeaOptionRelativeRetract);
            t.p19 = static_cast<float>(value);
        } else {
            t.optionBits = static_cast<std::int16_t>(t.optionBits & ~kBeaOptionRelativeRetract);
        }
        break;
    default: break;
    }
    t.rampSwitch = 0;
    t.secondHeight = 0.0;
    t.rampAngle = 0.0;
    t.restMilling = 0;
    t.maxRampLength = 0.0;
    toolPending_ = true;
}

void BeaWriter::WriteHeaderIfPending()
{
    if (!headerPending_)
        return;
    BeaByteBuffer& b = buffer_;
    b.PutU8(header_.flagByte);
    b.PutI32(header_.turnFlag);
    b.PutFixedText(header_.programName, kBeaNameField);
    b.PutFixedText(header_.programText, kBeaProgramTextField);
    for (double v : header_.values)
        b.PutDouble(v);
    b.PutI16(header_.word1);
    b.PutI16(header_.word2);
    headerPending_ = false;
}

void BeaWriter::WritePendingTool()
{
    WriteHeaderIfPending();
    if (toolPending_) {
        const BeaTool& t = tool_.tool;
        BeaByteBuffer& b = buffer_;
        b.PutI32(kBeaKindTool);
        b.PutDouble(t.radius);
        b.PutDouble(t.length);
        b.PutI16(t.registerNumber);
        b.PutDouble(t.clearanceHeight);
        b.PutDouble(t.depth);
        b.PutFloat(t.feedXY);
        b.PutFloat(t.feedZ);
        b.PutFloat(t.spindleSpeed);
        b.PutI16(t.radiusCompensation);
        b.PutI16(t.spindleDirection);
        b.PutI16(t.coolant);
        b.PutI16(t.flagP16);
        b.PutDouble(t.p17);
        b.PutDouble(t.p18);
        b.PutI16(t.toolNumber);
        b.PutCountedText(t.name ? &*t.name : nullptr);
        b.PutDouble(t.offsetX);
        b.PutDouble(t.offsetY);
        b.PutFloat(t.maxSpindleSpeed);
        b.PutI16(t.optionBits);
        b.PutFloat(t.p19);
        b.PutCountedText(t.toolText ? &*t.toolText : nullptr);
        b.PutI16(t.rampSwitch);
        b.PutDouble(t.secondHeight);
        b.PutDouble(t.rampAngle);
        b.PutI16(t.restMilling);
        b.PutDouble(t.maxRampLength);
        toolPending_ = false;
    }
    Emit();
}

void BeaWriter::WriteMove(const BeaRecord& r)
{
    BeaByteBuffer& b = buffer_;
    const SegmentGeometry& g = r.move.geometry;
    PutMoveStart(b, r);
    if (r.kind & kBeaRapid) {
        b.PutDouble(g.endX);
        b.PutDouble(g.endY);
        b.PutDouble(g.zOrSweep);
    } else {
        b.PutDouble(g.startX);
        b.PutDouble(g.startY);
        b.PutDouble(g.endX);
        b.PutDouble(g.endY);
        b.PutDouble(g.centreX);
        b.PutDouble(g.centreY);
        b.PutDouble(g.startAngle);
        b.PutDouble(g.endAngle);
        b.PutDouble(g.zOrSweep);
        b.PutDouble(g.lengthOrRadius);
    }
    b.PutDouble(r.move.moveValue);
    b.PutI32(r.move.extraFlags);
    if (r.kind & kBeaEndCopy) {
        b.PutDouble(r.move.endCopyX);
        b.PutDouble(r.move.endCopyY);
    }
    Emit();
}

namespace {

BeaRecord NewMove(std::int32_t kind)
{
    BeaRecord r;
    r.kind = kind;
    r.move.word = 4;
    return r;
}

}  // namespace

void BeaWriter::FastTravel(double x, double y, double z)
{
    WritePendingTool();
    BeaRecord r = NewMove(kBeaRapid | kBeaWorkingZ);
    r.move.geometry.endX = x;
    r.move.geometry.endY = y;
    r.move.geometry.zOrSweep = z;
    WriteMove(r);
    curX_ = x;
    curY_ = y;
    curZ_ = z;
}

void BeaWriter::Line(double x, double y, double z)
{
    WritePendingTool();
    BeaRecord r = NewMove(kBeaLine | kBeaWorkingZ | lineFlags_);
    SegmentGeometry& g = r.move.geometry;
    g.startX = curX_;
    g.startY = curY_;
    g.endX = x;
    g.endY = y;
    g.zOrSweep = z;
    g.startAngle = NormalizeAngle(DirectionAngle(g.startX, g.startY, x, y));
    g.endAngle = NormalizeAngle(g.startAngle + kPi);
    g.lengthOrRadius = Distance2D(g.startX, g.startY, x, y);
    r.move.endCopyX = x;
    r.move.endCopyY = y;
    WriteMove(r);
    curX_ = x;
    curY_ = y;
    curZ_ = z;
}

void BeaWriter::ArcXYZ(double x, double y, double z, double cx, double cy, int cw)
{
    WritePendingTool();
    BeaRecord r = NewMove(kBeaArc | lineFlags_);
    SegmentGeometry& g = r.move.geometry;
    g.startX = curX_;
    g.startY = curY_;
    g.endX = x;
    g.endY = y;
    g.centreX = cx;
    g.centreY = cy;
    g.zOrSweep = cw == 0 ? 1.0 : -1.0;
    CompleteSegment(2, kBeaArc, g);
    r.move.endCopyX = x;
    r.move.endCopyY = y;
    WriteMove(r);
    curX_ = x;
    curY_ = y;
    curZ_ = z;
}

void BeaWriter::ArcXY(double x, double y, double radius, int cw)
{
    WritePendingTool();
    CircleIntersection hit;
    if (CircleCircleIntersect(curX_, curY_, radius, x, y, radius, 0, hit) != kIntersectFound)
        return;
    const int side = cw == 0 ? 0 : 1;
    BeaRecord r = NewMove(kBeaArc | lineFlags_);
    SegmentGeometry& g = r.move.geometry;
    g.startX = curX_;
    g.startY = curY_;
    g.endX = x;
    g.endY = y;
    g.centreX = hit.x[side];
    g.centreY = hit.y[side];
    g.startAngle = NormalizeAngle(hit.angle[side] - kPi);
    const double e = DirectionAngle(g.centreX, g.centreY, x, y);
    g.zOrSweep = cw == 0 ? SweepCounterClockwise(g.startAngle, e) : SweepClockwise(g.startAngle, e);
    g.endAngle = g.startAngle + g.zOrSweep;
    g.lengthOrRadius = radius;
    r.move.endCopyX = x;
    r.move.endCopyY = y;
    WriteMove(r);
    curX_ = x;
    curY_ = y;
}

int BeaWriter::Close()
{
    if (!file_)
        return failed_ ? kBeaWriteCannotOpen : kBeaWriteOk;
    WriteHeaderIfPending();
    Emit();
    if (std::fflush(file_) != 0 || std::ferror(file_))
        failed_ = true;
    if (std::fclose(file_) != 0)
        failed_ = true;
    file_ = nullptr;
    return failed_ ? kBeaWriteCannotOpen : kBeaWriteOk;
}

}  // namespace zekpp
