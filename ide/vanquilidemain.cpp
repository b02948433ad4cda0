// The IDE program, which Vanquil starts for every command line that is not its console's.
#include "ide/batch/appentry.h"
#include "ide/ideguiapp.h"
#include "vqcharset.h"
#include "vqprogramargs.h"
#include "vqs/vqsinheritance.h"
#include "vqstddescriptors.h"

int main(int argc, char** argv)
{
    keepStandardDescriptorsOpen();
    // What the caller left open is not for what this program starts.
    Omrel::VQS::markDescriptorsCloseOnExec();
    selectCharacterSet();
    ProgramArguments args(argc, argv);
    return runApplication<IDEGuiApp>(args);
}
