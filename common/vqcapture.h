#pragma once
// Runs a helper program whose answer this program waits for, and collects what it writes, within a
// time and an output bound. Safe on any thread: it does not go through the toolkit's process table,
// which belongs to the main thread. The helper leads a process group of its own and roots a tree
// that the tracker follows (vqs/vqsprocesstree.h): past a bound, or when the wait is given up, it is
// ended with everything it started; what a helper that answered left running is left alone, as a
// desktop service it started for us may serve others.

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

struct CaptureBounds {
    std::chrono::milliseconds time;
    size_t output; // bytes
};

enum class CaptureOutcome {
    answered, // exited with status 0
    failed,   // could not be started, or did not exit with status 0
    timedOut,
    tooLong,  // wrote more than the output bound
    stopped,  // the wait was given up
};

// The program is searched in PATH; its arguments are passed as they are, without a shell. `stopped`
// is asked between slices of the wait, each 50 ms at most. output: what it wrote to its standard
// output, the bound at most.
[[nodiscard]] CaptureOutcome runAndCapture(const std::vector<std::string>& argv, std::string& output,
                                           const CaptureBounds& bounds, const std::function<bool()>& stopped = {});
