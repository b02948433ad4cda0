#pragma once
// Where the variables of a parser's scopes were last found, or that they were not there: a script
// reads and assigns the same few names over and over, and a scope's map is searched again only when
// a name came or went.

#include "vqs/vqsobject.h"

#include <array>
#include <cstdint>
#include <string>

namespace Omrel::VQS {

class VqsScopeCache {
public:
    // The scope's slot of the name, or null when the scope has no such property.
    VqsValueStored* find(VqsObjectImp* scope, const std::wstring& name);

private:
    struct Entry {
        const VqsObjectImp* scope = nullptr;
        uint64_t layout = 0;
        std::wstring name;
        VqsValueStored* slot = nullptr;
    };

    std::array<Entry, 64> m_Entries;
};

} // namespace Omrel::VQS
