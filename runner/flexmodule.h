#pragma once
// The runner's Flex/AIR module: the agent server on its TCP port and the module's part in each step
// of a run. Agents register through the handshake of the agent link; until that link is built a
// connection is closed as soon as it is accepted, so no agent ever registers.

#include "runner/runnermodule.h"

#include <wx/event.h>
#include <wx/log.h>
#include <wx/socket.h>

#include <string>

class VqMessenger;

class VqRunnerFlex : public wxEvtHandler, public RunnerModule {
public:
    static constexpr int serverSocketId = 100;

    VqRunnerFlex();
    ~VqRunnerFlex() override;

    bool openSocket();
    void closeSocket();
    bool isSocketOpen() const { return serverSocket != nullptr; }
    unsigned short getAgentPort() const { return agentPort; }
    void onSocketEvent(wxSocketEvent& event);

    // The current agent and lookups by application id, under the module lock.
    VqMessenger* getMessenger() const;
    VqMessenger* selectMessenger(std::wstring appId);
    bool messengerExists(std::wstring appId) const;

    void beforeSetProject(VqProjectDPBase* dp) override;
    void afterSetProject(VqProjectDPBase* dp) override;
    bool afterLaunch(std::wstring launchAction) override;
    void afterStop(int flag) override;
    bool canStartRecord() const override;
    void afterExecFinish() override;
    void projectOptionsChanged() override;

private:
    bool acceptAlways() const;
    void closeSocketUnlessAcceptAlways();

    const unsigned short agentPort;
    wxIPV4address listenAddress;
    wxSocketServer* serverSocket = nullptr;
    VqMessenger* curMessenger = nullptr;
    mutable wxCriticalSection cs;
};
