#pragma once
// The script Date: one point in time, held as a date-time in UTC. Local time differs from it by
// the one zone offset in force when the program started, whatever the season of the date.
//
// A time value is the number of milliseconds since 1 January 1970 UTC, always a whole number.
// Dates stay within the calendar's years -1000000 to 999999: a time value beyond them is refused
// with the calendar's error, and a setter that would move a date beyond them changes nothing.

#include "omrellib/_datetime.h"
#include "vqs/vqsobject.h"

#include <string>

namespace Omrel::VQS {

class VqsDateImp : public VqsObjectImp {
public:
    // What a getter reads or a setter moves.
    enum Part { milliseconds, seconds, minutes, hours, date, month, fullYear, weekday };

    VqsClassRTI* getClass() const override;
    std::wstring toString(VqsParserBase* parser) const override;
    std::wstring toPrintableString(int depth) const override;

    // For the agent codec: the time value, and the date set from one (truncated toward zero).
    double getDateNumericMS() const;
    void setDateNumericMS(double ms);
    // "GMT+hhmm" or "GMT-hhmm" for the zone offset.
    static std::wstring getGMTString();

    // Takes the zone offset from the foundation library; once at start-up, before any script runs.
    static void init();

    // 1 January 1970, 00:00:00.000.
    static DateTime::GDateTime epochStart;
    // Local time minus UTC, in minutes.
    static int timeZoneMinutes;

    // Both ways between UTC and local time, by the start-up offset.
    static DateTime::GDateTime toLocal(const DateTime::GDateTime& utc);
    static DateTime::GDateTime toUtc(const DateTime::GDateTime& local);

    DateTime::GDateTime dateTime; // UTC

    // Script methods.
    VqsValue Date(VqsParserBase* parser, const VqsValueVector& args);
    VqsValue parse(VqsParserBase* parser, const VqsValue& text);
    VqsValue valueOf(VqsParserBase* parser);
    VqsValue toDateString(VqsParserBase* parser);
    VqsValue toTimeString(VqsParserBase* parser);
    VqsValue toUTCString(VqsParserBase* parser);
    VqsValue getTimezoneOffset(VqsParserBase* parser);
    VqsValue setTime(VqsParserBase* parser, const VqsValue& time);
    template <Part part, bool utc>
    VqsValue getPart(VqsParserBase*)
    {
        return VqsValue(readPart(part, utc));
    }
    template <Part part, bool utc>
    VqsValue setPart(VqsParserBase*, const VqsValue& value)
    {
        return movePart(part, utc, value.toNumber());
    }

private:
    int readPart(Part part, bool utc) const;
    // Moves the part to the value by the difference from its current value; see vqsdatesetters.
    VqsValue movePart(Part part, bool utc, double value);
};

class VqsDateClass : public VqsObjectClass {
public:
    VqsDateClass();
    // A Date at day 0, 00:00:00.000; the constructor method sets it.
    static VqsValue constructorFuncImp();
};

extern VqsDateClass vqsDateClass;

// The time value of a UTC date-time.
long long dateTimeValue(const DateTime::GDateTime& utc);
// The UTC date-time of a time value (truncated toward zero); false, and nothing set, for one that is
// not finite or lies beyond the calendar.
bool dateFromTimeValue(long long timeValue, DateTime::GDateTime& utc);
bool dateFromTimeValue(double timeValue, DateTime::GDateTime& utc);
// Truncated toward zero; false for NaN, infinities and numbers beyond an int.
bool truncatedToInt(double value, int& out);

} // namespace Omrel::VQS
