/*
 * Orders a rectangle's edges, joins two rectangles into one bound and turns a rectangle into an
 * integer pixel rectangle.
 */
#include "model/CDoubleRect.h"

#include "model/PlaneGeometry.h"

#include <utility>

void CDoubleRect::Normalize()
{
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
}

CDoubleRect CDoubleRect::Union(const CDoubleRect& a, const CDoubleRect& b)
{
    CDoubleRect r;
    // Each edge is picked on its own, so the result can differ from both inputs.
    r.left = b.left < a.left ? b.left : a.left;
    r.top = b.top < a.top ? b.top : a.top;
    r.right = b.right > a.right ? b.right : a.right;
    r.bottom = b.bottom > a.bottom ? b.bottom : a.bottom;
    return r;
}

platform::Rect CDoubleRect::ToRect() const
{
    return platform::Rect{TruncToInt(left), TruncToInt(top), TruncToInt(right), TruncToInt(bottom)};
}
