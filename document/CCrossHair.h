#pragma once
// The full-window cross that stands in for the pointer while an origin click
// is pending. It is drawn inverted, so drawing it twice at one place removes it.

#include "platform/DrawSurface.h"
#include "platform/PixelGeometry.h"

#include <cstdint>

class CCrossHair {
public:
    // Erases the cross where it is shown and draws it through the point.
    void Move(platform::DrawSurface& dc, platform::Point point);
    // Removes the cross when it is shown.
    void Erase(platform::DrawSurface& dc);

    bool shown = false;
    int32_t x = 0;
    int32_t y = 0;
    // The client size (set on every resize).
    int32_t width = 0;
    int32_t height = 0;

private:
    void draw(platform::DrawSurface& dc) const;
};
