/*
 * Finds the highlighted range by counting commas from the first "(".
 */
#include "vqs/vqscalltip.h"

namespace Omrel::VQS {

namespace {

int32_t indexOrNone(size_t pos)
{
    return pos == std::wstring::npos ? -1 : static_cast<int32_t>(pos);
}

} // namespace

VqsCallTipHighlight vqsCallTipHighlight(const std::wstring& signature, int index)
{
    // In "f(a, b)" with index 1 the search starts at 2, moves to 4 behind the comma, finds no
    // further comma and ends at the ")": {4, 6}, leading space included.
    const int32_t close = indexOrNone(signature.find(L')'));
    const VqsCallTipHighlight none{close, close};
    size_t start = signature.find(L'(');
    if (start == std::wstring::npos)
        return none;
    ++start;
    for (int skipped = 0; skipped < index; ++skipped) {
        const size_t comma = signature.find(L',', start);
        if (comma == std::wstring::npos)
            return none;
        start = comma + 1;
    }
    const size_t next = signature.find(L',', start);
    return {static_cast<int32_t>(start), next == std::wstring::npos ? close : static_cast<int32_t>(next)};
}

} // namespace Omrel::VQS
