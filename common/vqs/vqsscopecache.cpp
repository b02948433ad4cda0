#include "vqs/vqsscopecache.h"

namespace Omrel::VQS {

VqsValueStored* VqsScopeCache::find(VqsObjectImp* scope, const std::wstring& name)
{
    const size_t bucket = name.empty() ? 0 : (name.size() * 31 + name.front() * 7 + name.back());
    Entry& entry = m_Entries[bucket % m_Entries.size()];
    // A layout number belongs to one object only, so a freed scope's entry never matches another.
    if (entry.scope == scope && entry.layout == scope->layout() && entry.name == name)
        return entry.slot;
    VqsValueStored* slot = scope->propertySlot(name);
    if (slot) {
        entry.scope = scope;
        entry.layout = scope->layout();
        entry.name = name;
        entry.slot = slot;
    }
    return slot;
}

} // namespace Omrel::VQS
