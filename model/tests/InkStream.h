#pragma once
// The box of the ink that every output draws, taken from a toolpath stream,
// and a glyph made of given strokes: the measure tests compare the measure
// of a glyph or a text with this box.

#include "model/CFontLines.h"
#include "model/CFontTecken.h"
#include "model/OutputTargets.h"
#include "model/PlaneGeometry.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <initializer_list>

namespace texttest {

// The box of the ink a toolpath stream receives: lines and arcs with their
// start points (the arcs walked in their direction; one that ends where it
// starts is the whole circle, as the DXF and the NC program draw it). Pen-up
// moves draw nothing. The characters streamed are counted by their pen-ups.
class InkStream : public COutputStream {
public:
    double minX = DBL_MAX, minY = DBL_MAX, maxX = -DBL_MAX, maxY = -DBL_MAX;

    void SetFeeds(double, double, double) override {}
    void SetTool(int32_t) override {}
    void PenUp(double) override {}
    void PenDown(double) override {}
    void MoveTo(double x, double y) override { at = CDoublePoint(x, y); }
    void LineTo(double x, double y) override
    {
        add(at);
        add(CDoublePoint(x, y));
        at = CDoublePoint(x, y);
    }
    void ArcCW(double x, double y, double i, double j) override { arc(false, x, y, i, j); }
    void ArcCCW(double x, double y, double i, double j) override { arc(true, x, y, i, j); }

    bool any() const { return minX <= maxX; }

private:
    void add(const CDoublePoint& p)
    {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    void arc(bool ccw, double x, double y, double i, double j)
    {
        const double cx = at.x + i, cy = at.y + j, r = std::hypot(i, j);
        const double a0 = std::atan2(-j, -i);
        double sweep = std::atan2(y - cy, x - cx) - a0;
        if (x == at.x && y == at.y)
            sweep = ccw ? kTwoPi : -kTwoPi;
        else if (ccw)
            sweep = sweep <= 0 ? sweep + kTwoPi : sweep;
        else
            sweep = sweep >= 0 ? sweep - kTwoPi : sweep;
        const int steps = 20000;
        for (int k = 0; k <= steps; ++k) {
            const double a = a0 + sweep * k / steps;
            add(CDoublePoint(cx + r * std::cos(a), cy + r * std::sin(a)));
        }
        add(at);
        add(CDoublePoint(x, y));
        at = CDoublePoint(x, y);
    }

    CDoublePoint at;
};

inline CFontTecken glyphOf(std::initializer_list<CFontLines> strokes, double width = 10.0)
{
    CFontTecken g(65, width);
    for (const CFontLines& s : strokes)
        g.strokes.push_back(s);
    g.empty = 0;
    return g;
}

} // namespace texttest
