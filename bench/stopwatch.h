#pragma once
// The benchmarks' stopwatch for work timed once, outside the benchmark library's loop.
#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace bench {

inline double millisecondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Best, median and worst of a set of timings.
struct Spread {
    double best, median, worst;
};

inline Spread spreadOf(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return {times.front(), times[times.size() / 2], times.back()};
}

} // namespace bench
