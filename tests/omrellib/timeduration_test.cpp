/*
 * Pins down how a time span is stored and calculated: a signed day count plus milliseconds of the
 * day that stay non-negative, so negative spans borrow a day. The factories and the constructor
 * must normalise to that form, and the operators must return to it after working on the total.
 * Expected values are mostly written field by field, which keeps them independent of the
 * arithmetic under test.
 */
#include "omrellib/_timeduration.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace Omrel::DateTime;

namespace Omrel::DateTime {
// Has to sit in the namespace of GTimeDuration, because googletest finds PrintTo by
// argument-dependent lookup.
void PrintTo(const GTimeDuration& span, std::ostream* out) { *out << span.dayCount << "d+" << span.msOfDay << "ms"; }
} // namespace Omrel::DateTime

namespace {
// Sets the fields directly, so nothing normalises an expected value.
GTimeDuration span(int days, int ms)
{
    GTimeDuration s;
    s.dayCount = days;
    s.msOfDay = ms;
    return s;
}
} // namespace

TEST(GTimeDuration, UnitCountsSplitIntoDaysAndANonNegativeRest)
{
    // Days round down, not toward zero: -86401 s is -2 days plus 86399 s.
    const struct {
        GTimeDuration made;
        GTimeDuration expected;
    } cases[] = {
        {GTimeDuration::milliseconds(-1), span(-1, 86399999)},
        {GTimeDuration::milliseconds(86400000), span(1, 0)},
        {GTimeDuration::hours(25), span(1, 3600000)},
        {GTimeDuration::hours(-1), span(-1, 82800000)},
        {GTimeDuration::seconds(-86400), span(-1, 0)},
        {GTimeDuration::seconds(-86401), span(-2, 86399000)},
        {GTimeDuration::minutes(1441), span(1, 60000)},
        {GTimeDuration::minutes(-1), span(-1, 86340000)},
        // Counts beyond 32 bits, as a script's time values give.
        {GTimeDuration::milliseconds(1242655509123LL), span(14382, 50709123)},
        {GTimeDuration::seconds(-62135596800LL), span(-719162, 0)},
        {GTimeDuration::weeks(-2), span(-14, 0)},
        {GTimeDuration::days(3), span(3, 0)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.made, c.expected);
}

TEST(GTimeDuration, PartsOfMixedSignsSumWithoutOverflow)
{
    // In the row of maximum values the leftovers add up to 32 h 52 min 30.647 s, which gives the
    // final + 1 day and a rest of 8 h 52 min 30.647 s.
    const struct {
        GTimeDuration made;
        GTimeDuration expected;
    } cases[] = {
        {GTimeDuration(0, -23, -60, 0, 0), span(-1, 0)},
        {GTimeDuration(1, -1, 0, 0, 0), span(0, 82800000)},
        {GTimeDuration(0, 0, 0, 0, -1), span(-1, 86399999)},
        {GTimeDuration(2, 3, 4, 5, 6), span(2, ((3 * 60 + 4) * 60 + 5) * 1000 + 6)},
        // 7 h, 2 h 7 min, 3 h 14 min 7 s and 20 h 31 min 23.647 s left over after the whole days.
        {GTimeDuration(0, 2147483647, 2147483647, 2147483647, 2147483647),
         span(89478485 + 1491308 + 24855 + 24 + 1, (8 * 60 + 52) * 60000 + 30647)},
        {GTimeDuration::duration(1, 2, 3, 4, 5), GTimeDuration(1, 2, 3, 4, 5)},
        {GTimeDuration::duration(-1, 30, 0), span(-1, 84600000)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.made, c.expected);
}

TEST(GTimeDuration, TropicalYearsKeepTheFractionOfADayInWholeMilliseconds)
{
    // 0.24219878 of a day is 20925974.59 ms.
    EXPECT_EQ(GTimeDuration::tropicalYears(1), span(365, 20925974));
    // The fraction is cut toward zero before the day is borrowed, so this is the exact negative of
    // one year.
    EXPECT_EQ(GTimeDuration::tropicalYears(-1), span(-366, 86400000 - 20925974));
    // Multiplying comes before truncating: 41851949.18 ms becomes 41851949, while doubling the
    // truncated year would give 41851948.
    EXPECT_EQ(GTimeDuration::tropicalYears(2), span(730, 41851949));
    EXPECT_EQ(GTimeDuration::tropicalYears(0), span(0, 0));
}

TEST(GTimeDuration, ScalingWorksOnTheWholeSpanAndTruncatesTowardZero)
{
    const GTimeDuration dayAndHalf = GTimeDuration(1, 12, 0, 0, 0);
    const GTimeDuration minusSeven = GTimeDuration::milliseconds(-7);
    // -7 ms halved is -3.5 ms, cut to -3 and stored as day -1 with 86399997 ms; rounding down
    // would leave 86399996.
    const struct {
        GTimeDuration made;
        GTimeDuration expected;
    } cases[] = {
        {dayAndHalf * 2, span(3, 0)},
        {dayAndHalf * -1, span(-2, 43200000)},
        {dayAndHalf / 2, span(0, 64800000)},
        {dayAndHalf / -3, span(-1, 43200000)},
        {dayAndHalf * 1.5, span(2, 21600000)},
        {dayAndHalf / 0.5, span(3, 0)},
        {minusSeven / 2, span(-1, 86399997)},
        {minusSeven / 2.0, span(-1, 86399997)},
        {minusSeven * 0.5, span(-1, 86399997)},
        {GTimeDuration::milliseconds(7) / -2, span(-1, 86399997)},
        {GTimeDuration::days(20000) * 1000, span(20000000, 0)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.made, c.expected);

    // Each step starts from the previous result: 1.5 days, then 6, 0.75, -0.375 and 1.5 again. The
    // negative one is stored as -1 day plus 0.625 of a day, 54000000 ms.
    GTimeDuration inPlace = dayAndHalf;
    inPlace *= 4;
    EXPECT_EQ(inPlace, span(6, 0));
    inPlace /= 8;
    EXPECT_EQ(inPlace, span(0, 64800000));
    inPlace *= -0.5;
    EXPECT_EQ(inPlace, span(-1, 54000000));
    inPlace /= -0.25;
    EXPECT_EQ(inPlace, span(1, 43200000));
}

TEST(GTimeDuration, TotalMillisecondsCountsTheBorrowedDay)
{
    EXPECT_EQ(GTimeDuration::milliseconds(-1).totalMilliseconds(), -1);
    EXPECT_EQ(GTimeDuration(-3, 5, 0, 0, 0).totalMilliseconds(), -3 * 86400000LL + 5 * 3600000LL);
}

TEST(GTimeDurationDeathTest, DivisionByZeroStopsThroughTheAssertion)
{
    EXPECT_EXIT(GTimeDuration::days(1) / 0, testing::ExitedWithCode(70), "");
    // Floating-point division by zero gives infinity rather than a trap, so this operand type
    // needs its own check.
    EXPECT_EXIT(GTimeDuration::days(1) / 0.0, testing::ExitedWithCode(70), "");
}
