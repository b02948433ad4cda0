/*
 * Pairs script values with their exact AMF3 encoding and their printed form after decoding. One
 * test builds each value and compares the encoder's output with the bytes, another decodes the
 * bytes and compares the result through printed(), and a third decodes every shorter prefix and
 * expects a refusal. The table therefore holds only encodings the encoder itself produces; forms
 * it can merely read belong elsewhere.
 */
#pragma once
// The byte vectors of AMF3 values that the encoder writes, for the tests both ways and the cuts.

#include "amf_support.h"

#include <functional>
#include <string>

namespace amftest {

// The bytes must hold exactly one value with nothing after it: the decoder ignores trailing bytes,
// so a spare one would let a shortened copy decode. The value is built anew on each call.
struct AmfVector {
    const char* name;
    std::function<VqsValue()> value;
    std::string bytes;
    const wchar_t* printed; // the decoded value, printed
};

// Dates by their time value, whatever the time zone; everything else as scripts print it.
inline std::wstring printed(const VqsValue& value)
{
    if (value.getClass() == &vqsDateClass)
        return L"Date(" + VqsValue(static_cast<const VqsDateImp*>(value.getImp())->getDateNumericMS()).primitiveToString() +
               L")";
    return value.toPrintableString(4);
}

// Both names have six characters, so both headers are 6 shifted left plus 1, hex 0D.
inline const std::string length = " 0D" + text("length");
inline const std::string objectClass = " 0D" + text("Object");

// Integers from -268435456 to 268435455 go out as U29, others as doubles; 128 becomes 81 00, and
// minus zero loses its sign. Arrays are written with a dense count of 0, their elements under the
// names "0", "1" and so on, then "length". Names share the string table with values: in "a string
// twice", "0" is entry 0 and "ab" entry 1, so the repeat is 06 02.
inline const AmfVector partVectors[] = {
    {"null", [] { return VqsValue(); }, "01", L"null"},
    {"false", [] { return VqsValue(false); }, "02", L"false"},
    {"true", [] { return VqsValue(true); }, "03", L"true"},
    {"largest integer", [] { return VqsValue(268435455); }, "04 BF FF FF FF", L"268435455"},
    {"past the largest integer", [] { return VqsValue(268435456); }, "05 41 B0 00 00 00 00 00 00", L"268435456"},
    {"smallest integer", [] { return VqsValue(-268435456); }, "04 C0 80 80 00", L"-268435456"},
    {"past the smallest integer", [] { return VqsValue(-268435457); }, "05 C1 B0 00 00 01 00 00 00", L"-268435457"},
    {"minus one", [] { return VqsValue(-1); }, "04 FF FF FF FF", L"-1"},
    {"one byte U29", [] { return VqsValue(127); }, "04 7F", L"127"},
    {"two byte U29", [] { return VqsValue(128); }, "04 81 00", L"128"},
    {"largest two byte U29", [] { return VqsValue(16383); }, "04 FF 7F", L"16383"},
    {"three byte U29", [] { return VqsValue(16384); }, "04 81 80 00", L"16384"},
    {"largest three byte U29", [] { return VqsValue(2097151); }, "04 FF FF 7F", L"2097151"},
    {"four byte U29", [] { return VqsValue(2097152); }, "04 80 C0 80 00", L"2097152"},
    {"fraction", [] { return VqsValue(1.5); }, "05 3F F8 00 00 00 00 00 00", L"1.5"},
    {"minus zero", [] { return VqsValue(-0.0); }, "04 00", L"0"},
    {"infinity", [] { return VqsValue(1.0 / 0.0); }, "05 7F F0 00 00 00 00 00 00", L"Infinity"},
    {"beyond 32 bits", [] { return VqsValue(1e300); }, "05 7E 37 E4 3C 88 00 75 9C", L"1e+300"},
    {"empty string", [] { return VqsValue(L""); }, "06 01", L"\"\""},
    {"string", [] { return VqsValue(L"Ab\u20AC"); }, "06 0B 41 62 E2 82 AC", L"\"Ab\u20AC\""},
    {"array",
     [] { return arr({VqsValue(10), VqsValue(20)}); },
     "09 01 03 30 04 0A 03 31 04 14 0D 6C 65 6E 67 74 68 04 02 01",
     L"[10,20]"},
    {"object", [] { return obj({{L"a", VqsValue(1)}}); }, "0A 0B 0D 4F 62 6A 65 63 74 03 61 04 01 01", L"{a:1}"},
    {"a string twice",
     [] { return arr({VqsValue(L"ab"), VqsValue(L"ab")}); },
     "09 01 03 30 06 05 61 62 03 31 06 02" + length + " 04 02 01",
     L"[\"ab\",\"ab\"]"},
    {"two objects of one class",
     [] { return arr({obj({}), obj({})}); },
     "09 01 03 30 0A 0B" + objectClass + " 01 03 31 0A 0B 02 01" + length + " 04 02 01",
     L"[{},{}]"},
    {"date", [] { return date(86400000); }, "08 01 41 94 99 70 00 00 00 00", L"Date(86400000)"},
    {"locator",
     [] { return locator({{L"FlexButton", L"OK"}}); },
     "0A 0B 0F" + text("Locator") + " 0B" + text("parts") + " 09 01 03 30 0A 0B 17" + text("LocatorPart") + " 27" +
         text("automationClassName") + " 06 15" + text("FlexButton") + " 1D" + text("automationName") + " 06 05" +
         text("OK") + " 01" + length + " 04 01 01 01",
     L"FlexButton(\"OK\")"},
};

} // namespace amftest
