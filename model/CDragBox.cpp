/*
 * Places a selection handle as four integer corners about a point, optionally turned about it, and
 * builds the region that hit tests use. Copies carry the corners, region and roundness. Only the
 * corners are archived.
 */
#include "model/CDragBox.h"

#include "model/PlaneGeometry.h"

#include <cmath>

CDragBox::CDragBox(const CDragBox& other)
    : platform::Persistent()
    , points(other.points)
    , region(other.region)
    , round(other.round)
{
}

CDragBox& CDragBox::operator=(const CDragBox& other)
{
    points = other.points;
    region = other.region;
    round = other.round;
    return *this;
}

void CDragBox::Serialize(platform::Archive& ar)
{
    for (platform::Point& p : points)
        ar.io(p.x).io(p.y);
}

void CDragBox::Place(const CDoublePoint& p, int32_t size, double a)
{
    // Integer halving: a size of 7 gives a half of 3, so the square is 6 pixels across.
    const int32_t half = size / 2;
    const double corner[4][2] = {{p.x - half, p.y - half}, {p.x - half, p.y + half}, {p.x + half, p.y + half},
                                 {p.x + half, p.y - half}};
    for (int i = 0; i < 4; ++i) {
        platform::Point q{TruncToInt(corner[i][0]), TruncToInt(corner[i][1])};
        // The turn starts from the truncated corner, and floor of value plus 0.5 rounds the result
        // to the nearest pixel.
        if (a != 0) {
            const double dx = q.x - p.x, dy = q.y - p.y;
            q.x = TruncToInt(std::floor(p.x + dx * std::cos(a) - dy * std::sin(a) + 0.5));
            q.y = TruncToInt(std::floor(p.y + dx * std::sin(a) + dy * std::cos(a) + 0.5));
        }
        points[static_cast<size_t>(i)] = q;
    }
    // Corners 3 and 1 are opposite each other, so they bound the round spot's ellipse.
    if (round)
        region = platform::Region::ellipse(points[3].x, points[3].y, points[1].x, points[1].y);
    else
        region = platform::Region::polygon(points, platform::FillMode::Winding);
    // When no region could be made, a 1-by-1 rectangle at the origin is kept, so HitTest still has
    // a region.
    if (!region)
        region = platform::Region::rectangle(0, 0, 1, 1);
}

bool CDragBox::HitTest(platform::Point pt) const
{
    return region && region->contains(pt);
}

CDoublePoint CDragBox::Middle() const
{
    double x = 0, y = 0;
    for (const platform::Point& p : points) {
        x += p.x;
        y += p.y;
    }
    // The average is taken in doubles, so it can fall between pixels.
    return CDoublePoint(x / 4, y / 4);
}
