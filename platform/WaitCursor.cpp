/*
 * Each guard calls the installed show hook when built and the restore hook when destroyed;
 * setWaitCursorHooks replaces both hooks together in one shared function-local static.
 */
#include "platform/WaitCursor.h"

#include <utility>

namespace platform {

namespace {

struct Hooks {
    std::function<void()> show;
    std::function<void()> restore;
};

Hooks& hooks()
{
    static Hooks installed;
    return installed;
}

} // namespace

WaitCursor::WaitCursor()
{
    if (hooks().show)
        hooks().show();
}

WaitCursor::~WaitCursor()
{
    if (hooks().restore)
        hooks().restore();
}

void setWaitCursorHooks(std::function<void()> show, std::function<void()> restore)
{
    hooks() = {std::move(show), std::move(restore)};
}

} // namespace platform
