// Map (B-tree of order 10) beside std::map: insert, find and in-order walk.
#include "omrellib/_btree.h"

#include <benchmark/benchmark.h>

#include <map>
#include <random>
#include <string>
#include <vector>

using Omrel::Containers::Map;

namespace {

constexpr int intKeyCount = 1000000;
constexpr int stringKeyCount = 100000;

// The keys are 0 to 999,999, each once, in an order shuffled from a fixed seed, so both containers
// get the same sequence and neither is fed sorted input.
const std::vector<int>& intKeys()
{
    static const std::vector<int> keys = [] {
        std::vector<int> v(intKeyCount);
        for (int i = 0; i < intKeyCount; ++i)
            v[i] = i;
        std::shuffle(v.begin(), v.end(), std::mt19937(1));
        return v;
    }();
    return keys;
}

// The index at the end keeps keys distinct even if the generator repeats a number. All share the
// nine characters "property_", so a comparison has to pass these before it can find a difference.
const std::vector<std::wstring>& stringKeys()
{
    static const std::vector<std::wstring> keys = [] {
        std::vector<std::wstring> v;
        std::mt19937 rng(2);
        for (int i = 0; i < stringKeyCount; ++i)
            v.push_back(L"property_" + std::to_wstring(rng()) + L"_" + std::to_wstring(i));
        return v;
    }();
    return keys;
}

// The key type can't be deduced from a call without arguments, so callers name it. A type without
// a specialisation below compiles but does not link.
template <class K>
const std::vector<K>& keysFor();
template <>
const std::vector<int>& keysFor<int>() { return intKeys(); }
template <>
const std::vector<std::wstring>& keysFor<std::wstring>() { return stringKeys(); }

// These overload pairs give both containers the same calls, so Insert, Find and Walk are written
// once. The benchmark keys are distinct, so insert_or_assign has nothing to overwrite.
template <class K>
void btreeInsert(Map<K, int>& m, const K& k, int v) { m.insert(k, v); }
template <class K>
void btreeInsert(std::map<K, int>& m, const K& k, int v) { m.insert_or_assign(k, v); }

template <class K>
bool lookup(const Map<K, int>& m, const K& k, int& out) { return m.find(k, out); }
// On a miss this overload leaves out as it was; the result alone tells whether the key was there.
template <class K>
bool lookup(const std::map<K, int>& m, const K& k, int& out)
{
    auto it = m.find(k);
    if (it == m.end())
        return false;
    out = it->second;
    return true;
}

// The map is taken by non-const reference because the iterator is constructed from it. The sum
// needs a 64-bit long: the values 0 to 999,999 add up to 499,999,500,000.
template <class K>
long walkSum(Map<K, int>& m)
{
    long sum = 0;
    for (typename Map<K, int>::Iterator it(m); !it.atEnd; it++)
        sum += it.data();
    return sum;
}
template <class K>
long walkSum(std::map<K, int>& m)
{
    long sum = 0;
    for (auto& [k, v] : m)
        sum += v;
    return sum;
}

// The container lives inside the loop, so its destruction is timed along with the insertions. The
// value stored is the key's place in the shuffled order.
template <class Container, class K>
void Insert(benchmark::State& state)
{
    const auto& keys = keysFor<K>();
    for (auto _ : state) {
        Container m;
        for (size_t i = 0; i < keys.size(); ++i)
            btreeInsert(m, keys[i], static_cast<int>(i));
        benchmark::DoNotOptimize(m);
    }
    state.SetItemsProcessed(state.iterations() * keys.size());
}

// Filling happens before the timed loop. The lookups then go in insertion order and all hit, so
// the figures say nothing about misses.
template <class Container, class K>
void Find(benchmark::State& state)
{
    const auto& keys = keysFor<K>();
    Container m;
    for (size_t i = 0; i < keys.size(); ++i)
        btreeInsert(m, keys[i], static_cast<int>(i));
    for (auto _ : state) {
        long found = 0;
        int out = 0;
        for (const K& k : keys)
            found += lookup(m, k, out);
        benchmark::DoNotOptimize(found);
    }
    // One item is one lookup, which makes the rates comparable between key sets of different size.
    state.SetItemsProcessed(state.iterations() * keys.size());
}

// The map is filled once and only read afterwards, so each iteration walks the same entries.
template <class Container, class K>
void Walk(benchmark::State& state)
{
    const auto& keys = keysFor<K>();
    Container m;
    for (size_t i = 0; i < keys.size(); ++i)
        btreeInsert(m, keys[i], static_cast<int>(i));
    for (auto _ : state)
        benchmark::DoNotOptimize(walkSum(m));
    state.SetItemsProcessed(state.iterations() * keys.size());
}

} // namespace

// The second argument repeats the container's key type and picks the key set; the two must agree.
// Each Map line is followed by its std::map counterpart on the same keys.
BENCHMARK_TEMPLATE(Insert, Map<int, int>, int)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Insert, std::map<int, int>, int)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Find, Map<int, int>, int)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Find, std::map<int, int>, int)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Walk, Map<int, int>, int)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Walk, std::map<int, int>, int)->Unit(benchmark::kMillisecond);
// The string runs use 100,000 keys instead of 1,000,000, so compare them with the int runs by
// items per second, not by milliseconds.
BENCHMARK_TEMPLATE(Insert, Map<std::wstring, int>, std::wstring)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Insert, std::map<std::wstring, int>, std::wstring)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Find, Map<std::wstring, int>, std::wstring)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Find, std::map<std::wstring, int>, std::wstring)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Walk, Map<std::wstring, int>, std::wstring)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Walk, std::map<std::wstring, int>, std::wstring)->Unit(benchmark::kMillisecond);
