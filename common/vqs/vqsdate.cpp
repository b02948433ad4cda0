/*
 * Implements the script Date. An object stores its moment in UTC as a day number and the
 * milliseconds within that day; local time is derived when a part is read or text is made, and
 * local input is converted to UTC before it is stored. Both directions use timeZoneMinutes, one
 * offset for all dates, so init must run before local times are right. Scripts see moments as
 * milliseconds since 1 January 1970 UTC, converted by dateTimeValue and dateFromTimeValue, which
 * also enforce the calendar's range.
 */
#include "vqs/vqsdate.h"

#include "omrellib/_assert.h"
#include "omrellib/_debug.h"
#include "omrellib/_floordiv.h"
#include "omrellib/_wformat.h"
#include "vqs/vqsscripttext.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

DBG_UNIT_REGISTER()

namespace Omrel::VQS {

using DateTime::GDateTime;
using DateTime::GDateTimeException;
using DateTime::GTimeDuration;
using DateTime::msPerDay;

// The address of this object identifies the type: getClass returns it for each date.
VqsDateClass vqsDateClass;

// Set here rather than in init, so that time values are right from the first static initialiser.
GDateTime VqsDateImp::epochStart(1970, 1, 1);
// Minutes local time is ahead of UTC, 120 for UTC+2. Until init runs it is 0 and local time equals
// UTC.
int VqsDateImp::timeZoneMinutes = 0;

namespace {

const wchar_t* const invalidDate = L"GDateTime: Invalid Date to encode";
const wchar_t* const invalidTime = L"GDateTime: Invalid Time to encode";
const wchar_t* const dateTimeFormat = L"ddd, d MMM yyy HH:mm:ss";
const wchar_t* const dateFormat = L"ddd, d MMM yyy";
const wchar_t* const timeFormat = L"HH:mm:ss";

// UTC minus local time, in minutes.
int zoneOffset()
{
    // The sign is the one scripts expect from getTimezoneOffset: -120 for UTC+2.
    return -VqsDateImp::timeZoneMinutes;
}

// Shifts by whole days and minutes, carrying milliseconds past either end of the day.
GDateTime shifted(const GDateTime& value, int days, int minutes)
{
    GDateTime result = value;
    // 23:30 is 84600000 ms; adding 120 minutes gives 91800000, which is one day and 5400000 ms, so
    // 01:30 on the next day. Going back 60 minutes from 00:30 gives -1800000, and the floor
    // division makes that 23:30 of the day before; plain division would leave the day unchanged
    // and the milliseconds negative.
    const long long ms = static_cast<long long>(value.msOfDay) + minutes * 60000LL;
    result.dayNumber = static_cast<int>(value.dayNumber + days + floorDiv(ms, msPerDay));
    result.msOfDay = static_cast<int>(floorMod(ms, msPerDay));
    return result;
}

// The earliest and latest time values of the calendar.
long long firstTimeValue()
{
    // Computed on first use and then kept, since the value is derived from epochStart.
    static const long long value = dateTimeValue(GDateTime(DateTime::minYear, 1, 1));
    return value;
}

long long lastTimeValue()
{
    static const long long value = dateTimeValue(GDateTime(DateTime::maxYear, 12, 31, 23, 59, 59, 999));
    return value;
}

// The local date-time of the constructor's parts: year and month required, the day 1 and the time
// 0 when absent. Parts are checked, never rolled over.
GDateTime localFromParts(const VqsValueVector& args)
{
    // The defaults hold for parts not passed; arguments beyond the seventh are ignored.
    int parts[7] = {0, 0, 1, 0, 0, 0, 0};
    for (size_t i = 0; i < args.size() && i < 7; ++i) {
        // Script arguments 2024, 1, 29 become year 2024, month 2, day 29.
        const double number = args[i].toNumber() + (i == 1 ? 1 : 0); // months count from 0 in scripts
        // NaN and numbers outside the int range fail here; the first three parts report a date
        // error, the rest a time error.
        if (!truncatedToInt(number, parts[i]))
            throw GDateTimeException(i < 3 ? invalidDate : invalidTime);
    }
    return GDateTime(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], parts[6]);
}

// Reads the text as local wall-clock time; the callers still have to pass the result through
// toUtc.
GDateTime parsedLocal(VqsParserBase* parser, const VqsValue& value)
{
    return GDateTime::str2dateTime(value.toString(parser).c_str());
}

} // namespace

long long dateTimeValue(const GDateTime& utc)
{
    const GDateTime& epoch = VqsDateImp::epochStart;
    // One second past midnight on 2 January 1970 gives 1 * 86400000 + 1000 = 86401000. The day
    // number is widened first so that the product is formed in 64 bits.
    return (static_cast<long long>(utc.dayNumber) - epoch.dayNumber) * msPerDay + (utc.msOfDay - epoch.msOfDay);
}

bool dateFromTimeValue(long long timeValue, GDateTime& utc)
{
    // Out of range returns before utc is written, so the caller's value survives a failure.
    if (timeValue < firstTimeValue() || timeValue > lastTimeValue())
        return false;
    utc = VqsDateImp::epochStart;
    utc += GTimeDuration::milliseconds(timeValue);
    return true;
}

bool dateFromTimeValue(double timeValue, GDateTime& utc)
{
    // The test comes before the cast, which is defined only within the 64-bit range. Time values
    // this far out are not all exact doubles: the clamp keeps the calendar's last millisecond,
    // whose double rounds up, readable.
    const double whole = std::trunc(timeValue);
    // Written as a negated "inside" test so that NaN, for which each comparison is false, is
    // refused as well.
    if (!(whole >= static_cast<double>(firstTimeValue()) && whole <= static_cast<double>(lastTimeValue())))
        return false;
    return dateFromTimeValue(std::clamp(static_cast<long long>(whole), firstTimeValue(), lastTimeValue()), utc);
}

// Drops the fraction toward zero: 3.9 gives 3 and -3.9 gives -3. The range is tested after
// truncation, so 2147483647.5 still fits; NaN and infinities are refused, and out is left alone on
// failure.
bool truncatedToInt(double value, int& out)
{
    const double whole = std::trunc(value);
    if (!(whole >= -2147483648.0 && whole <= 2147483647.0))
        return false;
    out = static_cast<int>(whole);
    return true;
}

void VqsDateImp::init()
{
    // The biases are minutes to add to local time to reach UTC. With a UTCBias of -60 and a
    // DaylightBias of -60 in effect, z is -120 and timeZoneMinutes becomes 120. Whether daylight
    // time applies is decided here once, not per date.
    const int z = GDateTime::UTCBias + (GDateTime::Daylight ? GDateTime::DaylightBias : GDateTime::StandartBias);
    timeZoneMinutes = -z;
    // Skips the three letters "GMT" to log just the sign and digits.
    DBG_TRACE(L"Script dates: local time is UTC %s", getGMTString().c_str() + 3);
}

// At UTC+2 z is -120, so 120 minutes are added and 22:30 UTC becomes 00:30 on the next day.
GDateTime VqsDateImp::toLocal(const GDateTime& utc)
{
    const int z = zoneOffset();
    return shifted(utc, -(z / 1440), -(z % 1440));
}

// The exact inverse of toLocal: the same split of z with the signs turned round, so a date
// survives the trip both ways.
GDateTime VqsDateImp::toUtc(const GDateTime& local)
{
    const int z = zoneOffset();
    return shifted(local, z / 1440, z % 1440);
}

VqsClassRTI* VqsDateImp::getClass() const
{
    return &vqsDateClass;
}

std::wstring VqsDateImp::getGMTString()
{
    // The sign is printed separately, so the digits come from the absolute value: -210 minutes
    // gives GMT-0330.
    const int magnitude = std::abs(timeZoneMinutes);
    return formatWide(L"GMT%c%02d%02d", timeZoneMinutes >= 0 ? L'+' : L'-', magnitude / 60, magnitude % 60);
}

std::wstring VqsDateImp::toString(VqsParserBase*) const
{
    return toLocal(dateTime).dateTime2str(dateTimeFormat) + L" " + getGMTString();
}

std::wstring VqsDateImp::toPrintableString(int) const
{
    // Script text must give the same moment back, whatever the zone of the script that runs it.
    if (VqsScriptTextScope::current())
        return L"new Date(" + std::to_wstring(static_cast<long long>(getDateNumericMS())) + L")";
    return toString(nullptr);
}

double VqsDateImp::getDateNumericMS() const
{
    return static_cast<double>(dateTimeValue(dateTime));
}

// On an unusable number the exception leaves the old date in place, because dateTime is written
// only on success.
void VqsDateImp::setDateNumericMS(double ms)
{
    if (!dateFromTimeValue(ms, dateTime))
        throw GDateTimeException(invalidDate);
}

int VqsDateImp::readPart(Part part, bool utc) const
{
    // The choice of zone comes first, since the shift can change the day, month and year as well
    // as the hours.
    const GDateTime value = utc ? dateTime : toLocal(dateTime);
    const int ms = value.msOfDay;
    switch (part) {
    case milliseconds: return ms % 1000;
    // At 12:34:56.789 ms is 45296789: seconds are 45296 - 60 * 754 = 56, minutes 754 - 60 * 12 =
    // 34, hours 12.
    case seconds: return ms / 1000 - 60 * (ms / 60000);
    case minutes: return ms / 60000 - 60 * (ms / 3600000);
    case hours: return ms / 3600000;
    case date: return value.day();
    // Counted from 0 for scripts, matching the 1 that localFromParts adds.
    case month: return value.month() - 1;
    case fullYear: return value.year();
    // 700000000 is a multiple of 7, so the sum acts as dayNumber + 1 and day 0 gives 1, Monday,
    // with Sunday as 0. The long long constant keeps the addition in 64 bits.
    case weekday: return static_cast<int>(floorMod(value.dayNumber + 700000001LL, 7)); // day 0 was a Monday
    }
    DBG_ASSERT_TEXT(false, "unknown date part");
    return 0;
}

// --- script methods ---

VqsValue VqsDateImp::Date(VqsParserBase* parser, const VqsValueVector& args)
{
    // A lone number is a UTC time value, not a year: new Date(2024) is about two seconds after the
    // epoch. A lone value of another type is parsed as local text, and two or more arguments are
    // local parts. An exception from any branch leaves dateTime as it was.
    if (args.empty())
        dateTime = toUtc(GDateTime::now());
    else if (args.size() == 1 && args[0].isNumericType())
        setDateNumericMS(args[0].toNumber());
    else if (args.size() == 1)
        dateTime = toUtc(parsedLocal(parser, args[0]));
    else
        dateTime = toUtc(localFromParts(args));
    return thisValue();
}

VqsValue VqsDateImp::parse(VqsParserBase* parser, const VqsValue& text)
{
    // Returns the time value of the text without changing this object's own date.
    return VqsValue(static_cast<double>(dateTimeValue(toUtc(parsedLocal(parser, text)))));
}

VqsValue VqsDateImp::valueOf(VqsParserBase*)
{
    return VqsValue(getDateNumericMS());
}

VqsValue VqsDateImp::toDateString(VqsParserBase*)
{
    return VqsValue(toLocal(dateTime).dateTime2str(dateFormat));
}

VqsValue VqsDateImp::toTimeString(VqsParserBase*)
{
    return VqsValue(toLocal(dateTime).dateTime2str(timeFormat) + L" " + getGMTString());
}

VqsValue VqsDateImp::toUTCString(VqsParserBase*)
{
    return VqsValue(dateTime.dateTime2str(dateTimeFormat) + L" UTC");
}

VqsValue VqsDateImp::getTimezoneOffset(VqsParserBase*)
{
    // Does not depend on the date held by the object.
    return VqsValue(zoneOffset());
}

VqsValue VqsDateImp::setTime(VqsParserBase*, const VqsValue& time)
{
    const double number = time.toNumber();
    setDateNumericMS(number);
    // Returns the argument as passed: setTime(1.9) stores 1 ms but gives back 1.9.
    return VqsValue(number);
}

// --- the class ---

VqsDateClass::VqsDateClass()
{
    using D = VqsDateImp;
    setName(L"Date", nullptr);
    description.clear();
    unregisterMethod(L"Object");
    // The count -1 goes with a handler that receives its arguments as a vector and sorts them out
    // by their number.
    registerImpMethod(L"Date", &D::Date, -1,
                      L"Creates a new Date: with no argument the current date and time; with a number the date "
                      L"that many milliseconds after midnight January 1, 1970 UTC; with a string the date and time "
                      L"it represents; otherwise from year and month (January==0) and the optional day of month, "
                      L"hours, minutes, seconds and milliseconds, in local time.",
                      L"new Date ([year, month [,date [,hours [,minutes [,seconds [,ms]]]]]])");
    registerImpMethod(L"parse", &D::parse, 1,
                      L"Parse specified string as date and return the number of milliseconds between that date and "
                      L"midnight January 1, 1970",
                      L"");
    const std::wstring valueOfText = L"Return the number of milliseconds between this date and midnight January 1, 1970";
    registerImpMethod(L"valueOf", &D::valueOf, 0, valueOfText, L"");
    registerImpMethod(L"toDateString", &D::toDateString, 0, L"Convert date to a human-readable string.", L"");
    registerImpMethod(L"toTimeString", &D::toTimeString, 0, L"Convert time to a human-readable string.", L"");
    registerImpMethod(L"toUTCString", &D::toUTCString, 0, L"Convert date and time to a UTC string.", L"");
    // The part readers are instances of one template, named by the part and by whether it is taken
    // in UTC (true) or local time (false). The pair must agree with the script name beside it, as
    // the compiler cannot check that.
    registerImpMethod(L"getDate", &D::getPart<D::date, false>, 0, L"Get day of the month of this date.", L"");
    registerImpMethod(L"getDay", &D::getPart<D::weekday, false>, 0, L"Get week day of this date (Sunday==0).", L"");
    registerImpMethod(L"getFullYear", &D::getPart<D::fullYear, false>, 0, L"Get year of this date.", L"");
    registerImpMethod(L"getHours", &D::getPart<D::hours, false>, 0, L"Get hour part of this date.", L"");
    registerImpMethod(L"getMilliseconds", &D::getPart<D::milliseconds, false>, 0,
                      L"Get milliseconds part of this date.", L"");
    registerImpMethod(L"getMinutes", &D::getPart<D::minutes, false>, 0, L"Get minutes part of this date.", L"");
    registerImpMethod(L"getMonth", &D::getPart<D::month, false>, 0, L"Get month of this date (January==0).", L"");
    registerImpMethod(L"getSeconds", &D::getPart<D::seconds, false>, 0, L"Get seconds part of this date.", L"");
    // getTime and valueOf share one implementation, so they give the same number.
    registerImpMethod(L"getTime", &D::valueOf, 0, valueOfText, L"");
    registerImpMethod(L"getTimezoneOffset", &D::getTimezoneOffset, 0, L"Get current time zone offset in minutes.",
                      L"");
    registerImpMethod(L"getUTCDate", &D::getPart<D::date, true>, 0, L"Get day of the month of this date in UTC.", L"");
    registerImpMethod(L"getUTCDay", &D::getPart<D::weekday, true>, 0,
                      L"Get week day of this date in UTC (Sunday==0)", L"");
    registerImpMethod(L"getUTCFullYear", &D::getPart<D::fullYear, true>, 0, L"Get year of this date in UTC.", L"");
    registerImpMethod(L"getUTCHours", &D::getPart<D::hours, true>, 0, L"Get hour part of this date in UTC.", L"");
    registerImpMethod(L"getUTCMilliseconds", &D::getPart<D::milliseconds, true>, 0,
                      L"Get milliseconds part of this date in UTC.", L"");
    registerImpMethod(L"getUTCMinutes", &D::getPart<D::minutes, true>, 0, L"Get minutes part of this date in UTC.",
                      L"");
    registerImpMethod(L"getUTCMonth", &D::getPart<D::month, true>, 0,
                      L"Get month of this date in UTC (January==0).", L"");
    registerImpMethod(L"getUTCSeconds", &D::getPart<D::seconds, true>, 0, L"Get seconds part of this date in UTC.",
                      L"");
    registerImpMethod(L"setTime", &D::setTime, 1,
                      L"Set date and time value as milliseconds since midnight January 1, 1970", L"");
    // Each setter is registered with one argument: setHours, for example, takes no minutes along
    // with the hours.
    registerImpMethod(L"setDate", &D::setPart<D::date, false>, 1, L"Set day of month.", L"");
    registerImpMethod(L"setFullYear", &D::setPart<D::fullYear, false>, 1, L"Set year.", L"");
    registerImpMethod(L"setHours", &D::setPart<D::hours, false>, 1, L"Set hour part of this date/time.", L"");
    registerImpMethod(L"setMilliseconds", &D::setPart<D::milliseconds, false>, 1,
                      L"Set milliseconds part of this date/time.", L"");
    registerImpMethod(L"setMinutes", &D::setPart<D::minutes, false>, 1, L"Set minutes part of this date/time.", L"");
    registerImpMethod(L"setMonth", &D::setPart<D::month, false>, 1, L"Set month.", L"");
    registerImpMethod(L"setSeconds", &D::setPart<D::seconds, false>, 1, L"Set seconds part of this date/time.", L"");
    registerImpMethod(L"setUTCDate", &D::setPart<D::date, true>, 1, L"Set day of month in UTC.", L"");
    registerImpMethod(L"setUTCFullYear", &D::setPart<D::fullYear, true>, 1, L"Set year in UTC.", L"");
    registerImpMethod(L"setUTCHours", &D::setPart<D::hours, true>, 1, L"Set hour part of this date/time in UTC.", L"");
    registerImpMethod(L"setUTCMilliseconds", &D::setPart<D::milliseconds, true>, 1,
                      L"Set milliseconds part of this date/time in UTC.", L"");
    registerImpMethod(L"setUTCMinutes", &D::setPart<D::minutes, true>, 1,
                      L"Set minutes part of this date/time in UTC.", L"");
    registerImpMethod(L"setUTCMonth", &D::setPart<D::month, true>, 1, L"Set month in UTC.", L"");
    registerImpMethod(L"setUTCSeconds", &D::setPart<D::seconds, true>, 1,
                      L"Set seconds part of this date/time in UTC.", L"");
    constructorFunc = constructorFuncImp;
}

// Creates the bare object; the Date method then gives it its moment from the script's arguments.
VqsValue VqsDateClass::constructorFuncImp()
{
    return VqsValue::newComplex(new VqsDateImp);
}

} // namespace Omrel::VQS
