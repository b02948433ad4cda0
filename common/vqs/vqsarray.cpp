/*
 * Implements an indexed list on top of a property map: slot 2 is the property "2", and a separate
 * "length" property says how many slots there are. The script methods work through small slot
 * helpers that end in the object's property calls, and setProperty keeps the length and the index
 * properties in step. Methods that erase slots, or may leave holes at the end, store the length
 * themselves afterwards. During an analysis pass setProperty changes nothing, and several methods
 * return early. toString and join share one walk with an explicit stack, while the class object
 * registers the methods and creates arrays of length 0.
 */
#include "vqs/vqsarray.h"

#include "omrellib/_misc.h"
#include "vqs/vqserror.h"
#include "vqs/vqsfunc.h"
#include "vqs/vqsparserbase.h"
#include "vqs/vqsrecursionguard.h"
#include "vqs/vqsscripttext.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cwchar>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Omrel::VQS {

// The address of this one instance identifies the class: concat compares getClass() with it before
// casting a value to an array.
VqsArrayClass vqsArrayClass;

namespace {

// Operation tags of the recursion guard.
const char joinTag = 0;
// Both tags hold the same value, so only their addresses tell a join from a toString on the same
// array; they must stay two separate objects.
const char toStringTag = 0;

// A null parser counts as a real run. createFromVector relies on this to fill its array even
// during an analysis pass.
bool analysing(const VqsParserBase* parser)
{
    return parser && parser->isAnalyseMode();
}

std::wstring indexName(int index)
{
    return std::to_wstring(index);
}

// The whole name as a base-10 integer in the signed 32-bit range: optional leading blanks, an
// optional sign, digits to the end.
bool readIndex(const std::wstring& name, long& out)
{
    if (name.empty())
        return false;
    const wchar_t* start = name.c_str();
    wchar_t* end = nullptr;
    // wcstol sets errno on overflow but never clears it, so an old ERANGE would otherwise reject a
    // good name.
    errno = 0;
    out = std::wcstol(start, &end, 10);
    // Where long has 32 bits an overflow shows only in errno; where it has 64 bits the range test
    // catches it. Negative numbers pass, so callers check the lower bound themselves.
    return end != start && *end == L'\0' && errno == 0 && out >= INT_MIN && out <= INT_MAX;
}

// The cast is unchecked: pass only a value made by VqsArrayClass::constructorFuncImp or one whose
// class was compared with vqsArrayClass.
VqsArrayImp* arrayOf(const VqsValue& value)
{
    return static_cast<VqsArrayImp*>(value.getImp());
}

} // namespace

VqsClassRTI* VqsArrayImp::getClass() const
{
    return &vqsArrayClass;
}

int VqsArrayImp::length() const
{
    return doubleToInt32(readProp(LENGTH_PROP_NAME).toNumber());
}

int VqsArrayImp::walkLength() const
{
    return VqsScriptTextScope::current() ? elementCountBelow(length()) : length();
}

bool VqsArrayImp::present(int index) const
{
    return hasProperty(indexName(index));
}

VqsValue VqsArrayImp::read(VqsParserBase* parser, int index) const
{
    return getProperty(parser, indexName(index));
}

// Goes through setProperty, so writing at or past the end also grows the length, and during an
// analysis pass nothing is stored.
void VqsArrayImp::write(VqsParserBase* parser, int index, const VqsValue& value)
{
    setProperty(parser, indexName(index), value);
}

void VqsArrayImp::erase(VqsParserBase* parser, int index)
{
    deleteProperty(parser, indexName(index));
}

void VqsArrayImp::move(VqsParserBase* parser, int from, int to)
{
    if (present(from))
        write(parser, to, read(parser, from));
    else
        erase(parser, to);
}

void VqsArrayImp::exchange(VqsParserBase* parser, int lower, int upper)
{
    const bool lowerPresent = present(lower);
    const bool upperPresent = present(upper);
    if (lowerPresent && upperPresent) {
        // The lower value is saved first because the next write replaces it.
        const VqsValue lowerValue = read(parser, lower);
        write(parser, lower, read(parser, upper));
        write(parser, upper, lowerValue);
    } else if (lowerPresent) {
        // With one slot filled, the value crosses over and its old slot is erased, so the hole
        // changes place too. Two holes need no work.
        write(parser, upper, read(parser, lower));
        erase(parser, lower);
    } else if (upperPresent) {
        write(parser, lower, read(parser, upper));
        erase(parser, upper);
    }
}

void VqsArrayImp::setProperty(VqsParserBase* parser, const std::wstring& name, const VqsValue& value)
{
    if (analysing(parser))
        return;
    if (name == LENGTH_PROP_NAME) {
        const int newLength = value.toInt32();
        // The comparison rejects fractions, numbers outside 32 bits and NaN, which is unequal to
        // everything: 2.5 truncates to 2, and 2 != 2.5 throws.
        if (static_cast<double>(newLength) != value.toNumber() || newLength < 0)
            throwVqsRangeError(L"Invalid length");
        // Only canonical index names: "02", "+3" or " 3" are ordinary properties here.
        std::vector<std::wstring> doomed;
        // The names are collected first and removed afterwards, since removing entries during the
        // walk would change the map under its iterator. Turning the number back into text keeps
        // any name that is not a plain decimal index.
        for (Containers::Map<std::wstring, VqsValueStored>::Iterator it(m_Props); !it.atEnd; it++) {
            const int index = str2int(it.key());
            if (index >= newLength && intToString(index, 10) == it.key())
                doomed.push_back(it.key());
        }
        for (const std::wstring& key : doomed)
            removeProp(key);
        // Stored directly, because setProperty would come straight back into this branch.
        storeProp(LENGTH_PROP_NAME, VqsValue(newLength));
        return;
    }
    // The value goes in before the length is looked at. Writing slot 4 of an array of length 2
    // stores "4" and then sets the length to 5, leaving slots 2 and 3 as holes.
    storeProp(name, value);
    long index = 0;
    // Index 2147483647 would need a length outside the 32-bit range: stored without growing it.
    if (readIndex(name, index) && index >= length() && index < INT_MAX)
        storeProp(LENGTH_PROP_NAME, VqsValue(static_cast<int>(index) + 1));
}

// Holes are dropped, so a position in the result is not a slot number: with elements at 0, 2 and
// 10 and a count of 5, the result has two values, from slots 0 and 2.
VqsValueVector VqsArrayImp::presentElements(const VqsObjectImp& object, int count)
{
    std::vector<std::pair<int, VqsValue>> found;
    for (Containers::Map<std::wstring, VqsValueStored>::Iterator it(object.properties()); !it.atEnd; it++) {
        long index = 0;
        // Only canonical index names: "02" or "+3" are ordinary properties.
        if (readIndex(it.key(), index) && index >= 0 && index < count &&
            indexName(static_cast<int>(index)) == it.key())
            found.emplace_back(static_cast<int>(index), VqsValue(it.data()));
    }
    // The keys are texts, and as text "10" sorts before "2"; the order has to come from the
    // numbers.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    VqsValueVector elements;
    for (const auto& element : found)
        elements.push_back(element.second);
    return elements;
}

VqsValue VqsArrayImp::createFromVector(const VqsValueVector& values)
{
    VqsValue array = VqsArrayClass::constructorFuncImp();
    // Each write lands exactly at the current length and grows it by one, so the array ends with
    // as many slots as there are values, null values included.
    for (size_t i = 0; i < values.size(); ++i)
        array.setProperty(nullptr, indexName(static_cast<int>(i)), values[i]);
    return array;
}

std::wstring VqsArrayImp::joined(VqsParserBase* parser, const std::wstring& separator, bool ownText) const
{
    // An array nested in an element gives its toString text, built here with an explicit stack: a
    // script can nest arrays far deeper than the thread's stack would allow recursion.
    struct Level {
        // Keeps the nested array's value for as long as its level is open, since the pointer below
        // refers into it. It is empty for the outermost level, which is this array.
        VqsValue held;
        const VqsArrayImp* array;
        int length;
        int next;
    };
    std::vector<Level> open{{VqsValue(), this, walkLength(), 0}};
    // Holds only the arrays being converted at the moment. An array leaves it when its level
    // closes, so the same array may appear twice side by side; only meeting it inside itself is an
    // error.
    std::unordered_set<const VqsArrayImp*> converting;
    if (ownText)
        converting.insert(this);
    std::wstring text;
    while (!open.empty()) {
        vqsScriptTextStep(text);
        Level& level = open.back();
        if (level.next == level.length) {
            // The level is finished: the array leaves the set before its entry is popped, because
            // level refers to that entry.
            converting.erase(level.array);
            open.pop_back();
            continue;
        }
        const int k = level.next++;
        // The caller's separator applies to the outermost level only, as nested arrays give their
        // toString text. Joining [1,[2,3],4] with "-" gives "1-2,3-4".
        if (k > 0)
            text += open.size() == 1 ? separator : L",";
        VqsValue element = level.array->read(parser, k);
        const auto* nested = element.isObject() ? dynamic_cast<const VqsArrayImp*>(element.getImp()) : nullptr;
        if (!nested) {
            text += element.toString(parser);
            continue;
        }
        // An array that contains itself would never end.
        if (!converting.insert(nested).second)
            throwVqsError(L"Stack overflow");
        // This may reallocate the stack, so the reference level must not be used after it. The
        // nested pointer outlives the move because the new level now holds the value.
        open.push_back({std::move(element), nested, nested->walkLength(), 0});
    }
    return text;
}

std::wstring VqsArrayImp::toString(VqsParserBase* parser) const
{
    if (analysing(parser))
        return L"";
    // The set in joined sees only arrays reached directly through arrays. A way back through
    // another object's toString starts a new walk with an empty set, so this marker spans the
    // whole conversion.
    RecursionMarkerCreator guard(this, &toStringTag, parser);
    return joined(parser, L",", true);
}

std::wstring VqsArrayImp::toPrintableString(int depth) const
{
    // Each nesting level uses up one of depth: at depth 1 a nested array prints as "[...]", at
    // depth 2 its elements are written out. This also ends the printing of an array that contains
    // itself.
    if (depth < 1)
        return L"[...]";
    const int len = walkLength();
    std::wstring text = L"[";
    for (int k = 0; k < len; ++k) {
        if (k > 0)
            text += L",";
        text += read(nullptr, k).toPrintableString(depth - 1);
        vqsScriptTextStep(text);
    }
    return text + L"]";
}

VqsValue VqsArrayImp::Array(VqsParserBase* parser, const VqsValueVector& args)
{
    // A single whole number is a length: 5 gives five holes, and -1 reaches setProperty, which
    // throws. A single 2.5 does not survive truncation and becomes element 0 instead.
    if (args.size() == 1 && args[0].isNumericType() && args[0].toInt32() == args[0].toNumber())
        setProperty(parser, LENGTH_PROP_NAME, args[0]);
    else
        for (size_t i = 0; i < args.size(); ++i)
            write(parser, static_cast<int>(i), args[i]);
    return thisValue();
}

VqsValue VqsArrayImp::join(VqsParserBase* parser, const VqsValue& separator)
{
    if (analysing(parser))
        return VqsValue(L"");
    RecursionMarkerCreator guard(this, &joinTag, parser);
    return VqsValue(joined(parser, separator.isEmpty() ? L"," : separator.toString(parser), false));
}

VqsValue VqsArrayImp::pop(VqsParserBase* parser)
{
    const int len = length();
    if (len < 1)
        return VqsValue();
    const VqsValue last = read(parser, len - 1);
    erase(parser, len - 1);
    // The last slot is already erased, so the length can be stored directly, without the search
    // for properties to delete that setProperty would make.
    storeProp(LENGTH_PROP_NAME, VqsValue(len - 1));
    return last;
}

VqsValue VqsArrayImp::push(VqsParserBase* parser, const VqsValueVector& items)
{
    const int len = length();
    for (size_t i = 0; i < items.size(); ++i)
        write(parser, len + static_cast<int>(i), items[i]);
    // Computed from the counts instead of read back, so an analysis pass, where the writes store
    // nothing, gets the same answer.
    return VqsValue(len + static_cast<int>(items.size()));
}

VqsValue VqsArrayImp::reverse(VqsParserBase* parser)
{
    if (!analysing(parser)) {
        const int len = length();
        // With length 5 the pairs are 0 and 4, then 1 and 3; the middle slot 2 stays.
        for (int lower = 0; lower < len / 2; ++lower)
            exchange(parser, lower, len - 1 - lower);
    }
    return thisValue();
}

VqsValue VqsArrayImp::shift(VqsParserBase* parser)
{
    const int len = length();
    if (len < 1)
        return VqsValue();
    const VqsValue firstValue = read(parser, 0);
    // No presence test: a hole moves down as an element holding null.
    for (int k = 1; k < len; ++k)
        write(parser, k - 1, read(parser, k));
    erase(parser, len - 1);
    storeProp(LENGTH_PROP_NAME, VqsValue(len - 1));
    return firstValue;
}

VqsValue VqsArrayImp::unshift(VqsParserBase* parser, const VqsValueVector& items)
{
    const int len = length();
    const int n = static_cast<int>(items.size());
    // Runs from the top down so that no slot is overwritten before it has moved. With length 3 and
    // two items, slot 2 goes to 4, 1 to 3 and 0 to 2, which frees 0 and 1.
    for (int k = len; k >= 1; --k)
        move(parser, k - 1, k + n - 1);
    for (int i = 0; i < n; ++i)
        write(parser, i, items[i]);
    // Trailing holes moved up do not grow the length by themselves.
    if (n > 0)
        setProperty(parser, LENGTH_PROP_NAME, VqsValue(len + n));
    return VqsValue(len + n);
}

VqsValue VqsArrayImp::slice(VqsParserBase* parser, const VqsValue& startArg, const VqsValue& endArg)
{
    VqsValue result = VqsArrayClass::constructorFuncImp();
    if (analysing(parser))
        return result;
    const int len = length();
    // Both ends are clamped to 0 and the length after negative values have been counted from the
    // end. With length 5, a start of -2 becomes 3, and an end that is not a number becomes 5, so
    // slots 3 and 4 are copied to 0 and 1.
    int s = startArg.toInt32();
    s = s < 0 ? std::max(len + s, 0) : std::min(s, len);
    int e = std::isnan(endArg.toNumber()) ? len : endArg.toInt32();
    e = e < 0 ? std::max(len + e, 0) : std::min(e, len);
    VqsArrayImp* target = arrayOf(result);
    for (int k = s; k < e; ++k)
        if (present(k))
            target->write(parser, k - s, read(parser, k));
    // Holes are not written, so a range ending in holes would otherwise come out too short. A
    // range with its end at or before its start leaves the result empty.
    if (e > s)
        target->setProperty(parser, LENGTH_PROP_NAME, VqsValue(e - s));
    return result;
}

VqsValue VqsArrayImp::splice(VqsParserBase* parser, const VqsValueVector& args)
{
    if (analysing(parser))
        return VqsValue(L"");
    VqsValue removed = VqsArrayClass::constructorFuncImp();
    VqsArrayImp* removedArray = arrayOf(removed);
    const int len = length();
    const int n = static_cast<int>(args.size());
    // Without arguments the start is the length, and without a second argument nothing is deleted.
    // The count never reaches past the end: at start 3 of length 5, a request for 9 deletes 2.
    int start = n >= 1 ? args[0].toInt32() : len;
    start = start < 0 ? std::max(len + start, 0) : std::min(start, len);
    const int requested = n >= 2 ? args[1].toInt32() : 0;
    const int deleteCount = requested < 0 ? 0 : std::min(requested, len - start);
    const int itemCount = n >= 3 ? n - 2 : 0;

    // The deleted elements must be copied out before the moves below overwrite them.
    for (int k = 0; k < deleteCount; ++k)
        if (present(start + k))
            removedArray->write(parser, k, read(parser, start + k));
    if (deleteCount > 0)
        removedArray->setProperty(parser, LENGTH_PROP_NAME, VqsValue(deleteCount));

    if (itemCount < deleteCount) {
        // The tail moves down, lowest slot first, so each source is read before it is overwritten.
        // Deleting 2 at start 1 of length 5 and inserting 1 moves slot 3 to 2 and 4 to 3; the loop
        // below then erases slot 4, and the length becomes 4.
        for (int k = start; k < len - deleteCount; ++k)
            move(parser, k + deleteCount, k + itemCount);
        for (int k = len; k > len - deleteCount + itemCount; --k)
            erase(parser, k - 1);
    } else if (itemCount > deleteCount) {
        // The tail moves up, so the highest slot goes first. Deleting 1 at start 1 of length 5 and
        // inserting 2 moves slot 4 to 5, 3 to 4 and 2 to 3.
        for (int k = len - deleteCount; k > start; --k)
            move(parser, k + deleteCount - 1, k + itemCount - 1);
    }
    for (int i = 0; i < itemCount; ++i)
        write(parser, start + i, args[i + 2]);
    storeProp(LENGTH_PROP_NAME, VqsValue(len - deleteCount + itemCount));
    return removed;
}

VqsValue VqsArrayImp::concat(VqsParserBase* parser, const VqsValueVector& args)
{
    VqsValue result = VqsArrayClass::constructorFuncImp();
    if (analysing(parser))
        return result;
    VqsArrayImp* target = arrayOf(result);
    const int len = length();
    for (int k = 0; k < len; ++k)
        if (present(k))
            target->write(parser, k, read(parser, k));
    // Counts slots, not elements: it starts at the full length and also advances over holes, so
    // every source keeps its spacing.
    int next = len;
    for (const VqsValue& arg : args) {
        if (arg.isObject() && arg.getClass() == &vqsArrayClass) {
            const VqsArrayImp* source = arrayOf(arg);
            const int sourceLength = source->length();
            for (int j = 0; j < sourceLength; ++j, ++next)
                if (source->present(j))
                    target->write(parser, next, source->read(parser, j));
        } else {
            // A number 5 is therefore appended as the text "5". Array arguments above keep their
            // element values and are opened one level only.
            target->write(parser, next++, VqsValue(arg.toString(parser)));
        }
    }
    if (next > 0)
        target->setProperty(parser, LENGTH_PROP_NAME, VqsValue(next));
    return result;
}

// --- the Array class ---

VqsArrayClass::VqsArrayClass()
{
    // The inherited constructor method "Object" is replaced by "Array". In each registration the
    // number is the handler's argument count, and -1 goes with handlers that take the whole
    // argument vector, so it has to match the signature.
    setName(L"Array", L"object");
    description = L"Array is an indexed list of objects.";
    unregisterMethod(L"Object");
    registerImpMethod(L"Array", &VqsArrayImp::Array, -1, L"Construct a new Array.",
                      L"new Array([item0[,item1[,...]]])<br>new Array(len)");
    registerImpMethod(L"concat", &VqsArrayImp::concat, -1,
                      L"Returns a new array with the elements of this array followed by those of each argument; an "
                      L"argument that is no array is appended as its text.",
                      L"concat([item1[,item2[,...]]])");
    registerImpMethod(L"join", &VqsArrayImp::join, 1,
                      L"Returns the elements as text joined by the separator, a single comma when none is given.",
                      L"join(separator)");
    registerImpMethod(L"pop", &VqsArrayImp::pop, 0, L"Removes the last element and returns it.", L"");
    registerImpMethod(L"push", &VqsArrayImp::push, -1,
                      L"Appends the arguments in order and returns the new length.", L"push([item1[,item2[,...]]])");
    registerImpMethod(L"reverse", &VqsArrayImp::reverse, 0,
                      L"Reverses the order of the elements in place and returns the array itself.", L"");
    registerImpMethod(L"shift", &VqsArrayImp::shift, 0, L"Removes the first element and returns it.", L"");
    registerImpMethod(L"slice", &VqsArrayImp::slice, 2,
                      L"Returns a new array of the elements from start up to, not including, end (to the end when "
                      L"end is missing); negative positions count from the length.",
                      L"slice(start,end)");
    registerImpMethod(L"splice", &VqsArrayImp::splice, -1,
                      L"Replaces deleteCount elements from start by the items (a negative start counts from the "
                      L"length) and returns the deleted elements.",
                      L"splice(start,deleteCount[,item1[,item2[,...]]])");
    registerImpMethod(L"sort", &VqsArrayImp::sort, 1,
                      L"Sorts the elements in place; the sort is not stable. The compare function gets two elements "
                      L"and returns a negative value when the first sorts first, zero when they are equal and a "
                      L"positive value otherwise; without it the elements are ordered by their text.",
                      L"sort(comparefn)");
    registerImpMethod(L"unshift", &VqsArrayImp::unshift, -1,
                      L"Inserts the arguments at the start, keeping their order, and returns the new length.",
                      L"unshift([item1[,item2[,...]]])");
    constructorFunc = constructorFuncImp;
}

VqsValue VqsArrayClass::constructorFuncImp()
{
    auto* imp = new VqsArrayImp;
    // length() reads this property, so it must exist before any script or method sees the array.
    imp->storeProp(VqsObjectImp::LENGTH_PROP_NAME, VqsValue(0));
    return VqsValue::newComplex(imp);
}

} // namespace Omrel::VQS
