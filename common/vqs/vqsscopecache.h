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
    // The scope's slot of the name, or null when the scope has no such property.
    VqsValueStored* find(VqsObjectImp* scope, const std::wstring& name, NameStorage storage = NameStorage::temporary);
    // For a new input, whose tokens may reuse the addresses of the old one's.
    void clear() { m_Entries = {}; }

private:
    struct Entry {
        const VqsObjectImp* scope = nullptr;
        uint64_t layout = 0;
        const std::wstring* tokenName = nullptr; // when the name was an identifier's interned one
        std::wstring name;
        VqsValueStored* slot = nullptr;
    };

    std::array<Entry, 64> m_Entries;
};

} // namespace Omrel::VQS
