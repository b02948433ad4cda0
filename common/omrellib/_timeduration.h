#pragma once
// A signed span of time: whole days and the milliseconds of one more day.
// The millisecond part is kept in 0..86399999, so minus one millisecond is day -1 and 86399999.

namespace Omrel::DateTime {

constexpr int msPerDay = 86400000;

// Days of a tropical year.
constexpr double TROPICAL_YEAR = 365.24219878;

class GTimeDuration {
public:
    GTimeDuration() = default;
    // The sum of the parts, which may have any sign and size.
    GTimeDuration(int days, int hours, int minutes, int seconds, int milliseconds);

    static GTimeDuration duration(int days, int hours, int minutes, int seconds, int milliseconds);
    static GTimeDuration duration(int hours, int minutes, int seconds);
    static GTimeDuration weeks(int count);
    static GTimeDuration days(int count);
    static GTimeDuration hours(long long count);
    static GTimeDuration minutes(long long count);
    static GTimeDuration seconds(long long count);
    static GTimeDuration milliseconds(long long count);
    static GTimeDuration tropicalYears(int count);

    // Days d and milliseconds m of any sign, as d + floor(m / day) days and m mod day milliseconds.
    static GTimeDuration normalised(long long days, long long milliseconds);

    // The whole span in milliseconds.
    long long totalMilliseconds() const;

    // Scaling works on the span in milliseconds; a double result is truncated toward zero.
    GTimeDuration operator*(int factor) const;
    GTimeDuration operator*(double factor) const;
    GTimeDuration operator/(int divisor) const;
    GTimeDuration operator/(double divisor) const;
    GTimeDuration& operator*=(int factor);
    GTimeDuration& operator*=(double factor);
    GTimeDuration& operator/=(int divisor);
    GTimeDuration& operator/=(double divisor);

    bool operator==(const GTimeDuration&) const = default;

    int dayCount = 0;
    int msOfDay = 0;
};

} // namespace Omrel::DateTime
