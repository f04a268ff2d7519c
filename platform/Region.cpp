/*
 * A Region keeps only its shape: the kind, a box, and for polygons the points and fill mode. The
 * runs of a row are computed on demand by rowSpans, and contains, empty and forEachSpan all go
 * through it, so nothing is cached between calls. Rectangle rows are the box itself. Ellipse rows
 * test pixel centres in exact 128-bit integers and find the row's edge by binary search. Polygon
 * rows collect edge crossings, sort them and apply the alternate or winding rule.
 */
#include "platform/Region.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace platform {

namespace {

Rect normalised(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    return Rect{left, top, right, bottom};
}

// Smallest integer not below num / den (den > 0).
int64_t ceilDiv(int64_t num, int64_t den)
{
    // Division truncates toward zero, so only a positive numerator with a remainder needs rounding
    // up: 7/2 gives 3, then 4, while −7/2 gives −3, already the ceiling.
    int64_t q = num / den;
    if (num % den != 0 && num > 0)
        ++q;
    return q;
}

struct Crossing {
    int64_t x; // first pixel at or right of the edge on this row
    int dir;   // +1 edge going down, -1 going up
};

} // namespace

std::optional<Region> Region::polygon(std::span<const Point> points, FillMode mode)
{
    if (points.size() < 3)
        return std::nullopt;
    Region r;
    r.kind_ = Kind::Polygon;
    r.mode_ = mode;
    r.points_.assign(points.begin(), points.end());
    Rect b{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const Point& p : points) {
        // The bound keeps every product in rowSpans below 2^56, within int64. A single coordinate
        // out of range refuses the whole polygon.
        if (std::abs(static_cast<int64_t>(p.x)) > kMaxCoordinate || std::abs(static_cast<int64_t>(p.y)) > kMaxCoordinate)
            return std::nullopt;
        b.left = std::min(b.left, p.x);
        b.top = std::min(b.top, p.y);
        b.right = std::max(b.right, p.x);
        b.bottom = std::max(b.bottom, p.y);
    }
    r.box_ = b;
    return r;
}

Region Region::ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // An ellipse larger than a region can hold is cut to that size.
    auto limit = [](int32_t v) { return std::clamp(v, -kMaxCoordinate, kMaxCoordinate); };
    Region r;
    r.kind_ = Kind::Ellipse;
    // Each corner is clamped before normalising, so a huge box still gives a valid, smaller
    // ellipse.
    r.box_ = normalised(limit(left), limit(top), limit(right), limit(bottom));
    return r;
}

Region Region::rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    Region r;
    r.kind_ = Kind::Rectangle;
    r.box_ = normalised(left, top, right, bottom);
    return r;
}

bool Region::empty() const
{
    if (box_.left >= box_.right || box_.top >= box_.bottom)
        return true;
    if (kind_ == Kind::Rectangle)
        return false;
    // Ellipses and polygons can have an unflat box yet no pixels, so rows are scanned until one
    // has a run; the worst case visits every row.
    bool any = false;
    std::vector<int32_t> runs;
    for (int32_t y = box_.top; y < box_.bottom && !any; ++y) {
        rowSpans(y, runs);
        any = !runs.empty();
    }
    return !any;
}

Rect Region::boundingBox() const
{
    if (empty())
        return Rect{};
    return box_;
}

void Region::rowSpans(int32_t y, std::vector<int32_t>& runs) const
{
    runs.clear();
    if (y < box_.top || y >= box_.bottom)
        return;
    switch (kind_) {
    case Kind::Rectangle:
        runs.push_back(box_.left);
        runs.push_back(box_.right);
        return;
    case Kind::Ellipse: {
        // Pixel centre (x + 0.5, y + 0.5) inside the ellipse, in doubled units:
        // u = 2x + 1 - (l + r), v = 2y + 1 - (t + b), A = r - l, B = b - t,
        // inside when u^2 B^2 + v^2 A^2 <= A^2 B^2.
        const __int128 A = static_cast<int64_t>(box_.right) - box_.left;
        const __int128 B = static_cast<int64_t>(box_.bottom) - box_.top;
        const __int128 v = 2 * static_cast<int64_t>(y) + 1 - (static_cast<int64_t>(box_.top) + box_.bottom);
        // A²B² can reach about 2^112, hence __int128. rest = A²(B² − v²); a negative value means
        // the whole row misses the ellipse.
        const __int128 rest = A * A * B * B - v * v * A * A;
        if (rest < 0)
            return;
        const int64_t sumLR = static_cast<int64_t>(box_.left) + box_.right;
        auto inside = [&](int64_t x) {
            const __int128 u = 2 * x + 1 - sumLR;
            return u * u * B * B <= rest;
        };
        // The row is symmetric about the middle of the box; find its leftmost
        // inside pixel between the left edge and the middle pixel.
        const int64_t mid = (sumLR - 1) >= 0 ? (sumLR - 1) / 2 : -((-(sumLR - 1) + 1) / 2);
        // u² is smallest at the middle pixel, so if that pixel is outside, the whole row is.
        if (!inside(mid))
            return;
        int64_t a = box_.left, b = mid;
        // Being inside is monotone from the left edge toward the middle, which makes a binary
        // search for the first inside pixel valid.
        while (a < b) {
            const int64_t m = a + (b - a) / 2;
            if (inside(m))
                b = m;
            else
                a = m + 1;
        }
        const auto first = static_cast<int32_t>(a);
        const auto last = static_cast<int32_t>(sumLR - 1 - a);
        runs.push_back(first);
        runs.push_back(last + 1);
        return;
    }
    case Kind::Polygon: {
        std::vector<Crossing> xs;
        const size_t n = points_.size();
        for (size_t i = 0; i < n; ++i) {
            const Point& p = points_[i];
            const Point& q = points_[(i + 1) % n];
            // Horizontal edges cross no row, so they add nothing.
            if (p.y == q.y)
                continue;
            const Point& top = p.y < q.y ? p : q;
            const Point& bottom = p.y < q.y ? q : p;
            // Edges cover rows [top, bottom): a vertex shared by two edges counts once, and a
            // polygon's last row is left out.
            if (y < top.y || y >= bottom.y)
                continue;
            // Crossing at x = top.x + (y - top.y) (bottom.x - top.x) / (bottom.y - top.y);
            // the pixel x counts the edge when x >= that value.
            const int64_t den = static_cast<int64_t>(bottom.y) - top.y;
            const int64_t num = static_cast<int64_t>(top.x) * den
                + (static_cast<int64_t>(y) - top.y) * (static_cast<int64_t>(bottom.x) - top.x);
            // Rounding the crossing up makes a pixel exactly on an edge count as right of it. For
            // the square (0,0)–(10,10), row 3 gets crossings at 0 and 10, giving the run [0, 10).
            xs.push_back(Crossing{ceilDiv(num, den), p.y < q.y ? 1 : -1});
        }
        std::sort(xs.begin(), xs.end(), [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
        int winding = 0;
        for (size_t i = 0; i < xs.size(); ++i) {
            // The alternate rule counts crossings and tests for odd. The winding rule adds +1 for
            // edges going down and −1 for edges going up, and tests for non-zero.
            winding += mode_ == FillMode::Winding ? xs[i].dir : 1;
            const bool in = mode_ == FillMode::Winding ? winding != 0 : (winding & 1) != 0;
            // No run is made when two crossings share an x, so equal crossings give no zero-width
            // runs.
            if (in && i + 1 < xs.size() && xs[i + 1].x > xs[i].x) {
                const auto x0 = static_cast<int32_t>(xs[i].x);
                const auto x1 = static_cast<int32_t>(xs[i + 1].x);
                // In winding mode, consecutive runs such as [2, 5) and [5, 8) become the single
                // run [2, 8).
                if (!runs.empty() && runs.back() == x0)
                    runs.back() = x1; // join touching runs
                else {
                    runs.push_back(x0);
                    runs.push_back(x1);
                }
            }
        }
        return;
    }
    }
}

bool Region::contains(int32_t x, int32_t y) const
{
    if (x < box_.left || x >= box_.right || y < box_.top || y >= box_.bottom)
        return false;
    std::vector<int32_t> runs;
    rowSpans(y, runs);
    // Runs come in start/end pairs, and each end is exclusive.
    for (size_t i = 0; i + 1 < runs.size(); i += 2)
        if (x >= runs[i] && x < runs[i + 1])
            return true;
    return false;
}

void Region::forEachSpan(const std::function<void(int32_t, int32_t, int32_t)>& f) const
{
    forEachSpan(box_.top, box_.bottom, f);
}

void Region::forEachSpan(int32_t top, int32_t bottom, const std::function<void(int32_t, int32_t, int32_t)>& f) const
{
    std::vector<int32_t> runs;
    // Rows are limited to both the asked-for range and the box, so an inverted or disjoint range
    // calls f for no row.
    for (int32_t y = std::max(top, box_.top); y < std::min(bottom, box_.bottom); ++y) {
        rowSpans(y, runs);
        for (size_t i = 0; i + 1 < runs.size(); i += 2)
            f(y, runs[i], runs[i + 1]);
    }
}

} // namespace platform
