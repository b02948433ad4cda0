#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Omrel::VQS {

// An edit of a cached file's text as the source provider applies it: [from, to) replaced by inserted,
// which took the text from one of the provider's revisions to the next.
struct VqsTextChange {
    int from;
    int to;
    std::wstring inserted;
    uint64_t revisionBefore;
    uint64_t revisionAfter;

    // Makes the edit where the text lies, growing it with room to spare.
    void applyTo(std::wstring& text) const;
};

// A copy of a text that edits are made to, with room for what they add: a key that grew a long script
// by one character would otherwise move all of it to a new place.
std::wstring withRoomToGrow(std::wstring_view text);

} // namespace Omrel::VQS
