#pragma once
// The runner's Flex/AIR module: the agent server on its TCP port, the agents that connect to it
// (checked by the handshake, then registered, one of them current for the scripts), the messages
// they send, the notifications they are sent, and the module's part in each step of a run.
//
// Threads. Sockets, the handshake, dispatch and every change of the list of agents happen on the
// main thread. Scripts take, select and look for agents on the script thread. `cs` guards the
// list and the current agent only: nothing that takes a connection's lock (sending, disconnecting)
// runs while it is held, because a connection's handlers take `cs` under that lock. Connections
// are shared: a script holds the one it talks to, so an agent that goes leaves it an inert object.

#include "runner/agentends.h"
#include "runner/flexagentlink.h"
#include "runner/flexbrowserlauncher.h"
#include "runner/runnermodule.h"
#include "runner/vqbrowsermanager.h"
#include "runner/vqmessenger.h"
#include "runner/vqrunner.h"
#include "vqprojectoptions.h"
#include "vqs/vqsprocesstreeend.h"
#include "vqs/vqsvalue.h"

#include <wx/event.h>
#include <wx/socket.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Posted by a connection's state callback, handled on the main thread; the payload holds the
// connection (a MessengerPtr) until then, the string the agent's application id; for a lost agent
// the int is 1 when the loss is expected (no failure of the run).
wxDECLARE_EVENT(VQ_DELETE_MESSENGER_EVT, wxThreadEvent);
wxDECLARE_EVENT(VQ_MESSENGER_DISCONNECT_EVT, wxThreadEvent);

class VqRunnerFlex : public wxEvtHandler, public RunnerModule {
public:
    using MessengerPtr = std::shared_ptr<VqMessenger>;

    static constexpr int serverSocketId = 100;
    // The only agent protocol version accepted.
    static constexpr int agentProtocolVersion = 5;

    VqRunnerFlex();
    ~VqRunnerFlex() override;
    VqRunnerFlex(const VqRunnerFlex&) = delete;
    VqRunnerFlex& operator=(const VqRunnerFlex&) = delete;

    // The agent server (flexmodule.cpp). It listens on 127.0.0.1 unless the preference to allow
    // remote agents is on: the handshake carries no credential.
    bool openSocket();
    void closeSocket();
    bool isSocketOpen() const { return serverSocket != nullptr; }
    unsigned short getAgentPort() const { return agentPort; }
    // The address the server is bound to; nothing while it is closed.
    wxIPV4address getServerAddress() const;
    void onSocketEvent(wxSocketEvent& event);
    // Main thread: a new connection, listed as accepted until its connect message registers it or it
    // goes; the caller gives it its socket.
    MessengerPtr acceptConnection();

    // The registered agents, any thread, under `cs`. The current agent is held by the caller for as
    // long as it uses it; null when none.
    MessengerPtr getMessenger() const;
    MessengerPtr selectMessenger(std::wstring appId);
    bool messengerExists(std::wstring appId) const;
    size_t agentCount() const;

    // Main thread. A removed connection is closed before the module lets go of it.
    bool removeMessenger(VqMessenger* m);
    // Sends one message to every registered agent but `except`; a null payload sends none.
    void sendToAllAgents(int32_t cmd, const VqMessenger* except, const Omrel::VQS::VqsValue& payload);
    void disconnectAllAgents();
    void allAgentsGone();

    // Connection events (flexmodule.cpp).
    void _onMessengerStateChange(VqMessenger* m, VqMessenger::State newState);
    void onDeleteMessenger(wxThreadEvent& event);
    void onMessengerDisconnect(wxThreadEvent& event);
    // Whether a lost agent was taken along by an end of the run's own (agentends.h).
    void scriptGoesOn() override;
    void afterScriptEnd() override;

    // Dispatch of the agents' messages (flexdispatch.cpp).
    void _onReceiveFromAgent(VqMessenger* m, const VqMessage* msg);

    // Recording (flexrecording.cpp), main thread. A recorded event becomes text for the runner's
    // recordCallback, led by a selectApp line when its agent was not the current one.
    static bool isRecording(VqRunnerBase::State state);
    bool beginRec() override;
    bool stopRec() override;
    void onAgentRecord(VqMessenger* m, int code, const Omrel::VQS::VqsValue& event);
    void prcRecordingStateChange(VqMessenger* m, const VqMessage* msg);

    // The handshake (flexhandshake.cpp).
    void prcConnectMessage(VqMessenger* m, const VqMessage* msg);
    void replyConnectOk(VqMessenger* m, const VqMessage* msg);
    void sendCustomClassXml(VqMessenger* m);
    void receiveCustomClassXMLs(const Omrel::VQS::VqsValue& list);
    void onFirstAgentConnected();

    // The runner's steps (flexrunnermodule.cpp).
    void beforeSetProject(VqProjectDPBase* dp) override;
    void afterSetProject(VqProjectDPBase* dp) override;
    bool afterLaunch(std::wstring launchAction) override;
    void afterStop(int flag) override;
    bool canStartRecord() const override;
    void beforeExecFinish() override;
    void afterExecFinish() override;
    void beforeScriptThreadTerminate() override;
    void afterScriptThreadTerminate() override;
    void projectOptionsChanged() override;
    // Kills the application the module launched, if any, with everything it started; the number of
    // processes other than the application that were killed.
    int closeBrowser();

    // A launch request (flexlaunch.cpp): filled by the caller, completed by preprocessLaunchParams.
    struct LaunchParams {
        std::wstring param;
        VqProjectOptions::AppLoadType loadType = VqProjectOptions::altStandalone;
        int32_t browser = 0;       // a LaunchKind; rewritten by preprocessing
        std::wstring launchAction; // "ie", "firefox", "safari", "default", else a command line; empty for none
        bool showErrorBox = false; // the code of the launch's Error messages
        BrowserCommand browserCmd; // result: the program to start
        std::wstring url;          // result: its last argument; empty for none
    };
    // The launch, on the main thread or the script thread: the started Process object, detached,
    // or an empty value or one without a process id; each failure is written as a user message.
    Omrel::VQS::VqsValue launchAUT(LaunchParams& p);
    bool preprocessLaunchParams(LaunchParams& p);
    Omrel::VQS::VqsValue launchBrowserProcess(const BrowserCommand& command, const std::wstring& url);
    // Waits, at most a minute, for the agent of an earlier launch; a stop of the script ends it.
    void waitPrevBrowserLaunchFinish();
    std::wstring takePendingAppURL();

    // Notifications to the agents (flexdispatch.cpp). A state change made on the script thread
    // (a debugging run reaching a break) is sent by the main thread, after those made before it.
    void afterSetState(int state) override;
    void preferencesChanged() override;

    // The application the launch started (a script Process), null when none.
    Omrel::VQS::VqsValue launchedApp;
    // The address the next accepted agent is asked to load; emptied when sent. Under `cs`.
    std::wstring pendingAppURL;
    // A launch has started and no agent has been accepted since.
    std::atomic<bool> launchPending{false};

private:
    // A registered agent lost: in single-agent mode an unexpected loss fails the run at once, and the
    // main thread removes the agent (onMessengerDisconnect).
    void reportLoss(const AgentEnds::Loss& loss);
    // The ending thread: what an end of a process tree found, stopped, before it is killed.
    void onTreeStopped(const Omrel::VQS::TreeMember* stopped, size_t count);
    bool acceptAlways() const;
    bool allowMulti() const;
    void closeSocketUnlessAcceptAlways();
    // A program ended at once does to the launched application what the end of a run does.
    void markLaunchedAppEnd();
    // The registry, under `cs`.
    int findMessenger(const VqMessenger* m) const;
    int findMessengerById(const std::wstring& appId) const;
    MessengerPtr holderOf(const VqMessenger* m) const;
    std::vector<MessengerPtr> registered() const;
    // Moves an accepted connection into the registry; the first becomes current when asked.
    void registerMessenger(VqMessenger* m, bool makeCurrent);
    void sendPendingStates();
    // An unclaimed 768 while the agents are asked to record: the last one outstanding makes them ready.
    void countRecordingAck();
    void replyTo(VqMessenger* m, const VqMessage* msg, int32_t cmd);
    // The three stages of preprocessLaunchParams (flexlaunch.cpp).
    void chooseProgram(LaunchParams& p, BrowserCommand& custom, bool& fromAction);
    void chooseAddress(LaunchParams& p, bool fromAction);
    bool findBrowserCommand(LaunchParams& p, const BrowserCommand& custom);
    void setPendingAppURL(const std::wstring& url);

    const unsigned short agentPort;
    wxIPV4address listenAddress;
    wxSocketServer* serverSocket = nullptr;
    // Accepted connections waiting for their connect message.
    std::vector<MessengerPtr> unregistered;
    std::vector<MessengerPtr> messengers;
    MessengerPtr curMessenger;
    mutable std::mutex cs;
    bool firstAgentConnected = false;
    // Main thread: how many agents are known to record, and the state to go back to when they stop.
    int recordAckCount = 0;
    VqRunnerBase::State stateBeforeRecording = VqRunnerBase::stConnectedIdle;
    // Runner states to tell the agents, oldest first.
    std::mutex statesLock;
    std::vector<int> pendingStates;
    FlexAgentLink link;
    FlexBrowserLauncher launcher;
    AgentEnds agentEnds;
};
