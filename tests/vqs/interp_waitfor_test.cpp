// waitfor: repeated evaluation with growing pauses, the time-out step, stop requests. Nothing here
// depends on how fast the machine is: pauses are checked against measured times, never the reverse.

#include "interp_fixture.h"
#include "support/event_loop.h"
#include "vqs/vqssignals.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

using namespace vqstest;

namespace {

using Clock = std::chrono::steady_clock;

struct Step {
    int offset;
    int kind;
};
std::vector<Step> steps;

// The name starts with "_", which no script identifier does: scripts set it through a Global function.
void setWaitTimeout(Interp& s, const VqsValue& ms)
{
    s.parser.getGlobalObject().setProperty(&s.parser, L"__wait_timeout", ms);
}

void recordStep(VqsParser*, const VqsLexerPosBase& position, int kind)
{
    steps.push_back({position.m_Offset, kind});
}

// The pause before attempt k + 1: 10 ms, doubled while below 500.
double pauseBefore(size_t k)
{
    double pause = 10;
    for (size_t i = 1; i < k; ++i)
        if (pause < 500)
            pause *= 2;
    return pause;
}

std::atomic<int> repeats{0};

void countRepeats(VqsParser*, const VqsLexerPosBase&, int kind)
{
    if (kind == VqsParser::skStep)
        ++repeats;
}

} // namespace

TEST(InterpWaitFor, TrueAtOnceIsEvaluatedOnce)
{
    steps.clear();
    const std::wstring text = L"var calls = 0; function f() { calls++; return true; } var r = waitfor f();";
    Interp s(text);
    s.parser.setExecCallback(recordStep);
    s.run();
    EXPECT_EQ(s.num(L"calls"), 1);
    EXPECT_TRUE(s.global(L"r").toBool());
    // A second attempt would be announced by a step at the condition.
    const int condition = static_cast<int>(text.find(L"f();"));
    EXPECT_TRUE(std::none_of(steps.begin(), steps.end(), [&](const Step& st) { return st.offset == condition; }));
}

// With a timeout of 0, a first evaluation that took a millisecond or more left no second attempt.
TEST(InterpWaitFor, ZeroTimeoutEvaluatesTwiceHoweverLongTheFirstEvaluationTakes)
{
    for (const wchar_t* firstCost : {L"", L"pause(30);"}) {
        steps.clear();
        Interp s(L"var calls = 0; function f() { calls++; if (calls == 1) { " + std::wstring(firstCost) +
                 L" } return false; }\nvar r = waitfor f();");
        setWaitTimeout(s, VqsValue(0));
        s.parser.setExecCallback(recordStep);
        s.run();
        EXPECT_EQ(s.num(L"calls"), 2) << firstCost;
        EXPECT_EQ(s.global(L"r").getType(), vtBool);
        EXPECT_FALSE(s.global(L"r").toBool());
        ASSERT_FALSE(steps.empty());
        EXPECT_EQ(steps.back().kind, VqsParser::skWaitForTimeout);
        EXPECT_EQ(std::count_if(steps.begin(), steps.end(),
                                [](const Step& st) { return st.kind == VqsParser::skWaitForTimeout; }),
                  1);
    }
}

TEST(InterpWaitFor, PausesGrowWhileTheConditionStaysFalse)
{
    const int timeoutMs = 700;
    // getTimer counts whole milliseconds on a steady clock.
    Interp s(L"var times = []; function f() { times.push(getTimer()); return false; }\n"
             L"var start = getTimer(); var r = waitfor f(); var end = getTimer();");
    setWaitTimeout(s, VqsValue(timeoutMs));
    s.run();
    EXPECT_FALSE(s.global(L"r").toBool());
    const VqsValue times = s.global(L"times");
    std::vector<double> t;
    const int count = static_cast<int>(times.getProperty(nullptr, L"length").toNumber());
    for (int k = 0; k < count; ++k)
        t.push_back(times.getProperty(nullptr, std::to_wstring(k)).toNumber());
    ASSERT_GE(t.size(), 2u);
    // Each pause is at least as long as its turn says: 10, 20, 40, ... 640, 640 ms.
    for (size_t k = 1; k < t.size(); ++k)
        EXPECT_GE(t[k] - t[k - 1], pauseBefore(k)) << "before attempt " << k + 1;
    // Every attempt but the last began within the timeout, the last one after it.
    EXPECT_LE(t[t.size() - 2] - t[0], timeoutMs + 1);
    EXPECT_GT(s.num(L"end") - s.num(L"start"), timeoutMs);
}

TEST(InterpWaitFor, ConditionBecomingTrueEndsTheWait)
{
    Interp s(L"var calls = 0; function f() { calls++; return calls == 3; } var r = waitfor f() && calls > 2;");
    s.run();
    EXPECT_EQ(s.num(L"calls"), 3);
    EXPECT_TRUE(s.global(L"r").toBool());
}

TEST(InterpWaitFor, SkippedWaitIsTrueAndCallsNothing)
{
    Interp s(L"var calls = 0; function f() { calls++; return false; }\n"
             L"if (false) waitfor f(); var r = true ? 1 : waitfor f();");
    s.run();
    EXPECT_EQ(s.num(L"calls"), 0);
}

TEST(InterpWaitFor, TimeoutMustBeANumber)
{
    Interp s(L"var m = 0; try { waitfor false; } catch (e) { m = e.message; }");
    setWaitTimeout(s, VqsValue(L"x"));
    s.run();
    EXPECT_EQ(s.str(L"m"), L"Invalid conversion");
    EXPECT_EQ(Interp(L"waitfor;").error(), L"Expression expected");
}

TEST(InterpWaitFor, StopRequestEndsTheWaitBeforeAnotherAttempt)
{
    Interp s(L"var r = waitfor false;");
    repeats = 0;
    s.parser.setExecCallback(countRepeats);
    std::atomic<int> seenAtTheStop{-1};
    std::thread stopper([&] {
        // The statement's step and seven repeats: the pauses have reached 640 ms.
        waitUntil([] { return repeats >= 8; }, std::chrono::seconds(60), std::chrono::milliseconds(5));
        seenAtTheStop = repeats.load();
        s.parser.setExecFlag(VqsParser::efTerminate);
    });
    EXPECT_THROW(s.run(), VqsTerminateException);
    stopper.join();
    ASSERT_GE(seenAtTheStop, 8);
    // The repeat step after the pause, or the condition itself, meets the flag: no attempt follows.
    EXPECT_LE(repeats - seenAtTheStop, 1);
}
