/*
 * Converts dates and times to a day count plus milliseconds within the day, and back. Encoding
 * checks the parts before storing anything; decoding peels the day count into ever smaller
 * calendar units. Month and year moves go through a running month index, while spans and weekdays
 * use the day count directly. The arithmetic runs on years numbered with a year 0, so that the
 * leap rule stays regular before year 1.
 */
#include "omrellib/_datetime.h"

#include "omrellib/_assert.h"
#include "omrellib/_floordiv.h"

#include <algorithm>

namespace Omrel::DateTime {

namespace {

constexpr int daysPer400Years = 146097;
constexpr int daysPer100Years = 36524;
constexpr int daysPer4Years = 1461;

// Year numbers as the calendar counts them, without a year 0, against astronomical ones, with it.
long long astronomical(long long year) { return year <= 0 ? year + 1 : year; }
long long calendar(long long astronomicalYear) { return astronomicalYear <= 0 ? astronomicalYear - 1 : astronomicalYear; }

bool isLeapAstronomical(long long a) { return a % 4 == 0 && (a % 100 != 0 || a % 400 == 0); }

long long dayNumberOf(int year, int month, int day)
{
    const long long a = astronomical(year);
    const long long b = a - 1;
    // Counts the days of the b years before this one. Floored division keeps the leap days right
    // before year 1: 1 January of year -1 has a = 0 and b = -1, giving -365 - 1 + 1 - 1 = -366, a
    // leap year's length before day 0.
    return 365 * b + floorDiv(b, 4) - floorDiv(b, 100) + floorDiv(b, 400) +
           monthDayTable[isLeapAstronomical(a)][month - 1] + day - 1;
}

} // namespace

GDateTime::GDateTime(int year, int month, int day) { encodeDate(year, month, day); }

GDateTime::GDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond)
{
    encodeDate(year, month, day);
    encodeTime(hour, minute, second, millisecond);
}

GDateTime::GDateTime(int hour, int minute, int second, int millisecond)
{
    encodeTime(hour, minute, second, millisecond);
}

bool GDateTime::isLeapYear(int year) { return isLeapAstronomical(astronomical(year)); }

int GDateTime::monthDays(int year, int month)
{
    DBG_ASSERT(month >= 1 && month <= 12);
    return dayTable[isLeapYear(year)][month - 1];
}

bool GDateTime::isValidDate(int year, int month, int day)
{
    // The month is tested before monthDays uses it as an index, so the order of the tests matters.
    return year != 0 && year >= minYear && year <= maxYear && month >= 1 && month <= 12 && day >= 1 &&
           day <= monthDays(year, month);
}

bool GDateTime::doEncodeDate(int year, int month, int day)
{
    if (!isValidDate(year, month, day))
        return false;
    dayNumber = static_cast<int>(dayNumberOf(year, month, day));
    return true;
}

bool GDateTime::doEncodeTime(int hour, int minute, int second, int millisecond)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999)
        return false;
    msOfDay = ((hour * 60 + minute) * 60 + second) * 1000 + millisecond;
    return true;
}

void GDateTime::encodeDate(int year, int month, int day)
{
    if (!doEncodeDate(year, month, day))
        throw GDateTimeException(L"GDateTime: Invalid Date to encode");
}

void GDateTime::encodeTime(int hour, int minute, int second, int millisecond)
{
    if (!doEncodeTime(hour, minute, second, millisecond))
        throw GDateTimeException(L"GDateTime: Invalid Time to encode");
}

void GDateTime::decodeDate(int& year, int& month, int& day) const
{
    // Whole 400-year cycles first, then centuries, four-year groups and years within the cycle;
    // the last century of a cycle and the last year of a group each have one day more.
    const long long cycles = floorDiv(dayNumber, daysPer400Years);
    // Flooring leaves 0 to 146096 even for negative days: day -1 gives cycle -1 and rest 146096,
    // which ends as 31 December of year -1.
    long long rest = dayNumber - cycles * daysPer400Years;
    // Without the cap, day 146096 would give century 4; capped, it goes through 3 centuries, 24
    // groups and 3 years to rest 365, 31 December of year 400.
    const long long centuries = std::min<long long>(rest / daysPer100Years, 3);
    rest -= centuries * daysPer100Years;
    const long long groups = rest / daysPer4Years;
    rest -= groups * daysPer4Years;
    const long long years = std::min<long long>(rest / 365, 3);
    rest -= years * 365;

    const long long a = cycles * 400 + centuries * 100 + groups * 4 + years + 1;
    const int(&before)[13] = monthDayTable[isLeapAstronomical(a)];
    int m = 1;
    // before[m] is the first day of month m + 1 counted from 0, so a rest of 59 becomes 1 March in
    // a common year and 29 February in a leap year.
    while (m < 12 && rest >= before[m])
        ++m;
    year = static_cast<int>(calendar(a));
    month = m;
    day = static_cast<int>(rest - before[m - 1] + 1);
}

void GDateTime::decodeTime(int& hour, int& minute, int& second, int& millisecond) const
{
    hour = msOfDay / 3600000;
    minute = (msOfDay / 60000) % 60;
    second = (msOfDay / 1000) % 60;
    millisecond = msOfDay % 1000;
}

int GDateTime::year() const
{
    int y, m, d;
    decodeDate(y, m, d);
    return y;
}

int GDateTime::month() const
{
    int y, m, d;
    decodeDate(y, m, d);
    return m;
}

int GDateTime::day() const
{
    int y, m, d;
    decodeDate(y, m, d);
    return d;
}

int GDateTime::currentMonthDays() const
{
    int y, m, d;
    decodeDate(y, m, d);
    return monthDays(y, m);
}

// 700000000 is a multiple of 7, so the weekday is unchanged; day -1 gives 6, Sunday.
int GDateTime::dayOfWeek() const { return static_cast<int>(floorMod(dayNumber + 700000000LL, 7)); }

bool GDateTime::nextDay(int& year, int& month, int& day)
{
    if (!isValidDate(year, month, day))
        return false;
    if (day < monthDays(year, month)) {
        ++day;
        return true;
    }
    day = 1;
    if (month < 12) {
        ++month;
        return true;
    }
    month = 1;
    year = year == -1 ? 1 : year + 1;
    return true;
}

bool GDateTime::prevDay(int& year, int& month, int& day)
{
    if (!isValidDate(year, month, day))
        return false;
    if (day > 1) {
        --day;
        return true;
    }
    if (month > 1) {
        --month;
    } else {
        month = 12;
        year = year == 1 ? -1 : year - 1;
    }
    day = monthDays(year, month);
    return true;
}

bool GDateTime::moveMonths(long long months, bool clipDay)
{
    int y, m, d;
    decodeDate(y, m, d);
    // Months on one continuous line: December of year -1 is index 11, and one month more is 12,
    // January of year 1.
    const long long monthIndex = astronomical(y) * 12 + (m - 1) + months;
    const long long targetYear = calendar(floorDiv(monthIndex, 12));
    // Tested while still long long, before the narrowing below and before any member changes.
    if (targetYear < minYear || targetYear > maxYear)
        return false;
    const int year = static_cast<int>(targetYear);
    const int month = static_cast<int>(floorMod(monthIndex, 12)) + 1;
    const int length = monthDays(year, month);
    if (clipDay)
        d = std::min(d, length);
    // A day past the month's end counts on from its first day into the next month.
    dayNumber = static_cast<int>(dayNumberOf(year, month, 1) + d - 1);
    return true;
}

// incrementMonth(1) turns 31 January 2023 into 3 March; a negative count here rolls over too,
// whereas decrementMonth(1) clips 31 March 2023 to 28 February.
bool GDateTime::incrementMonth(int months) { return moveMonths(months, false); }
// Widened before negating, as the lowest int has no positive counterpart.
bool GDateTime::decrementMonth(int months) { return moveMonths(-static_cast<long long>(months), true); }
bool GDateTime::incrementYear(int years) { return moveMonths(12LL * years, false); }
bool GDateTime::decrementYear(int years) { return moveMonths(-12LL * years, true); }

GDateTime& GDateTime::operator+=(const GTimeDuration& span)
{
    // Unchecked: the sum wraps instead of trapping when a span leaves the calendar.
    long long days = static_cast<long long>(dayNumber) + span.dayCount;
    int ms = msOfDay + span.msOfDay;
    // One carry is enough as long as the span's milliseconds also lie within 0..86399999.
    if (ms >= msPerDay) {
        ms -= msPerDay;
        ++days;
    }
    dayNumber = static_cast<int>(days);
    msOfDay = ms;
    return *this;
}

GTimeDuration GDateTime::operator-(const GDateTime& other) const
{
    // The millisecond difference is negative when other is later in its day, so the raw pair goes
    // through normalised.
    return GTimeDuration::normalised(static_cast<long long>(dayNumber) - other.dayNumber,
                                     static_cast<long long>(msOfDay) - other.msOfDay);
}

} // namespace Omrel::DateTime
