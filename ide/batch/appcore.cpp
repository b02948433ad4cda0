#include "ide/batch/appcore.h"

#include "ide/analysethread.h"
#include "ide/batch/console.h"
#include "ide/batch/fileclash.h"
#include "ide/vqconfig.h"
#include "omrellib/_debug.h"
#include "omrellib/_utf8.h"
#include "runner/agentport.h"
#include "runner/flexmodule.h"
#include "runner/vqrunner.h"
#include "vqcmdline.h"
#include "vqfolders.h"
#include "vqstddescriptors.h"
#include "vqs/vqsenv.h"
#include "vqs/vqsinheritance.h"
#include "vqs/vqsprocessgroups.h"
#include "vqs/vqsprogramstop.h"
#include "vqs/vqsrti.h"
#include "vqversion.h"

#include <wx/filename.h>
#include <wx/msgout.h>

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

DBG_UNIT_REGISTER()

namespace {

void printError(const wxString& text)
{
    std::fprintf(stderr, "%s\n", Omrel::toUtf8(text.ToStdWstring()).c_str());
}

// Standard error, unless the run reads that file: then standard output, unless it reads that too.
void printRefusal(const RunFileClash& clash)
{
    if (!clash.standardErrorIsInput)
        printError(clash.reason);
    else if (!clash.standardOutputIsInput)
        std::fprintf(stdout, "%s\n", Omrel::toUtf8(clash.reason.ToStdWstring()).c_str());
}

std::optional<RunFileNames> cmdLineFiles(const wxAppConsole& app, const wxString& traceLog);

} // namespace

void wxOmrelLog::DoLogText(const wxString& text)
{
    DBG_TRACE(L"%s", text.wc_str());
}

void traceToolkitAssert(const wxString& file, int line, const wxString& function, const wxString& condition,
                        const wxString& message)
{
    DBG_TRACE(L"Toolkit assertion failed: %s(%d) in %s: %s: %s", file.wc_str(), line, function.wc_str(),
              condition.wc_str(), message.wc_str());
}

VqAppCore::~VqAppCore()
{
    parser.reset();
    static_cast<void>(closeBatchOutput());
    batchOutput.reset();
    stopSignals.reset();
    wxLog::DontCreateOnDemand();
    // The toolkit's clean-up may already have removed our log target; whatever is still active goes.
    delete wxLog::SetActiveTarget(nullptr);
}

int VqAppCore::failureExitCode(int failureResult)
{
    switch (failureResult) {
    case VqRunnerBase::frLaunchTimeout:
        return ecLaunchTimeout;
    case VqRunnerBase::frAgentLost:
        return ecAgentLost;
    case VqRunnerBase::frExecTimeout:
        return ecTimeLimit;
    case VqRunnerBase::frErrorLimit:
        return ecErrorLimit;
    default:
        return ecScriptFailed;
    }
}

bool VqAppCore::start(wxAppConsole& app)
{
    // Before the first write: under a file-size limit a write past it fails, the trace log's too.
    Omrel::VQS::catchFileSizeSignal();
    app.SetVendorName(wxS("Vanquil"));
    app.SetAppName(wxS("Vanquil 3"));
    const wxString name = app.GetAppName().empty() ? app.GetClassName() : app.GetAppName();
    const wxString traceLog = wxFileName(getLogDir(), name, wxS("log")).GetFullPath();
    delete wxLog::SetActiveTarget(new wxOmrelLog);
    wxSetAssertHandler(traceToolkitAssert);
    // Before any file is opened, the trace log too: a line that is refused destroys nothing.
    if (const std::optional<RunFileNames> files = cmdLineFiles(app, traceLog)) {
        if (const RunFileClash clash = runFileClash(*files); !clash.reason.empty()) {
            printRefusal(clash);
            exitCode = ecCmdLine;
            return false;
        }
        addKnownInputs(inputsOf(*files));
    }
    Omrel::Debug::dbgTraceToTextFile(traceLog.ToStdWstring());
    DBG_TRACE(L"Starting app, Build %d", VQ_BUILD_NUMBER);
    Omrel::VQS::vqsRegisterAllClasses();
    // The window toolkit and the regular expressions' engine, both started by now, ignore SIGPIPE.
    Omrel::VQS::catchPipeSignal();

    if (!processCmdLine(app, true)) {
        exitCode = ecCmdLine;
        return false;
    }
    if (const AgentPortSetting port = readAgentPortSetting(); !port.error.empty()) {
        std::fprintf(stderr, "Vanquil: %s\n", port.error.c_str());
        exitCode = ecCmdLine;
        return false;
    }
    batchMode = parser->Found(wxS("b"));
    if (batchMode && !prepareConsoleOutput())
        return false;
    Omrel::VQS::vqsEnv.loadGlobal(getDataDir().ToStdWstring());
    loadPreferences(prefs, editPrefs);
    runner = new VqRunnerBase;
    runner->modules.push_back(new VqRunnerFlex);
    runner->init();
    return true;
}

int VqAppCore::runExitCode()
{
    if (runner && (runner->scriptsSucceeded < runner->scriptsStarted || runner->failureResult != VqRunnerBase::frNone))
        return failureExitCode(runner->failureResult);
    return ecOk;
}

int VqAppCore::run(const std::function<int()>& mainLoop)
{
    if (exitCode != 0)
        return exitCode;
    DBG_TRACE(L"IDEApp::doRun() - start");
    return finishRun(mainLoop());
}

int VqAppCore::exit(const std::function<int()>& toolkitExit)
{
    shutdown();
    const int result = toolkitExit();
    DBG_TRACE(L"ExitCode = %d", result);
    return result;
}

int VqAppCore::finishRun(int loopResult)
{
    // The output and the report are the run's durable record: losing either outranks how the
    // scripts fared.
    const bool outputWritten = closeBatchOutput();
    // As a shell reports a program that the signal ended: callers see no new code.
    if (runInterrupted)
        return signalExitCode(StopSignals::caught());
    if (reportLost || !outputWritten)
        return lostOutputExitCode();
    const int runResult = runExitCode();
    if (runResult != ecOk)
        return runResult;
    DBG_TRACE(L"IDEApp::doRun() - end");
    return loopResult != 0 ? ecLoopFailed : ecOk;
}

namespace {

bool leftScriptThreadRunning = false;

} // namespace

bool scriptThreadLeftRunning()
{
    return leftScriptThreadRunning;
}

void VqAppCore::shutdown()
{
    DBG_TRACE(L"Exiting application");
    analyseThread.shutdown();
    Omrel::VQS::vqsEnv.clear();
    if (runner && !runner->scriptThread.waitFor(std::chrono::milliseconds(0))) {
        // A script that would not stop still uses the runner: it stays, and the program ends around it.
        DBG_TRACE(L"Script thread still running at exit");
        leftScriptThreadRunning = true;
    } else {
        delete runner;
        runner = nullptr;
    }
}

namespace {

enum class CmdLineReading { ok, help, refused };

// Takes the parser's complaints on a line read only to look at it: start-up prints them once.
class DiscardedMessages : public wxMessageOutput {
public:
    DiscardedMessages() : previous(wxMessageOutput::Set(this)) {}
    ~DiscardedMessages() override { wxMessageOutput::Set(previous); }
    void Output(const wxString&) override {}

private:
    wxMessageOutput* previous;
};

// Parses the line and its two list-valued options; with showUsage the toolkit prints the usage
// for a line it refuses.
CmdLineReading readCmdLine(wxCmdLineParser& parser, bool showUsage, VqCmdLineDefines& defines,
                           VqEnableDisableEntries& entries)
{
    parser.SetDesc(cmdLineDesc);
    const int parsed = parser.Parse(showUsage);
    if (parsed == -1)
        return CmdLineReading::help;
    if (parsed != 0)
        return CmdLineReading::refused;
    // An option given twice keeps its last value; "d" may be given several times.
    wxString text;
    bool haveDefines = false;
    for (const wxCmdLineArg& arg : parser.GetArguments())
        if (arg.GetKind() == wxCMD_LINE_OPTION && arg.GetShortName() == wxS("d")) {
            text = arg.GetStrVal();
            haveDefines = true;
        }
    const bool listsOk = (!haveDefines || parseCmdLinePredefines(text, defines)) &&
                         (!parser.Found(wxS("rs"), &text) || parseCmdLineEnableDisable(text, entries));
    if (listsOk)
        return CmdLineReading::ok;
    if (showUsage)
        parser.Usage();
    return CmdLineReading::refused;
}

// The same reading as start-up's, on a copy and without printing; none for a line start-up refuses.
std::unique_ptr<wxCmdLineParser> readQuietly(int argc, const wchar_t* const* argv)
{
    std::vector<std::wstring> texts(argv, argv + argc);
    std::vector<wchar_t*> args;
    for (std::wstring& text : texts)
        args.push_back(text.data());
    preprocessArgv(argc, args.data());
    auto parser = std::make_unique<wxCmdLineParser>(argc, args.data());
    VqCmdLineDefines defines;
    VqEnableDisableEntries entries;
    const DiscardedMessages quiet;
    if (readCmdLine(*parser, false, defines, entries) != CmdLineReading::ok)
        return nullptr;
    return parser;
}

// The files of the run the line asks for; none for a line that is refused anyway, which names no file.
std::optional<RunFileNames> cmdLineFiles(const wxAppConsole& app, const wxString& traceLog)
{
    const std::unique_ptr<wxCmdLineParser> parser = readQuietly(app.argc, app.argv);
    if (!parser)
        return std::nullopt;
    return runFileNames(*parser, traceLog);
}

} // namespace

bool VqAppCore::processCmdLine(wxAppConsole& app, bool showUsage)
{
    int argc = app.argc;
    wchar_t** args = app.argv;
    preprocessArgv(argc, args);
    parser = std::make_unique<wxCmdLineParser>(argc, args);
    wxString all;
    for (int i = 0; i < argc; ++i)
        all << args[i] << wxS(" ");
    DBG_TRACE(L"CMDLINE: %s", all.wc_str());
    switch (readCmdLine(*parser, showUsage, definitions, runScripts)) {
    case CmdLineReading::help:
        wxLogMessage(wxS("Help was given, terminating."));
        return false;
    case CmdLineReading::refused:
        wxLogMessage(wxS("Syntax error detected, aborting."));
        return false;
    default:
        return true;
    }
}

bool VqAppCore::prepareConsoleOutput()
{
    const bool toFile = parser->Found(wxS("o"), &outputFileName);
    if (toFile)
        batchOutput = VqBackgroundWriter::create(outputFileName);
    else if (standardDescriptorWasClosed(STDOUT_FILENO))
        errno = EBADF; // what stands there now is /dev/null, which would take the messages unseen
    else
        batchOutput = VqBackgroundWriter::borrow(STDOUT_FILENO);
    if (batchOutput)
        return true;
    // No console exists yet to print it.
    const int error = errno;
    printError((toFile ? wxS("Can't create output file '") + outputFileName + wxS("': ")
                       : wxString(wxS("Can't write to standard output: "))) +
               wxSysErrorMsgStr(error));
    exitCode = ecOutputFile;
    return false;
}

void VqAppCore::limitOutputWaits(int timeLimitSeconds)
{
    if (timeLimitSeconds > 0)
        outputDeadline =
            std::chrono::steady_clock::now() + std::chrono::seconds(timeLimitSeconds) + outputGraceAfterTimeLimit;
}

void VqAppCore::reportLostOutput()
{
    if (outputLossReported || !batchOutput)
        return;
    outputLossReported = true;
    const wxString what = outputFileName.empty() ? wxString(wxS("Can't write to standard output: "))
                                                 : wxS("Can't write output file '") + outputFileName + wxS("': ");
    printError(what +
               outputFailureReason(batchOutput->timedOut(), batchOutput->stoppedWaiting(), batchOutput->error()));
}

void VqAppCore::catchStopSignals(const std::function<void(int signal)>& interruptRun)
{
    // The main thread may be loading class files, or waiting for a helper program, where no event
    // reaches it.
    Omrel::VQS::setProgramStopTest([] { return StopSignals::caught() != 0; });
    stopSignals = std::make_unique<StopSignals>([interruptRun](int signal) {
        // The main thread may be waiting for a reader, where no event reaches it.
        VqBackgroundWriter::stopWaitingBy(std::chrono::steady_clock::now() + outputGraceAfterSignal);
        interruptRun(signal);
    });
}

void VqAppCore::endAtOnceOnStopSignals()
{
    stopSignals = std::make_unique<StopSignals>(&Omrel::VQS::endProgramAtOnce);
}

int VqAppCore::lostOutputExitCode()
{
    const int signal = StopSignals::caught();
    return signal != 0 ? signalExitCode(signal) : ecOutputFile;
}

bool VqAppCore::closeBatchOutput()
{
    if (!batchOutput || batchOutput->close(outputDeadline))
        return true;
    reportLostOutput();
    return false;
}

bool wantsConsole(int argc, wchar_t** argv)
{
    const std::unique_ptr<wxCmdLineParser> parser = readQuietly(argc, argv);
    return !parser || parser->Found(wxS("b"));
}
