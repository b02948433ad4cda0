// Array.sort: a comb sort over the slots, by a script compare function or by the elements' texts.

#include "vqs/vqsarray.h"

#include "vqs/vqsfunc.h"
#include "vqs/vqsparserbase.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Omrel::VQS {

namespace {

// Comb sort of slots 0 to len-1; gaps of 9 and 10 become 11. Not stable.
template <class Compare, class Exchange>
void combSort(int len, Compare&& compare, Exchange&& exchange)
{
    int gap = len;
    bool swapped = true;
    for (;;) {
        if (gap > 1) {
            gap = static_cast<int>(gap / 1.3);
            if (gap == 9 || gap == 10)
                gap = 11;
        } else if (!swapped) {
            break;
        }
        swapped = false;
        if (gap >= len)
            continue;
        for (int i = 0; i < len - gap; ++i) {
            if (compare(i, i + gap) > 0) {
                exchange(i, i + gap);
                swapped = true;
            }
        }
    }
}

// The order of holes and nulls, which come after every other value: 0 when it does not decide.
int holesAndNullsLast(bool xPresent, bool yPresent, const VqsValue& x, const VqsValue& y, bool& decided)
{
    decided = true;
    if (!xPresent)
        return yPresent ? 1 : 0;
    if (!yPresent)
        return -1;
    if (x.isEmpty())
        return y.isEmpty() ? 0 : 1;
    if (y.isEmpty())
        return -1;
    decided = false;
    return 0;
}

int textOrder(const std::wstring& x, const std::wstring& y)
{
    const int order = x.compare(y);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// One slot of a sort by text: its value, and its text once a comparison needed it. Each element is
// converted at most once per sort, at the comparison that first needs it, as the per-comparison
// conversion would first have met it, so a conversion that fails fails at the same step.
struct TextSlot {
    int from;
    bool present;
    VqsValue value;
    std::optional<std::wstring> text;

    const std::wstring& textOf(VqsParserBase* parser)
    {
        if (!text)
            text = value.toString(parser);
        return *text;
    }
};

} // namespace

int VqsArrayImp::SortCompare(VqsParserBase* parser, VqsFuncImp* fn, int i, int j)
{
    const bool iPresent = present(i);
    const bool jPresent = present(j);
    const VqsValue x = iPresent && jPresent ? read(parser, i) : VqsValue();
    const VqsValue y = iPresent && jPresent ? read(parser, j) : VqsValue();
    bool decided;
    const int order = holesAndNullsLast(iPresent, jPresent, x, y, decided);
    if (decided)
        return order;
    if (fn)
        return fn->execute(parser, VqsValueVector{x, y}).toInt32();
    return textOrder(x.toString(parser), y.toString(parser));
}

VqsValue VqsArrayImp::sort(VqsParserBase* parser, const VqsValue& comparefn)
{
    if (parser && parser->isAnalyseMode())
        return thisValue();
    VqsFuncImp* fn = comparefn.isObject() && comparefn.getClass() == &vqsFuncClass
                         ? static_cast<VqsFuncImp*>(comparefn.getImp())
                         : nullptr;
    const int len = length();
    if (len < 2)
        return thisValue();
    if (fn) {
        // The compare function may look at the array while it is sorted: exchange in place.
        combSort(len, [&](int i, int j) { return SortCompare(parser, fn, i, j); },
                 [&](int i, int j) { exchange(parser, i, j); });
        return thisValue();
    }
    std::vector<TextSlot> slots;
    slots.reserve(len);
    for (int k = 0; k < len; ++k) {
        const bool isPresent = present(k);
        slots.push_back({k, isPresent, isPresent ? read(parser, k) : VqsValue(), std::nullopt});
    }
    // The slots that moved go back into the array, also when a conversion ends the sort half way.
    const auto writeBack = [&] {
        for (int k = 0; k < len; ++k) {
            if (slots[k].from == k)
                continue;
            if (slots[k].present)
                write(parser, k, slots[k].value);
            else
                erase(parser, k);
        }
    };
    try {
        combSort(
            len,
            [&](int i, int j) {
                TextSlot& x = slots[i];
                TextSlot& y = slots[j];
                bool decided;
                const int order = holesAndNullsLast(x.present, y.present, x.value, y.value, decided);
                if (decided)
                    return order;
                const std::wstring& xText = x.textOf(parser);
                return textOrder(xText, y.textOf(parser));
            },
            [&](int i, int j) { std::swap(slots[i], slots[j]); });
    } catch (...) {
        writeBack();
        throw;
    }
    writeBack();
    return thisValue();
}

} // namespace Omrel::VQS
