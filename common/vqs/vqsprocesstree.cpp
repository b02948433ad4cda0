#include "vqs/vqsprocesstree.h"

#include "omrellib/_debug.h"
#include "vqs/vqsprocessgroups.h"
#include "vqs/vqsprocfs.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <set>

DBG_UNIT_REGISTER()

namespace Omrel::VQS {

namespace {

// How often descendants are looked for: one that starts and leaves its parent within this time, and
// clears its environment, is not known when its tree ends.
constexpr auto recordEvery = std::chrono::milliseconds(100);

// What the processes of one tree ending can hold; what is found beyond it is left running.
constexpr size_t treeEndSpace = 4096;

// The marks inherited from programs of ours that started this one: the innermost that fit, so that
// the value stays within what the reader of marks takes (procfs::readTreeMark).
constexpr size_t inheritedMarksLength = 400;

std::string inheritedMarkValue()
{
    const char* value = std::getenv(procfs::treeMarkVariable);
    std::string marks = value ? value : "";
    if (marks.size() > inheritedMarksLength) {
        const size_t cut = marks.find('/', marks.size() - inheritedMarksLength);
        marks = cut == std::string::npos ? std::string() : marks.substr(cut + 1);
    }
    return marks;
}

bool isAlive(const TreeRoot& root)
{
    procfs::ProcStat stat;
    return root.leaderStart != 0 && procfs::readStat(root.leader, stat) && stat.start == root.leaderStart &&
           stat.living();
}

// The root is gone, not even a zombie left for its starter to reap.
bool isReaped(const TreeRoot& root)
{
    procfs::ProcStat stat;
    return root.leaderStart == 0 || !procfs::readStat(root.leader, stat) || stat.start != root.leaderStart;
}

// Whether a process is left in the root's group. A group keeps its id from being given to a new
// process: a newcomer of the leader's id means the group is gone.
bool groupLeft(const TreeRoot& root)
{
    procfs::ProcStat holder;
    if (procfs::readStat(root.leader, holder) && holder.start != root.leaderStart)
        return false;
    return ::kill(-root.leader, 0) == 0 || errno == EPERM;
}

} // namespace

ProcessTracker& ProcessTracker::get()
{
    // Never destroyed, its thread never stopped: objects freed during the program's exit may still
    // end their trees.
    static ProcessTracker* const tracker = new ProcessTracker;
    return *tracker;
}

ProcessTracker::ProcessTracker() : self(getpid()), inheritedMarks(inheritedMarkValue())
{
    // Entered once, so that a start changes the value in place and never the list of variables,
    // which another thread may be reading.
    std::memcpy(ownEntry, procfs::treeMarkVariable, sizeof procfs::treeMarkVariable - 1);
    ownEntry[sizeof procfs::treeMarkVariable - 1] = '=';
    markOwnEnvironment(0);
    putenv(ownEntry);
    // Orphans among the descendants come to this program instead of init, and stay known.
    if (prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0)
        DBG_TRACE(L"Cannot become the reaper of orphaned descendants: errno %d", errno);
    recorder = std::thread([this] { recordLoop(); });
}

TreeRoot ProcessTracker::start(bool endsWithProgram, const std::function<pid_t(uint32_t mark)>& spawn)
{
    const uint32_t mark = prepareStart();
    const GroupStart starting;
    pid_t pid = 0;
    try {
        pid = spawn(mark);
    } catch (...) {
        // A start left under way would keep its mark's orphans from being adopted.
        started(mark, 0, false);
        throw;
    }
    return started(mark, pid > 0 ? pid : 0, endsWithProgram);
}

uint32_t ProcessTracker::prepareStart()
{
    std::lock_guard guard(lock);
    do
        ++lastMark;
    while (lastMark == 0 || trees.count(lastMark) != 0);
    trees[lastMark] = Tree();
    wake.notify_all();
    return lastMark;
}

std::pair<std::string, std::string> ProcessTracker::markVariable(uint32_t mark) const
{
    const std::string own = std::to_string(self) + "." + std::to_string(mark);
    return {procfs::treeMarkVariable, inheritedMarks.empty() ? own : inheritedMarks + "/" + own};
}

void ProcessTracker::markOwnEnvironment(uint32_t mark)
{
    // The name and '=' stay as they are; readers of other variables read no further.
    const std::string value = mark == 0 ? inheritedMarks : markVariable(mark).second;
    char* const at = ownEntry + sizeof procfs::treeMarkVariable;
    const size_t room = sizeof ownEntry - sizeof procfs::treeMarkVariable - 1;
    const size_t length = std::min(value.size(), room);
    std::memcpy(at, value.data(), length);
    at[length] = '\0';
}

TreeRoot ProcessTracker::started(uint32_t mark, pid_t pid, bool endsWithProgram)
{
    std::lock_guard guard(lock);
    if (pid <= 0) {
        trees.erase(mark);
        return TreeRoot();
    }
    procfs::ProcStat stat;
    // A child that ended inside the start was reaped there: its id may name another by now. One
    // that ended and was not reaped is still the root, which its starter reaps.
    const uint64_t start = procfs::readStat(pid, stat) ? stat.start : 0;
    Tree& tree = trees[mark];
    tree.root = {pid, start, mark};
    tree.starting = false;
    tree.endsWithProgram = endsWithProgram;
    publish();
    return tree.root;
}

void ProcessTracker::setEndsWithProgram(const TreeRoot& root, bool ends)
{
    std::lock_guard guard(lock);
    const auto tree = trees.find(root.mark);
    if (tree == trees.end() || tree->second.endsWithProgram == ends)
        return;
    tree->second.endsWithProgram = ends;
    publish();
}

TreeEnding ProcessTracker::end(const TreeRoot& root)
{
    if (root.leader <= 0)
        return TreeEnding();
    std::lock_guard guard(lock);
    record();
    const auto tree = trees.find(root.mark);
    // A tree is forgotten once nothing of it runs.
    if (tree == trees.end() && !isAlive(root))
        return TreeEnding();
    std::vector<TreeMember> known;
    for (const auto& [pid, member] : members)
        if (member.mark == root.mark)
            known.push_back({pid, member.start});
    std::vector<TreeMember> space(treeEndSpace);
    const StoppedTreeInspector inspect = [](const TreeMember* found, size_t count, void* watcher) {
        (*static_cast<EndWatcher*>(watcher))(found, count);
    };
    const TreeEnding ending = endTrees(&root, 1, known.data(), known.size(), space.data(), space.size(),
                                       endWatcher ? inspect : nullptr, &endWatcher);
    DBG_TRACE(L"Ended the tree of pid=%d: %d leader(s), %d other process(es)", static_cast<int>(root.leader),
              ending.leaders, ending.others);
    if (tree != trees.end())
        tree->second.endsWithProgram = false;
    publish();
    return ending;
}

void ProcessTracker::watchEnds(EndWatcher watcher)
{
    std::lock_guard guard(lock);
    endWatcher = std::move(watcher);
}

void ProcessTracker::rootEnded()
{
    std::lock_guard guard(lock);
    record();
}

void ProcessTracker::recordLoop()
{
    std::unique_lock guard(lock);
    for (;;) {
        if (trees.empty() && members.empty())
            wake.wait(guard, [this] { return !trees.empty(); });
        else
            wake.wait_for(guard, recordEvery);
        record();
    }
}

bool ProcessTracker::isRoot(pid_t pid, uint64_t start) const
{
    for (const auto& [mark, tree] : trees)
        if (!tree.starting && tree.root.leader == pid && tree.root.leaderStart == start)
            return true;
    return false;
}

void ProcessTracker::record()
{
    std::vector<std::pair<pid_t, uint32_t>> pending;
    for (auto member = members.begin(); member != members.end();) {
        procfs::ProcStat stat;
        const bool same = procfs::readStat(member->first, stat) && stat.start == member->second.start;
        // An adopted orphan that ended is ours to reap; any other, its parent's.
        if (same && !stat.living() && stat.parent == self &&
            waitpid(member->first, nullptr, WNOHANG) != member->first) {
            ++member;
            continue;
        }
        if (!same || !stat.living()) {
            member = members.erase(member);
            continue;
        }
        pending.emplace_back(member->first, member->second.mark);
        ++member;
    }
    for (const auto& [mark, tree] : trees)
        if (!tree.starting && isAlive(tree.root))
            pending.emplace_back(tree.root.leader, mark);
    const bool anyUnsettled = adoptChildrenOfOurs(pending);
    walkFrom(std::move(pending));
    // An orphan that an exec hides for the moment may be all that is left of a tree.
    if (!anyUnsettled)
        forgetEndedTrees();
    publish();
}

void ProcessTracker::walkFrom(std::vector<std::pair<pid_t, uint32_t>> pending)
{
    while (!pending.empty()) {
        const auto [parent, mark] = pending.back();
        pending.pop_back();
        auto visit = [&, mark = mark](pid_t child) {
            procfs::ProcStat stat;
            if (members.count(child) != 0 || !procfs::readStat(child, stat) || !stat.living())
                return;
            members[child] = {stat.start, mark};
            pending.emplace_back(child, mark);
        };
        procfs::forEachChild(parent, visit);
    }
}

bool ProcessTracker::adoptChildrenOfOurs(std::vector<std::pair<pid_t, uint32_t>>& pending)
{
    bool anyUnsettled = false;
    auto visit = [&](pid_t child) {
        procfs::ProcStat stat;
        if (members.count(child) != 0 || !procfs::readStat(child, stat) || isRoot(child, stat.start))
            return;
        // One that cleared its environment, or ended and has none left to read, is known by the group
        // it stayed in, if any; every root leads a group of its own, so this is never a root.
        uint32_t groupMark = 0;
        for (const auto& [treeMark, tree] : trees)
            if (!tree.starting && stat.group == tree.root.leader)
                groupMark = treeMark;
        if (!stat.living()) {
            if (groupMark != 0)
                waitpid(child, nullptr, WNOHANG);
            return;
        }
        uint32_t mark = 0;
        const procfs::TreeMark carried = procfs::readTreeMark(child, stat, self, mark);
        if (carried == procfs::TreeMark::carried) {
            const auto tree = trees.find(mark);
            // The root of a start under way, before the start has named it.
            if (tree != trees.end() && tree->second.starting)
                return;
        } else if (groupMark != 0) {
            mark = groupMark;
        } else {
            anyUnsettled = anyUnsettled || carried == procfs::TreeMark::unsettled;
            return;
        }
        members[child] = {stat.start, mark};
        pending.emplace_back(child, mark);
    };
    procfs::forEachChild(self, visit);
    return anyUnsettled;
}

void ProcessTracker::forgetEndedTrees()
{
    std::set<uint32_t> running;
    for (const auto& [pid, member] : members)
        running.insert(member.mark);
    for (auto tree = trees.begin(); tree != trees.end();) {
        if (!tree->second.starting && running.count(tree->first) == 0 && isReaped(tree->second.root) &&
            !groupLeft(tree->second.root))
            tree = trees.erase(tree);
        else
            ++tree;
    }
}

void ProcessTracker::publish() const
{
    std::vector<TreeRoot> roots;
    std::set<uint32_t> marks;
    for (const auto& [mark, tree] : trees)
        if (!tree.starting && tree.endsWithProgram) {
            roots.push_back(tree.root);
            marks.insert(mark);
        }
    std::vector<TreeMember> known;
    for (const auto& [pid, member] : members)
        if (marks.count(member.mark) != 0)
            known.push_back({pid, member.start});
    publishTreesEndingWithProgram(roots.data(), roots.size(), known.data(), known.size());
}

} // namespace Omrel::VQS
