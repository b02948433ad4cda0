#pragma once
// For tests whose results depend on the zone the test process runs in (TZ).

#include <cstdlib>
#include <ctime>
#include <string>

// The entry of a table of known zones whose `zone` names the process's TZ; null for another zone.
template <class Zone, size_t N>
const Zone* currentZone(const Zone (&known)[N])
{
    const char* tz = std::getenv("TZ");
    for (const Zone& zone : known)
        if (tz && std::string(tz) == zone.zone)
            return &zone;
    return nullptr;
}

inline bool daylightSavingNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_isdst > 0;
}
