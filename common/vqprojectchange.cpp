/*
 * Remembers the times, size and writability of the project's file and later tells whether the file
 * on disk differs from them. A reported difference is recorded at once, so it is reported only
 * once. save() records afresh after writing, so the project's own write does not count as a
 * change.
 */
#include "vqproject.h"
#include "vqfilestate.h"

bool VqProject::resetFileChangeInfo()
{
    const wxString path = getFileName();
    VqFileState state{};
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
    VqFileState state{};
    // A file whose state cannot be read counts as unchanged, and the recorded state stays.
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
