// A script's Process ends with everything it started, also what left its process group or its
// session and what its parent left to this program; the program reaps the orphans it adopted by
// their own ids and leaves its other children to whoever waits for them.
#include "support/bystander.h"
#include "support/event_loop.h"
#include "support/many_arguments.h"
#include "support/marked_processes.h"
#include "support/temp_dir.h"
#include "vqs/test_parser.h"
#include "vqs/vqsprocess.h"
#include "vqs/vqsprocessgroups.h"
#include "vqs/vqsprocesslaunch.h"
#include "vqs/vqsprocesstree.h"
#include "vqs/vqsprocfs.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace Omrel::VQS;

namespace {

class ProcessTree : public ::testing::Test {
protected:
    ProcessTree() { setenv(testMarkVariable, mark.c_str(), 1); }
    ~ProcessTree() override
    {
        killMarkedProcesses(mark);
        unsetenv(testMarkVariable);
        VqsProcessImp::cleanup();
        pumpUntil([] { return VqsProcessImp::wxVqsProcess::processes.empty(); });
    }

    VqsValue start(const std::string& script)
    {
        std::ofstream(dir / "script.sh") << "cd '" << dir.path.string() << "'\n" << script;
        VqsValue value = vqsProcessClass.constructorFunc();
        value.callMethod(&parser, L"Process", {L"bash " + (dir / "script.sh").wstring()});
        return value;
    }
    static VqsProcessImp* imp(const VqsValue& value) { return static_cast<VqsProcessImp*>(value.getImp()); }
    long pidIn(const std::string& file) const
    {
        long pid = 0;
        std::ifstream(dir / file) >> pid;
        return pid;
    }
    // The processes that carry the test's mark, this one aside.
    size_t marked() const { return markedProcesses(mark, getpid()).size(); }
    size_t sleepers() const { return markedRunning(mark, "sleep", getpid()); }
    static bool parentIsUs(long pid)
    {
        procfs::ProcStat stat;
        return procfs::readStat(static_cast<pid_t>(pid), stat) && stat.parent == getpid();
    }

    TempDir dir;
    TestParser parser;
    const std::string mark = uniqueTestMark();
};

// Regression: only the process group was killed; a daemon in a session of its own, a job in a
// group of its own and one that cleared its environment ran on.
TEST_F(ProcessTree, KillEndsWhatLeftTheGroupOrTheSession)
{
    const Bystander bystander;
    const VqsValue process = start("setsid sh -c 'sleep 300 &'\n"
                                   "(sleep 301 &)\n"
                                   "bash -c 'set -m; sleep 302 & wait' &\n"
                                   "env -i setsid sleep 303 &\n"
                                   "echo $! >cleared.pid\n"
                                   "wait\n");
    // The daemon, the double fork's child and the job; the root and the job's shell wait.
    ASSERT_TRUE(waitUntil([&] { return sleepers() == 3 && pidIn("cleared.pid") > 0; })) << marked();
    const long cleared = pidIn("cleared.pid");
    EXPECT_TRUE(imp(process)->kill(&parser).toBool());
    EXPECT_TRUE(pumpUntil([&] { return marked() == 0 && isGone(cleared); })) << marked();
    EXPECT_FALSE(isGone(bystander.pid()));
}

// One that cleared its environment and left its session is known by the time its parent went, and
// ends with what the process left running.
TEST_F(ProcessTree, AnOrphanKnownWhileItsParentLivedEndsWithTheTree)
{
    const VqsValue process = start("env -i setsid sleep 303 &\n"
                                   "echo $! >cleared.pid\n"
                                   "while [ ! -e go ]; do sleep 0.01; done\n");
    ASSERT_TRUE(waitUntil([&] { return pidIn("cleared.pid") > 0; }));
    const long cleared = pidIn("cleared.pid");
    // A pass of the tracker while the parent lives.
    ProcessTracker::get().rootEnded();
    std::ofstream(dir / "go").close();
    ASSERT_TRUE(pumpUntil([&] { return imp(process)->state == VqsProcessImp::stTerminated && parentIsUs(cleared); }));
    EXPECT_EQ(imp(process)->endGroup(), 1);
    EXPECT_TRUE(waitUntil([&] { return isGone(cleared); }));
}

// Ending the program at once finds a daemon the process started just now, before any pass of the
// tracker has seen it, by its mark.
TEST_F(ProcessTree, EndingTheProgramAtOnceTakesAlongADaemonJustStarted)
{
    const Bystander bystander;
    const VqsValue process = start("setsid sh -c 'sleep 300 &'\nexec sleep 300\n");
    ASSERT_TRUE(waitUntil([&] { return sleepers() == 2; }));
    endTreesEndingWithProgram();
    EXPECT_TRUE(waitUntil([&] { return marked() == 0; })) << marked();
    EXPECT_FALSE(isGone(bystander.pid()));
}

// What the program keeps open beyond itself, as the IDE's help browser, ends neither with the
// program nor at the end of a run, and keeps what it started.
TEST_F(ProcessTree, AStartThatOutlivesTheProgramKeepsItsWholeTree)
{
    std::ofstream(dir / "browser.sh") << "setsid sh -c 'sleep 300 &'\nexec sleep 300\n";
    const TreeRoot kept = launchProcess({L"sh", (dir / "browser.sh").wstring()}, nullptr, false);
    ASSERT_GT(kept.leader, 0);
    ASSERT_TRUE(waitUntil([&] { return sleepers() == 2 && marked() == 2; }));
    endTreesEndingWithProgram();
    VqsProcessImp::cleanup();
    ProcessTracker::get().rootEnded();
    EXPECT_EQ(sleepers(), 2u);
}

// Regression guard: an adopted orphan that ends is reaped by its own id, not by a wait for any
// child, which would take the end of a child that someone else waits for.
TEST_F(ProcessTree, AnAdoptedOrphanIsReapedAndNoOtherChildIs)
{
    char sh[] = "sh";
    char dashC[] = "-c";
    char three[] = "exit 3";
    char* argv[] = {sh, dashC, three, nullptr};
    pid_t other = 0;
    ASSERT_EQ(posix_spawnp(&other, "sh", nullptr, nullptr, argv, environ), 0);
    ASSERT_TRUE(waitUntil([&] { return isGone(other); }));

    const VqsValue process = start("(sleep 0.2 & echo $! >orphan.pid)\n");
    ASSERT_TRUE(waitUntil([&] { return pidIn("orphan.pid") > 0; }));
    const long orphan = pidIn("orphan.pid");
    // Reaped: no trace of it left, not even a zombie.
    EXPECT_TRUE(pumpUntil([&] { return !std::filesystem::exists("/proc/" + std::to_string(orphan)); }));
    EXPECT_TRUE(pumpUntil([&] { return imp(process)->state == VqsProcessImp::stTerminated; }));
    EXPECT_EQ(imp(process)->getExitCode(&parser).toNumber(), 0);
    int status = 0;
    ASSERT_EQ(waitpid(other, &status, WNOHANG), other);
    EXPECT_EQ(WEXITSTATUS(status), 3);
}

// Regression: an orphan that ended before any pass of the tracker saw it running has no environment
// left to read; it stayed a zombie for as long as the program ran, and kept its tree known.
TEST_F(ProcessTree, AnOrphanThatEndsBeforeItIsSeenIsReapedToo)
{
    const VqsValue process = start("for i in 1 2 3 4 5 6; do (sleep 0.01 & echo $! >>orphans.pids); done\n");
    EXPECT_TRUE(pumpUntil([&] { return imp(process)->state == VqsProcessImp::stTerminated; }));
    std::ifstream pids(dir / "orphans.pids");
    long orphan = 0;
    int count = 0;
    for (; pids >> orphan; ++count)
        EXPECT_TRUE(pumpUntil([&] { return !std::filesystem::exists("/proc/" + std::to_string(orphan)); }))
            << orphan;
    EXPECT_EQ(count, 6);
}

// The root of a tree in the test below, what tells it to go on, and the root of the tree whose end
// holds the tracker, for the test's hook.
pid_t launcher = 0;
int launcherInput = -1;
pid_t other = 0;

// Regression: once its root had ended and been reaped, a tree of which no process showed was
// forgotten, also while an orphan of it was in an exec, which hid the orphan's mark for that moment:
// the end of the tree then found nothing to end, and the orphan ran on. The orphan here starts, and
// comes to that exec, while an end of another tree holds the tracker, so that no pass sees it before.
TEST_F(ProcessTree, ATreeWhoseOrphanIsInAnExecIsNotForgotten)
{
    ProcessTracker& tracker = ProcessTracker::get();
    int input[2];
    ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
    launcherInput = input[1];
    // Waits for a line, then starts the orphan in a group of its own and ends at once.
    const TreeRoot root = tracker.start(false, [&](uint32_t mark) {
        const auto [name, value] = tracker.markVariable(mark);
        launcher = spawnWithManyArguments({"bash", "-c", "read line; set -m; sh -c 'exec sleep 300' sh \"$@\" &", "bash"},
                                          {"PATH=/usr/bin:/bin", std::string(testMarkVariable) + "=" + this->mark,
                                           name + "=" + value},
                                          input[0]);
        return launcher;
    });
    close(input[0]);
    ASSERT_GT(root.leader, 0);
    ASSERT_TRUE(waitUntil([&] {
        procfs::ProcStat stat;
        return procfs::readStat(launcher, stat) && stat.codeStart != 0 && stat.state == 'S';
    }));
    // Another tree, whose end holds the tracker while the hook runs.
    char sleep[] = "sleep";
    char seconds[] = "300";
    char* argv[] = {sleep, seconds, nullptr};
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    const TreeRoot held = tracker.start(false, [&](uint32_t) {
        posix_spawnp(&other, "sleep", nullptr, &attributes, argv, environ);
        return other;
    });
    posix_spawnattr_destroy(&attributes);
    beforeTreeKills = [] {
        (void)!write(launcherInput, "\n", 1);
        waitpid(launcher, nullptr, 0);
        // The orphan's exec under way, or, should this look miss it, over.
        waitUntil([] {
            bool inExec = false;
            bool passed = false;
            auto visit = [&](pid_t child) {
                procfs::ProcStat stat;
                if (child != other && procfs::readStat(child, stat) && stat.group == child && stat.living()) {
                    inExec = inExec || stat.codeStart == 0;
                    std::string name;
                    std::getline(std::ifstream("/proc/" + std::to_string(child) + "/comm"), name);
                    passed = passed || name == "sleep";
                }
            };
            procfs::forEachChild(getpid(), visit);
            return inExec || passed;
        }, testPatience, std::chrono::milliseconds(0));
    };
    tracker.end(held);
    beforeTreeKills = nullptr;
    waitpid(other, nullptr, 0);
    close(launcherInput);
    tracker.rootEnded();

    tracker.end(root);
    EXPECT_TRUE(waitUntil([&] { return marked() == 0; })) << marked();
}

} // namespace
