#pragma once
// Date tests: a fixed zone offset, and calls that give their result or the error they raise.

#include "omrellib/_datetime.h"
#include "vqs/vqsdate.h"

#include "test_parser.h"

#include <string>

// Script dates see the given offset (UTC minus local time, in minutes) while the guard lives.
class FixedZone {
public:
    explicit FixedZone(int utcMinusLocal)
    {
        using Omrel::DateTime::GDateTime;
        GDateTime::UTCBias = utcMinusLocal;
        GDateTime::Daylight = false;
        Omrel::VQS::VqsDateImp::init();
    }
    ~FixedZone()
    {
        using Omrel::DateTime::GDateTime;
        GDateTime::UTCBias = bias;
        GDateTime::Daylight = daylight;
        Omrel::VQS::VqsDateImp::init();
    }
    FixedZone(const FixedZone&) = delete;
    FixedZone& operator=(const FixedZone&) = delete;

private:
    int bias = Omrel::DateTime::GDateTime::UTCBias;
    bool daylight = Omrel::DateTime::GDateTime::Daylight;
};

// new Date(args...).
inline Omrel::VQS::VqsValue newDate(const Omrel::VQS::VqsValueVector& args)
{
    registerClassesOnce();
    const Omrel::VQS::VqsValue blank = Omrel::VQS::vqsDateClass.constructorFunc();
    return blank.callMethod(nullptr, L"Date", args);
}

// A method's result as printable text, or the message of the exception it raises.
inline std::wstring call(const Omrel::VQS::VqsValue& self, const wchar_t* method,
                         const Omrel::VQS::VqsValueVector& args = {})
{
    try {
        return self.callMethod(nullptr, method, args).toPrintableString(1);
    } catch (const Omrel::Exceptions::ExceptionBase& e) {
        return L"error: " + e.message;
    }
}

// new Date(args...) as its text, or the message of the exception it raises.
inline std::wstring constructed(const Omrel::VQS::VqsValueVector& args)
{
    try {
        return newDate(args).toString(nullptr);
    } catch (const Omrel::Exceptions::ExceptionBase& e) {
        return L"error: " + e.message;
    }
}

inline double timeValue(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0)
{
    return static_cast<double>(
        Omrel::VQS::dateTimeValue(Omrel::DateTime::GDateTime(year, month, day, hour, minute, second, ms)));
}
