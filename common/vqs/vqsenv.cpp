/*
 * Looks up, replaces and drops class descriptions held in a project map and a global map, under
 * one shared lock. Queries go through ReadGuard, which records per thread what it holds, and
 * changes go through writeLock, which also renews the generation. That number lets classExists
 * answer repeated names from a small per-thread table without locking. The combined file list is
 * derived data, rebuilt from the two record lists.
 */
#include "vqs/vqsenv.h"

#include "omrellib/_assert.h"
#include "omrellib/_debug.h"

#include <algorithm>
#include <array>
#include <boost/format.hpp>

DBG_UNIT_REGISTER()

namespace Omrel::VQS {

VqsEnv vqsEnv;

namespace {

// The environments whose reader side this thread holds, so that nested guards lock once.
thread_local std::vector<const VqsEnv*> heldEnvs;

bool heldByThisThread(const VqsEnv* env)
{
    return std::find(heldEnvs.begin(), heldEnvs.end(), env) != heldEnvs.end();
}

// Counts from 1, so the 0 in an unused KnownName never matches an environment.
uint64_t nextGeneration()
{
    static std::atomic<uint64_t> last{0};
    return ++last;
}

// What this thread last learnt about a few class names. A script calls its functions by name over
// and over, and each call asks whether the name is a class before it looks for a function.
struct KnownName {
    const VqsEnv* env = nullptr;
    uint64_t generation = 0;
    std::wstring name;
    bool exists = false;
};
thread_local std::array<KnownName, 16> knownNames;

} // namespace

VqsEnv::VqsEnv() : generation(nextGeneration()) {}

// Only the outermost guard of a thread locks. A second lock_shared on the same thread is not
// allowed for a shared_mutex and could block behind a waiting writer.
VqsEnv::ReadGuard::ReadGuard(const VqsEnv& env) : env(env), owns(!heldByThisThread(&env))
{
    if (!owns)
        return;
    env.lock.lock_shared();
    heldEnvs.push_back(&env);
}

VqsEnv::ReadGuard::~ReadGuard()
{
    if (!owns)
        return;
    heldEnvs.erase(std::find(heldEnvs.begin(), heldEnvs.end(), &env));
    env.lock.unlock_shared();
}

std::unique_lock<std::shared_mutex> VqsEnv::writeLock()
{
    // A thread that still reads would wait for itself.
    DBG_ASSERT(!heldByThisThread(this));
    std::unique_lock<std::shared_mutex> writer(lock);
    // Renewed before the caller changes anything: a thread that sees the new number misses its
    // table and then waits for the writer to finish.
    generation = nextGeneration();
    return writer;
}

bool VqsEnv::classExists(const std::wstring& name) const
{
    // front and back must not be called on an empty name. "Button" gives 186 + 462 + 110 = 758,
    // slot 6; names that share a slot just overwrite each other.
    const size_t bucket = name.empty() ? 0 : name.size() * 31 + name.front() * 7 + name.back();
    KnownName& known = knownNames[bucket % knownNames.size()];
    if (known.env == this && known.generation == generation && known.name == name)
        return known.exists;
    ReadGuard guard(*this);
    known.env = this;
    // Read under the guard, so the number and the answer below belong to the same state.
    known.generation = generation;
    known.name = name;
    known.exists = findClass(name) != nullptr;
    return known.exists;
}

VqsEnvClass* VqsEnv::findClass(const std::wstring& name) const
{
    ReadGuard guard(*this);
    VqsEnvClass* found = nullptr;
    if (projectClasses.find(name, found) || globalClasses.find(name, found))
        return found;
    return nullptr;
}

void VqsEnv::getClassNames(Containers::Vector<std::wstring>& names) const
{
    ReadGuard guard(*this);
    names.clear();
    for (VqsEnvClassMap::Iterator it(projectClasses); !it.atEnd; it++)
        names.push_back(it.key());
    VqsEnvClass* hidden = nullptr;
    for (VqsEnvClassMap::Iterator it(globalClasses); !it.atEnd; it++)
        if (!projectClasses.find(it.key(), hidden))
            names.push_back(it.key());
}

std::optional<VqsEnvClassFiles> VqsEnv::getDualData() const
{
    ReadGuard guard(*this);
    return dualData;
}

void VqsEnv::clearClassMap(VqsEnvClassMap& map)
{
    for (VqsEnvClassMap::Iterator it(map); !it.atEnd; it++)
        delete it.data();
    map.clear();
}

// Takes ownership of cls, which must not be the object already in the map, since that one is
// deleted.
void VqsEnv::replaceClass(VqsEnvClassMap& map, VqsEnvClass* cls, const wchar_t* overrideTrace)
{
    VqsEnvClass* old = nullptr;
    if (map.find(cls->name, old)) {
        DBG_TRACE(boost::wformat(overrideTrace) % cls->name);
        // insert keeps an existing entry, so without this removal the map would go on pointing to
        // the deleted class.
        map.remove(cls->name);
        delete old;
    }
    map.insert(cls->name, cls);
}

void VqsEnv::clear()
{
    auto writer = writeLock();
    clearClassMap(globalClasses);
    clearClassMap(projectClasses);
    dualData.reset();
    globalClassFiles.clear();
    projectClassFiles.clear();
}

void VqsEnv::clearProjectCustom()
{
    auto writer = writeLock();
    clearClassMap(projectClasses);
    projectClassFiles.clear();
    // Not recreateDualData, which would take the writer side a second time. The list then holds
    // just the global records.
    rebuildDualData();
}

void VqsEnv::recreateDualData()
{
    auto writer = writeLock();
    rebuildDualData();
}

// The caller holds the writer side.
void VqsEnv::rebuildDualData()
{
    VqsEnvClassFiles records(globalClassFiles);
    records.insert(records.end(), projectClassFiles.begin(), projectClassFiles.end());
    dualData = std::move(records);
}

} // namespace Omrel::VQS
