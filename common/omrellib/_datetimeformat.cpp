/*
 * Writes a date and time as text by walking a pattern: each run of a known letter becomes one
 * directive, and other characters are copied. The value is decoded once up front, and names,
 * designators and default formats come from the class's static text settings, so changing those
 * changes the output.
 */
#include "omrellib/_datetime.h"

#include "omrellib/_misc.h"

#include <cstdlib>

namespace Omrel::DateTime {

namespace {

// The longest directive each pattern letter makes; 0 for letters that are copied.
int longestDirective(wchar_t letter)
{
    switch (letter) {
    case L'H':
    case L'h':
    case L'm':
    case L's':
    case L't':
        return 2;
    case L'd':
    case L'M':
    case L'y':
        return 4;
    default:
        return 0;
    }
}

// At least minDigits decimal digits of a value of 0 or more.
std::wstring padded(int value, int minDigits)
{
    std::wstring digits = intToString(value, 10);
    // The test also keeps the unsigned subtraction below from wrapping.
    if (static_cast<int>(digits.size()) < minDigits)
        digits.insert(0, minDigits - digits.size(), L'0');
    return digits;
}

// The last digits of the year; a year before 1 keeps its sign in front of them.
std::wstring lastYearDigits(int year, int count, int modulus)
{
    // Year -5 with two digits gives -05, and 12345 with four gives 2345.
    return (year < 0 ? L"-" : L"") + padded(std::abs(year) % modulus, count);
}

} // namespace

std::wstring GDateTime::dateTime2str(const wchar_t* format) const
{
    int year, month, day, hour, minute, second, millisecond;
    decodeDate(year, month, day);
    decodeTime(hour, minute, second, millisecond);
    // Hours 0 and 12 both show as 12, and 13 as 1.
    const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
    const std::wstring& designator = hour < 12 ? amString : pmString;

    std::wstring out;
    // A null format gives an empty string.
    for (const wchar_t* p = format; p && *p;) {
        const wchar_t letter = *p;
        const int longest = longestDirective(letter);
        if (longest == 0) {
            out += *p++;
            continue;
        }
        int run = 1;
        // A longer run splits: at nine o'clock HHH is HH and then H, giving 099.
        while (run < longest && p[run] == letter)
            ++run;
        p += run;
        // Runs of one write as many digits as needed, runs of two at least two.
        switch (letter) {
        case L'H':
            out += padded(hour, run);
            break;
        case L'h':
            out += padded(hour12, run);
            break;
        case L'm':
            out += padded(minute, run);
            break;
        case L's':
            out += padded(second, run);
            break;
        case L't':
            // substr stops at the designator's end, so a short or empty one is fine.
            out += designator.substr(0, run);
            break;
        case L'd':
            out += run <= 2 ? padded(day, run) : run == 3 ? shortDayNames[dayOfWeek()] : longDayNames[dayOfWeek()];
            break;
        case L'M':
            out += run <= 2 ? padded(month, run) : run == 3 ? shortMonthNames[month - 1] : longMonthNames[month - 1];
            break;
        case L'y':
            switch (run) {
            case 1:
                out += lastYearDigits(year, 1, 10);
                break;
            case 2:
                out += lastYearDigits(year, 2, 100);
                break;
            case 3:
                // The only form that writes the whole year, sign included and unpadded.
                out += intToString(year, 10);
                break;
            default:
                out += lastYearDigits(year, 4, 10000);
                break;
            }
            break;
        }
    }
    return out;
}

std::wstring GDateTime::dateTime2str() const { return dateTime2str((shortDateFormat + L" " + timeFormat).c_str()); }

std::wstring GDateTime::show() const
{
    // Milliseconds have no pattern letter, so they are appended here; yyy keeps the year complete.
    return dateTime2str(L"yyy/M/d H:mm:ss") + L"." + padded(msOfDay % 1000, 3);
}

} // namespace Omrel::DateTime
