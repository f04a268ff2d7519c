#pragma once
// Whole-pixel points and rectangles of the drawing surfaces and regions
// (device coordinates: origin at the top left, Y growing downwards).

#include <cstdint>

namespace platform {

struct Point {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// left and top inside, right and bottom outside, as device rectangles are.
struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// True when the two (ordered) rectangles share a pixel.
constexpr bool intersects(const Rect& a, const Rect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// How the inside of a self-crossing polygon is decided.
enum class FillMode {
    Alternate, // inside where an odd number of edges lie to the left
    Winding,   // inside where the edges to the left wind a non-zero number of times
};

} // namespace platform
