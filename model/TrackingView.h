#pragma once
// What the selection frame's tracking loops need of the view they run in:
// its events, a drawing surface on its client area, its window rectangle and
// its mouse pointer. The view of the program implements it; tests script it.

#include "platform/DrawSurface.h"
#include "platform/EventSource.h"
#include "platform/PixelGeometry.h"

namespace model {

// Pointer shapes of the frame's parts.
enum class FrameCursor {
    Arrow,
    SizeNS,   // north-south
    SizeWE,   // west-east
    SizeNESW, // north-east to south-west
    SizeNWSE, // north-west to south-east
    SizeAll,
    Rotate,   // the program's own rotation pointer
};

class TrackingView {
public:
    virtual ~TrackingView() = default;

    virtual platform::EventSource& events() = 0;
    // A drawing surface on the client area for the time of one loop; handed
    // back with releaseSurface.
    virtual platform::DrawSurface& acquireSurface() = 0;
    virtual void releaseSurface(platform::DrawSurface& surface) = 0;
    // The view window's rectangle in screen coordinates.
    virtual platform::Rect windowRect() const = 0;
    // The pointer position in client pixels.
    virtual platform::Point cursorPosition() const = 0;
    virtual void setCursor(FrameCursor cursor) = 0;
};

} // namespace model
