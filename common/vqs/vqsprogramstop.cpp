/*
 * Asks a replaceable test whether the program should stop; none set means no.
 */
#include "vqs/vqsprogramstop.h"

#include <atomic>

namespace Omrel::VQS {

namespace {
std::atomic<bool (*)()> stopTest{nullptr};
} // namespace

void setProgramStopTest(bool (*test)())
{
    stopTest = test;
}

bool programStopRequested()
{
    // Loaded once, so the pointer checked is the one called.
    bool (*test)() = stopTest;
    return test && test();
}

} // namespace Omrel::VQS
