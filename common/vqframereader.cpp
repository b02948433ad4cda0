/*
 * Cuts a byte stream into a policy request or a run of frames with a small state machine that
 * keeps its place between calls. feed() runs the step of the current state until the input is used
 * up or an outcome is reached, and each step moves the state on itself. Frames loop between the
 * length and body states; every other outcome ends in rsDone. All steps share one buffer, so a
 * frame must be used before more bytes are fed.
 */
#include "vqframereader.h"

#include "vqmessage.h"

#include <algorithm>
#include <cstring>

const std::string_view policyAnswer = "<?xml version=\"1.0\"?>\r\n"
                                      "<cross-domain-policy>\r\n"
                                      "    <allow-access-from domain=\"*\" to-ports=\"2178\" />\r\n"
                                      "</cross-domain-policy>";

namespace {
constexpr std::string_view policyRequestText = "policy-file-request/>";
} // namespace

size_t VqFrameReader::feed(const unsigned char* bytes, size_t count)
{
    if (readState == rsDone)
        return 0;
    lastOutcome = roNeedMore;
    size_t taken = 0;
    // One call can pass through several steps but stops at the first outcome. With two whole
    // frames in the input it takes the first one and answers fewer bytes than count, and the
    // caller feeds the rest again.
    while (taken < count && lastOutcome == roNeedMore && readState != rsDone) {
        switch (readState) {
        case rsPreamble: {
            const unsigned char first = bytes[taken++];
            if (first == framesPreamble) {
                readState = rsLength;
            } else if (first == policyPreamble) {
                readState = rsPolicy;
                buffer.clear();
            } else {
                readState = rsDone;
                lastOutcome = roWrongPreamble;
            }
            break;
        }
        case rsPolicy:
            taken += takePolicy(bytes + taken, count - taken);
            break;
        case rsLength:
            taken += takeLength(bytes + taken, count - taken);
            break;
        case rsBody:
            taken += takeBody(bytes + taken, count - taken);
            break;
        case rsDone:
            break;
        }
    }
    return taken;
}

size_t VqFrameReader::wanted() const
{
    switch (readState) {
    case rsPreamble: return 1;
    case rsPolicy: return policyRequestWindow - buffer.size();
    // With two length bytes held this answers 2, so an exact reader stops before the body.
    case rsLength: return sizeof lengthField - lengthCount;
    case rsBody: return announced - buffer.size();
    case rsDone: return 0;
    }
    return 0;
}

size_t VqFrameReader::takePolicy(const unsigned char* bytes, size_t count)
{
    const size_t taken = std::min(count, policyRequestWindow - buffer.size());
    buffer.insert(buffer.end(), bytes, bytes + taken);
    // The bytes so far are text that ends at the first zero byte.
    const std::string_view text(reinterpret_cast<const char*>(buffer.data()), buffer.size());
    // The whole window is searched again after each addition, so a text split over two feeds is
    // still found. This test comes before the one for a full window, so a text ending on its last
    // byte still counts.
    if (text.substr(0, text.find('\0')).find(policyRequestText) != std::string_view::npos) {
        readState = rsDone;
        lastOutcome = roPolicyRequest;
    } else if (buffer.size() == policyRequestWindow) {
        readState = rsDone;
        lastOutcome = roNoPolicyRequest;
    }
    return taken;
}

size_t VqFrameReader::takeLength(const unsigned char* bytes, size_t count)
{
    const size_t taken = std::min(count, sizeof lengthField - lengthCount);
    std::memcpy(lengthField + lengthCount, bytes, taken);
    lengthCount += taken;
    if (lengthCount < sizeof lengthField)
        return taken;
    // Cleared for the next frame, whose length field starts from its first byte again.
    lengthCount = 0;
    announced = getWord(lengthField);
    // The lower limit keeps payloadSize() from wrapping below zero: a length of 8 is a frame with
    // no payload, 7 is refused.
    if (announced < frameHeaderLength || announced > maxFrameLength) {
        readState = rsDone;
        lastOutcome = roBadLength;
        return taken;
    }
    readState = rsBody;
    buffer.clear();
    return taken;
}

size_t VqFrameReader::takeBody(const unsigned char* bytes, size_t count)
{
    const size_t taken = std::min(count, announced - buffer.size());
    buffer.insert(buffer.end(), bytes, bytes + taken);
    if (buffer.size() == announced) {
        // The buffer and the announced length stay as they are, because the frame accessors read
        // them after this outcome.
        readState = rsLength;
        lastOutcome = roFrame;
    }
    return taken;
}

uint32_t VqFrameReader::frameId() const
{
    return getWord(buffer.data());
}

int32_t VqFrameReader::frameCmd() const
{
    // The id fills the first four buffered bytes, and the length field is not in the buffer.
    return static_cast<int32_t>(getWord(buffer.data() + 4));
}

const unsigned char* VqFrameReader::payload() const
{
    return buffer.data() + frameHeaderLength;
}

int32_t VqFrameReader::payloadSize() const
{
    return static_cast<int32_t>(announced - frameHeaderLength);
}
