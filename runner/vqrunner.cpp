/*
 * Drives a test run as a state machine: a project is set and launched, and its scripts then run on
 * the script thread until they finish, are stopped or run out of time. Apart from init, state
 * changes here go through storeState, which compares and stores under stateLock and tells the
 * front end and the modules afterwards. run and the steps share runIn, which launches where needed
 * and then starts the script queue or resumes a break. A paused script thread polls the state, so
 * a change of state is enough to resume it. Normal ends, timeouts, project changes and destruction
 * all meet in stop.
 */
#include "runner/vqrunner.h"

#include "omrellib/_assert.h"
#include "omrellib/_debug.h"
#include "runner/flexmodule.h"
#include "vqproject.h"
#include "vqprojectdp.h"
#include "vqprojectoptions.h"
#include "vqs/vqsglobal.h"
#include "vqs/vqsprocess.h"

#include <wx/filefn.h>

#include <algorithm>
#include <chrono>

DBG_UNIT_REGISTER()

using namespace Omrel::VQS;

wxDEFINE_EVENT(VQ_SCRIPT_END_EVT, wxThreadEvent);

// The constructor does not set this pointer. The static parser callbacks and ScriptObserver reach
// the runner through it, so it has to be set before a script runs.
VqRunnerBase* runner = nullptr;

wxBEGIN_EVENT_TABLE(VqRunnerBase, wxEvtHandler)
    EVT_TIMER(VqRunnerBase::launchTimerId, VqRunnerBase::onLaunchTimer)
    EVT_TIMER(VqRunnerBase::limitTimerId, VqRunnerBase::onLimitTimer)
wxEND_EVENT_TABLE()

VqRunnerBase::VqRunnerBase()
    : launchTimer(this, launchTimerId), limitTimer(this, limitTimerId), parser(&observer)
{
    parser.setInput(&inputStream);
    parser.setExecCallback(&VqRunnerBase::staticScriptExecCallback);
    parser.setStepFilter(&VqRunnerBase::staticScriptStepWanted);
    Bind(VQ_SCRIPT_END_EVT, &VqRunnerBase::onScriptEnd, this);
    setVqsRunReporter(this);
    setVqsProjectSource(this);
}

VqRunnerBase::~VqRunnerBase()
{
    // Comes while the modules still exist, because stop calls into them.
    stop(sfTerminate);
    // stop returns early when no run is under way, so the leftovers are cleared here in any case.
    endRunLeftovers();
    for (RunnerModule* module : modules)
        delete module;
    modules.clear();
    scriptThread.wait();
    setVqsProjectSource(nullptr);
    setVqsRunReporter(nullptr);
}

const wchar_t* VqRunnerBase::stateName(State s)
{
    static const wchar_t* const names[] = {
        L"stNotInited",     L"stInited",       L"stProjectSet",     L"stBeforeLaunching", L"stLaunched",
        L"stPrepareToRun",  L"stConnectedIdle", L"stRunning",       L"stBreak",           L"stSteppingInto",
        L"stSteppingOver",  L"stRecordingSent", L"stRecordingReady",
    };
    // Names are looked up by the enum's value, so a new state needs its name at the same index
    // and, if it comes last, a wider range check.
    return s >= stNotInited && s <= stRecordingReady ? names[s] : L"?";
}

void VqRunnerBase::init()
{
    // Stored directly, so neither the callback nor the modules hear of it.
    state = stInited;
}

void VqRunnerBase::setState(State s)
{
    (void)storeState(s, nullptr);
}

bool VqRunnerBase::setStateFrom(std::initializer_list<State> from, State s, bool parking)
{
    return storeState(s, &from, parking);
}

bool VqRunnerBase::isPause(State s)
{
    return s == stBreak || s == stRecordingSent || s == stRecordingReady;
}

bool VqRunnerBase::storeState(State s, const std::initializer_list<State>* from, bool parking)
{
    bool changed = false;
    {
        wxCriticalSectionLocker lock(stateLock);
        const State now = state;
        if (from && std::find(from->begin(), from->end(), now) == from->end()) {
            DBG_TRACE(L"Runner State=%d (%s) kept: not changed to %d (%s)", static_cast<int>(now), stateName(now),
                      static_cast<int>(s), stateName(s));
            return false;
        }
        DBG_TRACE(L"Setting Runner State=%d (%s)", static_cast<int>(s), stateName(s));
        // Under the one lock: whoever is told of the change finds the script standing still already, or not
        // any more.
        const bool standsNow = parking && !parked;
        // The mark outlives only a change from one pause to another: a script parked in stBreak
        // stays parked in stRecordingSent, while stRunning clears it.
        parked = isPause(s) && (parked || parking);
        changed = s != now;
        if (!changed && !standsNow)
            return true;
        state = s;
    }
    // Runs after the lock is released, so another thread may already have changed the state again
    // when the callback reads it.
    if (stateChangeCallback)
        stateChangeCallback();
    // A script coming to stand in a break that was set earlier leaves the state at stBreak: the
    // callback hears of that, the modules do not.
    if (changed)
        for (RunnerModule* module : modules)
            module->afterSetState(s);
    return true;
}

VqRunnerBase::State VqRunnerBase::getState() const
{
    wxCriticalSectionLocker lock(stateLock);
    return state;
}

void VqRunnerBase::setProject(VqProjectDPBase* dp)
{
    for (RunnerModule* module : modules)
        module->beforeSetProject(dp);
    // The stop counts the script it ends, into the run it ends.
    stop(sfProjectChange);
    // Without a new project the counters and the failure result keep the values of the run that
    // just ended.
    if (dp) {
        scriptsStarted = 0;
        scriptsSucceeded = 0;
        failureResult = frNone;
        projectEnded = false;
        errorCount = 0;
    }
    projectProvider = dp;
    // Follows the assignment of projectProvider, so that whoever is told of the state already
    // finds the new project.
    setState(dp ? stProjectSet : stInited);
    // Overrides the true that the stop above may have set for the old project.
    restartFromFirst = dp != nullptr;
    currentNode = VqProjectNode();
    for (RunnerModule* module : modules)
        module->afterSetProject(dp);
}

bool VqRunnerBase::launch(std::wstring launchAction)
{
    // Kept so that a failed launch can put it back: a call in stConnectedIdle reports the error
    // and leaves the run in stConnectedIdle.
    const State previous = state;
    setState(stBeforeLaunching);
    if (previous != stProjectSet || !projectProvider) {
        writeUserMessage(umtError, L"Cannot launch without project.", 0);
        setState(previous);
        return false;
    }
    const wxString dir = projectProvider->project->dir;
    if (!dir.empty())
        wxSetWorkingDirectory(dir);
    // The first module that refuses ends the launch. The counters are reset only after this loop,
    // so a refused launch keeps those of the run before.
    for (RunnerModule* module : modules) {
        if (!module->afterLaunch(launchAction)) {
            setState(previous);
            return false;
        }
    }
    scriptsStarted = 0;
    scriptsSucceeded = 0;
    errorCount = 0;
    failureResult = frNone;
    projectEnded = false;
    // A module may have moved the state further during afterLaunch, for example to
    // stConnectedIdle, and that must not be set back to stLaunched.
    if (state <= stBeforeLaunching)
        setState(stLaunched);
    return true;
}

void VqRunnerBase::run()
{
    runIn(stRunning);
}

VqRunnerBase::RunStart VqRunnerBase::runIn(State wanted)
{
    // Running on and resuming a break start no thread; anything else starts one, after a launch maybe.
    if (state != stRunning && state != stBreak && !scriptThreadFree())
        return RunStart::refused;
    if (!projectHasAnyScripts()) {
        writeUserMessage(umtInfo, L"No scripts in the project to run.", 1);
        return RunStart::none;
    }
    const bool waitForAgent = projectProvider->project->options()->waitForAgent();
    switch (state) {
    case stProjectSet:
    case stBeforeLaunching:
        if (!launch(std::wstring()))
            return RunStart::none;
        if (state != stConnectedIdle) {
            setState(stPrepareToRun);
            // The module runs again when the first agent connects.
            if (waitForAgent)
                return RunStart::none;
        }
        break;
    case stLaunched:
        setState(stPrepareToRun);
        [[fallthrough]];
    case stPrepareToRun:
        if (waitForAgent) {
            writeUserMessage(umtInfo, L"Waiting for connection from agent to run.", 0);
            return RunStart::none;
        }
        break;
    default:
        break;
    }
    // The state is read afresh, since the switch above may have launched the application and moved
    // it on.
    switch (state) {
    case stPrepareToRun:
    case stConnectedIdle:
        // Before the script thread starts: once it runs, it alone may turn the state into a break.
        setState(wanted);
        runNextScript();
        return RunStart::started;
    case stRunning:
        return RunStart::started;
    case stBreak:
        // The parked script thread sees this at its next look at the state and goes on; no new
        // thread is started.
        setState(stRunning);
        return RunStart::started;
    // A step given while the agent was awaited left the run in this state, and the script now
    // starts with that step still in force.
    case stSteppingInto:
    case stSteppingOver:
        runNextScript();
        return RunStart::started;
    default:
        DBG_TRACE(L"Cannot run in state %d", static_cast<int>(state.load()));
        DBG_ASSERT_TEXT(false, "run() in a state that cannot run");
        return RunStart::none;
    }
}

// When runIn starts nothing, the step is kept for later only if the run has got under way. A
// failed launch is back in stProjectSet, and an idle connection without scripts stays in
// stConnectedIdle; both are left as they are. A refused start changes nothing either.
void VqRunnerBase::stepOver()
{
    const State s = state;
    if (s >= stProjectSet && s <= stConnectedIdle) {
        // A run that waits for its agent steps once it starts.
        if (runIn(stSteppingOver) == RunStart::none && state != stProjectSet && state != stConnectedIdle)
            setState(stSteppingOver);
    } else if (s == stBreak) {
        setState(stSteppingOver);
    } else {
        DBG_TRACE(L"Cannot step in state %d", static_cast<int>(s));
    }
}

void VqRunnerBase::stepInto()
{
    const State s = state;
    if (s >= stProjectSet && s <= stConnectedIdle) {
        if (runIn(stSteppingInto) == RunStart::none)
            setState(stSteppingInto);
    } else if (s == stBreak) {
        setState(stSteppingInto);
    } else {
        DBG_TRACE(L"Cannot step in state %d", static_cast<int>(s));
    }
}

void VqRunnerBase::breakInto()
{
    // The result is dropped on purpose: in a state that neither runs, steps nor breaks, enterBreak
    // refuses and the call has no effect.
    if (debugMode)
        (void)enterBreak();
}

bool VqRunnerBase::enterBreak(bool parking)
{
    // Never over a stop: the script thread breaks on what it read a moment ago.
    return setStateFrom({stRunning, stBreak, stSteppingInto, stSteppingOver}, stBreak, parking);
}

void VqRunnerBase::stop(StopFlag flag)
{
    DBG_TRACE(L"VqRunnerBase::stop(flag=%d)", static_cast<int>(flag));
    // Whatever ends the run ends its time limit, so that it never fires into a later run.
    limitTimer.Stop();
    if (state <= stProjectSet)
        return;
    // Ends the recording while the state still says there is one.
    if (state == stRecordingReady)
        stopRec();
    if (flag != sfExecFinished) {
        // A script an earlier stop left to end on its own was stopped then: it is not waited for again.
        if (scriptThread.running() && !scriptThread.leftRunning()) {
            // The state goes before the parser's flag: a parked thread leaves its pause on it, and
            // enterBreak refuses any further break from here on.
            setState(stConnectedIdle);
            writeUserMessage(umtInfo, L"Stopping script execution.", 0);
            DBG_TRACE(L"Setting script thread terminate flag");
            parser.setExecFlag(VqsParser::efTerminate);
            for (RunnerModule* module : modules)
                module->beforeScriptThreadTerminate();
            // Asked again, because the script may have ended while the modules were being told.
            if (scriptThread.running()) {
                DBG_TRACE(L"Waiting for script thread to finish.");
                // A script blocked where no stop reaches it must not hold the run: it is left to end
                // on its own, and its end event finds the run over.
                if (!scriptThread.waitFor(std::chrono::milliseconds(scriptStopTimeout))) {
                    DBG_TRACE(L"Script thread still running; going on without it.");
                    scriptThread.leaveRunning();
                    writeUserMessage(umtWarning, L"The script did not stop in time; it is left to end on its own.", 0);
                }
            }
            // Also reached when the script was left running, so a module cannot take this call as
            // proof that the thread is gone.
            for (RunnerModule* module : modules)
                module->afterScriptThreadTerminate();
        }
        // No marker follows: the script's span ends with the run.
        countScript(scriptSpan.close());
        onExecFinishing();
        // With the node cleared and restartFromFirst set, an interrupted run is not continued from
        // the script it was stopped in.
        currentNode = VqProjectNode();
        if (projectProvider)
            restartFromFirst = true;
    } else {
        // The normal end tells the agents nothing, but what the run left behind goes all the same.
        endRunLeftovers();
    }
    for (RunnerModule* module : modules)
        module->afterStop(flag);
    if (flag == sfTerminate)
        writeUserMessage(umtInfo, L"Terminated.", 0);
}

bool VqRunnerBase::beginRec()
{
    // Modules are asked in order and the first refusal ends the loop; those before it have already
    // been called.
    for (RunnerModule* module : modules)
        if (!module->beginRec())
            return false;
    return true;
}

bool VqRunnerBase::stopRec()
{
    for (RunnerModule* module : modules)
        if (!module->stopRec())
            return false;
    return true;
}

bool VqRunnerBase::canStartRecord() const
{
    for (RunnerModule* module : modules)
        if (!module->canStartRecord())
            return false;
    return state == stConnectedIdle || state == stBreak;
}

void VqRunnerBase::endRunLeftovers()
{
    VqsProcessImp::cleanup();
    VqsGlobalImp::cleanGlobalVals();
}

void VqRunnerBase::onExecFinishing()
{
    endRunLeftovers();
    for (RunnerModule* module : modules)
        module->beforeExecFinish();
}

void VqRunnerBase::onExecFinished()
{
    // With this flag stop neither ends the script thread nor calls onExecFinishing, and
    // currentNode stays as it is.
    stop(sfExecFinished);
    for (RunnerModule* module : modules)
        module->afterExecFinish();
}

void VqRunnerBase::onLaunchTimer(wxTimerEvent&)
{
    const State s = state;
    // The timer counts only while the agent is awaited. The stepping states belong here because a
    // step given during that wait replaces stPrepareToRun.
    if (s != stLaunched && s != stPrepareToRun && s != stSteppingInto && s != stSteppingOver)
        return;
    writeUserMessage(umtError, L"Time out waiting for connection from agent. Terminating...", 0);
    // Set before the stop, so that the modules called from it can already read the reason.
    failureResult = frLaunchTimeout;
    stop(sfFailure);
}

void VqRunnerBase::onLimitTimer(wxTimerEvent&)
{
    writeUserMessage(umtError, L"Execution time out. Terminating...", 0);
    failureResult = frExecTimeout;
    stop(sfFailure);
}

bool VqRunnerBase::launchAndRun(std::wstring launchAction, int timeLimitSeconds, int limit)
{
    if (!launch(launchAction))
        return false;
    // Zero or a negative value means no limit. The time spent in launch is not counted, but a wait
    // for the agent is.
    if (timeLimitSeconds > 0) {
        // Capped so that the product fits an int: 999999 seconds give 999999000 ms, and anything
        // longer gives 1000000000 ms, where 3000000 seconds would overflow.
        const int limitMs = timeLimitSeconds <= 999999 ? timeLimitSeconds * 1000 : 1000000000;
        limitTimer.startOnceFor(std::chrono::milliseconds(limitMs));
    }
    errorCount = 0;
    // With 0, registerError does not count errors at all.
    errorLimit = limit;
    run();
    // run can return while the agent is still awaited, so true may mean only that nothing has
    // failed yet.
    return failureResult == frNone;
}

void VqRunnerBase::preferencesChanged()
{
    for (RunnerModule* module : modules)
        module->preferencesChanged();
}

void VqRunnerBase::projectOptionsChanged()
{
    for (RunnerModule* module : modules)
        module->projectOptionsChanged();
}

bool VqRunnerBase::canRun() const
{
    // One copy serves all the comparisons, as another thread may change the state between two
    // reads.
    const State s = state;
    return s == stProjectSet || s == stBeforeLaunching || s == stLaunched || s == stConnectedIdle || s == stBreak;
}

bool VqRunnerBase::canBreak() const
{
    const State s = state;
    return debugMode && (s == stRunning || s == stSteppingInto || s == stSteppingOver);
}

bool VqRunnerBase::canStop() const
{
    return isRunnigOrDebugging();
}

bool VqRunnerBase::isRunnigOrDebugging() const
{
    const State s = state;
    // Relies on the order of the enum: 7 to 10 covers running, break and both steps, so a state
    // inserted between them would count as well.
    return s >= stRunning && s <= stSteppingOver;
}

bool VqRunnerBase::scriptExecutes() const
{
    const State s = state;
    return s == stRunning || s == stSteppingInto || s == stSteppingOver;
}

bool VqRunnerBase::scriptStandsStill()
{
    {
        wxCriticalSectionLocker lock(stateLock);
        if (parked)
            return true;
    }
    // Only the main thread starts one.
    return !scriptThread.running();
}

bool VqRunnerBase::scriptReadsText()
{
    // In stBreak with the thread not yet parked this is true; once it has parked, it is false.
    return scriptExecutes() || (isPause(getState()) && !scriptStandsStill());
}

std::wstring VqRunnerBase::getSymbolTip(std::wstring name) const
{
    VqsValue value;
    // Variables are looked up only during a break; in other states, as for a name the parser does
    // not find, the tip is empty.
    if (getState() != stBreak || !parser.getVarValue(name, value))
        return std::wstring();
    return value.toPrintableString(3);
}

VqRunnerFlex* VqRunnerBase::getFlexModule() const
{
    // The cast is unchecked, so whoever fills modules must put the VqRunnerFlex first.
    return static_cast<VqRunnerFlex*>(modules[0]);
}
