#pragma once
// One stroke of a glyph: a pen-up move, a line or a circular arc to its end
// point, in font units (Y up). An arc starts at the end point of the stroke
// before it; its radius is the distance from its centre to its end point.

#include "platform/Archive.h"

#include <cstddef>
#include <cstdint>

class FontTokenReader;

class CFontLines : public platform::Persistent {
public:
    enum : int32_t { Move = 0, Line = 1, ArcCW = 2, ArcCCW = 3, Failed = -999 };

    CFontLines() = default;
    CFontLines(int32_t t, double px, double py, double pcx = 0.0, double pcy = 0.0)
        : type(t), x(px), y(py), cx(pcx), cy(pcy)
    {
    }

    const char* className() const override { return "CFontLines"; }
    // type (int32), x, y, cx, cy (doubles): 36 bytes, all five for every type.
    static constexpr size_t kRecordSize = 36;
    void Serialize(platform::Archive& ar) override;

    // Reads the stroke from a stroke font file; arcs get their centre fitted
    // against the previous point. False (type Failed) on an unknown type or a
    // missing or non-numeric value.
    bool Read(FontTokenReader& in);

    // The end point of the last stroke read from any font file ((0, 0) at
    // start); arcs are fitted against it. Loads must therefore not overlap.
    static double previousX;
    static double previousY;

    // The centre of the arc from (px, py) to (ex, ey) nearest the given one
    // with both points at the same distance from it.
    static void FitArcCentre(double px, double py, double ex, double ey, double& ccx, double& ccy);

    bool IsArc() const;
    // An arc from (px, py) without a circle: start, end and centre on one
    // point. Every output would make a circle of radius 0 of it.
    bool IsDegenerateArcFrom(double px, double py) const;

    int32_t type = 0;
    double x = 0.0;
    double y = 0.0;
    double cx = 0.0;
    double cy = 0.0;
};
