#include "korsbeld/DxfGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace korsbeld {
namespace {

bool Finite(const DrawingObject& o)
{
    for (const double v : {o.x1, o.y1, o.x2, o.y2, o.cx, o.cy, o.radius, o.startAngle, o.endAngle, o.majorX, o.majorY,
                           o.ratio, o.startParam, o.endParam})
        if (!std::isfinite(v))
            return false;
    return true;
}

// The linear part as a turn times a uniform scale, perhaps after a mirror in
// X: scale s, turn theta. False when the map scales unevenly.
bool Similarity(const Affine& m, double& s, double& theta, bool& mirrored)
{
    mirrored = m.Determinant() < 0;
    s = std::sqrt(std::fabs(m.Determinant()));
    const double tolerance = 1e-9 * std::max(1.0, s);
    if (mirrored) {
        if (std::fabs(m.a + m.d) > tolerance || std::fabs(m.b - m.c) > tolerance)
            return false;
        theta = std::atan2(-m.c, -m.a);
    } else {
        if (std::fabs(m.a - m.d) > tolerance || std::fabs(m.b + m.c) > tolerance)
            return false;
        theta = std::atan2(m.c, m.a);
    }
    return s > 0;
}

// The ellipse c + u cos t + v sin t, t from t0 to t1 (above t0), for any two
// conjugate half diameters u and v, as centre, major axis and signed ratio.
void EmitConjugateEllipse(double cx, double cy, double ux, double uy, double vx, double vy, double t0, double t1,
                          std::vector<DrawingObject>& out)
{
    // Turning the parameter by phi makes the two half diameters the axes.
    const double phi = 0.5 * std::atan2(2 * (ux * vx + uy * vy), (ux * ux + uy * uy) - (vx * vx + vy * vy));
    double mx = ux * std::cos(phi) + vx * std::sin(phi), my = uy * std::cos(phi) + vy * std::sin(phi);
    double nx = -ux * std::sin(phi) + vx * std::cos(phi), ny = -uy * std::sin(phi) + vy * std::cos(phi);
    double shift = phi;
    if (std::hypot(nx, ny) > std::hypot(mx, my)) {
        // The longer one is the major axis: a quarter turn further.
        const double ox = mx, oy = my;
        mx = nx;
        my = ny;
        nx = -ox;
        ny = -oy;
        shift += std::numbers::pi / 2;
    }
    const double major2 = mx * mx + my * my;
    if (!(major2 > 0))
        return;
    DrawingObject o;
    o.kind = KindEllipse;
    o.cx = cx;
    o.cy = cy;
    o.majorX = mx;
    o.majorY = my;
    o.ratio = (mx * ny - my * nx) / major2; // negative: the ellipse runs clockwise
    const double start = t0 - shift;
    const double whole = std::floor(start / kTurn) * kTurn;
    o.startParam = start - whole;
    o.endParam = t1 - shift - whole;
    if (Finite(o) && o.ratio != 0)
        out.push_back(o);
}

} // namespace

double SweepUp(double start, double end)
{
    double sweep = std::fmod(end - start, kTurn);
    if (sweep < 0)
        sweep += kTurn;
    return sweep < kTurnTolerance || sweep > kTurn - kTurnTolerance ? kTurn : sweep;
}

Affine Affine::Rotation(double radians)
{
    const double c = std::cos(radians), s = std::sin(radians);
    return {c, -s, s, c, 0, 0};
}

Affine Affine::operator*(const Affine& o) const
{
    return {a * o.a + b * o.c, a * o.b + b * o.d, c * o.a + d * o.c, c * o.b + d * o.d, a * o.e + b * o.f + e,
            c * o.e + d * o.f + f};
}

void Affine::Apply(double& x, double& y) const
{
    const double nx = a * x + b * y + e;
    y = c * x + d * y + f;
    x = nx;
}

DrawingObject LineObject(double x1, double y1, double x2, double y2)
{
    DrawingObject o;
    o.kind = KindLine;
    o.x1 = x1;
    o.y1 = y1;
    o.x2 = x2;
    o.y2 = y2;
    return o;
}

void EmitObject(const DrawingObject& object, const Affine& m, std::vector<DrawingObject>& out)
{
    DrawingObject o = object;
    double s = 1, theta = 0;
    bool mirrored = false;
    switch (o.kind) {
    case KindLine:
    case KindPoint:
        m.Apply(o.x1, o.y1);
        m.Apply(o.x2, o.y2);
        break;
    case KindCircle:
    case KindArc:
        if (!Similarity(m, s, theta, mirrored)) {
            // Unevenly scaled: the ellipse through the mapped half diameters.
            double t0 = 0, t1 = kTurn;
            double vy = o.radius;
            if (o.kind == KindArc) {
                t0 = o.clockwise ? -o.startAngle : o.startAngle;
                t1 = t0 + SweepUp(t0, o.clockwise ? -o.endAngle : o.endAngle);
                vy = o.clockwise ? -o.radius : o.radius;
            }
            double cx = o.cx, cy = o.cy;
            m.Apply(cx, cy);
            EmitConjugateEllipse(cx, cy, m.a * o.radius, m.c * o.radius, m.b * vy, m.d * vy, t0, t1, out);
            return;
        }
        m.Apply(o.cx, o.cy);
        o.radius *= s;
        if (mirrored) {
            o.startAngle = std::numbers::pi - o.startAngle + theta;
            o.endAngle = std::numbers::pi - o.endAngle + theta;
            o.clockwise = !o.clockwise;
        } else {
            o.startAngle += theta;
            o.endAngle += theta;
        }
        break;
    case KindEllipse: {
        // u the major half axis, v the minor one (the major turned a quarter, by the ratio).
        const double ux = o.majorX, uy = o.majorY, vx = -uy * o.ratio, vy = ux * o.ratio;
        double cx = o.cx, cy = o.cy;
        m.Apply(cx, cy);
        if (m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1) {
            o.cx = cx;
            o.cy = cy;
            break;
        }
        EmitConjugateEllipse(cx, cy, m.a * ux + m.b * uy, m.c * ux + m.d * uy, m.a * vx + m.b * vy, m.c * vx + m.d * vy,
                             o.startParam, o.endParam, out);
        return;
    }
    default:
        return;
    }
    if (Finite(o))
        out.push_back(o);
}

void PolylineObjects(const std::vector<Vertex>& vertices, bool closed, const Affine& m, std::vector<DrawingObject>& out)
{
    const size_t n = vertices.size();
    const size_t segments = closed ? n : (n > 0 ? n - 1 : 0);
    for (size_t i = 0; i < segments; ++i) {
        const Vertex& p = vertices[i];
        const Vertex& q = vertices[(i + 1) % n];
        const double chord = std::hypot(q.x - p.x, q.y - p.y);
        if (i == n - 1 && chord < 1e-12)
            break;
        // A bulge whose arc turns less than the tolerance is straight: read
        // back from its end angles it would be a whole circle.
        if (std::fabs(p.w) < kTurnTolerance / 4 || chord < 1e-12) {
            EmitObject(LineObject(p.x, p.y, q.x, q.y), m, out);
            continue;
        }
        // The bulge is the tangent of a quarter of the included angle,
        // counter-clockwise positive. The centre lies left of the chord for
        // a counter-clockwise arc of less than half a circle; the signs of r
        // and of the cosine put it on the proper side otherwise.
        const double included = 4.0 * std::atan(p.w);
        const double r = chord / (2.0 * std::sin(included / 2.0));
        const double dist = r * std::cos(included / 2.0);
        const double ux = (q.x - p.x) / chord, uy = (q.y - p.y) / chord;
        DrawingObject o;
        o.kind = KindArc;
        o.cx = (p.x + q.x) / 2.0 - uy * dist;
        o.cy = (p.y + q.y) / 2.0 + ux * dist;
        o.radius = std::fabs(r);
        o.startAngle = std::atan2(p.y - o.cy, p.x - o.cx);
        o.endAngle = std::atan2(q.y - o.cy, q.x - o.cx);
        o.clockwise = p.w < 0;
        EmitObject(o, m, out);
    }
}

std::vector<Vertex> SplineFromControlPoints(int degree, const std::vector<Vertex>& controls, std::vector<double> knots,
                                            int linesPerSpan)
{
    const int n = static_cast<int>(controls.size());
    if (n < 2)
        return {};
    const int p = std::clamp(degree, 1, std::min(n - 1, 25));
    bool usable = static_cast<int>(knots.size()) == n + p + 1 && std::is_sorted(knots.begin(), knots.end()) &&
                  knots[static_cast<size_t>(p)] < knots[static_cast<size_t>(n)];
    if (!usable) {
        knots.assign(static_cast<size_t>(n + p + 1), 0.0);
        for (int i = 0; i < n + p + 1; ++i)
            knots[static_cast<size_t>(i)] = std::clamp(i - p, 0, n - p);
    }
    // De Boor's steps on the weighted points of one span.
    auto at = [&](int span, double u) {
        double hx[32], hy[32], hw[32];
        for (int j = 0; j <= p; ++j) {
            const Vertex& c = controls[static_cast<size_t>(j + span - p)];
            const double w = std::isfinite(c.w) && c.w > 0 ? c.w : 1.0;
            hx[j] = c.x * w;
            hy[j] = c.y * w;
            hw[j] = w;
        }
        for (int r = 1; r <= p; ++r) {
            for (int j = p; j >= r; --j) {
                const double lo = knots[static_cast<size_t>(j + span - p)];
                const double hi = knots[static_cast<size_t>(j + 1 + span - r)];
                const double alpha = hi > lo ? (u - lo) / (hi - lo) : 0.0;
                hx[j] = (1 - alpha) * hx[j - 1] + alpha * hx[j];
                hy[j] = (1 - alpha) * hy[j - 1] + alpha * hy[j];
                hw[j] = (1 - alpha) * hw[j - 1] + alpha * hw[j];
            }
        }
        return Vertex{hx[p] / hw[p], hy[p] / hw[p], 1.0};
    };
    std::vector<Vertex> points;
    for (int span = p; span < n; ++span) {
        const double lo = knots[static_cast<size_t>(span)], hi = knots[static_cast<size_t>(span + 1)];
        if (!(hi > lo))
            continue;
        for (int j = points.empty() ? 0 : 1; j <= linesPerSpan; ++j)
            points.push_back(at(span, lo + (hi - lo) * j / linesPerSpan));
        if (points.size() > kMaxObjects)
            break;
    }
    return points;
}

std::vector<Vertex> SplineThroughFitPoints(const std::vector<Vertex>& fit, int linesPerSpan)
{
    const size_t m = fit.size();
    if (m < 2)
        return {};
    std::vector<Vertex> points{fit.front()};
    for (size_t k = 0; k + 1 < m && points.size() <= kMaxObjects; ++k) {
        // A Catmull-Rom piece from fit point k to k + 1; the ends repeat.
        const Vertex& p0 = fit[k == 0 ? 0 : k - 1];
        const Vertex& p1 = fit[k];
        const Vertex& p2 = fit[k + 1];
        const Vertex& p3 = fit[k + 2 < m ? k + 2 : k + 1];
        for (int j = 1; j <= linesPerSpan; ++j) {
            const double t = static_cast<double>(j) / linesPerSpan, t2 = t * t, t3 = t2 * t;
            auto blend = [&](double a, double b, double c, double d) {
                return 0.5 * (2 * b + (-a + c) * t + (2 * a - 5 * b + 4 * c - d) * t2 + (-a + 3 * b - 3 * c + d) * t3);
            };
            points.push_back(Vertex{blend(p0.x, p1.x, p2.x, p3.x), blend(p0.y, p1.y, p2.y, p3.y), 1.0});
        }
    }
    return points;
}

} // namespace korsbeld
