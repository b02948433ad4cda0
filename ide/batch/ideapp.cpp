#include "ide/batch/ideapp.h"

#include "ide/batch/console.h"
#include "ide/vqconfig.h"
#include "omrellib/_debug.h"
#include "runner/agentport.h"
#include "runner/flexmodule.h"
#include "runner/vqrunner.h"
#include "vqcmdline.h"
#include "vqfolders.h"
#include "vqs/vqsenv.h"
#include "vqs/vqsglobal.h"
#include "vqs/vqsrti.h"
#include "vqversion.h"

#include <wx/filename.h>

#include <chrono>
#include <cstdio>

DBG_UNIT_REGISTER()

namespace {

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

int failureExitCode(int failureResult)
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

} // namespace

void wxOmrelLog::DoLogText(const wxString& text)
{
    DBG_TRACE(L"%s", text.wc_str());
}

IDEApp::~IDEApp()
{
    // A console left over from a start-up that never ran the main loop still writes its last line.
    delete VqConsole::console;
    parser.reset();
    if (batchOutput)
        batchOutput->Close();
    batchOutput.reset();
    wxLog::DontCreateOnDemand();
    // The toolkit's clean-up may already have removed our log target; whatever is still active goes.
    delete wxLog::SetActiveTarget(nullptr);
}

bool IDEApp::OnInit()
{
    return doInit();
}

bool IDEApp::doInit()
{
    SetVendorName(wxS("Vanquil"));
    SetAppName(wxS("Vanquil 3"));
    const wxString name = GetAppName().empty() ? GetClassName() : GetAppName();
    Omrel::Debug::dbgTraceToTextFile(wxFileName(getLogDir(), name, wxS("log")).GetFullPath().ToStdWstring());
    DBG_TRACE(L"Starting app, Build %d", VQ_BUILD_NUMBER);
    Omrel::VQS::vqsRegisterAllClasses();
    delete wxLog::SetActiveTarget(new wxOmrelLog);

    if (!processCmdLine(true)) {
        exitCode = ecCmdLine;
        return true;
    }
    if (const AgentPortSetting port = readAgentPortSetting(); !port.error.empty()) {
        std::fprintf(stderr, "Vanquil: %s\n", port.error.c_str());
        exitCode = ecCmdLine;
        return true;
    }
    batchMode = parser->Found(wxS("b"));
    if (!batchMode) {
        std::fputs("Vanquil: only batch mode is available in this build; use -b.\n", stderr);
        exitCode = ecCmdLine;
        return true;
    }
    if (!prepareConsoleOutput())
        return true;
    Omrel::VQS::vqsEnv.loadGlobal(getDataDir().ToStdWstring());
    loadPreferences(prefs, editPrefs);
    runner = new VqRunnerBase;
    runner->modules.push_back(new VqRunnerFlex);
    runner->init();
    runConsole();
    return true;
}

int IDEApp::OnRun()
{
    if (exitCode != 0)
        return exitCode;
    return doRun();
}

int IDEApp::runExitCode()
{
    if (runner && (runner->scriptsSucceeded < runner->scriptsStarted || runner->failureResult != VqRunnerBase::frNone))
        return failureExitCode(runner->failureResult);
    return ecOk;
}

int IDEApp::doRun()
{
    DBG_TRACE(L"IDEApp::doRun() - start");
    const int loopResult = wxAppConsole::OnRun();
    // The report is the run's durable record: losing it outranks how the scripts fared.
    if (reportLost)
        return ecOutputFile;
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

int IDEApp::OnExit()
{
    DBG_TRACE(L"Exiting application");
    Omrel::VQS::vqsEnv.clear();
    if (runner && !runner->scriptThread.waitFor(std::chrono::milliseconds(0))) {
        // A script that would not stop still uses the runner: it stays, and the program ends around it.
        DBG_TRACE(L"Script thread still running at exit");
        leftScriptThreadRunning = true;
    } else {
        delete runner;
        runner = nullptr;
    }
    const int result = wxAppConsole::OnExit();
    DBG_TRACE(L"ExitCode = %d", result);
    return result;
}

bool IDEApp::processCmdLine(bool showUsage)
{
    wchar_t** args = argv;
    preprocessArgv(argc, args);
    parser = std::make_unique<wxCmdLineParser>(argc, args);
    parser->SetDesc(cmdLineDesc);
    wxString all;
    for (int i = 0; i < argc; ++i)
        all << args[i] << wxS(" ");
    DBG_TRACE(L"CMDLINE: %s", all.wc_str());
    const int parsed = parser->Parse(showUsage);
    if (parsed == -1) {
        wxLogMessage(wxS("Help was given, terminating."));
        return false;
    }
    if (parsed != 0) {
        wxLogMessage(wxS("Syntax error detected, aborting."));
        return false;
    }
    // An option given twice keeps its last value; "d" may be given several times.
    wxString defines;
    bool haveDefines = false;
    for (const wxCmdLineArg& arg : parser->GetArguments())
        if (arg.GetKind() == wxCMD_LINE_OPTION && arg.GetShortName() == wxS("d")) {
            defines = arg.GetStrVal();
            haveDefines = true;
        }
    if (haveDefines && !processCmdLinePredefines(defines)) {
        parser->Usage();
        return false;
    }
    wxString entries;
    if (parser->Found(wxS("rs"), &entries) && !processCmdLineEnableDisable(entries)) {
        parser->Usage();
        return false;
    }
    return true;
}

bool IDEApp::processCmdLinePredefines(const wxString& text)
{
    return parseCmdLinePredefines(text, definitions);
}

bool IDEApp::processCmdLineEnableDisable(const wxString& text)
{
    return parseCmdLineEnableDisable(text, runScripts);
}

bool IDEApp::prepareConsoleOutput()
{
    wxString name;
    if (!parser->Found(wxS("o"), &name))
        return true;
    batchOutput = std::make_unique<wxFile>();
    if (!batchOutput->Create(name, true)) {
        exitCode = ecOutputFile;
        return false;
    }
    return true;
}

void IDEApp::runConsole()
{
    new VqConsole(batchOutput && batchOutput->IsOpened() ? batchOutput.get() : nullptr, reportLost);
    wxString project;
    if (!parser->Found(wxS("p"), &project) || project.empty()) {
        exitCode = ecNothingToDo;
        return;
    }
    wxString runFilter;
    parser->Found(wxS("rf"), &runFilter);
    if (!VqConsole::console->openProject(project, runFilter, &runScripts)) {
        exitCode = ecProject;
        return;
    }
    wxString launchAction;
    parser->Found(wxS("l"), &launchAction);
    const int timeLimit = cmdLineLimit(*parser, wxS("t"));
    const int errorLimit = cmdLineLimit(*parser, wxS("e"));
    wxString report;
    if (parser->Found(wxS("ox"), &report) && !VqConsole::console->setOutputXmlFileName(report)) {
        exitCode = ecOutputFile;
        return;
    }
    if (!parser->Found(wxS("r"))) {
        VqConsole::printMsg(wxS("Nothing to do. Use -r for running tests."));
        exitCode = ecNothingToDo;
        return;
    }
    Omrel::VQS::VqsGlobalImp::addGlobalVals(definitions);
    if (!runner->launchAndRun(launchAction.ToStdWstring(), timeLimit, errorLimit)) {
        exitCode = failureExitCode(runner->failureResult);
        return;
    }
    // Nothing could run: the runner said so and no end of project will come.
    if (!runner->projectHasAnyScripts())
        VqConsole::console->close();
}
