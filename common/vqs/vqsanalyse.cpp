#include "vqs/vqsanalyse.h"

#include <cwctype>

namespace Omrel::VQS {

bool VqsAutoCompleteKey::operator<(const VqsAutoCompleteKey& o) const
{
    const size_t n = std::min(m_Text.size(), o.m_Text.size());
    for (size_t i = 0; i < n; ++i) {
        const wint_t a = std::towupper(m_Text[i]);
        const wint_t b = std::towupper(o.m_Text[i]);
        if (a != b)
            return a < b;
    }
    if (m_Text.size() != o.m_Text.size())
        return m_Text.size() < o.m_Text.size();
    // Names equal but for case: a fixed order of their own keeps the map's ordering strict.
    return m_Text < o.m_Text;
}

} // namespace Omrel::VQS
