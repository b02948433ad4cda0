#pragma once
// A file touched as the touch command does it: both its times set at once, which the file system
// reports as an attribute change (a new modification time alone counts as a change of content).

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>

// Moves both times a few seconds past the modification time, so the change shows at any time
// resolution; false when the file cannot be touched.
inline bool touchFile(const std::filesystem::path& file)
{
    struct stat info {};
    if (stat(file.c_str(), &info) != 0)
        return false;
    timespec times[2] = {info.st_mtim, info.st_mtim};
    times[0].tv_sec += 5;
    times[1].tv_sec += 5;
    return utimensat(AT_FDCWD, file.c_str(), times, 0) == 0;
}
