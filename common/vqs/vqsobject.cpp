/*
 * Implements the script object: a map of named values, plus methods found through its class. A
 * method call tries the class's registered functions first and then a property that holds a
 * function. Stored values are reference counted, so the map is changed under vqsValueCS, except
 * when numbers and the like are overwritten in place. Inserting, removing or clearing on a living
 * object also takes a new layout number; overwriting existing slots keeps the old one. Deep
 * equality works through a per-thread list of pairs instead of recursing.
 */
#include "vqs/vqsobject.h"

#include "omrellib/_assert.h"
#include "vqs/vqsfunc.h"
#include "vqs/vqslocator.h"
#include "vqs/vqsquote.h"
#include "vqs/vqsscripttext.h"

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

namespace Omrel::VQS {

const wchar_t* const VqsObjectImp::LENGTH_PROP_NAME = L"length";
// Classes are told apart by the address of their one instance, so comparing getClass() with this
// address matches plain objects only, not derived classes.
VqsObjectClass vqsObjectClass;

namespace {

using ObjectPair = std::pair<const VqsObjectImp*, const VqsObjectImp*>;

// The pairs still to compare in the deep comparison running on this thread, or null. Nested
// objects are compared from this list instead of by recursion, so a long chain cannot overflow
// the stack; the whole comparison is true only when every pair is.
thread_local std::vector<ObjectPair>* pendingPairs = nullptr;

// Resets the pointer on every exit, exceptions included. Left set, it would make the next
// comparison on this thread queue into a dead list and report equality.
class PendingPairsScope {
public:
    explicit PendingPairsScope(std::vector<ObjectPair>* list) { pendingPairs = list; }
    ~PendingPairsScope() { pendingPairs = nullptr; }
    PendingPairsScope(const PendingPairsScope&) = delete;
    PendingPairsScope& operator=(const PendingPairsScope&) = delete;
};

bool isFunction(const VqsValue& value)
{
    return !value.isEmpty() && value.getClass() == &vqsFuncClass;
}

} // namespace

bool holdsFunction(const VqsValueStored* stored)
{
    return stored && stored->isObject() && stored->getImp()->getClass() == &vqsFuncClass;
}

// Clears the map here because the member's own destructor runs after the lock is released, and
// dropping stored references changes shared counts.
VqsObjectImp::~VqsObjectImp()
{
    std::lock_guard lock(vqsValueCS);
    m_Props.clear();
}

// The counter is shared by the whole process, so no two objects get the same number and an old
// number never returns.
void VqsObjectImp::newLayout()
{
    static std::atomic<uint64_t> lastLayout{0};
    m_Layout = ++lastLayout;
}

// Succeeds only when the caller's handle is the sole reference; otherwise the object is left
// untouched. Kept names still answer hasProperty, with null values, until bindNames puts the next
// call's names in place.
bool VqsObjectImp::emptyForReuse()
{
    std::lock_guard lock(vqsValueCS);
    if (extRefCnt != 1 || storedRefCnt != 0)
        return false;
    // Names that fit one node are kept: their node need not be freed and built again for the next call.
    if (m_Props.root && m_Props.root->isLeaf()) {
        for (unsigned short i = 0; i < m_Props.root->elemCount; ++i)
            m_Props.root->elems[i].data = VqsValueStored();
        return true;
    }
    m_Props.clear();
    newLayout();
    return true;
}

// Equal sizes, every name found and no name repeated together prove that both sets match. Without
// the repeat test, names (a, a) would pass against a map of a and b. The slots point into the
// map's nodes and hold only until it is next changed.
bool VqsObjectImp::holdsExactly(const Containers::Vector<std::wstring>& names, std::vector<VqsValueStored*>& slots)
{
    slots.clear();
    if (static_cast<size_t>(m_Props.size()) != names.size())
        return false;
    for (size_t i = 0; i < names.size(); ++i) {
        VqsValueStored* slot = m_Props.lookup(names[i]);
        if (!slot)
            return false;
        for (size_t j = 0; j < i; ++j)
            if (names[j] == names[i])
                return false;
        slots.push_back(slot);
    }
    return true;
}

// Makes the object hold the given names, with null for those lacking a value; surplus values are
// ignored. When the map already has these names, their slots are overwritten and the layout number
// stays valid.
void VqsObjectImp::bindNames(const Containers::Vector<std::wstring>& names, const VqsValueVector& values)
{
    static const VqsValue none;
    // Only this thread changes the map, so it reads it unlocked. Numbers bound to the names an earlier
    // call left change neither a count nor the map: like a variable's assignment of a number, no lock.
    // Per thread: analyses bind names on threads of their own.
    thread_local std::vector<VqsValueStored*> slots;
    const bool kept = holdsExactly(names, slots);
    std::unique_lock lock(vqsValueCS, std::defer_lock);
    if (!kept) {
        lock.lock();
        m_Props.clear();
        newLayout();
    }
    for (size_t i = 0; i < names.size(); ++i) {
        // By reference: the vector's const [] hands out copies.
        const VqsValue& value = i < values.size() ? *(values.begin() + i) : none;
        if (!kept) {
            m_Props.insert(names[i], VqsValueStored(value));
            continue;
        }
        VqsValueStored& slot = *slots[i];
        // Both sides matter: overwriting an object releases a reference and storing one takes a
        // reference. Once taken, the lock is held for the rest of the loop.
        if ((slot.isObject() || value.isObject()) && !lock.owns_lock())
            lock.lock();
        slot = VqsValueStored(value);
    }
}

VqsClassRTI* VqsObjectImp::getClass() const
{
    return &vqsObjectClass;
}

std::wstring VqsObjectImp::toString(VqsParserBase*) const
{
    return L"Object";
}

// The falling depth ends the recursion even for an object that contains itself. At depth 1, an
// object with a = 1 and a nested object b prints as {a:1, b:{...}}.
std::wstring VqsObjectImp::toPrintableString(int depth) const
{
    if (depth <= 0)
        return L"{...}";
    std::wstring text = L"{";
    bool firstProp = true;
    for (Containers::Map<std::wstring, VqsValueStored>::Iterator it(m_Props); !it.atEnd; it++) {
        if (!firstProp)
            text += L", ";
        firstProp = false;
        text += propertyNameLiteral(it.key());
        text += L":";
        text += VqsValue(it.data()).toPrintableString(depth - 1);
        vqsScriptTextStep(text);
    }
    return text + L"}";
}

double VqsObjectImp::toNumber() const
{
    return VqsValue::_NAN_;
}

bool VqsObjectImp::toBool() const
{
    return true;
}

// Plain equality is identity: two objects with the same properties are not equal here.
bool VqsObjectImp::isEqual(VqsRuntimeErrorObserver*, const VqsValue& value) const
{
    return value.isObject() && value.getImp() == this;
}

bool VqsObjectImp::isEqualDeep(VqsRuntimeErrorObserver* observer, const VqsValue& value,
                               DeepCompareSet& visited) const
{
    if (!value.isObject())
        return false;
    if (value.getImp() == this)
        return true;
    const auto* other = dynamic_cast<const VqsObjectImp*>(value.getImp());
    if (!other)
        return false;
    // A nested call only queues its pair, so its true is provisional. Comparing {a:{b:1}} with
    // {a:{b:2}} first passes on a; the outer loop then pops the inner pair, finds 1 against 2 and
    // returns false.
    if (pendingPairs) {
        pendingPairs->emplace_back(this, other);
        return true;
    }
    // The list is declared before the scope so that the thread's pointer is cleared before the
    // list is destroyed.
    std::vector<ObjectPair> pending{{this, other}};
    PendingPairsScope scope(&pending);
    while (!pending.empty()) {
        const ObjectPair pair = pending.back();
        pending.pop_back();
        // A pair met before is being compared or was equal; a failure would have ended everything.
        if (visited.insert({pair.first, pair.second}) && !pair.first->compareDeep(observer, pair.second, visited))
            return false;
    }
    return true;
}

bool VqsObjectImp::compareDeep(VqsRuntimeErrorObserver* observer, const VqsObjectImp* other,
                               DeepCompareSet& visited) const
{
    // A locator's parts lie outside its map, which stays empty: it equals only another locator.
    if (other->getClass() == &vqsLocatorClass)
        return false;
    using Iterator = Containers::Map<std::wstring, VqsValueStored>::Iterator;
    Iterator a(m_Props);
    Iterator b(other->m_Props);
    for (;; a++, b++) {
        // Both walks must end together, otherwise one side has additional properties. Walking in
        // step relies on equal sets of names being iterated in the same order.
        if (a.atEnd || b.atEnd)
            return a.atEnd && b.atEnd;
        if (!(a.key() == b.key()))
            return false;
        if (!VqsValue(a.data()).isEqualDeep(observer, VqsValue(b.data()), visited))
            return false;
    }
}

// Reports direct references only, one for each property, so an object held under two names appears
// twice.
void VqsObjectImp::getImpReferences(Containers::Vector<VqsComplexValueImp*>& out) const
{
    for (Containers::Map<std::wstring, VqsValueStored>::Iterator it(m_Props); !it.atEnd; it++)
        if (it.data().isObject())
            out.push_back(it.data().getImp());
}

// The exact class test keeps locators out, whose getProperty could send a request to the agent.
VqsValue plainObjectProperty(const VqsValue& value, const std::wstring& name)
{
    return value.getClass() == &vqsObjectClass ? value.getProperty(nullptr, name) : VqsValue();
}

// Dropping the references breaks cycles that counting alone could not free. The object itself
// remains usable, but empty.
void VqsObjectImp::cleanForGC()
{
    std::lock_guard lock(vqsValueCS);
    m_Props.clear();
    newLayout();
}

bool VqsObjectImp::hasBuiltInMethod(const std::wstring& name) const
{
    const VqsClassRTI* cls = getClass();
    return cls->instanceMethods.find(name) || cls->classMethods.find(name);
}

bool VqsObjectImp::hasMethod(const std::wstring& name) const
{
    return hasBuiltInMethod(name) || holdsFunction(m_Props.lookup(name));
}

// A built-in name wins over a property of the same name, and a name that is neither gives null.
// The cast requires that getClass returns a VqsObjectClass or a class derived from it.
VqsValue VqsObjectImp::callMethod(VqsParserBase* parser, const std::wstring& name, const VqsValueVector& args)
{
    if (VqsObjectImp::hasBuiltInMethod(name))
        return static_cast<const VqsObjectClass*>(getClass())->callMethod(parser, this, name, args);
    // The local value holds its own reference, so the function survives if its body replaces or
    // deletes the property.
    const VqsValue property = getProperty(parser, name);
    if (isFunction(property))
        return static_cast<VqsFuncImp*>(property.getImp())->execute(parser, args);
    return VqsValue();
}

bool VqsObjectImp::getMethodSignature(VqsParserBase* parser, const std::wstring& name, std::wstring& signature,
                                      std::wstring& description) const
{
    if (getClass()->getMethodSignature(name, signature, description))
        return true;
    const VqsValue property = getProperty(parser, name);
    if (isFunction(property))
        return static_cast<VqsFuncImp*>(property.getImp())->getSelfSignature(parser, name, signature, description);
    return false;
}

bool VqsObjectImp::hasProperty(const std::wstring& name) const
{
    return m_Props.lookup(name) != nullptr;
}

// Null can mean a missing property or a stored null; hasProperty tells them apart.
VqsValue VqsObjectImp::getProperty(VqsParserBase*, const std::wstring& name) const
{
    return readProp(name);
}

void VqsObjectImp::setProperty(VqsParserBase*, const std::wstring& name, const VqsValue& value)
{
    storeProp(name, value);
}

void VqsObjectImp::deleteProperty(VqsParserBase*, const std::wstring& name)
{
    removeProp(name);
}

// Limits a script-supplied length to the number of properties other than "length". With 3 held, a
// length of 2.9 gives 2 and 1e12 gives 3.
int VqsObjectImp::elementCountBelow(double length) const
{
    VqsValueStored scratch;
    const int held = propertyCount() - (m_Props.find(LENGTH_PROP_NAME, scratch) ? 1 : 0);
    // Written as a negation so that NaN also gives 0. The cast below is reached only for lengths
    // under held, so it cannot overflow.
    if (!(length >= 1))
        return 0;
    return length < held ? static_cast<int>(length) : held;
}

VqsValue VqsObjectImp::readProp(const std::wstring& name) const
{
    const VqsValueStored* stored = m_Props.lookup(name);
    return stored ? VqsValue(*stored) : VqsValue();
}

// Adds or overwrites; the layout number changes in both cases.
void VqsObjectImp::storeProp(const std::wstring& name, const VqsValue& value)
{
    // One lock for the whole store: the counts taken inside it only re-enter it.
    std::lock_guard lock(vqsValueCS);
    m_Props.insert(name, VqsValueStored(value));
    newLayout();
}

void VqsObjectImp::removeProp(const std::wstring& name)
{
    std::lock_guard lock(vqsValueCS);
    m_Props.remove(name);
    newLayout();
}

// Hands back the object it is called on; creating one is the job of constructorFuncImp.
VqsValue VqsObjectImp::Object(VqsParserBase*)
{
    return thisValue();
}

// Goes through the virtual toString, so derived classes get their own text without registering the
// method again.
VqsValue VqsObjectImp::toStringFunc(VqsParserBase* parser)
{
    return VqsValue(toString(parser));
}

// --- the Object class ---

VqsObjectClass::VqsObjectClass() : VqsClassRTI(L"Object")
{
    description = L"Object is an unordered collection of properties each of which contains a primitive value or "
                  L"another object.";
    registerImpMethod(L"Object", &VqsObjectImp::Object, 0, L"Construct a new Object.", L"new Object([value])");
    registerImpMethod(L"toString", &VqsObjectImp::toStringFunc, 0, L"Returns string representation of this object.",
                      L"");
    // Derived classes inherit this factory from the base constructor and must set their own or
    // clear it.
    constructorFunc = constructorFuncImp;
    registerBinaryOper(ttEQ, objectOperCmp);
    registerBinaryOper(ttNE, objectOperCmp);
}

VqsValue VqsObjectClass::constructorFuncImp()
{
    return VqsValue::newComplex(new VqsObjectImp);
}

// Runs a registered function on the object. The table must belong to the object's own class,
// because the stored pointers may be members of a derived class called through the base type.
VqsValue VqsObjectClass::callMethod(VqsParserBase* parser, VqsObjectImp* object, const std::wstring& name,
                                    const VqsValueVector& args) const
{
    const VqsImpMethod* f = instanceMethods.find(name);
    if (!f)
        return VqsValue();
    DBG_ASSERT(!f->staticFunc());
    VqsValueVector scratch;
    // The reads a[0] to a[2] below depend on argCount, so the count given at registration must
    // cover the function's parameters. scratch must outlive a, which may refer to it.
    const VqsValueVector& a = fitArguments(args, f->argCount, scratch);
    // The type of the stored pointer selects the call: up to three separate values, or the whole
    // vector for the remaining form.
    return std::visit(
        [&](auto fn) -> VqsValue {
            using F = decltype(fn);
            if constexpr (std::is_same_v<F, VqsValue (VqsObjectImp::*)(VqsParserBase*)>)
                return (object->*fn)(parser);
            else if constexpr (std::is_same_v<F, VqsValue (VqsObjectImp::*)(VqsParserBase*, const VqsValue&)>)
                return (object->*fn)(parser, a[0]);
            else if constexpr (std::is_same_v<F, VqsValue (VqsObjectImp::*)(VqsParserBase*, const VqsValue&,
                                                                             const VqsValue&)>)
                return (object->*fn)(parser, a[0], a[1]);
            else if constexpr (std::is_same_v<F, VqsValue (VqsObjectImp::*)(VqsParserBase*, const VqsValue&,
                                                                             const VqsValue&, const VqsValue&)>)
                return (object->*fn)(parser, a[0], a[1], a[2]);
            else
                return (object->*fn)(parser, a);
        },
        f->function);
}

// Compares identity and writes the result over the left operand. A non-object counts as a null
// pointer, so an object against 5 gives false for == and true for !=.
void objectOperCmp(VqsRuntimeErrorObserver*, VqsValue& left, const VqsValue& right, VqsOperToken token)
{
    const VqsComplexValueImp* l = left.isObject() ? left.getImp() : nullptr;
    const VqsComplexValueImp* r = right.isObject() ? right.getImp() : nullptr;
    bool result = false;
    if (token == ttEQ)
        result = l == r;
    else if (token == ttNE)
        result = l != r;
    else
        DBG_ASSERT(0);
    left = VqsValue(result);
}

} // namespace Omrel::VQS
