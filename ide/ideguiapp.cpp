/*
 * Carries the IDE from start-up to exit, with OnRun and OnExit handing the toolkit's own steps to
 * the core as callbacks. When the core starts, OnInit connects the analysis thread to the runner
 * and runIde opens the window, then the project, then launches the run, stopping at the first step
 * that fails or was not asked for. OnInit returns true in every case, so the toolkit still goes on
 * to OnRun.
 */
#include "ide/ideguiapp.h"

#include "ide/analysethread.h"
#include "ide/vqconfig.h"
#include "ide/vqmainview.h"
#include "omrellib/_debug.h"
#include "runner/vqrunner.h"
#include "vqs/vqsglobal.h"

#include <wx/fileconf.h>

#include <algorithm>

DBG_UNIT_REGISTER()

MainWindowGeometry readMainWindowGeometry(wxFileConfig& config, const wxSize& display)
{
    MainWindowGeometry g;
    g.top = readInt(config, L"Desktop/Top", -1);
    g.left = readInt(config, L"Desktop/Left", -1);
    g.height = std::max(readInt(config, L"Desktop/Height", 500), 460);
    // Settled before the left edge is checked against it: at 800 wide on a 1920-wide display, left
    // may be -784 to 1903, which keeps at least 16 pixels in view.
    g.width = std::max(readInt(config, L"Desktop/Width", 800), 560);
    g.maximized = readFlag(config, L"Desktop/Maximized", false);
    // A position off the display lets the window system place the window on that axis.
    if (!(16 - g.width <= g.left && g.left < display.GetWidth() - 16))
        g.left = -1;
    // Tighter than the left edge: the window may start at most 4 pixels above the display.
    if (!(-4 <= g.top && g.top < display.GetHeight() - 16))
        g.top = -1;
    return g;
}

bool IDEGuiApp::OnInit()
{
    if (core.start(*this)) {
        core.endAtOnceOnStopSignals();
        analyseThread.init();
        // Set before runIde, which may already launch a run.
        runner->abortAnalysis = [] { analyseThread.terminate(); };
        runIde();
    }
    return true;
}

int IDEGuiApp::OnRun()
{
    return core.run([this] { return wxApp::OnRun(); });
}

int IDEGuiApp::OnExit()
{
    return core.exit([this] { return wxApp::OnExit(); });
}

void IDEGuiApp::runIde()
{
    DBG_TRACE(L"Preparing main window");
    const MainWindowGeometry g = readMainWindowGeometry(*openConfig(), wxGetDisplaySize());
    DBG_TRACE(L"Creating MainView(pos = [%d,%d], size = [%d,%d], maximized=%d)", g.left, g.top, g.width, g.height,
              g.maximized ? 1 : 0);
    auto* frame = new VqMainView(wxPoint(g.left, g.top), wxSize(g.width, g.height),
                                 wxDEFAULT_FRAME_STYLE | (g.maximized ? wxMAXIMIZE : 0));
    SetTopWindow(frame);
    if (!frame->constructed)
        return;
    DBG_TRACE(L"Showing main window");
    frame->Show();
    wxCmdLineParser& parser = core.cmdLine();
    wxString project;
    if (!parser.Found(wxS("p"), &project) || project.empty())
        return;
    DBG_TRACE(L"Loading project %s", project.wc_str());
    if (!frame->openProject(project, true, true))
        return;
    wxString launchAction;
    parser.Found(wxS("l"), &launchAction);
    const int timeLimit = cmdLineLimit(parser, wxS("t"));
    const int errorLimit = cmdLineLimit(parser, wxS("e"));
    // Without -r the project just stays open, and the launch action and limits go unused.
    if (!parser.Found(wxS("r")))
        return;
    Omrel::VQS::VqsGlobalImp::addGlobalVals(core.definitions);
    // The run's outcome reaches the exit status when the window closes.
    (void)runner->launchAndRun(launchAction.ToStdWstring(), timeLimit, errorLimit);
}
