// Variables, operators, member access, calls and literals, run as scripts.

#include "interp_fixture.h"
#include "vqs/vqsanalyse.h"
#include "vqs/vqserror.h"
#include "vqs/vqserrorregister.h"
#include "vqs/vqssignals.h"

using namespace vqstest;

namespace {

// Runs short scripts through Interp, then checks the globals they leave or the text and offset of
// the error that ends them. ValueCase rows hold one expression, which valueOf wraps in a prelude
// and reads back as printable text; ErrorCase rows hold a whole script that must fail. The single
// tests that follow cover what one value can't show: how often a function is called, which scope a
// name is found in, evaluation order, error positions and strings that share characters. Each test
// builds its own Interp, so no globals pass from one case to the next.
struct ValueCase {
    const wchar_t* expression;
    const wchar_t* printable; // the value's printable text
};

// GoogleTest uses this to name the row when it fails. Each wide character is cut to one char,
// which keeps the text intact as long as the rows stay plain ASCII.
std::ostream& operator<<(std::ostream& os, const ValueCase& c)
{
    const std::wstring e = c.expression;
    return os << std::string(e.begin(), e.end());
}

class ExpressionValue : public testing::TestWithParam<ValueCase> {};

// The value of `r` after a prelude of globals and "var r = <expression>;".
std::wstring valueOf(const std::wstring& expression)
{
    // A row may use x, s, t, n, o and f from this prelude. Adjacent literals are joined before +
    // applies, so everything up to "var r = " is one literal that the expression is appended to.
    Interp s(L"var x = 5; var s = \"5\"; var t = true; var n = null; var o = {a: 1}; var called = 0;\n"
             L"function f() { called = called + 1; return true; }\n"
             L"var r = " + expression + L";");
    s.run();
    // The printable form puts quotes round strings, so a row can tell the string "1a" from a bare
    // value: 1 + "a" must give "1a" with its quotes.
    return s.global(L"r").toPrintableString(2);
}

struct ErrorCase {
    const wchar_t* script;
    const wchar_t* message;
};

std::ostream& operator<<(std::ostream& os, const ErrorCase& c)
{
    const std::wstring e = c.script;
    return os << std::string(e.begin(), e.end());
}

class ScriptError : public testing::TestWithParam<ErrorCase> {};

} // namespace

TEST_P(ExpressionValue, Is)
{
    // One side is a std::wstring, so this compares the characters and not two pointers.
    EXPECT_EQ(valueOf(GetParam().expression), GetParam().printable);
}

// Several rows pin grouping: 7 - 2 - 1 is (7 - 2) - 1 = 4, where grouping from the right would
// give 6. Others pin where the language differs from JavaScript: || and && give a Boolean (0 || 2
// is true), typeof of a function is "object", a missing member is null, and a member read on null
// falls back to the global of that name, so n.x gives x, 5. Object keys print in sorted order,
// quoted where they aren't plain identifiers.
INSTANTIATE_TEST_SUITE_P(Operators, ExpressionValue, testing::Values(
    ValueCase{L"1 + 2 * 3", L"7"},
    ValueCase{L"(1 + 2) * 3", L"9"},
    ValueCase{L"7 - 2 - 1", L"4"},
    ValueCase{L"8 / 2 / 2", L"2"},
    ValueCase{L"1 + \"a\"", L"\"1a\""},
    ValueCase{L"\"a\" + 1", L"\"a1\""},
    ValueCase{L"\"a\" + null", L"\"a\""},
    ValueCase{L"2 == 2 == true", L"true"},
    ValueCase{L"\"b\" > \"a\"", L"true"},
    ValueCase{L"\"ab\" < \"abc\"", L"true"},
    ValueCase{L"s == 5", L"true"},
    ValueCase{L"n == null", L"true"},
    ValueCase{L"n != 0", L"true"},
    ValueCase{L"o == o", L"true"},
    ValueCase{L"o == {a: 1}", L"false"},
    ValueCase{L"0 || 2", L"true"},
    ValueCase{L"1 && \"\"", L"false"},
    ValueCase{L"t || f()", L"true"},
    ValueCase{L"false && f()", L"false"},
    ValueCase{L"5 & 3", L"1"},
    ValueCase{L"5 | 3", L"7"},
    ValueCase{L"5 ^ 3", L"6"},
    ValueCase{L"~0", L"-1"},
    ValueCase{L"1 | 2 & 3", L"3"},
    ValueCase{L"-\"3\"", L"-3"},
    ValueCase{L"+\"x\"", L"NaN"},
    ValueCase{L"!0", L"true"},
    ValueCase{L"!o", L"false"},
    ValueCase{L"typeof null", L"\"object\""},
    ValueCase{L"typeof 1", L"\"number\""},
    ValueCase{L"typeof \"\"", L"\"string\""},
    ValueCase{L"typeof t", L"\"boolean\""},
    ValueCase{L"typeof o", L"\"object\""},
    ValueCase{L"typeof f", L"\"object\""},
    ValueCase{L"typeof Math", L"\"math\""},
    ValueCase{L"typeof UIDUtil", L"\"uidutil\""},
    ValueCase{L"t ? 1 : 2", L"1"},
    ValueCase{L"n ? 1 : 2", L"2"},
    ValueCase{L"(1, 2, 3)", L"3"},
    ValueCase{L"x++", L"5"},
    ValueCase{L"++x", L"6"},
    ValueCase{L"x--", L"5"},
    ValueCase{L"--x", L"4"},
    ValueCase{L"++s", L"6"},
    ValueCase{L"o.a", L"1"},
    ValueCase{L"o[\"a\"]", L"1"},
    ValueCase{L"o.b", L"null"},
    ValueCase{L"[1, 2][1]", L"2"},
    ValueCase{L"[1, 2][\"1\"]", L"2"},
    ValueCase{L"\"abc\".length", L"3"},
    ValueCase{L"n.x", L"5"},
    ValueCase{L"new Object()", L"{}"},
    ValueCase{L"new Number(\"5\")", L"5"},
    ValueCase{L"new Array(3).length", L"3"},
    ValueCase{L"{}", L"{}"},
    ValueCase{L"[]", L"[]"},
    ValueCase{L"{a: 1,}", L"{a:1}"},
    ValueCase{L"[1, 2,].length", L"2"},
    ValueCase{L"{a: 1, a: 2}", L"{a:2}"},
    ValueCase{L"{\"x y\": 1, 7: 2, ab: 3}", L"{\"7\":2, ab:3, \"x y\":1}"},
    ValueCase{L"{a}", L"{}"},
    ValueCase{L"Math.round(2.5)", L"3"},
    ValueCase{L"waitfor x > 3 && t", L"true"}));

TEST(InterpExpr, RegularExpressionLiteralBuildsARegExp)
{
    // The i flag lets AB+c match the "abbbC" inside "xabbbC". In "ab" the b isn't at the start, so
    // ^b misses, and without a g flag the global property is false.
    Interp s(L"var r = /AB+c/i; var hit = r.test(\"xabbbC\"); var miss = /^b/.test(\"ab\"); var g = r.global;");
    s.run();
    EXPECT_EQ(s.global(L"r").getClass()->name(), L"RegExp");
    EXPECT_EQ(s.global(L"hit").toPrintableString(2), L"true");
    EXPECT_EQ(s.global(L"miss").toPrintableString(2), L"false");
    EXPECT_EQ(s.global(L"g").toPrintableString(2), L"false");
}

TEST(InterpExpr, ShortCircuitSkipsTheCalls)
{
    // The text holds five calls of f. The ones for a and b are skipped, c makes one, and d makes
    // one for its condition and skips the other branch, so the count is 2.
    Interp s(L"var called = 0; function f() { called = called + 1; return true; }\n"
             L"var a = false && f(); var b = true || f(); var c = true && f(); var d = f() ? 1 : f();");
    s.run();
    EXPECT_EQ(s.num(L"called"), 2);
}

TEST(InterpExpr, AssignmentsKeepTheirReferences)
{
    // Parentheses and the comma operator hand on a reference, so (a) = 4 writes a, and (a, b) = 5
    // writes b alone and leaves a at 4. Chained assignment works from the right, through
    // properties too.
    Interp s(L"var a = 0, b = 0; a = b = 3; (a) = 4; (a, b) = 5; var o = {}; o.p = o.q = 6; o[\"r\"] = 7;");
    s.run();
    EXPECT_EQ(s.num(L"a"), 4);
    EXPECT_EQ(s.num(L"b"), 5);
    EXPECT_EQ(s.global(L"o").toPrintableString(2), L"{p:6, q:6, r:7}");
}

TEST(InterpExpr, SubscriptIsEvaluatedBeforeTheObjectIsRead)
{
    // The subscript replaces a before yielding "x", so the lookup meets the new object and gives
    // 2. Reading a first would give 1.
    Interp s(L"var a = {x: 1}; var k = a[(a = {x: 2}, \"x\")];");
    s.run();
    EXPECT_EQ(s.num(L"k"), 2);
}

TEST(InterpExpr, ForInitialiserSetsTheGlobalEvenWithALocal)
{
    // The local i starts at 1 and i = 0 goes to the global, so the loop body runs once and the
    // local ends at 2.
    Interp s(L"var i = 10; function f() { var i = 1; for (i = 0; i < 2; i++) {} return i; } var r = f();");
    s.run();
    // The condition and the update then work on the local.
    EXPECT_EQ(s.num(L"r"), 2);
    // This is the check that tells the scopes apart: r would be 2 in either case, but the global
    // would still be 10 if the initialiser had written the local.
    EXPECT_EQ(s.num(L"i"), 0);
}

TEST(InterpExpr, LocalsAndGlobals)
{
    // In f the parameter hides the global x, so x = 2 stays local while g = 3 reaches the global;
    // the result is 2 + 4 = 6. The g declared in h hides the global, which keeps its 3.
    Interp s(L"var g = 1, x = 1;\n"
             L"function f(x) { x = 2; g = 3; var y = 4; return x + y; }\n"
             L"function h() { var g = 9; return g; }\n"
             L"var r = f(7); var q = h();");
    s.run();
    EXPECT_EQ(s.num(L"r"), 6);
    EXPECT_EQ(s.num(L"x"), 1);
    EXPECT_EQ(s.num(L"g"), 3);
    EXPECT_EQ(s.num(L"q"), 9);
    EXPECT_FALSE(s.has(L"y"));
}

// The interpreter remembers where it last found a name; each call's locals are a new scope, often
// at the address of the last one, and a name that went away must not be found there again.
TEST(InterpExpr, EveryCallAndEveryRunFindsItsOwnVariables)
{
    // f(false) right after f(true) must fall back to the global t. In g the catch variable hides
    // the global caught inside the catch block, where inner gets 2; after the block the name means
    // the global again, 5.
    Interp s(L"var t = \"global\";\n"
             L"function f(declare) { if (declare) { var t = \"local\"; } return t; }\n"
             L"var seen = f(true) + f(false) + f(true) + f(false);\n"
             L"try { throw 1; } catch (e) { } var caught = 5;\n"
             L"function g() { try { throw 2; } catch (caught) { inner = caught; } return caught; }\n"
             L"var inner = 0; var after = g();");
    s.run();
    EXPECT_EQ(s.str(L"seen"), L"localgloballocalglobal");
    EXPECT_EQ(s.num(L"inner"), 2);
    EXPECT_EQ(s.num(L"after"), 5);
    // A second run needs both steps: clearVars drops the globals of the first, and resetInput goes
    // back to the start of the text.
    s.parser.clearVars();
    s.parser.resetInput();
    EXPECT_FALSE(s.has(L"t"));
    s.run();
    EXPECT_EQ(s.str(L"seen"), L"localgloballocalglobal");
}

TEST(InterpExpr, FunctionMadeInAFunctionSeesNoEnclosingLocals)
{
    // outer has returned when inner is called, and its locals aren't kept for the function it
    // made, so hidden is unknown.
    Interp s(L"var seen = 0; function outer() { var hidden = 1; return function () { return hidden; }; }\n"
             L"var inner = outer(); inner();");
    EXPECT_EQ(s.error(), L"undefined identifier 'hidden'");
}

TEST(InterpExpr, CallResolvesLocalsThenGlobals)
{
    // The local f in g wins over the global one and gives 2. A method call on null falls back to
    // the global function, so o.f() gives 1.
    Interp s(L"function f() { return 1; }\n"
             L"function g() { var f = function () { return 2; }; return f(); }\n"
             L"var a = g(); var b = f(); var o = null; var c = o.f();");
    s.run();
    EXPECT_EQ(s.num(L"a"), 2);
    EXPECT_EQ(s.num(L"b"), 1);
    EXPECT_EQ(s.num(L"c"), 1);
}

TEST(InterpExpr, ArgumentPositionsOfTheInnermostCall)
{
    // A built-in that quotes its own arguments reads the positions while it runs.
    static std::vector<int> seen;
    // Static, because a member function of a local struct can't use the automatic variables of the
    // function around it.
    static std::vector<int> outer;
    struct Recorder : VqsObjectImp {
        VqsValue record(VqsParserBase* parser, const VqsValueVector&)
        {
            auto* p = static_cast<VqsParser*>(parser);
            // The inner call is an argument of the outer one and so runs first. It finds seen
            // empty and fills it, and the outer call then writes to the other vector.
            std::vector<int>& into = seen.empty() ? seen : outer;
            for (const VqsLexerPosUnmanaged& pos : *p->getCurCallArgsPos())
                into.push_back(pos.m_Offset);
            return VqsValue(1);
        }
    };
    static VqsObjectClass recorderClass;
    // Declared after recorderClass so that getClass can name it; this ties the object to the class
    // on which g is registered.
    struct Imp : Recorder {
        VqsClassRTI* getClass() const override { return &recorderClass; }
    };
    recorderClass.registerImpMethod(L"g", &Recorder::record, -1, L"", L"");
    // The positions are the start of the first argument, then the token that ends each argument.
    // For the inner call that is b at 11 and its ")" at 12; for the outer one a at 4, the commas
    // at 5 and 13, and the ")" at 16.
    const std::wstring text = L"r.g(a, r.g(b), c);";
    Interp s(text);
    // The script declares none of its names, so they must exist before the run, or it would end
    // with an undefined identifier error.
    s.parser.getGlobalObject().setProperty(&s.parser, L"r", VqsValue::newComplex(new Imp));
    for (const wchar_t* name : {L"a", L"b", L"c"})
        s.parser.getGlobalObject().setProperty(&s.parser, name, VqsValue(0));
    s.run();
    EXPECT_EQ(seen, (std::vector<int>{11, 12}));
    EXPECT_EQ(outer, (std::vector<int>{4, 5, 13, 16}));
}

TEST_P(ScriptError, Reports)
{
    EXPECT_EQ(Interp(GetParam().script).error(), GetParam().message);
}

// The operator messages name the left operand's type: 1 < 2 gives true, so the second < in 1 < 2 <
// 3 fails on Boolean. A var without an initialiser doesn't create a variable that can be assigned.
// The conditional operator yields a value, not a reference, unlike parentheses and the comma. The
// "%s%n" row checks that a name goes into the message unchanged instead of being read as a format.
// A callee without a name leaves the message ending in a space.
INSTANTIATE_TEST_SUITE_P(Fatal, ScriptError, testing::Values(
    ErrorCase{L"1 < 2 < 3;", L"operator< is not defined for type Boolean"},
    ErrorCase{L"\"a\" - 1;", L"operator- is not defined for type String"},
    ErrorCase{L"null + 1;", L"operator+ is not defined for type null"},
    ErrorCase{L"true + 1;", L"operator+ is not defined for type Boolean"},
    ErrorCase{L"({}) * 2;", L"operator* is not defined for type Object"},
    ErrorCase{L"y = 1;", L"undefined identifier 'y'"},
    ErrorCase{L"var a; a = 1;", L"undefined identifier 'a'"},
    ErrorCase{L"typeof nothing;", L"undefined identifier 'nothing'"},
    ErrorCase{L"var a = 1, b = 2, c = 3; (c ? a : b) = 1;", L"Cannot assign to a non-reference value"},
    ErrorCase{L"1 = 2;", L"Cannot assign to a non-reference value"},
    ErrorCase{L"var x = 1; x++ = 2;", L"Cannot assign to a non-reference value"},
    ErrorCase{L"? 1 : 2;", L"Expression expected"},
    ErrorCase{L"var a = (;", L"Expression expected after ("},
    ErrorCase{L"var a = 1 +;", L"Expression expected"},
    ErrorCase{L"(1)(2);", L"undefined function "},
    ErrorCase{L"nofunc(1);", L"undefined function nofunc"},
    ErrorCase{L"var o = {}; o[\"%s%n\"]();", L"undefined function %s%n"},
    ErrorCase{L"new Foo();", L"undefined identifier 'Foo'"},
    ErrorCase{L"new Object;", L"( expected"},
    ErrorCase{L"new Math();", L"undefined method Math.Math"},
    ErrorCase{L"new 5();", L"identifier expected"},
    ErrorCase{L"var o = {}; o.5;", L"identifier expected"},
    ErrorCase{L"[, 1];", L"Expression expected"},
    ErrorCase{L"[1 2];", L"] expected"},
    ErrorCase{L"({a, b: 1});", L"} expected"},
    ErrorCase{L"({1.5: 1});", L"property name expected"},
    ErrorCase{L"var a = 5; a -> a;", L"locator expression expected on the left of =>"},
    ErrorCase{L"5 => click();", L"locator expression expected on the left of =>"},
    ErrorCase{L"var a = 5 -> ;", L"locator expression expected on the left of =>"},
    ErrorCase{L"1 / 0;", L"division by zero detected"},
    ErrorCase{L"(function (a) { return a; })(1);", L"undefined function "}));

// A method's foundation exception reached the script thread as it was, without the prefix.
TEST(InterpExpr, AFoundationExceptionFromAMethodIsAnEvaluationErrorAtTheCurrentToken)
{
    // Months count from 0, as month 0 passes in the second script, so the first asks for 29
    // February in 2023, which is no leap year. The second asks for hour 24.
    const struct {
        const wchar_t* script;
        const wchar_t* message;
    } cases[] = {
        {L"var m = 0; try { var d = new Date(2023, 1, 29); } catch (e) { m = 1; }",
         L"evaluation error, GDateTime: Invalid Date to encode"},
        {L"var m = 0; try { var d = new Date(2024, 0, 1, 24); } catch (e) { m = 1; }",
         L"evaluation error, GDateTime: Invalid Time to encode"},
        {L"var m = 0; try { var t = new Date(0).parse('junk'); } catch (e) { m = 1; }",
         L"evaluation error, Invalid date"},
    };
    for (const auto& c : cases) {
        const std::wstring script = c.script;
        Interp s(script);
        // error() sets the offset only for an exception that carries a position, so -1 would show
        // that none came.
        int offset = -1;
        EXPECT_EQ(s.error(&offset), c.message) << script;
        // Just behind the call; the try does not catch it.
        EXPECT_EQ(offset, static_cast<int>(script.find(L"; }")));
        // The catch block would have set m to 1, so 0 shows that it didn't run.
        EXPECT_EQ(s.num(L"m"), 0);
    }
}

TEST(InterpExpr, AnOperatorErrorInsideAMixedExpressionStandsAtItsOperator)
{
    // In the first script 1 + 6 < 4 is false, and that Boolean then meets the second <. In the
    // third, + and == bind tighter than &&, so true + 1 fails once a has proved true. An unknown
    // name is reported at the token behind it, hence the ";" in the last.
    const struct {
        const wchar_t* script;
        const wchar_t* message;
        const wchar_t* at; // the last text of the script that starts where the error stands
    } cases[] = {
        {L"var a = 1; var r = a + 2 * 3 < 4 < 5 || a;", L"operator< is not defined for type Boolean", L"< 5"},
        {L"var a = 1; var r = a | (\"s\" - 1) & 2;", L"operator- is not defined for type String", L"- 1"},
        {L"var a = 1; var r = a && true + 1 == 2;", L"operator+ is not defined for type Boolean", L"+ 1"},
        {L"var a = 1; var r = a ^ 3 * nothing;", L"undefined identifier 'nothing'", L";"},
    };
    for (const auto& c : cases) {
        const std::wstring script = c.script;
        Interp s(script);
        int offset = -1;
        EXPECT_EQ(s.error(&offset), c.message) << script;
        // The search runs from the end because ";" also closes the first statement of the script.
        EXPECT_EQ(offset, static_cast<int>(script.rfind(c.at))) << script;
    }
}

TEST(InterpExpr, DivisionByZeroIsACatchableError)
{
    // Unlike the exceptions from Date above, this one reaches the catch, with the same text that
    // an uncaught division gives.
    Interp s(L"var m = 0; try { 1 / 0; } catch (e) { m = e.message; }");
    s.run();
    EXPECT_EQ(s.str(L"m"), L"division by zero detected");
}

TEST(InterpExpr, APropertyOfAPrimitiveIsNoAssignableReference)
{
    // Not a script error a try could catch: the assignment is refused as it is read.
    Interp s(L"var m = 0; var v = {}; v.n = 1; try { v.n.x = 1; } catch (e) { m = e.message; }");
    // Had the catch taken the error, the run would have ended normally and this text would be
    // empty.
    EXPECT_EQ(s.error(), L"Cannot assign to a non-reference value");
}

TEST(InterpExpr, RecordingObserverGoesOnAfterErrors)
{
    // Declared before the Interp, whose parser is given its address, so that it is destroyed after
    // it.
    ErrorRegisterObserver observer;
    Interp s(L"var a = 1 +; var b = 2;", &observer);
    s.run();
    // Further errors may follow from the first, so the test fixes no exact count. The assertion
    // stops the test here before the next line could index an empty list.
    ASSERT_GE(observer.m_Errors.size(), 1u);
    EXPECT_EQ(observer.m_Errors[0].message, L"Expression expected");
}

TEST(InterpExpr, AnalysisDeclaresWhatItAssignsAndReportsNoValueErrors)
{
    ErrorRegisterObserver observer;
    // In a run, assigning an undeclared name or calling an unknown function is an error, as the
    // ScriptError rows show. Analysis must pass over both and still declare fresh.
    Interp s(L"fresh = 1; var r = null * 2; nofunc(); include \"missing.vqs\";", &observer);
    VqsAnalyseStruct analysis;
    s.parser.analyse(analysis);
    EXPECT_TRUE(observer.m_Errors.empty());
    EXPECT_TRUE(s.has(L"fresh"));
    // r is declared, but the multiplication gave it no value.
    EXPECT_TRUE(s.global(L"r").isEmpty());
}

// Appending may grow the left string's characters in place; no other string may see it.
TEST(InterpExpr, AppendingToASharedStringLeavesTheOtherHolderAlone)
{
    // c grows b after a has grown from the same characters, and d and e both grow a, so one append
    // must not overwrite another. n.String("zz") changes n itself, while t, made from it earlier,
    // must stay "xy". The loop adds 300 digits one at a time and keeps a copy of built after
    // rounds 0, 50, 100 and so on up to 250.
    Interp s(L"var a = \"ab\"; var b = a; a = a + \"c\"; var c = b + \"d\"; var d = a + \"e\"; var e = a + \"f\";\n"
             L"var f = b + b; var g = f + f; var h = \"\" + g;\n"
             L"var n = \"x\"; var t = n + \"y\"; n.String(\"zz\"); var u = n + \"q\"; var v = t + \"w\";\n"
             L"var snaps = []; var built = \"\"; var digits = \"0123456789\"; var digit = 0; var since = 0;\n"
             L"for (var i = 0; i < 300; i++) {\n"
             L"    built = built + digits.charAt(digit); digit++; if (digit == 10) digit = 0;\n"
             L"    if (since == 0) snaps.push(built); since++; if (since == 50) since = 0;\n"
             L"}");
    s.run();
    const struct {
        const wchar_t* var;
        const wchar_t* text;
    } expected[] = {{L"a", L"abc"}, {L"b", L"ab"}, {L"c", L"abd"}, {L"d", L"abce"}, {L"e", L"abcf"},
                    {L"f", L"abab"}, {L"g", L"abababab"}, {L"h", L"abababab"}, {L"n", L"zz"},
                    {L"t", L"xy"}, {L"u", L"zzq"}, {L"v", L"xyw"}};
    for (const auto& e : expected) {
        // Names the variable in a failure, since all rows share the same two checks.
        SCOPED_TRACE(std::string(e.var, e.var + std::wcslen(e.var)));
        EXPECT_EQ(s.str(e.var), e.text);
        // The length is asked of the script value itself, apart from the text, so a length that no
        // longer fits its characters shows up too.
        EXPECT_EQ(s.global(e.var).getProperty(&s.parser, L"length").toNumber(), std::wcslen(e.text));
    }
    const VqsValue snaps = s.global(L"snaps");
    for (int k = 0; k < 6; ++k) {
        std::wstring prefix;
        // The copy for k was taken after the digit of round 50 * k was added, so it holds 50 * k +
        // 1 characters: 1 for k = 0, 51 for k = 1, 251 for k = 5. Later appends must not have
        // changed it.
        for (int i = 0; i <= 50 * k; ++i)
            prefix += static_cast<wchar_t>(L'0' + i % 10);
        EXPECT_EQ(snaps.getProperty(&s.parser, std::to_wstring(k)).toString(&s.parser), prefix) << k;
    }
    EXPECT_EQ(s.str(L"built").size(), 300u);
}
