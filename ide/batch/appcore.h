#pragma once
// What both application objects share: start-up up to the runner, the command line and its values,
// the exit status of the main loop, and shutdown. The console object adds the batch road, the GUI
// object (in the window library) the IDE road.

#include "ide/batch/cmdline.h"
#include "ide/batch/stopsignals.h"
#include "vqbackgroundwriter.h"

#include <wx/app.h>
#include <wx/log.h>

#include <chrono>
#include <functional>
#include <memory>

// Routes the toolkit's own log output into the trace log.
class wxOmrelLog : public wxLog {
protected:
    void DoLogText(const wxString& text) override;
};

// Where the toolkit's failed assertions go instead of its debug box: one trace line, and the program goes on.
void traceToolkitAssert(const wxString& file, int line, const wxString& function, const wxString& condition,
                        const wxString& message);

class VqAppCore {
public:
    VqAppCore() = default;
    ~VqAppCore();
    VqAppCore(const VqAppCore&) = delete;
    VqAppCore& operator=(const VqAppCore&) = delete;

    // Start-up up to the runner's init. False when a step failed; the exit code says which.
    bool start(wxAppConsole& app);
    // The application object's OnRun: the main loop, unless start-up failed, and the exit status.
    int run(const std::function<int()>& mainLoop);
    // The application object's OnExit: shutdown, then the toolkit's own exit handling.
    int exit(const std::function<int()>& toolkitExit);
    // The status a finished run gives: 5 to 9 for a failed run, else 0.
    static int runExitCode();
    static int failureExitCode(int failureResult);

    wxCmdLineParser& cmdLine() { return *parser; }
    // A run with a time limit waits for the readers of its output and report until the limit is
    // over and a little longer, counted from now.
    void limitOutputWaits(int timeLimitSeconds);
    // Says on standard error, once, why the batch output was not written in full.
    void reportLostOutput();
    // From now on SIGINT, SIGTERM and SIGHUP end the run: waits for the readers of the output
    // and the report end a little after the signal, and interruptRun is called with the signal
    // on the signal catcher's thread.
    void catchStopSignals(const std::function<void(int signal)>& interruptRun);
    // From now on those signals end the program at once, as they would without a handler, but
    // take along the process groups that the run would have ended.
    void endAtOnceOnStopSignals();
    // The exit code of output that was not written in full: 3, or the signal's code when one came,
    // as it ends the waits for the readers.
    static int lostOutputExitCode();

    bool batchMode = false;
    int exitCode = 0;
    bool reportLost = false;
    // Set when a stop signal ended the run while it went on.
    bool runInterrupted = false;
    VqCmdLineDefines definitions;
    VqEnableDisableEntries runScripts;
    // The "o" file, or standard output when outputFileName is empty; made by start-up in batch mode.
    std::unique_ptr<VqBackgroundWriter> batchOutput;
    wxString outputFileName;
    VqBackgroundWriter::Deadline outputDeadline;

private:
    int finishRun(int loopResult);
    void shutdown();
    bool processCmdLine(wxAppConsole& app, bool showUsage);
    bool prepareConsoleOutput();
    // Waits for the batch output's reader up to the deadline; false, after saying why, when the
    // output was not written in full.
    bool closeBatchOutput();

    std::unique_ptr<wxCmdLineParser> parser;
    bool outputLossReported = false;
    std::unique_ptr<StopSignals> stopSignals;
};

// What the readers of a time-limited run's output are given beyond the limit.
inline constexpr std::chrono::seconds outputGraceAfterTimeLimit{5};
// What the readers of the output are given after a stop signal.
inline constexpr std::chrono::seconds outputGraceAfterSignal{5};

// Exit codes of the program.
enum ExitCode : int {
    ecOk = 0,
    ecNothingToDo = 1,
    ecCmdLine = 2,
    ecOutputFile = 3,
    ecProject = 4,
    ecScriptFailed = 5,
    ecLaunchTimeout = 6,
    ecAgentLost = 7,
    ecTimeLimit = 8,
    ecErrorLimit = 9,
    ecLoopFailed = 127,
};

// Whether the program ended its main loop while a script that would not stop still ran: then the
// runner and everything static that the script's thread may use must stay until the process is gone.
bool scriptThreadLeftRunning();

// Whether this command line is for the console object: batch mode, help, or a line it refuses.
bool wantsConsole(int argc, wchar_t** argv);
