// What a whole analysis pass records besides completion: the syntax errors of a script with
// several faults, the step positions, and the order of completion keys.

#include "analyse_fixture.h"

#include <algorithm>
#include <random>

using namespace vqstest;

namespace {

TEST(AnalysePass, RecordsEveryFaultAndGoesOnToTheEnd)
{
    Analysed a(L"var a = ;\n"
               L"var b = 1 +;\n"
               L"if (a { b = 2; }\n"
               L"var c = [1, 2;\n"
               L"var d = 4;\n");
    std::vector<std::pair<std::wstring, int>> errors;
    for (const SyntaxErrorElem& e : a.observer.m_Errors) {
        errors.emplace_back(e.message, e.tokenStart.m_Offset);
        EXPECT_EQ(e.kind, 1);
        EXPECT_EQ(e.tokenStart.m_FileName, a.s.name);
    }
    // The failed operand of "+" is reported by its level and again by the declaration.
    EXPECT_EQ(errors, (std::vector<std::pair<std::wstring, int>>{{L"Expression expected", 8},
                                                                  {L"Expression expected", 21},
                                                                  {L"Expression expected", 21},
                                                                  {L") expected", 29},
                                                                  {L"] expected", 53}}));
    EXPECT_TRUE(a.s.has(L"d"));
}

TEST(AnalysePass, AFailedOperandIsReportedByEachLevelThatTookAnOperatorOnTheWay)
{
    using Reports = std::vector<std::pair<std::wstring, int>>;
    const struct {
        const wchar_t* script;
        Reports reports;
    } cases[] = {
        // Comparison, then "||", then the declaration.
        {L"var a = x || y < ;",
         {{L"Expression expected", 17}, {L"Expression expected", 17}, {L"Expression expected", 17}}},
        // Only "&" and the declaration: the comparison had no operator yet.
        {L"var b = p & q == 1 & ;", {{L"Expression expected", 21}, {L"Expression expected", 21}}},
        {L"var c = p & q == ;",
         {{L"Expression expected", 17}, {L"Expression expected", 17}, {L"Expression expected", 17}}},
        // Inside parentheses the levels start again; the "*" outside reports too, and the declaration
        // goes on from the ")" it did not get to.
        {L"var d = 1 * (2 + ) - 3;",
         {{L"Expression expected", 17},
          {L"Expression expected after (", 17},
          {L"Expression expected", 17},
          {L"Expression expected", 17},
          {L"; expected", 17},
          {L"Expression expected", 17},
          {L"End of file expected", 17}}},
        {L"var e = !x && ;", {{L"Expression expected", 14}, {L"Expression expected", 14}}},
    };
    for (const auto& c : cases) {
        Analysed a(c.script);
        Reports reports;
        for (const SyntaxErrorElem& e : a.observer.m_Errors)
            reports.emplace_back(e.message, e.tokenStart.m_Offset);
        EXPECT_EQ(reports, c.reports) << std::wstring(c.script);
    }
}

TEST(AnalysePass, AStrayBraceEndsThePassWithEndOfFileExpected)
{
    Analysed a(L"var a = 1;\n}\nvar b = 2;\n");
    ASSERT_EQ(a.errors(), (std::vector<std::wstring>{L"End of file expected"}));
    EXPECT_EQ(a.observer.m_Errors[0].tokenStart.m_Offset, 11);
}

TEST(AnalysePass, StepPositionsCoverEveryBranchAndBodyOnce)
{
    Analysed a(L"var a = 1;\n"
               L"if (a) { a = 2; } else { a = 3; }\n"
               L"function f() { return a; }\n"
               L"while (a < 0) { a++; }\n");
    std::vector<int> offsets;
    for (const VqsLexerPosUnmanaged& pos : a.result.m_StepPositions) {
        offsets.push_back(pos.m_Offset);
        EXPECT_EQ(pos.m_FileName, a.s.name);
    }
    const std::wstring& t = a.text;
    auto at = [&](const wchar_t* s, size_t from = 0) { return static_cast<int>(t.find(s, from)); };
    const int elseBlockEnd = at(L"}", at(L"a = 3"));
    EXPECT_EQ(offsets, (std::vector<int>{0, at(L"if"), at(L"a = 2"), at(L"} else"), at(L"a = 3"), elseBlockEnd,
                                         at(L"function"), at(L"return"), at(L"}", at(L"return")), at(L"while"),
                                         at(L"(a < 0"), at(L"a++"), at(L"}", at(L"a++"))}));
    EXPECT_TRUE(a.errors().empty());
}

TEST(AnalysePass, NothingToCompleteWhenTheCaretLiesInAnotherFile)
{
    Analysed a(L"var a = 1;\nvar b = {m: 2};\nb.@m;");
    VqsAnalyseStruct other;
    other.m_FileName = L"another.vqs";
    other.m_CaretPos = a.caret;
    a.s.parser.resetInput();
    a.s.parser.analyse(other);
    EXPECT_EQ(other.m_AutoComplete.size(), 0);
    EXPECT_FALSE(other.m_HasCallTip);
    EXPECT_FALSE(other.m_StepPositions.empty());
}

TEST(CompletionKey, OrdersWithoutRegardToCaseThenByExactText)
{
    const std::vector<std::wstring> sorted{L"a", L"A1", L"a1", L"AB", L"Ab", L"aB", L"ab", L"abc", L"B", L"b", L"_x"};
    // Each key is below every later one and above none of them; equal only to itself.
    for (size_t i = 0; i < sorted.size(); ++i)
        for (size_t j = 0; j < sorted.size(); ++j) {
            const VqsAutoCompleteKey a(sorted[i]), b(sorted[j]);
            EXPECT_EQ(a < b, i < j) << i << " " << j;
            EXPECT_EQ(a == b, i == j) << i << " " << j;
        }
}

TEST(CompletionKey, ManyNamesDifferingOnlyInCaseStayApartInTheMap)
{
    // Every case variant of a six-letter name: enough entries for several levels of the tree.
    std::vector<std::wstring> names;
    for (int bits = 0; bits < 64; ++bits) {
        std::wstring name = L"abcdef";
        for (int i = 0; i < 6; ++i)
            if (bits & (1 << i))
                name[i] = static_cast<wchar_t>(std::towupper(name[i]));
        names.push_back(name);
        names.push_back(name + L"x");
    }
    std::vector<std::wstring> shuffled = names;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    Omrel::Containers::Map<VqsAutoCompleteKey, VqsAutoCompleteItem> list;
    for (const std::wstring& name : shuffled) {
        VqsAutoCompleteItem item;
        item.m_Kind = VqsAutoCompleteItem::property;
        list.insert(VqsAutoCompleteKey(name), item);
    }
    // A second insertion replaces the kind and adds nothing.
    VqsAutoCompleteItem method;
    method.m_Kind = VqsAutoCompleteItem::method;
    list.insert(VqsAutoCompleteKey(L"aBcdef"), method);
    ASSERT_EQ(list.size(), static_cast<int>(names.size()));
    VqsAutoCompleteItem found;
    for (const std::wstring& name : names) {
        ASSERT_TRUE(list.find(VqsAutoCompleteKey(name), found)) << std::string(name.begin(), name.end());
        EXPECT_EQ(found.m_Kind, name == L"aBcdef" ? VqsAutoCompleteItem::method : VqsAutoCompleteItem::property);
    }
    std::vector<std::wstring> walked;
    for (Omrel::Containers::Map<VqsAutoCompleteKey, VqsAutoCompleteItem>::Iterator it(list); !it.atEnd; it++)
        walked.push_back(it.key().text());
    std::vector<std::wstring> expected = names;
    std::sort(expected.begin(), expected.end(),
              [](const std::wstring& a, const std::wstring& b) { return VqsAutoCompleteKey(a) < VqsAutoCompleteKey(b); });
    EXPECT_EQ(walked, expected);
    // Case-blind first: all six-letter variants come before every seven-letter one.
    EXPECT_EQ(walked[63].size(), 6u);
    EXPECT_EQ(walked[64].size(), 7u);
}

} // namespace
