#pragma once
// One handle of a selection frame: a square (or, for the centre handle, a
// round spot) in device pixels with its region for hit tests.

#include "model/CDoublePoint.h"
#include "platform/Archive.h"
#include "platform/PixelGeometry.h"
#include "platform/Region.h"

#include <array>
#include <optional>

class CDragBox : public platform::Persistent {
public:
    CDragBox() = default;
    CDragBox(const CDragBox& other);
    CDragBox& operator=(const CDragBox& other);

    const char* className() const override { return "CDragBox"; }
    // The four points, each as int32 x, int32 y (32 bytes).
    void Serialize(platform::Archive& ar) override;

    // Puts the handle's square of side `size` about p, turned by a, and
    // replaces its region.
    void Place(const CDoublePoint& p, int32_t size, double a);
    // True when the handle has a region and the point lies in it.
    bool HitTest(platform::Point pt) const;
    // The middle of the four points.
    CDoublePoint Middle() const;
    // Drops the region (it is made again by the next Place).
    void FreeRegion() { region.reset(); }

    // Corners in the order (-, -), (-, +), (+, +), (+, -) about the centre before turning.
    std::array<platform::Point, 4> points{};
    std::optional<platform::Region> region;
    int32_t round = 0;
};
