#pragma once
// The interface through which the runner calls its modules at each step of a run, in module order.
// A module overrides what it takes part in; the rest neither acts nor refuses.

#include <string>

class VqProjectDPBase;

class RunnerModule {
public:
    virtual ~RunnerModule() = default;

    virtual void beforeSetProject(VqProjectDPBase*) {}
    virtual void afterSetProject(VqProjectDPBase*) {}
    // False makes the launch fail; the module has written why.
    virtual bool afterLaunch(std::wstring) { return true; }
    // The module sets the state that follows a stop: 6 with an agent connected, else 2.
    virtual void afterStop(int /*VqRunnerBase::StopFlag*/) {}
    virtual bool beginRec() { return true; }
    virtual bool stopRec() { return true; }
    virtual bool canStartRecord() const { return true; }
    virtual void beforeExecFinish() {}
    virtual void afterExecFinish() {}
    // Releases a script blocked in an agent request, so that the script thread can end.
    virtual void beforeScriptThreadTerminate() {}
    virtual void afterScriptThreadTerminate() {}
    virtual void afterSetState(int /*VqRunnerBase::State*/) {}
    // Script thread: the script goes on to a further statement after one of its statements ended
    // processes that a module took note of (VqRunnerBase::scriptActPending).
    virtual void scriptGoesOn() {}
    // Main thread: the script's end is taken, its thread joined, before the processes it left are
    // ended and before the next script or the end of the project.
    virtual void afterScriptEnd() {}
    virtual void preferencesChanged() {}
    virtual void projectOptionsChanged() {}
};
