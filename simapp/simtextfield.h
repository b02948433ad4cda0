#pragma once
// A text input's text and selection, as scripts and the simulated user edit them.

#include <string>
#include <string_view>

// Indexes count characters, as a script counts a text's length, not bytes of UTF-8. The selection
// always lies within the text, its begin at or before its end; an empty one is the caret.
class SimTextField {
public:
    std::string text() const;
    size_t selectionBegin() const { return begin; }
    size_t selectionEnd() const { return end; }

    // Indexes outside the text are taken as its nearest end; a begin after the end is swapped with it.
    void select(long first, long last);
    // Replaces the selected characters; the caret ends after the new ones.
    void input(std::string_view typed);
    // Replaces the whole text; the caret ends after it.
    void setText(std::string_view replacement);
    // The backspace key: removes the selected characters, or the one before the caret.
    void backspace();

private:
    std::wstring content;
    size_t begin = 0;
    size_t end = 0;
};
