#include "vqproject.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct FileState {
    int64_t creationTime;
    int64_t modificationTime;
    uint64_t size;
    bool writable;
};

int64_t nanoseconds(const statx_timestamp& time)
{
    return static_cast<int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// The creation time is the file's birth time; a status change (such as chmod) does not alter it,
// so that a permission change alone can be told from an edit.
bool readFileState(const wxString& path, FileState& state)
{
    struct statx info {};
    const std::string bytes(path.utf8_str());
    if (statx(AT_FDCWD, bytes.c_str(), 0, STATX_BTIME | STATX_MTIME | STATX_SIZE, &info) != 0
        || !(info.stx_mask & STATX_MTIME))
        return false;
    state.creationTime = (info.stx_mask & STATX_BTIME) ? nanoseconds(info.stx_btime) : VqProject::unknownFileTime;
    state.modificationTime = nanoseconds(info.stx_mtime);
    state.size = info.stx_size;
    state.writable = access(bytes.c_str(), W_OK) == 0;
    return true;
}

} // namespace

bool VqProject::resetFileChangeInfo()
{
    const wxString path = getFileName();
    FileState state{};
    if (!path.empty() && readFileState(path, state)) {
        creationTime = state.creationTime;
        modificationTime = state.modificationTime;
        fileSize = state.size;
        writable = state.writable;
    }
    return true;
}

bool VqProject::isFileChangedOnDisk(bool& writableOnly)
{
    const wxString path = getFileName();
    if (path.empty())
        return false;
    writableOnly = false;
    FileState state{};
    if (!readFileState(path, state))
        return false;
    if (state.creationTime == creationTime && state.modificationTime == modificationTime && state.size == fileSize) {
        if (state.writable == writable)
            return false;
        writable = state.writable;
        writableOnly = true;
        return true;
    }
    creationTime = state.creationTime;
    modificationTime = state.modificationTime;
    fileSize = state.size;
    writable = state.writable;
    return true;
}
