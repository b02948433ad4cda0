// The Vanquil program: the toolkit's entry creates the application object and runs it; its
// result is the process's exit status.
#include "ide/batch/ideapp.h"

#include <cstdio>
#include <cstdlib>

wxIMPLEMENT_APP_NO_MAIN(IDEApp);

int main(int argc, char** argv)
{
    const int status = wxEntry(argc, argv);
    if (scriptThreadLeftRunning()) {
        // Static destructors would free what that thread may still use: end here, output written.
        // Only standard output: the thread may hold the lock of a stream it is stuck reading.
        std::fflush(stdout);
        std::_Exit(status);
    }
    return status;
}
