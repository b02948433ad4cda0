// The limit timer's slices: one event for the whole interval, however long.
#include "runner/longtimer.h"
#include "support/event_loop.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

using namespace std::chrono_literals;

namespace {

class LongTimerTest : public ::testing::Test {
protected:
    LongTimerTest() { owner.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ++fired; }); }

    bool pumpUntil(const std::function<bool()>& done)
    {
        wxEventLoopActivator activate(loop.get());
        return ::pumpUntil(done);
    }

    std::unique_ptr<wxEventLoopBase> loop{wxAppConsole::GetInstance()->GetTraits()->CreateEventLoop()};
    wxEvtHandler owner;
    int fired = 0;
};

} // namespace

TEST_F(LongTimerTest, SlicesGiveOneEventOnceTheWholeIntervalIsOver)
{
    LongTimer timer(&owner, 7, 20ms);
    const auto start = std::chrono::steady_clock::now();
    timer.startOnceFor(150ms);
    EXPECT_EQ(timer.GetInterval(), 20);
    ASSERT_TRUE(pumpUntil([&] { return fired > 0; }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 150ms);
    EXPECT_FALSE(timer.IsRunning());

    // Nothing more comes after the one event.
    wxTimer later;
    bool laterFired = false;
    later.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { laterFired = true; });
    later.StartOnce(100);
    ASSERT_TRUE(pumpUntil([&] { return laterFired; }));
    EXPECT_EQ(fired, 1);
}

TEST_F(LongTimerTest, AStopCancelsTheEventEvenWhenTheSliceExpiredInTheSamePass)
{
    // A stop between slices, and a stop of the last slice.
    for (const std::chrono::milliseconds interval : {60000ms, 50ms}) {
        LongTimer timer(&owner, 7, 50ms);
        // Started first, so that it is due first however long the start of the other takes.
        wxTimer earlier;
        earlier.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { timer.Stop(); });
        earlier.StartOnce(10);
        timer.startOnceFor(interval);
        // Both deadlines pass before the loop looks, so one pass handles them both, the stop first.
        std::this_thread::sleep_for(100ms);
        ASSERT_TRUE(pumpUntil([&] { return !earlier.IsRunning(); }));
        EXPECT_FALSE(timer.IsRunning()) << interval.count();

        wxTimer past;
        bool pastFired = false;
        past.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { pastFired = true; });
        past.StartOnce(100);
        ASSERT_TRUE(pumpUntil([&] { return pastFired; }));
        EXPECT_EQ(fired, 0) << interval.count();
    }
}

TEST_F(LongTimerTest, AnIntervalTooLongForTheToolkitsTimerDoesNotExpireAtOnce)
{
    for (const std::chrono::milliseconds interval : {LongTimer::maxSlice + 1ms, 1000000000ms}) {
        LongTimer timer(&owner, 7);
        timer.startOnceFor(interval);
        // Timers fire in the order of their deadlines: one that expired at once would come first.
        wxTimer later;
        bool laterFired = false;
        later.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { laterFired = true; });
        later.StartOnce(200);
        ASSERT_TRUE(pumpUntil([&] { return laterFired; }));
        EXPECT_EQ(fired, 0) << interval.count();
        EXPECT_TRUE(timer.IsRunning());
        EXPECT_EQ(timer.GetInterval(), LongTimer::maxSlice.count());
    }
}
