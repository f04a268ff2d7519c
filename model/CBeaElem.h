#pragma once
// A path element (point, line or arc) of the path-element output of the
// glyph renderer, with its binary form.

#include "model/CDoublePoint.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CBeaObj {
public:
    virtual ~CBeaObj() = default;
};

class CBeaElem : public CBeaObj {
public:
    enum : uint16_t { Point = 1, Line = 2, Arc = 4 };

    // A line element.
    CBeaElem(const CDoublePoint& start, const CDoublePoint& end);
    // An arc element; its end point is moved onto the circle through the start.
    CBeaElem(const CDoublePoint& start, const CDoublePoint& end, const CDoublePoint& centre, bool counterClockwise);

    static void AddArcTo(std::vector<std::unique_ptr<CBeaElem>>& list, const CDoublePoint& start,
                         const CDoublePoint& end, const CDoublePoint& centre, bool counterClockwise);

    // Appends the element's binary form (little-endian): a line 64 bytes, an
    // arc 88, a point 24.
    void Write(std::string& out) const;
    // Always 1: the element is a drawable one.
    int IsElement() const { return 1; }

    uint16_t type = Line;
    uint16_t header[3] = {0, 4, 0};
    CDoublePoint start;
    CDoublePoint end;
    CDoublePoint centre;
    double startAngle = 0.0;
    double endAngle = 0.0;
    double sweep = 0.0;
    double length = 0.0;
    double reserved[2] = {0.0, 0.0};
};

using CBeaElemList = std::vector<std::unique_ptr<CBeaElem>>;
