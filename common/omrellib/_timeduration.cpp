/*
 * Builds and scales time spans. Every factory and the constructor end in normalised, which carries
 * surplus or negative milliseconds into the day count and so keeps msOfDay within one day. Scaling
 * goes the other way first: it flattens the span with totalMilliseconds, multiplies or divides
 * that number, and passes it back through milliseconds to be split again.
 */
#include "omrellib/_timeduration.h"

#include "omrellib/_assert.h"
#include "omrellib/_floordiv.h"

#include <cstdint>

namespace Omrel::DateTime {

namespace {

constexpr long long msPerHour = 3600000;
constexpr long long msPerMinute = 60000;
constexpr long long msPerSecond = 1000;

// Whole days of a count of some unit, and the rest in milliseconds, so that no sum overflows.
struct DaysAndMs {
    long long days;
    long long ms;
};

// The unit must divide a day evenly. For -1 hour, perDay is 24, so the result is day -1 and 23
// hours, that is 82800000 ms; the ms part is never negative.
DaysAndMs split(long long count, long long unitMs)
{
    const long long perDay = msPerDay / unitMs;
    return {floorDiv(count, perDay), floorMod(count, perDay) * unitMs};
}

GTimeDuration fromUnits(long long count, long long unitMs)
{
    const DaysAndMs parts = split(count, unitMs);
    return GTimeDuration::normalised(parts.days, parts.ms);
}

// Truncates toward zero like a cast; the scaled span is not checked for range.
long long truncated(double value) { return static_cast<long long>(value); }

} // namespace

GTimeDuration GTimeDuration::normalised(long long days, long long milliseconds)
{
    GTimeDuration span;
    // Out-of-range day counts wrap rather than trap: span arithmetic is documented as unchecked.
    span.dayCount = static_cast<int>(days + floorDiv(milliseconds, msPerDay));
    span.msOfDay = static_cast<int>(floorMod(milliseconds, msPerDay));
    return span;
}

GTimeDuration::GTimeDuration(int days, int hours, int minutes, int seconds, int milliseconds)
{
    // Each part is cut into days first, so the four remainders add up to less than four days. For
    // 25 hours and -1 millisecond the parts are 1 day + 3600000 and -1 day + 86399999; the sum, 0
    // days + 89999999, normalises to 1 day and 3599999.
    const DaysAndMs parts[] = {split(hours, msPerHour), split(minutes, msPerMinute), split(seconds, msPerSecond),
                               split(milliseconds, 1)};
    long long dayTotal = days;
    long long msTotal = 0;
    for (const DaysAndMs& part : parts) {
        dayTotal += part.days;
        msTotal += part.ms;
    }
    *this = normalised(dayTotal, msTotal);
}

GTimeDuration GTimeDuration::duration(int days, int hours, int minutes, int seconds, int milliseconds)
{
    return GTimeDuration(days, hours, minutes, seconds, milliseconds);
}

GTimeDuration GTimeDuration::duration(int hours, int minutes, int seconds)
{
    return GTimeDuration(0, hours, minutes, seconds, 0);
}

// The product is formed in 64 bits, so a large count wraps only when normalised narrows it to int.
GTimeDuration GTimeDuration::weeks(int count) { return normalised(7LL * count, 0); }
GTimeDuration GTimeDuration::days(int count) { return normalised(count, 0); }

GTimeDuration GTimeDuration::hours(long long count) { return fromUnits(count, msPerHour); }
GTimeDuration GTimeDuration::minutes(long long count) { return fromUnits(count, msPerMinute); }
GTimeDuration GTimeDuration::seconds(long long count) { return fromUnits(count, msPerSecond); }
GTimeDuration GTimeDuration::milliseconds(long long count) { return fromUnits(count, 1); }

GTimeDuration GTimeDuration::tropicalYears(int count)
{
    const double years = count * TROPICAL_YEAR;
    long long days = truncated(years);
    long long ms = truncated((years - static_cast<double>(days)) * msPerDay);
    // Both casts truncate toward zero, so a negative count leaves a negative remainder, which
    // borrows a day here. One year back gives -365 days and -20925974 ms, which become -366 days
    // and 65474026 ms.
    if (ms < 0) {
        --days;
        ms += msPerDay;
    }
    return normalised(days, ms);
}

// The cast comes before the product because 25 days in milliseconds already exceed a 32-bit int.
long long GTimeDuration::totalMilliseconds() const { return static_cast<long long>(dayCount) * msPerDay + msOfDay; }

GTimeDuration GTimeDuration::operator*(int factor) const
{
    // Wraps instead of trapping on overflow, which is left unchecked.
    const auto product = static_cast<uint64_t>(totalMilliseconds()) * static_cast<uint64_t>(static_cast<long long>(factor));
    return milliseconds(static_cast<long long>(product));
}

GTimeDuration GTimeDuration::operator*(double factor) const
{
    // A double holds whole numbers exactly only up to 2^53, so spans beyond about 104 million days
    // lose single milliseconds here, even with a factor of 1.
    return milliseconds(truncated(static_cast<double>(totalMilliseconds()) * factor));
}

GTimeDuration GTimeDuration::operator/(int divisor) const
{
    DBG_ASSERT(divisor != 0);
    // Integer division also truncates toward zero: -3 ms / 2 is -1 ms, stored as day -1 and
    // 86399999.
    return milliseconds(totalMilliseconds() / divisor);
}

GTimeDuration GTimeDuration::operator/(double divisor) const
{
    DBG_ASSERT(divisor != 0);
    return milliseconds(truncated(static_cast<double>(totalMilliseconds()) / divisor));
}

GTimeDuration& GTimeDuration::operator*=(int factor) { return *this = *this * factor; }
GTimeDuration& GTimeDuration::operator*=(double factor) { return *this = *this * factor; }
GTimeDuration& GTimeDuration::operator/=(int divisor) { return *this = *this / divisor; }
GTimeDuration& GTimeDuration::operator/=(double divisor) { return *this = *this / divisor; }

} // namespace Omrel::DateTime
