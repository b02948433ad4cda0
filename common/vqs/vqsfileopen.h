#pragma once
// Opening the files that scripts or the command line name without waiting on another process.
// Opening a FIFO waits until its other end is opened too, and its reads and writes wait on that
// process, where no stop request reaches them; so the file is opened without waiting, its kind
// looked at, and a kind the caller does not take refused before the stream is used as usual.

#include <wx/string.h>

#include <cstdio>
#include <memory>

namespace Omrel::VQS {

// Why a file of a kind not accepted was refused, as the user reads it.
inline constexpr const char* notRegularFileText = "The file is not a regular file.";

enum class VqsFileKinds {
    regularOnly, // a whole-file read must come to an end: no devices, no folders
    regularOrPipe, // the same, or what another program writes into a pipe
    noPipes,     // anything but a FIFO or a socket
    anyNow,      // anything that opens at once: a FIFO for writing only while it has a reader
};

// The same open as a descriptor, blocking from then on; -1 when it failed, errno telling why.
int openDescriptorWithoutWaiting(const wxString& name, const char* stdioMode, VqsFileKinds accepted);

// The file as a stdio stream in the stdio mode "rb", "wb", "ab" or "w+b"; null when it cannot be
// opened in that mode or is of a kind not accepted (errno EINVAL; then nothing was truncated either).
std::FILE* openWithoutWaiting(const wxString& name, const char* stdioMode, VqsFileKinds accepted);

struct VqsFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using VqsFileHandle = std::unique_ptr<std::FILE, VqsFileCloser>;

} // namespace Omrel::VQS
