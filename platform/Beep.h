#pragma once
// The short warning sound of a refused action. The program installs the
// sound of its window system; without a handler nothing is heard. Tests may
// install a counter.

#include <functional>

namespace platform {

void beep();
// Replaces the handler (an empty one silences the beep).
void setBeepHandler(std::function<void()> handler);

} // namespace platform
