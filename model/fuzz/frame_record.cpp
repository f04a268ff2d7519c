// Loads a display record and a selection-frame record from arbitrary bytes (as
// a document file would hand them over), then hit-tests and draws the frame.
// Nothing may hang, crash or read out of range, whatever the values.

#include "model/CMMDisplay.h"
#include "model/CRotateBox.h"
#include "model/PlaneGeometry.h"
#include "platform/Archive.h"
#include "platform/RasterSurface.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    theDisplay = CMMDisplay();
    theDisplay.SetClientSize(64, 48);
    platform::Archive ar = platform::Archive::forLoading(std::vector<uint8_t>(data, data + size));
    try {
        if (size > 0 && (data[0] & 1)) {
            CMMDisplay d;
            d.Serialize(ar);
            theDisplay = d;
            theDisplay.gridX = theDisplay.gridY = 5;
            theDisplay.RecalcFromClient();
        }
        CRotateBox frame;
        frame.Serialize(ar);
        platform::RasterSurface surface(64, 48);
        for (int32_t mode : {0, 1}) {
            frame.mode = mode;
            for (int32_t y = -2; y < 50; y += 7)
                for (int32_t x = -2; x < 66; x += 7)
                    (void)frame.HitTest(platform::Point{x, y});
            frame.Draw(surface);
        }
        frame.ShowFeedback(surface, platform::Point{10, 10}, 1);
        frame.EraseFeedback(surface, 1);
        frame.RotateBy(0.3, 1);
        frame.ApplyConstraints(7);
        theDisplay.DrawAxes(surface);
        theDisplay.DrawGrid(surface);
        theDisplay.DrawLine(surface, -1e9, 3, 1e9, 4);
        // Stored angles are brought into one turn first, as the display's own callers do.
        theDisplay.DrawArc(surface, frame.centreX + 10, frame.centreY, frame.centreX, frame.centreY,
                           NormalizeAngle(frame.angle), NormalizeAngle(frame.endAngle));
    } catch (const platform::ArchiveError&) {
    }
    theDisplay = CMMDisplay();
    return 0;
}
