/*
 * Keeps the drawing's elements and writes them as a RIT byte stream. Each adder takes one element
 * from the overridable factory, stamps it with the current number and completes its geometry.
 * Write checks every element for reach first, then has RitWriter lay out a header, a header group
 * and an entity list with one group per element, and hands the bytes to a replacing file.
 * SerializeElements moves the same list through the document archive, newest first.
 */
#include "document/CRitFile.h"

#include "platform/MachineReach.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "model/PlaneGeometry.h"
#include "platform/Archive.h"
#include "platform/ReplacingFile.h"

namespace {

constexpr char kHeaderText[] = "ZEK.Hovmarke.RIT";
// Begin pads the text with zeros up to this many bytes; the text itself is copied without its
// terminator.
constexpr size_t kHeaderTextSize = 20; // the text, a NUL and zero bytes
constexpr uint8_t kRitVersion = 226;

// A group starts with kGroupOpen plus its kind and ends with kGroupClose. A chunk is kChunk plus
// its tag, then a byte length, then the payload.
constexpr uint32_t kGroupOpen = 0xC0000000u;
constexpr uint32_t kGroupClose = 0xA0000000u;
constexpr uint32_t kChunk = 0x80000000u;

// Group kinds.
constexpr uint32_t kHeaderGroup = 1;
constexpr uint32_t kEntityList = 4;
constexpr uint32_t kPointGroup = 5;
constexpr uint32_t kLineGroup = 6;
constexpr uint32_t kArcGroup = 7;
constexpr uint32_t kTypeGroup = 0x20;

// The RIT byte stream of one drawing, little-endian throughout.
class RitWriter {
public:
    const std::vector<uint8_t>& bytes() const { return m_bytes; }

    void Begin()
    {
        // Zero-filled, so every byte after the text is 0.
        char text[kHeaderTextSize] = {};
        std::memcpy(text, kHeaderText, sizeof kHeaderText - 1);
        Raw(text, sizeof text);
        U8(kRitVersion);
    }

    void HeaderGroup()
    {
        Open(kHeaderGroup);
        Chunk(0x02, 1);
        U8(0);
        ChunkDouble(0x03, 5.0);
        ChunkDouble(0x1B, 1.0);
        ChunkDouble(0x1C, 7.0);
        ChunkDouble(0x1D, 1.0);
        Chunk(0x1E, 4);
        U32(3);
        Chunk(0x18, 4);
        U32(0);
        Close();
    }

    void OpenEntityList() { Open(kEntityList); }

    void Element(const CRitData& e)
    {
        const bool line = e.IsLine();
        const bool arc = e.IsArc();
        // The group kind follows the same precedence as IsPoint, IsLine and IsArc, so a type with
        // several bits set is written as a single kind.
        Open(e.IsPoint() ? kPointGroup : line ? kLineGroup : kArcGroup);
        Chunk(0x09, 2);
        // This chunk holds only the low 16 bits of the type; the nested type group carries all 32.
        U16(static_cast<uint16_t>(e.type & 0xFFFFu));
        Open(kTypeGroup);
        Chunk(0x1F, 4);
        U32(e.type);
        Close();
        ChunkU16(0x0A, e.attribute);
        ChunkU16(0x0B, e.numberedMark);
        ChunkU16(0x0C, e.number);
        ChunkPair(0x0D, e.startX, e.startY);
        // A point stores only its start pair. Lines and arcs add the end, the angles and the
        // length or radius, and arcs then add the centre and the sweep.
        if (line || arc) {
            ChunkPair(0x0E, e.endX, e.endY);
            ChunkPair(0x10, e.startAngle, e.endAngle);
            ChunkDouble(0x12, e.lengthOrRadius);
        }
        if (arc) {
            ChunkPair(0x0F, e.centreX, e.centreY);
            ChunkDouble(0x11, e.sweep);
        }
        Close();
    }

    // Closes the group opened last; each Open needs exactly one Close, including the entity
    // list's.
    void Close() { U32(kGroupClose); }

private:
    void Raw(const void* data, size_t size)
    {
        const auto* p = static_cast<const uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), p, p + size);
    }
    void U8(uint8_t v) { m_bytes.push_back(v); }
    void U16(uint16_t v)
    {
        U8(static_cast<uint8_t>(v));
        U8(static_cast<uint8_t>(v >> 8));
    }
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            U8(static_cast<uint8_t>(v >> (8 * i)));
    }
    void F64(double v)
    {
        // The double's bit pattern is emitted low byte first, so the file is little-endian on any
        // host.
        uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        for (int i = 0; i < 8; ++i)
            U8(static_cast<uint8_t>(bits >> (8 * i)));
    }
    void Open(uint32_t kind) { U32(kGroupOpen + kind); }
    void Chunk(uint32_t tag, uint32_t length)
    {
        U32(kChunk + tag);
        U32(length);
    }
    void ChunkU16(uint32_t tag, uint16_t v)
    {
        Chunk(tag, 2);
        U16(v);
    }
    void ChunkDouble(uint32_t tag, double v)
    {
        Chunk(tag, 8);
        F64(v);
    }
    void ChunkPair(uint32_t tag, double a, double b)
    {
        Chunk(tag, 16);
        F64(a);
        F64(b);
    }

    std::vector<uint8_t> m_bytes;
};

// Writes the bytes as the whole file, beside it first and renamed into place:
// a file that could not be written completely (a full disk) leaves neither a
// truncated drawing nor a half temporary file, and an older drawing stays.
bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, int* error)
{
    platform::ReplacingFile file(path);
    // The commit runs only after a complete write; error receives the file's error in either case.
    const bool ok = file.write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))
                    && file.commit();
    if (error)
        *error = file.error();
    return ok;
}

}  // namespace

std::unique_ptr<CRitData> CRitFile::CreateElement()
{
    return std::make_unique<CRitData>();
}

CRitData& CRitFile::Add(uint32_t kind)
{
    std::unique_ptr<CRitData> element = CreateElement();
    // Every added element carries kAdded besides its kind bit.
    element->type = kind | CRitData::kAdded;
    element->attribute = 0;
    // Number 0 gives mark 1 and any other number gives 2. The number keeps only its low 16 bits,
    // so 70000 is stored as 4464.
    element->numberedMark = m_number == 0 ? 1 : 2;
    element->number = static_cast<uint16_t>(m_number & 0xFFFF);
    m_elements.push_back(std::move(element));
    return *m_elements.back();
}

void CRitFile::AddPoint(const CDoublePoint& point)
{
    CRitData& e = Add(CRitData::kPoint);
    e.startX = point.x;
    e.startY = point.y;
}

void CRitFile::AddLine(const CDoublePoint& start, const CDoublePoint& end)
{
    CRitData& e = Add(CRitData::kLine);
    e.startX = start.x;
    e.startY = start.y;
    e.endX = end.x;
    e.endY = end.y;
    // Mode 1 derives the line's angles and length from its two ends.
    e.Complete(1);
}

void CRitFile::AddArc(bool counterClockwise, const CDoublePoint& start, const CDoublePoint& end,
                      const CDoublePoint& centre)
{
    CRitData& e = Add(CRitData::kArc);
    e.startX = start.x;
    e.startY = start.y;
    e.endX = end.x;
    e.endY = end.y;
    e.centreX = centre.x;
    e.centreY = centre.y;
    // Only the sign matters here, because Complete(2) recomputes the sweep from the points.
    e.sweep = counterClockwise ? 1.0 : -1.0;
    e.Complete(2);
}

void CRitFile::AddArcByAngles(int clockwise, const CDoublePoint& centre, double startAngle, double endAngle,
                              double radius)
{
    CRitData& e = Add(CRitData::kArc);
    e.centreX = centre.x;
    e.centreY = centre.y;
    e.startAngle = startAngle;
    e.lengthOrRadius = radius;
    // A nonzero clockwise takes the negative sweep from the start angle to the end angle;
    // Complete(1) then places both end points.
    e.sweep = clockwise != 0 ? SweepNegative(startAngle, endAngle) : SweepPositive(startAngle, endAngle);
    e.Complete(1);
}

void CRitFile::AddCircle(bool clockwise, const CDoublePoint& centre, double radius)
{
    CRitData& e = Add(CRitData::kArc);
    e.centreX = centre.x;
    e.centreY = centre.y;
    e.startAngle = 0.0;
    e.lengthOrRadius = radius;
    // A full turn from angle 0 puts both the start and the end at centre x plus radius, on the
    // centre's height.
    e.sweep = clockwise ? -kTwoPi : kTwoPi;
    e.Complete(1);
}

namespace {

// The element's numbers are ones a machine can reach, and an arc has a radius.
bool Reachable(const CRitData& e)
{
    if (e.IsPoint())
        return platform::withinReach(e.startX, e.startY);
    if (!platform::withinReach(e.startX, e.startY, e.endX, e.endY))
        return false;
    // Angles and lengths follow from the points; finite is all they need.
    if (!std::isfinite(e.startAngle) || !std::isfinite(e.endAngle) || !std::isfinite(e.lengthOrRadius))
        return false;
    if (e.IsArc())
        return platform::withinReach(e.centreX, e.centreY) && std::isfinite(e.sweep)
               && platform::arcRadiusTaken(e.lengthOrRadius);
    return true;
}

} // namespace

bool CRitFile::Write(const std::string& path, int* error) const
{
    if (error)
        *error = 0;
    // A drawing with a number out of reach is not written at all; the file before stays.
    for (size_t i = 0; i < GetCount(); ++i) {
        const CRitData& e = GetAt(i);
        // An element without a point, line or arc bit is not checked, just as the writing loop
        // skips it.
        if ((e.IsPoint() || e.IsLine() || e.IsArc()) && !Reachable(e)) {
            if (error)
                *error = platform::kOutOfReachError;
            return false;
        }
    }
    try {
        RitWriter writer;
        writer.Begin();
        writer.HeaderGroup();
        writer.OpenEntityList();
        for (size_t i = 0; i < GetCount(); ++i) {
            const CRitData& e = GetAt(i);
            // An element without a point, line or arc bit has no group of its own.
            if (e.IsPoint() || e.IsLine() || e.IsArc())
                writer.Element(e);
        }
        // Closes the entity list opened above.
        writer.Close();
        return WriteWholeFile(path, writer.bytes(), error);
    } catch (const std::bad_alloc&) {
        if (error)
            *error = ENOMEM;
        return false;
    }
}

void CRitFile::SerializeElements(platform::Archive& ar)
{
    if (ar.isStoring()) {
        // Elements are written in GetAt order, newest first, so the archive's head is the element
        // added last.
        ar.writeCount(static_cast<uint32_t>(m_elements.size()));
        for (size_t i = 0; i < GetCount(); ++i)
            ar.writeObject(const_cast<CRitData*>(&GetAt(i)));
        return;
    }
    std::vector<std::unique_ptr<CRitData>> loaded;
    // The elements are loaded into a separate vector, so an exception from the archive leaves
    // m_elements as it was.
    ar.readObjectArray(loaded);
    // The archive holds the list head first; keep it oldest first here. An
    // empty entry carries no element and is dropped.
    m_elements.clear();
    for (auto it = loaded.rbegin(); it != loaded.rend(); ++it)
        if (*it)
            m_elements.push_back(std::move(*it));
}
