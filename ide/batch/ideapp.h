#pragma once
// The console application object: the batch road, and the help and refused command lines, which
// need no display.

#include "ide/batch/appcore.h"

#include <wx/app.h>

class IDEApp : public wxAppConsole {
public:
    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;
    // The console's event loop opens its wake-up pipe, and the descriptor it polls with, without the
    // close-on-exec mark.
    void OnEventLoopEnter(wxEventLoopBase* loop) override;
    ~IDEApp() override;

private:
    void runConsole();
    // Main thread: a stop signal's turn in the run.
    void interruptRun(int signal);

    VqAppCore core;
};
