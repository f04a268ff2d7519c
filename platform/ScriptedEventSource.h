#pragma once
// An event source that plays a fixed list of events, for tests of the mouse
// loops. After the last event it answers CaptureLost, so a loop always ends.

#include "platform/EventSource.h"

#include <functional>
#include <vector>

namespace platform {

class ScriptedEventSource : public EventSource {
public:
    ScriptedEventSource() = default;
    explicit ScriptedEventSource(std::vector<LoopEvent> script) : script_(std::move(script)) {}

    // Script building.
    ScriptedEventSource& move(int32_t x, int32_t y);
    ScriptedEventSource& leftUp(int32_t x, int32_t y);
    ScriptedEventSource& escape();
    ScriptedEventSource& add(const LoopEvent& event);

    // Called with each event just before nextEvent returns it (tests look at
    // the screen between steps).
    std::function<void(const LoopEvent&)> onNext;

    void captureMouse() override;
    void releaseCapture() override;
    LoopEvent nextEvent() override;
    void dispatch(const LoopEvent& event) override;

    bool captured() const { return captured_; }
    int captureCount() const { return captureCount_; }
    size_t consumed() const { return next_; }
    const std::vector<LoopEvent>& dispatched() const { return dispatched_; }

private:
    std::vector<LoopEvent> script_;
    size_t next_ = 0;
    bool captured_ = false;
    int captureCount_ = 0;
    std::vector<LoopEvent> dispatched_;
};

} // namespace platform
