/*
 * Handles cache lookups by name text and refills entries from the scope's own map, overwriting
 * whatever shared the bucket.
 */
#include "vqs/vqsscopecache.h"

namespace Omrel::VQS {

VqsValueStored* VqsScopeCache::findText(VqsObjectImp* scope, const std::wstring& name)
{
    // "ab" gives 2*31 + 97*7 + 98 = 839; "axb" and "ayb" collide, so the full name is compared
    // below.
    const size_t nameHash = name.empty() ? 0 : (name.size() * 31 + name.front() * 7 + name.back());
    Entry& entry = m_Entries[bucket(nameHash, scope)];
    if (entry.scope == scope && entry.layout == scope->layout() && entry.name == name)
        return entry.slot;
    return fill(entry, scope, name, nullptr);
}

VqsValueStored* VqsScopeCache::fill(Entry& entry, VqsObjectImp* scope, const std::wstring& name,
                                    const std::wstring* tokenName)
{
    entry.scope = scope;
    entry.layout = scope->layout();
    entry.tokenName = tokenName;
    entry.name = name;
    entry.slot = scope->propertySlot(name);
    return entry.slot;
}

} // namespace Omrel::VQS
