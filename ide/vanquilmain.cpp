// The Vanquil program: the toolkit's entry creates the application object and runs it; its
// result is the process's exit status.
#include "ide/batch/ideapp.h"

wxIMPLEMENT_APP_NO_MAIN(IDEApp);

int main(int argc, char** argv)
{
    return wxEntry(argc, argv);
}
