/*
 * Builds a script of loop events through chained calls, plays it back one event per nextEvent, and
 * records captures and dispatched events for tests to check.
 */
#include "platform/ScriptedEventSource.h"

namespace platform {

ScriptedEventSource& ScriptedEventSource::move(int32_t x, int32_t y)
{
    return add(LoopEvent{LoopEventKind::MouseMove, x, y});
}

ScriptedEventSource& ScriptedEventSource::leftUp(int32_t x, int32_t y)
{
    return add(LoopEvent{LoopEventKind::LeftButtonUp, x, y});
}

ScriptedEventSource& ScriptedEventSource::escape()
{
    return add(LoopEvent{LoopEventKind::Escape});
}

ScriptedEventSource& ScriptedEventSource::add(const LoopEvent& event)
{
    script_.push_back(event);
    return *this;
}

void ScriptedEventSource::captureMouse()
{
    captured_ = true;
    // Counts every capture, repeated ones included; releaseCapture leaves the count as it is.
    ++captureCount_;
}

void ScriptedEventSource::releaseCapture()
{
    captured_ = false;
}

LoopEvent ScriptedEventSource::nextEvent()
{
    // Past the script's end each call answers CaptureLost without advancing next_, so consumed()
    // stops at the script's size.
    LoopEvent e{LoopEventKind::CaptureLost};
    if (next_ < script_.size())
        e = script_[next_++];
    if (onNext)
        onNext(e);
    return e;
}

void ScriptedEventSource::dispatch(const LoopEvent& event)
{
    dispatched_.push_back(event);
}

} // namespace platform
