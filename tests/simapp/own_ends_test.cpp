// Vanquil -b against an application whose agent goes: when the run's own end of a process takes it
// along (a script that started its application leaves it to its end), the run ends as its summary
// says; when the application goes by itself, also in a script that has ended a helper of its own,
// the run ends as a lost agent.

#include "simapp_project.h"

#include <signal.h>

#include <future>

namespace {

using namespace simapptest;

const std::string lostAgent = "Unexpected Agent disconnection. Will terminate.\n";

// The project starts vqsimapp with these arguments and waits for its agent.
std::string launchesSimapp(const std::string& args)
{
    return R"(AppLoadType="execcommand" Param=")" VQSIMAPP_PATH " " + args +
           R"(" CloseBrowser="1" WaitForAgent="1" LaunchBrowser="1")";
}

const std::string launchesNothing =
    R"(AppLoadType="execcommand" Param="" CloseBrowser="1" WaitForAgent="0" LaunchBrowser="0")";

struct EndCase {
    const char* name;
    std::string launch;
    std::vector<std::string> scripts;
    int code;
    std::string printedText;
};

void PrintTo(const EndCase& c, std::ostream* os)
{
    *os << c.name;
}

const EndCase endCases[] = {
    {"TheScriptStartsItsApplication",
     launchesNothing,
     {"var app = new Process(\"'" VQSIMAPP_PATH "'\");\nwhile (!isAppConnected(\"vqsimapp\"))\n    pause(50);\n"
      "verifyEqual(FlexLabel(\"status\")=>text, \"\");\n"},
     0,
     "s.vqs(4) Verification passed: FlexLabel(\"status\")=>text is equal to \"\"\n\nProject execution finished.\n"
     "1 script(s) succeeded\n0 script(s) failed\n"},
    {"CrashInAScriptThatKilledAHelper",
     launchesSimapp("--exit-after 2"),
     {"var helper = new Process('sleep 60');\ntrace('first ' + FlexLabel('status')=>text);\nhelper.kill();\n"
      "trace('second ' + FlexLabel('status')=>text);\n"},
     7,
     lostAgent},
    {"CrashAtTheLastStatementOfAScriptWithAHelper",
     launchesSimapp("--exit-after 2"),
     {"var helper = new Process('sleep 60');\ntrace('first ' + FlexLabel('status')=>text);\n"
      "trace('second ' + FlexLabel('status')=>text);\n"},
     7,
     lostAgent},
    // The run ended the helper at the first script's end; the application goes at the next request.
    {"CrashAfterTheRunEndedAHelper",
     launchesSimapp("--exit-after 2"),
     {"var helper = new Process('sleep 60');\ntrace('first ' + FlexLabel('status')=>text);\n",
      "trace('second ' + FlexLabel('status')=>text);\n"},
     7,
     "s2.vqs(1) Cannot get property text, Agent not connected\n"},
};

class AgentGoes : public SimappProject, public testing::WithParamInterface<EndCase> {};

} // namespace

TEST_P(AgentGoes, TheRunEndsAsItsOwnEndsOrTheApplicationsCrashSay)
{
    const EndCase& c = GetParam();
    writeProjectWith(c.launch, c.scripts);
    EXPECT_EQ(run(), c.code) << out();
    EXPECT_TRUE(printed(c.printedText)) << out();
    EXPECT_EQ(printed(lostAgent), c.code == 7) << out();
}

INSTANTIATE_TEST_SUITE_P(Runs, AgentGoes, testing::ValuesIn(endCases),
                         [](const testing::TestParamInfo<EndCase>& info) { return info.param.name; });

// The application goes after the first script has done, before the second asks it anything.
TEST_F(SimappProject, AnApplicationGoneBetweenScriptsEndsTheRunAsALostAgent)
{
    writeProjectWith(launchesSimapp(""),
                     {"trace('first ' + FlexLabel('status')=>text);\nfilePutContents('done', 'yes');\n",
                      "while (!fileGetContents('gone'))\n    pause(10);\n"
                      "trace('second ' + FlexLabel('status')=>text);\n"});
    std::future<int> code = std::async(std::launch::async, [this] { return run(); });
    const bool done = waitUntil([this] { return std::filesystem::exists(dir / "done"); }, std::chrono::seconds(100),
                                std::chrono::milliseconds(10));
    const long pid = launchedPid();
    if (done && pid > 0) {
        kill(static_cast<pid_t>(pid), SIGKILL);
        EXPECT_TRUE(waitUntil([pid] { return isGone(pid); }, std::chrono::seconds(30)));
    }
    std::ofstream(dir / "gone") << "yes";
    EXPECT_EQ(code.get(), 7) << out();
    ASSERT_TRUE(done) << out();
    EXPECT_TRUE(printed(lostAgent)) << out();
    EXPECT_FALSE(printed("Project execution finished.")) << out();
}
