// What the agent sends and the encoder never writes: wrappers, references, sealed traits, undefined,
// unsupported markers, dense elements, and the decoder's trace lines.

#include "amf_support.h"
#include "support/trace_log.h"

#include <gtest/gtest.h>

namespace {

using namespace amftest;

// The leading byte is the string header, length shifted left once with the low bit set for inline
// text: 33 characters give 67, hex 43. It must change whenever the name does.
const std::string arrayCollection = " 43" + text("flex.messaging.io.ArrayCollection");
const std::string arrayList = " 37" + text("flex.messaging.io.ArrayList");
const std::string objectProxy = " 3B" + text("flex.messaging.io.ObjectProxy");

struct DecodeCase {
    const char* name;
    std::string bytes;
    const wchar_t* printed;
};

// An object header holds, from the low bit up, inline object, inline traits, externalizable,
// dynamic, then the sealed count. So 1B is one sealed member plus dynamic ones, 13 is one sealed
// member with no closing 01, and 07 is externalizable. In the traits reference case 0A 01 reuses
// traits 0, so only the value follows. In the dense case 7 replaces the "x" already stored under
// the name "0", and "a" is not printed.
const DecodeCase cases[] = {
    {"undefined", "00", L"null"},
    {"unsupported markers read nothing after them", "09 0B 01 07 0B 0C FF 04 05", L"[0,0,0,0,5]"},
    {"dense elements after the associative ones", "09 05 03 30 06 03 78 03 61 04 01 01 04 07 04 08",
     L"[7,8]"},
    {"sealed members then dynamic ones", "0A 1B 03 50 03 78 04 01 03 79 04 02 01", L"{x:1, y:2}"},
    {"a traits reference", "09 05 01 0A 13 03 50 03 78 04 01 0A 01 04 02", L"[{x:1},{x:2}]"},
    {"a string reference", "09 05 01 06 05 61 62 06 00", L"[\"ab\",\"ab\"]"},
    {"an externalizable class of no wrapper reads no body", "0A 07 03 51 04 05", L"{}"},
    {"trailing bytes are ignored", "04 05 FF FF", L"5"},
};

class AmfDecodeCase : public testing::TestWithParam<DecodeCase> {};

TEST_P(AmfDecodeCase, Decodes)
{
    const Decoded d = decoded(bytes(GetParam().bytes));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.value.toPrintableString(4), GetParam().printed);
}

INSTANTIATE_TEST_SUITE_P(Agent, AmfDecodeCase, testing::ValuesIn(cases),
                         [](const auto& info) { return testName(info.param.name); });

// The wrapper, a reference to its own slot and one to the slot of what it holds: one value three times.
void expectOneValueThrice(const std::string& wrapped, const wchar_t* printed)
{
    // The outer array takes slot 0, the wrapper slot 1 and its content slot 2, so 0A 02 (1 shifted
    // left) names the wrapper and 09 04 the content. For a proxy the content is an object, yet 09
    // 04 still finds it: the slot number decides, not the marker.
    const Decoded d = decoded(bytes("09 07 01" + wrapped + " 0A 02 09 04"));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.value.toPrintableString(4), printed);
    // Comparing the implementation pointers proves one shared value, which equal printed text
    // would not.
    const VqsValue first = d.value.getProperty(nullptr, L"0");
    EXPECT_EQ(d.value.getProperty(nullptr, L"1").getImp(), first.getImp());
    EXPECT_EQ(d.value.getProperty(nullptr, L"2").getImp(), first.getImp());
}

TEST(AmfDecode, ACollectionBecomesItsArrayInBothSlots)
{
    expectOneValueThrice(" 0A 07" + arrayCollection + " 09 03 01 04 05", L"[[5],[5],[5]]");
    expectOneValueThrice(" 0A 07" + arrayList + " 09 03 01 04 05", L"[[5],[5],[5]]");
}

TEST(AmfDecode, AProxyBecomesItsObjectInBothSlots)
{
    expectOneValueThrice(" 0A 07" + objectProxy + " 0A 0B 0D" + text("Object") + " 03 61 04 01 01",
                         L"[{a:1},{a:1},{a:1}]");
}

TEST(AmfDecode, AWrapperOfAReferenceFillsItsSlotWithTheReferencedValue)
{
    // [x, wrapper of a reference to x, reference to the wrapper's slot]
    const Decoded d = decoded(bytes("09 07 01 09 03 01 04 05 0A 07" + arrayCollection + " 09 02 0A 04"));
    ASSERT_TRUE(d.ok);
    // The outer array is slot 0, x slot 1 and the wrapper slot 2, so 09 02 inside the wrapper
    // names x and 0A 04 names the wrapper.
    const VqsValue first = d.value.getProperty(nullptr, L"0");
    EXPECT_EQ(d.value.getProperty(nullptr, L"1").getImp(), first.getImp());
    EXPECT_EQ(d.value.getProperty(nullptr, L"2").getImp(), first.getImp());
}

TEST(AmfDecode, ALocatorIsRebuiltAndALaterReferenceGivesThePlainObject)
{
    const std::string part =
        " 0A 0B 17" + text("LocatorPart") + " 1D" + text("automationName") + " 06 05" + text("OK") + " 01";
    // Header 13 declares one sealed member, "parts", and no dynamic ones, so no 01 closes the
    // Locator; the 01 ending the part closes that part's own dynamic members. The Locator sits in
    // slot 1, which 0A 02 names.
    const std::string locatorObject = " 0A 13 0F" + text("Locator") + " 0B" + text("parts") + " 09 03 01" + part;
    const Decoded d = decoded(bytes("09 05 01" + locatorObject + " 0A 02"));
    ASSERT_TRUE(d.ok);

    const VqsLocatorImp* rebuilt = locatorOf(d.value.getProperty(nullptr, L"0"));
    ASSERT_NE(rebuilt, nullptr);
    ASSERT_EQ(rebuilt->parts().size(), 1u);
    EXPECT_EQ(rebuilt->parts()[0].getClass(), &vqsLocatorPartClass);
    EXPECT_EQ(rebuilt->parts()[0].getProperty(nullptr, L"automationName").toString(nullptr), L"OK");

    // The slot keeps the object as it was read, with its parts in an ordinary array, while the
    // part itself is shared with the rebuilt locator.
    const VqsValue plain = d.value.getProperty(nullptr, L"1");
    EXPECT_EQ(plain.getClass(), &vqsObjectClass);
    const VqsValue parts = plain.getProperty(nullptr, L"parts");
    EXPECT_EQ(parts.getClass(), &vqsArrayClass);
    EXPECT_EQ(parts.getProperty(nullptr, L"0").getImp(), rebuilt->parts()[0].getImp());
}

TEST(AmfDecode, ADateReferenceIsTheSameDate)
{
    // Dates take slots in the same table as arrays and objects: the array is 0 and the date 1,
    // hence 08 02.
    const Decoded d = decoded(bytes("09 05 01 08 01 41 94 99 70 00 00 00 00 08 02"));
    ASSERT_TRUE(d.ok);
    const VqsValue first = d.value.getProperty(nullptr, L"0");
    EXPECT_EQ(first.getClass(), &vqsDateClass);
    EXPECT_EQ(d.value.getProperty(nullptr, L"1").getImp(), first.getImp());
}

TEST(AmfDecode, AStringNamedTwiceIsOneString)
{
    const Decoded d = decoded(bytes("09 05 01 06 05 61 62 06 00"));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.value.getProperty(nullptr, L"0").getImp(), d.value.getProperty(nullptr, L"1").getImp());
}

TEST(AmfDecode, InvalidUtf8BecomesReplacementCharacters)
{
    // Header 07 counts three bytes, and the lone FF, never valid in UTF-8, becomes one replacement
    // character.
    const Decoded d = decoded(bytes("06 07 61 FF 62"));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.value.toString(nullptr), L"a\uFFFDb");
}

TEST(AmfDecode, TracesWrappersAndReferencesIndentedByNesting)
{
    const TraceLog log;
    ASSERT_TRUE(decoded(bytes("09 07 01 0A 07" + arrayCollection + " 09 03 01 0A 0B 0D" + text("Object") +
                              " 01 0A 02 09 04"))
                    .ok);
    // An inline value is traced one level deeper than the value holding it, a reference at its
    // holder's level. The size counts slots after the append: outer array, wrapper and inner array
    // make 3. The outer array leaves no line of its own.
    const std::vector<std::string> expected = {
        "  AMF: decoding traits-ext flex.messaging.io.ArrayCollection",
        "   AMF: (Wrapper class) objects.append(Array), size=3",
        "    AMF: objects.append(className=Object), size=4",
        " AMF: decoding object-ref 1",
        " AMF: decoding array-ref 2",
    };
    EXPECT_EQ(log.lines(), expected);
}

TEST(AmfDecode, TracesSealedMembers)
{
    // Header 23 means two sealed members and no dynamic ones: both names come first, then both
    // values, and nothing closes the object.
    const TraceLog log;
    ASSERT_TRUE(decoded(bytes("0A 23 03 50 03 78 03 79 04 01 04 02")).ok);
    const std::vector<std::string> expected = {
        " AMF: objects.append(className=P), size=1",
        " AMF: decoding 2 trait properties",
        " AMF: trait object property x",
        " AMF: trait object property y",
    };
    EXPECT_EQ(log.lines(), expected);
}

} // namespace
