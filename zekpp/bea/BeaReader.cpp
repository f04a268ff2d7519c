/*
 * Reads a bea machining file one record at a time. BeaOpenReadStream reads the lead-in, version,
 * minor version and header flags, then precomputes the sizes of move records. The rest of the
 * header is read on the first ReadAnyObject, while the state is HeaderPending. After each record
 * the reader reads the kind word of the next one, so it already knows whether another record, the
 * end or a broken file follows; ReadAnyObject dispatches on that kind to the tool, text or move
 * reader. Many fields exist only from some version on, and the missing ones get fixed defaults.
 */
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
    // A 15-byte field "AB\0..." gives "AB"; with no NUL, all 15 bytes are kept.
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
        // The file is closed here because no reader took it over; after construction, the reader's
        // input owns it and closes it on each early return.
        std::fclose(file);
        code = kBeaOpenNoMemory;
        return nullptr;
    }

    std::uint8_t first = 0;
    bool ok = r->in_.Get(first);
    // Without the 0xFF lead-in, the first byte itself is the version, with minor 0; with it, a
    // uint32 version and a uint32 minor follow.
    if (ok && first == kBeaLeadIn) {
        ok = r->in_.Get(r->version_) && r->in_.Get(r->minor_);
    } else {
        r->version_ = first;
        r->minor_ = 0;
    }
    // A file that ends early, or a version such as 20 or 226, is refused.
    if (!ok || !BeaVersionAccepted(r->version_)) {
        code = kBeaOpenBadVersion;
        return nullptr;
    }
    // The flag byte exists from version 11 on, the turn flag from 315 on; older files get -1 for
    // the turn flag.
    if (r->version_ > 10)
        ok = r->in_.Get(r->header_.flagByte);
    if (ok && r->version_ >= 315)
        ok = r->in_.Get(r->header_.turnFlag);
    else
        r->header_.turnFlag = -1;
    if (!ok) {
        code = kBeaOpenBadVersion;
        return nullptr;
    }
    // Tools without a stored name are numbered from 1.
    r->nameCounter_ = 1;
    // True only for version 600 with minor 40 or more; it selects the move reader for the newest
    // layout.
    r->latest_ = r->version_ > 599 && r->minor_ > 39;
    r->PrepareMoveSizes();
    code = kBeaOpenOk;
    return r;
}

std::unique_ptr<BeaReader> BeaOpenRead(const char* path, int& code)
{
    // A null path gives a null stream and so kBeaOpenCannotOpen.
    return BeaOpenReadStream(path ? platform::openRegularFileStream(path) : nullptr, code);
}

std::unique_ptr<BeaReader> BeaOpenReadW(const wchar_t* path, int& code)
{
    if (!path) {
        code = kBeaOpenCannotOpen;
        return nullptr;
    }
    std::string narrow;
    try {
        // The wide path is converted to UTF-8 and opened like a narrow one.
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
    // Widths above 81 bytes are refused because the local buffer holds at most one text record
    // field.
    if (width > sizeof field || in_.Read(field, width) != width)
        return false;
    out = BoundedText(field, width);
    return true;
}

bool BeaReader::ReadHeader()
{
    const std::uint32_t v = version_;
    // The header grows with the version: from 5 the name, the text and three values, from 6 three
    // more values, from 14 word1, from 227 word2.
    if (v > 4) {
        if (!ReadFixedText(kBeaNameField, header_.programName)
            || !ReadFixedText(kBeaProgramTextField, header_.programText))
            return false;
        for (int i = 0; i < 3; ++i)
            if (!in_.Get(header_.values[i]))
                return false;
    }
    if (v > 5)
        for (int i = 3; i < 6; ++i)
            if (!in_.Get(header_.values[i]))
                return false;
    if (v > 13 && !in_.Get(header_.word1))
        return false;
    if (v > 226 && !in_.Get(header_.word2))
        return false;
    return true;
}

std::size_t BeaReader::KindSize() const
{
    return version_ < 19 ? 2 : 4;
}

std::int32_t BeaReader::LoadKind(const unsigned char* at) const
{
    // Before version 19 the kind is an unsigned 16-bit word, widened without sign.
    return version_ < 19 ? static_cast<std::int32_t>(LoadLE<std::uint16_t>(at)) : LoadLE<std::int32_t>(at);
}

void BeaReader::ReadAheadKind()
{
    const std::size_t size = KindSize();
    if (!in_.Ensure(size)) {
        // No byte left is a clean end; a cut kind word means a broken file.
        SetAhead(in_.Available() == 0 ? Ahead::End : Ahead::Broken);
        return;
    }
    nextKind_ = LoadKind(in_.Data());
    in_.Advance(size);
    SetAhead(Ahead::Kind);
}

int BeaReader::ReadAnyObject(BeaRecord* record, bool keepFilterMark)
{
    if (ahead_ != Ahead::Kind) {
        if (ahead_ == Ahead::HeaderPending) {
            if (ReadHeader())
                ReadAheadKind();
            else
                SetAhead(Ahead::Broken);
        }
        if (ahead_ != Ahead::Kind) {
            // End or broken is reported once; after that the state is Finished, and later calls
            // return kBeaReadEnd.
            const int result = ahead_ == Ahead::Broken ? kBeaReadBroken : kBeaReadEnd;
            SetAhead(Ahead::Finished);
            return result;
        }
    }
    // A null record only moves the state along, such as reading the pending header.
    if (!record)
        return kBeaReadOk;

    try {
        const std::int32_t kind = nextKind_;
        bool ok;
        if (kind == kBeaKindTool || kind == kBeaKindText) {
            record->Clear();
            record->kind = kind;
            ok = kind == kBeaKindTool ? ReadTool(*record, keepFilterMark) : ReadText(*record);
            // The tool reader reads ahead itself, and move records take the next kind along with
            // the move, so only a text record needs this call.
            if (ok && kind == kBeaKindText)
                ReadAheadKind();
        } else {
            // A move record holds zero tool and text sets already; the move set is renewed whole.
            if (!record->IsMove())
                record->Clear();
            record->kind = kind;
            ok = latest_ ? ReadMove<true>(*record) : ReadMove<false>(*record);
        }
        if (!ok) {
            SetAhead(Ahead::Finished);
            return kBeaReadBroken;
        }
    } catch (const std::bad_alloc&) {
        SetAhead(Ahead::Finished);
        return kBeaReadNoMemory;
    }
    return kBeaReadOk;
}

bool BeaReader::ReadTool(BeaRecord& r, bool keepFilterMark)
{
    BeaTool& t = r.EditTool();
    const std::uint32_t v = version_;
    // Turning files have a turn flag of 1.
    const bool turning = header_.turnFlag == 1;

    if (!in_.Get(t.radius) || !in_.Get(t.length) || !in_.Get(t.registerNumber)
        || !in_.Get(t.clearanceHeight) || !in_.Get(t.depth))
        return false;
    // Before version 15 the feeds and the speed are stored as doubles and narrowed to float.
    if (v < 15) {
        double feedXY, feedZ, speed;
        if (!in_.Get(feedXY) || !in_.Get(feedZ) || !in_.Get(speed))
            return false;
        t.feedXY = static_cast<float>(feedXY);
        t.feedZ = static_cast<float>(feedZ);
        t.spindleSpeed = static_cast<float>(speed);
    } else if (!in_.Get(t.feedXY) || !in_.Get(t.feedZ) || !in_.Get(t.spindleSpeed)) {
        return false;
    }
    if (!in_.Get(t.radiusCompensation) || !in_.Get(t.spindleDirection) || !in_.Get(t.coolant))
        return false;
    if (v >= 2 && (!in_.Get(t.flagP16) || !in_.Get(t.p17) || !in_.Get(t.p18)))
        return false;
    if (v >= 9) {
        if (!in_.Get(t.toolNumber))
            return false;
    } else {
        // Before version 9 the tool number is the register number.
        t.toolNumber = t.registerNumber;
    }
    if (v < 4 && turning)
        t.radiusCompensation = 0;

    // Name: stored with its length from version 13, else (or when empty) a running number.
    std::uint16_t nameLength = 0;
    if (v >= 13 && !in_.Get(nameLength))
        return false;
    bool automaticName = false;
    if (nameLength == 0) {
        t.name = std::to_string(nameCounter_++);
        automaticName = true;
    } else {
        char kept[kBeaMaxToolName];
        // Only the first 40 name bytes are kept: a length of 50 keeps 40 and skips 10.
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
            if (!in_.Get(word))
                return false;
            if (turning)
                t.radiusCompensation = word;
        }
    } else if (!in_.Get(t.offsetX) || !in_.Get(t.offsetY)) {
        return false;
    }

    // Before version 17 the maximum spindle speed is 4000 and the constant speed option is set.
    if (v < 17) {
        t.maxSpindleSpeed = 4000.0f;
        t.optionBits = kBeaOptionConstantSpeed;
    } else {
        if (!in_.Get(t.maxSpindleSpeed) || !in_.Get(t.optionBits))
            return false;
        // In version 17 any nonzero option value becomes 1; later versions drop the filter mark
        // unless the caller asked to keep it.
        if (v == 17) {
            if (t.optionBits != 0)
                t.optionBits = 1;
        } else if (!keepFilterMark) {
            t.optionBits = static_cast<std::int16_t>(t.optionBits & ~kBeaOptionFilterMark);
        }
    }

    if (v >= 20 && !in_.Get(t.p19))
        return false;

    if (v >= 234) {
        std::uint16_t textLength = 0;
        if (!in_.Get(textLength))
            return false;
        if (textLength > 0) {
            std::string bytes(textLength, '\0');
            if (in_.Read(bytes.data(), textLength) != textLength)
                return false;
            t.toolText = BoundedText(bytes.data(), bytes.size());
        }
    }

    if (minor_ >= 40) {
        if (!in_.Get(t.rampSwitch) || !in_.Get(t.secondHeight) || !in_.Get(t.rampAngle)
            || !in_.Get(t.restMilling) || !in_.Get(t.maxRampLength))
            return false;
    }

    // A tool record that ends the file is handed back without its texts.
    ReadAheadKind();
    // When no record follows, the texts are dropped and an automatic number is given back, so the
    // counter counts only the names handed out.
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
    BeaText& t = r.EditText();
    if (!in_.Get(t.reserved) || !in_.Get(t.textKind))
        return false;
    // Set to 0 whatever the file holds.
    t.reserved = 0;
    for (double& value : t.values)
        if (!in_.Get(value))
            return false;
    // Before version 19, six bytes follow the values and are skipped.
    if (version_ < 19 && in_.Skip(6) != 6)
        return false;
    for (auto& text : t.texts) {
        std::string s;
        if (!ReadFixedText(kBeaTextRecordField, s))
            return false;
        // An empty text leaves its entry unset.
        if (!s.empty())
            text = std::move(s);
    }
    if (version_ < 7)
        return true;

    std::uint16_t count = 0;
    if (!in_.Get(count) || in_.Read(t.pointPattern.data(), t.pointPattern.size()) != t.pointPattern.size())
        return false;
    // With no points, the pattern bytes just read are cleared.
    if (count == 0) {
        t.pointPattern.fill(0);
        return true;
    }
    t.points.reserve(count);
    for (std::uint16_t i = 0; i < count; ++i) {
        BeaPoint p;
        if (!in_.Get(p.x) || !in_.Get(p.y))
            return false;
        t.points.push_back(p);
    }
    return true;
}

std::size_t BeaReader::MoveSize(std::int32_t kind) const
{
    const std::uint32_t v = version_;
    // Six bytes, plus by kind: a rapid adds 16, 8 more from version 19, 12 more from 600; a line
    // or arc adds 32, 48 more from 19 or for any arc, 12 more when minor is above 39; an end copy
    // adds 16 from version 2. A line in 600.40 takes 6 + 32 + 48 + 12 = 98.
    std::size_t size = 6;
    if (kind & kBeaRapid)
        size += 16 + (v > 18 ? 8 : 0) + (v > 599 ? 12 : 0);
    else if (kind & (kBeaLine | kBeaArc))
        size += 32 + (v > 18 || (kind & kBeaArc) ? 48 : 0) + (minor_ > 39 ? 12 : 0);
    if (v > 1 && (kind & kBeaEndCopy))
        size += 16;
    return size;
}

void BeaReader::PrepareMoveSizes()
{
    for (std::int32_t i = 0; i < 16; ++i) {
        // The 16 combinations of the low three bits and bit 8: i = 9 gives 1 | 256 = 257. Each
        // size includes the next kind word, so a line in 600.40 is stored as 102.
        const std::int32_t kind = (i & 7) | ((i & 8) << 5);
        moveSizes_[static_cast<std::size_t>(kind)] = static_cast<std::uint8_t>(MoveSize(kind) + KindSize());
    }
}

template <bool Latest>
bool BeaReader::ReadMove(BeaRecord& r)
{
    r.kind = MarkSection(r.kind);

    // The usual case: the move and the next kind word are in the window, checked once.
    const std::size_t size = moveSizes_[static_cast<std::size_t>(r.kind & kMoveSizeBits)];
    // One Ensure covers the move and the kind word after it, so the fields are then taken without
    // checks.
    if (in_.Ensure(size)) {
        TakeWholeMove<Latest>(r, size);
        return true;
    }
    // Near the end of the file: field by field; the fields a cut record does not reach are 0.
    r.move = BeaMove{};
    if (!ReadMoveFields<Latest>(in_, r))
        return false;
    ReadAheadKind();
    return true;
}

int BeaReadObject(BeaRecord* record, BeaReader& reader, bool keepFilterMark)
{
    return reader.ReadObject(record, keepFilterMark);
}

void BeaCloseRead(std::unique_ptr<BeaReader> reader)
{
    // The call with no record lets the reader finish its state before it is destroyed on return,
    // which closes the file.
    if (reader)
        reader->ReadObject(nullptr, false);
}

int ClassifySweep(double sweep)
{
    // Negative sweeps above -π give 6, -π or below 7; non-negative sweeps below π give 8, π or
    // more 9: -1.0 gives 6, 3.5 gives 9.
    if (sweep < 0.0)
        return sweep > -kPi ? 6 : 7;
    return sweep < kPi ? 8 : 9;
}

}  // namespace zekpp
