#pragma once
// Where the lines of a script text begin, so that line and column queries need no rescan.
// A CR ends a line; an LF ends one unless it follows a CR, so CR, LF and CR-LF each end one line.

#include <string>
#include <vector>

namespace Omrel::VQS {

class VqsLineIndex {
public:
    explicit VqsLineIndex(const std::wstring& text);

    // 0-based line and column of an offset; an offset beyond the text counts to its end.
    int lineOf(int offset) const;
    int columnOf(int offset) const;

private:
    int clamp(int offset) const;

    // Offsets just behind each counted line end, ascending.
    std::vector<int> m_LineStarts;
    // Offsets of the LFs that complete a CR-LF pair: they are no character of the next line.
    std::vector<int> m_PairedLfs;
    int m_Size;
};

// "line L col C", both 1-based.
std::wstring describeLineColumn(const VqsLineIndex& index, int offset);

} // namespace Omrel::VQS
