#pragma once
// One element of a RIT drawing: a point, a line or an arc. Stored in the
// document file as the elements of the background drawing.

#include <cstdint>

#include "platform/Archive.h"

class CRitData : public platform::Persistent {
public:
    // Bits of the type word.
    static constexpr uint32_t kPoint = 1;
    static constexpr uint32_t kLine = 2;
    static constexpr uint32_t kArc = 4;
    static constexpr uint32_t kAdded = 8; // carried by every element an adder makes

    CRitData() = default;
    ~CRitData() override = default;

    const char* className() const override { return "CRitData"; }
    // Stores or loads the 60-byte record (type and the seven doubles start x,
    // start y, end x, end y, centre x, centre y, sweep); a loaded element is
    // completed from them.
    void Serialize(platform::Archive& ar) override;

    // Completes the geometry of the element. Mode 1: a line gets its angles
    // and length from its end points; an arc gets its end angle and both end
    // points from centre, radius, start angle and sweep. Mode 2: an arc gets
    // radius, angles, sweep and its end point from centre, start point, end
    // point and the sign of the sweep held so far. A point is never changed.
    void Complete(int mode);

    bool IsPoint() const { return (type & kPoint) != 0; }
    bool IsLine() const { return !IsPoint() && (type & kLine) != 0; }
    bool IsArc() const { return !IsPoint() && !IsLine() && (type & kArc) != 0; }

    uint32_t type = 0;
    uint16_t attribute = 0;
    uint16_t numberedMark = 0; // 1 for number 0, else 2
    uint16_t number = 0;
    double startX = 0.0;
    double startY = 0.0;
    double endX = 0.0;
    double endY = 0.0;
    double centreX = 0.0;
    double centreY = 0.0;
    double startAngle = 0.0; // radians, counter-clockwise from the x axis
    double endAngle = 0.0;
    double sweep = 0.0;          // signed, positive counter-clockwise
    double lengthOrRadius = 0.0; // a line's length, an arc's radius
};
