// The error limit (-e) against the simulated application: whichever request reaches it, the run
// ends with the limit's message, in the output and in the report, and its own exit code.

#include "simapp_project.h"

namespace {

using namespace simapptest;

const std::string waitsNoLonger = "setWaitTimeout(0); setErrorMode(OP_WAITFOR, EM_NOTHROW);";

TEST_F(SimappProject, EveryKindOfFailedRequestEndsTheRunAtTheErrorLimit)
{
    struct Case {
        std::string request;
        std::string failure;
    };
    const Case cases[] = {
        {"b => label;", "Cannot get property label"},
        {"b => click();", "Action failed: click"},
        {"trace(b => label);", "Cannot get property label"},
        {"waitfor false;", "waitfor failed (timed out)"},
    };
    for (const Case& c : cases) {
        const std::string line = c.request + "\n";
        writeProject(VQSIMAPP_PATH, "var b = LoginForm('Login') -> FlexButton('Nope'); " + waitsNoLonger + "\n" +
                                        line + line + line + "trace('after the limit');\n");
        EXPECT_EQ(run("-e 2 -ox report.xml"), 9) << c.request << "\n" << out();
        EXPECT_TRUE(printed("s.vqs(3) " + c.failure)) << c.request << "\n" << out();
        EXPECT_TRUE(printed("Error limit exceed. Terminating...\n")) << c.request << "\n" << out();
        EXPECT_FALSE(printed("s.vqs(4)")) << c.request << "\n" << out();
        EXPECT_FALSE(printed("after the limit")) << c.request;
        const std::string report = readFile(dir / "report.xml");
        EXPECT_NE(report.find("Error limit exceed. Terminating..."), std::string::npos) << c.request << "\n" << report;
        EXPECT_NE(report.find("</Report>"), std::string::npos) << c.request;
        EXPECT_TRUE(launchedGone()) << c.request;
    }
}

} // namespace
