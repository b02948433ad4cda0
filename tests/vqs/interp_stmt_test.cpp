// Statements and control flow, with the choices for try and switch.

#include "interp_fixture.h"
#include "vqs/vqssignals.h"

using namespace vqstest;

namespace {

// Runs the script and returns the global `log`, a text the script appends to.
std::wstring logOf(const std::wstring& text)
{
    // The declaration has a line of its own before the script. run() lets exceptions out, so a
    // script that ends in an error fails the test instead of returning a partial log.
    Interp s(L"var log = \"\";\n" + text);
    s.run();
    return s.str(L"log");
}

} // namespace

TEST(InterpStmt, LoopsRunAndEnd)
{
    EXPECT_EQ(logOf(L"var i = 0; while (i < 3) { log = log + i; i++; } log = log + \"e\";"), L"012e");
    // The condition is false from the start, yet the body of a do loop runs once and logs the 5.
    EXPECT_EQ(logOf(L"var i = 5; do { log = log + i; } while (i < 3); log = log + \"e\";"), L"5e");
    EXPECT_EQ(logOf(L"var i = 0; do log = log + i++; while (i < 3); log = log + \"e\";"), L"012e");
    EXPECT_EQ(logOf(L"for (var i = 0; i < 3; i++) log = log + i; log = log + \"e\";"), L"012e");
    // A for loop without a condition does not run its body at all; other tests here rely on for
    // (;;) ending at once.
    EXPECT_EQ(logOf(L"for (var i = 0; ; i++) log = log + i; log = log + \"e\";"), L"e");
    EXPECT_EQ(logOf(L"var i = 9; while (i < 3) log = log + i; log = log + \"e\";"), L"e");
}

TEST(InterpStmt, ForEvaluatesInitConditionBodyUpdateInOrder)
{
    // The letters stand for init, condition, body and update. Two full rounds give cbu twice, and
    // the third condition, with i at 2, ends the loop after its c.
    EXPECT_EQ(logOf(L"function l(t) { log = log + t; return true; } var i = 0;\n"
                    L"for (l(\"i\"); l(\"c\") && i < 2; l(\"u\")) { l(\"b\"); i++; }"),
              L"icbucbuc");
}

TEST(InterpStmt, BreakEndsTheInnermostLoop)
{
    // Breaking in the very first pass is tried apart from breaking later, because the rest of the
    // body has then never been executed.
    EXPECT_EQ(logOf(L"for (var i = 0; i < 5; i++) { if (i == 0) break; log = log + i; } log = log + \"e\";"), L"e");
    EXPECT_EQ(logOf(L"for (var i = 0; i < 5; i++) { if (i == 2) break; log = log + i; } log = log + \"e\";"), L"01e");
    EXPECT_EQ(logOf(L"var i = 0; while (true) { if (i == 2) { break; } log = log + i++; } log = log + \"e\";"), L"01e");
    EXPECT_EQ(logOf(L"var i = 0; while (true) { if (i == 0) break; } log = log + \"e\";"), L"e");
    EXPECT_EQ(logOf(L"var i = 0; do { if (i == 2) break; log = log + i++; } while (true); log = log + \"e\";"), L"01e");
    EXPECT_EQ(logOf(L"do { break; } while (true); log = log + \"e\";"), L"e");
    // The empty for (;;) ends at once. The inner break at j == 1 leaves one 0 per outer pass, and
    // the outer loop still makes both of its passes.
    EXPECT_EQ(logOf(L"var i = 0; while (i < 2) { for (;;) {} for (var j = 0; j < 9; j++) { if (j == 1) break; "
                    L"log = log + j; } i++; } log = log + \"e\";"),
              L"00e");
}

// A break with no loop around it in its own function passes through the call. stop(2) ends the
// caller's loop before 2 is logged, and the call's locals are still cleaned up.
TEST(InterpStmt, BreakInAFunctionEndsTheCallersLoop)
{
    Interp s(L"var log = \"\"; function stop(x) { var local = 1; if (x == 2) break; }\n"
             L"for (var i = 0; i < 5; i++) { stop(i); log = log + i; } log = log + \"e\";");
    s.run();
    EXPECT_EQ(s.str(L"log"), L"01e");
    EXPECT_FALSE(s.has(L"local"));
}

TEST(InterpStmt, IfElseAndTheSemicolonAfterABlock)
{
    EXPECT_EQ(logOf(L"if (1) log = \"a\"; else log = \"b\";"), L"a");
    EXPECT_EQ(logOf(L"if (0) log = \"a\"; else log = \"b\";"), L"b");
    EXPECT_EQ(logOf(L"if (0) { log = \"a\"; } else if (1) { log = \"c\"; }"), L"c");
    // The semicolon after the block is a statement of its own and ends the if, so the else has
    // nothing to belong to and is read as an expression.
    EXPECT_EQ(Interp(L"if (1) { } ; else { }").error(), L"Expression expected");
    EXPECT_EQ(Interp(L"if (1)").error(), L"operator expected");
    EXPECT_EQ(Interp(L"while (1").error(), L") expected");
}

TEST(InterpStmt, SwitchMatchesAndFallsThrough)
{
    // l logs each label as it is evaluated. Label 1 fails and label 2 matches; after that the
    // clauses fall through without evaluating label 3, so no 3 appears.
    EXPECT_EQ(logOf(L"function l(t) { log = log + t; return t; }\n"
                    L"switch (2) { case l(1): log = log + \"a\"; case l(2): log = log + \"b\"; case l(3): log = log + \"c\"; }"),
              L"12bc");
    // All case labels are tried before default is chosen, even the one behind it, hence 13.
    // Execution then starts at default and falls through into the last clause without evaluating
    // its label again.
    EXPECT_EQ(logOf(L"function l(t) { log = log + t; return t; }\n"
                    L"switch (9) { case l(1): log = log + \"a\"; default: log = log + \"d\"; case l(3): log = log + \"c\"; }"),
              L"13dc");
    EXPECT_EQ(logOf(L"switch (9) { case 1: log = \"a\"; }"), L"");
    EXPECT_EQ(logOf(L"switch (\"x\") { case \"x\": log = log + \"x\"; break; case \"y\": log = log + \"y\"; } log = log + \"e\";"),
              L"xe");
}

TEST(InterpStmt, BreakNestedInASwitchClauseEndsTheSwitch)
{
    // The break sits in a block inside the clause: it skips the b and also the clause of case 2.
    EXPECT_EQ(logOf(L"switch (1) { case 1: if (true) { log = log + \"a\"; break; } log = log + \"b\"; case 2: log = log + \"c\"; }\n"
                    L"log = log + \"e\";"),
              L"ae");
    // At i = 0 the break ends the switch but not the loop, so 0 is still logged; at i = 1 the
    // default clause adds d before the 1.
    EXPECT_EQ(logOf(L"for (var i = 0; i < 2; i++) { switch (i) { case 0: { break; } default: log = log + \"d\"; } "
                    L"log = log + i; } log = log + \"e\";"),
              L"0d1e");
}

TEST(InterpStmt, TwoDefaultLabels)
{
    // The second label is an error both when no case matches and when a matching case falls
    // through to it.
    EXPECT_EQ(Interp(L"switch (5) { default: ; default: ; }").error(), L"Multiple 'default' statements are not allowed");
    EXPECT_EQ(Interp(L"switch (1) { case 1: ; default: ; default: ; }").error(),
              L"Multiple 'default' statements are not allowed");
}

TEST(InterpStmt, TryCatchFinally)
{
    EXPECT_EQ(logOf(L"try { log = log + \"t\"; throw 1; log = log + \"x\"; } catch (e) { log = log + e; } "
                    L"finally { log = log + \"f\"; } log = log + \"e\";"),
              L"t1fe");
    EXPECT_EQ(logOf(L"try { log = log + \"t\"; } catch (e) { log = log + \"c\"; } finally { log = log + \"f\"; }"), L"tf");
    EXPECT_EQ(logOf(L"function f() { throw \"in\"; } try { f(); } catch (e) { log = e; }"), L"in");
    EXPECT_EQ(Interp(L"try { }").error(), L"try statement without matching catch or finally");
}

TEST(InterpStmt, CaughtExceptionIsBoundForTheCatchBodyOnly)
{
    // The catch variable takes the place of a global of the same name, and unbinding it removes
    // that name altogether: the earlier e = 5 does not come back.
    Interp s(L"var e = 5; var seen = 0; try { throw 7; } catch (e) { seen = e; }");
    s.run();
    EXPECT_EQ(s.num(L"seen"), 7);
    EXPECT_FALSE(s.has(L"e"));
    // In a function the caught value is bound among the call's locals. Reading x after the catch
    // body is therefore an error, and the global scope never gets an x.
    Interp local(L"var seen = 0; function f() { try { throw 3; } catch (x) { seen = x; } return x; } f();");
    EXPECT_EQ(local.error(), L"undefined identifier 'x'");
    EXPECT_FALSE(local.has(L"x"));
}

TEST(InterpStmt, ExceptionsThatLeaveATryStatement)
{
    // From a catch body, after the finally body when there is one.
    EXPECT_EQ(logOf(L"try { try { throw 1; } catch (e) { throw 2; } finally { log = log + \"f\"; } } "
                    L"catch (o) { log = log + o; }"),
              L"f2");
    // With no finally clause the second exception goes straight to the outer catch, and the x
    // after the inner statement is skipped.
    EXPECT_EQ(logOf(L"try { try { throw 1; } catch (e) { throw 2; } log = log + \"x\"; } catch (o) { log = log + o; }"),
              L"2");
    // From a try body with only a finally clause.
    EXPECT_EQ(logOf(L"try { try { throw 1; } finally { log = log + \"f\"; } log = log + \"x\"; } catch (o) { log = log + o; }"),
              L"f1");
    // A finally body runs once, also when it throws itself.
    EXPECT_EQ(logOf(L"try { try { log = log + \"t\"; } catch (e) { log = log + \"c\"; } finally { log = log + \"f\"; throw 3; } } "
                    L"catch (o) { log = log + o; }"),
              L"tf3");
}

TEST(InterpStmt, ReturnAndBreakLeaveATryWithoutItsFinally)
{
    // The finally body is passed over when a return leaves the try, so the log holds the returned
    // 1 and no f. A break does the same in the next check.
    EXPECT_EQ(logOf(L"function f() { try { return 1; } finally { log = log + \"f\"; } } log = log + f();"), L"1");
    EXPECT_EQ(logOf(L"while (true) { try { break; } finally { log = log + \"f\"; } } log = log + \"e\";"), L"e");
}

// A return ends every construct between it and the call, runs nothing more of the body, and the
// statement after the call goes on where the call stood.
TEST(InterpStmt, ReturnLeavesEveryEnclosingConstruct)
{
    // Each expected log is what the body logged, then f's result, then e for the statement after
    // the call. An x marks text that must not run. For example, the while loop logs 0 and 1 and
    // returns i at 2, which gives 012e. Where a finally body itself returns, its 3 replaces the
    // pending exception 2. A return without a value adds nothing, hence be.
    const struct {
        const wchar_t* body;
        const wchar_t* log;
    } cases[] = {
        {L"{ { log = log + \"a\"; return 1; log = log + \"x\"; } log = log + \"x\"; }", L"a1e"},
        {L"if (true) { return 1; } else log = log + \"x\"; log = log + \"x\";", L"1e"},
        {L"var i = 0; while (true) { if (i == 2) return i; log = log + i; i++; } log = log + \"x\";", L"012e"},
        {L"var i = 0; do { log = log + i; if (i++ == 1) return 7; } while (true); log = log + \"x\";", L"017e"},
        {L"for (var i = 0; i < 5; i++) { log = log + i; if (i == 1) return 8; } log = log + \"x\";", L"018e"},
        {L"for (var i = 0; i < 5; i++) { switch (i) { case 0: log = log + \"z\"; break; case 1: return 9; "
         L"default: log = log + \"x\"; } log = log + i; } log = log + \"x\";", L"z09e"},
        {L"for (var i = 0; i < 3; i++) switch (i) { default: log = log + \"d\"; case 5: if (i == 1) return 4; }", L"dd4e"},
        {L"try { throw 1; } catch (e) { log = log + \"c\"; return e + 1; } finally { log = log + \"x\"; } "
         L"log = log + \"x\";", L"c2e"},
        {L"try { throw 1; } catch (e) { throw 2; } finally { return 3; } log = log + \"x\";", L"3e"},
        {L"while (true) { try { return 5; } finally { log = log + \"x\"; } }", L"5e"},
        {L"log = log + \"b\"; return;", L"be"},
    };
    for (const auto& c : cases) {
        // The body is wrapped in a function because return is an error in global scope.
        const std::wstring script = std::wstring(L"function f() { ") + c.body + L" }\nvar r = f(); log = log + r + \"e\";";
        Interp s(L"var log = \"\";\n" + script);
        EXPECT_NO_THROW(s.run()) << std::string(script.begin(), script.end());
        EXPECT_EQ(s.str(L"log"), c.log) << std::string(script.begin(), script.end());
        // The caught value is unbound again, and nothing stays pending for the next call.
        EXPECT_FALSE(s.has(L"e"));
    }
}

TEST(InterpStmt, ReturnInsideACallLeavesOnlyThatCall)
{
    // The return inside inner's endless loop ends that call alone. The loop in outer goes on and
    // collects three 1s before its own return.
    EXPECT_EQ(logOf(L"function inner() { while (true) return 1; }\n"
                    L"function outer() { for (var i = 0; i < 3; i++) log = log + inner(); return \"r\"; }\n"
                    L"var r = outer(); log = log + r + \"e\";"),
              L"111re");
}

TEST(InterpStmt, StopRequestIsNotCaughtByAScript)
{
    // A native object whose method asks the running parser to terminate, which lets the script
    // trigger the stop itself at a known point.
    struct Stopper : VqsObjectImp {
        VqsValue stop(VqsParserBase* parser)
        {
            static_cast<VqsParser*>(parser)->setExecFlag(VqsParser::efTerminate);
            return VqsValue();
        }
    };
    // Static, because getClass hands out its address. The flag keeps stop from being registered a
    // second time when the test is repeated.
    static VqsObjectClass stopperClass;
    static bool registered = false;
    if (!registered) {
        stopperClass.registerImpMethod(L"stop", &Stopper::stop, 0, L"", L"");
        registered = true;
    }
    // Declared after stopperClass, which getClass has to name, while Stopper has to come before
    // the registration that takes the address of its method.
    struct Imp : Stopper {
        VqsClassRTI* getClass() const override { return &stopperClass; }
    };
    Interp t(L"var n = 0; try { while (true) { n++; if (n == 3) stopper.stop(); } } catch (e) { n = -1; }");
    t.parser.getGlobalObject().setProperty(&t.parser, L"stopper", VqsValue::newComplex(new Imp));
    // The request made in the third pass takes effect before n is raised again. If the script's
    // catch clause had received the exception, n would be -1.
    EXPECT_THROW(t.run(), VqsTerminateException);
    EXPECT_EQ(t.num(L"n"), 3);
}

TEST(InterpStmt, VarDeclaresOnlyEntriesWithAnInitialiser)
{
    // An entry without an initialiser is accepted, but it creates no variable: b does not exist
    // afterwards.
    Interp s(L"var a = 1, b;");
    s.run();
    EXPECT_TRUE(s.has(L"a"));
    EXPECT_FALSE(s.has(L"b"));
    EXPECT_EQ(Interp(L"var 5;").error(), L"identifier expected");
    EXPECT_EQ(Interp(L"var a = 1, ;").error(), L"identifier expected");
    EXPECT_EQ(Interp(L"var a = ;").error(), L"Expression expected");
}

TEST(InterpStmt, ThrowAndReturnErrors)
{
    EXPECT_EQ(Interp(L"return 1;").error(), L"return is not allowed in global scope");
    EXPECT_EQ(Interp(L"throw ;").error(), L"Expression expected");
    // The error for a global return arises only when the statement is executed; in a branch that
    // is not taken it is skipped over.
    EXPECT_EQ(logOf(L"if (false) return 1; log = \"ok\";"), L"ok");
}

TEST(InterpStmt, ACatchClauseThatReceivesAnExceptionIsAStep)
{
    // Static because the callback captures nothing, and cleared so that a repeated test starts
    // with an empty list.
    static std::vector<int> offsets;
    offsets.clear();
    const std::wstring text = L"try { throw 1; } catch (e) { }";
    Interp s(text);
    s.parser.setExecCallback([](VqsParser*, const VqsLexerPosBase& pos, int) { offsets.push_back(pos.m_Offset); });
    s.run();
    // The step is reported at the opening parenthesis of the catch clause, not at the catch
    // keyword or the body, and exactly once.
    const int paren = static_cast<int>(text.find(L"(e)"));
    EXPECT_EQ(std::count(offsets.begin(), offsets.end(), paren), 1);
}
