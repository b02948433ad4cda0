#pragma once
// SIGINT (Ctrl+C), SIGTERM (a job that timed out) and SIGHUP (the terminal went away) ask a batch
// run to end as its time limit ends it, instead of killing the program with its report cut short
// and its application left running. The handler only notes the signal and wakes a thread of this
// object's, which hands the signal on. A second request ends the program at once, by its signal,
// and takes along the process groups the run would have ended.

#include <signal.h>

#include <array>
#include <chrono>
#include <functional>
#include <thread>

// One request often arrives several times within microseconds: a terminal signals the whole
// foreground group, and timeout, a supervisor or a shell pass it on to the program and its group
// again. Signals that arrive within this time of the first are that request, whatever their
// number; one that comes later is a second request. A double press of Ctrl+C inside it counts once.
inline constexpr std::chrono::seconds secondRequestAfter{1};

class StopSignals {
public:
    // Catches those of the signals that were not ignored when the program started (as nohup
    // ignores SIGHUP). onFirst runs on the object's own thread, once, for the first signal.
    // One object at a time.
    explicit StopSignals(std::function<void(int signal)> onFirst);
    // Gives the signals back the handling they had, and ends the thread.
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The signal of the first request; 0 while none came.
    static int caught();
    // "SIGINT", "SIGTERM" or "SIGHUP".
    static const char* name(int signal);

private:
    void watch();

    std::function<void(int)> onFirst;
    int wakeRead = -1;
    std::array<struct sigaction, 3> previous{};
    std::array<bool, 3> installed{};
    std::thread watcher;
};

// What a shell reports for a program that a signal ended: 128 and the signal's number.
inline int signalExitCode(int signal)
{
    return 128 + signal;
}
