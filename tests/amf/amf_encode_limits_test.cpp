// Values the encoder refuses rather than send: one that contains itself, one nested too deeply, one
// whose encoding would not fit a frame, and a property name the format cannot carry.

#include "amf_support.h"
#include "vqmessage.h"
#include "vqs/vqsvalueimp.h"

#include <gtest/gtest.h>

namespace {

using namespace amftest;

// Values that contain themselves are cycles, which only a collection frees.
class AmfEncodeLimits : public testing::Test {
protected:
    void TearDown() override { vqsComplexValueManager.GC(); }
};

std::wstring encodeError(const VqsValue& value, size_t limit = maxPayloadSize)
{
    try {
        (void)encoded(value, limit);
    } catch (const AmfEncodeError& error) {
        return error.message;
    }
    return L"";
}

VqsValue nestedArrays(int levels)
{
    VqsValue value;
    for (int i = 0; i < levels; ++i)
        value = arr({value});
    return value;
}

TEST_F(AmfEncodeLimits, AValueThatContainsItselfIsRefused)
{
    const VqsValue a = arr({VqsValue(1)});
    a.setProperty(nullptr, L"1", a);
    EXPECT_EQ(encodeError(a), L"Value contains itself");

    const VqsValue inner = obj({});
    const VqsValue outer = obj({{L"inner", inner}});
    inner.setProperty(nullptr, L"back", arr({outer}));
    EXPECT_EQ(encodeError(outer), L"Value contains itself");

    // Through a locator's parts, which are no properties.
    const VqsValue l = locator({{L"FlexButton", L"OK"}});
    const VqsValue part = locatorOf(l)->parts()[0];
    part.setProperty(nullptr, L"owner", l);
    EXPECT_EQ(encodeError(l), L"Value contains itself");
    // A locator's parts are roots of the collector: this cycle is broken by hand.
    part.deleteProperty(nullptr, L"owner");
}

TEST_F(AmfEncodeLimits, ASharedPartIsWrittenInFullEachTime)
{
    const VqsValue shared = obj({{L"a", VqsValue(1)}});
    EXPECT_EQ(encodeError(arr({shared, shared})), L"");
    EXPECT_EQ(decoded(encoded(arr({shared, shared}))).value.toPrintableString(3), L"[{a:1},{a:1}]");
}

TEST_F(AmfEncodeLimits, NestingIsBoundedAtItsLimit)
{
    EXPECT_EQ(encodeError(nestedArrays(maxAmfNesting)), L"");
    EXPECT_EQ(encodeError(nestedArrays(maxAmfNesting + 1)), L"Value nested too deeply to send");
}

TEST_F(AmfEncodeLimits, OutputStopsAtTheLimit)
{
    const VqsValue value = VqsValue(L"twelve chars");
    const size_t size = encoded(value).size();
    EXPECT_EQ(encodeError(value, size), L"");
    EXPECT_EQ(encodeError(value, size - 1), L"Value too large to send");
}

TEST_F(AmfEncodeLimits, SharedPartsCannotExpandPastTheLimit)
{
    // 24 levels of pairs: 2^24 copies of the innermost array, hundreds of megabytes written out.
    VqsValue value = arr({VqsValue(L"leaf")});
    for (int i = 0; i < 24; ++i)
        value = arr({value, value});
    EXPECT_EQ(encodeError(value, 1024 * 1024), L"Value too large to send");
}

TEST_F(AmfEncodeLimits, AMessagePayloadStopsAtTheFrameLimit)
{
    // Four UTF-8 bytes a character: a few bytes more than a frame can carry.
    const VqsValue text(std::wstring(maxFrameLength / 4, L'\U0001F600'));
    EXPECT_THROW(VqMessage(260, text), AmfEncodeError);
}

TEST_F(AmfEncodeLimits, AnEmptyPropertyNameIsRefused)
{
    EXPECT_EQ(encodeError(obj({{L"", VqsValue(1)}})), L"A property with an empty name cannot be sent");
    EXPECT_EQ(encodeError(obj({{std::wstring(L"\0a", 2), VqsValue(1)}})),
              L"A property with an empty name cannot be sent");
}

TEST_F(AmfEncodeLimits, ARefusedValueLeavesTheMessageAsItWas)
{
    VqMessage message(260, VqsValue(7));
    const VqsValue a = arr({});
    a.setProperty(nullptr, L"0", a);
    EXPECT_THROW(message.initFromValue(a), AmfEncodeError);
    VqsValue value;
    ASSERT_TRUE(message.decodeParam(value));
    EXPECT_EQ(value.toNumber(), 7);
}

} // namespace
