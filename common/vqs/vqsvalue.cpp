/*
 * Does the work of a script value by branching on its kind: null, numbers and booleans are
 * answered from the payload or their class, while an object's implementation answers for itself.
 * References held by program code and by property maps are counted apart, and each count change
 * here is made under vqsValueCS. An implementation enters through newComplex, which gives it its
 * first count and links it into the list; later holders only raise a count.
 */
#include "vqs/vqsvalue.h"

#include "omrellib/_assert.h"
#include "vqs/vqserror.h"
#include "vqs/vqsnumbertext.h"
#include "vqs/vqsprimitive.h"
#include "vqs/vqsquote.h"
#include "vqs/vqsrti.h"
#include "vqs/vqsstring.h"
#include "vqs/vqsvalueimp.h"

#include <bit>
#include <cmath>
#include <mutex>

namespace Omrel::VQS {

Debug::RecursiveCriticalSection vqsValueCS;
const double nan = std::bit_cast<double>(uint64_t{0x7FFFFFFFFFFFFFFF});
// Computed at compile time, so it is ready before any initializer that runs at start-up could read
// it.
const double VqsValue::_NAN_ = std::bit_cast<double>(uint64_t{0x7FFFFFFFFFFFFFFF});

// --- VqsValue: construction and counts ---

VqsValue::VqsValue(const std::wstring& text)
{
    *this = newComplex(new VqsStringImp(text));
}

// A null pointer gives the empty String, not the script's null. The test is needed because a
// wstring_view cannot be built from a null pointer.
VqsValue::VqsValue(const wchar_t* text)
{
    *this = newComplex(new VqsStringImp(text ? std::wstring_view(text) : std::wstring_view()));
}

// Only for a value of type vtObject, which the callers check first: otherwise the payload holds a
// number's bits, not a pointer.
void VqsValue::addExternal()
{
    std::lock_guard lock(vqsValueCS);
    ++payload.imp->extRefCnt;
}

void VqsValue::releaseExternal()
{
    std::lock_guard lock(vqsValueCS);
    VqsComplexValueImp::releaseExternal(payload.imp);
}

VqsValue VqsValue::newComplex(VqsComplexValueImp* imp)
{
    std::lock_guard lock(vqsValueCS);
    // An implementation is wrapped once. A second pass would set its count back to 1, forgetting
    // other holders, and link it into the list again.
    DBG_ASSERT(imp->extRefCnt==0);
    imp->extRefCnt = 1;
    imp->prev = nullptr;
    imp->next = VqsComplexValueImp::first;
    if (imp->next)
        imp->next->prev = imp;
    VqsComplexValueImp::first = imp;
    // Filled by hand because the count of 1 set above already stands for this value; returning it
    // moves or elides, which leaves the count alone.
    VqsValue value;
    value.payload.imp = imp;
    value.type = vtObject;
    return value;
}

VqsValue VqsValue::fromExistingComplex(const VqsComplexValueImp* imp)
{
    std::lock_guard lock(vqsValueCS);
    // An implementation that only property maps hold does not qualify, as its external count is 0.
    DBG_ASSERT(imp->extRefCnt>0);
    auto* mutableImp = const_cast<VqsComplexValueImp*>(imp);
    ++mutableImp->extRefCnt;
    VqsValue value;
    value.payload.imp = mutableImp;
    value.type = vtObject;
    return value;
}

// --- VqsValueStored ---

void VqsValueStored::addStored()
{
    std::lock_guard lock(vqsValueCS);
    // An object held by one variable and one property has an external count of 1 and a stored
    // count of 1.
    ++payload.imp->storedRefCnt;
}

void VqsValueStored::releaseStored()
{
    std::lock_guard lock(vqsValueCS);
    VqsComplexValueImp::releaseStored(payload.imp);
}

// --- kind, class and conversions ---

VqsClassRTI* VqsValue::getClass() const
{
    // Each primitive kind has one class object, so classes can be compared by address, as isEqual
    // does.
    switch (type) {
    case vtEmpty: return &vqsEmptyClass;
    case vtFloat: return &vqsFloatClass;
    case vtBool: return &vqsBoolClass;
    case vtObject: return payload.imp->getClass();
    }
    DBG_ASSERT_TEXT(false, "unknown value kind");
    return nullptr;
}

double VqsValue::toNumber() const
{
    switch (type) {
    // Null gives NaN, not 0, but toInt32 still makes 0 of it.
    case vtEmpty: return _NAN_;
    case vtFloat:
    case vtBool: return payload.number;
    case vtObject: return payload.imp->toNumber();
    }
    DBG_ASSERT_TEXT(false, "unknown value kind");
    return _NAN_;
}

VqsValue::operator double() const
{
    // Stricter than toNumber: null and every object, even a String of digits, throw here.
    if (type != vtFloat && type != vtBool)
        throwVqsTypeError(L"Invalid conversion");
    return payload.number;
}

int doubleToInt32(double value)
{
    if (std::isnan(value) || std::isinf(value) || value == 0)
        return 0;
    // Reduced to 0..4294967295 before the cast, since casting a double outside the target's range
    // is undefined. 4294967297.5 is cut to 4294967297 and leaves 1; -1 becomes 4294967295, whose
    // bits read as a signed int are -1 again.
    const double truncated = std::trunc(value);
    double modulo = std::fmod(truncated, 4294967296.0);
    if (modulo < 0)
        modulo += 4294967296.0;
    const auto bits = static_cast<uint32_t>(modulo);
    return static_cast<int>(bits);
}

int VqsValue::toInt32() const
{
    return doubleToInt32(toNumber());
}

bool VqsValue::toBool() const
{
    switch (type) {
    case vtEmpty: return false;
    case vtBool: return payload.number != 0;
    // NaN compares unequal to 0, so it needs its own test to count as false; minus zero equals 0
    // and is false already.
    case vtFloat: return payload.number != 0 && !std::isnan(payload.number);
    case vtObject: return payload.imp->toBool();
    }
    DBG_ASSERT_TEXT(false, "unknown value kind");
    return false;
}

std::wstring VqsValue::toString(VqsParserBase* parser) const
{
    return type == vtObject ? payload.imp->toString(parser) : primitiveToString();
}

std::wstring VqsValue::primitiveToString() const
{
    switch (type) {
    case vtEmpty: return L"";
    case vtFloat: return numberToText(payload.number);
    case vtBool: return payload.number != 0 ? L"true" : L"false";
    case vtObject: break;
    }
    DBG_ASSERT_TEXT(false, "primitiveToString of an object");
    return L"";
}

std::wstring VqsValue::toPrintableString(int depth) const
{
    // Differs from toString, where null is the empty text.
    if (type == vtEmpty)
        return L"null";
    if (type != vtObject)
        return primitiveToString();
    // Strings are handled ahead of the general object case and need no depth, as they print as a
    // single literal.
    if (getClass() == &vqsStringClass)
        return stringLiteral(payload.imp->toString(nullptr));
    return payload.imp->toPrintableString(depth);
}

// --- equality ---

bool VqsValue::isEqual(VqsRuntimeErrorObserver* observer, const VqsValue& other) const
{
    if (type == vtEmpty)
        return other.type == vtEmpty;
    // The left side decides: a String on the left applies its own isEqual, whereas the number 5 on
    // the left never equals the String "5", because their classes differ below.
    if (type == vtObject)
        return payload.imp->isEqual(observer, other);
    if (getClass() != other.getClass())
        return false;
    // The operator writes its result over its left operand, so it works on a copy: comparing 2
    // with 2 turns the copy from 2 into a true value, which toBool then reads.
    VqsValue left(*this);
    getClass()->findBinaryOper(ttEQ)(observer, left, other, ttEQ);
    return left.toBool();
}

bool VqsValue::isEqualDeep(VqsRuntimeErrorObserver* observer, const VqsValue& other, DeepCompareSet& visited) const
{
    if (type == vtObject)
        return payload.imp->isEqualDeep(observer, other, visited);
    // Two NaNs count as deeply equal, though a plain numeric comparison says they differ.
    if (type == vtFloat && other.type == vtFloat && std::isnan(payload.number) && std::isnan(other.payload.number))
        return true;
    return isEqual(observer, other);
}

// --- properties and methods ---

bool VqsValue::hasProperty(const std::wstring& name) const
{
    return type == vtObject && payload.imp->hasProperty(name);
}

VqsValue VqsValue::getProperty(VqsParserBase* parser, const std::wstring& name) const
{
    // Reading a property of a primitive quietly gives null, whereas setting one throws.
    return type == vtObject ? payload.imp->getProperty(parser, name) : VqsValue();
}

void VqsValue::setProperty(VqsParserBase* parser, const std::wstring& name, const VqsValue& value) const
{
    if (type != vtObject)
        throwVqsTypeError(L"cannot set property " + name + L" on primitive type");
    payload.imp->setProperty(parser, name, value);
}

void VqsValue::deleteProperty(VqsParserBase* parser, const std::wstring& name) const
{
    // The caller must make sure this is an object; a primitive has no implementation to pass the
    // call to.
    DBG_ASSERT(type==vtObject);
    payload.imp->deleteProperty(parser, name);
}

bool VqsValue::hasMethod(const std::wstring& name) const
{
    if (type == vtObject)
        return payload.imp->hasMethod(name);
    const VqsClassRTI* cls = getClass();
    return cls->instanceMethods.find(name) || cls->classMethods.find(name);
}

VqsValue VqsValue::callMethod(VqsParserBase* parser, const std::wstring& name, const VqsValueVector& args) const
{
    if (type == vtObject)
        return payload.imp->callMethod(parser, name, args);
    // The class object is shared by all values of its kind, so the value itself goes along as the
    // one the method works on.
    return getClass()->callMethod(parser, *this, name, args);
}

bool VqsValue::getMethodSignature(VqsParserBase* parser, const std::wstring& name, std::wstring& signature,
                                  std::wstring& description) const
{
    if (type == vtObject)
        return payload.imp->getMethodSignature(parser, name, signature, description);
    return getClass()->getMethodSignature(name, signature, description);
}

} // namespace Omrel::VQS
