#pragma once
// Replacing a file's content so that a failure never leaves it half written.

#include <string>

// What a write does with a symbolic link at the name it is given: a file the user keeps elsewhere
// is written through its link; a file that is the program's own takes the name back.
enum class VqLinkAtName { followed, replaced };

// A file whose new content takes the place of the old only once it is complete: it is written
// to a temporary file in the target's folder that commit() renames over the target. A symbolic
// link is followed to its target, which is what gets replaced; a target that exists and is no
// regular file (a device, a pipe) is written directly. Where the link is to be replaced instead,
// whatever stands at the name is renamed over and nothing is written through it. An existing
// regular file keeps its permission bits and, where the process may set them, its owner and
// group. A file the process may not write is refused (nothing is replaced). On failure errno, and
// error() for the writing steps, tell why.
class VqReplacingFile {
public:
    VqReplacingFile() = default;
    // Removes the temporary file unless it was committed.
    ~VqReplacingFile();
    VqReplacingFile(const VqReplacingFile&) = delete;
    VqReplacingFile& operator=(const VqReplacingFile&) = delete;

    // False when the target may not be written or its folder takes no temporary file.
    [[nodiscard]] bool open(const std::string& path, VqLinkAtName link = VqLinkAtName::followed);
    // After a failed open: the existing, writable target whose folder alone refused the
    // temporary file, so that only rewriting it in place remains; empty otherwise.
    const std::string& inPlaceOnly() const { return inPlaceTarget; }

    // Writes are buffered; the first failure makes every later write and the commit fail.
    [[nodiscard]] bool write(const char* data, size_t size);
    // Puts the complete content in place; false, with the target untouched, when any step failed.
    [[nodiscard]] bool commit();
    // The system error of the first failed write or commit step; 0 when none failed.
    int error() const { return failure; }

private:
    bool flush();
    bool fail();

    int fd = -1;
    bool direct = false;  // writing into the target itself
    std::string target;
    std::string temp;
    std::string inPlaceTarget;
    std::string buffer;
    int failure = 0;
};

// Writes bytes to path as VqReplacingFile does. Where the folder cannot take a temporary file
// but the file itself is writable, the file is rewritten in place; new content that finds no room
// leaves the old content whole. On failure errno tells why.
bool writeFileReplacing(const std::string& path, const std::string& bytes,
                        VqLinkAtName link = VqLinkAtName::followed);
