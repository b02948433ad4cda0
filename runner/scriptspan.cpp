/*
 * Gathers failure and completion into flags under one lock; closing a span turns them into its
 * verdict.
 */
#include "runner/scriptspan.h"

#include "vqusrmsg.h"

bool ScriptSpan::take(const VqUserMessage& message)
{
    const bool start = message.type == umtStartScript;
    if (start || message.type == umtEndProject) {
        std::lock_guard guard(lock);
        const bool succeeded = closeLocked();
        // Set after closeLocked, which clears it; umtEndProject leaves no span open.
        open = start;
        return succeeded;
    }
    if (failsScript(message)) {
        std::lock_guard guard(lock);
        failed = failed || open;
    }
    return false;
}

void ScriptSpan::ranToEnd()
{
    std::lock_guard guard(lock);
    completed = open;
}

bool ScriptSpan::close()
{
    std::lock_guard guard(lock);
    return closeLocked();
}

// The caller holds the lock, which is not recursive; a repeated close returns false.
bool ScriptSpan::closeLocked()
{
    const bool succeeded = open && completed && !failed;
    open = false;
    failed = false;
    completed = false;
    return succeeded;
}
