#pragma once
// Division rounding toward minus infinity, for calendars and spans whose remainders never go negative.

namespace Omrel {

constexpr long long floorDiv(long long a, long long b)
{
    const long long q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

constexpr long long floorMod(long long a, long long b) { return a - floorDiv(a, b) * b; }

} // namespace Omrel
