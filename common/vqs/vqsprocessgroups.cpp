#include "vqs/vqsprocessgroups.h"

#include <signal.h>

#include <array>
#include <atomic>

namespace Omrel::VQS {

namespace {

// Free slots hold 0. Lock-free atomics: the handler of a signal reads them.
std::array<std::atomic<long>, 64> groups{};
static_assert(std::atomic<long>::is_always_lock_free);

// The starts under way in the low byte, and above it the signal of an end at once that waits for
// them: one word, so that a start that ends and a signal that comes see each other.
std::atomic<int> startsAndEnd{0};
constexpr int startCount = 0xff;
constexpr int endShift = 8;
static_assert(std::atomic<int>::is_always_lock_free);

} // namespace

void markGroupEndsWithProgram(long leader, bool ends)
{
    if (leader <= 0)
        return;
    for (std::atomic<long>& slot : groups) {
        if (slot.load() == leader) {
            if (!ends)
                slot = 0;
            return;
        }
    }
    if (!ends)
        return;
    for (std::atomic<long>& slot : groups) {
        long expected = 0;
        if (slot.compare_exchange_strong(expected, leader))
            return;
    }
}

void killGroupsEndingWithProgram()
{
    for (const std::atomic<long>& slot : groups) {
        const auto leader = static_cast<pid_t>(slot.load());
        // Right after the start the child may not lead its group yet; then it is alone in it.
        if (leader > 0 && ::kill(-leader, SIGKILL) != 0)
            ::kill(leader, SIGKILL);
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
