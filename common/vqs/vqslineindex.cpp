/*
 * Records line starts in one pass over the text and answers line and column queries by binary
 * search.
 */
#include "vqs/vqslineindex.h"

#include <algorithm>

namespace Omrel::VQS {

VqsLineIndex::VqsLineIndex(const std::wstring& text) : m_Size(static_cast<int>(text.size()))
{
    for (int i = 0; i < m_Size; ++i) {
        const wchar_t c = text[i];
        if (c == L'\r')
            m_LineStarts.push_back(i + 1);
        else if (c == L'\n') {
            if (i > 0 && text[i - 1] == L'\r')
                m_PairedLfs.push_back(i);
            else
                m_LineStarts.push_back(i + 1);
        }
    }
}

int VqsLineIndex::clamp(int offset) const
{
    return std::clamp(offset, 0, m_Size);
}

int VqsLineIndex::lineOf(int offset) const
{
    offset = clamp(offset);
    return static_cast<int>(std::upper_bound(m_LineStarts.begin(), m_LineStarts.end(), offset) - m_LineStarts.begin());
}

int VqsLineIndex::columnOf(int offset) const
{
    offset = clamp(offset);
    const auto start = std::upper_bound(m_LineStarts.begin(), m_LineStarts.end(), offset);
    if (start == m_LineStarts.begin())
        return offset;
    const int lineStart = *(start - 1);
    // Behind a CR-LF pair the line begins after the LF, which itself sits in column 0.
    if (offset > lineStart && std::binary_search(m_PairedLfs.begin(), m_PairedLfs.end(), lineStart))
        return offset - lineStart - 1;
    return offset - lineStart;
}

std::wstring describeLineColumn(const VqsLineIndex& index, int offset)
{
    return L"line " + std::to_wstring(index.lineOf(offset) + 1) + L" col " + std::to_wstring(index.columnOf(offset) + 1);
}

} // namespace Omrel::VQS
