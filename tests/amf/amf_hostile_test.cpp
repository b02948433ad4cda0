// Payloads a peer may send to hurt the decoder: cut short, with references outside their tables,
// negative or huge lengths, wrong wrapper bodies, deep nesting, references that multiply work.
// Each is refused as a whole: false and the null value, nothing read past the end.

#include "amf_vectors.h"
#include "support/trace_log.h"
#include "vqmessage.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using namespace amftest;

const std::string arrayCollection = " 43" + text("flex.messaging.io.ArrayCollection");
const std::string objectProxy = " 3B" + text("flex.messaging.io.ObjectProxy");

struct Hostile {
    const char* name;
    std::string bytes;
};

const Hostile hostile[] = {
    {"empty payload", ""},
    {"string reference into an empty table", "06 00"},
    {"string reference past the table", "09 05 01 06 05 61 62 06 02"},
    {"object reference into an empty table", "0A 00"},
    {"array reference into an empty table", "09 00"},
    {"date reference into an empty table", "08 00"},
    {"reference to the next slot", "09 03 01 09 02"},
    {"traits reference into an empty table", "0A 01"},
    {"negative string length", "06 FF FF FF FF"},
    {"negative string reference", "06 C0 80 80 00"},
    {"negative dense count", "09 FF FF FF FF 01"},
    {"negative object header", "0A FF FF FF FF"},
    {"huge string length", "06 BF FF FF FF 61"},
    {"huge dense count", "09 BF FF FF FF 01 04 01"},
    {"huge member count", "0A BF FF FF F3 01 03 61"},
    {"collection wrapper without its array", "0A 07" + arrayCollection + " 0A 0B 01 01"},
    {"proxy wrapper without its object", "0A 07" + objectProxy + " 09 01 01"},
    {"unterminated associative part", "09 01 03 61 04 01"},
    {"unterminated dynamic members", "0A 0B 01 03 61 04 01"},
    {"date beyond the calendar", "08 01 7F F0 00 00 00 00 00 00"},
    {"date that is no number", "08 01 7F F8 00 00 00 00 00 00"},
    {"array length that is no count", "09 01 0D" + text("length") + " 06 03 78 01"},
    {"Locator without parts", "0A 0B 0F" + text("Locator") + " 01"},
    {"Locator whose parts are no array", "0A 0B 0F" + text("Locator") + " 0B" + text("parts") + " 04 01 01"},
};

class AmfHostile : public testing::TestWithParam<Hostile> {};

TEST_P(AmfHostile, IsRefusedWithNull)
{
    const Decoded d = decoded(bytes(GetParam().bytes));
    EXPECT_FALSE(d.ok);
    EXPECT_TRUE(d.value.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Peer, AmfHostile, testing::ValuesIn(hostile),
                         [](const auto& info) { return testName(info.param.name); });

TEST(AmfHostile, EveryVectorCutShortIsRefused)
{
    for (const AmfVector& vector : partVectors) {
        const Bytes whole = bytes(vector.bytes);
        for (size_t cut = 0; cut < whole.size(); ++cut) {
            SCOPED_TRACE(std::string(vector.name) + " cut at " + std::to_string(cut));
            // On the heap at its exact size, so that a read past the end is caught by the sanitizer.
            const Bytes piece(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
            EXPECT_FALSE(decoded(piece).ok);
        }
    }
}

TEST(AmfHostile, TheRefusalTracesWhereReadingStopped)
{
    const TraceLog log;
    EXPECT_FALSE(decoded(bytes("09 05 01 06 05 61 62 06 02")).ok);
    EXPECT_TRUE(log.has("AMF: malformed payload at byte 9: a string reference lies outside the table"));
}

TEST(AmfHostile, AMalformedMessagePayloadDecodesToNullAndFalse)
{
    const Bytes payload = bytes("06 00");
    const VqMessage message(1, 768, payload.data(), static_cast<int32_t>(payload.size()));
    VqsValue value(5);
    EXPECT_FALSE(message.decodeParam(value));
    EXPECT_TRUE(value.isEmpty());
}

std::string nestedArrays(int levels)
{
    std::string hex;
    for (int i = 0; i < levels; ++i)
        hex += " 09 03 01";
    return hex + " 01";
}

TEST(AmfHostile, NestingIsBoundedAtItsLimit)
{
    EXPECT_TRUE(decoded(bytes(nestedArrays(maxAmfNesting))).ok);
    EXPECT_FALSE(decoded(bytes(nestedArrays(maxAmfNesting + 1))).ok);
    // Proxies nested in proxies count as well.
    std::string proxies;
    for (int i = 0; i <= maxAmfNesting; ++i)
        proxies += " 0A 07" + objectProxy;
    EXPECT_FALSE(decoded(bytes(proxies + " 0A 0B 01 01")).ok);
}

// An array of `count` objects, each with one property named by a string of a mebibyte: the name is
// written once and referred to after that.
VqsValue objectsNamedByOneLongString(int count)
{
    const std::wstring name(1024 * 1024, L'n');
    std::vector<VqsValue> objects;
    for (int i = 0; i < count; ++i)
        objects.push_back(obj({{name, VqsValue(i)}}));
    return arr(objects);
}

TEST(AmfHostile, NamesCopiedThroughReferencesAreBounded)
{
    const Bytes few = encoded(objectsNamedByOneLongString(8));
    EXPECT_TRUE(decoded(few).ok);
    const Bytes many = encoded(objectsNamedByOneLongString(40));
    EXPECT_LT(many.size(), few.size() + 1000);
    EXPECT_FALSE(decoded(many).ok);
}

// Two-byte U29 of a value up to 16383.
std::string u29(int value)
{
    char hex[8];
    std::snprintf(hex, sizeof hex, " %02X %02X", (value >> 7) | 0x80, value & 0x7F);
    return hex;
}

// An array of 1000 elements whose associative part then sets its length `times` times.
Bytes arrayWithLengthSetAgain(int times)
{
    std::string hex = "09 01";
    for (int i = 0; i < 1000; ++i)
        hex += " " + std::string(i < 10 ? "03" : i < 100 ? "05" : "07") + text(std::to_string(i)) + " 01";
    hex += " 0D" + text("length") + " 04 87 68";
    for (int i = 1; i < times; ++i)
        hex += u29(1000 << 1) + " 04 87 68"; // the name by reference, the length 1000 again
    return bytes(hex + " 01");
}

TEST(AmfHostile, LengthsSetAgainAreBounded)
{
    EXPECT_TRUE(decoded(arrayWithLengthSetAgain(2)).ok);
    EXPECT_FALSE(decoded(arrayWithLengthSetAgain(2000)).ok);
}

// One parts array of `parts` parts, named by `locators` Locator objects after it.
Bytes locatorsSharingTheirParts(int parts, int locators)
{
    std::string hex = "09" + u29((1 + locators) << 1 | 1) + " 01";
    hex += " 09" + u29(parts << 1 | 1) + " 01 0A 0B 17" + text("LocatorPart") + " 01";
    for (int i = 1; i < parts; ++i)
        hex += " 0A 01 01"; // the traits of the first part
    hex += " 0A 13 0F" + text("Locator") + " 0B" + text("parts") + " 09 02";
    for (int i = 1; i < locators; ++i)
        hex += " 0A 05 09 02"; // the traits of the first Locator, the array in slot 1
    return bytes(hex);
}

TEST(AmfHostile, LocatorPartsCopiedThroughReferencesAreBounded)
{
    const Decoded few = decoded(locatorsSharingTheirParts(4000, 100));
    ASSERT_TRUE(few.ok);
    EXPECT_EQ(locatorOf(few.value.getProperty(nullptr, L"100"))->parts().size(), 4000u);
    EXPECT_FALSE(decoded(locatorsSharingTheirParts(4000, 1100)).ok);
}

} // namespace
