// The AMF3 byte vectors both ways: each value encodes to its bytes, and the bytes decode to a value
// that prints as the original.

#include "amf_vectors.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace amftest;

class AmfVectorTest : public testing::TestWithParam<AmfVector> {};

TEST_P(AmfVectorTest, EncodesToItsBytes)
{
    EXPECT_EQ(hex(encoded(GetParam().value())), hex(bytes(GetParam().bytes)));
}

TEST_P(AmfVectorTest, DecodesToTheValue)
{
    const Decoded d = decoded(bytes(GetParam().bytes));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(printed(d.value), GetParam().printed);
}

INSTANTIATE_TEST_SUITE_P(Part, AmfVectorTest, testing::ValuesIn(partVectors),
                         [](const auto& info) { return testName(info.param.name); });

TEST(AmfEncode, NanIsADouble)
{
    const Bytes b = encoded(VqsValue(Omrel::VQS::nan));
    ASSERT_EQ(b.size(), 9u);
    EXPECT_EQ(b[0], amDouble);
    EXPECT_TRUE(std::isnan(decoded(b).value.toNumber()));
}

TEST(AmfEncode, TheSameStringTwiceInOneCodecIsAReferenceTheSecondTime)
{
    AmfCodec codec;
    Omrel::Containers::Vector<unsigned char> out;
    codec.encode(VqsValue(L"hello"), out, SIZE_MAX);
    codec.encode(VqsValue(L"hello"), out, SIZE_MAX);
    EXPECT_EQ(hex(out), "06 0B" + text("hello") + " 06 00");
}

TEST(AmfEncode, TextEndsAtItsFirstZeroCharacter)
{
    EXPECT_EQ(hex(encoded(VqsValue(std::wstring(L"a\0b", 3)))), "06 03 61");
    // Nothing is left of it: the empty string, which takes no place in the table.
    EXPECT_EQ(hex(encoded(arr({VqsValue(std::wstring(L"\0x", 2)), VqsValue(L"y"), VqsValue(L"y")}))),
              "09 01 03 30 06 01 03 31 06 03 79 03 32 06 04" + length + " 04 03 01");
}

} // namespace
