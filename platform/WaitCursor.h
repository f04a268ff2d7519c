#pragma once
// The wait cursor while a long step runs (reading a document, writing the
// machining file, loading a font). The program installs how the cursor is
// shown and taken back; without that nothing shows. Guards nest: each one
// shows the cursor once and takes it back once, on every way out.
//
//   { platform::WaitCursor wait; readTheFile(); }

#include <functional>

namespace platform {

class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// show is called as a guard starts, restore as it ends; empty functions
// show nothing.
void setWaitCursorHooks(std::function<void()> show, std::function<void()> restore);

} // namespace platform
