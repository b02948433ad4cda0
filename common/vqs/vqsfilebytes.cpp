/*
 * Opens a file by way of openDescriptorWithoutWaiting, reads it in 64 KB pieces onto the end of
 * the caller's string, and words a failure for the user. The outcome travels in a
 * VqsFileReadResult: openInputFile and readFileBytes fill it, fileReadReason and refusalReason
 * turn it into text. The byte limit given for the wording should be the one the read used, since
 * the result doesn't carry it.
 */
#include "vqs/vqsfilebytes.h"

#include "omrellib/_utf8.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <wx/filename.h>

namespace Omrel::VQS {

int openInputFile(const std::wstring& path, VqsFileKinds accepted, VqsFileReadResult& failure)
{
    const wxString name = wxFileName(path).GetFullPath();
    const int fd = openDescriptorWithoutWaiting(name, "rb", accepted);
    if (fd >= 0)
        return fd;
    // Saved at once, because the stat below may overwrite errno.
    const int error = errno;
    // A kind refused, also a socket, which the system refuses to open with a reason of its own; a
    // folder is said as the system says it.
    struct stat status;
    // This looks the name up again, so the file may be gone by now; status holds a value only if
    // exists is true.
    const bool exists = ::stat(name.fn_str(), &status) == 0;
    if (error == EINVAL || (error == ENXIO && exists && S_ISSOCK(status.st_mode)))
        failure = {VqsFileRead::notRegular, exists && S_ISDIR(status.st_mode) ? EISDIR : 0};
    else
        failure = {VqsFileRead::notOpened, error};
    return -1;
}

VqsFileReadResult readFileBytes(const std::wstring& path, std::string& bytes, size_t maxBytes,
                                VqsFileKinds accepted)
{
    VqsFileReadResult failure;
    const int fd = openInputFile(path, accepted, failure);
    if (fd < 0)
        return failure;
    // Closes the descriptor on every return below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat status;
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        // The size is a hint: a file that grows meanwhile is still read whole, within the bound.
        if (static_cast<unsigned long long>(status.st_size) > maxBytes)
            return {VqsFileRead::tooLarge, 0};
        bytes.reserve(bytes.size() + static_cast<size_t>(status.st_size));
    }
    // The limit counts only bytes added here: with 10 bytes already in the string and a limit of
    // 100, it may grow to 110.
    const size_t start = bytes.size();
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return {VqsFileRead::notRead, errno};
        if (got == 0)
            return {};
        // Checked before appending, so a file of exactly maxBytes passes. Going over cuts the
        // string back to its length on entry, while a read error leaves the pieces already
        // appended.
        if (bytes.size() - start + static_cast<size_t>(got) > maxBytes) {
            bytes.resize(start);
            return {VqsFileRead::tooLarge, 0};
        }
        bytes.append(buffer, static_cast<size_t>(got));
    }
}

std::wstring fileReadReason(const VqsFileReadResult& read, size_t maxBytes)
{
    switch (read.result) {
    case VqsFileRead::read:
        return {};
    case VqsFileRead::notRegular:
        return read.error == EISDIR ? fromUtf8(std::strerror(EISDIR)) : fromUtf8(notRegularFileText);
    case VqsFileRead::tooLarge:
        // Whole-number division: 33554432 bytes reads as 32 MB.
        return L"The file is larger than " + std::to_wstring(maxBytes / mebibyte) + L" MB.";
    case VqsFileRead::notOpened:
    case VqsFileRead::notRead:
        break;
    }
    return fromUtf8(std::strerror(read.error));
}

std::wstring refusalReason(const VqsFileReadResult& read, size_t maxBytes)
{
    const bool refused = read.result == VqsFileRead::notRegular || read.result == VqsFileRead::tooLarge;
    return refused ? fileReadReason(read, maxBytes) : std::wstring();
}

} // namespace Omrel::VQS
