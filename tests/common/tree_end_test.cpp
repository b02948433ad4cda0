// Ending a tree of processes also ends what its processes start while the end is under way: the
// child of a fork that finishes only after the end has looked for the last time, and an orphan of
// ours whose mark an exec hides while it puts the orphan's next program in place.
#include "support/event_loop.h"
#include "support/many_arguments.h"
#include "support/marked_processes.h"
#include "vqs/vqsprocesstreeend.h"
#include "vqs/vqsprocfs.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace Omrel::VQS;

// Memory in tens of thousands of separate mappings: a process that holds it takes a good while to
// fork, as the fork copies each of them.
class SlowToFork {
public:
    SlowToFork()
    {
        // Written to before it is cut up, so that every piece has memory of its own for a fork to
        // copy; every other page then made inaccessible, so that no two neighbours merge again.
        memory = static_cast<char*>(
            mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0));
        EXPECT_NE(memory, MAP_FAILED);
        if (memory == MAP_FAILED)
            return;
        memory[0] = 1;
        for (size_t page = 1; page < pages; page += 2)
            EXPECT_EQ(mprotect(memory + page * pageSize, pageSize, PROT_NONE), 0);
        madvise(memory, size, MADV_DONTNEED);
    }
    ~SlowToFork()
    {
        if (memory != MAP_FAILED)
            munmap(memory, size);
    }
    SlowToFork(const SlowToFork&) = delete;
    SlowToFork& operator=(const SlowToFork&) = delete;

private:
    static constexpr size_t pageSize = 4096;
    static constexpr size_t pages = 60000;
    static constexpr size_t size = pages * pageSize;
    char* memory = static_cast<char*>(MAP_FAILED);
};

class TreeEnd : public testing::Test {
protected:
    ~TreeEnd() override
    {
        beforeTreeKills = nullptr;
        killMarkedProcesses(mark);
    }

    TreeEnding end(const TreeRoot& root)
    {
        std::vector<TreeMember> space(64);
        return endTrees(&root, 1, nullptr, 0, space.data(), space.size());
    }

    const std::string mark = uniqueTestMark();
};

// The root of the tree in the test below, and its children once it has stopped, for its hook.
TreeRoot forkingRoot;
std::vector<pid_t> forkedChildren;

void takeChild(pid_t child, void*)
{
    forkedChildren.push_back(child);
}

// Regression: a process told to stop while in a fork stops only once the fork is done, and the child
// shows only then; killed as soon as the end had looked for the last time, the process left that
// child running. The hook stands in for a machine that holds the ending thread up meanwhile.
TEST_F(TreeEnd, AChildThatAForkFinishesAfterTheLastLookEndsToo)
{
    int forking[2];
    ASSERT_EQ(pipe2(forking, O_CLOEXEC), 0);
    // Kept to the end: giving it back takes a while too, and the end is to come during the fork.
    const SlowToFork memory;
    const pid_t root = fork();
    if (root == 0) {
        setpgid(0, 0);
        (void)!write(forking[1], "f", 1);
        fork();
        for (;;)
            pause();
    }
    close(forking[1]);
    char byte = 0;
    EXPECT_EQ(read(forking[0], &byte, 1), 1);
    close(forking[0]);
    procfs::ProcStat stat;
    EXPECT_TRUE(procfs::readStat(root, stat));
    forkingRoot = {root, stat.start, 0};
    forkedChildren.clear();
    beforeTreeKills = [] {
        waitUntil([] { return procfs::isStopped(forkingRoot.leader, forkingRoot.leaderStart); });
        procfs::forEachChild(forkingRoot.leader, &takeChild, nullptr);
    };
    EXPECT_EQ(end(forkingRoot).leaders, 1);
    EXPECT_EQ(waitpid(root, nullptr, 0), root);
    for (const pid_t child : forkedChildren) {
        EXPECT_TRUE(waitUntil([&] { return isGone(child); })) << child;
        kill(child, SIGKILL);
    }
}

// The count says what the end ended: a process that was ending by itself when it was found is not
// among them. Giving back many mappings holds the process in its end for a while; the end comes once
// it is under way.
TEST_F(TreeEnd, AProcessThatWasEndingByItselfIsNotCounted)
{
    int go[2];
    ASSERT_EQ(pipe2(go, O_CLOEXEC), 0);
    const SlowToFork memory;
    const pid_t root = fork();
    if (root == 0) {
        setpgid(0, 0);
        char byte = 0;
        (void)!read(go[0], &byte, 1);
        _exit(0);
    }
    close(go[0]);
    procfs::ProcStat stat;
    ASSERT_TRUE(waitUntil([&] { return procfs::readStat(root, stat) && stat.state == 'S'; }));
    ASSERT_EQ(write(go[1], "g", 1), 1);
    close(go[1]);
    ASSERT_TRUE(waitUntil([&] {
        procfs::ProcStat now;
        return procfs::readStat(root, now) && (now.exiting() || !now.living());
    }, testPatience, std::chrono::milliseconds(0)));

    const TreeEnding ending = end({root, stat.start, 0});
    int status = 0;
    ASSERT_EQ(waitpid(root, &status, 0), root);
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(ending.leaders, 0);
    EXPECT_EQ(ending.others, 0);
}

bool runs(pid_t pid, const std::string& program)
{
    std::string name;
    std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/comm"), name);
    return name == program;
}

// Regression: an orphan is known by its mark alone once its parent has ended, and while an exec puts
// its next program in place its environment cannot be read: the end passed it by. The orphan here is
// a child of this program that carries the tree's mark, whose exec takes a while (a long argument
// list); the end comes while it is in that exec. The end may still come after the moment the mark is
// hidden, which lasts a few milliseconds: a few rounds make it all but sure that one comes within it.
TEST_F(TreeEnd, AnOrphanWhoseMarkAnExecHidesEndsToo)
{
    const uint32_t treeMark = 4'000'000'000u;
    for (int round = 0; round < 3 && !HasFailure(); ++round) {
        int input[2];
        ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
        std::string treeSetting = procfs::treeMarkVariable;
        treeSetting += "=" + std::to_string(getpid()) + "." + std::to_string(treeMark);
        const pid_t orphan = spawnWithManyArguments(
            {"sh", "-c", "read line; exec sh -c 'exec sleep 300' \"$@\"", "sh"},
            {"PATH=/usr/bin:/bin", std::string(testMarkVariable) + "=" + mark, treeSetting}, input[0]);
        close(input[0]);
        ASSERT_NE(orphan, 0);
        // Its first program in place and waiting for the line that starts the next.
        procfs::ProcStat stat;
        ASSERT_TRUE(
            waitUntil([&] { return procfs::readStat(orphan, stat) && stat.codeStart != 0 && stat.state == 'S'; }));
        ASSERT_EQ(write(input[1], "\n", 1), 1);
        close(input[1]);
        // The end comes as soon as the exec is seen under way; should this look miss it, it comes later.
        waitUntil([&] { return !procfs::readStat(orphan, stat) || stat.codeStart == 0 || runs(orphan, "sleep"); },
                  testPatience, std::chrono::milliseconds(0));

        EXPECT_EQ(end({0, 0, treeMark}).others, 1) << round;
        EXPECT_TRUE(waitUntil([&] { return waitpid(orphan, nullptr, WNOHANG) == orphan; })) << round;
    }
}

} // namespace
