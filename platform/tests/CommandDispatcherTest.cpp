// The idle work of the command route: once after the outermost input, the
// work an input left for its end first, then the idle handlers in route order.
#include "platform/CommandDispatcher.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::CommandDispatcher;
using platform::CommandTarget;

TEST(CommandDispatcher, IdleWorkFollowsTheOutermostInputOnce)
{
    CommandDispatcher d;
    std::string log;
    d.onIdle(CommandTarget::Frame, [&] { log += "[frame]"; });
    d.onIdle(CommandTarget::View, [&] { log += "[view]"; });
    d.onNotify(CommandTarget::View, 7, platform::kNotifyEditChange, [&](int, int, int) {
        log += "n";
        // A fill by the end-of-input work raises a notification: no idle work of its own.
        d.whenIdle([&] { log += "(late)"; });
    });
    d.on(CommandTarget::Document, 1, [&] {
        log += "a";
        d.whenIdle([&] {
            log += "(end)";
            d.notify(7, platform::kNotifyEditChange);
        });
        d.dispatch(2); // a command that runs another
        EXPECT_TRUE(d.busy());
        log += "c";
    });
    d.on(CommandTarget::Document, 2, [&] { log += "b"; });

    EXPECT_TRUE(d.dispatch(1));
    EXPECT_EQ(log, "abc(end)n(late)[view][frame]");
    EXPECT_FALSE(d.busy());

    log.clear();
    d.whenIdle([&] { log += "now"; }); // no input under way
    d.run([&] { log += "input"; });
    EXPECT_EQ(log, "nowinput[view][frame]");

    log.clear();
    d.removeTarget(CommandTarget::View);
    d.run([] {});
    EXPECT_EQ(log, "[frame]");
}

} // namespace
