// Every Error a script's span can hold (from its start-of-script marker to the next marker), whoever
// writes it: the launches a script asks for, a second agent's handshake, the class descriptions of an
// agent that connects while the script runs, and the script's own failures. The run's summary, its
// exit code, the report and the results page agree that the script failed; a script without one
// succeeds everywhere.
#include "support/batch_job.h"
#include "support/report_conversion.h"
#include "support/temp_dir.h"
#include "vqs/vqsfilebytes.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What the project launches before its script runs, and whether it takes more than one agent.
enum class Launch {
    nothing,              // the script starts at once
    nothingManyAgents,    // the same; an agent the run's end kills is then no agent lost
    agent,                // vqsimapp, whose agent the run waits for
    agentAllowingOthers,  // the same, with further agents allowed to connect
};

// The class cache the project holds when the run starts.
enum class Cache {
    none,
    unreadable,
    nearTheBound,  // so near a class file's bound that one more class takes it past
};

struct Row {
    const char* name;
    Launch launch;
    // "{app}" stands for vqsimapp, "{dir}" for the run's folder.
    std::string script;
    // An Error of the run, as the start of its text.
    std::string error;
    bool succeeded;
    int exitCode;
    std::vector<std::string> options = {};
    // The preferences' [Runner] lines; what the default browser's query prints or does.
    std::string preferences = "";
    std::string browserQuery = "exit 0";
    Cache classCache = Cache::none;
    std::vector<std::string> environment = {};
};

void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.name;
}

const std::string url = "'http://127.0.0.1:9/x'";
// A second agent connects while the script waits for it to be sent away.
const std::string secondAgent = "var second = new Process('{app} ";
const std::string untilItEnds = "');\nwhile (second.isRunning())\n    pause(50);\n";
// An agent that connects while the script waits for it, bringing class descriptions along.
const std::string agentWithClasses = "var app = new Process('{app} --hostile ";
const std::string untilConnected = "');\nwhile (!isAppConnected('vqsimapp'))\n    pause(50);\n";

const Row rows[] = {
    {"NothingFails", Launch::nothing, "trace('ran');\n", "", true, 0},
    {"FailedVerification", Launch::nothing, "verify(false);\n", "Verification failed: false", false, 5},
    {"UncaughtThrow", Launch::nothing, "throw 'thrown';\n", "thrown. Terminating script.", false, 5},
    {"LaunchedProgramMissing", Launch::nothing, "openBrowser(" + url + ");\ntrace('after');\n",
     "Could not launch application. No such file or directory)", false, 5},
    {"LaunchedProgramMissingBesideAnAgent", Launch::agent, "openBrowser(" + url + ");\ntrace('after');\n",
     "Could not launch application. No such file or directory)", false, 5},
    {"LaunchedProgramNotExecutable", Launch::nothing, "openBrowser('{dir}/bin/plain');\n",
     "Could not launch application. Permission denied)", false, 5},
    {"NothingToLaunch", Launch::nothing, "openBrowser('');\n", "Could not launch application. Nothing to start.)",
     false, 5},
    {"NoDefaultBrowser", Launch::nothing, "openBrowser(" + url + ", BR_STANDALONE | BR_SYSDEFAULT);\n",
     "Could not launch application. No default web browser is set.)", false, 5},
    {"BrowserQueryAnswersTooMuch", Launch::nothing, "openBrowser(" + url + ", BR_STANDALONE | BR_SYSDEFAULT);\n",
     "Could not launch application. The query for the default web browser (xdg-mime) answered with more than 64 KB.)",
     false, 5, {}, "", "exec yes stub.desktop"},
    {"BrowserQueryNeverAnswers", Launch::nothing, "openBrowser(" + url + ", BR_STANDALONE | BR_SYSDEFAULT);\n",
     "Could not launch application. The query for the default web browser (xdg-mime) did not answer within 10 "
     "seconds.)",
     false, 5, {}, "", "exec sleep 3600"},
    {"CustomLaunchNotSet", Launch::nothing, "openBrowser(" + url + ", BR_STANDALONE | BR_CUSTOM);\n",
     "Cannot launch because custom launch action is not set.", false, 5},
    {"FirefoxNotFound", Launch::nothing, "openBrowser(" + url + ", BR_STANDALONE | BR_FIREFOX);\n",
     "Mozilla Firefox couldn't be found in the path! Please add the directory containing firefox.exe to your PATH "
     "environment",
     false, 5},
    {"SafariNotFound", Launch::nothing, "openBrowser(" + url + ", BR_STANDALONE);\n",
     "Safari couldn't be found in the path! Please add the directory containing safari to your PATH environment",
     false, 5, {}, "Launch=Safari\n"},
    {"SafariPageNotWritten", Launch::nothing, "openBrowser(" + url + ", BR_STANDALONE);\n",
     "Could not create temporary file.", false, 5, {}, "Launch=Safari\n", "exit 0", Cache::none,
     {"TMPDIR={dir}/bin/plain", "PATH={dir}/safari:{dir}/bin:/usr/bin:/bin"}},
    {"AirDebugLauncherNotFound", Launch::nothing, "openBrowser(" + url + ", BR_AIR);\n",
     "AIR Debug Launcher ADL.EXE cannot be found at {dir}/adl.", false, 5, {}, "ADLExePath={dir}/adl\n"},
    {"SecondAgentWhereOneIsAllowed", Launch::agent, secondAgent + untilItEnds,
     "Incoming Agent connection. Refusing because Agent already connected (Allow multiple connections project option "
     "not enabled?)",
     false, 5},
    {"SecondAgentOfAnotherProtocol", Launch::agentAllowingOthers, secondAgent + "--app-id other --protocol-version 4" +
                                                                      untilItEnds,
     "Agent protocol version mismatch (expected 5, received 4). Recompile application. Connection refused.", false, 5},
    {"SecondAgentWithoutId", Launch::agentAllowingOthers, secondAgent + "--app-id \"\"" + untilItEnds,
     "Empty Agent/Application id. Connection refused.", false, 5},
    {"SecondAgentWithTheSameId", Launch::agentAllowingOthers, secondAgent + untilItEnds,
     "Duplicate Agent/Application id=vqsimapp. Connection refused.", false, 5},
    {"ClassNestedTooDeep", Launch::nothingManyAgents, agentWithClasses + "deep-class" + untilConnected,
     "Class description nested deeper than 32 levels received from application: ", false, 5},
    {"ClassesPastTheBound", Launch::nothingManyAgents,
     agentWithClasses + "many-classes --class-count 10001" + untilConnected,
     "Class descriptions not stored: more than 10000 descriptions or 16 MB received.", false, 5},
    {"ClassCacheUnreadable", Launch::nothingManyAgents,
     agentWithClasses + "many-classes --class-count 1" + untilConnected,
     "Cannot load environment file {dir}/p/classinfo/_cachedClassInfo.xml", false, 5, {}, "", "exit 0",
     Cache::unreadable},
    {"ClassCacheWouldBeTooLarge", Launch::nothingManyAgents,
     agentWithClasses + "many-classes --class-count 1 --class-size 5000" + untilConnected,
     "Cannot save class cache {dir}/p/classinfo/_cachedClassInfo.xml: it would be larger than 32 MB.", false, 5, {},
     "", "exit 0", Cache::nearTheBound},
    // The launch's error counts for the script, not against the error limit; a registered error does both,
    // and the limit's code outranks the failed script's.
    {"LaunchFailureUnderAnErrorLimit", Launch::nothing, "openBrowser(" + url + ");\ntrace('after');\n",
     "Could not launch application. No such file or directory)", false, 5, {"-e", "1"}},
    {"RegisteredErrorReachingTheErrorLimit", Launch::nothing, "verify(false);\ntrace('never');\n",
     "Error limit exceed. Terminating...", false, 9, {"-e", "1"}},
};

// A cache of small classes up to a little below a class file's bound.
std::string cacheNearTheBound()
{
    const std::string end = "</AllClasses>\n";
    std::string text = "<AllClasses>\n";
    const std::string description(900, 'x');
    for (int i = 0;; ++i) {
        const std::string element =
            " <ClassInfo Name=\"C" + std::to_string(i) + "\" Description=\"" + description + "\"/>\n";
        if (text.size() + element.size() + end.size() > Omrel::VQS::maxClassFileBytes - 1000)
            return text + end;
        text += element;
    }
}

// Every "from" in the text replaced by "to".
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// The part of a text from the first "from" to the next "to" after it; empty when either is missing.
std::string between(const std::string& text, const std::string& from, const std::string& to)
{
    const size_t start = text.find(from);
    const size_t end = start == std::string::npos ? start : text.find(to, start);
    return end == std::string::npos ? std::string() : text.substr(start, end - start);
}

class ScriptVerdict : public testing::TestWithParam<Row> {
protected:
    void SetUp() override
    {
        for (const char* folder : {"bin", "config", "p/classinfo", "share/applications", "safari"})
            fs::create_directories(dir / folder);
    }

    void write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
    // Names in the row stand for this run's files.
    std::string local(const std::string& text) const
    {
        return replaced(replaced(text, "{app}", VQSIMAPP_PATH), "{dir}", dir.string());
    }

    std::string project(Launch launch) const
    {
        const std::string launchAttributes =
            launch == Launch::nothing || launch == Launch::nothingManyAgents
                ? "Param=\"\" WaitForAgent=\"0\" LaunchBrowser=\"0\""
                : "Param=\"" + std::string(VQSIMAPP_PATH) + "\" WaitForAgent=\"1\" LaunchBrowser=\"1\"";
        const std::string allowOthers =
            launch == Launch::agentAllowingOthers || launch == Launch::nothingManyAgents ? "1" : "0";
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Project App=\"Vanquil\" Version=\"1.0\">\n <Options>\n"
               "  <Launch AppLoadType=\"execcommand\" sdkVer=\"3.5\" loaderURL=\"\" CloseBrowser=\"1\" " +
               launchAttributes + "/>\n  <Connection AcceptAlways=\"0\" AllowMulti=\"" + allowOthers +
               "\"/>\n </Options>\n <Scripts>\n  <Script File=\"s.vqs\"/>\n </Scripts>\n</Project>\n";
    }

    TempDir temp;
    const fs::path& dir = temp.path;
};

TEST_P(ScriptVerdict, SummaryExitCodeReportAndPageAgree)
{
    const Row& row = GetParam();
    write(dir / "p" / "t.vqp", project(row.launch));
    write(dir / "p" / "s.vqs", local(row.script));
    write(dir / "config" / "Vanquil 3.conf", "[Runner]\n" + local(row.preferences));
    write(dir / "bin" / "xdg-mime", "#!/bin/sh\n" + row.browserQuery + "\n");
    chmod((dir / "bin" / "xdg-mime").c_str(), 0755);
    write(dir / "bin" / "plain", "not a program\n");
    // A Safari that a row may put on the search path; never started.
    write(dir / "safari" / "safari", "#!/bin/sh\nexit 0\n");
    chmod((dir / "safari" / "safari").c_str(), 0755);
    const fs::path cache = dir / "p" / "classinfo" / "_cachedClassInfo.xml";
    if (row.classCache == Cache::unreadable)
        write(cache, "<AllClasses><ClassInfo");
    else if (row.classCache == Cache::nearTheBound)
        write(cache, cacheNearTheBound());
    // No time limit, whose code would outrank the one looked for: a run that hangs is ended below.
    std::vector<std::string> args = {"-b", "-p", "p/t.vqp", "-r", "-o", "messages.txt", "-ox", "report.xml"};
    args.insert(args.end(), row.options.begin(), row.options.end());
    // No browser, no launcher and no default browser but what the row gives; the row's settings come
    // first, and so are the ones the program reads.
    std::vector<std::string> environment;
    for (const std::string& setting : row.environment)
        environment.push_back(local(setting));
    environment.push_back("PATH=" + (dir / "bin").string() + ":/usr/bin:/bin");
    environment.push_back("XDG_DATA_HOME=" + (dir / "share").string());
    BatchJob job;
    ASSERT_TRUE(job.start(dir, args, environment));
    // Within the test's own time-out; the cache near its bound takes the sanitizer build on a busy
    // machine two minutes.
    const int status = job.endStatus(std::chrono::seconds(280));
    const std::string messages = readFile(dir / "messages.txt");
    ASSERT_FALSE(job.hung()) << messages;

    EXPECT_EQ(BatchJob::exitCode(status), row.exitCode) << messages;
    const std::string succeeded = row.succeeded ? "1" : "0";
    const std::string failed = row.succeeded ? "0" : "1";
    EXPECT_NE(messages.find("\n" + succeeded + " script(s) succeeded\n" + failed + " script(s) failed\n"),
              std::string::npos)
        << messages;

    // The report holds the Error inside the script's element, where the page finds it.
    const std::string report = readFile(dir / "report.xml");
    const std::string span = between(report, "<Script File=\"s.vqs\"", "</Script>");
    ASSERT_FALSE(span.empty()) << report;
    if (!row.error.empty()) {
        std::istringstream lines(span);
        bool found = false;
        for (std::string line; std::getline(lines, line);)
            found = found || (line.find("Type=\"Error\"") != std::string::npos &&
                              line.find("Message=\"" + local(row.error)) != std::string::npos);
        EXPECT_TRUE(found) << span;
    }
    EXPECT_EQ(span.find("Type=\"Error\"") == std::string::npos, row.succeeded) << span;

    ASSERT_EQ(convertReport(dir), 0);
    const std::string page = readFile(dir / "report.html");
    const std::string scriptRow = between(page, ">s.vqs</a>", "</tr>");
    EXPECT_NE(scriptRow.find(row.succeeded ? ">Pass<" : ">Fail<"), std::string::npos) << scriptRow;
    EXPECT_NE(page.find("Passed:</strong> <span class=\"stylePass\">" + succeeded + "</span>"), std::string::npos)
        << page;
    EXPECT_EQ(page.find("ERRORS FOUND") != std::string::npos, !row.succeeded) << messages;
}

INSTANTIATE_TEST_SUITE_P(Errors, ScriptVerdict, testing::ValuesIn(rows),
                         [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

} // namespace
