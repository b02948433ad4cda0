#pragma once
// The result of an expression inside the interpreter: a plain value (no name), a variable (a
// name, no base) or a property of an object (a name and the object).

#include "vqs/vqsvalue.h"

#include <string>

namespace Omrel::VQS {

class VqsParserImp;

class VqsValueRef {
public:
    VqsValueRef() = default;
    explicit VqsValueRef(const VqsValue& value) : base(value) {}
    VqsValueRef(const VqsValue& object, std::wstring name) : base(object), name(std::move(name)) {}

    VqsValue getValue(VqsParserImp* imp) const;
    void setValue(const VqsValue& value, VqsParserImp* imp) const;
    // Assignable: named, and the base is nothing or an object.
    bool isRef() const { return !name.empty() && (base.isEmpty() || base.isObject()); }
    // Reads through the reference and keeps only the value.
    void collapse(VqsParserImp* imp)
    {
        if (!name.empty()) {
            base = getValue(imp);
            name.clear();
        }
    }
    void setPlain(const VqsValue& value)
    {
        base = value;
        name.clear();
    }

    VqsValue base;
    std::wstring name;
};

} // namespace Omrel::VQS
