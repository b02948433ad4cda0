#pragma once
// One edit of a script's text in character offsets, as the editor reports it, and where an offset of
// the text before it stands after it.

#include <optional>

// [from, to) replaced by insertedLength characters.
struct TextEdit {
    int from;
    int to;
    int insertedLength;
};

// The offset after the edit; none for an offset inside the replaced range.
inline std::optional<int> shiftedOffset(int offset, const TextEdit& edit)
{
    if (offset < edit.from)
        return offset;
    if (offset < edit.to)
        return std::nullopt;
    return offset - (edit.to - edit.from) + edit.insertedLength;
}
