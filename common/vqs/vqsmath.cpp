/*
 * Gives scripts a pseudo-random number and three roundings. The class constructor registers the
 * member functions under their script names, and each rounding first converts its argument with
 * toNumber, so NaN and the infinities come back unchanged. Seeding and drawing share the C
 * library's rand state under one mutex.
 */
#include "vqs/vqsmath.h"

#include "omrellib/_debug.h"

#include <cmath>
#include <cstdlib>
#include <mutex>

DBG_UNIT_REGISTER()

namespace Omrel::VQS {

namespace {
// The script thread and the analysis thread draw from one sequence.
std::mutex randomMutex;
} // namespace

VqsMathClass vqsMathClass;

void vqsSeedRandom(unsigned seed)
{
    std::lock_guard lock(randomMutex);
    std::srand(seed);
}

VqsClassRTI* VqsMathImp::getClass() const
{
    return &vqsMathClass;
}

VqsValue VqsMathImp::random(VqsParserBase*)
{
    int r;
    {
        std::lock_guard lock(randomMutex);
        r = std::rand();
    }
    // Scales by 2^-31: a draw of 2^30 gives 0.5, and the largest 31-bit draw, 2^31-1, stays just
    // below 1.
    return VqsValue(std::ldexp(static_cast<double>(r), -31));
}

VqsValue VqsMathImp::round(VqsParserBase*, const VqsValue& x)
{
    const double value = x.toNumber();
    // For -2.5 the floor is -3 and the difference 0.5, giving -2. NaN fails the comparison and is
    // returned as f.
    const double f = std::floor(value);
    // Halves go up toward positive infinity; the exact difference decides.
    return VqsValue(value - f >= 0.5 ? f + 1 : f);
}

VqsValue VqsMathImp::ceil(VqsParserBase*, const VqsValue& x)
{
    return VqsValue(std::ceil(x.toNumber()));
}

VqsValue VqsMathImp::floor(VqsParserBase*, const VqsValue& x)
{
    return VqsValue(std::floor(x.toNumber()));
}

VqsMathClass::VqsMathClass()
{
    setName(L"Math", nullptr);
    description.clear();
    // The base constructor has already registered these two methods and set a factory for plain
    // objects; Math drops all three.
    unregisterMethod(L"Object");
    unregisterMethod(L"toString");
    registerImpMethod(L"random", &VqsMathImp::random, 0,
                      L"Returns a positible number value, greater than or equal to 0 and less than 1, chosen "
                      L"pseudo randomly.",
                      L"");
    registerImpMethod(L"round", &VqsMathImp::round, 1, L"Return supplied value rounded to the nearest integer.", L"");
    registerImpMethod(L"ceil", &VqsMathImp::ceil, 1,
                      L"Return nearest integer that is greater than or equal to supplied value.", L"");
    registerImpMethod(L"floor", &VqsMathImp::floor, 1,
                      L"Return nearest integer that is less than or equal to supplied value.", L"");
    constructorFunc = nullptr;
}

} // namespace Omrel::VQS
