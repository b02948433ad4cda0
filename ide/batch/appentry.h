#pragma once
// Runs one kind of application object as the whole program: the toolkit's entry creates and runs
// it, and its result is the process's exit status. A line with an argument that is not UTF-8 is
// refused first.

#include "ide/batch/appcore.h"
#include "vqprogramargs.h"

#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>

template <class App>
int runApplication(ProgramArguments& args)
{
    if (!args.refusal().empty()) {
        std::fprintf(stderr, "Vanquil: %s\n", args.refusal().c_str());
        return ecCmdLine;
    }
    wxApp::SetInitializerFunction([]() -> wxAppConsole* {
        wxAppConsole::CheckBuildOptions(WX_BUILD_OPTIONS_SIGNATURE, "Vanquil");
        return new App;
    });
    const int status = wxEntry(args.count(), args.values());
    if (scriptThreadLeftRunning()) {
        // Static destructors would free what that thread may still use: end here, output written.
        // Only standard output: the thread may hold the lock of a stream it is stuck reading.
        std::fflush(stdout);
        std::_Exit(status);
    }
    return status;
}
