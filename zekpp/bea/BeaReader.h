#pragma once
// BeaReader: reads a bea machining file of any accepted version (0 to 19, 21, 227 to 600) back
// into BeaRecord values. Fields an older version does not carry get fixed values.
//
//   int code;
//   auto reader = BeaOpenRead(path, code);          // code kBeaOpenOk ...
//   BeaRecord r;
//   while (BeaReadObject(&r, *reader, false) == kBeaReadOk) { ... }
//   BeaCloseRead(std::move(reader));
//
// The header is read at the first record request; reader.Header() is complete after it.

#include "zekpp/bea/BeaByteIO.h"
#include "zekpp/bea/BeaRecord.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <type_traits>

namespace zekpp {

// Results of BeaOpenRead.
inline constexpr int kBeaOpenOk = 0;
inline constexpr int kBeaOpenCannotOpen = 1;
inline constexpr int kBeaOpenNoMemory = 2;
inline constexpr int kBeaOpenBadVersion = 4;  // also: a file too short to state its version

// Results of BeaReadObject.
inline constexpr int kBeaReadOk = 0;
inline constexpr int kBeaReadEnd = 1;
inline constexpr int kBeaReadNoMemory = 2;
inline constexpr int kBeaReadBroken = 3;  // the file ends inside a record (or inside the header)

class BeaReader {
public:
    ~BeaReader();
    BeaReader(const BeaReader&) = delete;
    BeaReader& operator=(const BeaReader&) = delete;

    const BeaHeader& Header() const { return header_; }
    std::uint32_t Version() const { return version_; }
    std::uint32_t MinorVersion() const { return minor_; }

    // Reads the next record into *record; its sets that do not belong to the new kind are zero
    // afterwards (a move read into a record that holds a move renews only the move set).
    // Returns kBeaReadOk, kBeaReadEnd (also for every request after the end),
    // kBeaReadNoMemory or kBeaReadBroken. After a broken
    // record the record's content is not usable and every later request gives kBeaReadEnd.
    // With a null record only the header is read (result kBeaReadOk, or the end/broken state).
    // keepFilterMark: whether option bit 2 of tool records survives.
    [[gnu::always_inline]] int ReadObject(BeaRecord* record, bool keepFilterMark)
    {
        // Most records of a large file take the short way, inline in the caller's loop.
        if (record && TakeUsualMove(*record))
            return kBeaReadOk;
        return ReadAnyObject(record, keepFilterMark);
    }

private:
    friend std::unique_ptr<BeaReader> BeaOpenReadStream(std::FILE* file, int& code);
    explicit BeaReader(std::FILE* file);

    // What the next request finds: the header still to read, a kind word read ahead, the end of
    // the file, a file cut inside the kind word, or a reader that has reported its end.
    enum class Ahead { HeaderPending, Kind, End, Broken, Finished };

    // The kind bits that decide the size of a move record.
    static constexpr std::int32_t kMoveSizeBits = kBeaRapid | kBeaLine | kBeaArc | kBeaEndCopy;

    // The usual record: a move of the latest version that is in the window with the next kind
    // word, read into a record that holds a move. False (nothing read) for every other case.
    [[gnu::always_inline]] bool TakeUsualMove(BeaRecord& r);
    // ReadObject for every record but the usual move; kept out of line, so that the usual move
    // is read without setting up for the others.
    [[gnu::noinline]] int ReadAnyObject(BeaRecord* record, bool keepFilterMark);
    void SetAhead(Ahead ahead)
    {
        ahead_ = ahead;
        usual_ = latest_ && ahead == Ahead::Kind;
    }
    // The kind with the section marks of the move it starts; follows the section flag.
    std::int32_t MarkSection(std::int32_t kind);
    bool ReadHeader();
    void ReadAheadKind();
    bool ReadTool(BeaRecord& r, bool keepFilterMark);
    bool ReadText(BeaRecord& r);
    template <bool Latest>
    bool ReadMove(BeaRecord& r);
    // A move whose bytes and the next kind word are in the window (size bytes together).
    template <bool Latest>
    [[gnu::always_inline]] void TakeWholeMove(BeaRecord& r, std::size_t size);
    template <bool Latest, typename Source>
    [[gnu::always_inline]] bool ReadMoveFields(Source& in, BeaRecord& r) const;
    // A field the record carries (present) from the source, else 0.
    template <typename Source, typename T>
    [[gnu::always_inline]] static bool TakeField(Source& in, bool present, T& value)
    {
        if (present)
            return in.Get(value);
        value = {};
        return true;
    }
    std::size_t MoveSize(std::int32_t kind) const;
    void PrepareMoveSizes();
    std::size_t KindSize() const;
    std::int32_t LoadKind(const unsigned char* at) const;
    bool ReadFixedText(std::size_t width, std::string& out);

    BeaFileInput in_;
    BeaHeader header_;
    std::uint32_t version_ = 0;
    std::uint32_t minor_ = 0;
    Ahead ahead_ = Ahead::HeaderPending;
    std::int32_t nextKind_ = 0;
    bool inSection_ = false;
    int nameCounter_ = 1;
    bool latest_ = false;  // version 600, minor version 40 or more
    bool usual_ = false;   // latest_ and a kind word read ahead: the usual move may be taken inline
    // Bytes of a move record and the next kind word, by the kind's bits 0x1, 0x2, 0x4 and 0x100.
    std::array<std::uint8_t, 0x108> moveSizes_{};
};

// Opens a file for reading (UTF-8 or wide path) and reads its version. code: kBeaOpen*.
std::unique_ptr<BeaReader> BeaOpenRead(const char* path, int& code);
std::unique_ptr<BeaReader> BeaOpenReadW(const wchar_t* path, int& code);
// The same on an open stream, which the reader takes over (closed also on failure).
std::unique_ptr<BeaReader> BeaOpenReadStream(std::FILE* file, int& code);

// BeaReader::ReadObject as a free function.
int BeaReadObject(BeaRecord* record, BeaReader& reader, bool keepFilterMark);
// Reads the header if it is still pending, closes the file and releases the reader (null allowed).
void BeaCloseRead(std::unique_ptr<BeaReader> reader);

// Kind of an arc by its sweep: 6 clockwise under half a turn, 7 clockwise of half a turn or more,
// 8 counter-clockwise under half a turn (sweep 0 included), 9 counter-clockwise of half a turn or more.
int ClassifySweep(double sweep);

// The record reading that a loop over a large file runs once a record: inline, so that the usual
// move is taken without a call.

namespace bea_detail {

// The ten geometry fields of a line or arc, stored in the order of SegmentGeometry. From bytes
// checked beforehand on a little-endian machine: one copy. From the file: field by field, so
// that a record cut inside keeps the fields before the cut.
template <typename Source>
bool GetGeometry(Source& in, SegmentGeometry& g)
{
    static_assert(sizeof(SegmentGeometry) == 10 * sizeof(double) && std::is_trivially_copyable_v<SegmentGeometry>);
    if constexpr (std::is_same_v<Source, BeaFieldReader> && std::endian::native == std::endian::little
                  && std::numeric_limits<double>::is_iec559) {
        in.GetBytes(&g, sizeof g);
        return true;
    } else {
        return in.Get(g.startX) && in.Get(g.startY) && in.Get(g.endX) && in.Get(g.endY) && in.Get(g.centreX)
               && in.Get(g.centreY) && in.Get(g.startAngle) && in.Get(g.endAngle) && in.Get(g.zOrSweep)
               && in.Get(g.lengthOrRadius);
    }
}

}  // namespace bea_detail

// Sets every field of the move set: from the file, or 0 where the version or the kind carries
// none. Latest: a file of version 600 with minor version 40 or more, where every move field is
// present; the compiler then drops the version tests.
template <bool Latest, typename Source>
inline bool BeaReader::ReadMoveFields(Source& in, BeaRecord& r) const
{
    BeaMove& m = r.move;
    SegmentGeometry& g = m.geometry;
    const std::uint32_t v = version_;
    std::int16_t reserved = 0;
    std::int16_t drillPoint = 0;
    if (!in.Get(reserved) || !in.Get(m.word) || !in.Get(drillPoint))
        return false;
    m.reserved = 0;

    const bool rapid = (r.kind & kBeaRapid) != 0;
    const bool segment = !rapid && (r.kind & (kBeaLine | kBeaArc)) != 0;
    m.drillPoint = rapid && (r.kind & kBeaDrill) ? drillPoint : std::int16_t{0};
    if (segment && (Latest || v > 18 || (r.kind & kBeaArc))) {
        if (!bea_detail::GetGeometry(in, g))
            return false;
    } else {
        // A rapid keeps its end point and Z; a line of an old file its start and end point.
        g.centreX = g.centreY = g.startAngle = g.endAngle = g.lengthOrRadius = 0.0;
        if (!TakeField(in, segment, g.startX) || !TakeField(in, segment, g.startY)
            || !TakeField(in, rapid || segment, g.endX) || !TakeField(in, rapid || segment, g.endY)
            || !TakeField(in, rapid && (Latest || v > 18), g.zOrSweep))
            return false;
    }
    const bool extra = rapid ? Latest || v > 599 : segment && (Latest || minor_ > 39);
    if (!TakeField(in, extra, m.moveValue) || !TakeField(in, extra, m.extraFlags))
        return false;
    const bool endCopy = (Latest || v > 1) && (r.kind & kBeaEndCopy);
    return TakeField(in, endCopy, m.endCopyX) && TakeField(in, endCopy, m.endCopyY);
}

inline std::int32_t BeaReader::MarkSection(std::int32_t kind)
{
    if (!inSection_ && !(kind & (kBeaSectionStart | kBeaSectionEnd))) [[likely]]
        return kind;
    if (inSection_) {
        kind |= kBeaSectionStart;
    } else if (kind & kBeaSectionStart) {
        kind |= kBeaSectionFirst;
        inSection_ = true;
    }
    if (kind & kBeaSectionEnd)
        inSection_ = false;
    return kind;
}

template <bool Latest>
inline void BeaReader::TakeWholeMove(BeaRecord& r, std::size_t size)
{
    const unsigned char* at = in_.Data();
    BeaFieldReader fields(at);
    ReadMoveFields<Latest>(fields, r);
    const unsigned char* kindAt = at + size - (Latest ? 4 : KindSize());
    nextKind_ = Latest ? LoadLE<std::int32_t>(kindAt) : LoadKind(kindAt);
    in_.Advance(size);
}

inline bool BeaReader::TakeUsualMove(BeaRecord& r)
{
    const std::int32_t kind = nextKind_;
    if (!usual_ || kind == kBeaKindTool || kind == kBeaKindText || !r.IsMove())
        return false;
    const std::size_t size = moveSizes_[static_cast<std::size_t>(kind & kMoveSizeBits)];
    if (in_.Available() < size)
        return false;
    r.kind = MarkSection(kind);
    TakeWholeMove<true>(r, size);
    return true;
}

}  // namespace zekpp
