// DXF drawings in text form: pairs of lines, a group code and its value. The
// entities of the ENTITIES section are read: LINE, CIRCLE, ARC, POINT,
// LWPOLYLINE (straight and bulged segments) and ELLIPSE; every other entity is
// passed over. Numbers are read in the C locale.

#include "korsbeld/DrawingFile.h"

#include <charconv>
#include <cmath>
#include <numbers>

namespace korsbeld {
namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

struct Pair {
    int code;
    std::string_view value;
};

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool ParseDouble(std::string_view s, double& v)
{
    s = Trim(s);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(v);
}

bool ParseInt(std::string_view s, int& v)
{
    s = Trim(s);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// One entity: its type and its group pairs in file order.
struct Entity {
    std::string_view type;
    std::vector<Pair> pairs;

    bool Get(int code, double& v) const
    {
        for (const Pair& p : pairs)
            if (p.code == code)
                return ParseDouble(p.value, v);
        return false;
    }
    double Value(int code, double missing = 0.0) const
    {
        double v = missing;
        return Get(code, v) ? v : missing;
    }
};

// Extrusion (0, 0, -1) mirrors the object coordinate system in X.
bool Mirrored(const Entity& e) { return e.Value(230, 1.0) < 0.0; }

void AddLine(std::vector<DrawingObject>& out, double x1, double y1, double x2, double y2)
{
    DrawingObject o;
    o.kind = KindLine;
    o.x1 = x1;
    o.y1 = y1;
    o.x2 = x2;
    o.y2 = y2;
    out.push_back(o);
}

// A counter-clockwise arc of the object coordinate system; mirrored it runs
// the other way round from the mirrored angles.
void AddArc(std::vector<DrawingObject>& out, double cx, double cy, double r, double a1, double a2, bool mirrored)
{
    DrawingObject o;
    o.kind = KindArc;
    o.cx = mirrored ? -cx : cx;
    o.cy = cy;
    o.radius = r;
    o.startAngle = mirrored ? std::numbers::pi - a1 : a1;
    o.endAngle = mirrored ? std::numbers::pi - a2 : a2;
    o.clockwise = mirrored;
    out.push_back(o);
}

// A polyline segment with a bulge (tan of a quarter of the included angle,
// positive counter-clockwise) becomes an arc, without one a line.
void AddPolylineSegment(std::vector<DrawingObject>& out, double x1, double y1, double x2, double y2, double bulge,
                        bool mirrored)
{
    const double mx = mirrored ? -1.0 : 1.0;
    const double chord = std::hypot(x2 - x1, y2 - y1);
    if (std::fabs(bulge) < 1e-12 || chord < 1e-12) {
        AddLine(out, mx * x1, y1, mx * x2, y2);
        return;
    }
    // Included angle (signed, counter-clockwise positive); the centre lies left
    // of the chord for a counter-clockwise arc of less than half a circle, and
    // the signs of r and of the cosine put it on the proper side otherwise.
    const double theta = 4.0 * std::atan(bulge);
    const double r = chord / (2.0 * std::sin(theta / 2.0));
    const double d = r * std::cos(theta / 2.0);
    const double ux = (x2 - x1) / chord, uy = (y2 - y1) / chord;
    const double cx = (x1 + x2) / 2.0 - uy * d;
    const double cy = (y1 + y2) / 2.0 + ux * d;
    const double a1 = std::atan2(y1 - cy, x1 - cx);
    const double a2 = std::atan2(y2 - cy, x2 - cx);
    DrawingObject o;
    o.kind = KindArc;
    o.cx = mx * cx;
    o.cy = cy;
    o.radius = std::fabs(r);
    const bool ccw = (bulge > 0) != mirrored;
    o.startAngle = mirrored ? std::numbers::pi - a1 : a1;
    o.endAngle = mirrored ? std::numbers::pi - a2 : a2;
    o.clockwise = !ccw;
    out.push_back(o);
}

void Convert(const Entity& e, std::vector<DrawingObject>& out)
{
    const bool mirrored = Mirrored(e);
    const double mx = mirrored ? -1.0 : 1.0;
    if (e.type == "LINE") {
        // LINE coordinates are world coordinates whatever the extrusion.
        double x1, y1, x2, y2;
        if (e.Get(10, x1) && e.Get(20, y1) && e.Get(11, x2) && e.Get(21, y2))
            AddLine(out, x1, y1, x2, y2);
    } else if (e.type == "POINT") {
        double x, y;
        if (e.Get(10, x) && e.Get(20, y)) {
            DrawingObject o;
            o.kind = KindPoint;
            o.x1 = x;
            o.y1 = y;
            out.push_back(o);
        }
    } else if (e.type == "CIRCLE") {
        double x, y, r;
        if (e.Get(10, x) && e.Get(20, y) && e.Get(40, r) && r > 0) {
            DrawingObject o;
            o.kind = KindCircle;
            o.cx = mx * x;
            o.cy = y;
            o.radius = r;
            out.push_back(o);
        }
    } else if (e.type == "ARC") {
        double x, y, r, a1, a2;
        if (e.Get(10, x) && e.Get(20, y) && e.Get(40, r) && r > 0 && e.Get(50, a1) && e.Get(51, a2))
            AddArc(out, x, y, r, std::fmod(a1, 360.0) * kDegree, std::fmod(a2, 360.0) * kDegree, mirrored);
    } else if (e.type == "LWPOLYLINE") {
        struct Vertex {
            double x = 0, y = 0, bulge = 0;
        };
        std::vector<Vertex> vertices;
        int flags = 0;
        for (const Pair& p : e.pairs) {
            double v = 0;
            if (p.code == 70) {
                ParseInt(p.value, flags);
            } else if (p.code == 10) {
                if (!ParseDouble(p.value, v))
                    return;
                vertices.push_back(Vertex{v, 0, 0});
            } else if (!vertices.empty() && (p.code == 20 || p.code == 42)) {
                if (!ParseDouble(p.value, v))
                    return;
                (p.code == 20 ? vertices.back().y : vertices.back().bulge) = v;
            }
        }
        const size_t n = vertices.size();
        const size_t segments = (flags & 1) && n > 2 ? n : (n > 0 ? n - 1 : 0);
        for (size_t i = 0; i < segments; ++i) {
            const Vertex& a = vertices[i];
            const Vertex& b = vertices[(i + 1) % n];
            AddPolylineSegment(out, a.x, a.y, b.x, b.y, a.bulge, mirrored);
        }
    } else if (e.type == "ELLIPSE") {
        double x, y, mxa, mya, ratio;
        if (!(e.Get(10, x) && e.Get(20, y) && e.Get(11, mxa) && e.Get(21, mya) && e.Get(40, ratio)))
            return;
        if (ratio <= 0 || ratio > 1 || std::hypot(mxa, mya) <= 0)
            return;
        DrawingObject o;
        o.kind = KindEllipse;
        o.cx = mx * x;
        o.cy = y;
        o.majorX = mx * mxa;
        o.majorY = mya;
        o.ratio = mirrored ? -ratio : ratio; // a mirrored ellipse runs the other way round
        // Parameters brought into one turn, the end after the start.
        const double turn = 2 * std::numbers::pi;
        o.startParam = std::fmod(e.Value(41, 0.0), turn);
        o.endParam = std::fmod(e.Value(42, turn), turn);
        if (o.endParam <= o.startParam)
            o.endParam += turn;
        out.push_back(o);
    }
}

} // namespace

bool ReadDxf(std::string_view bytes, std::vector<DrawingObject>& objects, std::string& error)
{
    objects.clear();
    if (bytes.size() >= 22 && bytes.substr(0, 22) == "AutoCAD Binary DXF\r\n\x1a")
        bytes = {}; // falls through to the message below
    std::vector<Pair> pairs;
    size_t pos = 0;
    auto nextLine = [&](std::string_view& line) {
        if (pos >= bytes.size())
            return false;
        const size_t end = bytes.find('\n', pos);
        line = bytes.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        pos = end == std::string_view::npos ? bytes.size() : end + 1;
        return true;
    };
    std::string_view codeLine, valueLine;
    while (nextLine(codeLine)) {
        if (Trim(codeLine).empty() && pos >= bytes.size())
            break;
        int code = 0;
        if (!ParseInt(codeLine, code) || !nextLine(valueLine)) {
            error = "The file is no DXF drawing in text form (a group code is missing or not a number).";
            return false;
        }
        pairs.push_back(Pair{code, Trim(valueLine)});
    }
    bool inEntities = false;
    bool sawSection = false;
    Entity entity;
    bool haveEntity = false;
    auto flush = [&] {
        if (haveEntity && objects.size() <= kMaxObjects)
            Convert(entity, objects);
        haveEntity = false;
        entity.pairs.clear();
    };
    for (size_t i = 0; i < pairs.size(); ++i) {
        const Pair& p = pairs[i];
        if (p.code == 0) {
            flush();
            if (p.value == "SECTION") {
                sawSection = true;
                inEntities = i + 1 < pairs.size() && pairs[i + 1].code == 2 && pairs[i + 1].value == "ENTITIES";
            } else if (p.value == "ENDSEC") {
                inEntities = false;
            } else if (p.value == "EOF") {
                break;
            } else if (inEntities) {
                entity.type = p.value;
                haveEntity = true;
            }
        } else if (haveEntity) {
            entity.pairs.push_back(p);
        }
        if (objects.size() > kMaxObjects) {
            objects.clear();
            error = "The DXF drawing holds too many objects.";
            return false;
        }
    }
    flush();
    if (!sawSection) {
        objects.clear();
        error = "The file is no DXF drawing (it has no section).";
        return false;
    }
    return true;
}

} // namespace korsbeld
