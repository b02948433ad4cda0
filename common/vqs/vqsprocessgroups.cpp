#include "vqs/vqsprocessgroups.h"

#include <sched.h>
#include <signal.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace Omrel::VQS {

namespace {

// Lock-free atomics: the handler of a signal reads them. A root takes two words, its key (mark and
// leader, 0 when the slot is free) and its leader's start, written start first; a reader takes the
// key, the start and the key again, and keeps what did not change meanwhile.
struct RootSlot {
    std::atomic<uint64_t> key{0};
    std::atomic<uint64_t> start{0};
};
std::array<RootSlot, 256> publishedRoots;
static_assert(std::atomic<uint64_t>::is_always_lock_free);

// A member in one word: its start above the 23 bits of its pid (pid_max is at most 2^22).
constexpr int pidBits = 23;
std::array<std::atomic<uint64_t>, 1024> publishedMembers{};

uint64_t rootKey(const TreeRoot& root)
{
    return static_cast<uint64_t>(root.mark) << 32 | static_cast<uint32_t>(root.leader);
}

uint64_t memberWord(const TreeMember& member)
{
    return member.start << pidBits | static_cast<uint64_t>(member.pid);
}

// The handler's room, one user at a time.
std::atomic_flag ending = ATOMIC_FLAG_INIT;
std::array<TreeRoot, publishedRoots.size()> rootsToEnd;
std::array<TreeMember, publishedMembers.size()> membersToEnd;
std::array<TreeMember, 4096> endSpace;

// The starts under way in the low byte, and above it the signal of an end at once that waits for
// them: one word, so that a start that ends and a signal that comes see each other.
std::atomic<int> startsAndEnd{0};
constexpr int startCount = 0xff;
constexpr int endShift = 8;
static_assert(std::atomic<int>::is_always_lock_free);

} // namespace

void publishTreesEndingWithProgram(const TreeRoot* roots, size_t rootCount, const TreeMember* members,
                                   size_t memberCount)
{
    // What stays published is never taken down meanwhile.
    for (RootSlot& slot : publishedRoots) {
        const uint64_t key = slot.key.load();
        bool kept = false;
        for (size_t i = 0; i < rootCount && !kept; ++i)
            kept = rootKey(roots[i]) == key;
        if (key != 0 && !kept)
            slot.key = 0;
    }
    for (size_t i = 0; i < rootCount; ++i) {
        const uint64_t key = rootKey(roots[i]);
        RootSlot* free = nullptr;
        bool present = false;
        for (RootSlot& slot : publishedRoots) {
            const uint64_t held = slot.key.load();
            present = present || held == key;
            if (held == 0 && !free)
                free = &slot;
        }
        if (!present && free) {
            free->start = roots[i].leaderStart;
            free->key = key;
        }
    }
    for (std::atomic<uint64_t>& slot : publishedMembers) {
        const uint64_t word = slot.load();
        bool kept = false;
        for (size_t i = 0; i < memberCount && !kept; ++i)
            kept = memberWord(members[i]) == word;
        if (word != 0 && !kept)
            slot = 0;
    }
    for (size_t i = 0; i < memberCount; ++i) {
        const uint64_t word = memberWord(members[i]);
        std::atomic<uint64_t>* free = nullptr;
        bool present = false;
        for (std::atomic<uint64_t>& slot : publishedMembers) {
            const uint64_t held = slot.load();
            present = present || held == word;
            if (held == 0 && !free)
                free = &slot;
        }
        if (!present && free)
            *free = word;
    }
}

void endTreesEndingWithProgram()
{
    while (ending.test_and_set())
        sched_yield();
    size_t rootCount = 0;
    for (const RootSlot& slot : publishedRoots) {
        const uint64_t key = slot.key.load();
        const uint64_t start = slot.start.load();
        if (key == 0 || slot.key.load() != key)
            continue;
        rootsToEnd[rootCount++] = {static_cast<pid_t>(key & 0xffffffffu), start, static_cast<uint32_t>(key >> 32)};
    }
    size_t memberCount = 0;
    for (const std::atomic<uint64_t>& slot : publishedMembers) {
        const uint64_t word = slot.load();
        if (word != 0)
            membersToEnd[memberCount++] = {static_cast<pid_t>(word & ((1u << pidBits) - 1)), word >> pidBits};
    }
    if (rootCount != 0)
        endTrees(rootsToEnd.data(), rootCount, membersToEnd.data(), memberCount, endSpace.data(), endSpace.size());
    ending.clear();
}

void endProgramBySignal(int signal)
{
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigaction(signal, &byDefault, nullptr);
    raise(signal);
}

void endProgramAtOnce(int signal)
{
    int now = startsAndEnd.load();
    while ((now & startCount) != 0)
        if (startsAndEnd.compare_exchange_weak(now, (now & startCount) | (signal << endShift)))
            return;
    endTreesEndingWithProgram();
    endProgramBySignal(signal);
}

GroupStart::GroupStart()
{
    startsAndEnd.fetch_add(1);
}

GroupStart::~GroupStart()
{
    const int left = startsAndEnd.fetch_sub(1) - 1;
    if ((left & startCount) == 0 && (left >> endShift) != 0) {
        startsAndEnd = 0;
        endProgramAtOnce(left >> endShift);
    }
}

} // namespace Omrel::VQS
