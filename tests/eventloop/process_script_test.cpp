// Process as scripts use it: made with new, the console flag from the Global object's constants,
// errors caught by try/catch, the end notice read back once the event loop has run.
#include "support/event_loop.h"

#include "vqs/interp_fixture.h"
#include "vqs/vqsprocess.h"

using namespace vqstest;

TEST(ProcessScript, AScriptTalksToACatAndCatchesItsOwnMistake)
{
    Interp script(L"var p = new Process('cat', PROCESS_REDIRECT_CONSOLE);\n"
                  L"var written = p.writeln('hi');\n"
                  L"var running = p.isRunning();\n"
                  L"var detached = p.detach();\n"
                  L"var caught = '';\n"
                  L"try { new Process('a', 1, 2); } catch (e) { caught = e.message; }\n");
    script.run();
    EXPECT_TRUE(script.global(L"written").toBool());
    EXPECT_TRUE(script.global(L"running").toBool());
    EXPECT_FALSE(script.global(L"detached").toBool());
    EXPECT_EQ(script.str(L"caught"), L"Invalid number of arguments.");

    const VqsValue process = script.global(L"p");
    std::wstring echoed;
    pumpUntil([&] {
        echoed += process.callMethod(&script.parser, L"read", {}).toString(&script.parser);
        return echoed == L"hi\n";
    });
    EXPECT_EQ(echoed, L"hi\n");
    VqsProcessImp::cleanup();
    EXPECT_TRUE(pumpUntil([&] { return process.callMethod(&script.parser, L"isTerminated", {}).toBool(); }));
}
