#pragma once
// What the documents record of their file to notice outside changes: birth and modification
// times to the nanosecond, size and writability.

#include <wx/string.h>

#include <cstdint>
#include <limits>

struct VqFileState {
    // Where the file system keeps no birth time.
    static constexpr int64_t unknownTime = std::numeric_limits<int64_t>::min() + 1;

    int64_t creationTime;  // the birth time: a status change (such as chmod) leaves it alone
    int64_t modificationTime;
    uint64_t size;
    bool writable;
};

// False when the file's state cannot be read (a missing file).
bool readFileState(const wxString& path, VqFileState& state);
