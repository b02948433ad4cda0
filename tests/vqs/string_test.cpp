/*
 * Calls the string class of the value layer straight from C++, with no script run. Most cases are
 * rows of a table, sent through a helper that turns either a result or a script error into one
 * text, so both are compared the same way. The remaining tests cover the short answers given in
 * analysis mode, the reading of numbers from text, the length property and the operators. Nearly
 * all calls pass a null parser; only the analysis test needs a real object, because the mode is
 * asked of it.
 */
#include "vqs/vqsarray.h"
#include "vqs/vqsstring.h"

#include "operators.h"
#include "test_parser.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Omrel::VQS;

namespace {

// A method call's result as printable text, or the script error it raises.
std::wstring call(const VqsValue& self, const wchar_t* method, const VqsValueVector& args,
                  VqsParserBase* parser = nullptr)
{
    // Filled inside the lambda, so it stays empty when the call raises. Only script errors become
    // text here; another C++ exception passes through and fails the test.
    std::wstring text;
    const std::wstring error =
        scriptErrorOf([&] { text = self.callMethod(parser, method, args).toPrintableString(3); });
    return error.empty() ? text : error;
}

// Keeps text arguments distinct from numeric ones in the rows: s(L"4") passes a string,
// VqsValue(4) a number.
VqsValue s(const wchar_t* text)
{
    return VqsValue(text);
}

// The null value. As an argument it adds no text: concat of 1, null and true to ab gives ab1true,
// and replacing with it removes the match.
const VqsValue none;

} // namespace

TEST(String, MethodTable)
{
    // Expected where slice gets no start or a string as start; true is accepted and counts as 1.
    const std::wstring invalid = L"TypeError: Invalid conversion";
    // Some rows worked out: indexOf of c in abcabc from 3 finds it at 5 and gives 5 - 3 = 2.
    // slice(-2) on abc starts at 3 - 2 = 1. substring(1, -1) turns -1 into the end, 3, and gives
    // bc, while substring(2, 0) swaps to 0 and 2 and gives ab. split drops an empty last piece but
    // keeps empty ones at the start and in the middle.
    struct Case {
        const wchar_t* self;
        const wchar_t* method;
        // An empty list means a call without arguments, which can differ from an empty one: split
        // on abc gives the whole text without a separator, but single characters for an empty
        // separator.
        VqsValueVector args;
        // In printable form, so a string result carries quotes and a number does not.
        std::wstring expected;
    } cases[] = {
        // indexOf counts from the position searched from.
        {L"abcabc", L"indexOf", {s(L"c"), VqsValue(3)}, L"2"},
        {L"abcabc", L"indexOf", {s(L"c")}, L"2"},
        {L"abc", L"indexOf", {s(L"d")}, L"-1"},
        {L"abc", L"indexOf", {s(L""), VqsValue(3)}, L"-1"},
        {L"abc", L"indexOf", {s(L""), VqsValue(1)}, L"0"},
        {L"", L"indexOf", {s(L"")}, L"-1"},
        {L"abcabc", L"indexOf", {s(L"b"), VqsValue(-5)}, L"1"},
        {L"", L"indexOf", {s(L""), VqsValue(-1)}, L"-1"},
        {L"a1", L"indexOf", {VqsValue(1)}, L"1"},
        // lastIndexOf ignores positions that are not within the text.
        {L"abcabc", L"lastIndexOf", {s(L"c")}, L"5"},
        {L"abcabc", L"lastIndexOf", {s(L"c"), VqsValue(-1)}, L"5"},
        {L"abcabc", L"lastIndexOf", {s(L"c"), VqsValue(99)}, L"5"},
        {L"abcabc", L"lastIndexOf", {s(L"c"), VqsValue(4)}, L"2"},
        {L"abcabc", L"lastIndexOf", {s(L"c"), s(L"4")}, L"2"},
        {L"abc", L"lastIndexOf", {s(L""), VqsValue(1)}, L"1"},
        {L"", L"lastIndexOf", {s(L"")}, L"0"},
        {L"ab", L"lastIndexOf", {s(L"abc")}, L"-1"},
        {L"abc", L"lastIndexOf", {s(L"bc"), VqsValue(2)}, L"1"},
        // charAt and charCodeAt.
        {L"abc", L"charAt", {VqsValue(-1)}, L"\"\""},
        {L"abc", L"charAt", {VqsValue(3)}, L"\"\""},
        {L"abc", L"charAt", {}, L"\"a\""},
        {L"abc", L"charCodeAt", {VqsValue(3)}, L"NaN"},
        {L"abc", L"charCodeAt", {VqsValue(1)}, L"98"},
        {L"\U0001F600", L"charCodeAt", {VqsValue(0)}, L"128512"},
        // slice counts negative positions from the end and wants a numeric start.
        {L"abc", L"slice", {VqsValue(-2)}, L"\"bc\""},
        {L"abc", L"slice", {VqsValue(1), VqsValue(-1)}, L"\"b\""},
        {L"abc", L"slice", {VqsValue(2), VqsValue(1)}, L"\"\""},
        {L"abc", L"slice", {VqsValue(true)}, L"\"bc\""},
        {L"abc", L"slice", {VqsValue(-9), VqsValue(99)}, L"\"abc\""},
        {L"abc", L"slice", {}, invalid},
        {L"abc", L"slice", {s(L"1")}, invalid},
        // substring swaps and sends bad positions to the end.
        {L"abc", L"substring", {}, L"\"\""},
        {L"abc", L"substring", {VqsValue(-1)}, L"\"\""},
        {L"abc", L"substring", {VqsValue(1)}, L"\"bc\""},
        {L"abc", L"substring", {VqsValue(1), VqsValue(-1)}, L"\"bc\""},
        {L"abc", L"substring", {VqsValue(2), VqsValue(0)}, L"\"ab\""},
        {L"abc", L"substring", {VqsValue(0), VqsValue(2)}, L"\"ab\""},
        // replace replaces every occurrence literally.
        {L"a.b.c", L"replace", {s(L"."), s(L"-")}, L"\"a-b-c\""},
        {L"aaa", L"replace", {s(L"aa"), s(L"b")}, L"\"ba\""},
        {L"abc", L"replace", {s(L""), s(L"x")}, L"\"abc\""},
        {L"", L"replace", {s(L"a"), s(L"x")}, L"\"\""},
        {L"a$1a", L"replace", {s(L"a"), s(L"$&")}, L"\"$&$1$&\""},
        {L"n1", L"replace", {VqsValue(1), none}, L"\"n\""},
        // split.
        {L"a,b,", L"split", {s(L",")}, L"[\"a\",\"b\"]"},
        {L"a,,b", L"split", {s(L",")}, L"[\"a\",\"\",\"b\"]"},
        {L",a", L"split", {s(L",")}, L"[\"\",\"a\"]"},
        {L"abc", L"split", {s(L"")}, L"[\"a\",\"b\",\"c\"]"},
        {L"abc", L"split", {s(L""), VqsValue(2)}, L"[\"a\",\"b\"]"},
        {L"abc", L"split", {}, L"[\"abc\"]"},
        {L"", L"split", {}, L"[\"\"]"},
        {L"", L"split", {s(L",")}, L"[]"},
        {L"a,b", L"split", {s(L","), VqsValue(0)}, L"[]"},
        {L"a,b,c", L"split", {s(L","), VqsValue(2)}, L"[\"a\",\"b\"]"},
        {L"a::b", L"split", {s(L"::")}, L"[\"a\",\"b\"]"},
        // the rest.
        {L"ab", L"concat", {VqsValue(1), none, VqsValue(true)}, L"\"ab1true\""},
        {L"ab", L"concat", {}, L"\"ab\""},
        {L"aBc", L"toUpperCase", {}, L"\"ABC\""},
        {L"aBc", L"toLowerCase", {}, L"\"abc\""},
        {L"ab", L"valueOf", {}, L"\"ab\""},
        {L"ab", L"toString", {}, L"\"ab\""},
        {L"a", L"localeCompare", {s(L"a")}, L"0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(call(VqsValue(c.self), c.method, c.args), c.expected)
            << "'" << c.self << "'." << c.method << " with " << c.args.size() << " arguments";
    // For unequal texts only the sign is checked, so the size of the result may change freely.
    EXPECT_LT(VqsValue(L"a").callMethod(nullptr, L"localeCompare", {s(L"b")}).toNumber(), 0);
    EXPECT_GT(VqsValue(L"b").callMethod(nullptr, L"localeCompare", {s(L"a")}).toNumber(), 0);
}

TEST(String, AnalysisPassAnswersWithoutSearching)
{
    TestParser parser;
    // From here the methods see analysis mode and most answer with a fixed value of the right
    // type: -1, an empty string or an empty array. A real search for a in abc would give 0.
    parser.analyse = true;
    EXPECT_EQ(call(s(L"abc"), L"indexOf", {s(L"a")}, &parser), L"-1");
    EXPECT_EQ(call(s(L"abc"), L"lastIndexOf", {s(L"a")}, &parser), L"-1");
    EXPECT_EQ(call(s(L"abc"), L"replace", {s(L"a"), s(L"b")}, &parser), L"\"\"");
    EXPECT_EQ(call(s(L"abc"), L"slice", {VqsValue(1)}, &parser), L"\"\"");
    EXPECT_EQ(call(s(L"a,b"), L"split", {s(L",")}, &parser), L"[]");
    // charAt is not cut short in this mode and still gives the real character.
    EXPECT_EQ(call(s(L"abc"), L"charAt", {VqsValue(1)}, &parser), L"\"b\"");
}

TEST(String, ConversionsAndLength)
{
    struct Case {
        const wchar_t* text;
        double number;
    } cases[] = {
        {L"12", 12}, {L"  12px", 12}, {L"1e3", 1000}, {L"-2.5", -2.5}, {L"0x10", 16}, {L"\t7", 7}, {L"Infinity", INFINITY},
    };
    // Leading white space is skipped and text after the number is ignored, so "  12px" reads as
    // 12.
    for (const Case& c : cases)
        EXPECT_EQ(VqsValue(c.text).toNumber(), c.number) << c.text;
    // Texts with no number at their start give NaN, which equals nothing, itself included, hence
    // isnan.
    for (const wchar_t* text : {L"", L"abc", L"   ", L"."})
        EXPECT_TRUE(std::isnan(VqsValue(text).toNumber())) << text;
    EXPECT_EQ(VqsValue(L"abc").getProperty(nullptr, L"length").toNumber(), 3);
    // The explicit count of 5 carries the null character into the value; without it the literal
    // would already end at ab. The value's text still stops there.
    EXPECT_EQ(VqsValue(std::wstring(L"ab\0cd", 5)).toString(nullptr), L"ab");
    // An object straight from the constructor function has no length yet. Calling its String
    // method sets both text and length, and a second call on the same object replaces them.
    const VqsValue blank = VqsStringClass::constructorFuncImp();
    EXPECT_FALSE(blank.hasProperty(L"length"));
    EXPECT_EQ(blank.callMethod(nullptr, L"String", {}).toString(nullptr), L"");
    EXPECT_EQ(blank.getProperty(nullptr, L"length").toNumber(), 0);
    blank.callMethod(nullptr, L"String", {VqsValue(12.5)});
    EXPECT_EQ(blank.toString(nullptr), L"12.5");
    EXPECT_EQ(blank.getProperty(nullptr, L"length").toNumber(), 4);
    // "length" is a plain property: overwriting it changes no text.
    blank.setProperty(nullptr, L"length", VqsValue(99));
    // Index 3 of 12.5 is the last character, found although length now says 99.
    EXPECT_EQ(blank.callMethod(nullptr, L"charAt", {VqsValue(3)}).toString(nullptr), L"5");
    EXPECT_EQ(vqsStringClass.typeName, L"string");
    EXPECT_FALSE(VqsValue(L"x").hasMethod(L"Object"));
}

TEST(String, Operators)
{
    // Evaluated from the left: "" + 1 is "1", then + 2 is "12". Adding the numbers first would
    // give 3.
    EXPECT_EQ(applyOperator(applyOperator(s(L""), ttPLUS, VqsValue(1)), ttPLUS, VqsValue(2)).toString(nullptr), L"12");
    EXPECT_EQ(applyOperator(s(L"x"), ttPLUS, none).toString(nullptr), L"x");
    // A string on either side is enough to make plus a concatenation.
    EXPECT_EQ(applyOperator(VqsValue(1), ttPLUS, s(L"x")).toString(nullptr), L"1x");
    EXPECT_EQ(applyOperator(s(L"x"), ttPLUS, VqsValue(0.5)).toString(nullptr), L"x0.5");
    VqsValue left(L"a");
    EXPECT_EQ(scriptErrorOf([&] { cstrBinOper(nullptr, left, VqsValue(1), ttMINUS); }),
              L"TypeError: Operator not supported for string type.");
    // This is a C++ exception, not a script error, so scriptErrorOf would not catch it.
    EXPECT_THROW(applyOperator(s(L"a"), ttMUL, VqsValue(1)), std::logic_error);
}
