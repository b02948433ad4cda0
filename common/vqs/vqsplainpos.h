#pragma once
// A script position as a plain copy: character offset and source name. It does not follow later
// edits of the script text.

#include <string>

namespace Omrel::VQS {

struct VqsPlainPos {
    int offset = 0;
    std::wstring fileName;
};

} // namespace Omrel::VQS
