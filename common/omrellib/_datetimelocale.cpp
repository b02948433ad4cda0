#include "omrellib/_datetime.h"

#include <ctime>

namespace Omrel::DateTime {

// Defined in this order: refreshLocaleInfo below runs after all of them are built.
std::wstring GDateTime::dateSeparator = L"/";
std::wstring GDateTime::timeSeparator = L":";
std::wstring GDateTime::timeFormat = L"HH:mm:ss";
std::wstring GDateTime::amString = L"AM";
std::wstring GDateTime::pmString = L"PM";
std::wstring GDateTime::shortDateFormat = L"dd/MM/yy";
std::wstring GDateTime::longDateFormat = L"ddd, d MMMM yyy";
std::wstring GDateTime::shortDayNames[7];
std::wstring GDateTime::longDayNames[7];
std::wstring GDateTime::shortMonthNames[12];
std::wstring GDateTime::longMonthNames[12];
std::wstring GDateTime::decimalSeparator = L".";
int GDateTime::twoDigitYearCenturyWindow = 50;
bool GDateTime::Daylight = false;
int GDateTime::UTCBias = 0;
int GDateTime::StandartBias = 0;
int GDateTime::DaylightBias = 0;

namespace {

// The names of the C locale: dates are written and read the same whatever locale the user or the
// GUI toolkit sets for the process.
const wchar_t* const englishLongDayNames[7] = {L"Monday", L"Tuesday",  L"Wednesday", L"Thursday",
                                               L"Friday", L"Saturday", L"Sunday"};
const wchar_t* const englishShortDayNames[7] = {L"Mon", L"Tue", L"Wed", L"Thu", L"Fri", L"Sat", L"Sun"};
const wchar_t* const englishLongMonthNames[12] = {L"January", L"February", L"March",     L"April",
                                                  L"May",     L"June",     L"July",      L"August",
                                                  L"September", L"October", L"November", L"December"};
const wchar_t* const englishShortMonthNames[12] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                                   L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};

const bool localeInfoReady = (GDateTime::refreshLocaleInfo(), true);

} // namespace

void GDateTime::refreshLocaleInfo()
{
    for (int i = 0; i < 7; ++i) {
        longDayNames[i] = englishLongDayNames[i];
        shortDayNames[i] = englishShortDayNames[i];
    }
    for (int i = 0; i < 12; ++i) {
        longMonthNames[i] = englishLongMonthNames[i];
        shortMonthNames[i] = englishShortMonthNames[i];
    }

    tzset();
    Daylight = daylight != 0;
    const std::time_t current = std::time(nullptr);
    std::tm local{};
    localtime_r(&current, &local);
    // UTC minus local time, with the daylight-saving hour when it is in force now.
    UTCBias = static_cast<int>(-local.tm_gmtoff / 60);
    StandartBias = 0;
    DaylightBias = 0;
}

} // namespace Omrel::DateTime
