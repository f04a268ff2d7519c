#pragma once
// A point of two doubles (world units or device pixels, as its owner says).

#include "platform/Archive.h"

class CDoublePoint : public platform::Persistent {
public:
    CDoublePoint() = default;
    CDoublePoint(double px, double py) : x(px), y(py) {}
    CDoublePoint(const CDoublePoint&) = default;
    CDoublePoint& operator=(const CDoublePoint&) = default;

    const char* className() const override { return "CDoublePoint"; }
    // x, then y, each a little-endian double (written by the owner, no class tag).
    void Serialize(platform::Archive& ar) override;

    friend bool operator==(const CDoublePoint& a, const CDoublePoint& b) { return a.x == b.x && a.y == b.y; }

    double x = 0;
    double y = 0;
};
