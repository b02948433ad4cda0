#include "vqs/vqsdate.h"

#include <cmath>

namespace Omrel::VQS {

using DateTime::GDateTime;

namespace {

long long unitMs(VqsDateImp::Part part)
{
    switch (part) {
    case VqsDateImp::seconds: return 1000;
    case VqsDateImp::minutes: return 60000;
    case VqsDateImp::hours: return 3600000;
    case VqsDateImp::date: return DateTime::msPerDay;
    default: return 1;
    }
}

} // namespace

// The part moves by the difference between the value and its current value, so values out of the
// part's range roll over into the neighbouring units (hour 25 is one o'clock of the next day).
// The value is truncated before the difference is taken: setHours(2.9) is two o'clock from any hour.
// A value that is not a number, or a move beyond the calendar, changes nothing.
VqsValue VqsDateImp::movePart(Part part, bool utc, double value)
{
    const double difference = std::trunc(value) - readPart(part, utc);
    if (part == month || part == fullYear) {
        // Months and years are moved on the calendar that the setter speaks of: a local setter on
        // the local date, so that near a month's end the UTC date's month does not decide the day.
        GDateTime moved = utc ? dateTime : toLocal(dateTime);
        int count = 0;
        if (truncatedToInt(difference, count) && (part == month ? moved.incrementMonth(count) : moved.incrementYear(count)))
            dateTime = utc ? moved : toUtc(moved);
    } else {
        // Within the calendar every difference that matters times its unit fits 64 bits.
        const double unit = static_cast<double>(unitMs(part));
        GDateTime moved;
        if (std::fabs(difference) * unit < 1e18 &&
            dateFromTimeValue(dateTimeValue(dateTime) + static_cast<long long>(difference) * unitMs(part), moved))
            dateTime = moved;
    }
    return VqsValue(getDateNumericMS());
}

} // namespace Omrel::VQS
