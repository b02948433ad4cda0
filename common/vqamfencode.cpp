// The AMF3 encoder: a script value to bytes, with inline traits and no object references.
#include "vqamfcodec.h"

#include "omrellib/_utf8.h"
#include "vqs/vqsarray.h"
#include "vqs/vqsdate.h"
#include "vqs/vqslocator.h"
#include "vqs/vqsobject.h"
#include "vqs/vqsstring.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

using namespace Omrel::VQS;

namespace {

// The longest string a U29 header can announce.
constexpr size_t maxStringBytes = 0x0FFFFFFF;

// Inline object, inline traits, dynamic, no sealed members.
constexpr int32_t dynamicTraitsHeader = 0x0B;

const VqsObjectImp* objectOf(const VqsValue& value)
{
    return dynamic_cast<const VqsObjectImp*>(value.getImp());
}

// The names and indices of an Array's first `count` elements in the order its properties are walked:
// by the names' texts (0, 1, 10, 11, 2, ...).
std::vector<std::pair<std::wstring, size_t>> elementsInOrder(size_t count)
{
    std::vector<std::pair<std::wstring, size_t>> elements;
    elements.reserve(count);
    for (size_t index = 0; index < count; ++index)
        elements.emplace_back(std::to_wstring(index), index);
    std::sort(elements.begin(), elements.end());
    return elements;
}

} // namespace

// Appends to out, and limit counts only the bytes added. When AmfEncodeError is thrown, the bytes
// written so far stay in out.
void AmfCodec::encode(const VqsValue& value, Omrel::Containers::Vector<unsigned char>& out, size_t limit)
{
    startEncoding(out, limit);
    encodeValue(value);
    output = nullptr;
}

// Writes the files in the form of an Array of Objects with fileName and xml, straight from their
// texts and without building script values first. The names are therefore put in property-walk
// order by hand.
void AmfCodec::encodeClassFiles(const VqsEnvClassFiles& files, Omrel::Containers::Vector<unsigned char>& out,
                                size_t limit)
{
    startEncoding(out, limit);
    putMarker(amArray);
    // Announces zero counted elements: the files follow as named entries, and the empty name at
    // the end closes the list.
    encodeU29(1);
    for (const auto& [name, index] : elementsInOrder(files.size())) {
        const VqsEnvClassFile& file = *files[static_cast<unsigned>(index)];
        encodeStr(name);
        putMarker(amObject);
        encodeObjectHeader(vqsObjectClass.name());
        encodeStr(L"fileName");
        encodeString(file.fileName);
        encodeStr(L"xml");
        encodeString(file.xml);
        encodeU29(1);
    }
    encodeStr(VqsObjectImp::LENGTH_PROP_NAME);
    encodeNumber(static_cast<double>(files.size()));
    encodeU29(1);
    output = nullptr;
}

// The string table is kept, so later values may refer to text sent earlier and must be read with
// the same table.
void AmfCodec::startEncoding(Omrel::Containers::Vector<unsigned char>& out, size_t limit)
{
    output = &out;
    // outputLimit is a total size: 100 bytes in out and a limit of 50 give 150. A huge limit
    // becomes SIZE_MAX instead of wrapping round to a small one.
    outputLimit = limit > SIZE_MAX - out.size() ? SIZE_MAX : out.size() + limit;
    // An earlier encoding that threw may have left its open containers here.
    path.clear();
}

void AmfCodec::putMarker(AmfMarker marker)
{
    const unsigned char byte = marker;
    put(&byte, 1);
}

// All output passes through here, so out never outgrows outputLimit and the subtraction cannot
// wrap. A piece that does not fit is refused whole.
void AmfCodec::put(const unsigned char* bytes, size_t count)
{
    if (count > outputLimit - output->size())
        throw AmfEncodeError(L"Value too large to send");
    output->insert(output->end(), bytes, bytes + count);
}

void AmfCodec::encodeValue(const VqsValue& value)
{
    unsigned char marker = amNull;
    switch (value.getType()) {
    case vtEmpty:
        put(&marker, 1);
        return;
    case vtBool:
        marker = value.toBool() ? amTrue : amFalse;
        put(&marker, 1);
        return;
    case vtFloat:
        encodeNumber(value.toNumber());
        return;
    case vtObject:
        break;
    }
    const VqsClassRTI* cls = value.getClass();
    if (cls == &vqsStringClass) {
        encodeString(static_cast<const VqsStringImp*>(value.getImp())->text());
        return;
    }
    if (cls == &vqsDateClass) {
        marker = amDate;
        put(&marker, 1);
        encodeDate(value);
        return;
    }
    const VqsComplexValueImp* imp = value.getImp();
    // path holds only the containers now open, so an object used twice side by side is written
    // twice, while one inside itself is refused before the recursion becomes endless.
    if (std::find(path.begin(), path.end(), imp) != path.end())
        throw AmfEncodeError(L"Value contains itself");
    if (path.size() >= static_cast<size_t>(maxAmfNesting))
        throw AmfEncodeError(L"Value nested too deeply to send");
    path.push_back(imp);
    marker = cls == &vqsArrayClass ? amArray : amObject;
    put(&marker, 1);
    if (marker == amArray)
        encodeArray(value);
    else
        encodeObject(value);
    path.pop_back();
}

void AmfCodec::encodeNumber(double x)
{
    // The range first: only a number inside it may be converted to an integer. NaN fails both tests.
    const bool integer = x >= amIntegerMin && x <= amIntegerMax && x == std::trunc(x);
    // So 3.0 goes out as an integer, 3.5 and infinity as doubles.
    putMarker(integer ? amInteger : amDouble);
    if (integer)
        encodeU29(static_cast<int32_t>(x));
    else
        encodeDouble(x);
}

void AmfCodec::encodeString(std::wstring_view text)
{
    putMarker(amString);
    encodeStr(text);
}

// The mask keeps the low 29 bits, so -1 becomes 0x1FFFFFFF and goes out as FF FF FF FF. The
// shortest form is chosen: 300 takes two bytes, 82 2C.
void AmfCodec::encodeU29(int32_t value)
{
    const uint32_t v = static_cast<uint32_t>(value) & 0x1FFFFFFF;
    unsigned char bytes[4];
    size_t count = 0;
    if (v <= 0x7F) {
        bytes[count++] = static_cast<unsigned char>(v);
    } else if (v <= 0x3FFF) {
        bytes[count++] = static_cast<unsigned char>((v >> 7) | 0x80);
        bytes[count++] = static_cast<unsigned char>(v & 0x7F);
    } else if (v <= 0x1FFFFF) {
        bytes[count++] = static_cast<unsigned char>((v >> 14) | 0x80);
        bytes[count++] = static_cast<unsigned char>(((v >> 7) & 0x7F) | 0x80);
        bytes[count++] = static_cast<unsigned char>(v & 0x7F);
    } else {
        // The last byte carries eight bits, so the shifts are 22, 15 and 8, not multiples of
        // seven.
        bytes[count++] = static_cast<unsigned char>((v >> 22) | 0x80);
        bytes[count++] = static_cast<unsigned char>(((v >> 15) & 0x7F) | 0x80);
        bytes[count++] = static_cast<unsigned char>(((v >> 8) & 0x7F) | 0x80);
        bytes[count++] = static_cast<unsigned char>(v & 0xFF);
    }
    put(bytes, count);
}

void AmfCodec::encodeDouble(double value)
{
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
    put(bytes, sizeof bytes);
}

// Writes a reference when the text was sent before, otherwise the text itself, which then takes
// the next index. decodeStrIndex numbers its table the same way; if the two drift apart, later
// references name the wrong text.
void AmfCodec::encodeStr(std::wstring_view text)
{
    // The text ends at its first U+0000; what is left of it is what the peer's table holds.
    const std::wstring_view shown = text.substr(0, text.find(L'\0'));
    if (shown.empty()) {
        encodeU29(1);
        return;
    }
    const auto known = stringIndex.find(shown);
    if (known != stringIndex.end()) {
        encodeU29(static_cast<int32_t>(known->second << 1));
        return;
    }
    const std::string bytes = Omrel::toUtf8(shown);
    // The largest length allowed, shifted and flagged, is 0x1FFFFFFF, the last value that fits 29
    // bits.
    if (bytes.size() > maxStringBytes)
        throw AmfEncodeError(L"Value too large to send");
    // The length counts UTF-8 bytes, not characters: 3 bytes give header 7.
    encodeU29(static_cast<int32_t>(bytes.size() << 1 | 1));
    put(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    // The index alone keeps the table: a copy of each text besides would double what a long one costs.
    stringIndex.emplace(shown, static_cast<uint32_t>(stringIndex.size()));
}

void AmfCodec::encodeDate(const VqsValue& date)
{
    // Header 1 means inline: a date used twice is written twice.
    encodeU29(1);
    encodeDouble(static_cast<const VqsDateImp*>(date.getImp())->getDateNumericMS());
}

void AmfCodec::encodeArray(const VqsValue& array)
{
    // The low bit says inline and the count above it is zero, because the elements go out by name
    // from encodeProperties.
    encodeU29(1);
    encodeProperties(array);
    encodeU29(1);
}

void AmfCodec::encodeObjectHeader(std::wstring_view className)
{
    encodeU29(dynamicTraitsHeader);
    encodeStr(className);
}

void AmfCodec::encodeObject(const VqsValue& object)
{
    encodeObjectHeader(object.getClass()->name());
    encodeProperties(object);
    // The parts come from the locator itself, not from the property walk. They are added under the
    // name decodeObject looks for, before the empty name closes the object.
    if (object.getClass() == &vqsLocatorClass) {
        encodeStr(L"parts");
        encodeValue(VqsArrayImp::createFromVector(static_cast<const VqsLocatorImp*>(object.getImp())->parts()));
    }
    encodeU29(1);
}

void AmfCodec::encodeProperties(const VqsValue& object)
{
    const VqsObjectImp* imp = objectOf(object);
    if (!imp)
        return;
    for (Omrel::Containers::Map<std::wstring, VqsValueStored>::Iterator it(imp->properties()); !it.atEnd; it++) {
        // The empty string ends the list: such a name would make the peer misread all that follows.
        if (it.key().empty() || it.key()[0] == L'\0')
            throw AmfEncodeError(L"A property with an empty name cannot be sent");
        encodeStr(it.key());
        encodeValue(VqsValue(it.data()));
    }
}
