#pragma once
// SIGINT (Ctrl+C), SIGTERM (a job that timed out) and SIGHUP (the terminal went away) ask a batch
// run to end as its time limit ends it, instead of killing the program with its report cut short
// and its application left running. The handler only notes the signal and wakes a thread of this
// object's, which hands the signal on. A second signal ends the program at once, by that signal,
// and takes along the process groups the run would have ended.

#include <signal.h>

#include <array>
#include <functional>
#include <thread>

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

    // The first signal caught; 0 while none was.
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
