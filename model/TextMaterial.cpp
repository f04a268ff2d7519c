/*
 * Implements the workpiece: a visible solid-filled rectangle, its record after the base record,
 * resizing, switching to a circle, and drawing. Draw answers a measure pass by recording its world
 * and device box, skips every output pass, then fills an ellipse or a window-clipped rectangle
 * before the base draws the selection frame.
 */
#include "model/TextMaterial.h"

#include "model/CMMDisplay.h"
#include "model/PlaneGeometry.h"

#include <algorithm>

TextMaterial::TextMaterial()
{
    kind = KindMaterial;
    visible = 1;
    brush = std::make_unique<platform::Brush>(platform::Brush{platform::BrushStyle::Solid, kFillColour});
    shape = ShapeRectangle;
    frame.keepAspect = 2;
}

void TextMaterial::Serialize(platform::Archive& ar)
{
    TextObject::Serialize(ar);
    ar.io(visible);
    // Older files lack the shape and keep the constructor's rectangle.
    if (ar.isStoring() || ar.version > 1024)
        ar.io(shape);
}

void TextMaterial::SetSize(double w, double h)
{
    W = w;
    H = h;
    UpdateRect();
}

void TextMaterial::SetShape(int32_t newShape)
{
    shape = newShape;
    if (shape == ShapeCircle) {
        // W = 10 gives X = Y = -5 and H = 10: a square from -5 to 5 on both axes.
        X = Y = 0.0 - W / 2.0;
        H = W;
        frame.keepAspect = 6;
    } else {
        frame.keepAspect = 2;
    }
}

void TextMaterial::Draw(platform::DrawSurface* dc)
{
    if (measurePass) {
        measuredExtents = CDoubleRect(X, Y, X + W, Y + H);
        const platform::Rect r = measuredExtents.ToRect();
        platform::Rect d{RoundToInt(theDisplay.ToDeviceX(r.left)), RoundToInt(theDisplay.ToDeviceY(r.top)),
                         RoundToInt(theDisplay.ToDeviceX(r.right)), RoundToInt(theDisplay.ToDeviceY(r.bottom))};
        NormalizeRect(d);
        measuredDeviceExtents = d;
        return;
    }
    // The DXF pass is not in inPass, so it is skipped here explicitly.
    if (inPass() || dxfPass || !dc || !visible || !brush)
        return;
    platform::Rect r{RoundToInt(theDisplay.ToDeviceX(X)), RoundToInt(theDisplay.ToDeviceY(Y)),
                     RoundToInt(theDisplay.ToDeviceX(X + W)), RoundToInt(theDisplay.ToDeviceY(Y + H))};
    NormalizeRect(r);
    if (shape != ShapeRectangle) {
        dc->ellipse(r.left, r.top, r.right, r.bottom);
    } else {
        // Only what the window shows is filled.
        r.left = std::max(r.left, 0);
        r.top = std::max(r.top, 0);
        const auto clientW = static_cast<int32_t>(theDisplay.clientWidth);
        const auto clientH = static_cast<int32_t>(theDisplay.clientHeight);
        // A client size of 0 leaves that side unclipped; with clientW 1200, right 3000 becomes
        // 1200.
        if (clientW > 0)
            r.right = std::min(r.right, clientW);
        if (clientH > 0)
            r.bottom = std::min(r.bottom, clientH);
        dc->fillRect(r, brush->colour);
    }
    TextObject::Draw(dc);
}
