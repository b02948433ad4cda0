#pragma once
// The interpreter's stop test, for built-ins that wait for another thread or read without a known
// end: an interpreter that derives from this interface lets such work end when its run is stopped.

#include "vqs/vqsparserbase.h"

namespace Omrel::VQS {

class VqsStopCheck {
public:
    virtual ~VqsStopCheck() = default;
    // Throws VqsTerminateException when the running script was asked to stop; otherwise returns.
    virtual void checkExecFlag() = 0;
};

// The stop test of the interpreter that runs a built-in; nothing for one that has none.
inline void checkStop(VqsParserBase* parser)
{
    if (auto* stopCheck = dynamic_cast<VqsStopCheck*>(parser))
        stopCheck->checkExecFlag();
}

} // namespace Omrel::VQS
