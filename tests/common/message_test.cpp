// Agent messages and their frames: layout, ids, payloads and copies of the bytes.

#include "amf/amf_support.h"
#include "vqagentcmd.h"
#include "vqmessage.h"

#include <gtest/gtest.h>

namespace {

using namespace amftest;

// The length field leaves out its own four bytes: id and command make 8, in a frame of twelve.
TEST(VqMessage, AMessageWithoutPayloadIsTwelveBytesAndDecodesToNull)
{
    const VqMessage message(acRunnerState);
    EXPECT_EQ(message.id, 0u);
    EXPECT_EQ(message.size, 0);
    EXPECT_EQ(hex(frameOf(message)), "00 00 00 08 00 00 00 00 00 00 01 02");
    // Starts as 1, so an empty value afterwards shows that decodeParam() cleared it.
    VqsValue value(1);
    ASSERT_TRUE(message.decodeParam(value));
    EXPECT_TRUE(value.isEmpty());
}

// A null value is still encoded, as one byte, which raises the length from 8 to 9. Having no
// payload at all is a different frame.
TEST(VqMessage, ANullPayloadIsOneByteInAThirteenByteFrame)
{
    const VqMessage message(acCallMethod, VqsValue());
    EXPECT_EQ(hex(frameOf(message)), "00 00 00 09 00 00 00 00 00 00 01 04 01");
}

TEST(VqMessage, AReplyKeepsTheIdItIsGiven)
{
    VqMessage reply(acReplyOk, VqsValue(5));
    // The id can be set after the payload was encoded, because it is no part of it.
    reply.id = 7;
    EXPECT_EQ(hex(frameOf(reply)), "00 00 00 0A 00 00 00 07 00 00 03 00 04 05");
    const VqMessage failed(9, acReplyFailed, VqsValue(L"x"));
    EXPECT_EQ(hex(frameOf(failed)), "00 00 00 0B 00 00 00 09 00 00 03 01 06 03 78");
}

TEST(VqMessage, HighIdsAndNegativeCommandsTravelAsTheirBits)
{
    const VqMessage message(0xFFFFFFFFu, -2, nullptr, 0);
    EXPECT_EQ(hex(frameOf(message)), "00 00 00 08 FF FF FF FF FF FF FF FE");
}

TEST(VqMessage, RawPayloadsAreCopiedAndReplaced)
{
    Bytes bytes = amftest::bytes("04 05");
    VqMessage message(3, acReplyOk, bytes.data(), static_cast<int32_t>(bytes.size()));
    // Had the message kept a pointer to the caller's bytes, it would no longer decode to 5.
    bytes[1] = 0x06;
    VqsValue value;
    ASSERT_TRUE(message.decodeParam(value));
    EXPECT_EQ(value.toNumber(), 5);

    // Replaces only the payload; id and command stay.
    message.initFromValue(VqsValue(L"new"));
    EXPECT_EQ(message.id, 3u);
    EXPECT_EQ(message.cmd, acReplyOk);
    ASSERT_TRUE(message.decodeParam(value));
    EXPECT_EQ(value.toString(nullptr), L"new");

    // Replaces all parts, and the old payload must not remain.
    message.set(4, acReplyFailed, nullptr, 0);
    EXPECT_EQ(message.data, nullptr);
    ASSERT_TRUE(message.decodeParam(value));
    EXPECT_TRUE(value.isEmpty());
}

} // namespace
