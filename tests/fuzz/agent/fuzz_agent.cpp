// Agents' messages above the frame codec: up to four connections, accepted without a socket, each
// fed connect, recording, recording-state and reply messages, and losses of the connection, in any
// order and with any payload, through the runner's handshake and dispatch, its queued events handled
// after each one. The current agent is always a live connection, one project without the multiple
// connections option never has two agents, and once all are disconnected none is left.
//
// Input: a byte of project options (bit 0: multiple connections), then messages: a byte whose low two
// bits pick the connection and whose next four pick the command, a byte of id, two bytes of payload
// length (little-endian, cut to what is left), the payload (AMF3).

#include "harness/fuzz_input.h"
#include "harness/fuzz_startup.h"
#include "harness/sample_project.h"

#include "runner/flexmodule.h"
#include "runner/vqrunner.h"
#include "vqagentcmd.h"
#include "vqprojectdp.h"
#include "vqprojectoptions.h"
#include "vqs/vqsenv.h"
#include "vqs/vqsvalueimp.h"

#include <wx/app.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

namespace {

// What the four bits pick: the agent's messages (a connect message more often), replies, commands
// that only the system sends, an unknown one, and 0 for the loss of the connection.
constexpr std::array<int32_t, 16> commands = {
    acConnect, acConnect, acRecordedAction, acRecordedVerification,
    acRecordedTabularVerification, acRecordingStateRequest, acReplyOk, acReplyFailed,
    acReplyInvalidCommand, acDisconnect, acRunnerState, acCustomClassList,
    acCallMethod, -1, acConnect, 0,
};

void handleQueuedEvents()
{
    while (wxAppConsole::GetInstance()->HasPendingEvents())
        wxAppConsole::GetInstance()->ProcessPendingEvents();
}

class AgentSession {
public:
    explicit AgentSession(bool allowMulti) : provider(&fuzz::sampleProject())
    {
        VqProjectOptions& options = *fuzz::sampleProject().options();
        options.allowMultiConnection(allowMulti);
        options.waitForAgent(false);
        options.launchBrowser(false);
        options.closeBrowser(false);
        options.acceptConnectionAlways(false);
        runner = new VqRunnerBase;
        module = new VqRunnerFlex;
        runner->modules.push_back(module);
        runner->init();
        runner->recordCallback = [](std::wstring) {};
        runner->setProject(&provider);
    }
    ~AgentSession()
    {
        module->disconnectAllAgents();
        handleQueuedEvents();
        fuzz::check(module->agentCount() == 0, "no agent is left once all are disconnected");
        connections = {};
        runner->setProject(nullptr);
        delete runner;
        runner = nullptr;
        handleQueuedEvents();
    }
    AgentSession(const AgentSession&) = delete;
    AgentSession& operator=(const AgentSession&) = delete;

    void receive(size_t connection, int32_t cmd, uint32_t id, const uint8_t* payload, size_t size)
    {
        VqRunnerFlex::MessengerPtr& m = connections[connection];
        if (!m) {
            m = module->acceptConnection();
            m->setSocket(nullptr);
        }
        // A closed connection reads nothing more.
        if (m->getState() != VqMessenger::stConnected)
            return;
        if (cmd == 0) {
            m->disconnect();
        } else {
            const VqMessage message(id, cmd, payload, static_cast<int32_t>(size));
            module->_onReceiveFromAgent(m.get(), &message);
        }
        handleQueuedEvents();
        Omrel::VQS::vqsComplexValueManager.GC();
        const VqRunnerFlex::MessengerPtr current = module->getMessenger();
        fuzz::check(!current || current->getState() == VqMessenger::stConnected,
                    "the current agent is a live connection");
        fuzz::check(allowMulti() || module->agentCount() <= 1, "one agent only without multiple connections");
    }

private:
    bool allowMulti() const { return fuzz::sampleProject().options()->allowMultiConnection(); }

    VqProjectDPBase provider;
    VqRunnerFlex* module = nullptr;
    std::array<VqRunnerFlex::MessengerPtr, 4> connections;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::startScriptEngine();
    if (size == 0)
        return 0;
    // Class descriptions an agent sent for an earlier input are not this one's.
    std::filesystem::remove_all(std::filesystem::path(fuzz::sampleProject().dir.ToStdString()) / "classinfo");
    Omrel::VQS::vqsEnv.clearProjectCustom();
    {
        AgentSession session((data[0] & 1) != 0);
        for (size_t at = 1; at + 4 <= size;) {
            const uint8_t pick = data[at];
            const uint32_t id = data[at + 1];
            const size_t length = std::min<size_t>(data[at + 2] | (size_t{data[at + 3]} << 8), size - at - 4);
            session.receive(pick & 3, commands[(pick >> 2) & 15], id, data + at + 4, length);
            at += 4 + length;
        }
    }
    Omrel::VQS::vqsEnv.clearProjectCustom();
    Omrel::VQS::vqsComplexValueManager.GC();
    return 0;
}
