// Tests whose result depends on the local time zone. They run under the default test zone and once
// more under a second one (see tests/CMakeLists.txt).
#include "omrellib/_datetime.h"

#include "datetime_support.h"

#include "support/time_zone.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>

using namespace Omrel::DateTime;

namespace {

struct ZoneOffsets {
    const char* zone;
    int standardBias, summerBias; // UTC minus local time, in minutes
    bool hasDaylightSaving;
};

// Berlin is one hour ahead of UTC in winter, hence -60, and New York five hours behind, hence 300.
// Kolkata adds an offset that is no whole hour.
const ZoneOffsets knownZones[] = {
    {"Europe/Berlin", -60, -120, true},
    {"America/New_York", 300, 240, true},
    {"Asia/Kolkata", -330, -330, false},
    {"UTC", 0, 0, false},
};

// Null means there are no expectations for the current zone, and the caller must skip.
const ZoneOffsets* testZone() { return currentZone(knownZones); }

} // namespace

TEST(LocalTime, BiasIsUtcMinusLocalTimeAsAtStartUp)
{
    const ZoneOffsets* zone = testZone();
    if (!zone)
        GTEST_SKIP() << "no expectations for this TZ";
    EXPECT_EQ(GDateTime::Daylight, zone->hasDaylightSaving);
    // The bias already contains the summer hour when one is in force, which is why the two
    // separate biases checked below stay zero.
    EXPECT_EQ(GDateTime::UTCBias, daylightSavingNow() ? zone->summerBias : zone->standardBias);
    EXPECT_EQ(GDateTime::StandartBias, 0);
    EXPECT_EQ(GDateTime::DaylightBias, 0);
}

TEST(LocalTime, NowIsTheSystemClockInLocalTime)
{
    using namespace std::chrono;
    // Computes local time without calling now(). The bias is subtracted after date and time are
    // set, since the shift may cross midnight: 23:30 UTC with a bias of -60 is 00:30 on the next
    // day.
    const auto inLocalTime = [](sys_time<milliseconds> utc) {
        const auto day = floor<days>(utc);
        const year_month_day date{day};
        GDateTime local(static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
                        static_cast<int>(static_cast<unsigned>(date.day())));
        local.msOfDay = static_cast<int>((utc - day).count());
        local += GTimeDuration::minutes(-GDateTime::UTCBias);
        return local;
    };
    // Readings on both sides of the call bracket the result, so no tolerance is needed. They are
    // floored to milliseconds, the unit of msOfDay.
    const GDateTime before = inLocalTime(floor<milliseconds>(system_clock::now()));
    const GDateTime local = GDateTime::now();
    const GDateTime after = inLocalTime(floor<milliseconds>(system_clock::now()));
    EXPECT_GE((local - before).totalMilliseconds(), 0) << local.show() << " before " << before.show();
    EXPECT_GE((after - local).totalMilliseconds(), 0) << local.show() << " after " << after.show();
}

TEST(LocalTime, AnInjectedClockStandsInForTheSystemClock)
{
    const GDateTime fixed(2030, 1, 2, 3, 4, 5, 6);
    {
        FixedClock clock(fixed);
        EXPECT_EQ(GDateTime::now(), fixed);
    }
    EXPECT_GT(GDateTime::now().year(), 2025);
}
