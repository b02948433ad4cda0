#include "vqs/vqsfilebytes.h"

#include "omrellib/_utf8.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <wx/filename.h>

namespace Omrel::VQS {

VqsFileReadResult readFileBytes(const std::wstring& path, std::string& bytes, size_t maxBytes,
                                VqsFileKinds accepted)
{
    const wxString name = wxFileName(path).GetFullPath();
    const int fd = openDescriptorWithoutWaiting(name, "rb", accepted);
    if (fd < 0)
        return {errno == EINVAL ? VqsFileRead::notRegular : VqsFileRead::notOpened, errno};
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
        return fromUtf8(notRegularFileText);
    case VqsFileRead::tooLarge:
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
