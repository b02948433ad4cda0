#pragma once
// The result of an expression inside the interpreter: a plain value (no name), a variable (a
// name, no base) or a property of an object (a name and the object).

#include "vqs/vqsscopecache.h"
#include "vqs/vqsvalue.h"

#include <string>

namespace Omrel::VQS {

class VqsParserImp;

class VqsValueRef {
public:
    VqsValueRef() = default;
    explicit VqsValueRef(const VqsValue& value) : base(value) {}
    VqsValueRef(const VqsValue& object, std::wstring name) : base(object), m_Name(std::move(name)) {}

    VqsValue getValue(VqsParserImp* imp) const;
    void setValue(const VqsValue& value, VqsParserImp* imp) const;
    // Assignable: named, and the base is nothing or an object.
    bool isRef() const { return !name().empty() && (base.isEmpty() || base.isObject()); }
    // Reads through the reference and keeps only the value.
    void collapse(VqsParserImp* imp)
    {
        if (!name().empty()) {
            base = getValue(imp);
            clearName();
        }
    }
    // By value: a temporary, the usual argument, moves in without a copy.
    void setPlain(VqsValue value)
    {
        base = std::move(value);
        clearName();
    }

    const std::wstring& name() const { return m_Interned ? *m_Interned : m_Name; }
    NameStorage nameStorage() const { return m_Interned ? NameStorage::token : NameStorage::temporary; }
    void setName(std::wstring name)
    {
        m_Name = std::move(name);
        m_Interned = nullptr;
    }
    // An identifier's interned name, read in place instead of copied.
    void setInternedName(const std::wstring& name) { m_Interned = &name; }
    void clearName()
    {
        m_Name.clear();
        m_Interned = nullptr;
    }

    VqsValue base;

private:
    std::wstring m_Name;
    const std::wstring* m_Interned = nullptr;
};

} // namespace Omrel::VQS
