#pragma once
// The window around the view, as the view's mouse handling and the
// document's drag and paste loops use it: the events of a modal mouse loop,
// a drawing surface on the client area, repaints and the pointer. The view
// window of the program implements it; tests script it.

#include "model/ObjectView.h"

class ViewWindowHost : public model::ObjectView {
public:
    // Paints what was invalidated, at once.
    virtual void UpdateWindow() = 0;
    // Moves the picture on the screen by (dx, dy) pixels and redraws only
    // the strips it uncovers; false when the window cannot, and the caller
    // invalidates the whole view instead.
    virtual bool ScrollPicture(int dx, int dy)
    {
        (void)dx;
        (void)dy;
        return false;
    }
    // The pointer of the view's cursor kind: 0 the arrow, 1 none (the
    // crosshair stands in for it), 3 the pan pointer.
    virtual void ShowCursorKind(int kind) = 0;
    // The press of a pan or an origin click holds the mouse until the release
    // (apart from the modal loops, which take their events themselves).
    virtual void SetCapture() = 0;
    virtual void ReleaseCapture() = 0;
};
