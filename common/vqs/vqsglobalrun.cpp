// The Global functions that keep per-run settings: error modes, the run timer, the execution delay and pause.

#include "vqs/vqsglobal.h"
#include "vqs/vqserror.h"
#include "vqs/vqsparser.h"
#include "vqs/vqsrunreport.h"

#include <algorithm>
#include <thread>

namespace Omrel::VQS {

VqsValue VqsGlobalImp::setErrorMode(VqsParserBase* parser, const VqsValue& operation, const VqsValue& errorMode)
{
    // Analysis returns 1 at once: neither argument is checked and errorModes stays as it is.
    if (parser->isAnalyseMode())
        return VqsValue(1);
    // The operation indexes errorModes, so it has to lie between 0 and OP_COUNT - 1 before the
    // array is read or written; the mode is checked too before anything changes.
    const int op = operation.toInt32();
    if (op < 0 || op >= OP_COUNT)
        throwVqsRangeError(L"Invalid operation");
    const int mode = errorMode.toInt32();
    if (mode != EM_NOTHROW && mode != EM_THROW_EXCEPTION)
        throwVqsRangeError(L"Invalid error mode");
    // The old mode is handed back as a number that a script can pass in again to restore it.
    const ErrorMode previous = errorModes[op];
    errorModes[op] = static_cast<ErrorMode>(mode);
    return VqsValue(static_cast<int>(previous));
}

VqsValue VqsGlobalImp::getTimer(VqsParserBase*)
{
    // steady_clock does not jump when the system time is set. The cast drops fractions, so 1.9 ms
    // gives 1, and the double holds counts beyond the range of an int.
    const auto elapsed = std::chrono::steady_clock::now() - runClockStart;
    return VqsValue(static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
}

VqsValue VqsGlobalImp::setExecutionDelay(VqsParserBase* parser, const VqsValue& ms)
{
    if (parser->isAnalyseMode())
        return VqsValue();
    const int previous = execDelayMs;
    execDelayMs = ms.toInt32();
    return VqsValue(previous);
}

VqsValue VqsGlobalImp::pause(VqsParserBase* parser, const VqsValue& ms)
{
    if (parser->isAnalyseMode())
        return VqsValue();
    using namespace std::chrono;
    const milliseconds target(ms.toInt32());
    const auto start = steady_clock::now();
    // Elapsed time is measured from the start in each round, so time spent in the hooks counts
    // towards the pause. A pause of 250 ms sleeps for about 100, 100 and 50 ms; zero or a negative
    // number skips the loop.
    for (auto elapsed = steady_clock::now() - start; elapsed < target; elapsed = steady_clock::now() - start) {
        std::this_thread::sleep_for(std::min<steady_clock::duration>(target - elapsed, milliseconds(100)));
        // Each slice gives a stop request, or a break in a debugging run, its chance.
        if (VqsRunReporter* link = getVqsRunReporter())
            link->statementHook();
        else if (auto* own = dynamic_cast<VqsParser*>(parser))
            own->checkExecFlag();
    }
    return VqsValue();
}

} // namespace Omrel::VQS
