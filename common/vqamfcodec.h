#pragma once
// One script value as AMF3 bytes and back: the payload of every agent message (vqmessage.h).
//
// Bytes, all multi-byte numbers big-endian:
//   value   marker byte, then its body (AmfMarker below)
//   U29     1 to 4 bytes: in the first three the high bit says another byte follows and the low 7
//           bits are data, most significant first; a fourth byte gives all 8 bits. Integers are
//           29-bit two's complement; a length, count or reference that reads negative is malformed.
//   double  8 bytes IEEE 754
//   string  U29 h: h & 1 == 0 is reference h >> 1 into the string table; h == 1 is the empty string
//           (never a table entry; it also ends the key/value lists); otherwise h >> 1 UTF-8 bytes
//           follow and become the next table entry
//   date    U29 h: bit 0 clear is an object reference; else a double of milliseconds since 1970
//   array   U29 h: bit 0 clear is an object reference; else key/value pairs up to the empty string,
//           then h >> 1 dense elements
//   object  U29 h: bit 0 clear is an object reference; bits 0-1 = 01 a traits reference h >> 2;
//           bits 0-1 = 11 inline traits: bit 2 externalizable, bit 3 dynamic, h >> 4 sealed member
//           names after the class name; then the sealed values, then (dynamic) key/value pairs up to
//           the empty string. The Flex collection and proxy wrappers are externalizable and hold one
//           array or object, which takes their place and both their reference slots.
//
// What the encoder writes: null, booleans, integers and doubles, strings (repeated ones as
// references), dates, arrays in associative form and objects with inline dynamic traits named by
// their script class; never an object or traits reference. So a value that contains itself is
// refused, not sent, and the output is bounded (shared parts could otherwise expand without end).
//
// Limits: nesting of arrays and objects up to maxAmfNesting both ways; encoded output up to the
// limit the caller gives (a frame's payload). The decoder never reads past the bytes it is given,
// checks every length, count and reference before it allocates or indexes anything, and refuses a
// malformed payload as a whole. References cost the peer a byte or two but may name big things: a
// string value named again is the same String, and what else a reference can multiply (names
// copied into property maps, walks over the properties of a locator's parts named again, or of an
// array whose length is set again) is capped at maxAmfExpansion for one payload.

#include "omrellib/_exception.h"
#include "omrellib/_vector.h"
#include "vqs/vqsenvclassfile.h"
#include "vqs/vqsvalue.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Omrel::VQS {
class VqsComplexValueImp;
}

enum AmfMarker : unsigned char {
    amUndefined = 0, // decoded as null, never written
    amNull = 1,
    amFalse = 2,
    amTrue = 3,
    amInteger = 4,   // whole numbers from amIntegerMin to amIntegerMax
    amDouble = 5,    // every other number
    amString = 6,
    amXmlDoc = 7,    // unsupported: the number 0, nothing after the marker read
    amDate = 8,
    amArray = 9,
    amObject = 10,
    // 11 and above (XML, byte array and later types): unsupported, as amXmlDoc
};

constexpr int32_t amIntegerMin = -268435456;
constexpr int32_t amIntegerMax = 268435455;

// Far above the nesting an agent sends (5 levels unless a script asks for more), and low enough
// for the recursion to fit the main thread's stack in a sanitizer build.
constexpr int maxAmfNesting = 1000;

// Bytes of text copied, or about as much work, that references may add to one payload.
constexpr size_t maxAmfExpansion = 64u * 1024u * 1024u;

// A value the encoder refuses: it contains itself, nests too deeply or encodes too large.
class AmfEncodeError : public Omrel::Exceptions::ExceptionBase {
public:
    using ExceptionBase::ExceptionBase;
};

class AmfCodec {
public:
    struct ObjectTraits {
        std::wstring className;
        Omrel::Containers::Vector<std::wstring> members;
        bool dynamic = false;
        bool externalizable = false;
    };

    // Appends the encoding of the value, at most `limit` bytes of it; throws AmfEncodeError (out then
    // holds a partial encoding).
    void encode(const Omrel::VQS::VqsValue& value, Omrel::Containers::Vector<unsigned char>& out, size_t limit);
    // Appends what encode writes for an Array of the class files, each an Object with the String
    // properties "fileName" and "xml", without building that value: a class folder of many files
    // would take a few kilobytes of script objects per file for a moment.
    void encodeClassFiles(const Omrel::VQS::VqsEnvClassFiles& files, Omrel::Containers::Vector<unsigned char>& out,
                          size_t limit);
    // Reads one value from the bytes; trailing bytes are ignored. A malformed payload gives null and
    // false, with a trace line naming the byte offset where reading stopped.
    [[nodiscard]] bool decode(const unsigned char* bytes, size_t size, Omrel::VQS::VqsValue& value);

    // The decoder's string table: every non-empty string met inline, in order.
    Omrel::Containers::Vector<std::wstring> strings;
    // The decoder's object table: dates, arrays and objects in the order met; wrappers take two slots.
    Omrel::Containers::Vector<Omrel::VQS::VqsValue> objects;
    // The decoder's traits table; entries stay put while later ones are added.
    std::vector<std::unique_ptr<ObjectTraits>> traits;

private:
    // Encoding.
    void startEncoding(Omrel::Containers::Vector<unsigned char>& out, size_t limit);
    void putMarker(AmfMarker marker);
    void encodeValue(const Omrel::VQS::VqsValue& value);
    // A number value, with its marker.
    void encodeNumber(double value);
    // A String value, with its marker.
    void encodeString(std::wstring_view text);
    void encodeU29(int32_t value);
    void encodeDouble(double value);
    void encodeStr(std::wstring_view text);
    // An object's inline traits: dynamic, without sealed members.
    void encodeObjectHeader(std::wstring_view className);
    void encodeDate(const Omrel::VQS::VqsValue& date);
    void encodeArray(const Omrel::VQS::VqsValue& array);
    void encodeObject(const Omrel::VQS::VqsValue& object);
    void encodeProperties(const Omrel::VQS::VqsValue& object);
    void put(const unsigned char* bytes, size_t count);

    // Decoding: each step reads from `cursor` and leaves it behind what it read.
    Omrel::VQS::VqsValue _decode(const unsigned char*& cursor);
    int32_t decodeU29(const unsigned char*& cursor);
    // A U29 that is a length, count, reference or header: never negative.
    uint32_t decodeHeader(const unsigned char*& cursor);
    double decodeDouble(const unsigned char*& cursor);
    // The table index of the string a header names; npos for the empty string.
    size_t decodeStrIndex(const unsigned char*& cursor);
    // A name: a property key, class name or member name.
    std::wstring decodeStr(const unsigned char*& cursor);
    // A String value; one String object per table entry.
    Omrel::VQS::VqsValue decodeStrValue(const unsigned char*& cursor);
    Omrel::VQS::VqsValue decodeDate(const unsigned char*& cursor);
    Omrel::VQS::VqsValue decodeArray(const unsigned char*& cursor, bool wrapper);
    Omrel::VQS::VqsValue decodeObject(const unsigned char*& cursor, bool wrapper);
    const ObjectTraits& decodeTraits(const unsigned char*& cursor, uint32_t header);
    Omrel::VQS::VqsValue objectReference(uint32_t index, bool wrapper);
    void appendObject(const Omrel::VQS::VqsValue& value, bool wrapper, const std::wstring& className);
    unsigned char readByte(const unsigned char*& cursor);
    unsigned char peekByte(const unsigned char* cursor) const;
    // Throws unless `count` items of at least one byte each can still follow the cursor.
    void requireBytes(const unsigned char* cursor, size_t count) const;
    // Counts work that references can multiply; throws past maxAmfExpansion.
    void charge(size_t units);
    // The indentation of the trace lines at the current nesting.
    std::wstring indent() const;

    // Encoder state: the output, its limit, the string table's index and the objects being written.
    Omrel::Containers::Vector<unsigned char>* output = nullptr;
    size_t outputLimit = 0;
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::wstring_view text) const { return std::hash<std::wstring_view>{}(text); }
    };
    std::unordered_map<std::wstring, uint32_t, TextHash, std::equal_to<>> stringIndex;
    std::vector<const Omrel::VQS::VqsComplexValueImp*> path;

    // Decoder state: the payload's bounds, the nesting of arrays and objects, the String objects of
    // the string table and the expansion spent.
    const unsigned char* begin = nullptr;
    const unsigned char* end = nullptr;
    int depth = 0;
    std::vector<Omrel::VQS::VqsValue> stringValues;
    std::unordered_set<const Omrel::VQS::VqsComplexValueImp*> walkedParts;
    size_t expansion = 0;
};
