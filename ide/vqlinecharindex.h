#pragma once
// How many bytes of an editor's UTF-8 text are beyond its characters, line by line, kept up to date
// by the edits: a conversion between byte positions and character offsets then counts the
// characters of one line only, wherever it is in a long script.

#include <vector>

class VqLineCharIndex {
public:
    // The lines from `first` on, `removed` of them, became lines with these extra bytes each.
    void replaceLines(int first, int removed, const std::vector<int>& extras);
    // The extra bytes of the lines before `line` (at most the line count).
    int extraBefore(int line);
    int lineCount() const { return static_cast<int>(extras.size()); }

private:
    std::vector<int> extras{0};  // an empty text is one line
    // Sums of the extras before each line, correct up to and including index `summedUpTo`.
    std::vector<int> sums{0};
    int summedUpTo = 0;
};
