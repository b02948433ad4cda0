#include "vqs/vqstokencache.h"

namespace Omrel::VQS {

const VqsCachedToken& VqsTokenCache::add(int pos, VqsCachedToken token)
{
    if (m_Index.empty())
        m_Index.assign(m_TextLength + 1, 0);
    m_Tokens.push_back(std::move(token));
    const size_t at = static_cast<size_t>(pos);
    if (at < m_Index.size())
        m_Index[at] = static_cast<uint32_t>(m_Tokens.size());
    return m_Tokens.back();
}

} // namespace Omrel::VQS
