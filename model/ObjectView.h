#pragma once
// The view as a placed object's drag sees it: the frame's tracking view plus
// the repaint of an area it left.

#include "model/TrackingView.h"
#include "platform/PixelGeometry.h"

namespace model {

class ObjectView : public TrackingView {
public:
    // Marks the client rectangle for repainting (erasing the background first when erase is set).
    virtual void InvalidateRect(const platform::Rect& rect, bool erase) = 0;
};

} // namespace model
