#pragma once
// The console application's event loop, as the batch console runs it: process end notices, file-system
// changes and socket events arrive through this loop.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>

#include "support/patience.h"

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

// An event loop of the console application's kind (the toolkit's default loop class is its GUI
// one), active while the object lives, as the front end's main loop is while it runs.
class RunningEventLoop {
public:
    RunningEventLoop() : loop(wxAppConsole::GetInstance()->GetTraits()->CreateEventLoop()), active(loop.get()) {}

private:
    std::unique_ptr<wxEventLoopBase> loop;
    wxEventLoopActivator active;
};

// Runs the main thread's event loop (the active one, else one of its own) until the condition holds or the time is out; whether it holds.
inline bool pumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = testPatience)
{
    std::unique_ptr<RunningEventLoop> own;
    if (!wxEventLoopBase::GetActive())
        own = std::make_unique<RunningEventLoop>();
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        wxAppConsole::GetInstance()->ProcessPendingEvents();
        loop->DispatchTimeout(10);
    }
    return true;
}

// Waits, handling no events, until another thread or process makes the condition hold or the time is out;
// whether it holds. A condition that costs more than a look (a file read, a process table) is asked
// after a longer pause.
inline bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = testPatience,
                      std::chrono::milliseconds pause = std::chrono::milliseconds(1))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(pause);
    }
    return true;
}
