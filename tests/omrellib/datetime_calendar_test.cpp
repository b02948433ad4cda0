/*
 * Tests how GDateTime turns dates into day numbers and back, and the arithmetic built on that. A
 * value is a dayNumber, 0 for 1/1/1 and negative before it, plus msOfDay for the time. There is no
 * year 0: year -1 comes directly before year 1, so leap years and month moves need care there.
 * Expected results come from std::chrono, from tables worked out by hand, or from going through
 * encoding and decoding in turn.
 */
#include "omrellib/_datetime.h"

#include "datetime_support.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace Omrel::DateTime;

namespace {

// A plain date that checks nothing, so the tables can also hold invalid ones such as month 13.
struct Ymd {
    int year, month, day;
    bool operator==(const Ymd&) const = default;
};

// Lets a failed comparison print the date instead of its raw bytes.
std::ostream& operator<<(std::ostream& out, const Ymd& d) { return out << d.year << '/' << d.month << '/' << d.day; }

Ymd decoded(const GDateTime& value)
{
    Ymd d{};
    value.decodeDate(d.year, d.month, d.day);
    return d;
}

// Sets the day number directly, bypassing the encoder, so decoding can be tested apart from it.
GDateTime onDay(int dayNumber)
{
    GDateTime value;
    value.dayNumber = dayNumber;
    return value;
}

// Day number of a date by the standard library's civil calendar, which counts the year before 1 as 0.
int referenceDayNumber(int year, unsigned month, unsigned day)
{
    using namespace std::chrono;
    // The standard calendar has a year 0, so negative years move up by one: -1 becomes 0 and -5
    // becomes -4.
    const int astronomical = year < 0 ? year + 1 : year;
    return (sys_days{std::chrono::year{astronomical} / month / day} - sys_days{std::chrono::year{1} / 1 / 1}).count();
}

} // namespace

TEST(GDateTime, EveryDayOfSampledYearsMatchesTheStandardCalendar)
{
    using namespace std::chrono;
    // The sample has leap years on both sides of year 1 (-401, -5, -1, 4, 2000), century years
    // that are not leap (100, 1900, 2100) and ordinary years.
    for (int year : {-401, -400, -5, -2, -1, 1, 2, 4, 99, 100, 400, 1582, 1600, 1900, 1970, 2000, 2024, 2100, 9999}) {
        const int astronomical = year < 0 ? year + 1 : year;
        int daysInYear = 0;
        for (int month = 1; month <= 12; ++month) {
            const auto last = std::chrono::year{astronomical} / std::chrono::month(month) / std::chrono::last;
            ASSERT_EQ(GDateTime::monthDays(year, month), static_cast<int>(static_cast<unsigned>(last.day())))
                << year << '/' << month;
            for (int day = 1; day <= GDateTime::monthDays(year, month); ++day, ++daysInYear) {
                GDateTime value;
                ASSERT_TRUE(value.doEncodeDate(year, month, day)) << year << '/' << month << '/' << day;
                ASSERT_EQ(value.dayNumber, referenceDayNumber(year, month, day)) << year << '/' << month << '/' << day;
                ASSERT_EQ(decoded(value), (Ymd{year, month, day}));
                const weekday reference{sys_days{std::chrono::year{astronomical} / month / day}};
                // The ISO encoding runs from Monday 1 to Sunday 7, while dayOfWeek runs from
                // Monday 0 to Sunday 6.
                ASSERT_EQ(value.dayOfWeek(), static_cast<int>(reference.iso_encoding()) - 1);
            }
            GDateTime value;
            // One day past the end of the month must be refused, not carried into the next month.
            EXPECT_FALSE(value.doEncodeDate(year, month, GDateTime::monthDays(year, month) + 1));
        }
        EXPECT_EQ(daysInYear, GDateTime::isLeapYear(year) ? 366 : 365) << year;
    }
}

TEST(GDateTime, DayNumbersOfTheYearsAroundOne)
{
    // Year -1 is astronomical year 0 and so a leap year: its 366 days put 1 January at -366. Year
    // -2 has 365 days, which gives -731.
    const struct {
        Ymd date;
        int dayNumber;
    } cases[] = {
        {{1, 1, 1}, 0}, {{1, 12, 31}, 364}, {{2, 1, 1}, 365}, {{-1, 12, 31}, -1}, {{-1, 1, 1}, -366}, {{-2, 1, 1}, -731},
    };
    for (const auto& c : cases) {
        const GDateTime value(c.date.year, c.date.month, c.date.day);
        EXPECT_EQ(value.dayNumber, c.dayNumber) << c.date;
        EXPECT_EQ(decoded(onDay(c.dayNumber)), c.date);
    }
}

TEST(GDateTime, LeapYearsCountBeforeOneAsTheAstronomicalYearAfter)
{
    // Years -1, -5 and -401 stand for 0, -4 and -400, which are leap years. Year -101 stands for
    // -100, a century not divisible by 400. The other invalid rows try year 0 and months and days
    // just outside their limits.
    const struct {
        Ymd date;
        bool valid;
    } cases[] = {
        {{-1, 2, 29}, true},   {{-5, 2, 29}, true},   {{-401, 2, 29}, true}, {{-2, 2, 29}, false},
        {{-101, 2, 29}, false}, {{1900, 2, 29}, false}, {{2001, 2, 29}, false}, {{2000, 2, 29}, true},
        {{0, 1, 1}, false},    {{2009, 0, 1}, false},  {{2009, 13, 1}, false}, {{2009, 4, 0}, false},
        {{2009, 4, 31}, false},
    };
    for (const auto& c : cases) {
        // Starting from noon on day 0 makes a partial change visible, in the time as well as in
        // the day.
        GDateTime value(12, 0, 0, 0);
        EXPECT_EQ(value.doEncodeDate(c.date.year, c.date.month, c.date.day), c.valid) << c.date;
        if (!c.valid) {
            EXPECT_EQ(value, GDateTime(12, 0, 0, 0)) << "a failed encode changed the value: " << c.date;
        }
    }
}

TEST(GDateTime, RangeEndsAreTheYearsMinusAMillionAndNineHundredNinetyNineThousand)
{
    GDateTime value;
    EXPECT_TRUE(value.doEncodeDate(minYear, 1, 1));
    const int first = value.dayNumber;
    EXPECT_EQ(decoded(value), (Ymd{minYear, 1, 1}));
    EXPECT_TRUE(value.doEncodeDate(maxYear, 12, 31));
    EXPECT_EQ(decoded(value), (Ymd{maxYear, 12, 31}));
    // Years 1..999999 hold 999999 * 365 days and 249999 - 9999 + 2499 leap days; the million
    // astronomical years -999999..0 hold 365000000 days and 250000 - 10000 + 2500 leap days.
    EXPECT_EQ(value.dayNumber, 999999 * 365 + 242499 - 1);
    // No 1 is subtracted or added here: day -1 is the last day before year 1, so the count of days
    // before day 0 is itself the first number, negated.
    EXPECT_EQ(first, -(365000000 + 242500));
    EXPECT_FALSE(value.doEncodeDate(minYear - 1, 12, 31));
    EXPECT_FALSE(value.doEncodeDate(maxYear + 1, 1, 1));
    // The two refused dates must leave the last valid one in place.
    EXPECT_EQ(decoded(value), (Ymd{maxYear, 12, 31}));
}

TEST(GDateTime, DecodingInvertsEncodingAcrossTheWholeRange)
{
    const int first = GDateTime(minYear, 1, 1).dayNumber;
    const int last = GDateTime(maxYear, 12, 31).dayNumber;
    // The prime step 9973 lands on varying dates, about 73000 of them. The last one lies 2275 days
    // before the end of the range, so the next day used below still exists.
    for (long long n = first; n <= last; n += 9973) {
        const Ymd date = decoded(onDay(static_cast<int>(n)));
        GDateTime again;
        ASSERT_TRUE(again.doEncodeDate(date.year, date.month, date.day)) << n;
        ASSERT_EQ(again.dayNumber, n);
        Ymd next = date;
        // nextDay works on year, month and day alone, so its result is an independent check on
        // decoding day n + 1.
        ASSERT_TRUE(GDateTime::nextDay(next.year, next.month, next.day));
        ASSERT_EQ(decoded(onDay(static_cast<int>(n) + 1)), next) << n;
    }
}

TEST(GDateTime, StepsByOneDayAcrossMonthsYearsAndTheMissingYearZero)
{
    const struct {
        Ymd from, to;
    } steps[] = {
        {{2009, 5, 31}, {2009, 6, 1}}, {{2008, 2, 28}, {2008, 2, 29}}, {{2009, 2, 28}, {2009, 3, 1}},
        {{2009, 12, 31}, {2010, 1, 1}}, {{-1, 12, 31}, {1, 1, 1}},     {{-5, 2, 28}, {-5, 2, 29}},
    };
    // Each pair is walked forward and back on the same variable, so prevDay must undo nextDay
    // exactly.
    for (const auto& s : steps) {
        Ymd d = s.from;
        EXPECT_TRUE(GDateTime::nextDay(d.year, d.month, d.day));
        EXPECT_EQ(d, s.to) << "after " << s.from;
        EXPECT_TRUE(GDateTime::prevDay(d.year, d.month, d.day));
        EXPECT_EQ(d, s.from) << "before " << s.to;
    }
    // An invalid date is refused in both directions and stays as given; it is not adjusted to a
    // real one first.
    Ymd bad{2009, 2, 30};
    EXPECT_FALSE(GDateTime::nextDay(bad.year, bad.month, bad.day));
    EXPECT_FALSE(GDateTime::prevDay(bad.year, bad.month, bad.day));
    EXPECT_EQ(bad, (Ymd{2009, 2, 30}));
}

TEST(GDateTime, WeekdaysOfDayZeroAndAKnownMonday)
{
    EXPECT_EQ(GDateTime().dayOfWeek(), 0);
    EXPECT_EQ(GDateTime(2009, 5, 18).dayOfWeek(), 0);
    // Day -1 must give Sunday, 6. A plain -1 % 7 is -1 in C++, so days before year 1 need the
    // remainder brought back into 0 to 6.
    EXPECT_EQ(GDateTime(-1, 12, 31).dayOfWeek(), 6);
}

TEST(GDateTime, EncodingFailuresThrowTheirTextsAndKeepWhatWasSet)
{
    // Each value has one part just past its limit: 29 February in an ordinary year, hour 24,
    // minute 60 and millisecond 1000. Constructors with four arguments take a time only.
    EXPECT_EQ(errorOf([] { GDateTime(2001, 2, 29); }), L"GDateTime: Invalid Date to encode");
    EXPECT_EQ(errorOf([] { GDateTime(2001, 2, 28, 24, 0, 0, 0); }), L"GDateTime: Invalid Time to encode");
    EXPECT_EQ(errorOf([] { GDateTime(0, 60, 0, 0); }), L"GDateTime: Invalid Time to encode");
    EXPECT_EQ(errorOf([] { GDateTime(0, 0, 0, 1000); }), L"GDateTime: Invalid Time to encode");

    GDateTime value(2009, 5, 18, 14, 5, 9, 123);
    // doEncodeTime reports failure by its result and encodeDate by an exception; in both cases the
    // earlier date and time must survive.
    EXPECT_FALSE(value.doEncodeTime(-1, 0, 0, 0));
    EXPECT_THROW(value.encodeDate(2009, 2, 29), GDateTimeException);
    EXPECT_EQ(value, GDateTime(2009, 5, 18, 14, 5, 9, 123));
}

TEST(GDateTime, TimeOfDayEncodesAndDecodes)
{
    const GDateTime value(2009, 5, 18, 23, 59, 58, 999);
    // The time is a single count of milliseconds since midnight, here 86398999.
    EXPECT_EQ(value.msOfDay, ((23 * 60 + 59) * 60 + 58) * 1000 + 999);
    int h, m, s, ms;
    value.decodeTime(h, m, s, ms);
    EXPECT_EQ(h, 23);
    EXPECT_EQ(m, 59);
    EXPECT_EQ(s, 58);
    EXPECT_EQ(ms, 999);
    EXPECT_EQ(value.year(), 2009);
    EXPECT_EQ(value.month(), 5);
    EXPECT_EQ(value.day(), 18);
    EXPECT_EQ(GDateTime(2024, 2, 10).currentMonthDays(), 29);
    EXPECT_EQ(GDateTime(-1, 2, 10).currentMonthDays(), 29);
}

TEST(GDateTime, ComparesByDayThenMillisecond)
{
    EXPECT_LT(GDateTime(2009, 5, 18, 23, 59, 59, 999), GDateTime(2009, 5, 19));
    EXPECT_LT(GDateTime(2009, 5, 18, 10, 0, 0, 0), GDateTime(2009, 5, 18, 10, 0, 0, 1));
    // Dates before year 1 have negative day numbers, so a signed comparison orders them correctly.
    // A default value is midnight on 1/1/1.
    EXPECT_LT(GDateTime(-1, 12, 31), GDateTime());
    EXPECT_EQ(GDateTime(1, 1, 1), GDateTime());
}

TEST(GDateTime, MonthMovesRollOverOrClipAtMonthEnds)
{
    // The increment moves let a day that is missing in the target month run over into the next
    // month; the decrement moves clip it to the last day. The sign of the count sets only the
    // direction, so decrement by -1 goes forward and still clips.
    enum Move { increment, decrement, incrementYears, decrementYears };
    // From 2001/1/31 one month forward is 31 February: rolling over gives 3 March, clipping gives
    // 28 February. In 2004 the same move rolls to 2 March because February has 29 days. Moves
    // across year 1 skip the missing year 0, so 12 months back from 1/1/15 is -1/1/15.
    const struct {
        Ymd from;
        Move move;
        int count;
        Ymd to;
    } cases[] = {
        {{2001, 1, 31}, increment, 1, {2001, 3, 3}},     {{2004, 1, 31}, increment, 1, {2004, 3, 2}},
        {{2001, 5, 31}, increment, -1, {2001, 5, 1}},    {{2001, 1, 31}, decrement, -1, {2001, 2, 28}},
        {{2004, 1, 31}, decrement, -1, {2004, 2, 29}},   {{2001, 3, 31}, decrement, 1, {2001, 2, 28}},
        {{2004, 3, 31}, decrement, 1, {2004, 2, 29}},    {{2009, 5, 18}, increment, 0, {2009, 5, 18}},
        {{2009, 11, 30}, increment, 3, {2010, 3, 2}}, {{2009, 2, 15}, decrement, 14, {2007, 12, 15}},
        {{1, 1, 15}, increment, -12, {-1, 1, 15}},       {{1, 1, 15}, increment, -24, {-2, 1, 15}},
        {{-2, 1, 15}, increment, 24, {1, 1, 15}},        {{1, 1, 15}, increment, -1, {-1, 12, 15}},
        {{-1, 12, 15}, decrement, -1, {1, 1, 15}},       {{2004, 2, 29}, incrementYears, 1, {2005, 3, 1}},
        {{2004, 2, 29}, decrementYears, -1, {2005, 2, 28}}, {{2004, 2, 29}, incrementYears, 4, {2008, 2, 29}},
        {{2004, 2, 29}, decrementYears, 1, {2003, 2, 28}},  {{2, 6, 1}, decrementYears, 2, {-1, 6, 1}},
        {{-5, 2, 29}, incrementYears, 1, {-4, 3, 1}},     {{-5, 2, 29}, incrementYears, 4, {-1, 2, 29}},
    };
    for (const auto& c : cases) {
        GDateTime value(c.from.year, c.from.month, c.from.day, 13, 14, 15, 16);
        bool moved = false;
        switch (c.move) {
        case increment:
            moved = value.incrementMonth(c.count);
            break;
        case decrement:
            moved = value.decrementMonth(c.count);
            break;
        case incrementYears:
            moved = value.incrementYear(c.count);
            break;
        case decrementYears:
            moved = value.decrementYear(c.count);
            break;
        }
        EXPECT_TRUE(moved) << c.from << " move " << c.move << " by " << c.count;
        EXPECT_EQ(decoded(value), c.to) << c.from << " move " << c.move << " by " << c.count;
        EXPECT_EQ(value.msOfDay, GDateTime(13, 14, 15, 16).msOfDay);
    }
}

TEST(GDateTime, MonthMovesOutOfTheYearRangeFailAndChangeNothing)
{
    GDateTime value(maxYear, 12, 1, 10, 0, 0, 0);
    const GDateTime before = value;
    EXPECT_FALSE(value.incrementMonth(1));
    EXPECT_FALSE(value.decrementMonth(-1));
    EXPECT_FALSE(value.incrementYear(1));
    // The largest int added to a month number does not fit an int, so this count must be refused
    // without the sum wrapping into a valid year.
    EXPECT_FALSE(value.incrementMonth(2147483647));
    EXPECT_EQ(value, before);

    GDateTime low(minYear, 1, 31);
    EXPECT_FALSE(low.incrementMonth(-1));
    EXPECT_FALSE(low.decrementYear(1));
    // The smallest int is written as a difference because its digits alone do not fit an int. It
    // has no positive counterpart, so the count cannot simply be negated.
    EXPECT_FALSE(low.decrementMonth(-2147483647 - 1));
    EXPECT_EQ(low, GDateTime(minYear, 1, 31));
    // The failed moves leave the value usable. The first February of the range has 28 days, so 31
    // January rolls over to 3 March.
    EXPECT_TRUE(low.incrementMonth(1));
    EXPECT_EQ(decoded(low), (Ymd{minYear, 3, 3}));
}

TEST(GDateTime, AddingSpansCarriesIntoTheDay)
{
    GDateTime value(2000, 12, 31, 23, 59, 59, 750);
    // 86399750 + 750 is 86400500, which is one full day and 500 milliseconds.
    value += GTimeDuration::milliseconds(750);
    EXPECT_EQ(value, GDateTime(2001, 1, 1, 0, 0, 0, 500));
    // 500 - 501 is -1, so a day is borrowed and the time becomes 86399999, the last millisecond of
    // the day before.
    value += GTimeDuration::milliseconds(-501);
    EXPECT_EQ(value, GDateTime(2000, 12, 31, 23, 59, 59, 999));
    // 2000 is a leap year, so 365 days back from 31 December is 1 January of the same year.
    value += GTimeDuration::days(-365);
    EXPECT_EQ(value, GDateTime(2000, 1, 1, 23, 59, 59, 999));

    GDateTime origin;
    origin += GTimeDuration::milliseconds(-1);
    EXPECT_EQ(origin, GDateTime(-1, 12, 31, 23, 59, 59, 999));
}

TEST(GDateTime, DifferenceIsTheSpanFromTheRightValueToTheLeft)
{
    const GDateTime early(2000, 12, 31, 23, 59, 59, 750);
    const GDateTime late(2001, 1, 1, 0, 0, 0, 500);
    EXPECT_EQ(late - early, GTimeDuration::milliseconds(750));
    // A negative span keeps msOfDay at zero or above and puts the sign in the day count: -750 is
    // -1 day plus 86399250 milliseconds.
    const GTimeDuration back = early - late;
    EXPECT_EQ(back.dayCount, -1);
    EXPECT_EQ(back.msOfDay, 86400000 - 750);
    // Day -1 to the later date is dayNumber + 1 days, less one hour because the time goes from
    // 13:00 to 12:00. The LL suffix makes the product 64 bits wide, as it is too large for an int.
    EXPECT_EQ((GDateTime(2009, 5, 18, 12, 0, 0, 0) - GDateTime(-1, 12, 31, 13, 0, 0, 0)).totalMilliseconds(),
              (GDateTime(2009, 5, 18).dayNumber + 1) * 86400000LL - 3600000);

    GDateTime moved = early;
    // Adding the difference back to the right-hand value must give the left-hand one exactly.
    moved += late - early;
    EXPECT_EQ(moved, late);
}

TEST(GDateTime, ShowWritesTheSignedYearAndAllTimeParts)
{
    // Month, day and hour are written without padding, minutes and seconds with two digits and
    // milliseconds with three.
    EXPECT_EQ(GDateTime(2009, 5, 18, 14, 5, 9, 3).show(), L"2009/5/18 14:05:09.003");
    EXPECT_EQ(GDateTime(-1, 12, 31, 0, 0, 0, 999).show(), L"-1/12/31 0:00:00.999");
}
