// Decodes any bytes as an AMF3 payload, encodes what was read and decodes that again. A refused
// payload gives null; the encoder may refuse a value (one that holds itself, or that expands past
// its limit) but never writes what it should not.

#include "harness/fuzz_input.h"

#include "vqamfcodec.h"
#include "vqs/vqsvalueimp.h"

#include <cstddef>
#include <cstdint>

using Omrel::VQS::VqsValue;

namespace {

// Small enough that values expanding through shared parts stop quickly.
constexpr size_t reencodeLimit = 1024 * 1024;

void decodeAndReencode(const uint8_t* data, size_t size)
{
    AmfCodec decoder;
    VqsValue value(1);
    if (!decoder.decode(data, size, value)) {
        fuzz::check(value.isEmpty(), "a refused payload gives null");
        return;
    }
    AmfCodec encoder;
    Omrel::Containers::Vector<unsigned char> out;
    try {
        encoder.encode(value, out, reencodeLimit);
    } catch (const AmfEncodeError&) {
        return;
    }
    fuzz::check(!out.empty() && out.size() <= reencodeLimit, "an encoding is one value within the limit");
    AmfCodec again;
    VqsValue back;
    (void)again.decode(out.data(), out.size(), back);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    decodeAndReencode(data, size);
    // References can make cycles, which only a collection frees.
    Omrel::VQS::vqsComplexValueManager.GC();
    return 0;
}
