#pragma once
// Replacing a file's content so that a failure never leaves it half written.

#include <string>

// Writes bytes to path through a temporary file in the target's folder that is renamed over
// it. A symbolic link is followed to its target, which is what gets replaced; an existing
// file keeps its permission bits and, where the process may set them, its owner and group.
// A file the process may not write is refused (nothing is replaced). Where the folder cannot
// take a temporary file but the file itself is writable, the file is rewritten in place.
// On failure errno tells why.
bool writeFileReplacing(const std::string& path, const std::string& bytes);
