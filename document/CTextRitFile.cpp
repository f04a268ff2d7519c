/*
 * Draws the background drawing's lines and arcs with one light red pen, each point shifted by the
 * offset, then gives the caller back its own pen.
 */
#include "document/CTextRitFile.h"

#include "model/CMMDisplay.h"

void CTextRitFile::Draw(platform::DrawSurface& dc) const
{
    // The old pen is kept so that it can be restored when drawing ends.
    const platform::Pen old = dc.selectPen(platform::Pen{platform::PenStyle::Solid, 1, kColour});
    const double ox = m_offsetX, oy = m_offsetY;
    for (size_t i = 0; i < GetCount(); ++i) {
        const CRitData& e = GetAt(i);
        // Hidden entries are skipped, and an entry that is neither a line nor an arc draws
        // nothing.
        if (e.type & kHidden)
            continue;
        if (e.type & CRitData::kLine) {
            theDisplay.DrawLine(dc, e.startX + ox, e.startY + oy, e.endX + ox, e.endY + oy);
        } else if (e.type & CRitData::kArc) {
            // Always counter-clockwise: a clockwise arc is the same curve run
            // from its end point.
            if (e.sweep >= 0)
                theDisplay.DrawArc(dc, e.startX + ox, e.startY + oy, e.centreX + ox, e.centreY + oy, e.startAngle,
                                   e.startAngle + e.sweep);
            else
                theDisplay.DrawArc(dc, e.endX + ox, e.endY + oy, e.centreX + ox, e.centreY + oy, e.endAngle,
                                   e.endAngle - e.sweep);
        }
    }
    dc.selectPen(old);
}
