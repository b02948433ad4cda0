// Script dates in the test process's own zone. These run under the default test zone and once more
// under a second one, half an hour off the hour and west of Greenwich (see tests/CMakeLists.txt).
#include "vqs/vqsdate.h"

#include "date_support.h"

#include "support/time_zone.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

using namespace Omrel::VQS;

namespace {

struct ZoneOffsets {
    const char* zone;
    int standard, summer; // UTC minus local time, in minutes
    const wchar_t* standardSuffix;
    const wchar_t* summerSuffix;
};

const ZoneOffsets knownZones[] = {
    {"Europe/Berlin", -60, -120, L"GMT+0100", L"GMT+0200"},
    {"America/St_Johns", 210, 150, L"GMT-0330", L"GMT-0230"},
};

const ZoneOffsets* testZone() { return currentZone(knownZones); }

double number(const VqsValue& date, const wchar_t* method)
{
    return date.callMethod(nullptr, method, {}).toNumber();
}

} // namespace

TEST(DateZone, OffsetIsTheOneInForceAtStartUp)
{
    const ZoneOffsets* zone = testZone();
    if (!zone)
        GTEST_SKIP() << "no expectations for this TZ";
    const bool summer = daylightSavingNow();
    const VqsValue d = newDate({VqsValue(0)});
    EXPECT_EQ(number(d, L"getTimezoneOffset"), summer ? zone->summer : zone->standard);
    EXPECT_EQ(VqsDateImp::getGMTString(), summer ? zone->summerSuffix : zone->standardSuffix);
}

// One offset for every date, whatever daylight saving says for the date's own season.
TEST(DateZone, LocalPartsUseTheStartUpOffsetInEverySeason)
{
    registerClassesOnce();
    const double z = number(newDate({VqsValue(0)}), L"getTimezoneOffset");
    for (int month : {0, 6}) {
        SCOPED_TRACE(month);
        const VqsValue d = newDate({VqsValue(2024), VqsValue(month), VqsValue(1), VqsValue(12), VqsValue(15)});
        EXPECT_EQ(number(d, L"getTime"), timeValue(2024, month + 1, 1, 12, 15) + z * 60000);
        EXPECT_EQ(number(d, L"getHours"), 12);
        EXPECT_EQ(number(d, L"getMinutes"), 15);
        EXPECT_EQ(number(d, L"getDate"), 1);
        EXPECT_EQ(number(d, L"getMonth"), month);
        const std::wstring text = d.toString(nullptr);
        EXPECT_EQ(text.substr(text.size() - 8), VqsDateImp::getGMTString());
    }
}

// Local midnight of New Year lies in the old year in UTC east of Greenwich and in the new one west.
TEST(DateZone, UtcDayOfLocalMidnight)
{
    registerClassesOnce();
    const double z = number(newDate({VqsValue(0)}), L"getTimezoneOffset");
    const VqsValue d = newDate({VqsValue(2024), VqsValue(0)});
    EXPECT_EQ(number(d, L"getUTCFullYear"), z < 0 ? 2023 : 2024);
    EXPECT_EQ(number(d, L"getUTCDate"), z < 0 ? 31 : 1);
    EXPECT_EQ(number(d, L"getUTCHours") * 60 + number(d, L"getUTCMinutes"), z < 0 ? 1440 + z : z);
    EXPECT_EQ(number(d, L"getFullYear"), 2024);
    EXPECT_EQ(number(d, L"getHours"), 0);
}
