/*
 * A tracking view for tests: the frame's loops read events from a scripted source and draw on a
 * raster or, with record set, a recording surface, while the view counts each surface acquired and
 * released and logs every cursor asked for.
 */
#pragma once
// A view for the frame's tracking loops in tests: scripted events, a raster
// or recording surface, a fixed window rectangle and pointer.

#include "model/TrackingView.h"
#include "platform/RasterSurface.h"
#include "platform/RecordingSurface.h"
#include "platform/ScriptedEventSource.h"

#include <vector>

class FrameTestView : public model::TrackingView {
public:
    // The raster starts white (0xFFFFFF), and the window rectangle spans the whole surface from
    // (0, 0).
    FrameTestView(int32_t width, int32_t height) : raster(width, height, 0xFFFFFF), window{0, 0, width, height} {}

    platform::EventSource& events() override { return source; }
    platform::DrawSurface& acquireSurface() override
    {
        ++acquired;
        if (record)
            return recording;
        return raster;
    }
    void releaseSurface(platform::DrawSurface&) override { ++released; }
    platform::Rect windowRect() const override { return window; }
    platform::Point cursorPosition() const override { return cursor; }
    void setCursor(model::FrameCursor c) override { cursors.push_back(c); }

    platform::ScriptedEventSource source;
    platform::RasterSurface raster;
    platform::RecordingSurface recording;
    bool record = false;
    platform::Rect window;
    platform::Point cursor{};
    std::vector<model::FrameCursor> cursors;
    int acquired = 0;
    int released = 0;
};
