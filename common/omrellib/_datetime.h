#pragma once
// Calendar date with a time of day to the millisecond, without a time zone: a GDateTime holds local
// wall-clock time as it was given. Proleptic Gregorian calendar without a year 0 (the year before 1
// is -1, and years of -1 or less are as long as the astronomical year y + 1, so -1 and -5 are leap
// years); valid years run from -1000000 to 999999.

#include "omrellib/_exception.h"
#include "omrellib/_timeduration.h"

#include <compare>
#include <string>

namespace Omrel::DateTime {

class GDateTimeException : public Exceptions::OmrelLibException {
public:
    explicit GDateTimeException(std::wstring message) : OmrelLibException(std::move(message)) {}
};

constexpr int minYear = -1000000;
constexpr int maxYear = 999999;

// Month lengths; row 1 is for leap years.
inline constexpr int dayTable[2][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};

// Days before each month, and the year's length last; row 1 is for leap years.
inline constexpr int monthDayTable[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
};

class GDateTime {
public:
    // Day 0 (1 January of year 1, a Monday) at 00:00:00.000; the other forms encode their parts on
    // top of that and throw GDateTimeException for parts that do not exist.
    GDateTime() = default;
    GDateTime(int year, int month, int day);
    GDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond);
    GDateTime(int hour, int minute, int second, int millisecond);

    static bool isLeapYear(int year);
    static int monthDays(int year, int month);

    // False, and nothing changed, for a date or time that does not exist.
    [[nodiscard]] bool doEncodeDate(int year, int month, int day);
    [[nodiscard]] bool doEncodeTime(int hour, int minute, int second, int millisecond);
    // The same, throwing GDateTimeException instead of returning false.
    void encodeDate(int year, int month, int day);
    void encodeTime(int hour, int minute, int second, int millisecond);

    void decodeDate(int& year, int& month, int& day) const;
    void decodeTime(int& hour, int& minute, int& second, int& millisecond) const;
    int year() const;
    int month() const;
    int day() const;
    int currentMonthDays() const;
    // 0 for Monday through 6 for Sunday.
    int dayOfWeek() const;

    // Step a date by one day, across year -1 to 1; false, and nothing changed, for an invalid date.
    [[nodiscard]] static bool nextDay(int& year, int& month, int& day);
    [[nodiscard]] static bool prevDay(int& year, int& month, int& day);

    // Moves by whole months keeping the time of day. A day that the month reached lacks rolls over
    // into the next month with incrementMonth and is clipped to the month's end with
    // decrementMonth (which moves by -months). False, and nothing changed, outside the year range.
    [[nodiscard]] bool incrementMonth(int months);
    [[nodiscard]] bool decrementMonth(int months);
    [[nodiscard]] bool incrementYear(int years);
    [[nodiscard]] bool decrementYear(int years);

    // The current local date and time, from the clock set by setClock or else the system's.
    static GDateTime now();
    using Clock = GDateTime (*)();
    // Replaces the clock behind now() (null restores the system's); returns the one it replaces.
    static Clock setClock(Clock clock);

    // year/month/day hour:mm:ss.mmm, for traces.
    std::wstring show() const;

    // Neither checks the year range.
    GDateTime& operator+=(const GTimeDuration& span);
    // The span from other to this value.
    GTimeDuration operator-(const GDateTime& other) const;

    // By day, then by millisecond.
    auto operator<=>(const GDateTime&) const = default;

    // Text forms. Pattern letters: H HH h hh m mm s ss d dd ddd dddd M MM MMM MMMM y yy yyy yyyy t tt;
    // every other character is copied.
    std::wstring dateTime2str(const wchar_t* format) const;
    // shortDateFormat, a blank and timeFormat.
    std::wstring dateTime2str() const;
    static GDateTime str2time(const wchar_t* text);
    static GDateTime str2date(const wchar_t* text, const wchar_t* format);
    static GDateTime str2date(const wchar_t* text);
    static GDateTime str2dateTime(const wchar_t* text, const wchar_t* format);
    // A date alone, a time then a date, or a date then a time, by the default formats.
    static GDateTime str2dateTime(const wchar_t* text);

    // Fills the names and the time-zone values; runs once at start-up.
    static void refreshLocaleInfo();

    // Text settings, set once at start-up. The names are English whatever the process locale, so
    // that text written here reads back anywhere.
    static std::wstring dateSeparator;
    static std::wstring timeSeparator;
    static std::wstring timeFormat;
    static std::wstring amString;
    static std::wstring pmString;
    static std::wstring shortDateFormat;
    static std::wstring longDateFormat;
    static std::wstring shortDayNames[7]; // Monday first
    static std::wstring longDayNames[7];
    static std::wstring shortMonthNames[12];
    static std::wstring longMonthNames[12];
    static std::wstring decimalSeparator;
    // Two-digit years fall in the hundred years from the current year minus this.
    static int twoDigitYearCenturyWindow;
    // Whether the local zone has daylight-saving rules at all.
    static bool Daylight;
    // Minutes to add to local time to get UTC, as at start-up.
    static int UTCBias;
    static int StandartBias;
    static int DaylightBias;

    int dayNumber = 0; // days from 1 January of year 1; negative before it
    int msOfDay = 0;   // 0..86399999

private:
    static bool isValidDate(int year, int month, int day);
    bool moveMonths(long long months, bool clipDay);
};

} // namespace Omrel::DateTime
