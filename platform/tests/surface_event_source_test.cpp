/*
 * Checks that a scripted event source returns its queued events in order and then CaptureLost on
 * every further call, calls onNext once for each event it returns, records what is dispatched and
 * tracks mouse capture.
 */
#include "platform/ScriptedEventSource.h"

#include <gtest/gtest.h>

using platform::LoopEventKind;
using platform::ScriptedEventSource;

TEST(SurfaceEventSource, PlaysItsScriptThenReportsTheCaptureLost)
{
    ScriptedEventSource s;
    s.move(3, 4).leftUp(5, 6).escape();
    int seen = 0;
    s.onNext = [&](const platform::LoopEvent&) { ++seen; };
    s.captureMouse();
    EXPECT_TRUE(s.captured());
    auto e = s.nextEvent();
    EXPECT_EQ(e.kind, LoopEventKind::MouseMove);
    EXPECT_EQ(e.x, 3);
    EXPECT_EQ(e.y, 4);
    EXPECT_EQ(s.nextEvent().kind, LoopEventKind::LeftButtonUp);
    EXPECT_EQ(s.nextEvent().kind, LoopEventKind::Escape);
    EXPECT_EQ(s.nextEvent().kind, LoopEventKind::CaptureLost);
    EXPECT_EQ(s.nextEvent().kind, LoopEventKind::CaptureLost);
    // Three scripted events plus two CaptureLost answers make five calls, and each call fires
    // onNext.
    EXPECT_EQ(seen, 5);
    s.dispatch(e);
    EXPECT_EQ(s.dispatched().size(), 1u);
    s.releaseCapture();
    EXPECT_FALSE(s.captured());
    EXPECT_EQ(s.captureCount(), 1);
}
