#pragma once

#include <cstdint>
#include <string>

namespace Omrel::VQS {

// An edit of a cached file's text as the source provider applies it: [from, to) replaced by inserted,
// which took the text from one of the provider's revisions to the next.
struct VqsTextChange {
    int from;
    int to;
    std::wstring inserted;
    uint64_t revisionBefore;
    uint64_t revisionAfter;
};

} // namespace Omrel::VQS
