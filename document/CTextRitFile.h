#pragma once
// The background drawing of the view: RIT drawing elements read from a
// drawing file, drawn shifted by an offset in world units. The elements keep
// the coordinates the file gave; "Set background origin" moves only the offset.

#include "document/CRitFile.h"
#include "platform/DrawSurface.h"

class CTextRitFile : public CRitFile {
public:
    CTextRitFile() = default;

    // Light red, one pixel: lines and arcs through the display mapping,
    // hidden elements and points left out.
    void Draw(platform::DrawSurface& dc) const;

    // Moves the drawing so that its point now lying at the world point
    // (x, y) lands on the world origin.
    void MoveOriginTo(double x, double y)
    {
        m_offsetX -= x;
        m_offsetY -= y;
    }

    double m_offsetX = 0.0;
    double m_offsetY = 0.0;

    static constexpr platform::ColorRef kColour = platform::Rgb(238, 128, 128);
    static constexpr uint32_t kHidden = 0x10;
};
