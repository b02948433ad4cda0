// The interpreter frame: runs, results, the execution flag, the step callback, error reporting.

#include "interp_fixture.h"
#include "support/event_loop.h"
#include "vqs/vqserror.h"
#include "vqs/vqserrorregister.h"
#include "vqs/vqsrecursionguard.h"
#include "vqs/vqssignals.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace vqstest;

namespace {

struct Step {
    int offset;
    int kind;
    bool operator==(const Step& o) const { return offset == o.offset && kind == o.kind; }
};

std::ostream& operator<<(std::ostream& os, const Step& s)
{
    return os << "{" << s.offset << "," << s.kind << "}";
}

std::vector<Step> steps;

void recordStep(VqsParser*, const VqsLexerPosBase& position, int kind)
{
    steps.push_back({position.m_Offset, kind});
}

std::vector<Step> stepsOf(const std::wstring& text)
{
    steps.clear();
    Interp s(text);
    s.parser.setExecCallback(recordStep);
    s.run();
    return steps;
}

int at(const std::wstring& text, const std::wstring& piece, int occurrence = 0)
{
    size_t pos = text.find(piece);
    while (occurrence-- > 0)
        pos = text.find(piece, pos + 1);
    return static_cast<int>(pos);
}

} // namespace

TEST(InterpFrame, ResultIsTheLastTopLevelStatementsValue)
{
    EXPECT_EQ(Interp(L"var a = 2; a + 1;").run().toNumber(), 3);
    EXPECT_TRUE(Interp(L"var a = 2; a + 1; var b = 1;").run().isEmpty());
    EXPECT_TRUE(Interp(L"").run().isEmpty());
    EXPECT_EQ(Interp(L"5").run().toNumber(), 5);
}

TEST(InterpFrame, StructuralErrorsAtTopLevel)
{
    int offset = -1;
    EXPECT_EQ(Interp(L"var a = 1;\n}").error(&offset), L"End of file expected");
    EXPECT_EQ(offset, 11);
    EXPECT_EQ(Interp(L"break;").error(), L"Unexpected 'break' statement");
    EXPECT_EQ(Interp(L"function f() { break; } f();").error(), L"Unexpected 'break' statement");
    EXPECT_EQ(Interp(L"do {} 5;").error(&offset), L"while expected");
    EXPECT_EQ(offset, 6);
    EXPECT_EQ(Interp(L"var a = 1 var").error(), L"; expected");
}

TEST(InterpFrame, UncaughtScriptExceptionsLeaveRun)
{
    Interp five(L"throw 5;");
    try {
        five.run();
        FAIL();
    } catch (const VqsThrowSignal& s) {
        EXPECT_EQ(s.message, L"5");
        EXPECT_EQ(s.pos.m_Offset, 7);
    }
    Interp typeError(L"var b = true == {};");
    try {
        typeError.run();
        FAIL();
    } catch (const VqsThrowSignal& s) {
        EXPECT_EQ(s.value.getClass(), &vqsTypeErrorClass);
    }
    Interp assertion(L"throw failure;");
    VqsValue error = VqsAssertErrorClass::constructorFuncImp();
    VqsValueVector args;
    args.push_back(VqsValue(L"m"));
    error.callMethod(&assertion.parser, L"AssertError", args);
    assertion.parser.getGlobalObject().setProperty(&assertion.parser, L"failure", error);
    try {
        assertion.run();
        FAIL();
    } catch (const VqsAssertException& e) {
        EXPECT_EQ(e.message, L"m");
    }
}

TEST(InterpFrame, StopRequestedBeforeTheRunEndsItAtOnce)
{
    Interp s(L"var a = 1;");
    s.parser.setExecFlag(VqsParser::efTerminate);
    EXPECT_THROW(s.run(), VqsTerminateException);
    EXPECT_FALSE(s.has(L"a"));
    s.parser.setExecFlag(VqsParser::efRun);
    s.parser.resetInput();
    s.run();
    EXPECT_EQ(s.num(L"a"), 1);
}

namespace {

std::atomic<int> stepCount{0};

void countStep(VqsParser*, const VqsLexerPosBase&, int)
{
    ++stepCount;
}

} // namespace

TEST(InterpFrame, StopFromAnotherThreadEndsAnEndlessLoop)
{
    const std::wstring text = L"var n = 0;\nwhile (true) {\n  n = n + 1;\n}";
    Interp s(text);
    stepCount = 0;
    s.parser.setExecCallback(countStep);
    std::thread stopper([&] {
        // Some rounds of the loop have run, however slowly.
        waitUntil([] { return stepCount >= 20; }, std::chrono::seconds(60));
        s.parser.setExecFlag(VqsParser::efTerminate);
    });
    int offset = -1;
    std::wstring message = L"none";
    vqsRunOnScriptStack([&] { message = s.error(&offset); });
    stopper.join();
    ASSERT_GE(stepCount, 20);
    EXPECT_EQ(message, L"");
    EXPECT_GT(s.num(L"n"), 0);
    // The flag is met at a statement or an operand inside the loop.
    EXPECT_GE(offset, at(text, L"while"));
}

TEST(InterpFrame, LoopStepsAndTheStatementAfterIt)
{
    const std::wstring text = L"var i = 0; while (i < 3) i++; var done = 1;";
    const int paren = at(text, L"(");
    const int body = at(text, L"i++");
    const std::vector<Step> expected{{0, 0},    {at(text, L"while"), 0}, {paren, 0}, {body, 0}, {paren, 0},
                                     {body, 0}, {paren, 0},             {body, 0},  {paren, 0}, {at(text, L"var done"), 0}};
    EXPECT_EQ(stepsOf(text), expected);
}

TEST(InterpFrame, StepsInsideFunctionsBlocksAndDebugger)
{
    const std::wstring text = L"function f(a) { a = 1; }\nf(2);\ndebugger;\n{ }";
    const std::vector<Step> expected{{0, 0},
                                     {at(text, L"f(2)"), 0},
                                     {at(text, L"a = 1"), 0},
                                     {at(text, L"}"), 4},
                                     {at(text, L";", 2), 1},
                                     {at(text, L"}", 1), 4}};
    EXPECT_EQ(stepsOf(text), expected);
}

TEST(InterpFrame, NoStepsWithoutCallbackOrInSkippedText)
{
    const std::wstring text = L"if (false) { var a = 1; var b = 2; } else var c = 3;";
    EXPECT_EQ(stepsOf(text), (std::vector<Step>{{0, 0}, {at(text, L"var c"), 0}}));
}

TEST(InterpFrame, RecordingObserverKeepsAtMost101Reports)
{
    ErrorRegisterObserver observer;
    std::wstring text;
    // Each number after the first lacks the ";" of the one before, and parsing goes on.
    for (int i = 0; i <= 150; ++i)
        text += std::to_wstring(i) + L" ";
    Interp s(text, &observer);
    s.run();
    ASSERT_EQ(observer.m_Errors.size(), 101u);
    EXPECT_EQ(observer.m_Errors[0].message, L"; expected");
    EXPECT_EQ(observer.m_Errors[0].kind, 1);
    EXPECT_EQ(observer.m_Errors[0].tokenStart.m_Offset, 2);
    EXPECT_EQ(observer.m_Errors[99].message, L"; expected");
    EXPECT_EQ(observer.m_Errors[100].message, L"Too many errors or warnings");
}

TEST(InterpFrame, RecursionMarkersOfTheParser)
{
    Interp s(L"");
    int object = 0, tagA = 0, tagB = 0;
    {
        RecursionMarkerCreator outer(&object, &tagA, &s.parser);
        EXPECT_EQ(scriptErrorOf([&] { RecursionMarkerCreator inner(&object, &tagA, &s.parser); }),
                  L"Error: Stack overflow");
        RecursionMarkerCreator other(&object, &tagB, &s.parser);
    }
    EXPECT_EQ(s.parser.recursionSet().size(), 0);
}

TEST(InterpFrame, ArrayContainingItselfIsAStackOverflowScriptsCanCatch)
{
    Interp s(L"var a = [1]; a[1] = a; var m = 0; try { a.join(','); } catch (e) { m = e.message; }");
    s.run();
    EXPECT_EQ(s.str(L"m"), L"Stack overflow");
}

TEST(InterpFrame, ParserIsTheRunningParserOfItsThreadWhileItRuns)
{
    Interp s(L"var o = {};\nvar b = true == o;");
    try {
        s.run();
        FAIL();
    } catch (const VqsThrowSignal& signal) {
        // The error object took its position from the running parser: the token after the operand.
        auto* error = static_cast<VqsErrorImp*>(signal.value.getImp());
        EXPECT_EQ(error->m_ErrorPos.m_FileName, s.name);
        EXPECT_EQ(error->m_ErrorPos.m_Offset, 29);
    }
    EXPECT_EQ(VqsParserBase::runningOnThisThread(), nullptr);
}

TEST(InterpFrame, EvaluateExprReadsOneAssignmentExpression)
{
    Interp s(L"x = 4 * 2, 7");
    // Undeclared names cannot be assigned from outside either.
    EXPECT_THROW(s.parser.setVarValue(L"x", VqsValue(1)), VqsSyntaxErrorException);
    EXPECT_FALSE(s.has(L"x"));
    s.parser.getGlobalObject().setProperty(&s.parser, L"x", VqsValue(1));
    EXPECT_EQ(s.parser.evaluateExpr().toNumber(), 8);
    EXPECT_EQ(s.num(L"x"), 8);
}

// Names are remembered by the address of the input's one string for them. A parser given a new input,
// whose strings may take the freed addresses of the old one's, must look its names up afresh: "abc"
// and "aqc" share a slot of that memory, and the globals do not change between the two reads.
TEST(InterpFrame, ANewInputReadsItsOwnNamesWhereTheOldInputsNamesWere)
{
    registerClassesOnce();
    const std::wstring first = cacheScript(L"abc");
    const std::wstring second = cacheScript(L"aqc");
    VqsRuntimeErrorObserver observer;
    auto parser = std::make_unique<VqsParser>(&observer);
    parser->getGlobalObject().setProperty(parser.get(), L"abc", VqsValue(1));
    parser->getGlobalObject().setProperty(parser.get(), L"aqc", VqsValue(2));
    auto stream = std::make_unique<VqsInputStream>(first);
    parser->setInput(stream.get());
    EXPECT_EQ(parser->evaluateExpr().toNumber(), 1);
    // A stream outlives the lexers that read it.
    parser->setInput(nullptr);
    stream.reset();
    stream = std::make_unique<VqsInputStream>(second);
    parser->setInput(stream.get());
    EXPECT_EQ(parser->evaluateExpr().toNumber(), 2);
    parser.reset();
    vqsComplexValueManager.GC();
    stream.reset();
    vqsSourceProvider.discardFileContent(first);
    vqsSourceProvider.discardFileContent(second);
}

TEST(InterpFrame, APausedRunFollowsAnEditOfItsScript)
{
    // The edit comes in while the run is held in the callback, as a paused debugging run is, at the
    // first run of the loop body (offset 29).
    static Interp* running = nullptr;
    static bool edited = false;
    edited = false;
    const std::wstring text = L"var n = 0;\nwhile (n < 3) {\n  n = n + 1;\n}\nvar after = n;";
    Interp s(text);
    running = &s;
    s.parser.setExecCallback([](VqsParser* parser, const VqsLexerPosBase& pos, int) {
        if (edited || pos.m_Offset != 29)
            return;
        edited = true;
        std::lock_guard lock(parser->lexerMutex());
        EXPECT_TRUE(vqsSourceProvider.contentChanged(running->name, 0, 0, L"// inserted\n"));
    });
    s.run();
    EXPECT_TRUE(edited);
    EXPECT_EQ(s.num(L"after"), 3);
}

// An ended call keeps nothing in its caller's text that an edit could cut into, though the run
// reuses its return position for the next call.
TEST(InterpFrame, AnEditOverTheCallOfAnEndedFunctionIsAccepted)
{
    static Interp* running = nullptr;
    static bool edited = false;
    edited = false;
    const std::wstring text = L"function f() {\n  return 7;\n}\nvar z = 0;\nvar a = f();\nvar b = a;\nvar after = b + f();";
    static int pauseAt = 0;
    static int editFrom = 0;
    static int editTo = 0;
    pauseAt = editTo = at(text, L"var b");
    editFrom = at(text, L"var a");
    Interp s(text);
    running = &s;
    s.parser.setExecCallback([](VqsParser* parser, const VqsLexerPosBase& pos, int) {
        if (edited || pos.m_Offset != pauseAt)
            return;
        edited = true;
        std::lock_guard lock(parser->lexerMutex());
        EXPECT_TRUE(vqsSourceProvider.contentChanged(running->name, editFrom, editTo, L"var a = 0;\n"));
    });
    s.run();
    EXPECT_TRUE(edited);
    EXPECT_EQ(s.num(L"after"), 14);
}

// A run reads a loop body or a function body again from tokens it keeps; an edit made while the run
// is paused must reach the statements read after it.
TEST(InterpFrame, AnEditWhilePausedReachesTextAlreadyRead)
{
    static Interp* running = nullptr;
    static int pauseAt = 0;
    static int visits = 0;
    static int editVisit = 0;
    static int editFrom = 0;
    static const wchar_t* replacement = L"";
    const auto pauseAndEdit = [](VqsParser* parser, const VqsLexerPosBase& pos, int) {
        if (pos.m_Offset != pauseAt || ++visits != editVisit)
            return;
        std::lock_guard lock(parser->lexerMutex());
        EXPECT_TRUE(vqsSourceProvider.contentChanged(running->name, editFrom, editFrom + 1, replacement));
    };
    const struct {
        const wchar_t* text;
        const wchar_t* pause; // the statement paused at
        int visit; // the run of that statement that edits
        const wchar_t* edit; // the one character replaced
        const wchar_t* replacement;
        double after;
    } cases[] = {
        // In the loop body, behind the token being read: the rest of the statement reads the new text.
        {L"var n = 0;\nwhile (n < 50) {\n  n = n + 1;\n}\nvar after = n;", L"n = n", 2, L"1;", L"20", 61},
        // In a function body read by an earlier call, while paused in that function.
        {L"function f(x) {\n  var y = x;\n  return y + 1;\n}\nvar a = f(1);\nvar after = f(10);", L"var y", 2,
         L"1;", L"5", 15},
        // A name in a function body read by an earlier call, changed to another variable's name.
        {L"var k = 100;\nfunction f(x) {\n  var y = x;\n  return y + 1;\n}\nvar a = f(1);\nvar after = f(10);",
         L"var y", 2, L"y + 1", L"k", 101},
        // In a function body, while paused at top level between two calls.
        {L"function f() {\n  return 7;\n}\nvar a = f();\nvar b = a;\nvar after = f();", L"var b", 1, L"7", L"8", 8},
    };
    for (const auto& c : cases) {
        const std::wstring text = c.text;
        Interp s(text);
        running = &s;
        visits = 0;
        editVisit = c.visit;
        pauseAt = static_cast<int>(text.find(c.pause));
        editFrom = static_cast<int>(text.find(c.edit));
        replacement = c.replacement;
        s.parser.setExecCallback(pauseAndEdit);
        s.run();
        EXPECT_GE(visits, c.visit) << std::string(text.begin(), text.end());
        EXPECT_EQ(s.num(L"after"), c.after) << std::string(text.begin(), text.end());
    }
}
