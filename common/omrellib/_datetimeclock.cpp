/*
 * Supplies the current local time, from a replaceable clock held in one atomic pointer or, when
 * that is null, from the system clock split into local calendar parts.
 */
#include "omrellib/_datetime.h"

#include "omrellib/_floordiv.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>

namespace Omrel::DateTime {

namespace {

GDateTime systemNow()
{
    const long long sinceEpoch = std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count();
    // Floored, so that -1 ms becomes second -1 with 999 ms, never a negative millisecond.
    const auto seconds = static_cast<std::time_t>(floorDiv(sinceEpoch, 1000));
    std::tm local{};
    localtime_r(&seconds, &local);
    // A leap second (second 60 in zones that count them) is held at 59 rather than refused.
    return GDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                     std::min(local.tm_sec, 59), static_cast<int>(floorMod(sinceEpoch, 1000)));
}

std::atomic<GDateTime::Clock> injectedClock{nullptr};

} // namespace

GDateTime GDateTime::now()
{
    // Loaded once, so a concurrent setClock cannot null it between test and call.
    const Clock current = injectedClock.load();
    return current ? current() : systemNow();
}

GDateTime::Clock GDateTime::setClock(Clock replacement) { return injectedClock.exchange(replacement); }

} // namespace Omrel::DateTime
