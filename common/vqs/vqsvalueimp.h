#pragma once
// The abstract object implementation behind every object value, the global list of all objects,
// the mark-and-sweep collector that frees what reference counting cannot (cycles), and the guard that
// keeps a collection away from the threads that run an interpreter.

#include "vqs/vqsvalue.h"

#include <cstdint>
#include <string>

namespace Omrel::VQS {

class VqsComplexValueImp {
public:
    // Both counts 0 and no mark; not listed until newComplex wraps it.
    VqsComplexValueImp() = default;
    virtual ~VqsComplexValueImp();
    VqsComplexValueImp(const VqsComplexValueImp&) = delete;
    VqsComplexValueImp& operator=(const VqsComplexValueImp&) = delete;

    virtual VqsClassRTI* getClass() const = 0;
    virtual std::wstring toString(VqsParserBase* parser) const = 0;
    virtual std::wstring toPrintableString(int depth) const = 0;
    virtual double toNumber() const = 0;
    virtual bool toBool() const = 0;
    virtual bool isEqual(VqsRuntimeErrorObserver* observer, const VqsValue& value) const = 0;
    virtual bool isEqualDeep(VqsRuntimeErrorObserver* observer, const VqsValue& value,
                             DeepCompareSet& visited) const = 0;
    // Appends every object this object refers to; what it holds in member values is a root itself.
    virtual void getImpReferences(Containers::Vector<VqsComplexValueImp*>& out) const = 0;
    virtual void cleanForGC() = 0;
    virtual bool hasMethod(const std::wstring& name) const = 0;
    virtual VqsValue callMethod(VqsParserBase* parser, const std::wstring& name, const VqsValueVector& args) = 0;
    virtual bool getMethodSignature(VqsParserBase* parser, const std::wstring& name, std::wstring& signature,
                                    std::wstring& description) const = 0;
    virtual bool hasProperty(const std::wstring& name) const = 0;
    virtual VqsValue getProperty(VqsParserBase* parser, const std::wstring& name) const = 0;
    virtual void setProperty(VqsParserBase* parser, const std::wstring& name, const VqsValue& value) = 0;
    virtual void deleteProperty(VqsParserBase* parser, const std::wstring& name) = 0;

    VqsValue thisValue() const;

    int32_t extRefCnt = 0;
    int32_t storedRefCnt = 0;
    VqsComplexValueImp* next = nullptr;
    VqsComplexValueImp* prev = nullptr;
    VqsComplexValueImp* nextPendingDelete = nullptr; // the next object a deletion or the collector has in hand
    bool markedGC = false;

    static VqsComplexValueImp* first;

    // Count changes; the caller holds vqsValueCS. A release that leaves both counts at 0 deletes.
    static void releaseExternal(VqsComplexValueImp* imp);
    static void releaseStored(VqsComplexValueImp* imp);
    // Deletes an object whose last reference went. Deletions that this deletion sets off are
    // queued and run one after another, so a long chain of objects never deepens the stack.
    static void deleteReleased(VqsComplexValueImp* imp);
};

// The list head is constant-initialised, so objects made by earlier static initialisers stay listed.
class VqsComplexValueManager {
public:
    ~VqsComplexValueManager();

    // One collection, unless a VqsCollectionGuard is held: then false, and the collection is owed until
    // the last guard ends, which runs it.
    bool GC();
    void deleteAll();

private:
    void collect();
};

// Held while an interpreter's pass runs or a Global is built (the parser takes one). Both read property
// maps, and build objects that are no root yet (a Global holds its Math before anything holds the
// Global), outside vqsValueCS: a collection would delete what they still use. No collection runs while
// a guard is held, on any thread.
class VqsCollectionGuard {
public:
    // Waits while a collection runs.
    VqsCollectionGuard();
    // The last guard to end runs a collection refused meanwhile.
    ~VqsCollectionGuard();
    VqsCollectionGuard(const VqsCollectionGuard&) = delete;
    VqsCollectionGuard& operator=(const VqsCollectionGuard&) = delete;
};

extern VqsComplexValueManager vqsComplexValueManager;

} // namespace Omrel::VQS
