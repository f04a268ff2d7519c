#include "model/CFontLines.h"

#include "model/FontTokenReader.h"
#include "model/PlaneGeometry.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

double CFontLines::previousX = 0.0;
double CFontLines::previousY = 0.0;

namespace {

// The record in one piece: a document holds millions of strokes. On a
// little-endian machine the fields' bytes are the file's bytes.
constexpr bool kLittleEndian = std::endian::native == std::endian::little;

// Byte by byte, for the other machines.
[[maybe_unused]] void putField(uint8_t*& at, uint64_t bits, int size)
{
    for (int i = 0; i < size; ++i)
        *at++ = static_cast<uint8_t>(bits >> (8 * i));
}

[[maybe_unused]] uint64_t takeField(const uint8_t*& at, int size)
{
    uint64_t bits = 0;
    for (int i = 0; i < size; ++i)
        bits |= static_cast<uint64_t>(*at++) << (8 * i);
    return bits;
}

} // namespace

void CFontLines::Serialize(platform::Archive& ar)
{
    uint8_t record[kRecordSize];
    double* const values[4] = {&x, &y, &cx, &cy};
    if (ar.isStoring()) {
        if constexpr (kLittleEndian) {
            std::memcpy(record, &type, 4);
            for (size_t i = 0; i < 4; ++i)
                std::memcpy(record + 4 + 8 * i, values[i], 8);
        } else {
            uint8_t* at = record;
            putField(at, static_cast<uint32_t>(type), 4);
            for (const double* v : values)
                putField(at, std::bit_cast<uint64_t>(*v), 8);
        }
        ar.writeBytes(record, kRecordSize);
        return;
    }
    ar.readBytes(record, kRecordSize);
    if constexpr (kLittleEndian) {
        std::memcpy(&type, record, 4);
        for (size_t i = 0; i < 4; ++i)
            std::memcpy(values[i], record + 4 + 8 * i, 8);
    } else {
        const uint8_t* at = record;
        type = static_cast<int32_t>(static_cast<uint32_t>(takeField(at, 4)));
        for (double* v : values)
            *v = std::bit_cast<double>(takeField(at, 8));
    }
    ar.requireFinite({x, y});
    if (type == ArcCW || type == ArcCCW)
        ar.requireFinite({cx, cy});
}

void CFontLines::FitArcCentre(double px, double py, double ex, double ey, double& ccx, double& ccy)
{
    // A whole circle (the arc ends where it starts): every centre lies as far
    // from both points, so the one given is the nearest.
    if (px == ex && py == ey)
        return;
    const double r = (std::hypot(px - ccx, py - ccy) + std::hypot(ex - ccx, ey - ccy)) / 2.0;
    // Start, end and centre on one point: there is no circle to fit, the
    // centre stays as it was given.
    if (!(r > 0.0) || !std::isfinite(r))
        return;
    double t = (std::hypot(px - ex, py - ey) / 2.0) / r;
    if (t > 1.0)
        t = 1.0;
    else if (t < -1.0)
        t = -1.0;
    const double alpha = std::acos(t);
    const double theta = LineAngle(ex, ey, px, py);
    const double c1x = ex + r * std::cos(theta + alpha);
    const double c1y = ey + r * std::sin(theta + alpha);
    const double c2x = ex + r * std::cos(theta - alpha);
    const double c2y = ey + r * std::sin(theta - alpha);
    const double d1 = std::hypot(c1x - ccx, c1y - ccy);
    const double d2 = std::hypot(c2x - ccx, c2y - ccy);
    if (d2 < d1) {
        ccx = c2x;
        ccy = c2y;
    } else {
        ccx = c1x;
        ccy = c1y;
    }
}

bool CFontLines::Read(FontTokenReader& in)
{
    if (!in.Int(type) || type < Move || type > ArcCCW || !in.Double(x) || !in.Double(y)) {
        type = Failed;
        return false;
    }
    if (type == ArcCW || type == ArcCCW) {
        if (!in.Double(cx) || !in.Double(cy)) {
            type = Failed;
            return false;
        }
        FitArcCentre(previousX, previousY, x, y, cx, cy);
    }
    previousX = x;
    previousY = y;
    return true;
}

bool CFontLines::IsArc() const
{
    return type == ArcCW || type == ArcCCW;
}

bool CFontLines::IsDegenerateArcFrom(double px, double py) const
{
    if (!IsArc())
        return false;
    // Within the resolution of its own numbers start, end and centre are one point.
    const double scale = std::max({std::fabs(px), std::fabs(py), std::fabs(x), std::fabs(y), std::fabs(cx), std::fabs(cy)});
    const double tolerance = 4.0 * DBL_EPSILON * scale;
    return std::hypot(x - cx, y - cy) <= tolerance && std::hypot(px - cx, py - cy) <= tolerance;
}
