#include "vqs/vqstokencache.h"

namespace Omrel::VQS {

const VqsCachedToken& VqsTokenCache::add(int pos, VqsCachedToken token)
{
    if (m_Index.empty())
        m_Index.assign(m_TextLength + 1, nullptr);
    const VqsCachedToken& added = m_Tokens.emplace_back(std::move(token));
    const size_t at = static_cast<size_t>(pos);
    if (at < m_Index.size())
        m_Index[at] = &added;
    return added;
}

} // namespace Omrel::VQS
