#pragma once
// A messenger on one end of a loopback connection, served by the console event loop that the test
// pumps on the main thread. The agent's end is a plain socket that the test writes and reads, and
// a script's synchronous request runs on a thread of its own.

#include "runner/vqmessenger.h"
#include "support/event_loop.h"
#include "vqmessage.h"

#include <gtest/gtest.h>
#include <wx/socket.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace wiretest {

using Bytes = std::vector<unsigned char>;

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

// A frame the messenger wrote, as the agent reads it.
struct PeerFrame {
    uint32_t id;
    int32_t cmd;
    Bytes payload;
};

// The agent's end of the connection.
class Peer {
public:
    explicit Peer(unsigned short port) : fd(socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // Each write its own segment, so that splits reach the messenger as written.
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    ~Peer() { close(fd); }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    // Blocks while the messenger's socket is full; false once the messenger has closed its end.
    bool write(const Bytes& bytes) const
    {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }

    // Takes what has arrived, without waiting.
    void poll()
    {
        unsigned char buffer[65536];
        for (;;) {
            const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) {
                received.insert(received.end(), buffer, buffer + n);
                continue;
            }
            if (n == 0 || (errno != EAGAIN && errno != EINTR))
                ended = true;
            if (n == 0 || errno != EINTR)
                return;
        }
    }
    bool closedByMessenger()
    {
        poll();
        return ended;
    }
    // The complete frames received so far, taken out of `received`.
    std::vector<PeerFrame> takeFrames()
    {
        poll();
        std::vector<PeerFrame> frames;
        size_t at = 0;
        while (received.size() - at >= 4) {
            const uint32_t length = getWord(received.data() + at);
            if (received.size() - at - 4 < length)
                break;
            const unsigned char* body = received.data() + at + 4;
            frames.push_back({getWord(body), static_cast<int32_t>(getWord(body + 4)), Bytes(body + 8, body + length)});
            at += 4 + length;
        }
        received.erase(received.begin(), received.begin() + static_cast<std::ptrdiff_t>(at));
        return frames;
    }

    const int fd;
    Bytes received;
    bool ended = false;
};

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
        peer = std::make_unique<Peer>(address.Service());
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
    std::vector<PeerFrame> agentReceives(size_t count)
    {
        std::vector<PeerFrame> frames;
        EXPECT_TRUE(pumpUntil([&] {
            for (PeerFrame& f : peer->takeFrames())
                frames.push_back(std::move(f));
            return frames.size() >= count;
        }));
        return frames;
    }

    RunningEventLoop loop;
    wxSocketServer* server = nullptr;
    std::unique_ptr<Peer> peer;
    std::shared_ptr<VqMessenger> messenger;
    std::vector<std::string> handled;
    wxEvtHandler afterFirstStep;
    size_t dispatchedInFirstStep = 0;
    std::vector<VqMessenger::State> states;
    bool preambleSent = false;
};

} // namespace wiretest
