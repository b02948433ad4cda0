// A script counts as succeeded by the messages of its span, from its start-of-script marker to the
// next marker, also those that come after its thread ended: the next marker decides.

#include "support/runner_fixture.h"

#include <algorithm>

namespace {

struct LateMessage {
    const char* name;
    UsrMsgType type;
    int code;
    bool failsTheScript;
};

void PrintTo(const LateMessage& late, std::ostream* out)
{
    *out << late.name;
}

const LateMessage lateMessages[] = {
    {"Error", umtError, 0, true},
    {"ErrorShownInABox", umtError, 1, true},
    // A note the IDE shows beside the run (a recorded step that was not written) is no part of it.
    {"ErrorOfNoRun", umtError, umcNotOfARun, false},
    {"Warning", umtWarning, 0, false},
};

class ScriptSpanTest : public RunnerTest, public testing::WithParamInterface<LateMessage> {};

TEST_P(ScriptSpanTest, AMessageAfterTheScriptThreadEndedCountsForItsScript)
{
    const LateMessage& late = GetParam();
    addScript("first.vqs", L"var a = 1;");
    addScript("second.vqs", L"var b = 2;");
    setProject();
    runner->run();
    // The first script has ended, and the main thread has not yet started the next one.
    ASSERT_TRUE(runner->scriptThread.waitFor(testPatience));
    runner->writeUserMessage(late.type, L"Said late.", late.code);
    ASSERT_TRUE(runToEnd());

    EXPECT_EQ(runner->scriptsStarted, 2);
    EXPECT_EQ(runner->scriptsSucceeded, late.failsTheScript ? 1 : 2);
    const std::vector<std::wstring> summary = {
        late.failsTheScript ? L"1 script(s) succeeded" : L"2 script(s) succeeded",
        late.failsTheScript ? L"1 script(s) failed" : L"0 script(s) failed"};
    const std::vector<std::wstring> all = texts();
    EXPECT_NE(std::search(all.begin(), all.end(), summary.begin(), summary.end()), all.end())
        << testing::PrintToString(all);
}

INSTANTIATE_TEST_SUITE_P(Late, ScriptSpanTest, testing::ValuesIn(lateMessages),
                         [](const testing::TestParamInfo<LateMessage>& info) { return std::string(info.param.name); });

// Before the first marker and after the last there is no script to fail.
TEST_F(RunnerTest, AnErrorOutsideEveryScriptsSpanFailsNoScript)
{
    addScript("only.vqs", L"var a = 1;");
    setProject();
    runner->writeUserMessage(umtError, L"Before the run.", 0);
    runner->run();
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(runner->scriptsSucceeded, 1);
    runner->writeUserMessage(umtError, L"After the run.", 0);
    runner->run();
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(runner->scriptsStarted, 1);
    EXPECT_EQ(runner->scriptsSucceeded, 1);
}

} // namespace
