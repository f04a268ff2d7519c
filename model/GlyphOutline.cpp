#include "model/GlyphOutline.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace {

constexpr double kFixedUnit = 1.52587890625e-05; // 1 / 65536

double fixedToDouble(int32_t v)
{
    return kFixedUnit * static_cast<double>(v);
}

uint16_t readU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t readU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

FixedPoint readPoint(const uint8_t* p)
{
    return FixedPoint{static_cast<int32_t>(readU32(p)), static_cast<int32_t>(readU32(p + 4))};
}

// One curve record of a polygon: its type and where its points are.
struct Curve {
    uint16_t type;
    uint16_t count;
    size_t points; // offset of the first point in the buffer
};

struct Polygon {
    FixedPoint start;
    std::vector<Curve> curves;
};

// Splits the buffer into its polygons of the TrueType type; false when a
// header or record reaches beyond its polygon or the buffer.
bool parseOutline(const std::vector<uint8_t>& buffer, std::vector<Polygon>& polygons)
{
    const size_t size = buffer.size();
    size_t at = 0;
    while (at < size) {
        if (size - at < 16)
            return false;
        const uint32_t cb = readU32(&buffer[at]);
        const uint32_t type = readU32(&buffer[at + 4]);
        if (cb < 16 || cb > size - at)
            return false;
        const size_t end = at + cb;
        if (type == platform::kPolygonTypeTrueType) {
            Polygon polygon;
            polygon.start = readPoint(&buffer[at + 8]);
            size_t r = at + 16;
            while (r < end) {
                if (end - r < 4)
                    return false;
                Curve curve{readU16(&buffer[r]), readU16(&buffer[r + 2]), r + 4};
                const size_t bytes = static_cast<size_t>(curve.count) * 8;
                if (bytes > end - curve.points)
                    return false;
                polygon.curves.push_back(curve);
                r = curve.points + bytes;
            }
            polygons.push_back(std::move(polygon));
        }
        at = end;
    }
    return true;
}

// Segments of a spline record of m points: m - 1, and one for a lone point.
size_t splineSegments(size_t m)
{
    return m == 0 ? 0 : std::max<size_t>(m - 1, 1);
}

} // namespace

size_t SubdivideQuadSpline(FixedPoint A, FixedPoint B, FixedPoint C, uint32_t n, GlyphOutlinePoint* points)
{
    const double ax = fixedToDouble(A.x), ay = fixedToDouble(A.y);
    const double bx = fixedToDouble(B.x), by = fixedToDouble(B.y);
    const double cx = fixedToDouble(C.x), cy = fixedToDouble(C.y);
    size_t k = 0;
    if (n > 1) {
        for (uint32_t i = 1; i < n; ++i) {
            const double t = static_cast<double>(i) / static_cast<double>(n);
            const double u = 1.0 - t;
            points[k].x = std::round(u * u * ax + 2.0 * u * t * bx + t * t * cx);
            points[k].y = std::round(u * u * ay + 2.0 * u * t * by + t * t * cy);
            points[k].flag = 1;
            ++k;
        }
    }
    points[k].x = cx;
    points[k].y = cy;
    points[k].flag = 1;
    return n;
}

std::unique_ptr<GlyphOutlinePoint[]> GetGlyphPolygon(platform::GlyphOutlineSource& dc, uint32_t character,
                                                     uint32_t steps, int32_t& count)
{
    steps = std::min(steps, kMaxLinesPerSpline);
    const uint32_t size = dc.GetNativeOutline(character, nullptr, 0);
    if (size == 0 || size == platform::kGlyphOutlineError)
        return nullptr;
    std::vector<uint8_t> buffer;
    try {
        buffer.resize(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (dc.GetNativeOutline(character, buffer.data(), size) != size)
        return nullptr;
    std::vector<Polygon> polygons;
    if (!parseOutline(buffer, polygons))
        return nullptr;

    // Count the points: a start and a closing point per contour, the line
    // points, and steps points per spline segment.
    size_t total = 0;
    for (const Polygon& polygon : polygons) {
        total += 2;
        if (total > 2 * kMaxGlyphOutlinePoints)
            return nullptr;
        for (const Curve& curve : polygon.curves) {
            if (curve.type == platform::kCurveLine)
                total += curve.count;
            else if (curve.type == platform::kCurveQuadSpline)
                total += splineSegments(curve.count) * steps;
            // Closing points that turn out not to be needed are in the count,
            // so the final check below is the exact one.
            if (total > 2 * kMaxGlyphOutlinePoints)
                return nullptr;
        }
    }
    // A segment of 0 steps writes its end point without counting it, so the
    // array keeps one point of room beyond the count.
    const size_t capacity = total + 1;
    std::unique_ptr<GlyphOutlinePoint[]> points(new (std::nothrow) GlyphOutlinePoint[capacity]);
    if (!points)
        return nullptr;

    size_t pos = 0;
    for (const Polygon& polygon : polygons) {
        const size_t first = pos;
        points[pos++] = GlyphOutlinePoint{fixedToDouble(polygon.start.x), fixedToDouble(polygon.start.y), 0};
        FixedPoint last = polygon.start;
        for (const Curve& curve : polygon.curves) {
            if (curve.type == platform::kCurveLine) {
                for (uint16_t i = 0; i < curve.count; ++i) {
                    last = readPoint(&buffer[curve.points + 8 * static_cast<size_t>(i)]);
                    points[pos++] = GlyphOutlinePoint{fixedToDouble(last.x), fixedToDouble(last.y), 1};
                }
            } else if (curve.type == platform::kCurveQuadSpline && curve.count > 0) {
                const size_t m = curve.count;
                auto q = [&](size_t j) { return readPoint(&buffer[curve.points + 8 * j]); };
                FixedPoint a = last;
                size_t j = 0;
                while (j < m) {
                    const FixedPoint b = q(j);
                    FixedPoint c;
                    if (j + 1 >= m - 1) {
                        c = q(m - 1);
                        j = m;
                    } else {
                        const FixedPoint next = q(j + 1);
                        c.x = static_cast<int32_t>((static_cast<int64_t>(b.x) + next.x) / 2);
                        c.y = static_cast<int32_t>((static_cast<int64_t>(b.y) + next.y) / 2);
                        ++j;
                    }
                    pos += SubdivideQuadSpline(a, b, c, steps, &points[pos]);
                    a = c;
                }
                last = a;
            }
        }
        if (last.x != polygon.start.x || last.y != polygon.start.y) {
            points[pos] = points[first];
            points[pos].flag = 1;
            ++pos;
        }
    }
    if (pos > kMaxGlyphOutlinePoints)
        return nullptr;
    count = static_cast<int32_t>(pos);
    return points;
}
