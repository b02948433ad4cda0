#pragma once
// The test runner: the one object that launches the application under test, walks the current
// project's scripts on the script thread, debugs, steps, breaks, stops and records. Front ends
// install the four callbacks, set a project and call the control operations on the main thread;
// the script library and the modules read its state and write user messages through it.

#include "omrellib/_vector.h"
#include "runner/longtimer.h"
#include "runner/runnermodule.h"
#include "runner/scriptspan.h"
#include "runner/scriptthread.h"
#include "vqprojectnode.h"
#include "vqs/vqserrorbase.h"
#include "vqs/vqsinput.h"
#include "vqs/vqsparser.h"
#include "vqs/vqsprojectinfo.h"
#include "vqs/vqsrunreport.h"
#include "vqusrmsg.h"

#include <wx/event.h>
#include <wx/timer.h>

#include <atomic>
#include <functional>
#include <initializer_list>
#include <string>

class VqProjectDPBase;
class VqRunnerFlex;

// A thread event: the base library's event for crossing threads, so that the runner needs no GUI library.
wxDECLARE_EVENT(VQ_SCRIPT_END_EVT, wxThreadEvent);

// The interpreter's warnings become Warning messages at the current token.
class ScriptObserver : public Omrel::VQS::VqsRuntimeErrorObserver {
public:
    void Warning(const wchar_t* text) override;
};

// The error limit was reached: ends the script like a stop, with a message of its own.
class VqErrorLimit : public Omrel::VQS::VqsTerminateException {
public:
    explicit VqErrorLimit(const Omrel::VQS::VqsLexerPosBase& pos) : VqsTerminateException(L"", pos) {}
};

class VqRunnerBase : public wxEvtHandler, public Omrel::VQS::VqsRunReporter, public Omrel::VQS::VqsProjectSource {
public:
    enum State : int {
        stNotInited = 0,
        stInited = 1,
        stProjectSet = 2,
        stBeforeLaunching = 3,
        stLaunched = 4,
        stPrepareToRun = 5,
        stConnectedIdle = 6,
        stRunning = 7,
        stBreak = 8,
        stSteppingInto = 9,
        stSteppingOver = 10,
        stRecordingSent = 11,
        stRecordingReady = 12,
    };
    enum StopFlag : int { sfTerminate = 0, sfStop = 1, sfExecFinished = 2, sfFailure = 3, sfProjectChange = 4 };
    enum FailureResult : int { frNone = 0, frLaunchTimeout = 1, frAgentLost = 2, frExecTimeout = 3, frErrorLimit = 4 };
    enum TimerId : int { launchTimerId = 1001, limitTimerId = 1002 };

    VqRunnerBase();
    ~VqRunnerBase() override;
    VqRunnerBase(const VqRunnerBase&) = delete;
    VqRunnerBase& operator=(const VqRunnerBase&) = delete;

    static const wchar_t* stateName(State s);
    // The states a script thread parks in: a break, a recording.
    static bool isPause(State s);

    // Control operations, main thread.
    virtual void init();
    virtual void setProject(VqProjectDPBase* dp);
    virtual bool launch(std::wstring launchAction);
    void run();
    void stepOver();
    void stepInto();
    // Also on the script thread (breakpoints, errors while breaking on errors).
    void breakInto();
    virtual void stop(StopFlag flag);
    virtual bool beginRec();
    virtual bool stopRec();
    bool launchAndRun(std::wstring launchAction, int timeLimitSeconds, int errorLimit);
    void preferencesChanged();
    void projectOptionsChanged();
    virtual void setState(State s);
    // The state becomes s only while it is one of from, looked at and changed under one lock: a change a
    // thread chose by what it read earlier must not overwrite what another thread set since. True when it
    // is s now. parking: the script thread calls, and parks in s at once, reading no more of the script.
    [[nodiscard]] virtual bool setStateFrom(std::initializer_list<State> from, State s, bool parking = false);
    virtual void onExecFinishing();
    virtual void onExecFinished();

    // Queries, any thread.
    State getState() const;
    bool canRun() const;
    bool canBreak() const;
    bool canStop() const;
    bool isRunnigOrDebugging() const;
    // The script thread executes statements, reading the script as it goes: running or stepping.
    bool scriptExecutes() const;
    // Main thread: whether the texts scripts are read from may change now: no script thread runs, or the one
    // that runs is parked in a break or a recording and reads nothing until the state changes again.
    bool scriptStandsStill();
    // Main thread: the script thread reads its text at any moment: it executes, or it has yet to come to
    // stand in the break or the recording it was told to pause in.
    bool scriptReadsText();
    virtual bool canStartRecord() const;
    std::wstring getSymbolTip(std::wstring name) const;
    VqRunnerFlex* getFlexModule() const;

    // Main thread, wherever a new script thread would start or the project change: whether no script
    // thread runs any more, one whose body has returned joined here. One that a stop left to end on its
    // own refuses it, with a message that says so.
    [[nodiscard]] bool scriptThreadFree();

    // The script queue, main thread.
    bool projectHasAnyScripts();
    void runNextScript();
    enum class ScriptStart { started, passedOver, refused };
    ScriptStart runScriptNode(VqProjectNode node);
    void onScriptEnd(wxThreadEvent& event);
    // Script thread, as its last act: the end of the given start.
    void notifyScriptThreadEnd(unsigned start);

    // The statement hook and error registration, script thread.
    static void staticScriptExecCallback(Omrel::VQS::VqsParser* parser, const Omrel::VQS::VqsLexerPosBase& pos,
                                         int flags);
    void scriptExecCallback(Omrel::VQS::VqsParser* parser, const Omrel::VQS::VqsLexerPosBase& pos, int flags);
    static bool staticScriptStepWanted(Omrel::VQS::VqsParser* parser, int flags);
    // An ordinary step of a run that neither debugs, steps nor pauses has nothing to do in the hook.
    bool scriptStepWanted(int flags) const;
    void registerError(const std::wstring& text) override;
    // The project's file and options for scripts; any thread, read as the script thread reads the project.
    bool currentProject(Omrel::VQS::VqsProjectOptionsInfo& out) override;
    void debugBreak(std::wstring text);
    void setInputStreamFile(const wchar_t* file);
    wxString getCurFilePath() const;
    void setCurFilePath(const wchar_t* path);
    // A debugging run with the break-on-errors preference: errors pause the script instead of counting.
    bool breakOnErrors() const;
    // Script thread, breaking on errors: pauses at the error's position.
    void pauseOnError(const Omrel::VQS::VqsLexerPosBase& pos);

    // The one way user messages leave the runner; any thread.
    void writeUserMessage(UsrMsgType type, std::wstring text, int code);
    void writeUserMessage(UsrMsgType type, std::wstring text, const Omrel::VQS::VqsLexerPosUnmanaged& pos, int code);

    // Front-end callbacks; empty = none. State change and user message run on the thread that caused them.
    // The state change also comes when a script comes to stand in a pause that began before it got there.
    std::function<void()> stateChangeCallback;
    std::function<void(const VqUserMessage*)> userMessageCallback;
    // The statement about to execute in a debugging run; true asks the script thread to break there.
    std::function<bool(const wchar_t* file, int line, int position)> execPositionCallback;
    std::function<void(std::wstring)> recordCallback;
    // Stops a background analysis; set by the owner of the analysis thread, where there is one.
    std::function<void()> abortAnalysis;

    VqProjectDPBase* projectProvider = nullptr;
    bool restartFromFirst = false;
    VqProjectNode currentNode;
    int scriptsStarted = 0;
    int scriptsSucceeded = 0;
    // The current script's messages, which decide whether it counts as succeeded.
    ScriptSpan scriptSpan;
    bool debugMode = false;
    std::atomic<int> lastBreakLine{-1};  // written by the script thread; the front end reads it while parked
    int launchTimeout = 60000;
    // How long a stop waits for the script to end, in milliseconds.
    int scriptStopTimeout = 5000;
    wxTimer launchTimer;
    LongTimer limitTimer;
    int failureResult = frNone;
    // The run's project has ended, its summary written; cleared when a launch, a run or a project
    // begins another. Read on any thread.
    std::atomic<bool> projectEnded{false};
    // Set by a front end for which the end of the project is the end of the run (the batch console):
    // the result the project ended with is then final, and a lost agent no longer changes it.
    std::atomic<bool> endIsFinal{false};
    bool resultIsFinal() const { return endIsFinal && projectEnded; }
    // A statement of the running script ended processes that a module took note of: the script
    // thread tells the modules when the script goes on to a further statement. Script thread; the
    // main thread clears it once the script's end is taken.
    std::atomic<bool> scriptActPending{false};
    int errorLimit = 0;
    int errorCount = 0;
    bool errorLimitReached = false;
    ScriptObserver observer;
    Omrel::VQS::VqsInputStream inputStream;
    Omrel::VQS::VqsParser parser;
    ScriptThread scriptThread;
    Omrel::Containers::Vector<RunnerModule*> modules;  // owned

private:
    // Every message of a run leaves through here, a script's span taking note of it first.
    void deliverUserMessage(const VqUserMessage& message);
    // The open span's script counts as succeeded when its span says so.
    void countScript(bool succeeded);
    void onLaunchTimer(wxTimerEvent& event);
    void onLimitTimer(wxTimerEvent& event);
    void endProject();
    // Starts the script, true; false when it is passed over (its file is missing). A refused start ends
    // the run: true, nothing more is walked.
    bool startOrPassOver(VqProjectNode node);
    // What run() did: started or resumed the script, or started none (a launch that failed or waits
    // for its agent, no script to run), or was refused because a script thread still runs.
    enum class RunStart { started, none, refused };
    // run() that starts the script in the given state, so that a step is in force from its first
    // statement.
    RunStart runIn(State wanted);
    // The statement hook; errorBreak: the statement failed and the run breaks on errors.
    void pauseHook(Omrel::VQS::VqsParser* parser, const Omrel::VQS::VqsLexerPosBase& pos, int flags, bool errorBreak);
    // setState and setStateFrom: from null changes the state whatever it is; parking: the script thread
    // stands still in the state from now on.
    bool storeState(State s, const std::initializer_list<State>* from, bool parking = false);
    // The break state from a running or stepping one; false when the run was stopped or is recording.
    // parking: the script thread parks in it at once.
    [[nodiscard]] bool enterBreak(bool parking = false);
    // Script thread: the break state, once the position of the break is recorded; false when refused,
    // and then a stopped script is told to end.
    [[nodiscard]] bool breakAt(Omrel::VQS::VqsParser* parser, int line, const std::wstring& file, bool parking);
    // Script thread: holds the script at the statement of that line and file while the run is paused; edits
    // may reach its text meanwhile.
    void park(Omrel::VQS::VqsParser* parser, int line, const std::wstring& file);
    // Script thread: a pause that began before the script got here: it stands still in it from now on. False
    // when the run is no longer paused.
    bool standInPause();
    // Script thread: a script whose run is stopped does not execute the statement it stands at.
    void endIfStopped(Omrel::VQS::VqsParser* parser);
    // Ends the processes scripts left running and empties the project globals.
    void endRunLeftovers();
    void abortAnalysisIfAny();
    // The reporter the script engine reaches the runner through.
    void writeAction(const std::wstring& text) override;
    void writeUserMessage(Omrel::VQS::VqsMessageType type, const std::wstring& text,
                          const Omrel::VQS::VqsLexerPosUnmanaged* pos) override;
    void statementHook() override;

    std::atomic<State> state{stNotInited};
    wxString curFilePath;  // guarded by stateLock
    // The script thread is parked in a pause (guarded by stateLock): set by that thread as it parks, cleared
    // by whatever changes the state to one that is no pause.
    bool parked = false;
    mutable wxCriticalSection stateLock;

    wxDECLARE_EVENT_TABLE();
};

extern VqRunnerBase* runner;
