/*
 * Builds script Dates and checks what the getters, text forms, parse and comparison operators give
 * back. The helpers newDate and call go through callMethod, and call and constructed turn a raised
 * error into text, so one table can hold results and errors side by side. FixedZone changes the
 * zone for the whole process until the guard ends, so the tests that depend on local time hold one
 * while they run. FixedClock pins the current time where a test needs a known one.
 */
#include "vqs/vqsdate.h"
#include "vqs/vqsstring.h"

#include "../omrellib/datetime_support.h"
#include "date_support.h"
#include "operators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Omrel::VQS;
using Omrel::DateTime::GDateTime;

namespace {

const double notANumber = std::numeric_limits<double>::quiet_NaN();

std::string narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

} // namespace

TEST(Date, UtcGettersOfTimeValues)
{
    // Local time is two hours ahead, so a UTC getter that read local parts would answer 2 instead
    // of 0 for the hours of time 0.
    const FixedZone zone(-120);
    // The parts are text because call returns text; months count from 0 and weekdays from Sunday
    // as 0. Fractions are cut toward zero: 1.9 becomes 1, and -1.9 becomes -1, the last
    // millisecond of 1969. The 3723004 ms added in the last row are 1 h, 2 min, 3 s and 4 ms.
    struct Case {
        double time;
        std::wstring year, month, date, day, hours, minutes, seconds, ms, value;
    } cases[] = {
        {0, L"1970", L"0", L"1", L"4", L"0", L"0", L"0", L"0", L"0"},
        {-1, L"1969", L"11", L"31", L"3", L"23", L"59", L"59", L"999", L"-1"},
        {1.9, L"1970", L"0", L"1", L"4", L"0", L"0", L"0", L"1", L"1"},
        {-1.9, L"1969", L"11", L"31", L"3", L"23", L"59", L"59", L"999", L"-1"},
        {951782400000.0 + 3723004, L"2000", L"1", L"29", L"2", L"1", L"2", L"3", L"4", L"951786123004"},
    };
    for (const Case& c : cases) {
        const VqsValue d = newDate({VqsValue(c.time)});
        SCOPED_TRACE(c.time);
        EXPECT_EQ(call(d, L"getUTCFullYear"), c.year);
        EXPECT_EQ(call(d, L"getUTCMonth"), c.month);
        EXPECT_EQ(call(d, L"getUTCDate"), c.date);
        EXPECT_EQ(call(d, L"getUTCDay"), c.day);
        EXPECT_EQ(call(d, L"getUTCHours"), c.hours);
        EXPECT_EQ(call(d, L"getUTCMinutes"), c.minutes);
        EXPECT_EQ(call(d, L"getUTCSeconds"), c.seconds);
        EXPECT_EQ(call(d, L"getUTCMilliseconds"), c.ms);
        EXPECT_EQ(call(d, L"getTime"), c.value);
        EXPECT_EQ(call(d, L"valueOf"), c.value);
    }
}

TEST(Date, CalendarEndsAndTheYearBeforeOne)
{
    const FixedZone zone(0);
    // Day 0, 1 January of year 1, was a Monday; the year before it is -1.
    EXPECT_EQ(call(newDate({VqsValue(timeValue(1, 1, 1))}), L"getUTCDay"), L"1");
    // One millisecond earlier the year goes from 1 straight to -1. There is no year 0, and the
    // constructor refuses it as well.
    EXPECT_EQ(call(newDate({VqsValue(timeValue(1, 1, 1) - 1)}), L"getUTCFullYear"), L"-1");
    EXPECT_EQ(call(newDate({VqsValue(timeValue(1, 1, 1) - 1)}), L"toUTCString"), L"\"Sun, 31 Dec -1 23:59:59 UTC\"");
    const double last = timeValue(999999, 12, 31, 23, 59, 59, 999);
    EXPECT_EQ(call(newDate({VqsValue(last)}), L"getUTCFullYear"), L"999999");
    EXPECT_EQ(call(newDate({VqsValue(timeValue(-1000000, 1, 1))}), L"getUTCFullYear"), L"-1000000");
    // Beyond the calendar (doubles this far out step by 4 ms), or not a number at all: refused, not wrapped.
    for (double time : {last + 1000, timeValue(-1000000, 1, 1) - 1000, 1e300, -1e300, notANumber,
                        std::numeric_limits<double>::infinity()})
        EXPECT_EQ(constructed({VqsValue(time)}), L"error: GDateTime: Invalid Date to encode") << time;
}

TEST(Date, LocalGettersAndTextFormsFollowTheZone)
{
    // z is UTC minus local time in minutes, so a negative value gives a plus sign in the text:
    // -120 gives GMT+0200. The fields with quotes are compared with results of call, whose
    // printable form puts strings in quotes.
    struct Case {
        int z;
        std::wstring text, date, time, utc, hours, day, offset;
    } cases[] = {
        {-120, L"Thu, 1 Jan 1970 02:00:00 GMT+0200", L"\"Thu, 1 Jan 1970\"", L"\"02:00:00 GMT+0200\"",
         L"\"Thu, 1 Jan 1970 00:00:00 UTC\"", L"2", L"4", L"-120"},
        {330, L"Wed, 31 Dec 1969 18:30:00 GMT-0530", L"\"Wed, 31 Dec 1969\"", L"\"18:30:00 GMT-0530\"",
         L"\"Thu, 1 Jan 1970 00:00:00 UTC\"", L"18", L"3", L"330"},
        {0, L"Thu, 1 Jan 1970 00:00:00 GMT+0000", L"\"Thu, 1 Jan 1970\"", L"\"00:00:00 GMT+0000\"",
         L"\"Thu, 1 Jan 1970 00:00:00 UTC\"", L"0", L"4", L"0"},
        // A day or more away from UTC still lands on the right day and time.
        {-1500, L"Fri, 2 Jan 1970 01:00:00 GMT+2500", L"\"Fri, 2 Jan 1970\"", L"\"01:00:00 GMT+2500\"",
         L"\"Thu, 1 Jan 1970 00:00:00 UTC\"", L"1", L"5", L"-1500"},
    };
    for (const Case& c : cases) {
        // The guard ends with each pass, so every row starts from the process's own zone. Time 0
        // stays the same instant throughout; what changes is its local reading.
        const FixedZone zone(c.z);
        SCOPED_TRACE(c.z);
        const VqsValue d = newDate({VqsValue(0)});
        EXPECT_EQ(d.toString(nullptr), c.text);
        EXPECT_EQ(d.toPrintableString(0), c.text);
        EXPECT_EQ(call(d, L"toString"), L"\"" + c.text + L"\"");
        EXPECT_EQ(call(d, L"toDateString"), c.date);
        EXPECT_EQ(call(d, L"toTimeString"), c.time);
        EXPECT_EQ(call(d, L"toUTCString"), c.utc);
        EXPECT_EQ(call(d, L"getHours"), c.hours);
        EXPECT_EQ(call(d, L"getDay"), c.day);
        EXPECT_EQ(call(d, L"getTimezoneOffset"), c.offset);
    }
    // A half-hour offset makes local and UTC minutes differ, which a whole-hour zone cannot show.
    const FixedZone india(-330);
    const VqsValue d = newDate({VqsValue(0)});
    EXPECT_EQ(call(d, L"getMinutes"), L"30");
    EXPECT_EQ(call(d, L"getUTCMinutes"), L"0");
    EXPECT_EQ(VqsDateImp::getGMTString(), L"GMT+0530");
}

TEST(Date, ConstructorPartsAreCheckedNotRolledOver)
{
    const FixedZone zone(-60);
    // Months count from 0, so month 1 with day 29 is 29 February. Fractions are cut (2024.9, 0.5
    // and 2.7 give 2 January 2024), the text 13 counts as a number and an eighth argument is
    // ignored. A bad year, month or day gives the Date error, a bad hour or smaller part the Time
    // error, where a setter would roll an overflow such as hour 25 into the next day.
    struct Case {
        VqsValueVector args;
        std::wstring expected;
    } cases[] = {
        {{VqsValue(2024), VqsValue(1), VqsValue(29)}, L"Thu, 29 Feb 2024 00:00:00 GMT+0100"},
        {{VqsValue(2024), VqsValue(0)}, L"Mon, 1 Jan 2024 00:00:00 GMT+0100"},
        {{VqsValue(2024), VqsValue(11), VqsValue(31), VqsValue(23), VqsValue(59), VqsValue(59), VqsValue(999),
          VqsValue(77)},
         L"Tue, 31 Dec 2024 23:59:59 GMT+0100"},
        {{VqsValue(2024.9), VqsValue(0.5), VqsValue(2.7), VqsValue(L"13")}, L"Tue, 2 Jan 2024 13:00:00 GMT+0100"},
        {{VqsValue(2023), VqsValue(1), VqsValue(29)}, L"error: GDateTime: Invalid Date to encode"},
        {{VqsValue(2024), VqsValue(12), VqsValue(1)}, L"error: GDateTime: Invalid Date to encode"},
        {{VqsValue(2024), VqsValue(-1)}, L"error: GDateTime: Invalid Date to encode"},
        {{VqsValue(2024), VqsValue(0), VqsValue(0)}, L"error: GDateTime: Invalid Date to encode"},
        {{VqsValue(0), VqsValue(0)}, L"error: GDateTime: Invalid Date to encode"},
        {{VqsValue(2024), VqsValue(0), VqsValue(1), VqsValue(24)}, L"error: GDateTime: Invalid Time to encode"},
        {{VqsValue(2024), VqsValue(0), VqsValue(1), VqsValue(0), VqsValue(60)}, L"error: GDateTime: Invalid Time to encode"},
        {{VqsValue(2024), VqsValue(0), VqsValue(1), VqsValue(0), VqsValue(0), VqsValue(0), VqsValue(1000)},
         L"error: GDateTime: Invalid Time to encode"},
        // Parts that are no number, or beyond any integer, are refused as well.
        {{VqsValue(notANumber), VqsValue(0)}, L"error: GDateTime: Invalid Date to encode"},
        {{VqsValue(1e12), VqsValue(0)}, L"error: GDateTime: Invalid Date to encode"},
        {{VqsValue(2024), VqsValue(0), VqsValue(1), VqsValue(L"x")}, L"error: GDateTime: Invalid Time to encode"},
        {{VqsValue(2024), VqsValue(0), VqsValue(1), VqsValue(-1e100)}, L"error: GDateTime: Invalid Time to encode"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(constructed(c.args), c.expected) << narrow(c.expected);
    // Local midnight is an hour before UTC midnight here.
    EXPECT_EQ(newDate({VqsValue(2024), VqsValue(0)}).callMethod(nullptr, L"getTime", {}).toNumber(),
              timeValue(2023, 12, 31, 23));
}

TEST(Date, TextIsReadByTheDefaultFormatsInLocalTime)
{
    const FixedZone zone(-60);
    const FixedClock clock(GDateTime(2026, 12, 14, 12, 0, 0, 0));
    // The text junk fits no format and gives the plain message, while 31/02/2009 is read as a date
    // and then refused by the calendar, hence the different error. A date without a time means
    // local midnight.
    struct Case {
        const wchar_t* text;
        std::wstring expected;
    } cases[] = {
        {L"25/12/08 10:30:00", L"Thu, 25 Dec 2008 10:30:00 GMT+0100"},
        {L"10:20 18/05/2009", L"Mon, 18 May 2009 10:20:00 GMT+0100"},
        {L"18/05/2009", L"Mon, 18 May 2009 00:00:00 GMT+0100"},
        {L"Mon, 18 May 2009", L"Mon, 18 May 2009 00:00:00 GMT+0100"},
        {L"junk", L"error: Invalid date"},
        {L"31/02/2009", L"error: GDateTime: Invalid Date to encode"},
        // A Date's own text form is none of the formats.
        {L"Thu, 1 Jan 1970 01:00:00 GMT+0100", L"error: Invalid date"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(c.text));
        EXPECT_EQ(constructed({VqsValue(c.text)}), c.expected);
    }
    // A Date argument is not taken over by its time value, and true does not count as 1; both end
    // in the error for unreadable text.
    EXPECT_EQ(constructed({newDate({VqsValue(0)})}), L"error: Invalid date");
    EXPECT_EQ(constructed({VqsValue(true)}), L"error: Invalid date");

    // parse is called on an existing date but leaves it alone: the result is returned, and getTime
    // still gives 0. The text is local time, so 10:30 at GMT+0100 is 09:30 UTC.
    const VqsValue any = newDate({VqsValue(0)});
    EXPECT_EQ(any.callMethod(nullptr, L"parse", {VqsValue(L"25/12/08 10:30:00")}).toNumber(),
              timeValue(2008, 12, 25, 9, 30));
    EXPECT_EQ(call(any, L"parse", {VqsValue(L"junk")}), L"error: Invalid date");
    EXPECT_EQ(call(any, L"getTime"), L"0");
}

TEST(Date, WithoutArgumentsItIsNow)
{
    const FixedZone zone(-60);
    // The clock is given in local time: with an offset of -60, 15:16:17.123 here is 14:16:17.123
    // UTC.
    const FixedClock clock(GDateTime(2026, 12, 14, 15, 16, 17, 123));
    const VqsValue d = newDate({});
    EXPECT_EQ(call(d, L"getHours"), L"15");
    EXPECT_EQ(call(d, L"getUTCHours"), L"14");
    EXPECT_EQ(call(d, L"getMilliseconds"), L"123");
    EXPECT_EQ(d.callMethod(nullptr, L"getTime", {}).toNumber(), timeValue(2026, 12, 14, 14, 16, 17, 123));
}

TEST(Date, AgentCodecOperations)
{
    const FixedZone zone(0);
    // The bare pointer is kept to call the numeric accessors directly, without a script method in
    // between. Nothing here deletes it, and it is used while d is alive.
    VqsDateImp* date = new VqsDateImp;
    const VqsValue d = VqsValue::newComplex(date);
    // A default-built object stands at day 0, 1 January of year 1, not at 1970 or the current
    // time.
    EXPECT_EQ(d.toString(nullptr), L"Mon, 1 Jan 1 00:00:00 GMT+0000");
    date->setDateNumericMS(1234567890123.9);
    EXPECT_EQ(date->getDateNumericMS(), 1234567890123.0);
    EXPECT_EQ(call(d, L"toUTCString"), L"\"Fri, 13 Feb 2009 23:31:30 UTC\"");
    // The catch checks type and message, and ADD_FAILURE covers the path where nothing is thrown.
    // The check after the block shows that a refused value leaves the old one in place.
    try {
        date->setDateNumericMS(notANumber);
        ADD_FAILURE() << "NaN accepted";
    } catch (const Omrel::DateTime::GDateTimeException& e) {
        EXPECT_EQ(e.message, L"GDateTime: Invalid Date to encode");
    }
    EXPECT_EQ(date->getDateNumericMS(), 1234567890123.0);
}

TEST(Date, DatesAreEqualOnlyToThemselves)
{
    // Two objects with the same time value. Equality goes by object identity, so equal times have
    // to be compared through getTime. A Date itself converts to NaN as a number, which is why the
    // tests read times with getTime and not with toNumber on the date.
    const VqsValue a = newDate({VqsValue(5)});
    const VqsValue b = newDate({VqsValue(5)});
    EXPECT_FALSE(applyOperator(a, ttEQ, b).toBool());
    EXPECT_TRUE(applyOperator(a, ttNE, b).toBool());
    EXPECT_TRUE(applyOperator(a, ttEQ, a).toBool());
    EXPECT_EQ(call(a, L"getTime"), call(b, L"getTime"));
    EXPECT_TRUE(std::isnan(a.toNumber()));
    EXPECT_TRUE(a.toBool());
}

TEST(Date, ClassDescription)
{
    // No date is built in this test, so the classes must be registered here before the lookup;
    // elsewhere newDate does it.
    registerClassesOnce();
    EXPECT_EQ(getVqsRTI()->findClass(L"Date"), &vqsDateClass);
    EXPECT_EQ(vqsDateClass.typeName, L"date");
    EXPECT_TRUE(vqsDateClass.description.empty());
    EXPECT_EQ(vqsDateClass.findMethod(L"Object"), nullptr);
    EXPECT_NE(vqsDateClass.findMethod(L"toString"), nullptr);
    struct Case {
        const wchar_t* name;
        const wchar_t* signature;
        const wchar_t* description;
    } cases[] = {
        {L"getTime", L"getTime()", L"Return the number of milliseconds between this date and midnight January 1, 1970"},
        {L"setHours", L"setHours(argument)", L"Set hour part of this date/time."},
        {L"getUTCDay", L"getUTCDay()", L"Get week day of this date in UTC (Sunday==0)"},
        {L"parse", L"parse(argument)",
         L"Parse specified string as date and return the number of milliseconds between that date and midnight "
         L"January 1, 1970"},
    };
    for (const Case& c : cases) {
        std::wstring signature, description;
        ASSERT_TRUE(vqsDateClass.getMethodSignature(c.name, signature, description)) << narrow(c.name);
        EXPECT_EQ(signature, c.signature);
        EXPECT_EQ(description, c.description);
    }
    std::wstring signature, description;
    // The constructor is found under the class's own name, and its signature spells out the
    // optional parts, unlike the name(argument) form of setHours and parse.
    ASSERT_TRUE(vqsDateClass.getMethodSignature(L"Date", signature, description));
    EXPECT_EQ(signature, L"new Date ([year, month [,date [,hours [,minutes [,seconds [,ms]]]]]])");
}
