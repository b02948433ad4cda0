/*
 * Calls the script Date's setters by name and compares the date text and the returned time value
 * with hand-written expectations. The table tests hand their rows to runSetters, which builds a
 * fresh date per row, applies one setter and reads the date back as local or UTC text. FixedZone
 * changes process-wide state, so a guard must be alive before a start value is computed with
 * local() and until the last date is read. Values that a setter cannot apply must leave the time
 * as it was.
 */
#include "vqs/vqsdate.h"

#include "date_support.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Omrel::VQS;

namespace {

// One setter call. Whether expected is local or UTC text is decided for the whole table by the
// utcText flag of runSetters.
struct SetterCase {
    const wchar_t* setter;
    VqsValueVector args;
    double start; // time value
    std::wstring expected; // the date's text afterwards
};

std::string narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// Runs each setter on a fresh date; it must return the new time value.
void runSetters(const std::vector<SetterCase>& cases, bool utcText)
{
    for (const SetterCase& c : cases) {
        SCOPED_TRACE(narrow(c.setter) + " " + narrow(c.expected));
        const VqsValue d = newDate({VqsValue(c.start)});
        const VqsValue result = d.callMethod(nullptr, c.setter, c.args);
        // Both text forms stop at whole seconds, so a millisecond change shows here when it
        // crosses a second: -1 ms from noon reads 11:59:59.
        EXPECT_EQ(utcText ? d.callMethod(nullptr, L"toUTCString", {}).toString(nullptr) : d.toString(nullptr),
                  c.expected);
        EXPECT_EQ(result.toNumber(), d.callMethod(nullptr, L"getTime", {}).toNumber());
    }
}

// A local date-time at the zone of the test.
double local(int year, int month, int day, int hour, int minute = 0)
{
    // month counts from 1 here but from 0 in the script constructor, hence the subtraction. The
    // result depends on the zone in force at the call: 12:00 under FixedZone(-60) is 11:00 UTC.
    return newDate({VqsValue(year), VqsValue(month - 1), VqsValue(day), VqsValue(hour), VqsValue(minute)})
        .callMethod(nullptr, L"getTime", {})
        .toNumber();
}

const double notANumber = std::numeric_limits<double>::quiet_NaN();

} // namespace

TEST(DateSetters, LocalPartsRollOverThroughTheDifference)
{
    const FixedZone zone(-60);
    // Taken after the guard, so noon means 12:00 at GMT+0100. Fractions are cut toward zero before
    // the move: 2.9 hours gives 2, and -0.5 gives 0, not the day before.
    const double noon = local(2024, 1, 15, 12);
    runSetters(
        {
            {L"setDate", {VqsValue(32)}, noon, L"Thu, 1 Feb 2024 12:00:00 GMT+0100"},
            {L"setDate", {VqsValue(0)}, noon, L"Sun, 31 Dec 2023 12:00:00 GMT+0100"},
            {L"setHours", {VqsValue(-1)}, noon, L"Sun, 14 Jan 2024 23:00:00 GMT+0100"},
            {L"setHours", {VqsValue(25)}, noon, L"Tue, 16 Jan 2024 01:00:00 GMT+0100"},
            {L"setHours", {VqsValue(2.9)}, noon, L"Mon, 15 Jan 2024 02:00:00 GMT+0100"},
            {L"setHours", {VqsValue(-0.5)}, noon, L"Mon, 15 Jan 2024 00:00:00 GMT+0100"},
            // The second argument is dropped.
            {L"setHours", {VqsValue(2), VqsValue(30)}, noon, L"Mon, 15 Jan 2024 02:00:00 GMT+0100"},
            {L"setMinutes", {VqsValue(-1)}, noon, L"Mon, 15 Jan 2024 11:59:00 GMT+0100"},
            {L"setSeconds", {VqsValue(61)}, noon, L"Mon, 15 Jan 2024 12:01:01 GMT+0100"},
            {L"setMilliseconds", {VqsValue(-1)}, noon, L"Mon, 15 Jan 2024 11:59:59 GMT+0100"},
            {L"setMonth", {VqsValue(12)}, noon, L"Wed, 15 Jan 2025 12:00:00 GMT+0100"},
            {L"setMonth", {VqsValue(-1)}, noon, L"Fri, 15 Dec 2023 12:00:00 GMT+0100"},
            {L"setMonth", {VqsValue(L"3")}, noon, L"Mon, 15 Apr 2024 12:00:00 GMT+0100"},
            {L"setFullYear", {VqsValue(2000)}, noon, L"Sat, 15 Jan 2000 12:00:00 GMT+0100"},
            // A day the month reached lacks rolls over; so does 29 February a year on.
            {L"setMonth", {VqsValue(1)}, local(2023, 1, 31, 12), L"Fri, 3 Mar 2023 12:00:00 GMT+0100"},
            {L"setMonth", {VqsValue(1)}, local(2024, 1, 31, 12), L"Sat, 2 Mar 2024 12:00:00 GMT+0100"},
            {L"setFullYear", {VqsValue(2023)}, local(2024, 2, 29, 12), L"Wed, 1 Mar 2023 12:00:00 GMT+0100"},
            // A missing value is null, which is no number: nothing changes.
            {L"setHours", {}, noon, L"Mon, 15 Jan 2024 12:00:00 GMT+0100"},
        },
        false);
    // 1500 ms is one second and 500 ms past noon. The date text has no milliseconds, so the carry
    // is checked through the two getters.
    const VqsValue d = newDate({VqsValue(noon)});
    d.callMethod(nullptr, L"setMilliseconds", {VqsValue(1500)});
    EXPECT_EQ(d.callMethod(nullptr, L"getMilliseconds", {}).toNumber(), 500);
    EXPECT_EQ(d.callMethod(nullptr, L"getSeconds", {}).toNumber(), 1);
}

// A local month or year move is made on the local date, not on the UTC date that may lie in
// another month.
TEST(DateSetters, LocalMonthMovesKeepTheLocalDay)
{
    {
        // East of Greenwich, 00:30 on 1 February is 23:30 on 31 January in UTC. Moving that UTC
        // date to March would give 31 March, which is 1 April locally, instead of the expected 1
        // March.
        const FixedZone east(-60);
        runSetters(
            {
                {L"setMonth", {VqsValue(2)}, local(2024, 2, 1, 0, 30), L"Fri, 1 Mar 2024 00:30:00 GMT+0100"},
                {L"setFullYear", {VqsValue(2025)}, local(2024, 3, 1, 0, 30), L"Sat, 1 Mar 2025 00:30:00 GMT+0100"},
                {L"setDate", {VqsValue(29)}, local(2024, 2, 1, 0, 30), L"Thu, 29 Feb 2024 00:30:00 GMT+0100"},
            },
            false);
    }
    // West of Greenwich the UTC date runs ahead: 20:00 on 31 January is already 1 February in UTC.
    // The move must start from local day 31, which rolls over to 2 March in a leap year.
    const FixedZone west(300);
    runSetters(
        {
            {L"setMonth", {VqsValue(1)}, local(2024, 1, 31, 20), L"Sat, 2 Mar 2024 20:00:00 GMT-0500"},
            {L"setFullYear", {VqsValue(2023)}, local(2024, 2, 29, 20), L"Wed, 1 Mar 2023 20:00:00 GMT-0500"},
        },
        false);
}

TEST(DateSetters, UtcPartsMoveTheUtcDate)
{
    // Local time is five and a half hours behind: local minutes and days differ from UTC ones.
    const FixedZone zone(330);
    // 12:00 UTC is 06:30 local in this zone. setMinutes(15) therefore makes it 06:15 local, which
    // is 11:45 UTC, while setUTCMinutes(15) gives 12:15 UTC.
    const double noon = timeValue(2024, 1, 15, 12);
    runSetters(
        {
            {L"setUTCHours", {VqsValue(0)}, noon, L"Mon, 15 Jan 2024 00:00:00 UTC"},
            {L"setUTCMinutes", {VqsValue(15)}, noon, L"Mon, 15 Jan 2024 12:15:00 UTC"},
            {L"setMinutes", {VqsValue(15)}, noon, L"Mon, 15 Jan 2024 11:45:00 UTC"},
            {L"setUTCSeconds", {VqsValue(-1)}, noon, L"Mon, 15 Jan 2024 11:59:59 UTC"},
            {L"setUTCMilliseconds", {VqsValue(-1)}, noon, L"Mon, 15 Jan 2024 11:59:59 UTC"},
            {L"setUTCDate", {VqsValue(31)}, noon, L"Wed, 31 Jan 2024 12:00:00 UTC"},
            {L"setUTCDate", {VqsValue(1)}, timeValue(2024, 1, 1, 2), L"Mon, 1 Jan 2024 02:00:00 UTC"},
            // Local time is still 31 December: the first of the local month is 1 December.
            {L"setDate", {VqsValue(1)}, timeValue(2024, 1, 1, 2), L"Sat, 2 Dec 2023 02:00:00 UTC"},
            {L"setUTCMonth", {VqsValue(1)}, timeValue(2024, 1, 31, 12), L"Sat, 2 Mar 2024 12:00:00 UTC"},
            {L"setUTCMonth", {VqsValue(1)}, timeValue(2024, 1, 31, 2), L"Sat, 2 Mar 2024 02:00:00 UTC"},
            {L"setUTCFullYear", {VqsValue(2023)}, timeValue(2024, 2, 29, 12), L"Wed, 1 Mar 2023 12:00:00 UTC"},
        },
        true);
}

TEST(DateSetters, MovesThatLeaveTheCalendarChangeNothing)
{
    const FixedZone zone(-60);
    const double noon = local(2024, 1, 15, 12);
    // A value that is no number or is far too large raises no exception: the setter returns the
    // unchanged time. A new date for each pair keeps one failure from spoiling the next check.
    for (const wchar_t* setter : {L"setHours", L"setUTCMinutes", L"setDate", L"setMonth", L"setUTCFullYear",
                                  L"setMilliseconds"})
        for (const VqsValue& value : {VqsValue(notANumber), VqsValue(1e30), VqsValue(-1e30),
                                     VqsValue(std::numeric_limits<double>::infinity()), VqsValue(L"x")}) {
            SCOPED_TRACE(narrow(setter) + " " + narrow(value.toPrintableString(1)));
            const VqsValue d = newDate({VqsValue(noon)});
            EXPECT_EQ(d.callMethod(nullptr, setter, {value}).toNumber(), noon);
            EXPECT_EQ(d.callMethod(nullptr, L"getTime", {}).toNumber(), noon);
        }
    // These years lie one past each end of the calendar, which runs from -1000000 to 999999.
    for (const VqsValue& value : {VqsValue(1000000), VqsValue(-1000001)}) {
        const VqsValue d = newDate({VqsValue(noon)});
        EXPECT_EQ(d.callMethod(nullptr, L"setFullYear", {value}).toNumber(), noon);
    }
    // 400000000 fits a 32-bit integer, yet as a day count it spans about 1.1 million years, so
    // this tests the calendar range rather than the number conversion.
    const VqsValue d = newDate({VqsValue(noon)});
    EXPECT_EQ(d.callMethod(nullptr, L"setDate", {VqsValue(400000000)}).toNumber(), noon);
}

TEST(DateSetters, SetTimeReturnsItsArgument)
{
    // setTime hands back its argument as given, unlike the part setters, which return the new
    // time. The stored time is cut toward zero: 1.5 becomes 1 and -2.5 becomes -2.
    const VqsValue d = newDate({VqsValue(7)});
    EXPECT_EQ(call(d, L"setTime", {VqsValue(1.5)}), L"1.5");
    EXPECT_EQ(call(d, L"getTime"), L"1");
    EXPECT_EQ(call(d, L"setTime", {VqsValue(-2.5)}), L"-2.5");
    EXPECT_EQ(call(d, L"getTime"), L"-2");
    // Unlike a part setter given NaN, setTime raises an error; the time set before it stays.
    EXPECT_EQ(call(d, L"setTime", {VqsValue(notANumber)}), L"error: GDateTime: Invalid Date to encode");
    EXPECT_EQ(call(d, L"getTime"), L"-2");
}
