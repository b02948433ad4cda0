#pragma once
// The application object: start-up, the command line, the batch road and shutdown. It is a
// console application, so a batch run needs no display; the windowed IDE comes with its own target.

#include "ide/batch/cmdline.h"

#include <wx/app.h>
#include <wx/file.h>
#include <wx/log.h>

#include <memory>

class VqConsole;

// Routes the toolkit's own log output into the trace log.
class wxOmrelLog : public wxLog {
protected:
    void DoLogText(const wxString& text) override;
};

class IDEApp : public wxAppConsole {
public:
    IDEApp() = default;
    ~IDEApp() override;

    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;

    // The status a finished run gives: 5 to 9 for a failed run, else 0.
    static int runExitCode();

private:
    bool doInit();
    int doRun();
    bool processCmdLine(bool showUsage);
    bool processCmdLinePredefines(const wxString& text);
    bool processCmdLineEnableDisable(const wxString& text);
    bool prepareConsoleOutput();
    void runConsole();

    std::unique_ptr<wxCmdLineParser> parser;
    bool batchMode = false;
    int exitCode = 0;
    bool reportLost = false;
    VqCmdLineDefines definitions;
    VqEnableDisableEntries runScripts;
    std::unique_ptr<wxFile> batchOutput;
};

wxDECLARE_APP(IDEApp);

// Whether the program ended its main loop while a script that would not stop still ran: then the
// runner and everything static that the script's thread may use must stay until the process is gone.
bool scriptThreadLeftRunning();
