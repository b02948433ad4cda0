// The simulated application's AMF3 writer: the codec's byte vectors, the forms only an agent writes,
// and those forms read back by the system's own decoder.
#include "amfwriter.h"
#include "vqamfcodec.h"
#include "vqs/vqsvalue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using Omrel::VQS::VqsValue;

namespace {

using Bytes = std::vector<unsigned char>;

// Compares the writer's output with fixed bytes and then passes it through the system's decoder to
// see that both agree on the format. Each call here uses a new AmfWriter, so a value's strings,
// objects and traits are numbered from 0 whatever was written before. The expected bytes of a case
// therefore depend on that case alone. Values are built as AmfRef trees, in which using the same
// AmfRef twice is what makes an object reference.
Bytes written(const AmfRef& value)
{
    AmfWriter writer;
    writer.write(value);
    return writer.bytes();
}

// Gives the characters without their length, so the caller puts the header byte first: length
// times two plus one, 0x07 for "Row" and 0x09 for "name".
Bytes text(const std::string& characters)
{
    return Bytes(characters.begin(), characters.end());
}

// Lets a case mix byte lists with readable names in one expected sequence.
Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Uses EXPECT because gtest's ASSERT macros need a void function. After a failed decode the value
// is still returned, so the caller has to check it before reading from it.
VqsValue decoded(const Bytes& bytes)
{
    AmfCodec codec;
    VqsValue value;
    EXPECT_TRUE(codec.decode(bytes.data(), bytes.size(), value));
    return value;
}

// Array elements are read by their index as text, such as "0".
VqsValue at(const VqsValue& value, const std::wstring& key)
{
    return value.getProperty(nullptr, key);
}

} // namespace

// An AMF3 integer has 29 bits with sign, so whole numbers from -268435456 to 268435455 take marker
// 0x04 and others become an eight-byte double after 0x05. The cases sit on both sides of each
// limit.
TEST(AmfWriter, NumbersAndStringsMatchTheCodecVectors)
{
    struct Case {
        AmfRef value;
        Bytes bytes;
    };
    // Integers carry seven bits a byte, with the high bit set while more follow, and eight in a
    // fourth byte: 128 is 0x81 0x00. Negative zero goes out as the integer 0 and loses its sign.
    const Case cases[] = {
        {amfNumber(268435455), {0x04, 0xBF, 0xFF, 0xFF, 0xFF}},
        {amfNumber(268435456), {0x05, 0x41, 0xB0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {amfNumber(-268435456), {0x04, 0xC0, 0x80, 0x80, 0x00}},
        {amfNumber(-268435457), {0x05, 0xC1, 0xB0, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00}},
        {amfNumber(-1), {0x04, 0xFF, 0xFF, 0xFF, 0xFF}},
        {amfNumber(127), {0x04, 0x7F}},
        {amfNumber(128), {0x04, 0x81, 0x00}},
        {amfNumber(16383), {0x04, 0xFF, 0x7F}},
        {amfNumber(16384), {0x04, 0x81, 0x80, 0x00}},
        {amfNumber(2097151), {0x04, 0xFF, 0xFF, 0x7F}},
        {amfNumber(2097152), {0x04, 0x80, 0xC0, 0x80, 0x00}},
        {amfNumber(1.5), {0x05, 0x3F, 0xF8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {amfNumber(-0.0), {0x04, 0x00}},
        {amfNumber(NAN), {0x05, 0x7F, 0xF8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {amfNull(), {0x01}},
        {amfBool(false), {0x02}},
        {amfBool(true), {0x03}},
        {amfText(""), {0x06, 0x01}},
        {amfText("ab"), {0x06, 0x05, 'a', 'b'}},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(written(cases[i].value), cases[i].bytes) << "case " << i;
}

TEST(AmfWriter, ArrayAndObjectMatchTheCodecVectors)
{
    // [10, 20] as the system's encoder writes it, in associative form.
    const AmfRef array = amfAssoc({{"0", amfNumber(10)}, {"1", amfNumber(20)}, {"length", amfNumber(2)}});
    // 0x01 after the array marker says that no dense elements follow. Then come key and value
    // pairs, "length" being an ordinary key (0x0D for six characters), and an empty key, 0x01,
    // ends the list.
    EXPECT_EQ(written(array), (Bytes{0x09, 0x01, 0x03, 0x30, 0x04, 0x0A, 0x03, 0x31, 0x04, 0x14, 0x0D, 0x6C, 0x65,
                                     0x6E, 0x67, 0x74, 0x68, 0x04, 0x02, 0x01}));
    // No sealed members and one dynamic one: 0x0B announces dynamic traits with a sealed count of
    // 0, and the closing 0x01 ends the dynamic members.
    const AmfRef object = amfRecord("Object", {}, {{"a", amfNumber(1)}}, true);
    EXPECT_EQ(written(object),
              (Bytes{0x0A, 0x0B, 0x0D, 0x4F, 0x62, 0x6A, 0x65, 0x63, 0x74, 0x03, 0x61, 0x04, 0x01, 0x01}));
}

// Strings, objects and traits are numbered separately, in the order they are first written. A
// string or object reference is the number times two, so the low bit 0 tells it from an inline
// value.
TEST(AmfWriter, RepeatedStringsObjectsAndTraitsGoOutAsReferences)
{
    struct Case {
        const char* form;
        AmfRef value;
        Bytes bytes;
    };
    const AmfRef shared = amfDense({});
    // The third record in the traits case has the same content but is another AmfRef, and it is
    // written out again: objects are matched by identity, strings by their text.
    const AmfRef row = amfRecord("Row", {{"name", amfText("a")}});
    const Case cases[] = {
        // The second "ab" is reference 0; the empty string never enters the table.
        {"string reference", amfDense({amfText("ab"), amfText(""), amfText("ab")}),
         {0x09, 0x07, 0x01, 0x06, 0x05, 'a', 'b', 0x06, 0x01, 0x06, 0x00}},
        // The outer array is object 0, the shared one object 1.
        {"object reference", amfDense({shared, shared}), {0x09, 0x05, 0x01, 0x09, 0x01, 0x01, 0x09, 0x02}},
        // Sealed traits with one member, then traits reference 0; "a" comes back as string reference 2.
        {"traits reference",
         amfDense({row, amfRecord("Row", {{"name", amfText("b")}}), amfRecord("Row", {{"name", amfText("a")}})}),
         join({{0x09, 0x07, 0x01, 0x0A, 0x13, 0x07}, text("Row"), {0x09}, text("name"), {0x06, 0x03, 'a'},
               {0x0A, 0x01, 0x06, 0x03, 'b'}, {0x0A, 0x01, 0x06, 0x04}})},
        {"array collection", amfCollection({amfText("a")}),
         join({{0x0A, 0x07, 0x43}, text("flex.messaging.io.ArrayCollection"), {0x09, 0x03, 0x01, 0x06, 0x03, 'a'}})},
        // The wrapper is object 1, the record object 2.
        {"object proxy", amfDense({amfProxy(row), row}),
         join({{0x09, 0x05, 0x01, 0x0A, 0x07, 0x3B}, text("flex.messaging.io.ObjectProxy"),
               {0x0A, 0x13, 0x07}, text("Row"), {0x09}, text("name"), {0x06, 0x03, 'a', 0x0A, 0x04}})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(written(c.value), c.bytes) << c.form;
}

// The third array becomes 0x01, null. The array around it still announces one element and gets
// one, so the output stays readable.
TEST(AmfWriter, NestingBeyondTheLimitIsCutToNull)
{
    const AmfRef deep = amfDense({amfDense({amfDense({amfNumber(1)})})});
    // Made directly because written() has no way to pass a limit.
    AmfWriter writer(2);
    writer.write(deep);
    EXPECT_EQ(writer.bytes(), (Bytes{0x09, 0x03, 0x01, 0x09, 0x03, 0x01, 0x01}));
}

TEST(AmfWriter, SystemDecoderReadsWrappersAndReferencesAsOneValue)
{
    const AmfRef row = amfRecord("UserRow", {{"name", amfText("alice")}, {"role", amfText("admin")}});
    const AmfRef other = amfRecord("UserRow", {{"name", amfText("bob")}, {"role", amfText("admin")}});
    const AmfRef rows = amfCollection({amfProxy(row), amfProxy(other)});
    // The row is first written inside its proxy in the collection, so the last element is only a
    // reference. The decoder must number wrappers as the writer does, or that reference would lead
    // to another object.
    const VqsValue value = decoded(written(amfDense({rows, rows, row})));

    const VqsValue first = at(value, L"0");
    ASSERT_TRUE(first.isObject());
    // The length is read from the collection itself: its wrapper leaves no extra level in the
    // decoded value.
    EXPECT_EQ(at(first, L"length").toInt32(), 2);
    EXPECT_EQ(at(at(first, L"0"), L"name").toString(nullptr), L"alice");
    EXPECT_EQ(at(at(first, L"1"), L"name").toString(nullptr), L"bob");
    EXPECT_EQ(at(at(first, L"1"), L"role").toString(nullptr), L"admin");
    // A reference to the collection is the same array; one to the row the same object as in it.
    EXPECT_EQ(at(value, L"1").getImp(), first.getImp());
    // Compares the objects' addresses, as equal content would also pass if the decoder had made a
    // copy.
    EXPECT_EQ(at(value, L"2").getImp(), at(first, L"0").getImp());
}
