#include "ide/vqlinecharindex.h"

#include <algorithm>

void VqLineCharIndex::replaceLines(int first, int removed, const std::vector<int>& newExtras)
{
    const auto from = extras.begin() + first;
    extras.insert(extras.erase(from, from + removed), newExtras.begin(), newExtras.end());
    sums.resize(extras.size() + 1);
    // The sums are taken again lazily, from the first changed line on.
    summedUpTo = std::min(summedUpTo, first);
}

int VqLineCharIndex::extraBefore(int line)
{
    for (; summedUpTo < line; ++summedUpTo)
        sums[summedUpTo + 1] = sums[summedUpTo] + extras[summedUpTo];
    return sums[line];
}
