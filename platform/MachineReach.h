#pragma once
// The numbers an output may hold for a place on a machine: every writer of
// coordinates (machining file, NC program, DXF, RIT drawing, printout) holds
// its numbers to these bounds and refuses the whole file otherwise, so that no
// file tells a machine to go where none can.
//
// Coordinates are in the document's unit, millimetres or inches. The numeric
// entry takes at most 99999.9999 for a place or a size, and a text placed
// there, scaled and turned reaches a few times that; a million units (a
// kilometre, or 25 km in inches) is beyond any machine in either unit and far
// above anything the entry can make. An arc needs a radius a control can
// take: below a ten-thousandth of a unit it is a point, and controls refuse
// it as an arc of radius zero.

#include <cerrno>
#include <cmath>

namespace platform {

inline constexpr double kMachineReach = 1.0e6;
inline constexpr double kSmallestArcRadius = 1.0e-4;

// The error number an output reports for a number it refused.
inline constexpr int kOutOfReachError = EDOM;

// A finite number within the reach (NaN is not).
inline bool withinReach(double value) { return std::fabs(value) <= kMachineReach; }

template <class... More>
bool withinReach(double value, More... more)
{
    return withinReach(value) && withinReach(more...);
}

// For a writer that refuses its whole output on the first number out of
// reach: marks the output refused when one of these is out of reach; false
// from then on, so that nothing more is written.
template <class... Values>
bool stillWithinReach(bool& outOfReach, Values... values)
{
    if (!withinReach(values...))
        outOfReach = true;
    return !outOfReach;
}

// An arc's radius is one a control takes: finite and not a point (its points are held to the
// reach on their own).
inline bool arcRadiusTaken(double radius)
{
    return radius >= kSmallestArcRadius && std::isfinite(radius);
}

} // namespace platform
