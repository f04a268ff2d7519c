/*
 * Builds line and arc path elements from their points, working out their angles and length, and
 * appends an element's binary form to a string. Arcs reach an owning list through AddArcTo. Write
 * picks the fields it emits from the type bits, so the record's size depends on the type.
 */
#include "model/CBeaElem.h"

#include "model/PlaneGeometry.h"

#include <cmath>
#include <cstring>

CBeaElem::CBeaElem(const CDoublePoint& s, const CDoublePoint& e) : type(Line), start(s), end(e)
{
    startAngle = NormalizeAngle(LineAngle(s.x, s.y, e.x, e.y));
    // A line's end angle points back along it, half a turn from its start angle.
    endAngle = NormalizeAngle(startAngle + kPi);
    length = std::hypot(e.x - s.x, e.y - s.y);
}

CBeaElem::CBeaElem(const CDoublePoint& s, const CDoublePoint& e, const CDoublePoint& c, bool counterClockwise)
    : type(Arc), start(s), centre(c)
{
    const double r = std::hypot(s.x - c.x, s.y - c.y);
    startAngle = NormalizeAngle(LineAngle(c.x, c.y, s.x, s.y));
    const double to = LineAngle(c.x, c.y, e.x, e.y);
    sweep = counterClockwise ? SweepPositive(startAngle, to) : SweepNegative(startAngle, to);
    // The end angle is not normalised again, so it stays exactly the start angle plus the sweep.
    endAngle = startAngle + sweep;
    end = CDoublePoint(c.x + r * std::cos(endAngle), c.y + r * std::sin(endAngle));
    length = r;
}

void CBeaElem::AddArcTo(std::vector<std::unique_ptr<CBeaElem>>& list, const CDoublePoint& s, const CDoublePoint& e,
                        const CDoublePoint& c, bool counterClockwise)
{
    list.push_back(std::make_unique<CBeaElem>(s, e, c, counterClockwise));
}

namespace {

void put16(std::string& out, uint16_t v)
{
    // Low byte first.
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

void putDouble(std::string& out, double v)
{
    uint64_t bits;
    // Copying the bits keeps the exact double value, and emitting them low byte first gives
    // little-endian output on any machine.
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}

} // namespace

void CBeaElem::Write(std::string& out) const
{
    put16(out, type);
    // The type and the three header words make an 8-byte prefix for every element.
    for (uint16_t h : header)
        put16(out, h);
    if (type & Point) {
        putDouble(out, start.x);
        putDouble(out, start.y);
    }
    // A line gives 8 + 4 coordinates + 3 values = 64 bytes. An arc adds the centre and the sweep,
    // for 88.
    if (type & (Line | Arc)) {
        putDouble(out, start.x);
        putDouble(out, start.y);
        putDouble(out, end.x);
        putDouble(out, end.y);
        if (type & Arc) {
            putDouble(out, centre.x);
            putDouble(out, centre.y);
        }
        putDouble(out, startAngle);
        putDouble(out, endAngle);
        if (type & Arc)
            putDouble(out, sweep);
        putDouble(out, length);
    }
}
