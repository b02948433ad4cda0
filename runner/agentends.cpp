/*
 * Works out whether the loss of an agent connection was the run's own doing. Ending a process tree
 * marks the tracked agents whose peer socket one of its processes holds, and takeLoss later turns
 * that mark into a verdict or parks the loss in held. A parked loss becomes unexpected when the
 * script goes on and expected when it ends. The mark must be set before the loss is taken, since
 * takeLoss forgets the agent.
 */
#include "runner/agentends.h"

#include <algorithm>
#include <utility>

void AgentEnds::track(const MessengerPtr& m, const TcpEnds& ends)
{
    std::lock_guard guard(lock);
    std::erase_if(agents, [](const Agent& agent) { return agent.messenger.expired(); });
    agents.push_back({m, ends, Cause::none});
}

bool AgentEnds::treeStopped(const std::vector<pid_t>& stopped, bool byScriptStatement)
{
    if (stopped.empty())
        return false;
    // These shared pointers live until the function returns, so no new messenger can reuse an
    // address stored in taken.
    std::vector<std::pair<MessengerPtr, TcpEnds>> candidates;
    {
        std::lock_guard guard(lock);
        for (const Agent& agent : agents)
            if (MessengerPtr m = agent.messenger.lock(); m && agent.cause != Cause::run)
                candidates.emplace_back(std::move(m), agent.ends);
    }
    // Read without the lock: the main thread takes it at every loss.
    std::vector<VqMessenger*> taken;
    for (const auto& [m, ends] : candidates) {
        const uint64_t inode = peerSocketInode(ends);
        // Inode 0 means the peer's socket was not found, so it must not be matched against any
        // process.
        if (inode != 0 &&
            std::any_of(stopped.begin(), stopped.end(), [inode](pid_t pid) { return holdsSocket(pid, inode); }))
            taken.push_back(m.get());
    }
    if (taken.empty())
        return false;
    std::lock_guard guard(lock);
    // The cause is read again because it may have changed while the lock was free; run is final
    // and is not lowered to scriptStatement.
    for (Agent& agent : agents)
        if (std::find(taken.begin(), taken.end(), agent.messenger.lock().get()) != taken.end())
            agent.cause = byScriptStatement && agent.cause != Cause::run ? Cause::scriptStatement : Cause::run;
    return byScriptStatement;
}

bool AgentEnds::takeLoss(const VqMessenger* m, Loss& loss, bool mayWait)
{
    std::lock_guard guard(lock);
    const auto agent = std::find_if(agents.begin(), agents.end(),
                                    [m](const Agent& tracked) { return tracked.messenger.lock().get() == m; });
    if (agent == agents.end())
        return false;
    const Cause cause = agent->cause;
    agents.erase(agent);
    // Under the one lock with the script's going on: a verdict given meanwhile is never missed.
    if (cause == Cause::scriptStatement && mayWait) {
        held.push_back({std::move(loss), false});
        return true;
    }
    loss.expected = loss.expected || cause == Cause::run;
    return false;
}

bool AgentEnds::scriptGoesOn()
{
    std::lock_guard guard(lock);
    // Agents still connected lose their mark, so a later loss is not put down to this statement.
    for (Agent& agent : agents)
        if (agent.cause == Cause::scriptStatement)
            agent.cause = Cause::none;
    bool decidedNow = false;
    for (Held& loss : held) {
        if (!loss.decided) {
            // The entry stays in held until decided() or scriptEnded() hands it out.
            loss.decided = true;
            loss.loss.expected = false;
            decidedNow = true;
        }
    }
    return decidedNow;
}

std::vector<AgentEnds::Loss> AgentEnds::scriptEnded()
{
    std::lock_guard guard(lock);
    for (Agent& agent : agents)
        if (agent.cause == Cause::scriptStatement)
            agent.cause = Cause::run;
    std::vector<Loss> out;
    for (Held& loss : held) {
        // A loss already decided keeps its unexpected verdict.
        if (!loss.decided)
            loss.loss.expected = true;
        out.push_back(std::move(loss.loss));
    }
    held.clear();
    return out;
}

std::vector<AgentEnds::Loss> AgentEnds::decided()
{
    std::lock_guard guard(lock);
    std::vector<Loss> out;
    for (Held& loss : held)
        if (loss.decided)
            out.push_back(std::move(loss.loss));
    // Moving the loss out leaves the decided flag as it was, so the emptied entries are still
    // found here.
    std::erase_if(held, [](const Held& loss) { return loss.decided; });
    return out;
}
