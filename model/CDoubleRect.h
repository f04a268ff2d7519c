#pragma once
// A rectangle of doubles; normalised when left <= right and top <= bottom.

#include "platform/PixelGeometry.h"

class CDoubleRect {
public:
    CDoubleRect() = default;
    CDoubleRect(double l, double t, double r, double b) : left(l), top(t), right(r), bottom(b) {}

    // Swaps left/right when right < left, then top/bottom when bottom < top.
    void Normalize();
    // The smallest rectangle holding both (both expected normalised); on a tie
    // the first one's value is taken.
    static CDoubleRect Union(const CDoubleRect& a, const CDoubleRect& b);
    // Each edge truncated toward zero.
    platform::Rect ToRect() const;

    friend bool operator==(const CDoubleRect&, const CDoubleRect&) = default;

    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};
