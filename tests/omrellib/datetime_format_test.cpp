/*
 * Checks the text that dateTime2str builds from a value and a pattern, compared with literal
 * strings. Most tests run a table in a loop and print the failing case. The AM and PM designators
 * are static settings shared by the whole process, so the test that changes them holds a guard
 * that puts them back; the other tests count on the defaults.
 */
#include "omrellib/_datetime.h"

#include "datetime_support.h"

#include <gtest/gtest.h>

using namespace Omrel::DateTime;

TEST(DateTime2Str, EveryPatternLetter)
{
    // Single-digit day, month, minute and second and an afternoon hour make the padded and
    // unpadded forms differ. In the quoted case below, the t of 'at' still counts as a directive,
    // which gives 'aP'.
    const GDateTime value(2009, 5, 8, 14, 5, 9, 123); // a Friday
    const struct {
        const wchar_t* pattern;
        const wchar_t* text;
    } cases[] = {
        {L"H", L"14"},         {L"HH", L"14"},          {L"h", L"2"},
        {L"hh", L"02"},        {L"m", L"5"},            {L"mm", L"05"},
        {L"s", L"9"},          {L"ss", L"09"},          {L"d", L"8"},
        {L"dd", L"08"},        {L"ddd", L"Fri"},        {L"dddd", L"Friday"},
        {L"M", L"5"},          {L"MM", L"05"},          {L"MMM", L"May"},
        {L"MMMM", L"May"},     {L"y", L"9"},            {L"yy", L"09"},
        {L"yyy", L"2009"},     {L"yyyy", L"2009"},      {L"t", L"P"},
        {L"tt", L"PM"},        {L"", L""},
        // Runs longer than a directive start a new one with the letters left over.
        {L"ddddd", L"Friday8"}, {L"HHH", L"1414"},     {L"yyyyyy", L"200909"},
        {L"ttt", L"PMP"},
        // Everything else is copied, quotes included: writing knows no quoting.
        {L"'at' HH:mm", L"'aP' 14:05"}, {L"YDS T", L"YDS T"}, {L"\u00e0 \u00df", L"\u00e0 \u00df"},
        {L"yyyy-MM-dd HH:mm:ss", L"2009-05-08 14:05:09"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(value.dateTime2str(c.pattern), c.text) << "pattern " << testing::PrintToString(std::wstring(c.pattern));
}

TEST(DateTime2Str, ExamplesOfReportsScriptsAndTheDefaultPattern)
{
    const GDateTime value(2009, 5, 18, 14, 5, 9, 0);
    EXPECT_EQ(value.dateTime2str(L"yyyy-MM-dd HH:mm:ss"), L"2009-05-18 14:05:09");
    EXPECT_EQ(value.dateTime2str(L"ddd, d MMM yyy HH:mm:ss"), L"Mon, 18 May 2009 14:05:09");
    EXPECT_EQ(value.dateTime2str(), L"18/05/09 14:05:09");
    EXPECT_EQ(value.dateTime2str(GDateTime::longDateFormat.c_str()), L"Mon, 18 May 2009");
    EXPECT_EQ(GDateTime(2026, 12, 14).dateTime2str(L"dddd d MMMM, MMM"), L"Monday 14 December, Dec");
    // A default-constructed value is day 1/1/1, a Monday.
    EXPECT_EQ(GDateTime().dateTime2str(L"dddd"), L"Monday");
}

TEST(DateTime2Str, TwelveHourClock)
{
    const struct {
        int hour, minute;
        const wchar_t* text;
    } cases[] = {
        {0, 30, L"12:30 AM"}, {1, 0, L"1:00 AM"},   {11, 59, L"11:59 AM"},
        {12, 0, L"12:00 PM"}, {14, 5, L"2:05 PM"},  {23, 1, L"11:01 PM"},
    };
    // The four-argument constructor takes hour, minute, second and millisecond. Hours 0 and 12 are
    // both written as 12, and only the designator tells them apart.
    for (const auto& c : cases)
        EXPECT_EQ(GDateTime(c.hour, c.minute, 0, 0).dateTime2str(L"h:mm tt"), c.text);
}

TEST(DateTime2Str, OneCharacterDesignatorsWriteWhatTheyHave)
{
    // Two pattern letters take at most two characters of the designator, so a shorter or empty one
    // must not be read past its end.
    SavedTextSettings saved;
    GDateTime::amString = L"a";
    GDateTime::pmString = L"";
    EXPECT_EQ(GDateTime(9, 0, 0, 0).dateTime2str(L"h tt|t"), L"9 a|a");
    EXPECT_EQ(GDateTime(21, 0, 0, 0).dateTime2str(L"h tt|t"), L"9 |");
}

TEST(DateTime2Str, YearsOfFewDigitsAndBeforeOne)
{
    // The one, two and four letter forms keep only the last digits and put the sign in front: -44
    // gives -4, -44 and -0044, and 123456 gives 6, 56 and 3456. Only yyy writes the whole year.
    const struct {
        int year;
        const wchar_t *y, *yy, *yyy, *yyyy;
    } cases[] = {
        {987, L"7", L"87", L"987", L"0987"},
        {2005, L"5", L"05", L"2005", L"2005"},
        {1, L"1", L"01", L"1", L"0001"},
        {123456, L"6", L"56", L"123456", L"3456"},
        {-1, L"-1", L"-01", L"-1", L"-0001"},
        {-44, L"-4", L"-44", L"-44", L"-0044"},
        {minYear, L"-0", L"-00", L"-1000000", L"-0000"},
    };
    for (const auto& c : cases) {
        const GDateTime value(c.year, 3, 15);
        EXPECT_EQ(value.dateTime2str(L"y"), c.y) << c.year;
        EXPECT_EQ(value.dateTime2str(L"yy"), c.yy) << c.year;
        EXPECT_EQ(value.dateTime2str(L"yyy"), c.yyy) << c.year;
        EXPECT_EQ(value.dateTime2str(L"yyyy"), c.yyyy) << c.year;
    }
}
