/*
 * Draws a full-window cross by inverting pixels; shown records whether one is on the surface, so
 * Move and Erase redraw only where that cancels the old image.
 */
#include "document/CCrossHair.h"

void CCrossHair::draw(platform::DrawSurface& dc) const
{
    platform::RasterOp old = dc.setRasterOp(platform::RasterOp::Not);
    dc.moveTo(0, y);
    dc.lineTo(width, y);
    dc.setRasterOp(old);
    old = dc.setRasterOp(platform::RasterOp::Not);
    dc.moveTo(x, 0);
    dc.lineTo(x, height);
    dc.setRasterOp(old);
}

void CCrossHair::Move(platform::DrawSurface& dc, platform::Point point)
{
    if (shown)
        draw(dc);
    x = point.x;
    y = point.y;
    draw(dc);
    shown = true;
}

void CCrossHair::Erase(platform::DrawSurface& dc)
{
    if (!shown)
        return;
    draw(dc);
    shown = false;
}
