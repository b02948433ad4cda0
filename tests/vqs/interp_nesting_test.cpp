// Deeply nested text ends in a syntax error at the nesting limits, in a run and in an analysis,
// long before the parser's recursion could exhaust the stack; realistic nesting stays below them.

#include "analyse_fixture.h"

#include <algorithm>

using namespace vqstest;

namespace {

const wchar_t* const tooDeepExpression = L"Maximum expression nesting reached, split the expression into smaller ones";
const wchar_t* const tooDeepStatement = L"Maximum statement nesting reached, move inner statements into functions";

std::wstring repeat(const std::wstring& text, int count)
{
    std::wstring out;
    out.reserve(text.size() * count);
    for (int i = 0; i < count; ++i)
        out += text;
    return out;
}

// One recursive route through the grammar: the text with its construct repeated inside itself.
struct Route {
    const char* name;
    std::wstring (*text)(int repeats);
    const wchar_t* error;
    // Far beyond the depth at which the program died of the text on a main thread's stack.
    int repeats = 300000;
};

void PrintTo(const Route& r, std::ostream* os)
{
    *os << r.name;
}

const wchar_t* const prelude = L"var a = [0]; var o = new Object(); var loc = new Locator();\n"
                               L"function f(x) { return x; }\n";

const Route routes[] = {
    {"Parentheses", [](int n) { return L"var x = " + repeat(L"(", n) + L"1" + repeat(L")", n) + L";"; },
     tooDeepExpression},
    {"UnaryMinus", [](int n) { return L"var x = " + repeat(L"- ", n) + L"1;"; }, tooDeepExpression},
    {"LogicalNot", [](int n) { return L"var x = " + repeat(L"!", n) + L"1;"; }, tooDeepExpression},
    {"Typeof", [](int n) { return L"var x = " + repeat(L"typeof ", n) + L"1;"; }, tooDeepExpression},
    {"PrefixIncrement", [](int n) { return L"var x = " + repeat(L"++ ", n) + L"a;"; }, tooDeepExpression},
    {"Waitfor", [](int n) { return L"var x = " + repeat(L"waitfor ", n) + L"1;"; }, tooDeepExpression, 30000},
    {"ArrayLiterals", [](int n) { return L"var x = " + repeat(L"[", n) + repeat(L"]", n) + L";"; },
     tooDeepExpression, 30000},
    {"ObjectLiterals", [](int n) { return L"var x = " + repeat(L"{p: ", n) + L"1" + repeat(L"}", n) + L";"; },
     tooDeepExpression, 30000},
    {"CallArguments", [](int n) { return L"var x = " + repeat(L"f(", n) + L"1" + repeat(L")", n) + L";"; },
     tooDeepExpression, 30000},
    {"Subscripts", [](int n) { return L"var x = " + repeat(L"a[", n) + L"0" + repeat(L"]", n) + L";"; },
     tooDeepExpression, 30000},
    {"MemberCalls", [](int n) { return L"var x = " + repeat(L"o.toString(", n) + L"1" + repeat(L")", n) + L";"; },
     tooDeepExpression, 30000},
    {"ExecutionOperator", [](int n) { return repeat(L"loc => click(", n) + L"1" + repeat(L")", n) + L";"; },
     tooDeepExpression, 30000},
    {"NewArguments", [](int n) { return L"var x = " + repeat(L"new Array(", n) + repeat(L")", n) + L";"; },
     tooDeepExpression, 30000},
    {"ConditionalOperands",
     [](int n) {
         return L"var x = " + repeat(L"true ? 1 : ", n) + repeat(L"false ? ", n) + L"1" + repeat(L" : 2", n) + L";";
     },
     tooDeepExpression},
    {"AssignmentChain", [](int n) { return L"var x = " + repeat(L"x = ", n) + L"1;"; }, tooDeepExpression},
    {"FunctionLiterals",
     [](int n) { return L"var x = " + repeat(L"f(function() { return ", n) + L"1" + repeat(L"; })", n) + L";"; },
     tooDeepExpression, 5000},
    {"Blocks", [](int n) { return repeat(L"{", n) + repeat(L"}", n); }, tooDeepStatement},
    {"IfStatements", [](int n) { return repeat(L"if (1) ", n) + L";"; }, tooDeepStatement},
    {"ElseIfLadder", [](int n) { return repeat(L"if (0) ; else ", n) + L";"; }, tooDeepStatement},
    {"Loops",
     [](int n) { return repeat(L"while (false) for (;false;) do ", n) + L";" + repeat(L" while (false);", n); },
     tooDeepStatement, 100000},
    {"TryStatements", [](int n) { return repeat(L"try ", n) + L";" + repeat(L" finally ;", n); }, tooDeepStatement},
};

class DeepNesting : public testing::TestWithParam<Route> {};

} // namespace

TEST_P(DeepNesting, EndsARunWithTheNestingError)
{
    Interp s(prelude + GetParam().text(GetParam().repeats));
    EXPECT_EQ(s.error(), GetParam().error);
}

TEST_P(DeepNesting, IsReportedByTheAnalysis)
{
    // The analysis goes on past the limit, reporting every level beyond it: at the run's depth a busy
    // sanitizer build takes minutes. This depth is still far beyond what a main thread's stack held.
    const int analysedRepeats = 20000;
    Analysed a(prelude + GetParam().text(std::min(GetParam().repeats, analysedRepeats)));
    const std::vector<std::wstring> errors = a.errors();
    EXPECT_NE(std::find(errors.begin(), errors.end(), GetParam().error), errors.end());
}

INSTANTIATE_TEST_SUITE_P(Routes, DeepNesting, testing::ValuesIn(routes),
                         [](const testing::TestParamInfo<Route>& info) { return std::string(info.param.name); });

TEST(InterpNesting, ExpressionsNestToTheLimitAndNoFurther)
{
    // The initialiser is the first level, each parenthesis one more.
    Interp deepest(L"var x = " + repeat(L"(", 99) + L"1" + repeat(L")", 99) + L";");
    EXPECT_EQ(deepest.error(), L"");
    EXPECT_EQ(deepest.num(L"x"), 1);
    EXPECT_EQ(Interp(L"var x = " + repeat(L"(", 100) + L"1" + repeat(L")", 100) + L";").error(), tooDeepExpression);
}

TEST(InterpNesting, StatementsNestToTheLimitAndNoFurther)
{
    Interp deepest(repeat(L"{", 199) + L"var x = 1;" + repeat(L"}", 199));
    EXPECT_EQ(deepest.error(), L"");
    EXPECT_EQ(deepest.num(L"x"), 1);
    EXPECT_EQ(Interp(repeat(L"{", 200) + L"var x = 1;" + repeat(L"}", 200)).error(), tooDeepStatement);
}

TEST(InterpNesting, ACalledBodyNestsAfreshAndTheCallersCountComesBack)
{
    // Caller and body are each nested 191 statements and 91 expressions deep around the call.
    const std::wstring function = L"var r = 0; function g(p) { " + repeat(L"{", 190) + L"r = " + repeat(L"(", 90) +
                                  L"p" + repeat(L")", 90) + L";" + repeat(L"}", 190) + L" return r; }\n";
    const auto caller = [&](int parensAfterTheCall) {
        return function + repeat(L"{", 190) + L"var x = " + repeat(L"(", 90) + L"g(7) + " +
               repeat(L"(", parensAfterTheCall) + L"1" + repeat(L")", parensAfterTheCall) + repeat(L")", 90) + L";" +
               repeat(L"}", 190);
    };
    Interp s(caller(5));
    EXPECT_EQ(s.error(), L"");
    EXPECT_EQ(s.num(L"r"), 7);
    EXPECT_EQ(s.num(L"x"), 8);
    EXPECT_EQ(Interp(caller(15)).error(), tooDeepExpression);
}

TEST(InterpNesting, TheDeepestRecursionOfTheDeepestBodiesFitsTheScriptStack)
{
    // Each of the 128 calls is made from a body nested as deeply as its declaration allows: the
    // call's argument is the 100th expression, the statement around it the 200th.
    const auto text = [](int parens, int calls) {
        return L"var calls = 0;\nfunction down(n) { calls = calls + 1; " + repeat(L"{", 197) + L"if (n > 1) " +
               repeat(L"(", parens) + L"down(n - 1)" + repeat(L")", parens) + L";" + repeat(L"}", 197) +
               L" }\ndown(" + std::to_wstring(calls) + L");";
    };
    vqsRunOnScriptStack([&] {
        Interp s(text(98, 128));
        EXPECT_EQ(s.error(), L"");
        EXPECT_EQ(s.num(L"calls"), 128);
    });
    EXPECT_EQ(Interp(text(99, 2)).error(), tooDeepExpression);
}
