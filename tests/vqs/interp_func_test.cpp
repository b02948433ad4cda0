// Script functions: declarations, expressions, calls, nesting limits, and built-ins that call back.

#include "interp_fixture.h"
#include "vqs/vqsanalyse.h"
#include "vqs/vqsarray.h"
#include "vqs/vqserrorregister.h"
#include "vqs/vqsfunc.h"
#include "vqs/vqssignals.h"

using namespace vqstest;

TEST(InterpFunc, ArgumentsAndReturnValues)
{
    Interp s(L"function f(a, b) { return b; } function g() { } function h() { return; }\n"
             L"var one = f(1); var three = f(1, 2, 3); var none = g(); var empty = h();");
    s.run();
    EXPECT_TRUE(s.global(L"one").isEmpty());
    EXPECT_EQ(s.num(L"three"), 2);
    EXPECT_TRUE(s.global(L"none").isEmpty());
    EXPECT_TRUE(s.global(L"empty").isEmpty());
}

TEST(InterpFunc, DeclarationsTakeEffectWhenExecuted)
{
    EXPECT_EQ(Interp(L"f(); function f() { }").error(), L"undefined function f");
    Interp twice(L"function f() { return 1; } function f() { return 2; } var r = f();");
    twice.run();
    EXPECT_EQ(twice.num(L"r"), 2);
    Interp branch(L"if (false) { function f() { } } if (true) { function g() { return 3; } } var r = g();");
    branch.run();
    EXPECT_FALSE(branch.has(L"f"));
    EXPECT_EQ(branch.num(L"r"), 3);
}

TEST(InterpFunc, NestedDeclarationIsReportedWhenTheOuterIsDeclared)
{
    EXPECT_EQ(Interp(L"function outer() { function inner() { } }").error(),
              L"function declartion is only allowed in global scope");
}

TEST(InterpFunc, ParameterLists)
{
    Interp s(L"function f(a b) { return a + b; } var r = f(1, 2);");
    s.run();
    EXPECT_EQ(s.num(L"r"), 3);
    EXPECT_EQ(Interp(L"function f(a, a) { }").error(), L"duplicate variable definition");
    EXPECT_EQ(Interp(L"function f(a, ) { }").error(), L"identifier expected");
    EXPECT_EQ(Interp(L"function (a) { }").error(), L"identifier expected");
    EXPECT_EQ(Interp(L"function f(a { }").error(), L") expected");
}

TEST(InterpFunc, FunctionExpressions)
{
    Interp s(L"var g = function named(a) { return a * 2; }; var r = g(4);");
    s.run();
    EXPECT_EQ(s.num(L"r"), 8);
    EXPECT_FALSE(s.has(L"named"));
}

struct PlainCallCase {
    const wchar_t* script;
    const wchar_t* result; // r's text after the run, or the error that ends it
};

TEST(InterpFunc, APlainNameCallsWhatItsScopeHoldsWhenTheCallIsMade)
{
    const PlainCallCase cases[] = {
        // A local function hides a global one; a local that is no function does not.
        {L"function g() { return 1; } function f() { var g = function() { return 2; }; return g(); } var r = f();",
         L"2"},
        {L"function g() { return 1; } function f() { var g = 5; return g(); } var r = f();", L"1"},
        // A built-in of the Global class comes before a script function of the same name.
        {L"function isNaN(x) { return 7; } var r = isNaN(1) ? 1 : 0;", L"0"},
        // The name is read again once the arguments are: no function then, no call.
        {L"function f(a) { return 1; } var r = 5; r = f(f = 3);", L""},
        // A body that drops the last reference to its own function runs to its end.
        {L"function f() { f = 0; var x = 4; return x + 3; } var r = f();", L"7"},
        // Each call has its own locals: the outer call's function is not seen by the inner one.
        {L"function f(n, g) { if (n == 0) return g(); return f(n - 1, null); }\n"
         L"var r = f(1, function() { return 1; });",
         L"undefined function g"},
    };
    for (const PlainCallCase& c : cases) {
        Interp s(c.script);
        const std::wstring error = s.error();
        EXPECT_EQ(error.empty() ? s.str(L"r") : error, c.result) << std::wstring(c.script);
    }
}

TEST(InterpFunc, ACallSeesOnlyItsOwnLocalsAndWhatItsLocalsObjectBecameStaysAsItWas)
{
    const PlainCallCase cases[] = {
        // A local of an ended call is gone for the next call, which reads the global.
        {L"var x = \"global\"; function f(first) { if (first) var x = \"local\"; return x; }\n"
         L"f(true); var r = f(false);",
         L"global"},
        {L"var g = \"global\"; function set() { var g = \"stale\"; } function probe() { return g; }\n"
         L"function f() { set(); return probe(); } var r = f();",
         L"global"},
        // A call binding the names of the one before binds each afresh: a missing argument is null.
        {L"function f(a, b) { return a + \",\" + b; } f(1, \"stale\"); var r = f(2);", L"2,"},
        {L"function f(a, b) { return b; } function g(a, b) { return a + \",\" + b; } f(1, 2); var r = g(3);",
         L"3,"},
        {L"function f(a, b) { return b; } function g(b, a) { return a + \",\" + b; } f(1, 2); var r = g(3, 4);",
         L"4,3"},
        // Every level of a recursion keeps its own locals across the deeper calls.
        {L"function f(n) { var mine = n; if (n > 0) f(n - 1); return mine; } var r = f(3);", L"3"},
        {L"function f(n) { var acc = \"\"; if (n > 0) acc = f(n - 1); return acc + n; } var r = f(4);", L"01234"},
        // Object() in a body yields the call's locals object: what keeps it sees it unchanged later.
        {L"function f(v) { var keep = v; return Object(); } var a = f(1); var b = f(2);\n"
         L"var r = a.keep + \",\" + b.keep + \",\" + (a == b);",
         L"1,2,false"},
        {L"var held = null; function f(v) { var keep = v; if (v == 1) held = Object(); } f(1); f(2); var r = held.keep;", L"1"},
        {L"function f(v) { var keep = v; if (v == 1) throw Object(); }\n"
         L"var r = null; try { f(1); } catch (e) { r = e; } f(2); r = r.keep;",
         L"1"},
    };
    for (const PlainCallCase& c : cases) {
        Interp s(c.script);
        const std::wstring error = s.error();
        EXPECT_EQ(error.empty() ? s.str(L"r") : error, c.result) << std::wstring(c.script);
    }
}

// A name looked up where it is not is looked up again once it has come.
TEST(InterpFunc, ANameMissingFromAScopeIsFoundOnceItComes)
{
    const PlainCallCase cases[] = {
        {L"var x = 1; function f() { var before = x; var x = 2; return before + \",\" + x; } var r = f();", L"1,2"},
        {L"var x = \"g\"; function f() { var s = \"\"; for (var i = 0; i < 2; i++) { s = s + x; var x = \"l\"; }\n"
         L"return s; } var r = f();",
         L"gl"},
    };
    for (const PlainCallCase& c : cases) {
        Interp s(c.script);
        const std::wstring error = s.error();
        EXPECT_EQ(error.empty() ? s.str(L"r") : error, c.result) << std::wstring(c.script);
    }
}

TEST(InterpFunc, FunctionValueKeepsItsDescriptionAndPositions)
{
    const std::wstring text = L"// Adds.\nfunction add(a, b) { return a + b; }\nvar r = 1;";
    Interp s(text);
    s.run();
    const VqsValue f = s.global(L"add");
    ASSERT_EQ(f.getClass(), &vqsFuncClass);
    auto* imp = static_cast<VqsFuncImp*>(f.getImp());
    EXPECT_EQ(imp->bodyPos.m_Offset, static_cast<int>(text.find(L"{")));
    EXPECT_EQ(imp->endPos.m_Offset, static_cast<int>(text.find(L"\nvar")) + 1);
    EXPECT_EQ(imp->params.size(), 2u);
    std::wstring signature, description;
    EXPECT_TRUE(s.parser.getGlobalObject().getMethodSignature(&s.parser, L"add", signature, description));
    EXPECT_EQ(signature, L"add(a,b)");
    EXPECT_NE(description.find(L"Adds."), std::wstring::npos);
}

TEST(InterpFunc, ExecuteRunsTheBodyFromCpp)
{
    Interp s(L"function f(a, b) { return a + b; }\nvar after = 1;");
    s.run();
    auto* f = static_cast<VqsFuncImp*>(s.global(L"f").getImp());
    VqsValueVector args;
    args.push_back(VqsValue(2));
    args.push_back(VqsValue(3));
    EXPECT_EQ(f->execute(&s.parser, args).toNumber(), 5);
    // The lexer is back where it stood.
    EXPECT_EQ(s.parser.getLexer()->getCurToken(), VqsLexer::ttEOF);
}

TEST(InterpFunc, ArraySortWithAScriptCompareFunction)
{
    Interp s(L"var a = [3, 1, 2, 10]; a.sort(function (x, y) { return y - x; }); var r = a.join(\",\");\n"
             L"var calls = 0; var b = [2, 1]; b.sort(function (x, y) { calls++; return x - y; });");
    s.run();
    EXPECT_EQ(s.str(L"r"), L"10,3,2,1");
    EXPECT_GT(s.num(L"calls"), 0);
    EXPECT_EQ(s.str(L"b"), L"1,2");
}

TEST(InterpFunc, RecursionToTheLimitAndOnePast)
{
    const std::wstring fn = L"function down(n) { if (n > 1) return down(n - 1) + 1; return 1; }\n";
    vqsRunOnScriptStack([&] {
        Interp ok(fn + L"var r = down(128);");
        ok.run();
        EXPECT_EQ(ok.num(L"r"), 128);
        EXPECT_EQ(Interp(fn + L"var r = down(129);").error(),
                  L"Maximum function call nesting reached, possible endless recursion detected");
        EXPECT_EQ(Interp(L"function forever() { forever(); } forever();").error(),
                  L"Maximum function call nesting reached, possible endless recursion detected");
    });
}

TEST(InterpFunc, ExceptionsLeaveTheCallersStateAsItWas)
{
    Interp s(L"var log = \"\"; function f(p) { var inner = 1; throw p; }\n"
             L"for (var i = 0; i < 3; i++) { try { f(i); } catch (e) { log = log + e; } }");
    s.run();
    EXPECT_EQ(s.str(L"log"), L"012");
    EXPECT_FALSE(s.has(L"inner"));
    EXPECT_FALSE(s.has(L"p"));
}

TEST(InterpFunc, ExecCallbackSeesTheEndOfABody)
{
    static std::vector<int> offsets;
    offsets.clear();
    const std::wstring text = L"function f() { }\nf();";
    Interp s(text);
    s.parser.setExecCallback([](VqsParser*, const VqsLexerPosBase& pos, int) { offsets.push_back(pos.m_Offset); });
    s.run();
    EXPECT_EQ(offsets, (std::vector<int>{0, static_cast<int>(text.find(L"\nf()")) + 1, static_cast<int>(text.find(L"}"))}));
}

TEST(InterpFunc, AnalysisCallsNothingAndAnalysesBodiesOnce)
{
    ErrorRegisterObserver observer;
    const std::wstring text = L"var hit = 0; function f(a) { hit = 1; var x = a; }\nf(1);";
    Interp s(text, &observer);
    VqsAnalyseStruct analysis;
    s.parser.analyse(analysis);
    EXPECT_TRUE(observer.m_Errors.empty());
    // The body's steps were recorded once, at its declaration; the call ran nothing.
    int bodySteps = 0;
    for (const VqsLexerPosUnmanaged& pos : analysis.m_StepPositions)
        bodySteps += pos.m_Offset == static_cast<int>(text.find(L"hit = 1"));
    EXPECT_EQ(bodySteps, 1);
    EXPECT_EQ(s.num(L"hit"), 1);
}
