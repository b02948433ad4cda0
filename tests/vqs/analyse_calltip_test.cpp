// Call tips of an analysis pass: the innermost call around the caret, its signature and
// description, and the parameter the caret is in.

#include "analyse_fixture.h"
#include "vqs/vqscalltip.h"

using namespace vqstest;

namespace {

const std::wstring declarations = L"// Adds two numbers.\nfunction add(x, y) { return x + y; }\n"
                                  L"function three(p, q, r) { }\n";

struct TipCase {
    const char* name;
    std::wstring script;
    std::wstring tip;         // "" for none
    std::wstring highlighted; // the parameter's text in the tip
    const wchar_t* callStartsAt; // the call whose "(" the tip belongs to
};

// Tests are listed under the case name alone.
void PrintTo(const TipCase& c, std::ostream* os)
{
    *os << c.name;
}

class CallTip : public testing::TestWithParam<TipCase> {};

TEST_P(CallTip, BelongsToTheInnermostCallAroundTheCaret)
{
    const TipCase& c = GetParam();
    Analysed a(declarations + c.script);
    EXPECT_EQ(a.result.m_HasCallTip, !c.tip.empty());
    EXPECT_EQ(a.result.m_CallTip, c.tip);
    if (c.tip.empty())
        return;
    EXPECT_EQ(a.highlighted(), c.highlighted);
    EXPECT_EQ(a.result.m_CallTipPos.m_Offset,
              static_cast<int>(a.text.find(c.callStartsAt, declarations.size()) + wcslen(c.callStartsAt) - 1));
    EXPECT_EQ(a.result.m_CallTipPos.m_FileName, a.s.name);
}

INSTANTIATE_TEST_SUITE_P(
    Carets, CallTip,
    testing::Values(
        TipCase{"FirstParameter", L"add(@", L"add(x,y)", L"x", L"add("},
        TipCase{"InsideTheFirstArgument", L"add(1@2, 3);", L"add(x,y)", L"x", L"add("},
        TipCase{"BehindTheComma", L"add(1, @", L"add(x,y)", L"y", L"add("},
        TipCase{"BeforeTheClosingParenthesis", L"add(1, 2@);", L"add(x,y)", L"y", L"add("},
        // Inside a nested call the inner call decides, and the outer one gets no tip.
        TipCase{"NestedFirst", L"three(1, add(@), 3);", L"add(x,y)", L"x", L"add("},
        TipCase{"NestedSecond", L"three(1, add(2, @), 3);", L"add(x,y)", L"y", L"add("},
        TipCase{"OuterAfterTheNestedCall", L"three(1, add(2, 3), @);", L"three(p,q,r)", L"r", L"three("},
        TipCase{"OuterBeforeTheNestedCall", L"three(1, @add(2, 3), 4);", L"three(p,q,r)", L"q", L"three("},
        // More arguments than parameters: the tip stands, nothing in it is highlighted.
        TipCase{"BeyondTheLastParameter", L"add(1, 2, 3, @);", L"add(x,y)", L"", L"add("},
        TipCase{"BuiltInMethod", L"var r = Math.round(@);", L"round(argument)", L"argument", L"round("},
        TipCase{"MethodOfAString", L"var s = 'abc'; s.indexOf('b', @);", L"indexOf(searchString,position)", L"position",
                L"indexOf("},
        TipCase{"BehindTheCommaAtTheEndOfTheFile", L"add(1,   @", L"add(x,y)", L"y", L"add("},
        // An inner call without help text still holds the caret: the outer call gets no tip.
        TipCase{"InnerCallWithoutHelp", L"add(1, nosuch(@));", L"", L"", L""},
        TipCase{"CaretBehindTheCall", L"add(1, 2);@", L"", L"", L""},
        TipCase{"CaretBeforeTheCall", L"@ add(1, 2);", L"", L"", L""}),
    [](const testing::TestParamInfo<TipCase>& info) { return std::string(info.param.name); });

TEST(CallTipText, TheDescriptionIsTheCommentBeforeTheFunction)
{
    Analysed a(declarations + L"add(@");
    EXPECT_NE(a.result.m_CallTipDescription.find(L"Adds two numbers."), std::wstring::npos);
}

TEST(CallTipText, TheResultKindNamesWhatWasSettledLast)
{
    // The names at the argument's start settle after the tip of the call around them.
    Analysed names(declarations + L"add(1, @2);");
    EXPECT_TRUE(names.result.m_HasCallTip);
    EXPECT_EQ(names.result.m_ResultKind, 0);
    // Here the members behind the dot settle first, the tip when the argument has ended.
    Analysed tip(declarations + L"var o = {m: 1};\nadd(o.@");
    EXPECT_TRUE(tip.result.m_HasCallTip);
    EXPECT_TRUE(tip.result.m_MemberList);
    EXPECT_EQ(tip.result.m_ResultKind, 2);
}

TEST(CallTipText, AStringMethodShowsItsRegisteredSignature)
{
    Analysed a(L"var s = 'abc'; s.indexOf(@);");
    std::wstring signature, description;
    ASSERT_TRUE(VqsValue(L"x").getMethodSignature(&a.s.parser, L"indexOf", signature, description));
    EXPECT_TRUE(a.result.m_HasCallTip);
    EXPECT_EQ(a.result.m_CallTip, signature);
    EXPECT_EQ(a.result.m_CallTipDescription, description);
}

TEST(CallTipText, CallInsideAFunctionBodyGetsItsTip)
{
    Analysed a(declarations + L"function outer(v) {\n  return add(v, @);\n}\n");
    EXPECT_EQ(a.result.m_CallTip, L"add(x,y)");
    EXPECT_EQ(a.highlighted(), L"y");
}

struct HighlightCase {
    const wchar_t* signature;
    int index;
    int start;
    int end;
};

void PrintTo(const HighlightCase& c, std::ostream* os)
{
    *os << std::string(c.signature, c.signature + wcslen(c.signature)) << " " << c.index;
}

class Highlight : public testing::TestWithParam<HighlightCase> {};

TEST_P(Highlight, SpansTheParameterOfTheIndex)
{
    const HighlightCase& c = GetParam();
    const VqsCallTipHighlight h = vqsCallTipHighlight(c.signature, c.index);
    EXPECT_EQ(h.start, c.start);
    EXPECT_EQ(h.end, c.end);
}

INSTANTIATE_TEST_SUITE_P(
    Signatures, Highlight,
    testing::Values(HighlightCase{L"f(a,b,c)", 0, 2, 3}, HighlightCase{L"f(a,b,c)", 1, 4, 5},
                    HighlightCase{L"f(a,b,c)", 2, 6, 7},
                    // Past the last parameter both ends stand at the ")".
                    HighlightCase{L"f(a,b,c)", 3, 7, 7}, HighlightCase{L"f()", 0, 2, 2},
                    HighlightCase{L"f()", 1, 2, 2},
                    // No "(": nothing, at the ")" when there is one, else -1.
                    HighlightCase{L"f", 0, -1, -1}, HighlightCase{L"f)", 0, 1, 1},
                    HighlightCase{L"name(automationName[,automationIndex])", 1, 21, 37},
                    // No ")": the last parameter runs to -1, as the end names no character.
                    HighlightCase{L"f(a", 0, 2, -1}));

} // namespace
