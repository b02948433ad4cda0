/*
 * Takes a file's times, size and writability by path, following links, and leaves the caller's
 * state untouched when it fails.
 */
#include "vqfilestate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int64_t nanoseconds(const statx_timestamp& time)
{
    return static_cast<int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

} // namespace

bool readFileState(const wxString& path, VqFileState& state)
{
    struct statx info {};
    const std::string bytes(path.utf8_str());
    if (statx(AT_FDCWD, bytes.c_str(), 0, STATX_BTIME | STATX_MTIME | STATX_SIZE, &info) != 0
        || !(info.stx_mask & STATX_MTIME))
        return false;
    // Not every file system records a creation time, so its absence is only marked, while a
    // missing modification time fails the call.
    state.creationTime = (info.stx_mask & STATX_BTIME) ? nanoseconds(info.stx_btime) : VqFileState::unknownTime;
    state.modificationTime = nanoseconds(info.stx_mtime);
    state.size = info.stx_size;
    state.writable = access(bytes.c_str(), W_OK) == 0;
    return true;
}
