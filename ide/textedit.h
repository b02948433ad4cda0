#pragma once
// One edit of a script's text in character offsets, as the editor reports it, and where an offset of
// the text before it stands after it.

#include <optional>
#include <string>

// [from, to) replaced by insertedLength characters.
struct TextEdit {
    int from;
    int to;
    int insertedLength;
};

// [from, to) replaced by text: an edit as the script engine's copy of the text takes it.
struct TextReplacement {
    int from;
    int to;
    std::wstring text;

    TextEdit shift() const { return {from, to, static_cast<int>(text.size())}; }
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
