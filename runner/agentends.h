#pragma once
// The agents that the run itself takes along when it ends a process it started. An end stops every
// process of the tree before it kills them (vqsprocesstreeend.h); an agent whose connection one of
// them holds goes with that end, and its loss is the run's own doing: expected, not a failure of
// the application. What the run ends at a script's end or at the run's end counts at once. What a
// script's own statement ends (kill(), closeBrowser(), a Process the collector frees) counts only
// when that statement is the script's last act: until the script goes on to a further statement or
// ends, the loss of an agent it took along waits for that verdict.
//
// Threads: connections are tracked and losses taken on the main thread; trees are ended on the
// thread that ends them, the script thread among them. One lock guards it all.

#include "runner/agentpeer.h"

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class VqMessenger;

class AgentEnds {
public:
    using MessengerPtr = std::shared_ptr<VqMessenger>;
    struct Loss {
        MessengerPtr messenger;
        std::wstring appId;
        bool expected = false;
    };

    // Main thread: an accepted connection, with its ends.
    void track(const MessengerPtr& m, const TcpEnds& ends);
    // The ending thread, with the tree's processes stopped and not killed yet: the agents whose
    // connection one of them holds go with this end. Whether a script's statement took one along.
    bool treeStopped(const std::vector<pid_t>& stopped, bool byScriptStatement);
    // Main thread, as an agent's connection goes, forgotten from then on: a loss that the run's end
    // caused is expected. One that a script's statement caused is held instead, when it may wait for
    // its verdict (true): then the script going on or ending gives it back.
    bool takeLoss(const VqMessenger* m, Loss& loss, bool mayWait);
    // Script thread, before a further statement of the script: its statements took nothing along as
    // its last act. Whether a held loss has had its verdict (unexpected) since.
    bool scriptGoesOn();
    // Main thread, once the script's end is taken: what its statements took along, its last act took.
    // The held losses, each with its verdict.
    std::vector<Loss> scriptEnded();
    // Main thread: the held losses that have had their verdict.
    std::vector<Loss> decided();

private:
    // What took an agent along: nothing known, a script's statement (its verdict pending), the run.
    enum class Cause { none, scriptStatement, run };
    struct Agent {
        std::weak_ptr<VqMessenger> messenger;
        TcpEnds ends;
        Cause cause = Cause::none;
    };
    struct Held {
        Loss loss;
        bool decided = false;
    };

    std::mutex lock;
    std::vector<Agent> agents;
    std::vector<Held> held;
};
