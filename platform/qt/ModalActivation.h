#pragma once

namespace platform {

// When a modal dialog closes and no window of the program is active any
// more (a display without a window manager leaves the keyboard nowhere),
// the window that owned the dialog becomes active again, as a Windows
// dialog hands the activation back to its owner when it ends. Installed
// once on the application.
void returnActivationAfterModalDialogs();

} // namespace platform
