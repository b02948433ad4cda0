// AMF3 encoding and decoding speed: a locator action's request, and a megabyte of table rows.

#include "vqamfcodec.h"
#include "vqs/vqsarray.h"
#include "vqs/vqslocator.h"
#include "vqs/vqsobject.h"
#include "vqs/vqsvalueimp.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace Omrel::VQS;

namespace {

// What FlexButton('OK')=>click() sends with code 260, less its locator: about 40 bytes.
VqsValue actionRequest()
{
    // The args array stays empty, so the payload measures the fixed cost of a small request rather
    // than the cost of its arguments.
    const VqsValue request = VqsObjectClass::constructorFuncImp();
    request.setProperty(nullptr, L"args", VqsArrayClass::constructorFuncImp());
    request.setProperty(nullptr, L"method", VqsValue(L"click"));
    return request;
}

// Rows of a data grid as a property read returns them, about a megabyte encoded.
VqsValue tableRows()
{
    // Each row mixes an integer, a text, a floating-point product and a boolean, so several value
    // kinds share the load. Row 3, for example, holds 3, "Customer 3", 30.75 and false, since 3 %
    // 3 is 0.
    VqsValueVector rows;
    for (int i = 0; i < 25000; ++i) {
        const VqsValue row = VqsObjectClass::constructorFuncImp();
        row.setProperty(nullptr, L"id", VqsValue(i));
        row.setProperty(nullptr, L"name", VqsValue(L"Customer " + std::to_wstring(i)));
        row.setProperty(nullptr, L"balance", VqsValue(i * 10.25));
        row.setProperty(nullptr, L"active", VqsValue(i % 3 != 0));
        rows.push_back(row);
    }
    return VqsArrayImp::createFromVector(rows);
}

// Uses a new codec for each call, so no codec state carries over from one payload to the next.
Omrel::Containers::Vector<unsigned char> encoded(const VqsValue& value)
{
    AmfCodec codec;
    Omrel::Containers::Vector<unsigned char> out;
    codec.encode(value, out, SIZE_MAX);
    return out;
}

// The size comes from one encoding ahead of the timed loop. An iteration covers building the
// codec, filling a new output vector and releasing both, not just the encoding itself.
void encode(benchmark::State& state, const VqsValue& value)
{
    const size_t size = encoded(value).size();
    for (auto _ : state)
        benchmark::DoNotOptimize(encoded(value));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
    state.counters["bytes"] = static_cast<double>(size);
}

// The payload is encoded once before timing starts, and each iteration decodes the same bytes with
// a codec and a result value of its own.
void decode(benchmark::State& state, const VqsValue& value)
{
    const Omrel::Containers::Vector<unsigned char> bytes = encoded(value);
    for (auto _ : state) {
        AmfCodec codec;
        VqsValue decoded;
        if (!codec.decode(bytes.data(), bytes.size(), decoded))
            state.SkipWithError("the payload does not decode");
        benchmark::DoNotOptimize(decoded);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    // A plain count, not a rate: it gives the payload's size beside the throughput, so time per
    // payload can be worked out.
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

// The argument is built before the timed loop is entered and lives until the call returns, so
// constructing the value is never part of the result.
void BM_EncodeActionRequest(benchmark::State& state) { encode(state, actionRequest()); }
void BM_DecodeActionRequest(benchmark::State& state) { decode(state, actionRequest()); }
void BM_EncodeTableRows(benchmark::State& state) { encode(state, tableRows()); }
void BM_DecodeTableRows(benchmark::State& state) { decode(state, tableRows()); }

} // namespace

BENCHMARK(BM_EncodeActionRequest);
BENCHMARK(BM_DecodeActionRequest);
BENCHMARK(BM_EncodeTableRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeTableRows)->Unit(benchmark::kMillisecond);
