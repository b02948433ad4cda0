/*
 * Checks how text becomes dates and times, from encodeTime, encodeDate and encodeDateTime up to
 * the GDateTime functions str2time, str2date and str2dateTime. The encode functions fill reference
 * parameters and return the place where reading stopped, which the tables hold as an offset from
 * the start of the text. Failures are told apart by the message of the thrown exception. The
 * fixture pins the current date, because two-digit years depend on it, and puts back the static
 * text settings. The last test writes values and reads them back.
 */
#include "omrellib/_datetimeparse.h"

#include "datetime_support.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace Omrel::DateTime;

namespace {

// Must stay equal to the text errorOf returns when nothing is thrown.
constexpr const wchar_t* noError = L"(no error)";

// Two-digit years are read in 2026 unless a test says otherwise: the window starts at 1976.
class DateText : public testing::Test {
protected:
    FixedClock clock{GDateTime(2026, 12, 14, 15, 0, 0, 0)};
    SavedTextSettings settings;
};

// Quotes and escapes the text, so that tabs and outer blanks can be seen in a failure message.
std::string shown(const wchar_t* text) { return testing::PrintToString(std::wstring(text)); }

} // namespace

TEST_F(DateText, EncodeTimeReadsDesignatorsSecondsAndFractions)
{
    // A designator may stand before or after the time, in all capitals or all small letters; the
    // mixed Pm is left unread, so that case stops at 5. Without a designator the hour counts from
    // 0 to 23. Fraction digits are scaled to milliseconds: .5 is 500 and .12 is 120. Blanks after
    // the time are skipped in the search for a designator, so 10:20 followed by a date stops at 6,
    // not 5.
    const struct {
        const wchar_t* text;
        int hour, minute, second, millisecond;
        int stop; // characters read
    } cases[] = {
        {L"2:05:09.5 pm", 14, 5, 9, 500, 12},
        {L"12:00 PM", 12, 0, 0, 0, 8},
        {L"12:00 AM", 0, 0, 0, 0, 8},
        {L"12:30:15am", 0, 30, 15, 0, 10},
        {L"AM 12:30", 0, 30, 0, 0, 8},
        {L"  PM 1:15", 13, 15, 0, 0, 9},
        {L"pm 11:59:59.999", 23, 59, 59, 999, 15},
        {L"12:00", 12, 0, 0, 0, 5},
        {L"0:30 AM", 0, 30, 0, 0, 7},
        {L"11:00 AM", 11, 0, 0, 0, 8},
        {L"13:00 AM", 13, 0, 0, 0, 8},
        {L"\t 7:08", 7, 8, 0, 0, 6},
        {L"23:59:59.12", 23, 59, 59, 120, 11},
        {L"23:59:59.123", 23, 59, 59, 123, 12},
        {L"10:20:30", 10, 20, 30, 0, 8},
        {L"10:20 18/05/2009", 10, 20, 0, 0, 6},
        {L"10:20:30 xyz", 10, 20, 30, 0, 9},
        {L"10:20Pm", 10, 20, 0, 0, 5},
    };
    for (const auto& c : cases) {
        // Starting at -1 shows up a field that was never written, as 0 is a valid result for each
        // of them.
        int h = -1, m = -1, s = -1, ms = -1;
        const wchar_t* stop = nullptr;
        EXPECT_EQ(errorOf([&] { stop = encodeTime(c.text, h, m, s, ms); }), noError) << shown(c.text);
        EXPECT_EQ(h, c.hour) << shown(c.text);
        EXPECT_EQ(m, c.minute) << shown(c.text);
        EXPECT_EQ(s, c.second) << shown(c.text);
        EXPECT_EQ(ms, c.millisecond) << shown(c.text);
        // Compares the two addresses, not the characters they point to.
        EXPECT_EQ(stop, c.text + c.stop) << shown(c.text);
    }
}

TEST_F(DateText, EncodeTimeFailuresNameTheWholeText)
{
    // Minutes are required, blanks around the colon are refused, a colon or point must be followed
    // by digits, and a fraction has at most three of them. PM rejects the hours 0 and 13, although
    // the table above accepts both with AM. The message quotes the text as it was passed, even if
    // only its end is wrong.
    for (const wchar_t* text : {L"13:00 PM", L"0:30 PM", L"PM 0:30", L"10", L"", L"10 :20", L"10: 20", L"24:00",
                                L"10:60", L"10:20:60", L"10:20:", L"10:20:30.", L"10:20:30.1234", L"-1:20",
                                L"10:-5", L"Pm 3:00", L"x10:20"}) {
        int h, m, s, ms;
        EXPECT_EQ(errorOf([&] { encodeTime(text, h, m, s, ms); }), L"Invalid time <" + std::wstring(text) + L">.")
            << shown(text);
    }
}

TEST_F(DateText, EncodeTimeHonoursOtherSeparatorsAndDesignators)
{
    GDateTime::amString = L"vorm.";
    GDateTime::pmString = L"nachm.";
    // With no decimal separator the fraction can't be recognised, so reading ends after the seven
    // characters of 3:15:20 and the milliseconds are 0.
    GDateTime::decimalSeparator = L"";
    int h, m, s, ms;
    encodeTime(L"nachm. 3:15", h, m, s, ms);
    EXPECT_EQ(h, 15);
    encodeTime(L"12:15 vorm.", h, m, s, ms);
    EXPECT_EQ(h, 0);
    const wchar_t* text = L"3:15:20.5";
    EXPECT_EQ(encodeTime(text, h, m, s, ms), text + 7);
    EXPECT_EQ(ms, 0);
}

TEST_F(DateText, EncodeDateByPattern)
{
    // Fields that the pattern doesn't name come back as -1. The year window applies to
    // two-character years: with 2026 - 50 = 1976 as its start, 76 is 1976 and 75 is 2075, while
    // 007 is simply year 7 and -7 becomes 2000 - 7 = 1993. Day and month aren't checked against
    // each other, so 31/02 passes here. A weekday name is read but not compared with the date: 18
    // September 2009 was a Friday, yet Monday is accepted.
    const struct {
        const wchar_t* text;
        const wchar_t* format;
        int year, month, day;
        int stop;
    } cases[] = {
        {L"5/6/07", L"dd/MM/yy", 2007, 6, 5, 6},
        {L"5/6/80", L"dd/MM/yy", 1980, 6, 5, 6},
        {L"5/6/75", L"dd/MM/yy", 2075, 6, 5, 6},
        {L"5/6/76", L"dd/MM/yy", 1976, 6, 5, 6},
        {L"5/6/2007", L"dd/MM/yy", 2007, 6, 5, 8},
        {L"5/6/007", L"dd/MM/yy", 7, 6, 5, 7},
        {L"5/6/-7", L"dd/MM/yy", 1993, 6, 5, 6},
        {L"18/05/2009 10:20", L"dd/MM/yy", 2009, 5, 18, 10},
        {L"2009-05-18", L"yyyy-MM-dd", 2009, 5, 18, 10},
        {L"2009-05-18 ", L"yyyy-MM-dd ", 2009, 5, 18, 11},
        {L"  2009 - 5 - 18", L"yyyy-MM-dd", 2009, 5, 18, 15},
        {L"-44-03-15", L"yyy-MM-dd", -44, 3, 15, 9},
        {L"Mon, 18 May 2009", L"ddd, d MMMM yyy", 2009, 5, 18, 16},
        {L"Monday, 18 September 2009", L"ddd, d MMMM yyy", 2009, 9, 18, 25},
        {L"Fri 18 Sep 2009", L"ddd d MMM yyyy", 2009, 9, 18, 15},
        {L"Fri", L"ddd", -1, -1, -1, 3},
        {L"18 June 2009", L"d MMM yyyy", 2009, 6, 18, 12},
        {L"18 Jun 2009", L"d mmmm yyyy", 2009, 6, 18, 11},
        {L"day 5 of 6", L"'day' d 'of' M", -1, 6, 5, 10},
        {L"5 y 6", L"d 'y' M", -1, 6, 5, 5},
        {L"31/02/07", L"dd/MM/yy", 2007, 2, 31, 8},
        {L"18/05", L"dd/MM", -1, 5, 18, 5},
        {L"/05", L"dddd/MM", -1, 5, -1, 3},
    };
    for (const auto& c : cases) {
        // Starting at 0 proves that the -1 of a missing field is written by the function.
        int y = 0, m = 0, d = 0;
        const wchar_t* stop = nullptr;
        EXPECT_EQ(errorOf([&] { stop = encodeDate(c.text, c.format, y, m, d); }), noError)
            << shown(c.text) << " by " << shown(c.format);
        EXPECT_EQ(y, c.year) << shown(c.text) << " by " << shown(c.format);
        EXPECT_EQ(m, c.month) << shown(c.text) << " by " << shown(c.format);
        EXPECT_EQ(d, c.day) << shown(c.text) << " by " << shown(c.format);
        EXPECT_EQ(stop, c.text + c.stop) << shown(c.text) << " by " << shown(c.format);
    }
}

TEST_F(DateText, EncodeDateFailures)
{
    // Separators and quoted words of the pattern must be found in the text, including one at the
    // very end, as in yy- above a text that stops after the year. Month names are case-sensitive
    // here, so sep fails where Sep is read; encodeDateTime is more lenient.
    const struct {
        const wchar_t *text, *format;
    } cases[] = {
        {L"2009.05.18", L"yyyy-MM-dd"}, {L"2009-05", L"yyyy-MM-dd"},   {L"5/-1/07", L"dd/MM/yy"},
        {L"x", L"dd"},                  {L"18 sep 2009", L"d MMM yyyy"}, {L"18 Sxp", L"d MMM"},
        {L"2009-05-18 x", L"yyyy-MM-dd "}, {L"dax 5", L"'day' d"},      {L"day", L"'day' d"},
        {L"", L"d"},                    {L"18/05/09", L"dd/MM/yy-"},
    };
    for (const auto& c : cases) {
        int y, m, d;
        EXPECT_EQ(errorOf([&] { encodeDate(c.text, c.format, y, m, d); }), L"Invalid date")
            << shown(c.text) << " by " << shown(c.format);
    }
}

TEST_F(DateText, TwoDigitYearsFollowTheCurrentYear)
{
    int y, m, d;
    {
        // Replaces the fixture's clock inside this block only. The window now starts at 2060 - 50
        // = 2010, so 10 is the first year of it and 07 moves on to 2107.
        FixedClock later(GDateTime(2060, 1, 1));
        encodeDate(L"5/6/07", L"dd/MM/yy", y, m, d);
        EXPECT_EQ(y, 2107);
        encodeDate(L"5/6/10", L"dd/MM/yy", y, m, d);
        EXPECT_EQ(y, 2010);
    }
    // Relies on the block above having ended, which makes the current year 2026 again. A window of
    // 0 keeps two-digit years in the current century: 99 is 2099, not 1999.
    GDateTime::twoDigitYearCenturyWindow = 0;
    encodeDate(L"5/6/07", L"dd/MM/yy", y, m, d);
    EXPECT_EQ(y, 2007);
    encodeDate(L"5/6/99", L"dd/MM/yy", y, m, d);
    EXPECT_EQ(y, 2099);
}

TEST_F(DateText, EncodeDateTimeByPattern)
{
    // Missing date fields are -1 but missing time fields are 0. The text may end before the
    // pattern does: 18/5/2009 10 leaves the minutes at 0. No fraction is read, so the first case
    // stops at 19, before .123. With h or hh, an hour of 13 needs no designator, whereas 12 with
    // AM becomes 0 and 1 with PM becomes 13. Month names match in either case here.
    const struct {
        const wchar_t* text;
        const wchar_t* format;
        int year, month, day, hour, minute, second;
        int stop;
    } cases[] = {
        {L"2009-05-18 14:05:09.123", L"yyyy-MM-dd HH:mm:ss", 2009, 5, 18, 14, 5, 9, 19},
        {L"2009-05-18 12:05:09", L"yyyy-MM-dd HH:mm:ss", 2009, 5, 18, 12, 5, 9, 19},
        {L"2009-05-18 00:05:09", L"yyyy-MM-dd HH:mm:ss", 2009, 5, 18, 0, 5, 9, 19},
        {L"10:20", L"HH:mm", -1, -1, -1, 10, 20, 0, 5},
        {L"12:00 AM", L"hh:mm tt", -1, -1, -1, 0, 0, 0, 8},
        {L"12:30 pm", L"hh:mm tt", -1, -1, -1, 12, 30, 0, 8},
        {L"1:30 PM", L"h:mm tt", -1, -1, -1, 13, 30, 0, 7},
        {L"11:30 am", L"h:mm tt", -1, -1, -1, 11, 30, 0, 8},
        {L"12:15 A", L"h:mm t", -1, -1, -1, 0, 15, 0, 7},
        {L"12:15 p", L"h:mm t", -1, -1, -1, 12, 15, 0, 7},
        {L"PM 1:15", L"tt h:mm", -1, -1, -1, 13, 15, 0, 7},
        {L"AM 12:15", L"tt h:mm", -1, -1, -1, 0, 15, 0, 8},
        {L"13:15", L"h:mm", -1, -1, -1, 13, 15, 0, 5},
        {L"18/5/2009", L"dd/MM/yyyy, HH:mm", 2009, 5, 18, 0, 0, 0, 9},
        {L"18/5/2009 10", L"dd/MM/yyyy HH:mm", 2009, 5, 18, 10, 0, 0, 12},
        {L"18/05/09 10:00", L"dd/MM/yy HH:mm", 2009, 5, 18, 10, 0, 0, 14},
        {L"18/05/75 10:00", L"dd/MM/yy HH:mm", 2075, 5, 18, 10, 0, 0, 14},
        {L"Monday 18 May 2009", L"dddd d MMMM yyyy", 2009, 5, 18, 0, 0, 0, 18},
        {L"Mon,18 may 2009", L"ddd,d MMM yyyy", 2009, 5, 18, 0, 0, 0, 15},
        {L"Mon.18 SEPTEMBER 2009", L"ddd.d MMMM yyyy", 2009, 9, 18, 0, 0, 0, 21},
        {L"at 10h20", L"'at' HH'h'mm", -1, -1, -1, 10, 20, 0, 8},
        {L"18 May -01 23:59", L"d MMM yyy HH:mm", -1, 5, 18, 23, 59, 0, 16},
    };
    for (const auto& c : cases) {
        // The start values are the reverse of what a missing field gives, so each -1 in a date and
        // each 0 in a time must have been written.
        int y = 0, mo = 0, d = 0, h = -1, mi = -1, s = -1;
        const wchar_t* stop = nullptr;
        EXPECT_EQ(errorOf([&] { stop = encodeDateTime(c.text, c.format, y, mo, d, h, mi, s); }), noError)
            << shown(c.text) << " by " << shown(c.format);
        EXPECT_EQ(y, c.year) << shown(c.text) << " by " << shown(c.format);
        EXPECT_EQ(mo, c.month) << shown(c.text) << " by " << shown(c.format);
        EXPECT_EQ(d, c.day) << shown(c.text) << " by " << shown(c.format);
        EXPECT_EQ(h, c.hour) << shown(c.text) << " by " << shown(c.format);
        EXPECT_EQ(mi, c.minute) << shown(c.text) << " by " << shown(c.format);
        EXPECT_EQ(s, c.second) << shown(c.text) << " by " << shown(c.format);
        EXPECT_EQ(stop, c.text + c.stop) << shown(c.text) << " by " << shown(c.format);
    }
}

TEST_F(DateText, EncodeDateTimeFailures)
{
    // Unlike encodeDate, this function checks the whole date: 31/02/2009 fails, and so does
    // 29/02/1900, since 1900 was no leap year. Year 0 doesn't exist. An hour from 1 to 12 read by
    // h or hh is ambiguous without a designator and has its own message. The text 18/5/2009 is
    // refused when the pattern goes on with a blank, though a comma in that place is accepted
    // above.
    const struct {
        const wchar_t *text, *format, *error;
    } cases[] = {
        {L"10:20", L"hh:mm", L"Invalid time. Can't determine AM or PM."},
        {L"12:00", L"h:mm", L"Invalid time. Can't determine AM or PM."},
        {L"1:30 xm", L"h:mm tt", L"Invalid time. Can't determine AM or PM."},
        {L"13:00 PM", L"hh:mm tt", L"Invalid time."},
        {L"0:00 PM", L"h:mm tt", L"Invalid time."},
        {L"-3:00 PM", L"h:mm tt", L"Invalid time."},
        {L"2009-05-18 25:00", L"yyyy-MM-dd HH:mm", L"Invalid time."},
        {L"2009-05-18 10:60", L"yyyy-MM-dd HH:mm", L"Invalid time."},
        {L"2009-05-18 10:00:60", L"yyyy-MM-dd HH:mm:ss", L"Invalid time."},
        {L"10:00 PM", L"HH:mm ttt", L"Invalid date time format."},
        {L"31/02/2009 10:00", L"dd/MM/yyyy HH:mm", L"Invalid date"},
        {L"29/02/1900", L"dd/MM/yyyy", L"Invalid date"},
        {L"1/1/000", L"d/M/yyy", L"Invalid date"},
        {L"1/1/1000000", L"d/M/yyy", L"Invalid date"},
        {L"1/13/2009", L"d/M/yyyy", L"Invalid date"},
        {L"1/-1/2009", L"d/M/yyyy", L"Invalid date"},
        {L"1 Foo 2009", L"d MMM yyyy", L"Invalid date"},
        {L"2009-xx-18", L"yyyy-MM-dd", L"Invalid date"},
        {L"18/5", L"dd/MM/yyyy", L"Invalid date"},
        {L"18/5/2009", L"dd/MM/yyyy HH:mm", L"Invalid date"},
        {L"18/5/2009", L"dd/MM/yyyy 'at' HH", L"Invalid date"},
        {L"18-5-2009", L"dd/MM/yyyy", L"Invalid date"},
    };
    for (const auto& c : cases) {
        int y, mo, d, h, mi, s;
        EXPECT_EQ(errorOf([&] { encodeDateTime(c.text, c.format, y, mo, d, h, mi, s); }), c.error)
            << shown(c.text) << " by " << shown(c.format);
    }
}

TEST_F(DateText, Str2DateTimeByDefaultFormats)
{
    // Without a pattern, the text is either the long date with its weekday or a short date with a
    // time before or after it. A time separator decides whether a time is looked for. The message
    // for 18/05/2009 10: quotes a leading blank, because the time is read from what the date left
    // over. The date 31/02/2009 gets through reading and fails only when the value is built, hence
    // the different message.
    const struct {
        const wchar_t* text;
        std::optional<GDateTime> value;
        const wchar_t* error;
    } cases[] = {
        {L"Mon, 18 May 2009", GDateTime(2009, 5, 18), noError},
        {L"18/05/2009 10:20", GDateTime(2009, 5, 18, 10, 20, 0, 0), noError},
        {L"10:20 18/05/2009", GDateTime(2009, 5, 18, 10, 20, 0, 0), noError},
        {L"18/05/09", GDateTime(2009, 5, 18), noError},
        {L"18/05/2009 10:20:30.25 PM", GDateTime(2009, 5, 18, 22, 20, 30, 250), noError},
        {L"18/05/2009 12:00 AM", GDateTime(2009, 5, 18), noError},
        {L"12:00:01 am 18/05/2009", GDateTime(2009, 5, 18, 0, 0, 1, 0), noError},
        {L"10:20", std::nullopt, L"Invalid date"},
        {L"31/02/2009", std::nullopt, L"GDateTime: Invalid Date to encode"},
        {L"18 May 2009", std::nullopt, L"Invalid date"},
        {L"18/05/2009 10:", std::nullopt, L"Invalid time < 10:>."},
        // Without a time separator the text is a date alone, and what follows it is not read.
        {L"18/05/2009 10", GDateTime(2009, 5, 18), noError},
    };
    for (const auto& c : cases) {
        GDateTime read;
        EXPECT_EQ(errorOf([&] { read = GDateTime::str2dateTime(c.text); }), c.error) << shown(c.text);
        // An empty optional marks a case that must throw; the value read then has no meaning.
        if (c.value) {
            EXPECT_EQ(read.show(), c.value->show()) << shown(c.text);
        }
    }
}

TEST_F(DateText, Str2TimeDateAndDateTimeBuildValues)
{
    // A time alone is placed on day 1/1/1, so midnight equals a default-constructed value.
    EXPECT_EQ(GDateTime::str2time(L"12:00 AM"), GDateTime());
    EXPECT_EQ(GDateTime::str2time(L"12:00:00.5 PM"), GDateTime(12, 0, 0, 500));
    EXPECT_EQ(GDateTime::str2time(L"12:00"), GDateTime(12, 0, 0, 0));
    EXPECT_EQ(errorOf([] { GDateTime::str2time(L"25:00"); }), L"Invalid time <25:00>.");

    EXPECT_EQ(GDateTime::str2date(L"18/05/2009"), GDateTime(2009, 5, 18));
    EXPECT_EQ(GDateTime::str2date(L"2009-05-18", L"yyyy-MM-dd"), GDateTime(2009, 5, 18));
    EXPECT_EQ(errorOf([] { GDateTime::str2date(L"31/02/07"); }), L"GDateTime: Invalid Date to encode");

    // The fraction is left unread and the milliseconds become 0, without an error.
    EXPECT_EQ(GDateTime::str2dateTime(L"2009-05-18 14:05:09.123", L"yyyy-MM-dd HH:mm:ss"),
              GDateTime(2009, 5, 18, 14, 5, 9, 0));
    EXPECT_EQ(GDateTime::str2dateTime(L"18/05/2009 12:00 AM", L"dd/MM/yyyy hh:mm tt"), GDateTime(2009, 5, 18));
    // The pattern names no date, so year, month and day arrive as -1 and no value can be built
    // from them.
    EXPECT_EQ(errorOf([] { GDateTime::str2dateTime(L"10:20", L"HH:mm"); }), L"GDateTime: Invalid Date to encode");
}

TEST_F(DateText, WrittenTextReadsBack)
{
    // The values have no milliseconds, because the patterns below don't write any and the
    // comparison would fail. They cover a year before 1, the largest year, a three-digit year at
    // noon, and a leap day half an hour after midnight.
    const GDateTime values[] = {GDateTime(2009, 5, 18, 14, 5, 9, 0), GDateTime(-44, 3, 15, 0, 0, 0, 0),
                                GDateTime(maxYear, 12, 31, 23, 59, 59, 0), GDateTime(100, 1, 1, 12, 0, 0, 0),
                                GDateTime(2024, 2, 29, 0, 30, 0, 0)};
    for (const GDateTime& value : values) {
        // Only yyy gives back each of these years: yyyy would cut a long year to its last four
        // digits.
        for (const wchar_t* pattern : {L"yyy-MM-dd HH:mm:ss", L"dddd d MMMM yyy h:mm:ss tt", L"ddd, d MMM yyy HH:mm:ss"}) {
            const std::wstring text = value.dateTime2str(pattern);
            EXPECT_EQ(GDateTime::str2dateTime(text.c_str(), pattern), value) << shown(text.c_str());
        }
        // The long format has no time of day, so only the day numbers can agree.
        const std::wstring longDate = value.dateTime2str(GDateTime::longDateFormat.c_str());
        EXPECT_EQ(GDateTime::str2dateTime(longDate.c_str()).dayNumber, value.dayNumber) << shown(longDate.c_str());
    }
}
