#pragma once
// The targets the glyph renderer writes into besides the screen. The model
// declares them; the document side implements them (the RIT drawing builder,
// the machining-file binding, the DXF stream).

#include "model/CDoublePoint.h"

#include <cstdint>
#include <string>

// Toolpath stream on a file (the DXF export). None of the calls reports a failure.
class COutputStream {
public:
    virtual ~COutputStream() = default;
    virtual void SetFeeds(double feedXY, double feedZ, double speed) = 0;
    virtual void PenUp(double z) = 0;
    virtual void PenDown(double z) = 0;
    // Sets the current point; writes nothing.
    virtual void MoveTo(double x, double y) = 0;
    // A line from the current point to (x, y), which becomes the current point.
    virtual void LineTo(double x, double y) = 0;
    // Arcs from the current point to (x, y) around current point + (i, j).
    virtual void ArcCW(double x, double y, double i, double j) = 0;
    virtual void ArcCCW(double x, double y, double i, double j) = 0;
    virtual void SetTool(int32_t toolNr) = 0;
};

namespace model {

// The element sink of a RIT drawing: each call adds one drawing element.
class RitTarget {
public:
    virtual ~RitTarget() = default;
    virtual void AddLine(const CDoublePoint& start, const CDoublePoint& end) = 0;
    virtual void AddArc(bool counterClockwise, const CDoublePoint& start, const CDoublePoint& end,
                        const CDoublePoint& centre) = 0;
};

// The open machining file: a character's name, rapid moves, lines and arcs
// from the file's current point.
class BeaTarget {
public:
    virtual ~BeaTarget() = default;
    virtual void WriteBeaText(const std::string& text) = 0;
    virtual void WriteBeaFastTravel(double x, double y, double z) = 0;
    virtual void WriteBeaLine(double x, double y, double z) = 0;
    virtual void WriteBeaArc_XYZ(int clockwise, double x, double y, double z, double centreX, double centreY) = 0;
};

} // namespace model
