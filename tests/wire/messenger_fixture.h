#pragma once
// A messenger on one end of a loopback connection, served by the console event loop that the test
// pumps on the main thread. The agent's end is a plain socket that the test writes and reads, and
// a script's synchronous request runs on a thread of its own.

#include "runner/vqmessenger.h"
#include "support/agent_socket.h"
#include "support/event_loop.h"
#include "vqmessage.h"

#include <gtest/gtest.h>
#include <wx/socket.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace wiretest {

inline std::string hex(const unsigned char* data, size_t size)
{
    std::string out;
    char pair[4];
    for (size_t i = 0; i < size; ++i) {
        std::snprintf(pair, sizeof pair, i ? " %02X" : "%02X", data[i]);
        out += pair;
    }
    return out;
}

inline Bytes frame(uint32_t id, int32_t cmd, const Bytes& payload = {})
{
    return frameOf(VqMessage(id, cmd, payload.data(), static_cast<int32_t>(payload.size())));
}

inline Bytes joined(const std::vector<Bytes>& parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

inline Bytes text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// A message as the tests compare them: "cmd id [payload]", the command in decimal.
inline std::string describe(const VqMessage& m)
{
    return std::to_string(m.cmd) + " " + std::to_string(m.id) + " [" + hex(m.data.get(), static_cast<size_t>(m.size)) +
           "]";
}

// One pass of the event loop: bytes written before it that have arrived are read apart from those
// written after it.
inline void turnLoop()
{
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    wxEventLoopBase::GetActive()->DispatchTimeout(1);
}

// A script's synchronous request, made on a thread of its own.
class SyncRequest {
public:
    SyncRequest(std::shared_ptr<VqMessenger> messenger, int32_t cmd, int timeoutMs)
        : request(cmd), reply(0), thread([this, messenger, timeoutMs] {
              result = messenger->sendSync(&request, &reply, timeoutMs);
              done = true;
          })
    {
    }
    ~SyncRequest() { thread.join(); }
    SyncRequest(const SyncRequest&) = delete;
    SyncRequest& operator=(const SyncRequest&) = delete;

    bool finished() const { return done; }

    VqMessage request;
    VqMessage reply;
    std::atomic<int> result{-1};
    std::atomic<bool> done{false};

private:
    std::thread thread;
};

class MessengerTest : public testing::Test {
protected:
    MessengerTest()
    {
        wxIPV4address address;
        address.Hostname("127.0.0.1");
        address.Service(0);
        server = new wxSocketServer(address, wxSOCKET_REUSEADDR);
        server->GetLocal(address);
        peer = std::make_unique<AgentSocket>(address.Service());
        wxSocketBase* accepted = nullptr;
        EXPECT_TRUE(pumpUntil([&] { return (accepted = server->Accept(false)) != nullptr; }));
        messenger = VqMessenger::create([this](VqMessenger*, const VqMessage* m) {
            handled.push_back(describe(*m));
            // Runs once the step that dispatched the first message is over.
            if (handled.size() == 1)
                afterFirstStep.CallAfter([this] { dispatchedInFirstStep = handled.size(); });
        });
        messenger->onStateChange = [this](VqMessenger*, VqMessenger::State state) { states.push_back(state); };
        messenger->setSocket(accepted);
    }
    ~MessengerTest() override
    {
        messenger.reset();
        server->Destroy();
    }

    // The messenger as the agent's frames reach it, opened with the preamble.
    bool agentSends(const Bytes& bytes)
    {
        if (!preambleSent) {
            preambleSent = true;
            return peer->write(joined({text("#"), bytes}));
        }
        return peer->write(bytes);
    }
    // Waits until the agent has `count` frames from the messenger, and takes them.
    std::vector<AgentFrame> agentReceives(size_t count)
    {
        std::vector<AgentFrame> frames;
        EXPECT_TRUE(pumpUntil([&] {
            for (AgentFrame& f : peer->takeFrames())
                frames.push_back(std::move(f));
            return frames.size() >= count;
        }));
        return frames;
    }

    RunningEventLoop loop;
    wxSocketServer* server = nullptr;
    std::unique_ptr<AgentSocket> peer;
    std::shared_ptr<VqMessenger> messenger;
    std::vector<std::string> handled;
    wxEvtHandler afterFirstStep;
    size_t dispatchedInFirstStep = 0;
    std::vector<VqMessenger::State> states;
    bool preambleSent = false;
};

} // namespace wiretest
