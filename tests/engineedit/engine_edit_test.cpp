// Keys typed into a script's page while its run goes on: they take the way the IDE's edits take into
// the script engine's copy of the text, which holds them back while the script thread reads the text
// and lets them in once the script stands at its break. Also run under the thread sanitizer.

#include "ide/engineedit.h"
#include "support/runner_fixture.h"
#include "vqs/vqssourceprovider.h"

#include <chrono>
#include <thread>

namespace {

using Omrel::VQS::vqsSourceProvider;

// The loop's line never ends: a step over it, or a run, reads the line over and over until a break.
const std::wstring script = L"var n = 0;\nwhile (true) { n = n + 1; }\n";
// Where the keys go: into the loop's body, in front of all it reads again and again.
const int typedAt = static_cast<int>(script.find(L"{ ")) + 1;

using Command = void (VqRunnerBase::*)();

struct Going {
    const char* name;
    Command command;  // given at the loop's break
    VqRunnerBase::State state;
};

class EngineEditTest : public RunnerTest, public ::testing::WithParamInterface<Going> {
protected:
    EngineEdit type(const std::wstring& name) { return editEngineCopy(position, name, {typedAt, typedAt, L" "}); }

    VqDebugPosition position;
};

// Regression: a key typed while a step ran reached the engine's copy of the script while the script
// thread read it: the stream's text was freed under the lexer, and tokens were read on two threads.
TEST_P(EngineEditTest, KeysTypedWhileTheScriptGoesOnWaitForItToStandAtABreak)
{
    const Going& going = GetParam();
    runner->debugMode = true;
    addScript("typed.vqs", script);
    setProject();
    runner->stepOver();
    ASSERT_TRUE(waitForState(VqRunnerBase::stBreak));
    runner->stepOver();
    ASSERT_TRUE(pumpUntil([] { return runner->getState() == VqRunnerBase::stBreak && runner->lastBreakLine == 1; }));
    const std::wstring name = runner->getCurFilePath().ToStdWstring();
    ASSERT_EQ(vqsSourceProvider.getFileContent(name, false), script);

    // On from the loop's line.
    (runner->*going.command)();
    ASSERT_EQ(runner->getState(), going.state);
    for (int key = 0; key < 100; ++key)
        EXPECT_EQ(type(name), EngineEdit::refused) << key;
    // A break asked for: the script reads on until its next statement. A key goes in only once it stands
    // there, and it stands there from then on; the keys before leave the text alone.
    runner->breakInto();
    bool taken = false;
    const auto deadline = std::chrono::steady_clock::now() + testPatience;
    while (!taken && std::chrono::steady_clock::now() < deadline) {
        taken = type(name) == EngineEdit::taken;
        // A typist's pace: keys without a break between them would keep the script from the locks it needs.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(taken);
    EXPECT_TRUE(runner->scriptStandsStill());
    ASSERT_EQ(runner->getState(), VqRunnerBase::stBreak);
    for (int key = 0; key < 3; ++key)
        EXPECT_EQ(type(name), EngineEdit::taken) << key;
    std::wstring typed = script;
    typed.insert(static_cast<size_t>(typedAt), L"    ");
    EXPECT_EQ(vqsSourceProvider.getFileContent(name, false), typed);

    runner->stop(VqRunnerBase::sfStop);
    ASSERT_TRUE(runToEnd());
    EXPECT_TRUE(hasText(L"Stopping script execution."));
}

INSTANTIATE_TEST_SUITE_P(Runs, EngineEditTest,
                         testing::Values(Going{"StepOver", &VqRunnerBase::stepOver, VqRunnerBase::stSteppingOver},
                                         Going{"Run", &VqRunnerBase::run, VqRunnerBase::stRunning}),
                         [](const testing::TestParamInfo<Going>& info) { return std::string(info.param.name); });

} // namespace
