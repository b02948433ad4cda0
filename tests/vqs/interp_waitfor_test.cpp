// waitfor: repeated evaluation with growing pauses, the time-out step, stop requests.

#include "interp_fixture.h"
#include "vqs/vqssignals.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace vqstest;

namespace {

std::vector<int> kinds;

// The name starts with "_", which no script identifier does: scripts set it through a Global function.
void setWaitTimeout(Interp& s, const VqsValue& ms)
{
    s.parser.getGlobalObject().setProperty(&s.parser, L"__wait_timeout", ms);
}

void recordKind(VqsParser*, const VqsLexerPosBase&, int kind)
{
    kinds.push_back(kind);
}

} // namespace

TEST(InterpWaitFor, TrueAtOnceIsEvaluatedOnce)
{
    Interp s(L"var calls = 0; function f() { calls++; return true; } var r = waitfor f();");
    const auto start = std::chrono::steady_clock::now();
    s.run();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(10));
    EXPECT_EQ(s.num(L"calls"), 1);
    EXPECT_TRUE(s.global(L"r").toBool());
}

TEST(InterpWaitFor, ZeroTimeoutEvaluatesTwiceAndReportsTheTimeOut)
{
    kinds.clear();
    Interp s(L"var calls = 0; function f() { calls++; return false; } var r = waitfor f();");
    setWaitTimeout(s, VqsValue(0));
    s.parser.setExecCallback(recordKind);
    s.run();
    EXPECT_EQ(s.num(L"calls"), 2);
    EXPECT_EQ(s.global(L"r").getType(), vtBool);
    EXPECT_FALSE(s.global(L"r").toBool());
    ASSERT_FALSE(kinds.empty());
    EXPECT_EQ(kinds.back(), VqsParser::skWaitForTimeout);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), VqsParser::skWaitForTimeout), 1);
}

TEST(InterpWaitFor, PausesGrowWhileTheConditionStaysFalse)
{
    // Attempts at about 0, 10, 30, 70 and 150 ms: the fifth is the first to end after 100 ms.
    Interp s(L"var calls = 0; function f() { calls++; return false; } var r = waitfor f();");
    setWaitTimeout(s, VqsValue(100));
    const auto start = std::chrono::steady_clock::now();
    s.run();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(s.num(L"calls"), 5);
    EXPECT_GE(elapsed, std::chrono::milliseconds(150));
    EXPECT_LT(elapsed, std::chrono::milliseconds(400));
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
    Interp s(L"var calls = 0; function f() { calls++; return false; } if (false) waitfor f(); var r = true ? 1 : waitfor f();");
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

TEST(InterpWaitFor, StopRequestEndsTheWaitWithinOnePause)
{
    Interp s(L"var r = waitfor false;");
    std::atomic<bool> waiting{false};
    std::thread stopper([&] {
        while (!waiting)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Well into the pauses of 640 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        s.parser.setExecFlag(VqsParser::efTerminate);
    });
    waiting = true;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(s.run(), VqsTerminateException);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    stopper.join();
    EXPECT_LT(elapsed, std::chrono::milliseconds(1500 + 640));
}
