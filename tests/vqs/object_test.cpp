/*
 * Checks script objects and function values through VqsValue handles: printed text, property
 * storage, collector references, deep comparison and method calls. The helpers object() and
 * function() build the values, and deepEqual() gives each comparison a fresh visited set. When a
 * script function is called, the body lambda of a TestParser supplies its result, which lets a
 * test observe the arguments and the function that was run.
 */
#include "vqs/vqsarray.h"
#include "vqs/vqsfunc.h"
#include "vqs/vqsobject.h"

#include "operators.h"
#include "test_parser.h"

#include <gtest/gtest.h>

using namespace Omrel::VQS;

namespace {

VqsValue object()
{
    return VqsObjectClass::constructorFuncImp();
}

// The order of params is the order in the printed signature, so {L"a", L"b"} stored under fn reads
// fn(a,b).
VqsValue function(std::initializer_list<const wchar_t*> params, const wchar_t* doc = L"")
{
    auto* imp = new VqsFuncImp;
    for (const wchar_t* p : params)
        imp->params.push_back(p);
    imp->description = doc;
    return VqsValue::newComplex(imp);
}

bool deepEqual(const VqsValue& a, const VqsValue& b)
{
    // Holds what this one comparison has visited; sharing it between calls would let an earlier
    // result influence a later one.
    DeepCompareSet visited;
    return a.isEqualDeep(nullptr, b, visited);
}

} // namespace

TEST(Object, PrintableFormOfNestedObjectsAndNames)
{
    VqsValue inner = object();
    VqsValue outer = object();
    // The argument is the number of levels to open: at 0 even an empty object is shortened to
    // {...}, at 1 it shows as {}.
    EXPECT_EQ(outer.toPrintableString(0), L"{...}");
    EXPECT_EQ(outer.toPrintableString(1), L"{}");
    // Names are added out of order because the output is sorted by character: "10" precedes "2"
    // since '1' < '2', and B precedes a.
    outer.setProperty(nullptr, L"b", inner);
    outer.setProperty(nullptr, L"a", VqsValue(L"x\"y"));
    outer.setProperty(nullptr, L"with blank", VqsValue());
    outer.setProperty(nullptr, L"q\"uote", VqsValue(true));
    outer.setProperty(nullptr, L"10", VqsValue(1));
    outer.setProperty(nullptr, L"2", VqsValue(2));
    outer.setProperty(nullptr, L"B", VqsValue(3));
    outer.setProperty(nullptr, L"null", VqsValue(4));
    // Set after inner was stored in outer, yet visible through outer below, so the property refers
    // to the same object and holds no copy.
    inner.setProperty(nullptr, L"deep", object());
    // Names that are no identifiers, keywords included, are string literals, so the text reads back.
    EXPECT_EQ(outer.toPrintableString(1), L"{\"10\":1, \"2\":2, B:3, a:\"x\\\"y\", b:{...}, \"null\":4, "
                                          L"\"q\\\"uote\":true, \"with blank\":null}");
    EXPECT_EQ(outer.toPrintableString(2), L"{\"10\":1, \"2\":2, B:3, a:\"x\\\"y\", b:{deep:{...}}, \"null\":4, "
                                          L"\"q\\\"uote\":true, \"with blank\":null}");
    EXPECT_EQ(outer.toString(nullptr), L"Object");
    EXPECT_EQ(outer.callMethod(nullptr, L"toString", {}).toString(nullptr), L"Object");
}

TEST(Object, PropertiesReplaceKeepAndDelete)
{
    VqsValue o = object();
    o.setProperty(nullptr, L"a", VqsValue(1));
    o.setProperty(nullptr, L"a", VqsValue(2));
    // A null value still counts as a present property. Reading an absent name also gives an empty
    // value, so only hasProperty tells the two apart.
    o.setProperty(nullptr, L"n", VqsValue());
    EXPECT_EQ(o.getProperty(nullptr, L"a").toNumber(), 2);
    EXPECT_TRUE(o.hasProperty(L"n"));
    o.deleteProperty(nullptr, L"a");
    // Deleting a name that does not exist passes without an error.
    o.deleteProperty(nullptr, L"absent");
    EXPECT_FALSE(o.hasProperty(L"a"));
    EXPECT_TRUE(o.getProperty(nullptr, L"a").isEmpty());
}

TEST(Object, ReferencesForTheCollectorInNameOrder)
{
    VqsValue o = object();
    VqsValue a = object();
    VqsValue c = object();
    o.setProperty(nullptr, L"c", c);
    o.setProperty(nullptr, L"b", VqsValue(1));
    o.setProperty(nullptr, L"a", a);
    VqsComplexValueImp* marker = o.getImp();
    // Starts with one entry to show that getImpReferences appends and does not clear. The number b
    // adds nothing, so the size is 1 + 2 = 3.
    Omrel::Containers::Vector<VqsComplexValueImp*> refs{marker};
    o.getImp()->getImpReferences(refs);
    ASSERT_EQ(refs.size(), 3u);
    EXPECT_EQ(refs[0], marker);
    EXPECT_EQ(refs[1], a.getImp());
    EXPECT_EQ(refs[2], c.getImp());
}

TEST(Object, DeepEquality)
{
    VqsValue a = object();
    VqsValue b = object();
    EXPECT_TRUE(deepEqual(a, b));
    EXPECT_FALSE(deepEqual(a, VqsValue(1)));
    EXPECT_FALSE(deepEqual(a, VqsValue()));
    a.setProperty(nullptr, L"x", VqsValue(L"s"));
    EXPECT_FALSE(deepEqual(a, b));
    b.setProperty(nullptr, L"x", VqsValue(L"s"));
    EXPECT_TRUE(deepEqual(a, b));
    // A name holding null is not the same as a missing name. Both directions are compared, so an
    // extra property counts on either side.
    b.setProperty(nullptr, L"y", VqsValue());
    EXPECT_FALSE(deepEqual(a, b));
    EXPECT_FALSE(deepEqual(b, a));
    // Classes do not count: an empty Array equals an object holding length 0.
    VqsValue lengthOnly = object();
    lengthOnly.setProperty(nullptr, VqsObjectImp::LENGTH_PROP_NAME, VqsValue(0));
    EXPECT_TRUE(deepEqual(VqsArrayClass::constructorFuncImp(), lengthOnly));
    EXPECT_FALSE(applyOperator(a, ttEQ, b).toBool());
    EXPECT_TRUE(applyOperator(a, ttNE, VqsValue()).toBool());
    EXPECT_TRUE(applyOperator(a, ttEQ, a).toBool());
}

TEST(Object, DeepEqualityOfSelfReferringObjectsEnds)
{
    VqsValue a = object();
    VqsValue b = object();
    // Comparing self leads back to the pair (a, b); without the visited set the walk would never
    // end.
    a.setProperty(nullptr, L"self", a);
    b.setProperty(nullptr, L"self", b);
    EXPECT_TRUE(deepEqual(a, b));
    // Meeting a known pair again must not settle the whole result: z still differs, 1 against 2.
    a.setProperty(nullptr, L"z", VqsValue(1));
    b.setProperty(nullptr, L"z", VqsValue(2));
    EXPECT_FALSE(deepEqual(a, b));
    // Breaks the cycles, so neither object refers to itself any more when the handles go.
    a.deleteProperty(nullptr, L"self");
    b.deleteProperty(nullptr, L"self");
}

TEST(Object, DeepEqualityOfLongChainsNeedsNoDeepStack)
{
    // Links n objects through next and puts v on the last one; chain(3, 7) gives
    // {next:{next:{v:7}}}. The loop starts at 1 because head is already the first.
    const auto chain = [](int n, double last) {
        VqsValue head = object();
        VqsValue tail = head;
        for (int i = 1; i < n; ++i) {
            VqsValue next = object();
            tail.setProperty(nullptr, L"next", next);
            tail = next;
        }
        tail.setProperty(nullptr, L"v", VqsValue(last));
        return head;
    };
    // One call frame per level could exhaust the stack at this length. The unequal chains differ
    // only at the far end, so the comparison has to reach it.
    const VqsValue a = chain(100000, 1);
    EXPECT_TRUE(deepEqual(a, chain(100000, 1)));
    EXPECT_FALSE(deepEqual(a, chain(100000, 2)));
    EXPECT_FALSE(deepEqual(a, chain(99999, 1)));
}

TEST(Object, FunctionPropertiesAreMethods)
{
    TestParser parser;
    // Returns the argument count, so the result 3 below shows that arguments beyond the two
    // declared parameters are passed on too.
    parser.body = [](VqsFuncImp*, const VqsValueVector& args) { return VqsValue(static_cast<int>(args.size())); };
    VqsValue o = object();
    o.setProperty(nullptr, L"fn", function({L"a", L"b"}, L"adds"));
    o.setProperty(nullptr, L"num", VqsValue(1));
    EXPECT_TRUE(o.hasMethod(L"toString"));
    EXPECT_TRUE(o.hasMethod(L"fn"));
    EXPECT_FALSE(o.hasMethod(L"num"));
    EXPECT_FALSE(o.hasMethod(L"none"));
    EXPECT_EQ(o.callMethod(&parser, L"fn", {VqsValue(1), VqsValue(2), VqsValue(3)}).toNumber(), 3);
    // Calling a property that is no function gives an empty value, not an error.
    EXPECT_TRUE(o.callMethod(&parser, L"num", {}).isEmpty());
    std::wstring signature, description;
    ASSERT_TRUE(o.getMethodSignature(&parser, L"fn", signature, description));
    EXPECT_EQ(signature, L"fn(a,b)");
    EXPECT_EQ(description, L"adds");
    ASSERT_TRUE(o.getMethodSignature(&parser, L"toString", signature, description));
    EXPECT_EQ(signature, L"toString()");
    EXPECT_FALSE(o.getMethodSignature(&parser, L"num", signature, description));
}

TEST(Function, ValueTextsAndClass)
{
    TestParser parser;
    VqsFuncImp* seen = nullptr;
    parser.body = [&](VqsFuncImp* f, const VqsValueVector& args) {
        seen = f;
        return args.empty() ? VqsValue() : args[0];
    };
    const VqsValue f = function({});
    EXPECT_EQ(f.toString(&parser), L"");
    EXPECT_EQ(f.callMethod(&parser, L"toString", {}).toString(nullptr), L"");
    EXPECT_EQ(f.getClass()->typeName, L"object");
    EXPECT_FALSE(f.hasMethod(L"Object"));
    // A function's text is empty, so appending it leaves "x" as it was.
    EXPECT_EQ(applyOperator(VqsValue(L"x"), ttPLUS, f).toString(nullptr), L"x");
    auto* imp = static_cast<VqsFuncImp*>(f.getImp());
    EXPECT_EQ(imp->execute(&parser, {VqsValue(7)}).toNumber(), 7);
    EXPECT_EQ(seen, imp);
    // Starts non-empty to show that an empty description overwrites the old text. The name in the
    // signature comes from the caller.
    std::wstring signature, description = L"old";
    EXPECT_TRUE(imp->getSelfSignature(&parser, L"add", signature, description));
    EXPECT_EQ(signature, L"add()");
    EXPECT_EQ(description, L"");
    EXPECT_EQ(vqsFuncClass.constructorFunc, nullptr);
}
