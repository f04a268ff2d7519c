#pragma once

#include <functional>

class QWidget;

namespace platform {

// The keyboard stays where the user works. When a modal window of the
// program closes (a message box, a file or print dialog, a dialog, the
// wizard), the window below it becomes active again once the closing has
// been delivered: the modal window still open (the wizard under its message
// box), else the window that owned the closed one, else the work window;
// in the work window the keys go back to the field the user was typing in,
// else to the work area. A Windows dialog hands the activation back to its
// owner so; on a display without a window manager nothing but our own code
// does. Installed once on the application.
void returnActivationAfterModalDialogs();

// The program's main window, and the widget in it that takes the keys when
// the window has none of its own (the drawing).
void setWorkWindow(QWidget* window, std::function<QWidget*()> workArea);

// The window a new dialog or message box belongs to: the modal window on top,
// else the active window, else the work window (none of ours may be active
// yet, between two dialogs or before the first click).
QWidget* dialogOwner();

// The keyboard handed back after a modal window that just closed, now
// rather than at the next turn of the event loop: input kept meanwhile goes
// where the keyboard is then.
void handKeyboardBackNow();

// Activates the work window with the keyboard in its work area, or the modal
// window on top when one is open; at start, once the window is shown.
void giveKeyboardToWork();

} // namespace platform
