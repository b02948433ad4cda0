#include "vqs/vqsprocessgroups.h"

#include <signal.h>

#include <array>
#include <atomic>
#include <cerrno>

namespace Omrel::VQS {

namespace {

// Free slots hold 0; a group whose leader runs holds the leader's id, one whose leader has ended
// its negative. Lock-free atomics: the handler of a signal reads them.
std::array<std::atomic<long>, 64> groups{};
static_assert(std::atomic<long>::is_always_lock_free);

// The starts under way in the low byte, and above it the signal of an end at once that waits for
// them: one word, so that a start that ends and a signal that comes see each other.
std::atomic<int> startsAndEnd{0};
constexpr int startCount = 0xff;
constexpr int endShift = 8;
static_assert(std::atomic<int>::is_always_lock_free);

std::atomic<long>* slotOf(long leader)
{
    for (std::atomic<long>& slot : groups) {
        const long listed = slot.load();
        if (listed == leader || listed == -leader)
            return &slot;
    }
    return nullptr;
}

} // namespace

void markGroupEndsWithProgram(long leader, bool ends, bool leaderEnded)
{
    if (leader <= 0)
        return;
    const long entry = leaderEnded ? -leader : leader;
    if (std::atomic<long>* slot = slotOf(leader)) {
        *slot = ends ? entry : 0;
        return;
    }
    if (!ends)
        return;
    for (std::atomic<long>& slot : groups) {
        long expected = 0;
        if (slot.compare_exchange_strong(expected, entry))
            return;
    }
}

void markGroupLeaderEnded(long leader, bool membersLeft)
{
    if (leader <= 0)
        return;
    if (std::atomic<long>* slot = slotOf(leader))
        *slot = membersLeft ? -leader : 0;
}

void killGroupsEndingWithProgram()
{
    for (const std::atomic<long>& slot : groups) {
        const long listed = slot.load();
        if (listed > 0) {
            const auto leader = static_cast<pid_t>(listed);
            // Right after the start the child may not lead its group yet; then it is alone in it.
            if (::kill(-leader, SIGKILL) != 0)
                ::kill(leader, SIGKILL);
        } else if (listed < 0) {
            const auto group = static_cast<pid_t>(-listed);
            // A process of the ended leader's id is a newcomer, and a group of that id may be its own.
            if (::kill(group, 0) != 0 && errno == ESRCH)
                ::kill(-group, SIGKILL);
        }
    }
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
    killGroupsEndingWithProgram();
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
