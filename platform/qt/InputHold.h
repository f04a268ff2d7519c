#pragma once

namespace platform {

// The user's input while a store write waits for another program's lock.
// The windows repaint meanwhile, but the keys typed and the clicks made are
// neither handled inside the wait (they would start other writes there) nor
// left for the box the wait may end in (a key typed into a field would answer
// it): they are kept, in order, and handed on to where they were aimed once
// the action that waited has returned and every window it opened (its box) is
// closed; input for a window closed meanwhile is dropped. A key that is a
// shortcut of its window is handed on as that shortcut. A window opened after
// the wait began gets its own input as ever.

// The wait pump (StoreLock::SetWaitPump): repaints and keeps the user's input.
void pumpKeepingInput();

// Before a box or dialog shows: input that is on its way from the window
// system since a wait joins what the wait kept, so that only what is typed
// once the box shows can answer it.
void keepInputOnItsWay();

} // namespace platform
