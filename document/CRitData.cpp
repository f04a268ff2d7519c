/*
 * Holds one RIT element and derives its missing geometry. Serialize keeps only the type and seven
 * coordinates, and Complete rebuilds the angles, the radius and the end points from them.
 */
#include "document/CRitData.h"

#include <cmath>

#include "model/PlaneGeometry.h"

namespace {

double Distance(double x1, double y1, double x2, double y2)
{
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

void CRitData::Serialize(platform::Archive& ar)
{
    if (ar.isStoring()) {
        ar << type << startX << startY << endX << endY << centreX << centreY << sweep;
        return;
    }
    ar >> type >> startX >> startY >> endX >> endY >> centreX >> centreY >> sweep;
    // Every stored number is checked for being finite before Complete computes with it.
    ar.requireFinite({startX, startY, endX, endY, centreX, centreY, sweep});
    // An arc is rebuilt from its centre, start, end and the sign of its sweep, and a line from its
    // end points. Other types are left as read.
    Complete(IsArc() ? 2 : 1);
}

void CRitData::Complete(int mode)
{
    if (IsPoint())
        return;
    if (IsLine()) {
        if (mode != 1)
            return;
        const double angle = NormalizeAngle(LineAngle(startX, startY, endX, endY));
        startAngle = angle;
        // The end angle points back from the end to the start, half a turn from the start angle.
        endAngle = NormalizeAngle(angle + kPi);
        lengthOrRadius = Distance(startX, startY, endX, endY);
        return;
    }
    if (!IsArc())
        return;
    if (mode == 1) {
        const double radius = lengthOrRadius;
        startAngle = NormalizeAngle(startAngle);
        // The end angle is not normalized: a start of 3π/2 plus a sweep of π gives 5π/2.
        endAngle = startAngle + sweep;
        startX = centreX + radius * std::cos(startAngle);
        startY = centreY + radius * std::sin(startAngle);
        endX = centreX + radius * std::cos(endAngle);
        endY = centreY + radius * std::sin(endAngle);
    } else if (mode == 2) {
        // The end point is put back on the circle through the start, at the start's radius.
        const double radius = Distance(centreX, centreY, startX, startY);
        lengthOrRadius = radius;
        startAngle = NormalizeAngle(LineAngle(centreX, centreY, startX, startY));
        const double endDirection = LineAngle(centreX, centreY, endX, endY);
        sweep = sweep > 0.0 ? SweepPositive(startAngle, endDirection) : SweepNegative(startAngle, endDirection);
        endAngle = startAngle + sweep;
        endX = centreX + radius * std::cos(endAngle);
        endY = centreY + radius * std::sin(endAngle);
    }
}
