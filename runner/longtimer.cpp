#include "runner/longtimer.h"

#include <algorithm>

void LongTimer::startOnceFor(std::chrono::milliseconds interval)
{
    expiry = std::chrono::steady_clock::now() + interval;
    armed = true;
    StartOnce(static_cast<int>(std::clamp(interval, std::chrono::milliseconds(1), slice).count()));
}

void LongTimer::Stop()
{
    armed = false;
    wxTimer::Stop();
}

void LongTimer::Notify()
{
    if (!armed)
        return;
    // The steady clock decides: the toolkit's timer follows the wall clock, which may jump.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(expiry - std::chrono::steady_clock::now());
    if (left.count() > 0)
        StartOnce(static_cast<int>(std::min(left, slice).count()));
    else {
        armed = false;
        wxTimer::Notify();
    }
}
