#pragma once
// A one-shot timer for intervals longer than the toolkit's console timer holds: its scheduler
// counts microseconds in an int, so an interval past about 35 minutes expires at once. This one
// runs in slices the toolkit can hold and sends its owner the timer event once, when the whole
// interval is over.

#include <wx/timer.h>

#include <chrono>
#include <limits>

class LongTimer : public wxTimer {
public:
    // The longest slice whose microseconds still fit in an int.
    static constexpr std::chrono::milliseconds maxSlice{std::numeric_limits<int>::max() / 1000};

    LongTimer(wxEvtHandler* owner, int id, std::chrono::milliseconds longestSlice = maxSlice)
        : wxTimer(owner, id), slice(longestSlice)
    {
    }

    void startOnceFor(std::chrono::milliseconds interval);
    // When the interval of the last start ends.
    std::chrono::steady_clock::time_point deadline() const { return expiry; }

    // The toolkit notifies every timer that expired in one pass, even one that an earlier
    // handler of the same pass stopped; the flag keeps such a stop final.
    void Stop() override;
    void Notify() override;

private:
    bool armed = false;
    std::chrono::milliseconds slice;
    std::chrono::steady_clock::time_point expiry;
};
