// The Vanquil program: batch runs, help and refused command lines get the console object, which
// needs no display; any other line opens the IDE, a program of its own beside this one, so that a
// batch run never loads the window toolkit's libraries.
#include "ide/batch/appentry.h"
#include "ide/batch/ideapp.h"
#include "omrellib/_utf8.h"
#include "vqcharset.h"
#include "vqprogramargs.h"
#include "vqs/vqsenvpath.h"
#include "vqs/vqsinheritance.h"
#include "vqstddescriptors.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

int main(int argc, char** argv)
{
    keepStandardDescriptorsOpen();
    // What the caller left open is not for what this program starts.
    Omrel::VQS::markDescriptorsCloseOnExec();
    selectCharacterSet();
    ProgramArguments args(argc, argv);
    if (!args.refusal().empty() || wantsConsole(args.count(), args.values()))
        return runApplication<IDEApp>(args);
    const std::filesystem::path ide =
        std::filesystem::path(Omrel::toUtf8(Omrel::VQS::executableFolder())) / VQ_IDE_PROGRAM;
    execv(ide.c_str(), argv);
    std::fprintf(stderr, "Can't start the IDE program '%s': %s\n", ide.c_str(), std::strerror(errno));
    return 255;
}
