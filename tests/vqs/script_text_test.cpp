// Printable forms inside a script-text scope: what the recorder writes of the agent's values reads
// back as those values, and a value that would print without end ends with an error instead.

#include "interp_fixture.h"
#include "support/value_builders.h"
#include "vqs/vqsdate.h"
#include "vqs/vqserrorbase.h"
#include "vqs/vqsscripttext.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace vqstest;

namespace {

// Far above what any text here needs, so a scope of this size turns on the script-text forms
// without its limit being met.
constexpr size_t generous = 1000000;

// The length is set after the elements, so it can exceed them: {1, 2, 3} with 2000000000 still
// holds three elements.
VqsValue arrayOfLength(std::initializer_list<int> elements, int length)
{
    std::vector<VqsValue> values;
    for (int e : elements)
        values.push_back(VqsValue(e));
    const VqsValue array = arr(values);
    array.setProperty(nullptr, L"length", VqsValue(length));
    return array;
}

// The text must be an expression, since it becomes the initializer of a global variable. It is
// parsed and run, so a text that only looks right does not pass.
VqsValue readBack(const std::wstring& text)
{
    Interp s(L"var r = " + text + L";");
    s.run();
    return s.global(L"r");
}

// The message of the engine error that the call throws; empty when it throws none.
template <class F>
std::wstring engineErrorOf(F&& call)
{
    try {
        call();
    } catch (const VqsException& e) {
        // Other exception types are not caught here and pass on to the caller.
        return e.message;
    }
    return L"";
}

TEST(ScriptTextScope, ArraysWalkNoFurtherThanTheElementsTheyHold)
{
    // Length and elements agree, a hole below, a length far beyond them.
    const VqsValue dense = arrayOfLength({1, 2, 3}, 3);
    const VqsValue holed = arr({VqsValue(1), VqsValue(), VqsValue(3)});
    // Deleting the element leaves the length at 3, with elements at 0 and 2 only.
    holed.deleteProperty(nullptr, L"1");
    const VqsValue huge = arrayOfLength({1, 2, 3}, 2000000000);
    EXPECT_EQ(dense.toPrintableString(2), L"[1,2,3]");
    EXPECT_EQ(holed.toPrintableString(2), L"[1,null,3]");
    // The huge array is printed only from here on, because outside a scope the walk goes by
    // length, as the null for the hole shows. Inside, the number of elements held bounds it: the
    // holed array holds two, so indexes 0 and 1 are printed and the 3 at index 2 is not.
    const VqsScriptTextScope scope(generous);
    EXPECT_EQ(dense.toPrintableString(2), L"[1,2,3]");
    EXPECT_EQ(holed.toPrintableString(2), L"[1,null]");
    EXPECT_EQ(huge.toPrintableString(2), L"[1,2,3]");
    EXPECT_EQ(huge.toString(nullptr), L"1,2,3");
    EXPECT_EQ(arr({huge, huge}).toString(nullptr), L"1,2,3,1,2,3");
}

TEST(ScriptTextScope, DatesAreTheExpressionThatMakesThem)
{
    const VqsValue date = VqsDateClass::constructorFuncImp();
    // One millisecond more than a day before the epoch, so a lost sign or a rounding to seconds
    // would show.
    static_cast<VqsDateImp*>(date.getImp())->setDateNumericMS(-86400001);
    EXPECT_EQ(date.toPrintableString(1).find(L"new Date"), std::wstring::npos);
    std::wstring text;
    {
        const VqsScriptTextScope scope(generous);
        EXPECT_EQ(arr({date}).toPrintableString(2), L"[new Date(-86400001)]");
        text = date.toPrintableString(1);
    }
    const VqsValue back = readBack(text);
    // Must stop the test on failure, since the cast below relies on the class.
    ASSERT_EQ(back.getClass(), &vqsDateClass);
    EXPECT_EQ(static_cast<VqsDateImp*>(back.getImp())->getDateNumericMS(), -86400001);
}

TEST(ScriptTextScope, StringsLongerThanOneLiteralAreASumOfLiterals)
{
    // Three characters more than one literal takes. In the sum the first literal is filled to the
    // limit and the quote, the b and the newline go into the second.
    const std::wstring text = std::wstring(VqsLexer::maxStringLength, L'a') + L"\"b\n";
    EXPECT_EQ(VqsValue(text).toPrintableString(1), L"\"" + std::wstring(VqsLexer::maxStringLength, L'a') +
                                                       L"\\\"b\\n\"");
    const VqsScriptTextScope scope(generous);
    const std::wstring sum = VqsValue(text).toPrintableString(1);
    EXPECT_EQ(sum, L"\"" + std::wstring(VqsLexer::maxStringLength, L'a') + L"\"+\"\\\"b\\n\"");
    EXPECT_EQ(readBack(sum).toString(nullptr), text);
    // Exactly at the limit, where one literal must still be accepted by the lexer.
    const std::wstring exact(VqsLexer::maxStringLength, L'c');
    EXPECT_EQ(readBack(VqsValue(exact).toPrintableString(1)).toString(nullptr), exact);
}

TEST(ScriptTextScope, APropertyNameLongerThanOneLiteralIsAnError)
{
    const VqsValue object = obj({{std::wstring(VqsLexer::maxStringLength + 1, L' '), VqsValue(1)}});
    // The name has one character over the limit; two braces, two quotes, the colon and the 1 add
    // six, which makes seven.
    EXPECT_EQ(object.toPrintableString(1).size(), VqsLexer::maxStringLength + 7u);
    const VqsScriptTextScope scope(generous);
    EXPECT_EQ(engineErrorOf([&] { object.toPrintableString(1); }),
              L"A property name of more than 4096 characters cannot be written as script text");
}

TEST(ScriptTextScope, ASharedPartAtEveryLevelEndsWithAnErrorInsteadOfATextWithoutEnd)
{
    // The number repeats the scope's limit below, so the two change together.
    const std::wstring tooLarge = L"The value is too large to be written as script text (more than 100000 characters "
                                  L"or elements)";
    {
        // Each level holds the next one a hundred times: printed in full, 10^10 texts of the last.
        VqsValue level = arr({VqsValue(L"leaf")});
        for (int depth = 0; depth < 5; ++depth)
            level = arr(std::vector<VqsValue>(100, level));
        // It refers to itself, so the enclosing block has to end and drop this handle before the
        // collector runs.
        const VqsValue cycle = obj({});
        for (int i = 0; i < 100; ++i)
            cycle.setProperty(nullptr, L"p" + std::to_wstring(i), cycle);
        // A locator of many parts that share one long text.
        const VqsValue locator = propertyListLocator(obj({{L"label", VqsValue(std::wstring(5000, L'x'))}}));
        // A hundred more parts of 5000 characters come to over 500000, though a single one would
        // fit the limit.
        auto* parts = static_cast<VqsLocatorImp*>(locator.getImp());
        for (int i = 0; i < 100; ++i)
            parts->addPropertyListPart(parts->parts()[0]);
        for (const auto& print : std::vector<std::function<void()>>{
                 [&] { level.toPrintableString(5); }, [&] { level.toString(nullptr); },
                 [&] { cycle.toPrintableString(5); }, [&] { locator.toString(nullptr); }}) {
            // A new scope for each print, so that none starts with a count already used up by the
            // one before.
            const VqsScriptTextScope scope(100000);
            EXPECT_EQ(engineErrorOf(print), tooLarge);
        }
    }
    // The object that holds itself goes only through the collector.
    vqsComplexValueManager.GC();
}

TEST(ScriptTextScope, AnInnerScopeCountsOnInTheOuterOne)
{
    const VqsValue six = arr(std::vector<VqsValue>(6, VqsValue(1)));
    const VqsScriptTextScope outer(15);
    EXPECT_EQ(six.toPrintableString(1), L"[1,1,1,1,1,1]");
    // Opened after the first print, and its larger limit does not lift the outer one. By elements
    // alone, two prints make 12 of 15 and a third would make 18.
    const VqsScriptTextScope inner(generous);
    EXPECT_EQ(six.toPrintableString(1), L"[1,1,1,1,1,1]");
    EXPECT_NE(engineErrorOf([&] { six.toPrintableString(1); }), L"");
}

} // namespace
