#include "vqs/vqstokencache.h"

#include <algorithm>

namespace Omrel::VQS {

namespace {

constexpr size_t textBlockLength = 16384;
constexpr size_t minIndexSize = 4096;

} // namespace

void VqsTokenCache::reset(size_t textLength, bool lexerReading)
{
    m_Index.clear();
    if (!lexerReading) {
        m_Tokens.clear();
        m_TextBlocks.clear();
        m_BlockNext = m_BlockEnd = nullptr;
    }
    m_TextLength = textLength;
}

const VqsCachedToken& VqsTokenCache::add(int pos, const VqsCachedToken& token)
{
    const VqsCachedToken& added = m_Tokens.emplace_back(token);
    const size_t at = static_cast<size_t>(pos);
    if (at > m_TextLength)
        return added;
    // Grown as the reading gets on, not for the whole text at its first token: a reading given up
    // early, as the analysis of a long script is at each key, fills little of it.
    if (at >= m_Index.size())
        m_Index.resize(std::min(m_TextLength + 1, std::max({at + 1, 2 * m_Index.size(), minIndexSize})), nullptr);
    m_Index[at] = &added;
    return added;
}

std::wstring_view VqsTokenCache::keep(std::wstring_view text)
{
    if (text.empty())
        return L"";
    const size_t needed = text.size() + 1;
    if (static_cast<size_t>(m_BlockEnd - m_BlockNext) < needed) {
        // A text longer than a block gets a block of its own; the last block's rest stays unused. A
        // short script's first block is about as long as what its tokens keep of it (a value and a
        // spelling each at most): a run of many small included files would hold a whole block each.
        const size_t first = std::min(textBlockLength, 2 * m_TextLength + 16);
        const size_t length = std::max(needed, m_TextBlocks.empty() ? first : textBlockLength);
        m_BlockNext = m_TextBlocks.emplace_back(std::make_unique_for_overwrite<wchar_t[]>(length)).get();
        m_BlockEnd = m_BlockNext + length;
    }
    wchar_t* copy = m_BlockNext;
    std::copy(text.begin(), text.end(), copy);
    copy[text.size()] = 0;
    m_BlockNext += needed;
    return {copy, text.size()};
}

} // namespace Omrel::VQS
