#include "vqs/vqsvalueimp.h"

#include "omrellib/_assert.h"
#include "omrellib/_debug.h"

#include <condition_variable>
#include <mutex>

DBG_UNIT_REGISTER()

namespace Omrel::VQS {

VqsComplexValueImp* VqsComplexValueImp::first = nullptr;
VqsComplexValueManager vqsComplexValueManager;

namespace {

// Guarded by vqsValueCS: the objects whose deletion waits, linked through the objects themselves, so
// that a deletion allocates nothing, also when the memory ran out.
VqsComplexValueImp* pendingDeletes = nullptr;
bool draining = false;

// Who holds a guard and which collections run. Never destroyed: a thread that ends its guard during
// the process's exit still finds it.
struct CollectionGate {
    std::mutex mutex;
    std::condition_variable collectionEnded;
    int guards = 0;
    int collections = 0;  // running now
    bool owed = false;    // refused since the last one that ran
};

CollectionGate& gate()
{
    static CollectionGate* const instance = new CollectionGate;
    return *instance;
}

// False, and the collection owed, while a guard is held; otherwise no guard begins until endCollection.
bool beginCollection()
{
    CollectionGate& g = gate();
    std::lock_guard lock(g.mutex);
    if (g.guards > 0) {
        g.owed = true;
        return false;
    }
    ++g.collections;
    return true;
}

void endCollection(bool ran)
{
    CollectionGate& g = gate();
    {
        std::lock_guard lock(g.mutex);
        --g.collections;
        if (ran)
            g.owed = false;
    }
    g.collectionEnded.notify_all();
}

// However a collection ends (memory can run out while it marks), the guards waiting for it may begin.
struct CollectionUnderWay {
    CollectionUnderWay() = default;
    CollectionUnderWay(const CollectionUnderWay&) = delete;
    CollectionUnderWay& operator=(const CollectionUnderWay&) = delete;
    ~CollectionUnderWay() { endCollection(ran); }
    bool ran = false;
};

} // namespace

VqsCollectionGuard::VqsCollectionGuard()
{
    CollectionGate& g = gate();
    std::unique_lock lock(g.mutex);
    g.collectionEnded.wait(lock, [&g] { return g.collections == 0; });
    ++g.guards;
}

VqsCollectionGuard::~VqsCollectionGuard()
{
    CollectionGate& g = gate();
    bool collect = false;
    {
        std::lock_guard lock(g.mutex);
        collect = --g.guards == 0 && g.owed;
    }
    if (!collect)
        return;
    try {
        vqsComplexValueManager.GC();
    } catch (...) {
        // Out of memory while marking: the collection stays owed.
    }
}

VqsComplexValueImp::~VqsComplexValueImp()
{
    std::lock_guard lock(vqsValueCS);
    if (next)
        next->prev = prev;
    if (prev)
        prev->next = next;
    else if (first == this)
        first = next;
}

VqsValue VqsComplexValueImp::thisValue() const
{
    return VqsValue::fromExistingComplex(this);
}

void VqsComplexValueImp::releaseExternal(VqsComplexValueImp* imp)
{
    DBG_ASSERT(imp->extRefCnt>0);
    if (--imp->extRefCnt == 0 && imp->storedRefCnt == 0)
        deleteReleased(imp);
}

void VqsComplexValueImp::releaseStored(VqsComplexValueImp* imp)
{
    DBG_ASSERT(imp->storedRefCnt>0);
    if (--imp->storedRefCnt == 0 && imp->extRefCnt == 0)
        deleteReleased(imp);
}

void VqsComplexValueImp::deleteReleased(VqsComplexValueImp* imp)
{
    std::lock_guard lock(vqsValueCS);
    imp->nextPendingDelete = pendingDeletes;
    pendingDeletes = imp;
    if (draining)
        return;
    draining = true;
    while (VqsComplexValueImp* victim = pendingDeletes) {
        pendingDeletes = victim->nextPendingDelete;
        delete victim;
    }
    draining = false;
}

VqsComplexValueManager::~VqsComplexValueManager()
{
    deleteAll();
}

bool VqsComplexValueManager::GC()
{
    if (!beginCollection()) {
        DBG_TRACE(L"GC: owed until no other thread runs an interpreter.");
        return false;
    }
    CollectionUnderWay underWay;
    collect();
    underWay.ran = true;
    return true;
}

void VqsComplexValueManager::collect()
{
    DBG_TRACE(L"Starting GC.");
    std::lock_guard lock(vqsValueCS);

    DBG_TRACE(L"GC: marking referenced objects.");
    int total = 0;
    Containers::Vector<VqsComplexValueImp*> work;
    for (VqsComplexValueImp* ptr = VqsComplexValueImp::first; ptr; ptr = ptr->next) {
        ++total;
        if (ptr->extRefCnt > 0 && !ptr->markedGC) {
            // An explicit work list: reference chains may be far longer than the stack is deep.
            ptr->markedGC = true;
            work.push_back(ptr);
            while (!work.empty()) {
                VqsComplexValueImp* current = work.back();
                work.pop_back();
                const size_t from = work.size();
                current->getImpReferences(work);
                size_t keep = from;
                for (size_t i = from; i < work.size(); ++i) {
                    VqsComplexValueImp* ref = work[i];
                    if (!ref->markedGC) {
                        ref->markedGC = true;
                        work[keep++] = ref;
                    }
                }
                work.resize(keep);
            }
        }
    }
    DBG_TRACE(L"GC: processed %d total objects. Marking finished. Starting cleanup.", total);

    // Linked through the objects, as deletions are: the garbage may be what used up the memory. The
    // extra count keeps each one from being deleted while the others let go of it.
    VqsComplexValueImp* garbage = nullptr;
    int removed = 0;
    for (VqsComplexValueImp* ptr = VqsComplexValueImp::first; ptr; ptr = ptr->next) {
        if (!ptr->markedGC) {
            DBG_ASSERT(ptr->extRefCnt==0);
            ++ptr->storedRefCnt;
            ptr->nextPendingDelete = garbage;
            garbage = ptr;
            ++removed;
        }
    }
    DBG_TRACE(L"GC: will clean %d objects.", removed);

    for (VqsComplexValueImp* ptr = garbage; ptr; ptr = ptr->nextPendingDelete) {
        DBG_TRACE(L"GC: cleaning %p", static_cast<void*>(ptr));
        ptr->cleanForGC();
    }
    DBG_TRACE(L"GC: cleanup finished. Delete cleaned objects.");

    while (VqsComplexValueImp* ptr = garbage) {
        garbage = ptr->nextPendingDelete;
        DBG_TRACE(L"GC: deleting %p", static_cast<void*>(ptr));
        VqsComplexValueImp::deleteReleased(ptr);
    }

    DBG_TRACE(L"GC: deleting finished. Restore GC mark flag on remaining objects.");
    int remaining = 0;
    for (VqsComplexValueImp* ptr = VqsComplexValueImp::first; ptr; ptr = ptr->next) {
        DBG_ASSERT(ptr->markedGC);
        ptr->markedGC = false;
        ++remaining;
    }
    DBG_TRACE(L"GC finished. Processed %d, removed %d, remaining %d objects.", total, removed, remaining);
}

void VqsComplexValueManager::deleteAll()
{
    std::lock_guard lock(vqsValueCS);
    VqsComplexValueImp::first = nullptr;
}

} // namespace Omrel::VQS
