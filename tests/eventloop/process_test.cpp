#include "child_ends_first.h"
#include "support/event_loop.h"

#include "support/process_gone.h"
#include "support/temp_dir.h"
#include "vqs/test_parser.h"
#include "vqs/vqsparser.h"
#include "vqs/vqsprocess.h"
#include "vqs/vqsprocessgroups.h"
#include "vqs/vqsprocesslaunch.h"
#include "vqs/vqsprocessrequest.h"
#include "vqs/vqsprocessrequesthandler.h"
#include "vqs/vqsstopcheck.h"

#include <wx/mstream.h>
#include <wx/utils.h>

#include <atomic>
#include <cstdio>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <unistd.h>

using namespace Omrel::VQS;
using namespace std::chrono_literals;

namespace {

// Waits, without handling it, until a request has been posted to the main thread.
bool requestPosted()
{
    return waitUntil([] { return wxAppConsole::GetInstance()->HasPendingEvents(); });
}

// The front end's handler of process requests, as both front ends bind it.
class RequestHandler : public wxEvtHandler {
public:
    RequestHandler()
    {
        Bind(VQ_PROCESS_EXECUTE, [this](VqProcessRequestEvent& event) {
            ++executes;
            onProcessExecute(event);
        });
        Bind(VQ_ATTACH_PROCESS, [this](VqProcessRequestEvent& event) {
            ++attaches;
            onAttachProcess(event);
        });
        setProcessRequestHandler(this);
    }
    ~RequestHandler() override { setProcessRequestHandler(nullptr); }

    std::atomic<int> executes{0};
    std::atomic<int> attaches{0};
};

// Gone, or killed: a kill's signal is pending from the moment it is sent until the process has died.
bool killedOrGone(long pid)
{
    if (isGone(pid))
        return true;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if ((line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0) &&
            (std::stoull(line.substr(7), nullptr, 16) & (1ULL << (SIGKILL - 1))) != 0)
            return true;
    return false;
}

class ProcessTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // What a test left running is killed, and its end notices are taken before the next test.
        VqsProcessImp::cleanup();
        pumpUntil([] { return VqsProcessImp::wxVqsProcess::processes.empty(); });
    }
    VqsValue start(const VqsValueVector& args, VqsParserBase* by = nullptr)
    {
        VqsValue value = vqsProcessClass.constructorFunc();
        value.callMethod(by ? by : &parser, L"Process", args);
        return value;
    }
    static VqsProcessImp* imp(const VqsValue& value) { return static_cast<VqsProcessImp*>(value.getImp()); }
    VqsValue call(const VqsValue& self, const wchar_t* method, const VqsValueVector& args = {})
    {
        return self.callMethod(&parser, method, args);
    }
    // A shell script of the test folder, run as "sh <file>".
    std::wstring script(const std::string& name, const std::string& body)
    {
        std::ofstream(dir / name) << body;
        return L"sh " + (dir / name).wstring();
    }
    bool terminates(const VqsValue& process)
    {
        return pumpUntil([&] { return imp(process)->state == VqsProcessImp::stTerminated; });
    }
    // What the process writes to its standard output (or, with "readError", to its error output)
    // within a few seconds, until the text ends as given.
    std::wstring readUntil(const VqsValue& process, const std::wstring& ending, const wchar_t* method = L"read")
    {
        std::wstring text;
        pumpUntil([&] {
            const VqsValue chunk = call(process, method);
            if (chunk.isObject())
                text += chunk.toString(nullptr);
            return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
        });
        return text;
    }

    TempDir dir;
    TestParser parser;
};

} // namespace

TEST_F(ProcessTest, RedirectedOutputIsReadByteForByteAndTheExitCodeArrivesWithTheEndNotice)
{
    // The child waits for a line, so it is surely running until the test lets it end.
    const VqsValue process = start({script("out.sh", "printf 'a\\303\\251'; printf err >&2; read line; exit 3"), 1});
    ASSERT_TRUE(call(process, L"isRunning").toBool());
    EXPECT_EQ(getVqsProcessPid(process), imp(process)->pid.load());
    EXPECT_EQ(call(process, L"getExitCode").getType(), vtBool);
    EXPECT_TRUE(call(process, L"writeln", {L""}).toBool());
    ASSERT_TRUE(terminates(process));
    EXPECT_EQ(call(process, L"read").toString(nullptr), L"a\u00c3\u00a9");
    EXPECT_EQ(call(process, L"readError").toString(nullptr), L"err");
    EXPECT_EQ(call(process, L"read").getType(), vtBool);
    EXPECT_TRUE(call(process, L"isTerminated").toBool());
    EXPECT_EQ(call(process, L"getExitCode").toNumber(), 3);
}

// Regression: once the process had ended, the first read of a stream drained while it ran gave
// the empty String, as if the process might still write.
TEST_F(ProcessTest, StreamsReadAfterTheEndGiveWhatTheyStillHeldThenFalse)
{
    struct Case {
        bool drainOutput;
        bool drainError;
    };
    for (const Case c : {Case{true, false}, Case{false, true}, Case{true, true}, Case{false, false}}) {
        const VqsValue process = start({script("both.sh", "printf out; printf err >&2; read line"), 1});
        if (c.drainOutput) {
            ASSERT_EQ(readUntil(process, L"out"), L"out");
        }
        if (c.drainError) {
            ASSERT_EQ(readUntil(process, L"err", L"readError"), L"err");
        }
        EXPECT_TRUE(call(process, L"writeln", {L""}).toBool());
        ASSERT_TRUE(terminates(process));
        const struct {
            const wchar_t* method;
            bool drained;
            const wchar_t* held;
        } streams[] = {{L"read", c.drainOutput, L"out"}, {L"readError", c.drainError, L"err"}};
        for (const auto& stream : streams) {
            if (!stream.drained) {
                EXPECT_EQ(call(process, stream.method).toString(nullptr), stream.held) << stream.method;
            }
            for (int i = 0; i < 2; ++i) {
                const VqsValue value = call(process, stream.method);
                EXPECT_EQ(value.getType(), vtBool) << stream.method << " " << c.drainOutput << c.drainError;
                EXPECT_FALSE(value.toBool()) << stream.method;
            }
        }
    }
}

TEST_F(ProcessTest, WrittenTextReachesStandardInputAsUtf8)
{
    const VqsValue process = start({L"cat", 1});
    EXPECT_EQ(call(process, L"read").toString(nullptr), L"");
    EXPECT_TRUE(call(process, L"writeln", {L"abc"}).toBool());
    EXPECT_EQ(readUntil(process, L"\n"), L"abc\n");
    EXPECT_TRUE(call(process, L"write", {L"\u00e9"}).toBool());
    EXPECT_EQ(readUntil(process, L"\u00a9"), L"\u00c3\u00a9");
    // Regression: half of a surrogate pair went out as bytes that are not UTF-8.
    EXPECT_TRUE(call(process, L"write", {L"[\xd800]"}).toBool());
    EXPECT_EQ(readUntil(process, L"]"), L"[\u00ef\u00bf\u00bd]");
    EXPECT_TRUE(call(process, L"kill").toBool());
    EXPECT_FALSE(call(process, L"isRunning").toBool());
    EXPECT_FALSE(call(process, L"isTerminated").toBool());
    EXPECT_FALSE(call(process, L"write", {L"x"}).toBool());
    ASSERT_TRUE(terminates(process));
}

TEST_F(ProcessTest, WritingToAProcessThatClosedItsInputReportsFailure)
{
    const VqsValue process = start({script("closed.sh", "exec 0<&-\necho closed\nsleep 30\n"), 1});
    ASSERT_EQ(readUntil(process, L"closed\n"), L"closed\n");
    EXPECT_FALSE(call(process, L"writeln", {L"lost"}).toBool());
    EXPECT_TRUE(call(process, L"isRunning").toBool());
}

TEST_F(ProcessTest, KillEndsTheWholeGroupGrandchildrenIncluded)
{
    const VqsValue process = start({script("group.sh", "sleep 300 &\necho $!\nwait\n"), 1});
    const std::wstring line = readUntil(process, L"\n");
    const long grandchild = std::stol(line);
    ASSERT_FALSE(isGone(grandchild));
    EXPECT_TRUE(call(process, L"kill").toBool());
    ASSERT_TRUE(terminates(process));
    EXPECT_TRUE(pumpUntil([&] { return isGone(grandchild); }));
    EXPECT_FALSE(call(process, L"kill").toBool());
}

TEST_F(ProcessTest, KillRightAfterTheStartEndsTheProcess)
{
    // Regression: the group did not exist yet, the kill found "no process" and reported success.
    for (int i = 0; i < 5; ++i) {
        const VqsValue process = start({L"sleep 300"});
        EXPECT_TRUE(call(process, L"kill").toBool());
        ASSERT_TRUE(terminates(process));
    }
}

TEST_F(ProcessTest, AnEndNoticeDuringTheStartCallIsNotOverwritten)
{
    // Regression: on the main thread, a command that ended inside the toolkit's start call reported
    // running for ever, without exit code, and its kill aimed at a reaped pid.
    RequestHandler handler;
    for (const bool onMain : {true, false}) {
        ChildEndsFirst seam;
        VqsValue process;
        if (onMain) {
            process = start({script("seven.sh", "exit 7")});
        } else {
            std::atomic<bool> finished = false;
            std::thread script([&] {
                TestParser scriptParser;
                process = start({this->script("seven.sh", "exit 7")}, &scriptParser);
                finished = true;
            });
            const bool answered = pumpUntil([&] { return finished.load(); }, 30s);
            script.join();
            ASSERT_TRUE(answered);
        }
        EXPECT_EQ(imp(process)->state, VqsProcessImp::stTerminated) << onMain;
        EXPECT_NE(getVqsProcessPid(process), 0) << onMain;
        EXPECT_EQ(call(process, L"getExitCode").toNumber(), 7) << onMain;
        EXPECT_FALSE(call(process, L"kill").toBool()) << onMain;
    }
}

TEST_F(ProcessTest, CleanupKillsWhatRunsButLeavesADetachedProcess)
{
    const VqsValue detached = start({L"sleep 300"});
    const VqsValue owned = start({L"sleep 300"});
    const VqsValue redirected = start({L"sleep 300", 1});
    EXPECT_FALSE(call(redirected, L"detach").toBool());
    EXPECT_TRUE(call(detached, L"detach").toBool());

    VqsProcessImp::cleanup();
    EXPECT_EQ(imp(detached)->state, VqsProcessImp::stRunning); // a kill would have made it killed at once
    ASSERT_TRUE(terminates(owned));
    ASSERT_TRUE(terminates(redirected));
    EXPECT_TRUE(call(detached, L"isRunning").toBool());
    const long pid = getVqsProcessPid(detached);
    EXPECT_FALSE(isGone(pid));

    // A group can only be killed once the child has made it; on a busy machine that can take longer
    // than ending the other two.
    ASSERT_TRUE(pumpUntil([pid] { return getpgid(static_cast<pid_t>(pid)) == pid; }));
    wxKill(pid, wxSIGKILL, nullptr, wxKILL_CHILDREN);
    EXPECT_TRUE(terminates(detached));
    EXPECT_FALSE(call(detached, L"detach").toBool());
}

// A program ended at once by a second stop signal kills, from the signal's handler, what the end of
// the run would have killed: what scripts started and did not detach, and the launched application
// when the project closes it.
TEST_F(ProcessTest, EndingTheProgramAtOnceKillsWhatTheRunWouldEnd)
{
    const VqsValue owned = start({L"sleep 300"});
    const VqsValue detached = start({L"sleep 300"});
    const VqsValue appClosed = start({L"sleep 300"});
    const VqsValue appKept = start({L"sleep 300"});
    EXPECT_TRUE(call(detached, L"detach").toBool());
    // As the launch leaves the application, and the project's option then decides.
    for (const VqsValue& app : {appClosed, appKept})
        imp(app)->setAutoKill(false);
    imp(appClosed)->setEndsWithProgram(true);
    imp(appKept)->setEndsWithProgram(false);
    for (const VqsValue& process : {owned, detached, appClosed, appKept}) {
        const long pid = getVqsProcessPid(process);
        ASSERT_TRUE(pumpUntil([pid] { return getpgid(static_cast<pid_t>(pid)) == pid; }));
    }
    endTreesEndingWithProgram();
    EXPECT_TRUE(terminates(owned));
    EXPECT_TRUE(terminates(appClosed));
    for (const VqsValue& kept : {detached, appKept}) {
        EXPECT_FALSE(isGone(getVqsProcessPid(kept)));
        EXPECT_TRUE(call(kept, L"kill").toBool());
        EXPECT_TRUE(terminates(kept));
    }
}

// A process that starts another in its group and then exits has ended, but not what it started: the end
// of the run, the object's freeing and a program ended at once take that along as they would the
// process itself, unless the script detached it, while it ran or once it had ended (regression: a
// detach that came after the end, as it may for a server that forks and exits at once, answered
// false and left what the process started to the end of the run).
TEST_F(ProcessTest, WhatAnEndedProcessLeftInItsGroupGoesAsTheProcessWould)
{
    enum class End { runEnds, objectFreed, programEndsAtOnce };
    enum class Detach { never, whileItRuns, afterItsEnd };
    struct Case {
        const char* name;
        Detach detach;
        End end;
    };
    const Case cases[] = {
        {"run ends", Detach::never, End::runEnds},
        {"object freed", Detach::never, End::objectFreed},
        {"program ends at once", Detach::never, End::programEndsAtOnce},
        {"detached, run ends", Detach::whileItRuns, End::runEnds},
        {"detached, program ends at once", Detach::whileItRuns, End::programEndsAtOnce},
        {"detached after its end, run ends", Detach::afterItsEnd, End::runEnds},
        {"detached after its end, object freed", Detach::afterItsEnd, End::objectFreed},
        {"detached after its end, program ends at once", Detach::afterItsEnd, End::programEndsAtOnce},
    };
    // Holds until the test lets it go, so that it can be detached while it runs.
    const std::wstring command = script("fork.sh", "cd \"$(dirname \"$0\")\"\n"
                                                   "sleep 300 &\n"
                                                   "echo $! >left.pid\n"
                                                   "while [ ! -e go ]; do sleep 0.01; done\n");
    for (const Case& c : cases) {
        std::filesystem::remove(dir / "left.pid");
        std::filesystem::remove(dir / "go");
        long left = 0;
        {
            const VqsValue process = start({command});
            ASSERT_TRUE(pumpUntil([&] { return (std::ifstream(dir / "left.pid") >> left) && left > 0; })) << c.name;
            if (c.detach == Detach::whileItRuns) {
                ASSERT_TRUE(call(process, L"detach").toBool()) << c.name;
            }
            std::ofstream(dir / "go").close();
            ASSERT_TRUE(terminates(process)) << c.name;
            ASSERT_FALSE(isGone(left)) << c.name;
            // Nothing runs to detach from: the answer says so, and what it started is kept all the same.
            if (c.detach == Detach::afterItsEnd) {
                EXPECT_FALSE(call(process, L"detach").toBool()) << c.name;
            }
            if (c.end == End::runEnds)
                VqsProcessImp::cleanup();
            else if (c.end == End::programEndsAtOnce)
                endTreesEndingWithProgram();
        }
        if (c.detach != Detach::never) {
            EXPECT_FALSE(killedOrGone(left)) << c.name;
            kill(static_cast<pid_t>(left), SIGKILL);
        } else {
            EXPECT_TRUE(pumpUntil([&] { return isGone(left); })) << c.name;
        }
    }
}

// A start from a script thread reaches that thread some time after the main thread started it; a
// program ended at once meanwhile takes the group along all the same.
TEST_F(ProcessTest, AGroupEndsWithTheProgramFromTheMomentItIsStarted)
{
    auto* orphan = new VqsProcessImp::wxVqsProcess(nullptr);
    {
        std::lock_guard lock(VqsProcessImp::cs);
        VqsProcessImp::wxVqsProcess::processes.push_back(orphan);
    }
    const long pid = launchProcess({L"sleep", L"300"}, orphan).leader;
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(pumpUntil([pid] { return getpgid(static_cast<pid_t>(pid)) == pid; }));
    endTreesEndingWithProgram();
    const bool gone = pumpUntil([] { return VqsProcessImp::wxVqsProcess::processes.empty(); });
    if (!gone)
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    EXPECT_TRUE(gone);
}

// A signal that ends the program at once while a start is under way, its group not listed yet, lets
// the start finish and list it, and then ends the program.
TEST(ProcessGroupsDeathTest, AnEndAtOnceDuringAStartWaitsForTheStart)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            {
                const GroupStart starting;
                endProgramAtOnce(SIGTERM);
                std::fputs("the start went on", stderr);
            }
            std::exit(0);
        },
        testing::KilledBySignal(SIGTERM), "the start went on");
}

TEST_F(ProcessTest, AFreedObjectLeavesItsProcessToAnOrphanThatGoesWithTheEndNotice)
{
    long pid = 0;
    {
        const VqsValue process = start({L"sleep 300"});
        pid = getVqsProcessPid(process);
    }
    EXPECT_EQ(VqsProcessImp::wxVqsProcess::processes.size(), 1u);
    EXPECT_TRUE(pumpUntil([&] { return VqsProcessImp::wxVqsProcess::processes.empty(); }));
    EXPECT_TRUE(isGone(pid));
}

TEST_F(ProcessTest, AScriptThreadStartsItsProcessThroughTheFrontEndsHandler)
{
    RequestHandler handler;
    std::atomic<bool> finished = false;
    VqsValue process;
    std::thread script([&] {
        TestParser scriptParser;
        process = start({this->script("five.sh", "exit 5")}, &scriptParser);
        finished = true;
    });
    const bool answered = pumpUntil([&] { return finished.load(); });
    script.join();
    ASSERT_TRUE(answered);
    EXPECT_EQ(handler.executes, 1);
    EXPECT_NE(getVqsProcessPid(process), 0);
    ASSERT_TRUE(terminates(process));
    EXPECT_EQ(call(process, L"getExitCode").toNumber(), 5);
}

TEST_F(ProcessTest, AStopDuringAStartRequestEndsTheWaitPromptlyAndNothingStarts)
{
    RequestHandler handler;
    StoppableParser scriptParser;
    VqsValue process = vqsProcessClass.constructorFunc();
    std::atomic<bool> terminated = false;
    std::atomic<bool> finished = false;
    std::thread script([&] {
        try {
            process.callMethod(&scriptParser, L"Process", {L"sleep 300"});
        } catch (const VqsTerminateException&) {
            terminated = true;
        }
        finished = true;
    });
    // The main thread is busy elsewhere; the request waits in slices, testing for a stop between them.
    const bool sliced = requestPosted() && waitUntil([&] { return scriptParser.checks >= 2; });
    scriptParser.stop = true;
    // A wait that went on after the stop would end only once the main thread answers.
    const bool ended = waitUntil([&] { return finished.load(); });
    if (!ended)
        pumpUntil([&] { return finished.load(); });
    script.join();
    EXPECT_TRUE(sliced);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(terminated);
    EXPECT_EQ(scriptParser.checksAfterStop, 1); // the first slice after the stop ends the wait
    EXPECT_EQ(imp(process)->state, VqsProcessImp::stFailed);

    ASSERT_TRUE(pumpUntil([&] { return handler.executes == 1; }));
    // The main thread, reaching the canceled request, starts nothing: the toolkit never gave the process a pid.
    EXPECT_EQ(imp(process)->process->GetPid(), 0);
    EXPECT_EQ(getVqsProcessPid(process), 0);
}

TEST_F(ProcessTest, StoppingTheInterpreterEndsAStartRequestsWait)
{
    RequestHandler handler;
    VqsRuntimeErrorObserver observer;
    VqsParser interpreter(&observer);
    VqsValue process = vqsProcessClass.constructorFunc();
    std::atomic<bool> terminated = false;
    std::thread script([&] {
        try {
            process.callMethod(&interpreter, L"Process", {L"sleep 300"});
        } catch (const VqsTerminateException&) {
            terminated = true;
        }
    });
    const bool posted = requestPosted();
    interpreter.setExecFlag(VqsParser::efTerminate);
    script.join();
    EXPECT_TRUE(posted);
    EXPECT_TRUE(terminated);
    EXPECT_EQ(imp(process)->state, VqsProcessImp::stFailed);
    EXPECT_TRUE(pumpUntil([&] { return handler.executes == 1; }));
}

TEST_F(ProcessTest, WithoutAFrontEndHandlerAScriptThreadsStartFailsQuietly)
{
    std::wstring error = L"not run";
    VqsValue process;
    std::thread script([&] {
        TestParser scriptParser;
        error = scriptErrorOf([&] { process = start({L"sleep 300"}, &scriptParser); });
    });
    script.join();
    EXPECT_EQ(error, L"");
    EXPECT_EQ(imp(process)->state, VqsProcessImp::stFailed);
    EXPECT_FALSE(call(process, L"isRunning").toBool());
}

TEST_F(ProcessTest, ACommandThatStartsNothingFailsWithoutAnError)
{
    const VqsValue onMain = start({L"   "});
    EXPECT_FALSE(call(onMain, L"isRunning").toBool());
    EXPECT_FALSE(call(onMain, L"isTerminated").toBool());
    EXPECT_EQ(call(onMain, L"getExitCode").getType(), vtBool);
    EXPECT_EQ(imp(onMain)->state, VqsProcessImp::stFailed);

    RequestHandler handler;
    std::atomic<bool> finished = false;
    VqsValue requested;
    std::thread script([&] {
        TestParser scriptParser;
        requested = start({L"  "}, &scriptParser);
        finished = true;
    });
    pumpUntil([&] { return finished.load(); });
    script.join();
    EXPECT_EQ(imp(requested)->state, VqsProcessImp::stFailed);
}

TEST_F(ProcessTest, TheCommandIsSplitIntoArgumentsAndNeverGivenToAShell)
{
    const std::filesystem::path target = dir / "a b";
    const VqsValue process =
        start({L"sh -c 'printf %s \"$1\" > \"$2\"' name \"it's; echo no\" '" + target.wstring() + L"'"});
    ASSERT_TRUE(terminates(process));
    EXPECT_EQ(readFile(target), "it's; echo no");
}

TEST_F(ProcessTest, ConstructorErrors)
{
    struct Case {
        VqsValueVector args;
        std::wstring error;
    };
    const Case cases[] = {
        {{}, L"Error: Invalid number of arguments."},
        {{L"sleep 1", 0, 0}, L"Error: Invalid number of arguments."},
        {{L""}, L"Error: Process command is empty."},
        {{VqsValue(), 1}, L"Error: Process command is empty."},
        {{2147483647}, L"Error: Can't get status of process, pid=2147483647"},
        {{static_cast<double>(getpid())}, L"Error: Can't attach to process, pid=" + std::to_wstring(getpid())},
    };
    for (const Case& c : cases) {
        VqsValue process = vqsProcessClass.constructorFunc();
        EXPECT_EQ(scriptErrorOf([&] { call(process, L"Process", c.args); }), c.error);
    }
    // Regression: a failed attach left its process object among the orphans for good.
    EXPECT_TRUE(VqsProcessImp::wxVqsProcess::processes.empty());
    const VqsValue process = start({L"sleep 300"});
    EXPECT_EQ(scriptErrorOf([&] { call(process, L"Process", {L"sleep 1"}); }),
              L"Error: Internal Error. Object not new created.");
}

TEST_F(ProcessTest, ReadingAProcessThatKeepsWritingGivesWayToAStop)
{
    // Regression: a read went on as long as output kept coming, whatever the stop said.
    const VqsValue process = start({L"head -c 2000000 /dev/zero", 1});
    ASSERT_TRUE(waitUntil([&] { return imp(process)->process->GetInputStream()->CanRead(); }));
    StoppableParser stopped;
    stopped.stop = true;
    EXPECT_THROW(process.callMethod(&stopped, L"read", {}), VqsTerminateException);
    EXPECT_EQ(stopped.checksAfterStop, 1);
}

// Regression: output that kept coming made a single read take it all, without end.
TEST_F(ProcessTest, OneReadTakesAtMostItsBoundAndTheNextTakesTheRest)
{
    const std::string written(3 * VqsProcessImp::maxReadBytes, 'x');
    wxMemoryInputStream stream(written.data(), written.size());
    const VqsValue process = start({L"sleep 300"});
    size_t total = 0;
    for (int reads = 0; reads < 4; ++reads) {
        const size_t got = imp(process)->readFromStream(&stream, &parser).toString(nullptr).size();
        EXPECT_LE(got, VqsProcessImp::maxReadBytes + 4096) << reads;
        total += got;
    }
    EXPECT_EQ(total, written.size());
}

TEST_F(ProcessTest, AnUnredirectedProcessHasNoStreams)
{
    const VqsValue process = start({L"sleep 300"});
    EXPECT_EQ(call(process, L"read").getType(), vtBool);
    EXPECT_EQ(call(process, L"readError").getType(), vtBool);
    EXPECT_FALSE(call(process, L"write", {L"x"}).toBool());
}

TEST_F(ProcessTest, AnAnalysisPassStartsNothing)
{
    parser.analyse = true;
    const VqsValue process = start({L"touch " + (dir / "analysed").wstring()});
    EXPECT_EQ(imp(process)->state, VqsProcessImp::stNew);
    EXPECT_TRUE(call(process, L"kill").toBool());
    EXPECT_TRUE(call(process, L"detach").toBool());
    EXPECT_EQ(call(process, L"read").getType(), vtBool);
    EXPECT_FALSE(call(process, L"writeln", {L"x"}).toBool());
    EXPECT_EQ(imp(process)->process, nullptr); // no toolkit process, so nothing was started
}
