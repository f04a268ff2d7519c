#include "model/CFontLines.h"

#include "model/FontTokenReader.h"
#include "model/PlaneGeometry.h"

#include <cmath>

double CFontLines::previousX = 0.0;
double CFontLines::previousY = 0.0;

void CFontLines::Serialize(platform::Archive& ar)
{
    ar.io(type).io(x).io(y).io(cx).io(cy);
    ar.requireFinite({x, y});
    if (type == ArcCW || type == ArcCCW)
        ar.requireFinite({cx, cy});
}

void CFontLines::FitArcCentre(double px, double py, double ex, double ey, double& ccx, double& ccy)
{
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
