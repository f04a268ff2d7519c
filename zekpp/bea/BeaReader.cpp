#include "zekpp/bea/BeaReader.h"

#include "platform/TextCodec.h"
#include "zekpp/bea/BeaFormat.h"

#include <cstring>
#include <new>
#include <string_view>

namespace zekpp {

namespace {

// Text of a field up to its first NUL; a field without a NUL gives all its bytes.
std::string BoundedText(const char* bytes, std::size_t size)
{
    const void* nul = std::memchr(bytes, 0, size);
    const std::size_t n = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - bytes) : size;
    return std::string(bytes, n);
}

}  // namespace

BeaReader::BeaReader(std::FILE* file) : in_(file) {}

BeaReader::~BeaReader() = default;

std::unique_ptr<BeaReader> BeaOpenReadStream(std::FILE* file, int& code)
{
    if (!file) {
        code = kBeaOpenCannotOpen;
        return nullptr;
    }
    std::unique_ptr<BeaReader> r;
    try {
        r.reset(new BeaReader(file));
    } catch (const std::bad_alloc&) {
        std::fclose(file);
        code = kBeaOpenNoMemory;
        return nullptr;
    }

    std::uint8_t first = 0;
    bool ok = r->in_.GetU8(first);
    if (ok && first == kBeaLeadIn) {
        ok = r->in_.GetU32(r->version_) && r->in_.GetU32(r->minor_);
    } else {
        r->version_ = first;
        r->minor_ = 0;
    }
    if (!ok || !BeaVersionAccepted(r->version_)) {
        code = kBeaOpenBadVersion;
        return nullptr;
    }
    if (r->version_ > 10)
        ok = r->in_.GetU8(r->header_.flagByte);
    if (ok && r->version_ >= 315)
        ok = r->in_.GetI32(r->header_.turnFlag);
    else
        r->header_.turnFlag = -1;
    if (!ok) {
        code = kBeaOpenBadVersion;
        return nullptr;
    }
    r->headerPending_ = true;
    r->nameCounter_ = 1;
    code = kBeaOpenOk;
    return r;
}

std::unique_ptr<BeaReader> BeaOpenRead(const char* path, int& code)
{
    return BeaOpenReadStream(path ? std::fopen(path, "rb") : nullptr, code);
}

std::unique_ptr<BeaReader> BeaOpenReadW(const wchar_t* path, int& code)
{
    if (!path) {
        code = kBeaOpenCannotOpen;
        return nullptr;
    }
    std::string narrow;
    try {
        narrow = platform::wideToUtf8(path);
    } catch (const std::bad_alloc&) {
        code = kBeaOpenNoMemory;
        return nullptr;
    }
    return BeaOpenRead(narrow.c_str(), code);
}

bool BeaReader::ReadFixedText(std::size_t width, std::string& out)
{
    char field[kBeaTextRecordField];
    if (width > sizeof field || in_.Read(field, width) != width)
        return false;
    out = BoundedText(field, width);
    return true;
}

bool BeaReader::ReadHeader()
{
    const std::uint32_t v = version_;
    if (v > 4) {
        if (!ReadFixedText(kBeaNameField, header_.programName)
            || !ReadFixedText(kBeaProgramTextField, header_.programText))
            return false;
        for (int i = 0; i < 3; ++i)
            if (!in_.GetDouble(header_.values[i]))
                return false;
    }
    if (v > 5)
        for (int i = 3; i < 6; ++i)
            if (!in_.GetDouble(header_.values[i]))
                return false;
    if (v > 13 && !in_.GetI16(header_.word1))
        return false;
    if (v > 226 && !in_.GetI16(header_.word2))
        return false;
    return true;
}

void BeaReader::ReadAheadKind()
{
    unsigned char b[4];
    const std::size_t size = version_ < 19 ? 2 : 4;
    const std::size_t got = in_.Read(b, size);
    if (got == 0) {
        ahead_ = Ahead::End;
        return;
    }
    if (got < size) {
        ahead_ = Ahead::Broken;
        return;
    }
    if (size == 2) {
        nextKind_ = static_cast<std::int32_t>(b[0] | (b[1] << 8));
    } else {
        const std::uint32_t u = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8)
                                | (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
        nextKind_ = static_cast<std::int32_t>(u);
    }
    ahead_ = Ahead::Kind;
}

int BeaReader::ReadObject(BeaRecord* record, bool keepFilterMark)
{
    if (headerPending_) {
        headerPending_ = false;
        if (ReadHeader())
            ReadAheadKind();
        else
            ahead_ = Ahead::Broken;
    }
    if (finished_)
        return kBeaReadEnd;
    if (ahead_ == Ahead::End) {
        finished_ = true;
        return kBeaReadEnd;
    }
    if (ahead_ == Ahead::Broken) {
        finished_ = true;
        return kBeaReadBroken;
    }
    if (!record)
        return kBeaReadOk;

    try {
        record->Clear();
        record->kind = nextKind_;
        bool ok;
        if (record->kind == kBeaKindTool)
            ok = ReadTool(*record, keepFilterMark);
        else if (record->kind == kBeaKindText)
            ok = ReadText(*record);
        else
            ok = ReadMove(*record);
        if (!ok) {
            finished_ = true;
            return kBeaReadBroken;
        }
    } catch (const std::bad_alloc&) {
        finished_ = true;
        return kBeaReadNoMemory;
    }
    if (record->kind != kBeaKindTool)
        ReadAheadKind();
    return kBeaReadOk;
}

bool BeaReader::ReadTool(BeaRecord& r, bool keepFilterMark)
{
    BeaTool& t = r.tool;
    const std::uint32_t v = version_;
    const bool turning = header_.turnFlag == 1;

    if (!in_.GetDouble(t.radius) || !in_.GetDouble(t.length) || !in_.GetI16(t.registerNumber)
        || !in_.GetDouble(t.clearanceHeight) || !in_.GetDouble(t.depth))
        return false;
    if (v < 15) {
        double feedXY, feedZ, speed;
        if (!in_.GetDouble(feedXY) || !in_.GetDouble(feedZ) || !in_.GetDouble(speed))
            return false;
        t.feedXY = static_cast<float>(feedXY);
        t.feedZ = static_cast<float>(feedZ);
        t.spindleSpeed = static_cast<float>(speed);
    } else if (!in_.GetFloat(t.feedXY) || !in_.GetFloat(t.feedZ) || !in_.GetFloat(t.spindleSpeed)) {
        return false;
    }
    if (!in_.GetI16(t.radiusCompensation) || !in_.GetI16(t.spindleDirection) || !in_.GetI16(t.coolant))
        return false;
    if (v >= 2 && (!in_.GetI16(t.flagP16) || !in_.GetDouble(t.p17) || !in_.GetDouble(t.p18)))
        return false;
    if (v >= 9) {
        if (!in_.GetI16(t.toolNumber))
            return false;
    } else {
        t.toolNumber = t.registerNumber;
    }
    if (v < 4 && turning)
        t.radiusCompensation = 0;

    // Name: stored with its length from version 13, else (or when empty) a running number.
    std::uint16_t nameLength = 0;
    if (v >= 13 && !in_.GetU16(nameLength))
        return false;
    bool automaticName = false;
    if (nameLength == 0) {
        t.name = std::to_string(nameCounter_++);
        automaticName = true;
    } else {
        char kept[kBeaMaxToolName];
        const std::size_t keep = nameLength < sizeof kept ? nameLength : sizeof kept;
        if (in_.Read(kept, keep) != keep || in_.Skip(nameLength - keep) != nameLength - keep)
            return false;
        t.name = BoundedText(kept, keep);
    }

    if (v < 16) {
        if (turning) {
            t.radius = 0.0;
            t.offsetX = 0.0;
            t.offsetY = 0.0;
        }
        if (v >= 4 && v <= 7) {
            std::int16_t word;
            if (!in_.GetI16(word))
                return false;
            if (turning)
                t.radiusCompensation = word;
        }
    } else if (!in_.GetDouble(t.offsetX) || !in_.GetDouble(t.offsetY)) {
        return false;
    }

    if (v < 17) {
        t.maxSpindleSpeed = 4000.0f;
        t.optionBits = kBeaOptionConstantSpeed;
    } else {
        if (!in_.GetFloat(t.maxSpindleSpeed) || !in_.GetI16(t.optionBits))
            return false;
        if (v == 17) {
            if (t.optionBits != 0)
                t.optionBits = 1;
        } else if (!keepFilterMark) {
            t.optionBits = static_cast<std::int16_t>(t.optionBits & ~kBeaOptionFilterMark);
        }
    }

    if (v >= 20 && !in_.GetFloat(t.p19))
        return false;

    if (v >= 234) {
        std::uint16_t textLength = 0;
        if (!in_.GetU16(textLength))
            return false;
        if (textLength > 0) {
            std::string bytes(textLength, '\0');
            if (in_.Read(bytes.data(), textLength) != textLength)
                return false;
            t.toolText = BoundedText(bytes.data(), bytes.size());
        }
    }

    if (minor_ >= 40) {
        if (!in_.GetI16(t.rampSwitch) || !in_.GetDouble(t.secondHeight) || !in_.GetDouble(t.rampAngle)
            || !in_.GetI16(t.restMilling) || !in_.GetDouble(t.maxRampLength))
            return false;
    }

    // A tool record that ends the file is handed back without its texts.
    ReadAheadKind();
    if (ahead_ != Ahead::Kind) {
        t.name.reset();
        t.toolText.reset();
        if (automaticName)
            --nameCounter_;
    }
    return true;
}

bool BeaReader::ReadText(BeaRecord& r)
{
    BeaText& t = r.text;
    if (!in_.GetI16(t.reserved) || !in_.GetI16(t.textKind))
        return false;
    t.reserved = 0;
    for (double& value : t.values)
        if (!in_.GetDouble(value))
            return false;
    if (version_ < 19 && in_.Skip(6) != 6)
        return false;
    for (auto& text : t.texts) {
        std::string s;
        if (!ReadFixedText(kBeaTextRecordField, s))
            return false;
        if (!s.empty())
            text = std::move(s);
    }
    if (version_ < 7)
        return true;

    std::uint16_t count = 0;
    if (!in_.GetU16(count) || in_.Read(t.pointPattern.data(), t.pointPattern.size()) != t.pointPattern.size())
        return false;
    if (count == 0) {
        t.pointPattern.fill(0);
        return true;
    }
    t.points.reserve(count);
    for (std::uint16_t i = 0; i < count; ++i) {
        BeaPoint p;
        if (!in_.GetDouble(p.x) || !in_.GetDouble(p.y))
            return false;
        t.points.push_back(p);
    }
    return true;
}

bool BeaReader::ReadMove(BeaRecord& r)
{
    if (inSection_) {
        r.kind |= kBeaSectionStart;
    } else if (r.kind & kBeaSectionStart) {
        r.kind |= kBeaSectionFirst;
        inSection_ = true;
    }
    if (r.kind & kBeaSectionEnd)
        inSection_ = false;

    BeaMove& m = r.move;
    SegmentGeometry& g = m.geometry;
    const std::uint32_t v = version_;
    if (!in_.GetI16(m.reserved) || !in_.GetI16(m.word) || !in_.GetI16(m.drillPoint))
        return false;
    m.reserved = 0;

    if (r.kind & kBeaRapid) {
        if (!in_.GetDouble(g.endX) || !in_.GetDouble(g.endY))
            return false;
        if (v > 18 && !in_.GetDouble(g.zOrSweep))
            return false;
        if (v > 599 && (!in_.GetDouble(m.moveValue) || !in_.GetI32(m.extraFlags)))
            return false;
        if (!(r.kind & kBeaDrill))
            m.drillPoint = 0;
    } else {
        m.drillPoint = 0;
        if (r.kind & (kBeaLine | kBeaArc)) {
            const bool full = v > 18 || (r.kind & kBeaArc);
            if (!in_.GetDouble(g.startX) || !in_.GetDouble(g.startY) || !in_.GetDouble(g.endX)
                || !in_.GetDouble(g.endY))
                return false;
            if (full && (!in_.GetDouble(g.centreX) || !in_.GetDouble(g.centreY)
                         || !in_.GetDouble(g.startAngle) || !in_.GetDouble(g.endAngle)
                         || !in_.GetDouble(g.zOrSweep) || !in_.GetDouble(g.lengthOrRadius)))
                return false;
            if (minor_ > 39 && (!in_.GetDouble(m.moveValue) || !in_.GetI32(m.extraFlags)))
                return false;
        }
    }
    if (v > 1 && (r.kind & kBeaEndCopy) && (!in_.GetDouble(m.endCopyX) || !in_.GetDouble(m.endCopyY)))
        return false;
    return true;
}

int BeaReadObject(BeaRecord* record, BeaReader& reader, bool keepFilterMark)
{
    return reader.ReadObject(record, keepFilterMark);
}

void BeaCloseRead(std::unique_ptr<BeaReader> reader)
{
    if (reader)
        reader->ReadObject(nullptr, false);
}

int ClassifySweep(double sweep)
{
    if (sweep < 0.0)
        return sweep > -kPi ? 6 : 7;
    return sweep < kPi ? 8 : 9;
}

}  // namespace zekpp
