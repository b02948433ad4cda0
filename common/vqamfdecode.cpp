// The AMF3 decoder: the subset the agent sends, with the Flex wrappers flattened and locators rebuilt.
#include "vqamfcodec.h"

#include "omrellib/_debug.h"
#include "omrellib/_utf8.h"
#include "vqs/vqsarray.h"
#include "vqs/vqsdate.h"
#include "vqs/vqslocator.h"

#include <bit>
#include <string_view>

// Turns the bytes of one AMF3 value into a script value by recursive descent. _decode reads a
// marker and passes the cursor to the reader for that type; arrays and objects call _decode again
// for their contents. Strings, objects and traits enter tables in the order the sender numbered
// them, so the moment a reader appends its result decides whether later references resolve.
// Nesting and the work repeated through references are limited, and a malformed payload is thrown
// up to decode.
DBG_UNIT_REGISTER()

using namespace Omrel::VQS;

namespace {

// Why a payload cannot be read; the decoder's cursor tells where.
struct AmfMalformed {
    const wchar_t* reason;
};

// Externalizable classes whose body is a single nested value; decodeObject returns that inner
// array or object in place of the wrapper.
const std::wstring arrayCollectionClass = L"flex.messaging.io.ArrayCollection";
const std::wstring arrayListClass = L"flex.messaging.io.ArrayList";
const std::wstring objectProxyClass = L"flex.messaging.io.ObjectProxy";
const std::wstring locatorClassName = L"Locator";
const std::wstring locatorPartClassName = L"LocatorPart";

// Empty text never enters the string table, so it has no index; no real index can reach SIZE_MAX.
constexpr size_t emptyString = SIZE_MAX;

// What a reference may multiply, in the units of maxAmfExpansion: a character copied into a name,
// and a property visited by a walk over an object, which takes about as long as copying this many
// bytes.
constexpr size_t textCost = sizeof(wchar_t);
constexpr size_t walkCost = 64;

// One level of array or object nesting while it is read.
class NestingLevel {
public:
    // A depth of maxAmfNesting is still allowed. When this throws, the destructor does not run,
    // and depth stays raised until decode sets it to zero again.
    explicit NestingLevel(int& depth) : depth(depth)
    {
        if (++depth > maxAmfNesting)
            throw AmfMalformed{L"arrays and objects nest too deeply"};
    }
    ~NestingLevel() { --depth; }
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;

private:
    int& depth;
};

int propertyCount(const VqsValue& object)
{
    return static_cast<const VqsObjectImp*>(object.getImp())->propertyCount();
}

} // namespace

// Reads one value and leaves the bytes after it unread. The tables are not cleared here, so a
// later call on the same codec numbers its entries after those already there.
bool AmfCodec::decode(const unsigned char* bytes, size_t size, VqsValue& value)
{
    begin = bytes;
    end = bytes + size;
    depth = 0;
    expansion = 0;
    // The readers advance it by reference, so after a throw it still shows where reading stopped.
    const unsigned char* cursor = bytes;
    std::wstring reason;
    try {
        value = _decode(cursor);
        return true;
    } catch (const AmfMalformed& malformed) {
        reason = malformed.reason;
    } catch (const Omrel::Exceptions::ExceptionBase& refused) {
        // A value the script classes refuse, such as an array length that is no count.
        reason = refused.message;
    }
    DBG_TRACE(L"AMF: malformed payload at byte %d: %s", static_cast<int>(cursor - begin), reason.c_str());
    // A throw skips the assignment from _decode, so without this the caller's old value would
    // remain.
    value = VqsValue();
    return false;
}

unsigned char AmfCodec::readByte(const unsigned char*& cursor)
{
    const unsigned char byte = peekByte(cursor);
    ++cursor;
    return byte;
}

unsigned char AmfCodec::peekByte(const unsigned char* cursor) const
{
    if (cursor >= end)
        throw AmfMalformed{L"the payload ends inside a value"};
    return *cursor;
}

// Compares with the bytes left, since adding a large count to the cursor could overflow. Elements
// and names take at least one byte each, so counts are capped too.
void AmfCodec::requireBytes(const unsigned char* cursor, size_t count) const
{
    if (count > static_cast<size_t>(end - cursor))
        throw AmfMalformed{L"a length or count runs past the payload"};
}

// The sum runs over the whole payload, so many small repeats are stopped as well as one large one.
void AmfCodec::charge(size_t units)
{
    expansion += units;
    if (expansion > maxAmfExpansion)
        throw AmfMalformed{L"references multiply the payload beyond its limit"};
}

std::wstring AmfCodec::indent() const
{
    return std::wstring(static_cast<size_t>(depth), L' ');
}

VqsValue AmfCodec::_decode(const unsigned char*& cursor)
{
    switch (readByte(cursor)) {
    case amUndefined:
    case amNull:
        return VqsValue();
    case amFalse:
        return VqsValue(false);
    case amTrue:
        return VqsValue(true);
    case amInteger:
        return VqsValue(static_cast<double>(decodeU29(cursor)));
    case amDouble:
        return VqsValue(decodeDouble(cursor));
    case amString:
        return decodeStrValue(cursor);
    case amDate:
        return decodeDate(cursor);
    case amArray:
        return decodeArray(cursor, false);
    case amObject:
        return decodeObject(cursor, false);
    default:
        // XML, byte arrays and later types: only the marker is read.
        return VqsValue(0);
    }
}

// The first three bytes give seven bits each while the high bit is set, and a fourth gives all
// eight, 29 in total. So 82 2C reads as 2 * 128 + 44 = 300, and FF FF FF FF as 0x1FFFFFFF, which
// the sign step turns into -1.
int32_t AmfCodec::decodeU29(const unsigned char*& cursor)
{
    int32_t value = 0;
    for (int i = 0; i < 3; ++i) {
        const unsigned char byte = readByte(cursor);
        if (!(byte & 0x80))
            return value << 7 | byte;
        value = value << 7 | (byte & 0x7F);
    }
    value = value << 8 | readByte(cursor);
    // Bit 28 is the sign of a 29-bit integer.
    return value & 0x10000000 ? value - 0x20000000 : value;
}

// Headers above 0x0FFFFFFF have bit 28 set and come back negative; the unsigned cast would make
// them huge.
uint32_t AmfCodec::decodeHeader(const unsigned char*& cursor)
{
    const int32_t value = decodeU29(cursor);
    if (value < 0)
        throw AmfMalformed{L"a length, count or reference reads negative"};
    return static_cast<uint32_t>(value);
}

double AmfCodec::decodeDouble(const unsigned char*& cursor)
{
    requireBytes(cursor, 8);
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits = bits << 8 | *cursor++;
    return std::bit_cast<double>(bits);
}

// The low bit tells inline text from a reference: header 7 announces 3 bytes of text, header 4
// names entry 2.
size_t AmfCodec::decodeStrIndex(const unsigned char*& cursor)
{
    const uint32_t header = decodeHeader(cursor);
    if (!(header & 1)) {
        if (header >> 1 >= strings.size())
            throw AmfMalformed{L"a string reference lies outside the table"};
        return header >> 1;
    }
    const size_t length = header >> 1;
    if (length == 0)
        return emptyString;
    requireBytes(cursor, length);
    strings.push_back(Omrel::fromUtf8(std::string_view(reinterpret_cast<const char*>(cursor), length)));
    cursor += length;
    return strings.size() - 1;
}

std::wstring AmfCodec::decodeStr(const unsigned char*& cursor)
{
    // The table size before the read tells a reference from new text. New text was paid for by its
    // own bytes; a copy made through a reference was not.
    const size_t known = strings.size();
    const size_t index = decodeStrIndex(cursor);
    if (index == emptyString)
        return std::wstring();
    if (index < known)
        charge(textCost * strings[index].size());
    return strings[index];
}

// Builds one script string per table entry and returns it for each repeat, so references are not
// charged here as in decodeStr.
VqsValue AmfCodec::decodeStrValue(const unsigned char*& cursor)
{
    const size_t index = decodeStrIndex(cursor);
    if (index == emptyString)
        return VqsValue(L"");
    // Names read by decodeStr grow strings alone, so this list can lag several entries behind;
    // empty slots are filled on first use.
    if (stringValues.size() <= index)
        stringValues.resize(strings.size());
    if (stringValues[index].isEmpty())
        stringValues[index] = VqsValue(strings[index]);
    return stringValues[index];
}

VqsValue AmfCodec::objectReference(uint32_t index, bool wrapper)
{
    if (index >= objects.size())
        throw AmfMalformed{L"an object reference lies outside the table"};
    const VqsValue value = objects[index];
    // The sender numbers a wrapper separately from its content. The content has its entry already,
    // so one more is added for the wrapper.
    if (wrapper) {
        objects.push_back(value);
        DBG_TRACE(L"%sAMF: (Wrapper class) objects.append(), size=%d", indent().c_str(),
                  static_cast<int>(objects.size()));
    }
    return value;
}

void AmfCodec::appendObject(const VqsValue& value, bool wrapper, const std::wstring& className)
{
    // Must run before the members are read: they may refer back to this object, and nested objects
    // take the numbers after it. A wrapper's two entries hold the same value.
    objects.push_back(value);
    if (wrapper) {
        objects.push_back(value);
        DBG_TRACE(L"%sAMF: (Wrapper class) objects.append(className=%s), size=%d", indent().c_str(),
                  className.c_str(), static_cast<int>(objects.size()));
    } else {
        DBG_TRACE(L"%sAMF: objects.append(className=%s), size=%d", indent().c_str(), className.c_str(),
                  static_cast<int>(objects.size()));
    }
}

VqsValue AmfCodec::decodeDate(const unsigned char*& cursor)
{
    const uint32_t header = decodeHeader(cursor);
    if (!(header & 1))
        return objectReference(header >> 1, false);
    Omrel::DateTime::GDateTime utc;
    if (!dateFromTimeValue(decodeDouble(cursor), utc))
        throw AmfMalformed{L"a date lies beyond the calendar"};
    const VqsValue date = VqsDateClass::constructorFuncImp();
    static_cast<VqsDateImp*>(date.getImp())->dateTime = utc;
    // Dates share the table with arrays and objects; without this entry, later references would be
    // off by one.
    objects.push_back(date);
    return date;
}

VqsValue AmfCodec::decodeArray(const unsigned char*& cursor, bool wrapper)
{
    const uint32_t header = decodeHeader(cursor);
    if (!(header & 1)) {
        DBG_TRACE(L"%sAMF: decoding array-ref %d", indent().c_str(), static_cast<int>(header >> 1));
        return objectReference(header >> 1, wrapper);
    }
    const NestingLevel level(depth);
    const VqsValue array = VqsArrayClass::constructorFuncImp();
    // Registered while still empty, so an element may refer to the array that holds it.
    objects.push_back(array);
    if (wrapper) {
        objects.push_back(array);
        DBG_TRACE(L"%sAMF: (Wrapper class) objects.append(Array), size=%d", indent().c_str(),
                  static_cast<int>(objects.size()));
    }
    bool lengthSet = false;
    // A byte of 1 is the header of an inline empty string, which ends the named entries; the
    // counted elements follow.
    while (peekByte(cursor) != 1) {
        const std::wstring key = decodeStr(cursor);
        const VqsValue value = _decode(cursor);
        // A new length walks every property of the array: once is paid for by the array's own bytes.
        if (key == VqsObjectImp::LENGTH_PROP_NAME) {
            if (lengthSet)
                charge(walkCost * static_cast<size_t>(propertyCount(array)));
            lengthSet = true;
        }
        array.setProperty(nullptr, key, value);
    }
    ++cursor;
    const uint32_t count = header >> 1;
    requireBytes(cursor, count);
    for (uint32_t i = 0; i < count; ++i)
        array.setProperty(nullptr, std::to_wstring(i), _decode(cursor));
    return array;
}

// Bit 1 marks inline traits, bit 2 externalizable, bit 3 dynamic, and the bits above count the
// members. Header 0x0B is a dynamic class with no members; header 5 refers to entry 1.
const AmfCodec::ObjectTraits& AmfCodec::decodeTraits(const unsigned char*& cursor, uint32_t header)
{
    if (!(header & 2)) {
        if (header >> 2 >= traits.size())
            throw AmfMalformed{L"a traits reference lies outside the table"};
        return *traits[header >> 2];
    }
    auto record = std::make_unique<ObjectTraits>();
    record->externalizable = header & 4;
    record->dynamic = header & 8;
    record->className = decodeStr(cursor);
    const uint32_t count = header >> 4;
    requireBytes(cursor, count);
    for (uint32_t i = 0; i < count; ++i)
        record->members.push_back(decodeStr(cursor));
    // The table holds pointers, so the returned reference stays valid when nested objects add
    // traits and the vector moves its contents.
    traits.push_back(std::move(record));
    return *traits.back();
}

// For a collection or proxy, nothing is appended here: the inner value is read with wrapper set,
// and its reader appends the entries for both.
VqsValue AmfCodec::decodeObject(const unsigned char*& cursor, bool wrapper)
{
    const uint32_t header = decodeHeader(cursor);
    if (!(header & 1)) {
        DBG_TRACE(L"%sAMF: decoding object-ref %d", indent().c_str(), static_cast<int>(header >> 1));
        return objectReference(header >> 1, wrapper);
    }
    const NestingLevel level(depth);
    const ObjectTraits& objectTraits = decodeTraits(cursor, header);
    const std::wstring& className = objectTraits.className;
    if (objectTraits.externalizable) {
        DBG_TRACE(L"%sAMF: decoding traits-ext %s", indent().c_str(), className.c_str());
        if (className == arrayCollectionClass || className == arrayListClass) {
            if (readByte(cursor) != amArray)
                throw AmfMalformed{L"a collection wrapper holds no array"};
            return decodeArray(cursor, true);
        }
        if (className == objectProxyClass) {
            if (readByte(cursor) != amObject)
                throw AmfMalformed{L"a proxy wrapper holds no object"};
            return decodeObject(cursor, true);
        }
    }
    const VqsValue object = className == locatorPartClassName ? VqsLocatorPartClass::constructorFuncImp()
                                                              : VqsObjectClass::constructorFuncImp();
    appendObject(object, wrapper, className);
    if (objectTraits.members.size() > 0)
        DBG_TRACE(L"%sAMF: decoding %d trait properties", indent().c_str(),
                  static_cast<int>(objectTraits.members.size()));
    for (const std::wstring& member : objectTraits.members) {
        DBG_TRACE(L"%sAMF: trait object property %s", indent().c_str(), member.c_str());
        // A short traits reference can bring back many long names, so each object pays for the
        // names it sets.
        charge(textCost * member.size());
        object.setProperty(nullptr, member, _decode(cursor));
    }
    if (objectTraits.dynamic) {
        while (peekByte(cursor) != 1) {
            const std::wstring name = decodeStr(cursor);
            object.setProperty(nullptr, name, _decode(cursor));
        }
        ++cursor;
    }
    if (className != locatorClassName)
        return object;
    const VqsValue parts = object.getProperty(nullptr, L"parts");
    if (parts.getClass() != &vqsArrayClass)
        throw AmfMalformed{L"a Locator without its parts array"};
    // Rebuilding walks the parts: again for every further Locator that names the same array.
    if (!walkedParts.insert(parts.getImp()).second)
        charge(walkCost * static_cast<size_t>(propertyCount(parts)));
    const VqsValue locator = VqsLocatorClass::constructorFuncImp();
    static_cast<VqsLocatorImp*>(locator.getImp())->setAllParts(parts);
    return locator;
}
