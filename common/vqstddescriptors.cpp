#include "vqstddescriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

bool closedAtStart[3] = {};

} // namespace

void keepStandardDescriptorsOpen()
{
    for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF)
            continue;
        closedAtStart[descriptor] = true;
        // Inherited by the processes the program starts, which then find theirs open too.
        const int opened = open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        // The lowest free number is this one, as those below it are open by now.
        if (opened > descriptor) {
            dup2(opened, descriptor);
            close(opened);
        }
    }
}

bool standardDescriptorWasClosed(int descriptor)
{
    return descriptor >= STDIN_FILENO && descriptor <= STDERR_FILENO && closedAtStart[descriptor];
}
