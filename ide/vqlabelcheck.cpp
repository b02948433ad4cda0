/*
 * Sums a label's bytes as little-endian words on top of a fixed seed and keeps in carry the
 * alignment at which the next label starts.
 */
#include "ide/vqlabelcheck.h"

#include <algorithm>
#include <cstring>

namespace {

const uint32_t labelSeed = 0x56789012u;

uint32_t littleEndian(const char* bytes, size_t count)
{
    uint32_t word = 0;
    for (size_t i = count; i-- > 0;)
        word = (word << 8) | static_cast<unsigned char>(bytes[i]);
    return word;
}

} // namespace

void VqLabelCheck::add(const std::string& utf8Label)
{
    const char* bytes = utf8Label.c_str();
    const size_t n = std::strlen(bytes);
    if (n == 0) {
        value = labelSeed;
        return;
    }
    uint32_t sum = labelSeed;
    size_t i = 0;
    if (carry > 0) {
        // With carry 3, up to three bytes move up 8 bits, above the byte the previous label left;
        // carry 0 must skip this, since shifting by 32 is undefined.
        sum += littleEndian(bytes, std::min<size_t>(carry, n)) << ((4 - carry) * 8);
        if (n < carry) {
            carry -= static_cast<unsigned>(n);
            value = sum;
            return;
        }
        i = carry;
    }
    for (; n - i >= 4; i += 4)
        sum += littleEndian(bytes + i, 4);
    const size_t rest = n - i;
    carry = rest == 0 ? 0 : static_cast<unsigned>(4 - rest);
    value = sum + littleEndian(bytes + i, rest);
}
