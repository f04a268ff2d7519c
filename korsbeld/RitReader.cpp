// RIT drawings as the main program writes them: a 20-byte header text
// "ZEK.Hovmarke.RIT", a version byte, then little-endian 32-bit tokens:
// 0xC0000000 + kind opens a group, 0xA0000000 closes it, 0x80000000 + tag
// starts a chunk followed by its length and that many bytes. Point, line and
// arc elements are the groups 5, 6 and 7 inside the entity list.

#include "korsbeld/DrawingFile.h"
#include "korsbeld/Reasons.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

namespace korsbeld {
namespace {

constexpr char kHeader[] = "ZEK.Hovmarke.RIT";
// Only the first 16 bytes are compared with the header text. The rest of the padding and the
// version byte are skipped unchecked, yet the file still has to hold all 21 bytes.
constexpr size_t kHeaderSize = 21; // the text padded to 20 bytes, the version byte
// Tokens are sorted by their top three bits, and the low 29 bits carry a group kind or a chunk
// tag. For example, 0xC0000006 masked with kTopBits gives kOpen, so it opens group 6, a line. A
// close must match kClose exactly, so 0xA0000001 is an unknown token.
constexpr uint32_t kOpen = 0xC0000000u, kClose = 0xA0000000u, kChunk = 0x80000000u, kTopBits = 0xE0000000u;
constexpr uint32_t kPointGroup = 5, kLineGroup = 6, kArcGroup = 7;
// The 65th nested open fails, so a file made of nothing but opens cannot grow the group stack
// without bound.
constexpr size_t kMaxDepth = 64;
// An element whose type chunk has this bit set gives no object.
constexpr uint32_t kHidden = 0x10;

// Collects the chunk values of one point, line or arc group. A value whose chunk is missing stays
// 0.
struct Element {
    uint32_t group = 0;
    uint32_t type = 0;
    double sx = 0, sy = 0, ex = 0, ey = 0, cx = 0, cy = 0, a1 = 0, a2 = 0, sweep = 0, radius = 0;
};

// Each read checks the bytes left first, and on a short read it fails without moving.
class Cursor {
public:
    explicit Cursor(std::string_view bytes) : m_bytes(bytes) {}
    bool AtEnd() const { return m_pos >= m_bytes.size(); }
    bool U32(uint32_t& v)
    {
        if (m_bytes.size() - m_pos < 4)
            return false;
        v = 0;
        // Built from the last byte down, so the first byte ends up least significant: bytes 01 00
        // 00 C0 give 0xC0000001.
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | static_cast<uint8_t>(m_bytes[m_pos + static_cast<size_t>(i)]);
        m_pos += 4;
        return true;
    }
    bool F64(double& v)
    {
        if (m_bytes.size() - m_pos < 8)
            return false;
        uint64_t bits = 0;
        for (int i = 7; i >= 0; --i)
            bits = (bits << 8) | static_cast<uint8_t>(m_bytes[m_pos + static_cast<size_t>(i)]);
        // The 64 bits are taken as they stand as an IEEE double.
        std::memcpy(&v, &bits, sizeof v);
        m_pos += 8;
        return true;
    }
    bool Skip(size_t n)
    {
        if (m_bytes.size() - m_pos < n)
            return false;
        m_pos += n;
        return true;
    }
    void Seek(size_t pos) { m_pos = pos; }
    size_t Pos() const { return m_pos; }

private:
    std::string_view m_bytes;
    size_t m_pos = 0;
};

bool Finite(const Element& e)
{
    for (double v : {e.sx, e.sy, e.ex, e.ey, e.cx, e.cy, e.a1, e.a2, e.sweep, e.radius})
        if (!std::isfinite(v))
            return false;
    return true;
}

void Emit(const Element& e, std::vector<DrawingObject>& objects)
{
    // Hidden or non-finite elements are dropped without an error, and they do not count toward
    // kMaxObjects.
    if ((e.type & kHidden) || !Finite(e))
        return;
    DrawingObject o;
    if (e.group == kPointGroup) {
        o.kind = KindPoint;
        o.x1 = e.sx;
        o.y1 = e.sy;
    } else if (e.group == kLineGroup) {
        o.kind = KindLine;
        o.x1 = e.sx;
        o.y1 = e.sy;
        o.x2 = e.ex;
        o.y2 = e.ey;
    } else {
        o.cx = e.cx;
        o.cy = e.cy;
        // A negative radius is taken by its size alone; the sign of the sweep gives the direction.
        o.radius = std::fabs(e.radius);
        o.clockwise = e.sweep < 0;
        // A sweep of at least a full turn less 1e-9 becomes a circle. For example, -6.2831853
        // gives a clockwise circle.
        if (std::fabs(e.sweep) >= 2 * std::numbers::pi - 1e-9) {
            o.kind = KindCircle;
        } else {
            o.kind = KindArc;
            o.startAngle = e.a1;
            // With a1 = 1 and sweep = -0.5, the end angle is 0.5 and the arc is clockwise.
            o.endAngle = e.a1 + e.sweep;
        }
    }
    objects.push_back(o);
}

} // namespace

bool ReadRit(std::string_view bytes, std::vector<DrawingObject>& objects, std::string& error)
{
    // Cleared first, and damaged clears again, so on every failure the caller gets an empty list.
    objects.clear();
    if (bytes.size() < kHeaderSize || bytes.substr(0, sizeof kHeader - 1) != kHeader) {
        error = korsbeld::reason::kRitNoHeader;
        return false;
    }
    Cursor in(bytes);
    in.Seek(kHeaderSize);
    std::vector<uint32_t> groups;
    Element element;
    bool inElement = false;
    auto damaged = [&](const char* reason) {
        objects.clear();
        error = reason;
        return false;
    };
    while (!in.AtEnd()) {
        uint32_t token = 0;
        if (!in.U32(token))
            return damaged(korsbeld::reason::kRitTokenCut);
        if (token == kClose) {
            if (groups.empty())
                return damaged(korsbeld::reason::kRitCloseUnopened);
            const uint32_t kind = groups.back();
            groups.pop_back();
            // A close of a non-element group inside an element leaves the element open.
            if (inElement && (kind == kPointGroup || kind == kLineGroup || kind == kArcGroup)) {
                Emit(element, objects);
                inElement = false;
                // Checked after each push, so the object past kMaxObjects fails the whole file.
                if (objects.size() > kMaxObjects)
                    return damaged(korsbeld::reason::kRitTooManyElements);
            }
        } else if ((token & kTopBits) == kOpen) {
            const uint32_t kind = token & ~kTopBits;
            if (groups.size() >= kMaxDepth)
                return damaged(korsbeld::reason::kRitNestTooDeep);
            if (kind == kPointGroup || kind == kLineGroup || kind == kArcGroup) {
                if (inElement)
                    return damaged(korsbeld::reason::kRitElementInElement);
                element = Element{};
                element.group = kind;
                inElement = true;
            }
            groups.push_back(kind);
        } else if ((token & kTopBits) == kChunk) {
            const uint32_t tag = token & ~kTopBits;
            uint32_t length = 0;
            if (!in.U32(length))
                return damaged(korsbeld::reason::kRitChunkLengthCut);
            // After the values are read, the cursor goes back to start and skips length bytes.
            // Every chunk therefore takes exactly its stated length, and chunks with other tags or
            // outside an element are skipped.
            const size_t start = in.Pos();
            if (inElement) {
                double a = 0, b = 0;
                bool ok = true;
                switch (tag) {
                // The length must match exactly. A read running past the end is also reported as a
                // wrong value size.
                case 0x0D: ok = length == 16 && in.F64(element.sx) && in.F64(element.sy); break;
                case 0x0E: ok = length == 16 && in.F64(element.ex) && in.F64(element.ey); break;
                case 0x0F: ok = length == 16 && in.F64(element.cx) && in.F64(element.cy); break;
                case 0x10: ok = length == 16 && in.F64(a) && in.F64(b); element.a1 = a; element.a2 = b; break;
                case 0x11: ok = length == 8 && in.F64(element.sweep); break;
                case 0x12: ok = length == 8 && in.F64(element.radius); break;
                case 0x1F: ok = length == 4 && in.U32(element.type); break;
                default: break;
                }
                if (!ok)
                    return damaged(korsbeld::reason::kRitValueSize);
            }
            in.Seek(start);
            if (!in.Skip(length))
                return damaged(korsbeld::reason::kRitChunkPastEnd);
        } else {
            // Any token that is neither kClose nor an open or chunk token.
            return damaged(korsbeld::reason::kRitUnknownToken);
        }
    }
    // Groups still open at the end fail the file, even when every element was read.
    if (!groups.empty())
        return damaged(korsbeld::reason::kRitEndsInGroup);
    return true;
}

} // namespace korsbeld
