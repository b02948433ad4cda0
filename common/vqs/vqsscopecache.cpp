#include "vqs/vqsscopecache.h"

namespace Omrel::VQS {

VqsValueStored* VqsScopeCache::find(VqsObjectImp* scope, const std::wstring& name, NameStorage storage)
{
    // The scope counts too: a name looked up in the locals and then in the globals, or in the
    // locals of nested calls, would otherwise keep taking the same entry from itself.
    const size_t nameHash = name.empty() ? 0 : (name.size() * 31 + name.front() * 7 + name.back());
    const size_t bucket = nameHash + (reinterpret_cast<uintptr_t>(scope) >> 4) * 13;
    Entry& entry = m_Entries[bucket % m_Entries.size()];
    const std::wstring* tokenName = storage == NameStorage::token ? &name : nullptr;
    // A layout number belongs to one object only, so a freed scope's entry never matches another.
    if (entry.scope == scope && entry.layout == scope->layout() &&
        ((tokenName && entry.tokenName == tokenName) || entry.name == name)) {
        if (tokenName)
            entry.tokenName = tokenName;
        return entry.slot;
    }
    // A name missing from the scope is remembered as well: it stays missing until the layout changes.
    entry.scope = scope;
    entry.layout = scope->layout();
    entry.tokenName = tokenName;
    entry.name = name;
    entry.slot = scope->propertySlot(name);
    return entry.slot;
}

} // namespace Omrel::VQS
