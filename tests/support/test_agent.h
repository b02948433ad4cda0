#pragma once
// An agent of the application under test, for tests: a plain socket to the agent port that opens
// with the preamble and sends frames whose payloads the wire's codec encodes. A thread of its own
// reads what the system sends, keeps every frame in order and hands each to the test's handler,
// which may answer at once. Nothing here needs the system's event loop, so a test may pump that
// loop, or run the system in another process, while the agent talks.

#include "support/agent_socket.h"
#include "vqmessage.h"
#include "vqs/vqsarray.h"
#include "vqs/vqsobject.h"
#include "vqs/vqsvalue.h"
#include "vqversion.h"

#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TestAgent {
public:
    // Runs on the agent's thread for each frame, after it was kept.
    using Handler = std::function<void(TestAgent&, const AgentFrame&)>;

    explicit TestAgent(unsigned short port) : socket(port)
    {
        writeRaw({'#'});
        reader = std::thread([this] { read(); });
    }
    ~TestAgent()
    {
        stopping = true;
        shutdown(socket.fd, SHUT_RDWR);
        reader.join();
    }
    TestAgent(const TestAgent&) = delete;
    TestAgent& operator=(const TestAgent&) = delete;

    // The connect message, as an agent of this build sends it unless told otherwise.
    uint32_t connect(const std::wstring& appId, int protocolVersion = 5, int buildNum = VQ_BUILD_NUMBER,
                     const std::vector<std::wstring>& classXmls = {})
    {
        return send(1, connectPayload(appId, protocolVersion, buildNum, classXmls));
    }
    static Omrel::VQS::VqsValue connectPayload(const std::wstring& appId, int protocolVersion, int buildNum,
                                               const std::vector<std::wstring>& classXmls)
    {
        const Omrel::VQS::VqsValue payload = Omrel::VQS::VqsObjectClass::constructorFuncImp();
        payload.setProperty(nullptr, L"appId", Omrel::VQS::VqsValue(appId));
        payload.setProperty(nullptr, L"protocolVersion", Omrel::VQS::VqsValue(protocolVersion));
        payload.setProperty(nullptr, L"buildNum", Omrel::VQS::VqsValue(buildNum));
        Omrel::VQS::VqsValueVector texts;
        for (const std::wstring& xml : classXmls)
            texts.push_back(Omrel::VQS::VqsValue(xml));
        payload.setProperty(nullptr, L"customClassXMLs", Omrel::VQS::VqsArrayImp::createFromVector(texts));
        return payload;
    }
    // A message of the agent's own under its next id (1, 3, 5, ...); a null payload sends none.
    uint32_t send(int32_t cmd, const Omrel::VQS::VqsValue& payload = {})
    {
        const uint32_t id = nextId.fetch_add(2);
        writeMessage(id, cmd, payload);
        return id;
    }
    void reply(const AgentFrame& to, int32_t cmd, const Omrel::VQS::VqsValue& payload = {})
    {
        writeMessage(to.id, cmd, payload);
    }
    bool writeRaw(const Bytes& bytes)
    {
        std::lock_guard lock(writing);
        return socket.write(bytes);
    }
    // The agent goes away: its end of the connection closes.
    void leave() { shutdown(socket.fd, SHUT_RDWR); }

    void answerWith(Handler handler)
    {
        std::lock_guard lock(mutex);
        answer = std::move(handler);
    }

    std::vector<AgentFrame> frames() const
    {
        std::lock_guard lock(mutex);
        return received;
    }
    size_t frameCount() const
    {
        std::lock_guard lock(mutex);
        return received.size();
    }
    std::vector<int32_t> commands() const
    {
        std::vector<int32_t> codes;
        for (const AgentFrame& frame : frames())
            codes.push_back(frame.cmd);
        return codes;
    }
    // The connection is down: the system closed it, or the agent left.
    bool connectionClosed() const { return ended; }

    static Omrel::VQS::VqsValue payloadOf(const AgentFrame& frame)
    {
        Omrel::VQS::VqsValue value;
        const VqMessage message(frame.id, frame.cmd, frame.payload.data(), static_cast<int32_t>(frame.payload.size()));
        EXPECT_TRUE(message.decodeParam(value)) << "frame " << frame.cmd << " does not decode";
        return value;
    }

private:
    void writeMessage(uint32_t id, int32_t cmd, const Omrel::VQS::VqsValue& payload)
    {
        if (payload.isEmpty())
            writeRaw(frameOf(VqMessage(id, cmd, nullptr, 0)));
        else
            writeRaw(frameOf(VqMessage(id, cmd, payload)));
    }

    void read()
    {
        pollfd watch{socket.fd, POLLIN, 0};
        while (!stopping && !socket.ended) {
            // A short wait, so that the destructor is never kept long.
            if (::poll(&watch, 1, 20) <= 0)
                continue;
            for (const AgentFrame& frame : socket.takeFrames()) {
                Handler handler;
                {
                    std::lock_guard lock(mutex);
                    received.push_back(frame);
                    handler = answer;
                }
                if (handler)
                    handler(*this, frame);
            }
        }
        ended = socket.ended;
    }

    AgentSocket socket;
    std::mutex writing;
    mutable std::mutex mutex;
    std::vector<AgentFrame> received;
    Handler answer;
    std::atomic<uint32_t> nextId{1};
    std::atomic<bool> stopping{false};
    std::atomic<bool> ended{false};
    std::thread reader;
};
