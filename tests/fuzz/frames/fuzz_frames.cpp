// Feeds an agent's byte stream to the frame reader in pieces the input chooses, in one piece, and a
// step at a time as the messenger reads: all three give the same outcomes, and the reader never
// takes more than it is given.
//
// Input: one byte n, then n bytes of piece sizes (each 1 to 256, used in turn), then the stream.

#include "harness/fuzz_input.h"

#include "vqframereader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

std::string describe(const VqFrameReader& reader)
{
    std::string text = std::to_string(reader.outcome());
    if (reader.outcome() == VqFrameReader::roFrame) {
        fuzz::check(reader.payloadSize() >= 0, "a frame holds its id and command");
        text += " " + std::to_string(reader.frameId()) + " " + std::to_string(reader.frameCmd()) + " " +
                std::string(reinterpret_cast<const char*>(reader.payload()), static_cast<size_t>(reader.payloadSize()));
    }
    if (reader.outcome() == VqFrameReader::roBadLength)
        text += " " + std::to_string(reader.badLength());
    return text;
}

// Pieces of the given sizes in turn; with none, pieces of what the reader wants, as the messenger reads.
std::vector<std::string> read(const uint8_t* stream, size_t size, const std::vector<size_t>& pieces)
{
    VqFrameReader reader;
    std::vector<std::string> outcomes;
    size_t at = 0;
    for (size_t turn = 0; at < size; ++turn) {
        const size_t wanted = reader.wanted();
        const size_t pieceSize = pieces.empty() ? std::max<size_t>(wanted, 1) : pieces[turn % pieces.size()];
        const size_t offered = std::min(size - at, pieceSize);
        const size_t taken = reader.feed(stream + at, offered);
        fuzz::check(taken <= offered, "the reader takes no more than it is given");
        if (taken == 0) {
            fuzz::check(wanted == 0, "a reader that wants bytes takes them");
            break;
        }
        fuzz::check(!pieces.empty() || taken == offered, "what the reader wants it takes whole");
        at += taken;
        if (reader.outcome() != VqFrameReader::roNeedMore)
            outcomes.push_back(describe(reader));
    }
    return outcomes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t count = std::min<size_t>(data[0], size - 1);
    std::vector<size_t> pieces;
    for (size_t i = 0; i < count; ++i)
        pieces.push_back(size_t{data[1 + i]} + 1);
    if (pieces.empty())
        pieces.push_back(1);
    const uint8_t* stream = data + 1 + count;
    const size_t streamSize = size - 1 - count;
    const std::vector<std::string> whole = read(stream, streamSize, {streamSize + 1});
    fuzz::check(read(stream, streamSize, pieces) == whole, "a stream reads alike however it is split");
    fuzz::check(read(stream, streamSize, {}) == whole, "a stream reads alike a step at a time");
    return 0;
}
