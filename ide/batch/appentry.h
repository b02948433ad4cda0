#pragma once
// Runs one kind of application object as the whole program: the toolkit's entry creates and runs
// it, and its result is the process's exit status.

#include "ide/batch/appcore.h"

#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>

template <class App>
int runApplication(int argc, char** argv)
{
    wxApp::SetInitializerFunction([]() -> wxAppConsole* {
        wxAppConsole::CheckBuildOptions(WX_BUILD_OPTIONS_SIGNATURE, "Vanquil");
        return new App;
    });
    const int status = wxEntry(argc, argv);
    if (scriptThreadLeftRunning()) {
        // Static destructors would free what that thread may still use: end here, output written.
        // Only standard output: the thread may hold the lock of a stream it is stuck reading.
        std::fflush(stdout);
        std::_Exit(status);
    }
    return status;
}
