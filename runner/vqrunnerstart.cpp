// Whether a new script thread may start: the one rule that every start of a script, and every change
// of the project, asks first.

#include "omrellib/_debug.h"
#include "runner/vqrunner.h"

#include <chrono>

DBG_UNIT_REGISTER()

bool VqRunnerBase::scriptThreadFree()
{
    // The runner's interpreter, its texts and the project are the script thread's until it is joined.
    // Once its body has returned, the join is at hand: its end event, taken after a later start, finds
    // itself late and is let go.
    if (scriptThread.waitFor(std::chrono::milliseconds(0)))
        return true;
    // Refused, not waited for: a read from a device may never end.
    if (scriptThread.leftRunning())
        writeUserMessage(umtWarning,
                         L"The script that did not stop in time is still running: no run can start and no project "
                         L"can be opened or closed until it ends.",
                         1);
    else
        DBG_TRACE(L"The script thread of this run still runs: no other starts.");
    return false;
}
