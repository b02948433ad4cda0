// The IDE program, which Vanquil starts for every command line that is not its console's.
#include "ide/batch/appentry.h"
#include "ide/ideguiapp.h"
#include "vqcharset.h"
#include "vqprogramargs.h"
#include "vqstddescriptors.h"

int main(int argc, char** argv)
{
    keepStandardDescriptorsOpen();
    selectCharacterSet();
    ProgramArguments args(argc, argv);
    return runApplication<IDEGuiApp>(args);
}
