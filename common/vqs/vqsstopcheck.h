#pragma once
// The interpreter's stop test, for built-ins that wait for another thread: an interpreter that
// derives from this interface lets such waits end when its run is stopped.

namespace Omrel::VQS {

class VqsStopCheck {
public:
    virtual ~VqsStopCheck() = default;
    // Throws VqsTerminateException when the running script was asked to stop; otherwise returns.
    virtual void checkExecFlag() = 0;
};

} // namespace Omrel::VQS
