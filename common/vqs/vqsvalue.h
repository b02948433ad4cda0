#pragma once
// The one value type of the script language: null, a number, a boolean, or a counted reference to
// an object implementation (a string is an object of the String class).
//
// VqsValue is held by program code and counts as an external reference (a root of the collector);
// VqsValueStored is held inside an object's property map and counts as a stored reference.
// Every count change takes vqsValueCS; numbers, booleans and null are copied without it.

#include "omrellib/_assert.h"
#include "omrellib/_btree.h"
#include "omrellib/_debug.h"
#include "omrellib/_vector.h"

#include <cstdint>
#include <string>

namespace Omrel::VQS {

class VqsComplexValueImp;
class VqsClassRTI;
class VqsParserBase;
class VqsRuntimeErrorObserver;
class VqsValueStored;

enum VqsValueType : int32_t { vtEmpty = 0, vtFloat = 1, vtBool = 2, vtObject = 3 };

// The one re-entrant lock of the value system: counts, the list of objects, collections and
// property-map changes.
extern Debug::RecursiveCriticalSection vqsValueCS;

// A quiet NaN with the sign clear and every fraction bit set.
extern const double nan;

// The two objects of one comparison in a deep equality, in the order (this, other).
struct DeepCompareHelperMapEntry {
    const VqsComplexValueImp* first;
    const VqsComplexValueImp* second;
    bool operator==(const DeepCompareHelperMapEntry& o) const
    {
        return first == o.first && second == o.second;
    }
    bool operator<(const DeepCompareHelperMapEntry& o) const
    {
        return first != o.first ? first < o.first : second < o.second;
    }
};

using DeepCompareSet = Containers::Set<DeepCompareHelperMapEntry>;

// Shared layout of both value forms.
class VqsValueData {
public:
    VqsValueType getType() const { return type; }
    bool isNumericType() const { return type == vtFloat; }
    bool isEmpty() const { return type == vtEmpty; }
    bool isObject() const { return type == vtObject; }
    VqsComplexValueImp* getImp() const
    {
        DBG_ASSERT(type == vtObject);
        return payload.imp;
    }

protected:
    void takeRaw(const VqsValueData& other)
    {
        payload = other.payload;
        type = other.type;
    }
    void clearRaw()
    {
        type = vtEmpty;
        payload.number = 0.0;
    }

    union {
        double number;
        VqsComplexValueImp* imp;
    } payload{0.0};
    VqsValueType type = vtEmpty;
};

class VqsValue : public VqsValueData {
public:
    static const double _NAN_;

    VqsValue() = default;
    VqsValue(double value)
    {
        payload.number = value;
        type = vtFloat;
    }
    VqsValue(int value) : VqsValue(static_cast<double>(value)) {}
    VqsValue(bool value)
    {
        payload.number = value ? 1.0 : 0.0;
        type = vtBool;
    }
    VqsValue(const std::wstring& text);
    VqsValue(const wchar_t* text);
    // Inline: numbers and booleans, the most copied values, need no count and no call.
    VqsValue(const VqsValue& other)
    {
        takeRaw(other);
        if (type == vtObject)
            addExternal();
    }
    VqsValue(VqsValue&& other) noexcept
    {
        takeRaw(other);
        other.clearRaw();
    }
    VqsValue(const VqsValueStored& other);
    VqsValue& operator=(const VqsValue& other)
    {
        if (this != &other) {
            VqsValue copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    VqsValue& operator=(VqsValue&& other) noexcept
    {
        if (this != &other) {
            release();
            takeRaw(other);
            other.clearRaw();
        }
        return *this;
    }
    VqsValue& operator=(const VqsValueStored& other);
    ~VqsValue() { release(); }

    // Wraps a fresh implementation: its first external reference, linked at the head of the list.
    static VqsValue newComplex(VqsComplexValueImp* imp);
    // One more external reference to an implementation that already has one.
    static VqsValue fromExistingComplex(const VqsComplexValueImp* imp);

    VqsClassRTI* getClass() const;

    double toNumber() const;
    // Strict: numbers and booleans only, else the TypeError "Invalid conversion".
    explicit operator double() const;
    int toInt32() const;
    bool toBool() const;
    std::wstring toString(VqsParserBase* parser) const;
    std::wstring primitiveToString() const;
    std::wstring toPrintableString(int depth) const;

    bool isEqual(VqsRuntimeErrorObserver* observer, const VqsValue& other) const;
    bool isEqualDeep(VqsRuntimeErrorObserver* observer, const VqsValue& other, DeepCompareSet& visited) const;

    bool hasProperty(const std::wstring& name) const;
    VqsValue getProperty(VqsParserBase* parser, const std::wstring& name) const;
    void setProperty(VqsParserBase* parser, const std::wstring& name, const VqsValue& value) const;
    void deleteProperty(VqsParserBase* parser, const std::wstring& name) const;
    bool hasMethod(const std::wstring& name) const;
    VqsValue callMethod(VqsParserBase* parser, const std::wstring& name,
                        const Containers::Vector<VqsValue>& args) const;
    bool getMethodSignature(VqsParserBase* parser, const std::wstring& name, std::wstring& signature,
                            std::wstring& description) const;

private:
    void release()
    {
        if (type == vtObject)
            releaseExternal();
        clearRaw();
    }
    void addExternal();
    void releaseExternal();
};

class VqsValueStored : public VqsValueData {
public:
    VqsValueStored() = default;
    VqsValueStored(const VqsValue& other)
    {
        takeRaw(other);
        if (type == vtObject)
            addStored();
    }
    VqsValueStored(const VqsValueStored& other)
    {
        takeRaw(other);
        if (type == vtObject)
            addStored();
    }
    VqsValueStored(VqsValueStored&& other) noexcept
    {
        takeRaw(other);
        other.clearRaw();
    }
    VqsValueStored& operator=(const VqsValueStored& other)
    {
        if (this != &other) {
            VqsValueStored copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    VqsValueStored& operator=(VqsValueStored&& other) noexcept
    {
        if (this != &other) {
            release();
            takeRaw(other);
            other.clearRaw();
        }
        return *this;
    }
    ~VqsValueStored() { release(); }

private:
    void release()
    {
        if (type == vtObject)
            releaseStored();
        clearRaw();
    }
    void addStored();
    void releaseStored();
};

inline VqsValue::VqsValue(const VqsValueStored& other)
{
    takeRaw(other);
    if (type == vtObject)
        addExternal();
}

inline VqsValue& VqsValue::operator=(const VqsValueStored& other)
{
    return *this = VqsValue(other);
}

// The 32-bit integer of a number, as the ECMAScript standard converts it.
int doubleToInt32(double value);

using VqsValueVector = Containers::Vector<VqsValue>;

} // namespace Omrel::VQS
