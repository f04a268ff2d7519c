/*
 * Holds one process-wide beep handler; beep() calls it when set and otherwise stays silent.
 */
#include "platform/Beep.h"

namespace platform {

namespace {
std::function<void()>& handler()
{
    static std::function<void()> h;
    return h;
}
} // namespace

void beep()
{
    if (handler())
        handler()();
}

void setBeepHandler(std::function<void()> h) { handler() = std::move(h); }

} // namespace platform
