// The misbehaving peers: what the program sends instead of the first answer, and the wait for the
// system to close the connection on it.
#include "simsession.h"

#include "simsay.h"
#include "vqagentcmd.h"

namespace {

// Frames and bytes of the flood: far more than the system reads in one go.
constexpr int floodFrames = 200000;
// Nesting of the deep reply: far beyond what the system's decoder takes.
constexpr int deepNesting = 200000;
// Elements inside one another in the deep class description.
constexpr int deepClassNesting = 100000;

std::vector<unsigned char> frameHead(uint32_t length, uint32_t id, int32_t cmd)
{
    std::vector<unsigned char> head(12);
    putWord(head.data(), length);
    putWord(head.data() + 4, id);
    putWord(head.data() + 8, static_cast<uint32_t>(cmd));
    return head;
}

// One of the many descriptions, with methods added until it takes at least size bytes.
std::string manyClassesText(int index, int size)
{
    std::string text = "<ClassInfo Name=\"Many" + std::to_string(index) +
                       "\" Extends=\"FlexButton\"><Methods><Method Name=\"press\"/>";
    const std::string end = "</Methods><Properties><Property Name=\"count\"/></Properties></ClassInfo>";
    for (int method = 0; text.size() + end.size() < static_cast<size_t>(size); ++method)
        text += "<Method Name=\"m" + std::to_string(method) + "\"/>";
    return text + end;
}

} // namespace

std::vector<AmfRef> SimSession::classDescriptions() const
{
    std::vector<AmfRef> texts{amfText(loginFormClassXml)};
    if (options.hostile == HostileMode::deepClass) {
        std::string text = "<ClassInfo Name=\"Deep\"><Methods>";
        for (int i = 0; i < deepClassNesting; ++i)
            text += "<Method Name=\"m\">";
        for (int i = 0; i < deepClassNesting; ++i)
            text += "</Method>";
        texts.push_back(amfText(text + "</Methods></ClassInfo>"));
    } else if (options.hostile == HostileMode::manyClasses) {
        for (int i = 0; i < options.manyClassesCount; ++i)
            texts.push_back(amfText(manyClassesText(i, options.manyClassesSize)));
    }
    return texts;
}

std::optional<SimSession::Next> SimSession::playHostile(const Frame& request)
{
    std::vector<unsigned char> bytes;
    switch (options.hostile) {
    case HostileMode::shortFrame:
        bytes = frameHead(4, request.id, acReplyOk);
        bytes.resize(8);
        return sendRaw(bytes) ? awaitClose("a frame length below 8") : Next::fail;
    case HostileMode::longFrame:
        bytes = frameHead(maxFrameLength + 1, request.id, acReplyOk);
        return sendRaw(bytes) ? awaitClose("a frame length above the limit") : Next::fail;
    case HostileMode::truncatedFrame:
        bytes = frameHead(frameHeaderLength + 100, request.id, acReplyOk);
        bytes.insert(bytes.end(), 10, 0x01);
        if (!sendRaw(bytes))
            return Next::fail;
        say("closing in the middle of a frame, as asked");
        return Next::closeNormally;
    case HostileMode::malformedReply:
        // A string whose announced length runs far past the payload's end.
        bytes = frameHead(frameHeaderLength + 5, request.id, acReplyOk);
        bytes.insert(bytes.end(), {0x06, 0xBF, 0xFF, 0xFF, 0xFF});
        return sendRaw(bytes) ? awaitClose("a malformed reply") : Next::fail;
    case HostileMode::deepReply: {
        // Arrays inside arrays, each one dense element long.
        std::vector<unsigned char> payload;
        for (int i = 0; i < deepNesting; ++i)
            payload.insert(payload.end(), {0x09, 0x03, 0x01});
        payload.push_back(0x01);
        bytes = frameHead(static_cast<uint32_t>(frameHeaderLength + payload.size()), request.id, acReplyOk);
        bytes.insert(bytes.end(), payload.begin(), payload.end());
        return sendRaw(bytes) ? awaitClose("a deeply nested reply") : Next::fail;
    }
    case HostileMode::flood:
        return flood();
    case HostileMode::disconnectMidRequest:
        say("closing in the middle of a request, as asked");
        return Next::closeNormally;
    case HostileMode::wrongPreamble:
    case HostileMode::deepClass:
    case HostileMode::manyClasses:
    case HostileMode::none:
        break;
    }
    return std::nullopt;
}

SimSession::Next SimSession::flood()
{
    // Frames that answer nothing the system asked, back to back, and then the end of the connection:
    // the system must take them all without starving, then see the agent go.
    std::vector<unsigned char> bytes;
    const std::vector<unsigned char> text = {0x06, 0x15, 'f', 'l', 'o', 'o', 'd', 'f', 'l', 'o', 'o', 'd'};
    for (int i = 0; i < floodFrames; ++i) {
        const std::vector<unsigned char> head =
            frameHead(static_cast<uint32_t>(frameHeaderLength + text.size()), 0, acReplyOk);
        bytes.insert(bytes.end(), head.begin(), head.end());
        bytes.insert(bytes.end(), text.begin(), text.end());
    }
    if (!sendRaw(bytes))
        return Next::fail;
    say("sent a flood of " + std::to_string(floodFrames) + " frames, closing, as asked");
    return Next::closeNormally;
}

SimSession::Next SimSession::awaitClose(const std::string& what)
{
    say("sent " + what + ", as asked; waiting for the system to close the connection");
    std::vector<unsigned char> bytes;
    std::string error;
    const auto deadline = SimSocket::Clock::now() + std::chrono::seconds(120);
    // Whatever the system still sends before it closes is read and dropped.
    while (socket.receive(bytes, deadline, error)) {
        if (bytes.empty()) {
            say("the system closed the connection");
            return Next::closeNormally;
        }
    }
    say("the system did not close the connection after " + what + ": " + error);
    return Next::fail;
}
