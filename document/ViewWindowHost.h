#pragma once
// The window around the view, as the view's mouse handling and the
// document's drag and paste loops use it: the events of a modal mouse loop,
// a drawing surface on the client area, repaints and the pointer. The view
// window of the program implements it; tests script it.

#include "model/ObjectView.h"

#include <functional>
#include <span>

class ViewWindowHost : public model::ObjectView {
public:
    // What was invalidated (InvalidateRect) reaches the screen with the one
    // paint that ends the input under way, never a paint of its own before it.
    // Moves the picture on the screen by (dx, dy) pixels and redraws only
    // the strips it uncovers; false when the window cannot, and the caller
    // invalidates the whole view instead.
    // An inverted picture shown over the view that moves as a whole (the
    // outlines of a drag of many texts): BeginOverlay hands a surface to
    // draw it on with the picture's own coordinates, MoveOverlay shows it
    // moved by the offset (false when the offset lies beyond what the
    // overlay holds: nothing is shown then, begin anew), EndOverlay takes it
    // away. A window without one answers null, and the drawing goes into the
    // picture itself.
    virtual platform::DrawSurface* BeginOverlay() { return nullptr; }
    virtual bool MoveOverlay(platform::Point offset)
    {
        (void)offset;
        return false;
    }
    virtual void EndOverlay() {}
    virtual bool ScrollPicture(int dx, int dy)
    {
        (void)dx;
        (void)dy;
        return false;
    }
    // Swaps one colour of the picture drawn for another inside the area, and
    // the inverse of the one for the inverse of the other (where an inverted
    // outline lies over it): the workpiece changes its colour when it is
    // selected, and what lies on it stays as drawn. False when the window
    // keeps no picture; the caller invalidates the area instead.
    virtual bool SwapColour(const platform::Rect& area, platform::ColorRef from, platform::ColorRef to)
    {
        (void)area;
        (void)from;
        (void)to;
        return false;
    }
    // Turns what lies under the texts inside the areas from the look the
    // picture shows into the look it has now, and leaves the texts' pixels
    // as drawn: draw(dc, false) draws the layer under the texts as shown,
    // draw(dc, true) as it is now (the window clips to each area). A pixel
    // of the picture that is the shown layer's becomes the new layer's, and
    // its inverse the new one's inverse (an inverted outline over it). False
    // when the window keeps no picture; the caller invalidates the areas.
    virtual bool ReplaceUnderTexts(std::span<const platform::Rect> areas,
                                   const std::function<void(platform::DrawSurface&, bool)>& draw)
    {
        (void)areas;
        (void)draw;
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
