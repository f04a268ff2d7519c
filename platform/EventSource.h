#pragma once
// Where a modal mouse loop (dragging a frame, placing a paste) takes its
// events from. The loop runs inside a mouse-button handler: it captures the
// mouse, asks for events one at a time until it is done, and hands every
// event it does not use itself back for normal handling (painting, the
// position display, other keys).
//
// The program feeds it from the view (mouse grab, nested event loop); tests
// use ScriptedEventSource.

#include <cstdint>

namespace platform {

enum class LoopEventKind {
    MouseMove,       // x, y: the pointer in the view's client pixels
    LeftButtonDown,  // x, y
    LeftButtonUp,    // x, y
    RightButtonDown, // x, y
    RightButtonUp,   // x, y
    Escape,          // the Esc key went down
    Wheel,           // x, y, wheelDelta (one notch is 120; positive away from the user)
    CaptureLost,     // the view lost the mouse grab (another window took it)
    ModalOpened,     // a modal window opened: the press that held the mouse is
                     // over, as if released where it was pressed
    Quit,            // the program is asked to end
    Other,           // anything else (other keys, paint requests, ...)
};

struct LoopEvent {
    LoopEventKind kind = LoopEventKind::Other;
    int32_t x = 0;
    int32_t y = 0;
    int32_t wheelDelta = 0;
    int32_t key = 0; // Other: a key code when the event is a key, else 0
};

class EventSource {
public:
    virtual ~EventSource() = default;

    // The loop starts: every mouse event goes to the view until releaseCapture.
    virtual void captureMouse() = 0;
    virtual void releaseCapture() = 0;
    // Waits for the next event of the thread. Once the capture is lost, a
    // modal window opened or a quit was asked for, the source keeps answering
    // CaptureLost / ModalOpened / Quit (the quit request stays pending for the
    // program's own loop).
    virtual LoopEvent nextEvent() = 0;
    // Normal handling of an event the loop does not consume.
    virtual void dispatch(const LoopEvent& event) = 0;
};

} // namespace platform
