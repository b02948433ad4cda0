#include "ide/batch/ideapp.h"

#include "ide/batch/console.h"
#include "runner/vqrunner.h"
#include "vqs/vqsglobal.h"
#include "vqs/vqsinheritance.h"

IDEApp::~IDEApp()
{
    // A console left over from a start-up that never ran the main loop still writes its last line.
    delete VqConsole::console;
}

bool IDEApp::OnInit()
{
    if (core.start(*this))
        runConsole();
    return true;
}

int IDEApp::OnRun()
{
    return core.run([this] { return wxAppConsole::OnRun(); });
}

int IDEApp::OnExit()
{
    return core.exit([this] { return wxAppConsole::OnExit(); });
}

void IDEApp::OnEventLoopEnter(wxEventLoopBase*)
{
    Omrel::VQS::markDescriptorsCloseOnExec();
}

void IDEApp::runConsole()
{
    core.catchStopSignals([this](int signal) { CallAfter([this, signal] { interruptRun(signal); }); });
    wxCmdLineParser& parser = core.cmdLine();
    const int timeLimit = cmdLineLimit(parser, wxS("t"));
    core.limitOutputWaits(timeLimit);
    new VqConsole(*core.batchOutput, core.outputFileName.empty(), core.outputDeadline, core.reportLost);
    // An output that takes no banner, as a full device, fails before anything runs.
    if (!core.batchOutput->flush(core.outputDeadline)) {
        core.reportLostOutput();
        core.exitCode = VqAppCore::lostOutputExitCode();
        return;
    }
    wxString project;
    if (!parser.Found(wxS("p"), &project) || project.empty()) {
        core.exitCode = ecNothingToDo;
        return;
    }
    wxString runFilter;
    parser.Found(wxS("rf"), &runFilter);
    if (!VqConsole::console->openProject(project, runFilter, &core.runScripts)) {
        core.exitCode = ecProject;
        return;
    }
    wxString launchAction;
    parser.Found(wxS("l"), &launchAction);
    const int errorLimit = cmdLineLimit(parser, wxS("e"));
    wxString report;
    if (parser.Found(wxS("ox"), &report) && !VqConsole::console->setOutputXmlFileName(report)) {
        core.exitCode = ecOutputFile;
        return;
    }
    if (!parser.Found(wxS("r"))) {
        VqConsole::printMsg(wxS("Nothing to do. Use -r for running tests."));
        core.exitCode = ecNothingToDo;
        return;
    }
    Omrel::VQS::VqsGlobalImp::addGlobalVals(core.definitions);
    // A signal during the project's load: its own event, next in the main loop, ends the run, which
    // launches nothing meanwhile.
    if (StopSignals::caught() != 0)
        return;
    if (!runner->launchAndRun(launchAction.ToStdWstring(), timeLimit, errorLimit)) {
        // A signal that ended the launch's wait: its own event ends the run, as above.
        if (StopSignals::caught() == 0)
            core.exitCode = VqAppCore::failureExitCode(runner->failureResult);
        return;
    }
    // Nothing could run: the runner said so and no end of project will come.
    if (!runner->projectHasAnyScripts())
        VqConsole::console->close();
}

void IDEApp::interruptRun(int signal)
{
    const wxString message = wxString::Format(wxS("Interrupted by %s. Terminating..."), StopSignals::name(signal));
    if (VqConsole::console && VqConsole::console->interrupt(message))
        core.runInterrupted = true;
}
