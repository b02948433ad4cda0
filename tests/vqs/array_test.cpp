/*
 * Builds script arrays from C++, calls their methods by name and compares the outcome as text. One
 * helper renders an array as its elements plus its length, keeping a deleted element apart from a
 * null one. Another runs a method and turns either its result or the script error it raised into a
 * string, so plain results and failures are checked the same way. Most calls pass no interpreter.
 * Tests that need a compare function, cycle tracking or an analysis pass supply a TestParser.
 */
#include "vqs/vqsarray.h"
#include "vqs/vqserror.h"
#include "vqs/vqsfunc.h"

#include "operators.h"
#include "test_parser.h"

#include <gtest/gtest.h>

using namespace Omrel::VQS;

namespace {

// The script's null. As an element it is present and prints as "null", unlike a hole, which layout
// prints as "_".
const VqsValue none;

// Items take the indexes from 0 upwards, and a null item still counts as an element.
VqsValue array(const VqsValueVector& items)
{
    return VqsArrayImp::createFromVector(items);
}

// Elements in index order with holes as "_", then "|" and the length: "1,_,null|3".
std::wstring layout(const VqsValue& a)
{
    // The cast is unchecked, so only a value known to be an array may be passed in.
    auto* imp = static_cast<VqsArrayImp*>(a.getImp());
    const int len = imp->length();
    std::wstring text;
    for (int k = 0; k < len; ++k) {
        if (k > 0)
            text += L",";
        const std::wstring name = std::to_wstring(k);
        // Presence is asked first because a hole and a null element must not print alike. Depth 2
        // puts strings in quotes and shows arrays one level down, so the number 3 and the text "3"
        // stay apart.
        text += a.hasProperty(name) ? a.getProperty(nullptr, name).toPrintableString(2) : L"_";
    }
    return text + L"|" + std::to_wstring(len);
}

// Deleting an element leaves the length alone, which is what makes the hole: items 1,2,3 with hole
// 2 give "1,2,_|3".
VqsValue withHoles(const VqsValueVector& items, std::initializer_list<int> holes)
{
    VqsValue a = array(items);
    for (int hole : holes)
        a.deleteProperty(nullptr, std::to_wstring(hole));
    return a;
}

// The function object has no script code of its own. What a call to it returns comes from the body
// lambda of the TestParser in use, so set that before sorting with it.
VqsValue function()
{
    return VqsValue::newComplex(new VqsFuncImp);
}

// Gives the method's result as text, or the error's text if it raised one. An array result uses
// layout and everything else its printable form, so an empty array reads "|0" while an empty
// string reads as two quote marks.
std::wstring call(const VqsValue& self, const wchar_t* method, const VqsValueVector& args,
                  VqsParserBase* parser = nullptr)
{
    std::wstring text;
    const std::wstring error = scriptErrorOf([&] {
        const VqsValue result = self.callMethod(parser, method, args);
        text = result.isObject() && result.getClass() == &vqsArrayClass ? layout(result)
                                                                         : result.toPrintableString(2);
    });
    return error.empty() ? text : error;
}

} // namespace

// Covers how a length comes about: from the constructor's arguments, from writing past the end,
// and from setting the length property.
TEST(Array, ConstructorAndLengthRules)
{
    // Constructing takes two steps, creating the object and then calling the method named after
    // the class on it. The error can therefore be caught while the object is still at hand.
    const auto make = [](const VqsValueVector& args) {
        const VqsValue a = VqsArrayClass::constructorFuncImp();
        const std::wstring error = scriptErrorOf([&] { a.callMethod(nullptr, L"Array", args); });
        return error.empty() ? layout(a) : error;
    };
    // A single whole number is a length and makes holes. Numeric text or a fraction becomes the
    // only element instead, and a negative number is refused.
    EXPECT_EQ(make({VqsValue(3)}), L"_,_,_|3");
    EXPECT_EQ(make({VqsValue(L"3")}), L"\"3\"|1");
    EXPECT_EQ(make({VqsValue(2.5)}), L"2.5|1");
    EXPECT_EQ(make({VqsValue(-1)}), L"RangeError: Invalid length");
    EXPECT_EQ(make({}), L"|0");
    EXPECT_EQ(make({VqsValue(1), VqsValue(2)}), L"1,2|2");

    VqsValue a = array({});
    // Writing at index 5 of an empty array stretches it to length 6 and leaves 0 to 4 as holes.
    a.setProperty(nullptr, L"5", VqsValue(5));
    EXPECT_EQ(layout(a), L"_,_,_,_,_,5|6");
    a.setProperty(nullptr, L"2", VqsValue(2));
    // These names are not the plain spelling of an index, so they are stored as properties of
    // their own. Element 2 keeps its value although "02" is written with 0.
    a.setProperty(nullptr, L"02", VqsValue(0));
    a.setProperty(nullptr, L"x", VqsValue(0));
    a.setProperty(nullptr, L"+3", VqsValue(0));
    EXPECT_EQ(layout(a), L"_,_,2,_,_,5|6");
    // Shortening from 6 to 2 removes elements 2 and 5 but none of the oddly spelled names, not
    // even "02".
    a.setProperty(nullptr, L"length", VqsValue(2));
    EXPECT_EQ(layout(a), L"_,_|2");
    for (const wchar_t* kept : {L"02", L"x", L"+3"})
        EXPECT_TRUE(a.hasProperty(kept)) << kept;
    EXPECT_FALSE(a.hasProperty(L"5"));
    // Fractions, text that is no number, negatives, 2 to the power of 32 and null are all refused,
    // and the length stays 2 after each failure.
    for (VqsValue bad : {VqsValue(2.5), VqsValue(L"abc"), VqsValue(-1), VqsValue(4294967296.0), VqsValue()})
        EXPECT_EQ(scriptErrorOf([&] { a.setProperty(nullptr, L"length", bad); }), L"RangeError: Invalid length");
    EXPECT_EQ(layout(a), L"_,_|2");
    // Numeric text is accepted as a length here, although the constructor treats it as an element.
    // Growing adds holes only.
    a.setProperty(nullptr, L"length", VqsValue(L"4"));
    EXPECT_EQ(layout(a), L"_,_,_,_|4");

    VqsValue b = array({});
    // A name such as "03" still raises the length, here to 4, without filling element 3. In the
    // same way " 7" raises it to 8.
    b.setProperty(nullptr, L"03", VqsValue(3));
    EXPECT_EQ(layout(b), L"_,_,_,_|4");
    b.setProperty(nullptr, L" 7", VqsValue(7));
    EXPECT_EQ(static_cast<VqsArrayImp*>(b.getImp())->length(), 8);
    // Negative, fractional and too large names leave the length at 8.
    b.setProperty(nullptr, L"-1", VqsValue(0));
    b.setProperty(nullptr, L"1.5", VqsValue(0));
    b.setProperty(nullptr, L"99999999999", VqsValue(0));
    EXPECT_EQ(static_cast<VqsArrayImp*>(b.getImp())->length(), 8);
    // This index would need a length of 2147483648, one more than a 32-bit int holds, so the
    // length does not move.
    b.setProperty(nullptr, L"2147483647", VqsValue(0));
    EXPECT_EQ(static_cast<VqsArrayImp*>(b.getImp())->length(), 8);
    EXPECT_TRUE(b.toBool());
}

// Each row runs one method without an interpreter and checks both what it returns and what it
// leaves in the array. A negative start counts from the end: splice(-1, 1) on 1,2,3 starts at 3 -
// 1 = 2 and removes the 3. Concat takes over the elements of an array argument as they are but
// turns a loose argument into text, so 4 arrives as "4" and null as an empty string.
TEST(Array, MethodTable)
{
    const VqsValue n1(1), n2(2), n3(3);
    // Holes travel differently by method: slice, splice, concat, unshift and reverse keep them,
    // while shift turns the hole in 1,_,3 into a null. Sort puts nulls behind the other values and
    // holes behind the nulls.
    struct Case {
        VqsValue self;
        const wchar_t* method;
        VqsValueVector args;
        // The returned value in the form that call gives it.
        std::wstring result;
        // The layout of self once the method has run. For slice, concat and join it must equal the
        // starting layout.
        std::wstring after;
    } cases[] = {
        {withHoles({none, none, none}, {0, 1, 2}), L"join", {}, L"\",,\"", L"_,_,_|3"},
        {withHoles({none, none, none}, {0, 1, 2}), L"pop", {}, L"null", L"_,_|2"},
        {array({n1, none, n3}), L"join", {VqsValue(L"")}, L"\"13\"", L"1,null,3|3"},
        {array({n1, n2}), L"join", {VqsValue(L" - ")}, L"\"1 - 2\"", L"1,2|2"},
        {array({}), L"join", {}, L"\"\"", L"|0"},
        {array({n1, n2, n3}), L"slice", {VqsValue(-2)}, L"2,3|2", L"1,2,3|3"},
        {array({n1, n2, n3}), L"slice", {VqsValue(1), VqsValue(-1)}, L"2|1", L"1,2,3|3"},
        {array({n1, n2, n3}), L"slice", {VqsValue(5)}, L"|0", L"1,2,3|3"},
        {array({n1, n2, n3}), L"slice", {VqsValue(2), VqsValue(1)}, L"|0", L"1,2,3|3"},
        {withHoles({n1, n2, n3}, {2}), L"slice", {VqsValue(1)}, L"2,_|2", L"1,2,_|3"},
        {array({n1, n2, n3}), L"splice", {VqsValue(1)}, L"|0", L"1,2,3|3"},
        {array({n1, n2, n3}), L"splice", {VqsValue(-1), VqsValue(1)}, L"3|1", L"1,2|2"},
        {array({n1, n2, n3}), L"splice", {VqsValue(1), VqsValue(0), VqsValue(L"a"), VqsValue(L"b")}, L"|0",
         L"1,\"a\",\"b\",2,3|5"},
        {array({n1, n2, n3}), L"splice", {VqsValue(0), VqsValue(2), VqsValue(L"x")}, L"1,2|2", L"\"x\",3|2"},
        {array({n1, n2, n3}), L"splice", {VqsValue(1), VqsValue(99)}, L"2,3|2", L"1|1"},
        {array({n1, n2, n3}), L"splice", {}, L"|0", L"1,2,3|3"},
        {withHoles({n1, n2, n3, VqsValue(4)}, {2}), L"splice", {VqsValue(0), VqsValue(1)}, L"1|1", L"2,_,4|3"},
        {array({n1}), L"concat", {array({n2, n3}), VqsValue(4)}, L"1,2,3,\"4\"|4", L"1|1"},
        {array({n1}), L"concat", {VqsValue(2), none, VqsValue(L"s")}, L"1,\"2\",\"\",\"s\"|4", L"1|1"},
        {array({n1}), L"concat", {withHoles({n2, n3}, {1})}, L"1,2,_|3", L"1|1"},
        {array({n1}), L"push", {}, L"1", L"1|1"},
        {array({n1}), L"push", {n2, n3}, L"3", L"1,2,3|3"},
        {array({n1}), L"unshift", {}, L"1", L"1|1"},
        {withHoles({n1, n2}, {1}), L"unshift", {n3}, L"3", L"3,1,_|3"},
        {array({}), L"pop", {}, L"null", L"|0"},
        {array({n1, n2}), L"pop", {}, L"2", L"1|1"},
        {withHoles({n1, n2, n3}, {1}), L"shift", {}, L"1", L"null,3|2"},
        {array({}), L"shift", {}, L"null", L"|0"},
        {withHoles({n1, n2, n3, VqsValue(4)}, {1}), L"reverse", {}, L"4,3,_,1|4", L"4,3,_,1|4"},
        {array({n3, VqsValue(10), VqsValue(9)}), L"sort", {}, L"10,3,9|3", L"10,3,9|3"},
        {withHoles({VqsValue(L"b"), none, VqsValue(L"a"), none, none, VqsValue(L"c")}, {3}), L"sort", {VqsValue(1)},
         L"\"a\",\"b\",\"c\",null,null,_|6", L"\"a\",\"b\",\"c\",null,null,_|6"},
    };
    for (const Case& c : cases) {
        // Taken before the call because many methods change the array, and a failure message
        // should show what the method started from.
        const std::wstring before = layout(c.self);
        EXPECT_EQ(call(c.self, c.method, c.args), c.result) << before << " ." << c.method;
        EXPECT_EQ(layout(c.self), c.after) << before << " ." << c.method;
    }
}

// The compare function's answer decides the order, and its errors reach the caller of sort.
TEST(Array, SortWithACompareFunction)
{
    TestParser parser;
    parser.body = [](VqsFuncImp*, const VqsValueVector& args) {
        return VqsValue(args[0].toNumber() - args[1].toNumber());
    };
    // Ordered by text, 10 would come before 3, so the expected order shows that the numeric
    // comparison was used. The null ends up behind the 10, as it does without a function.
    const VqsValue a = array({VqsValue(3), VqsValue(10), VqsValue(9), VqsValue(-1), VqsValue(), VqsValue(5)});
    a.callMethod(&parser, L"sort", {function()});
    EXPECT_EQ(layout(a), L"-1,3,5,9,10,null|6");
    EXPECT_GT(parser.calls, 0);

    // A fractional answer counts by its integer part: 0.5 is "equal".
    parser.body = [](VqsFuncImp*, const VqsValueVector&) { return VqsValue(0.5); };
    // Text order would swap these two, and so would taking 0.5 as greater than zero. Keeping 2,1
    // shows the answer was cut to 0.
    const VqsValue b = array({VqsValue(2), VqsValue(1)});
    b.callMethod(&parser, L"sort", {function()});
    EXPECT_EQ(layout(b), L"2,1|2");

    // Errors of the compare function pass out.
    parser.body = [](VqsFuncImp*, const VqsValueVector&) -> VqsValue { throwVqsTypeError(L"bad compare"); };
    EXPECT_EQ(call(b, L"sort", {function()}, &parser), L"TypeError: bad compare");
}

TEST(Array, SortsManyNumbersByText)
{
    VqsValueVector items;
    // 7919 shares no factor with 500, so the remainders are the numbers 0 to 499, each once, in
    // scrambled order: 0, 419, 338 and so on.
    for (int i = 0; i < 500; ++i)
        items.push_back(VqsValue((i * 7919) % 500));
    const VqsValue a = array(items);
    a.callMethod(nullptr, L"sort", {});
    auto* imp = static_cast<VqsArrayImp*>(a.getImp());
    // Neighbours are compared as text, since without a function 10 sorts before 9.
    for (int k = 1; k < 500; ++k)
        EXPECT_LE(a.getProperty(nullptr, std::to_wstring(k - 1)).toString(nullptr),
                  a.getProperty(nullptr, std::to_wstring(k)).toString(nullptr));
    EXPECT_EQ(imp->length(), 500);
}

TEST(Array, DefaultSortOrdersMixedValuesByTheirTexts)
{
    // Index 8, the number 0, is deleted to leave a hole. The empty string sorts first, yet null
    // goes behind all texts although it joins as empty text. Capitals come before small letters,
    // so "B" precedes "abc".
    const VqsValue a = withHoles({VqsValue(10), VqsValue(L"9"), VqsValue(2), VqsValue(L"abc"), VqsValue(true), none,
                                  VqsValue(L"1e2"), VqsValue(1.5), VqsValue(0), VqsValue(L"B"), VqsValue(-3),
                                  VqsValue(L"10"), VqsValue(L"")},
                                 {8});
    a.callMethod(nullptr, L"sort", {});
    // Numbers stay numbers; equal texts may come in either order, so "10" and 10 are looked at apart.
    const std::wstring sorted = layout(a);
    EXPECT_TRUE(sorted == L"\"\",-3,1.5,10,\"10\",\"1e2\",2,\"9\",\"B\",\"abc\",true,null,_|13" ||
                sorted == L"\"\",-3,1.5,\"10\",10,\"1e2\",2,\"9\",\"B\",\"abc\",true,null,_|13")
        << std::string(sorted.begin(), sorted.end());
}

TEST(Array, DefaultSortStoppedByAFailingConversionKeepsEveryElement)
{
    // The array holds itself: its text is a cycle, found when a comparison first needs it.
    const VqsValue a = array({VqsValue(5), VqsValue(4), VqsValue(3), VqsValue(2), VqsValue(1), VqsValue(0)});
    // The array becomes its own element 6, so asking for that element's text can never finish
    // normally.
    a.callMethod(nullptr, L"push", {a});
    EXPECT_EQ(call(a, L"sort", {}), L"Error: Stack overflow");
    // The exchange made before the failing comparison stays, as it would with one exchange at a time.
    std::wstring numbers;
    for (int k = 0; k < 6; ++k)
        numbers += a.getProperty(nullptr, std::to_wstring(k)).toString(nullptr);
    // Only 5 and 0 have changed places when the error arrives. No number is lost or doubled.
    EXPECT_EQ(numbers, L"043215");
    // Identity is compared rather than text, because the text of this element raises the error
    // again.
    EXPECT_EQ(a.getProperty(nullptr, L"6").getImp(), a.getImp());
    // Emptying the array takes it out of itself, so no cycle is left when the test ends.
    a.setProperty(nullptr, L"length", VqsValue(0));
}

TEST(Array, TextFormsAndSelfContainingArrays)
{
    TestParser parser;
    const VqsValue a = array({VqsValue(1), VqsValue(), VqsValue(L"x"), array({VqsValue(2), VqsValue(3)})});
    EXPECT_EQ(a.toString(&parser), L"1,,x,2,3");
    EXPECT_EQ(a.callMethod(&parser, L"toString", {}).toString(nullptr), L"1,,x,2,3");
    // The argument is the number of levels to open. An array below that level prints as "[...]".
    EXPECT_EQ(a.toPrintableString(0), L"[...]");
    EXPECT_EQ(a.toPrintableString(1), L"[1,null,\"x\",[...]]");
    EXPECT_EQ(a.toPrintableString(2), L"[1,null,\"x\",[2,3]]");
    EXPECT_EQ(array({}).toPrintableString(1), L"[]");

    // Index 4 is the current length, so this appends the array to itself.
    a.setProperty(&parser, L"4", a);
    EXPECT_EQ(call(a, L"join", {}, &parser), L"Error: Stack overflow");
    EXPECT_EQ(scriptErrorOf([&] { a.toString(&parser); }), L"Error: Stack overflow");
    EXPECT_EQ(scriptErrorOf([&] { applyOperator(VqsValue(L"s"), ttPLUS, a, &parser); }), L"Error: Stack overflow");
    // The three failed conversions must leave nothing behind in the interpreter's recursion
    // record.
    EXPECT_EQ(parser.recursion.size(), 0);
    // The printable form stops at its depth limit, so a cycle is cut short there instead of
    // raising an error.
    EXPECT_EQ(a.toPrintableString(2), L"[1,null,\"x\",[2,3],[1,null,\"x\",[...],[...]]]");
    a.deleteProperty(&parser, L"4");
}

TEST(Array, NestedArraysJoinWithCommasInsideTheSeparator)
{
    TestParser parser;
    // The given separator stands only between the outermost elements, while inner arrays always
    // use commas. The final null adds empty text, which is why the result ends in a comma.
    const VqsValue a = array({array({VqsValue(1), VqsValue(2)}), array({VqsValue(3), array({VqsValue(4), none})})});
    EXPECT_EQ(call(a, L"join", {VqsValue(L" - ")}, &parser), L"\"1,2 - 3,4,\"");
    // The same array appearing several times is not a cycle. Only an array met again inside itself
    // may raise the error.
    const VqsValue shared = array({VqsValue(L"s")});
    EXPECT_EQ(array({shared, array({shared}), shared}).toString(&parser), L"s,s,s");
}

// The text of an array walked its nesting by recursion: a hundred thousand levels overflowed the stack.
TEST(Array, TextOfAnArrayNestedFarDeeperThanTheStackAllows)
{
    TestParser parser;
    const int depth = 100000;
    VqsValue a = array({VqsValue(L"core")});
    // Every level holds a single element, so the text has no commas and is just "core" at whatever
    // depth.
    for (int i = 0; i < depth; ++i)
        a = array({a});
    EXPECT_EQ(a.toString(&parser), L"core");
    EXPECT_EQ(a.toString(nullptr), L"core");
    EXPECT_EQ(applyOperator(VqsValue(L"text "), ttPLUS, a, &parser).toString(nullptr), L"text core");
    EXPECT_EQ(call(a, L"join", {VqsValue(L"|")}, &parser), L"\"core\"");
    EXPECT_EQ(parser.recursion.size(), 0);

    // A cycle far down is still found, with or without an interpreter.
    VqsValue bottom = a;
    // Follows element 0 down 50000 levels, to the middle of the nesting.
    for (int i = 0; i < depth / 2; ++i)
        bottom = bottom.getProperty(nullptr, L"0");
    // Closes the loop from the middle back to the outermost array.
    bottom.setProperty(nullptr, L"1", a);
    EXPECT_EQ(scriptErrorOf([&] { a.toString(&parser); }), L"Error: Stack overflow");
    EXPECT_EQ(scriptErrorOf([&] { a.toString(nullptr); }), L"Error: Stack overflow");
    EXPECT_EQ(parser.recursion.size(), 0);
    bottom.setProperty(nullptr, L"1", none);
}

TEST(Array, AnalysisPassHasNoSideEffectsWhereTheMethodsTest)
{
    TestParser parser;
    parser.analyse = true;
    const VqsValue a = array({VqsValue(2), VqsValue(1)});
    EXPECT_EQ(call(a, L"join", {}, &parser), L"\"\"");
    EXPECT_EQ(a.toString(&parser), L"");
    EXPECT_EQ(call(a, L"sort", {}, &parser), L"2,1|2");
    EXPECT_EQ(call(a, L"reverse", {}, &parser), L"2,1|2");
    EXPECT_EQ(call(a, L"slice", {VqsValue(0)}, &parser), L"|0");
    EXPECT_EQ(call(a, L"concat", {VqsValue(3)}, &parser), L"|0");
    EXPECT_EQ(call(a, L"splice", {VqsValue(0), VqsValue(1)}, &parser), L"\"\"");
    a.setProperty(&parser, L"5", VqsValue(5));
    // Push reports the length it would have reached, 2 + 1 = 3, yet the layout below still has two
    // elements. The write to index 5 above is dropped too.
    EXPECT_EQ(call(a, L"push", {VqsValue(3)}, &parser), L"3");
    EXPECT_EQ(layout(a), L"2,1|2");
    // Building from C++ involves no interpreter, so the flag has no say in it.
    const VqsValue built = VqsArrayImp::createFromVector({VqsValue(1)});
    EXPECT_EQ(layout(built), L"1|1");
}

TEST(Array, ClassDescription)
{
    std::wstring signature, description;
    const VqsValue a = array({});
    // The signature and description are filled in through the last two arguments, so the test
    // stops here if the method is not found.
    ASSERT_TRUE(a.getMethodSignature(nullptr, L"pop", signature, description));
    EXPECT_EQ(signature, L"pop()");
    ASSERT_TRUE(a.getMethodSignature(nullptr, L"splice", signature, description));
    EXPECT_EQ(signature, L"splice(start,deleteCount[,item1[,item2[,...]]])");
    EXPECT_FALSE(a.hasMethod(L"Object"));
    EXPECT_EQ(vqsArrayClass.description, L"Array is an indexed list of objects.");
}
