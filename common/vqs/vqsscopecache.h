#pragma once
// Where the variables of a parser's scopes were last found, or that they were not there: a script
// reads and assigns the same few names over and over, and a scope's map is searched again only when
// a name came or went.

#include "vqs/vqsobject.h"

#include <array>
#include <cstdint>
#include <string>

namespace Omrel::VQS {

// How a looked-up name is stored. An identifier's interned name keeps its address for as long as the
// parser reads the same input, so that address alone tells the name.
enum class NameStorage { temporary, token };

class VqsScopeCache {
public:
    // The scope's slot of the name, or null when the scope has no such property. Inline for an
    // identifier found again, the case of nearly every read and assignment of a variable.
    VqsValueStored* find(VqsObjectImp* scope, const std::wstring& name, NameStorage storage = NameStorage::temporary)
    {
        if (storage == NameStorage::temporary)
            return findText(scope, name);
        Entry& entry = m_Entries[bucket(reinterpret_cast<uintptr_t>(&name) >> 4, scope)];
        // A layout number belongs to one object only, so a freed scope's entry never matches another.
        if (entry.tokenName == &name && entry.scope == scope && entry.layout == scope->layout())
            return entry.slot;
        return fill(entry, scope, name, &name);
    }
    // For a new input, whose names may take the addresses of the old one's.
    void clear() { m_Entries = {}; }

private:
    struct Entry {
        const VqsObjectImp* scope = nullptr;
        uint64_t layout = 0;
        const std::wstring* tokenName = nullptr; // when the name was an identifier's interned one
        std::wstring name;
        VqsValueStored* slot = nullptr;
    };

    // The scope counts too: a name looked up in the locals and then in the globals, or in the locals
    // of nested calls, would otherwise keep taking the same entry from itself.
    size_t bucket(size_t nameHash, const VqsObjectImp* scope) const
    {
        return (nameHash + (reinterpret_cast<uintptr_t>(scope) >> 4) * 13) % m_Entries.size();
    }
    VqsValueStored* findText(VqsObjectImp* scope, const std::wstring& name);
    // A name missing from the scope is remembered as well: it stays missing until the layout changes.
    VqsValueStored* fill(Entry& entry, VqsObjectImp* scope, const std::wstring& name, const std::wstring* tokenName);

    std::array<Entry, 64> m_Entries;
};

} // namespace Omrel::VQS
