// Costs of the script value layer: copies, property access, arrays, sorting and collection.

#include "vqs/vqsarray.h"
#include "vqs/vqsobject.h"
#include "vqs/vqsvalueimp.h"

#include <benchmark/benchmark.h>

using namespace Omrel::VQS;

namespace {

// Each pass times a copy together with its destruction at the end of the loop body. The original
// is owned by the caller and outlives the loop, so its own release is not measured.
void copyValue(benchmark::State& state, const VqsValue& value)
{
    for (auto _ : state) {
        VqsValue copy = value;
        benchmark::DoNotOptimize(copy);
    }
}

void BM_CopyNumber(benchmark::State& state) { copyValue(state, VqsValue(1.5)); }
void BM_CopyBoolean(benchmark::State& state) { copyValue(state, VqsValue(true)); }
void BM_CopyNull(benchmark::State& state) { copyValue(state, VqsValue()); }
void BM_CopyString(benchmark::State& state) { copyValue(state, VqsValue(L"text")); }
void BM_CopyObject(benchmark::State& state) { copyValue(state, VqsObjectClass::constructorFuncImp()); }
void BM_CopyArray(benchmark::State& state) { copyValue(state, VqsArrayClass::constructorFuncImp()); }

// Fills an object with property0 to property(count - 1), each holding its own index as a number.
VqsValue objectWith(int64_t count)
{
    VqsValue o = VqsObjectClass::constructorFuncImp();
    for (int64_t i = 0; i < count; ++i)
        o.setProperty(nullptr, L"property" + std::to_wstring(i), VqsValue(static_cast<double>(i)));
    return o;
}

void BM_PropertyGet(benchmark::State& state)
{
    const VqsValue o = objectWith(state.range(0));
    // Picks an existing name from the middle, property5 of 10 or property500 of 1000. It is built
    // before the loop so that formatting it is not timed.
    const std::wstring name = L"property" + std::to_wstring(state.range(0) / 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(o.getProperty(nullptr, name));
}

void BM_PropertySet(benchmark::State& state)
{
    const VqsValue o = objectWith(state.range(0));
    const std::wstring name = L"property" + std::to_wstring(state.range(0) / 2);
    // The name already exists, so the object keeps its size however long the loop runs. The first
    // pass replaces a number, the later ones replace this string.
    const VqsValue value(L"new");
    for (auto _ : state)
        o.setProperty(nullptr, name, value);
}

constexpr int elements = 100000;

void BM_ArrayPush(benchmark::State& state)
{
    for (auto _ : state) {
        // A new array for each iteration keeps the length the same from one to the next; making
        // and releasing it is part of the time, as is building the argument vector for each push.
        const VqsValue a = VqsArrayClass::constructorFuncImp();
        for (int i = 0; i < elements; ++i)
            a.callMethod(nullptr, L"push", {VqsValue(i)});
    }
    state.SetItemsProcessed(state.iterations() * elements);
}

void BM_ArrayIndexRead(benchmark::State& state)
{
    VqsValueVector items;
    for (int i = 0; i < elements; ++i)
        items.push_back(VqsValue(i));
    const VqsValue a = VqsArrayImp::createFromVector(items);
    // Elements are read through property names, so the figure includes turning each index into a
    // string.
    for (auto _ : state)
        for (int i = 0; i < elements; ++i)
            benchmark::DoNotOptimize(a.getProperty(nullptr, std::to_wstring(i)));
    state.SetItemsProcessed(state.iterations() * elements);
}

void BM_ArraySortNumbers(benchmark::State& state)
{
    VqsValueVector items;
    // 7919 has no factor in common with 100,000, so the values are 0 to 99,999 in scattered order
    // without repeats: i = 1 gives 7919, i = 13 gives 2947. The largest product, about 792
    // million, still fits an int.
    for (int i = 0; i < elements; ++i)
        items.push_back(VqsValue((i * 7919) % elements));
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration sorts a newly made array, since sorting the last one again would measure
        // input already in order.
        const VqsValue a = VqsArrayImp::createFromVector(items);
        state.ResumeTiming();
        a.callMethod(nullptr, L"sort", {});
    }
}

// 100,000 unreachable objects, half of them in two-object cycles, the rest held by a root.
void BM_CollectHalfInCycles(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        VqsValue root = VqsObjectClass::constructorFuncImp();
        // Each of the 25,000 passes makes four objects: two that refer to each other and, once a
        // and b go out of scope, are held by nothing else, and two that the root keeps.
        for (int i = 0; i < elements / 4; ++i) {
            VqsValue a = VqsObjectClass::constructorFuncImp();
            VqsValue b = VqsObjectClass::constructorFuncImp();
            a.setProperty(nullptr, L"b", b);
            b.setProperty(nullptr, L"a", a);
            // Pass 3 uses the names 6 and 7, so no pass replaces an object stored by another.
            root.setProperty(nullptr, std::to_wstring(2 * i), VqsObjectClass::constructorFuncImp());
            root.setProperty(nullptr, std::to_wstring(2 * i + 1), VqsObjectClass::constructorFuncImp());
        }
        state.ResumeTiming();
        vqsComplexValueManager.GC();
        state.PauseTiming();
        // The root is dropped with the clock stopped, so that releasing what it holds does not add
        // to the collection's time.
        root = VqsValue();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_CopyNumber);
BENCHMARK(BM_CopyBoolean);
BENCHMARK(BM_CopyNull);
BENCHMARK(BM_CopyString);
BENCHMARK(BM_CopyObject);
BENCHMARK(BM_CopyArray);
BENCHMARK(BM_PropertyGet)->Arg(10)->Arg(1000);
BENCHMARK(BM_PropertySet)->Arg(10)->Arg(1000);
BENCHMARK(BM_ArrayPush)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArrayIndexRead)->Unit(benchmark::kMillisecond);
// The iteration count is fixed here and below because the untimed setup is costly and would be
// repeated while the library searched for a count of its own.
BENCHMARK(BM_ArraySortNumbers)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CollectHalfInCycles)->Unit(benchmark::kMillisecond)->Iterations(3);
