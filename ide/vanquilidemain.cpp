// The IDE program, which Vanquil starts for every command line that is not its console's.
#include "ide/batch/appentry.h"
#include "ide/ideguiapp.h"
#include "vqstddescriptors.h"

int main(int argc, char** argv)
{
    keepStandardDescriptorsOpen();
    return runApplication<IDEGuiApp>(argc, argv);
}
