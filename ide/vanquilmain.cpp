// The Vanquil program: main chooses the application object, the toolkit's entry creates and runs
// it, and its result is the process's exit status. Batch runs, help and refused command lines get
// the console object, which needs no display; everything else opens the IDE.
#include "ide/batch/ideapp.h"
#include "ide/ideguiapp.h"

#include <cstdio>
#include <cstdlib>

namespace {

template <class App>
wxAppConsole* createApp()
{
    wxAppConsole::CheckBuildOptions(WX_BUILD_OPTIONS_SIGNATURE, "Vanquil");
    return new App;
}

} // namespace

int main(int argc, char** argv)
{
    wxApp::SetInitializerFunction(wantsConsole(argc, argv) ? &createApp<IDEApp> : &createApp<IDEGuiApp>);
    const int status = wxEntry(argc, argv);
    if (scriptThreadLeftRunning()) {
        // Static destructors would free what that thread may still use: end here, output written.
        // Only standard output: the thread may hold the lock of a stream it is stuck reading.
        std::fflush(stdout);
        std::_Exit(status);
    }
    return status;
}
