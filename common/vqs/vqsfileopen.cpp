/*
 * Opens a file without blocking, looks at its kind through the open descriptor, and only then
 * makes it blocking and empties it if the mode asks. Asking the descriptor and not the name
 * ensures that the kind checked is that of the file actually opened. openWithoutWaiting puts a
 * stdio stream on top of the same steps.
 */
#include "vqs/vqsfileopen.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Omrel::VQS {

namespace {

bool accepts(VqsFileKinds accepted, mode_t mode)
{
    switch (accepted) {
    case VqsFileKinds::regularOnly: return S_ISREG(mode);
    case VqsFileKinds::regularOrPipe: return S_ISREG(mode) || S_ISFIFO(mode);
    case VqsFileKinds::noPipes: return !S_ISFIFO(mode) && !S_ISSOCK(mode);
    case VqsFileKinds::anyNow: return true;
    }
    return false;
}

} // namespace

int openDescriptorWithoutWaiting(const wxString& name, const char* stdioMode, VqsFileKinds accepted)
{
    const bool update = std::strchr(stdioMode, '+') != nullptr;
    // For example, "rb" gives O_RDONLY, "ab" gives O_WRONLY with O_CREAT and O_APPEND, and "w+b"
    // gives O_RDWR with O_CREAT.
    int flags = update ? O_RDWR : stdioMode[0] == 'r' ? O_RDONLY : O_WRONLY;
    if (stdioMode[0] == 'w')
        flags |= O_CREAT;
    else if (stdioMode[0] == 'a')
        flags |= O_CREAT | O_APPEND;
    // Non-blocking, so that a FIFO answers at once; truncation waits until the kind is known.
    const int fd = ::open(name.fn_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    struct stat status;
    if (fstat(fd, &status) != 0 || !accepts(accepted, status.st_mode)) {
        ::close(fd);
        // Set after close, which may change errno itself; a failed fstat is reported as EINVAL
        // too.
        errno = EINVAL;
        return -1;
    }
    // Only regular files are emptied: ftruncate fails on a device, which noPipes and anyNow let
    // through.
    const bool truncate = stdioMode[0] == 'w' && S_ISREG(status.st_mode);
    if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 || (truncate && ftruncate(fd, 0) != 0)) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

std::FILE* openWithoutWaiting(const wxString& name, const char* stdioMode, VqsFileKinds accepted)
{
    const int fd = openDescriptorWithoutWaiting(name, stdioMode, accepted);
    if (fd < 0)
        return nullptr;
    // On success the stream owns the descriptor and fclose closes it; on failure it is still ours
    // to close.
    std::FILE* stream = fdopen(fd, stdioMode);
    if (!stream)
        ::close(fd);
    return stream;
}

} // namespace Omrel::VQS
