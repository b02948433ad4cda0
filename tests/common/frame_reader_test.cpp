// The agent's byte stream read without a socket: any split of it reads alike, lengths are checked
// before a body is buffered, and the preamble and policy window decide what the stream is.

#include "amf/amf_support.h"
#include "vqframereader.h"
#include "vqmessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using amftest::Bytes;
using amftest::bytes;
using amftest::hex;

// Turns the reader's current outcome into text, so that whole sequences can be compared as lists
// of strings. Id, command and payload are read only after roFrame and the bad length only after
// roBadLength.
std::string describe(const VqFrameReader& reader)
{
    switch (reader.outcome()) {
    case VqFrameReader::roNeedMore: return "need more";
    case VqFrameReader::roFrame:
        return "frame " + std::to_string(reader.frameId()) + " " + std::to_string(reader.frameCmd()) + " [" +
               hex(Bytes(reader.payload(), reader.payload() + reader.payloadSize())) + "]";
    case VqFrameReader::roPolicyRequest: return "policy request";
    case VqFrameReader::roWrongPreamble: return "wrong preamble";
    case VqFrameReader::roNoPolicyRequest: return "no policy request";
    case VqFrameReader::roBadLength: return "bad length " + std::to_string(reader.badLength());
    }
    return "?";
}

// Feeds the stream in pieces that end at the given offsets and lists the outcomes.
std::vector<std::string> read(const Bytes& stream, const std::vector<size_t>& cuts)
{
    VqFrameReader reader;
    std::vector<std::string> outcomes;
    size_t from = 0;
    std::vector<size_t> ends = cuts;
    // The end of the stream is the last cut, so with no cuts the whole stream is offered in one
    // piece.
    ends.push_back(stream.size());
    for (const size_t to : ends) {
        // A piece may hold several frames, and feed() stops behind each one it completes, so the
        // rest is offered again from there.
        while (from < to) {
            const size_t taken = reader.feed(stream.data() + from, to - from);
            // Nothing taken means that the stream has ended. Without this return the loop would
            // spin, since from would no longer advance.
            if (taken == 0)
                return outcomes;
            from += taken;
            // The outcome has to be noted before the next feed(), which moves the reader on.
            if (reader.outcome() != VqFrameReader::roNeedMore)
                outcomes.push_back(describe(reader));
        }
    }
    return outcomes;
}

// The payload is given as hex text. A frame is a 4-byte length, a 4-byte id, a 4-byte command and
// the payload, and the length counts what follows it: "04 05" gives length 8 + 2 = 10 and 14 bytes
// in all.
Bytes frame(uint32_t id, int32_t cmd, const std::string& payload)
{
    const Bytes p = bytes(payload);
    return frameOf(VqMessage(id, cmd, p.data(), static_cast<int32_t>(p.size())));
}

// The preamble stands once at the start of the stream, not before each frame.
Bytes stream(const std::vector<Bytes>& frames)
{
    Bytes out{framesPreamble};
    for (const Bytes& f : frames)
        out.insert(out.end(), f.begin(), f.end());
    return out;
}

// Takes the characters as they are, zero bytes included, where bytes() parses hex.
Bytes text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// The middle frame has no payload, so it must be reported as soon as its command is complete,
// without waiting for a further byte.
const Bytes threeFrames = stream({frame(1, 260, "04 05"), frame(3, 261, ""), frame(5, 768, "06 03 78")});
const std::vector<std::string> threeFramesRead = {"frame 1 260 [04 05]", "frame 3 261 []", "frame 5 768 [06 03 78]"};

TEST(VqFrameReader, FramesReadAlikeWhereverTheStreamIsSplit)
{
    EXPECT_EQ(read(threeFrames, {}), threeFramesRead);
    // Cutting at each inner offset covers splits within the length, id, command and payload as
    // well as between frames.
    for (size_t cut = 1; cut < threeFrames.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        EXPECT_EQ(read(threeFrames, {cut}), threeFramesRead);
    }
    // Single bytes are the hardest split: the reader has to keep its partial state across each
    // call.
    std::vector<size_t> everyByte;
    for (size_t cut = 1; cut < threeFrames.size(); ++cut)
        everyByte.push_back(cut);
    EXPECT_EQ(read(threeFrames, everyByte), threeFramesRead);
}

TEST(VqFrameReader, ATakeEndsWithTheFrameItCompletes)
{
    VqFrameReader reader;
    const size_t first = reader.feed(threeFrames.data(), threeFrames.size());
    // One preamble byte, then 4 for the length, 8 for id and command and 2 of payload.
    EXPECT_EQ(first, 1 + 14u);
    EXPECT_EQ(describe(reader), threeFramesRead[0]);
    const size_t second = reader.feed(threeFrames.data() + first, threeFrames.size() - first);
    // 4 + 8 bytes: no payload, and no preamble before a later frame.
    EXPECT_EQ(second, 12u);
    EXPECT_EQ(describe(reader), threeFramesRead[1]);
}

TEST(VqFrameReader, WantedIsWhatTheStepStillNeeds)
{
    VqFrameReader reader;
    EXPECT_EQ(reader.wanted(), 1u);
    // The preamble and two of the four length bytes.
    ASSERT_EQ(reader.feed(threeFrames.data(), 3), 3u);
    EXPECT_EQ(reader.wanted(), 2u); // the rest of the length
    ASSERT_EQ(reader.feed(threeFrames.data() + 3, 2), 2u);
    EXPECT_EQ(reader.wanted(), 10u); // the body: id, command, two payload bytes
}

struct LengthCase {
    const char* bytes;
    const char* outcome;
};

// Accepted lengths run from 8, the id and command alone, to 04 00 00 00, which is 67108864. The
// cases 7 and 67108865 lie just outside, and FF FF FF FF must read as a large unsigned number, not
// as -1. The last case is the smallest valid frame.
TEST(VqFrameReader, LengthsOutsideTheLimitsCloseBeforeTheBody)
{
    const LengthCase cases[] = {
        {"00 00 00 07", "bad length 7"},
        {"00 00 00 00", "bad length 0"},
        {"04 00 00 01", "bad length 67108865"},
        {"FF FF FF FF", "bad length 4294967295"},
        {"00 00 00 08 00 00 00 01 00 00 03 00", "frame 1 768 []"},
    };
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(c.bytes);
        Bytes s{framesPreamble};
        const Bytes b = bytes(c.bytes);
        s.insert(s.end(), b.begin(), b.end());
        s.push_back(0x01); // a byte behind the length that a closed stream never takes
        const std::vector<std::string> expected = {c.outcome};
        // Behind the valid frame the extra byte only begins the next length, so there too a single
        // outcome is expected.
        EXPECT_EQ(read(s, {}), expected);
    }
}

TEST(VqFrameReader, TheLargestLengthIsAccepted)
{
    VqFrameReader reader;
    const Bytes s = stream({bytes("04 00 00 00")});
    // The preamble and the length are taken, and the reader then asks for the whole body instead
    // of closing.
    EXPECT_EQ(reader.feed(s.data(), s.size()), s.size());
    EXPECT_EQ(reader.outcome(), VqFrameReader::roNeedMore);
    EXPECT_EQ(reader.wanted(), maxFrameLength);
}

TEST(VqFrameReader, AnyOtherPreambleEndsTheStream)
{
    EXPECT_EQ(read(text("GET / HTTP/1.0"), {}), std::vector<std::string>{"wrong preamble"});
    VqFrameReader reader;
    const Bytes s = text("x#");
    // The first byte alone decides. The second is refused, and wanted() falls to 0, which tells
    // the caller to stop reading.
    EXPECT_EQ(reader.feed(s.data(), s.size()), 1u);
    EXPECT_EQ(reader.feed(s.data() + 1, 1), 0u);
    EXPECT_EQ(reader.wanted(), 0u);
}

TEST(VqFrameReader, APolicyRequestIsRecognisedWhereverItIsSplit)
{
    // The zero byte is appended apart from the literal, since a string built from a literal ends
    // at its first zero.
    const Bytes request = text(std::string("<policy-file-request/>") + '\0');
    for (size_t cut = 1; cut < request.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        EXPECT_EQ(read(request, {cut}), std::vector<std::string>{"policy request"});
    }
}

TEST(VqFrameReader, ThePolicyWindowIsFortyTwoBytes)
{
    // The request text as the window's last bytes is still seen.
    const std::string textAtTheEnd = "<" + std::string(21, ' ') + "policy-file-request/>";
    // The window starts behind the "<": 21 spaces and the 21 characters of the text fill its 42
    // bytes exactly.
    EXPECT_EQ(read(text(textAtTheEnd), {}), std::vector<std::string>{"policy request"});
    // One byte later it is not, and the stream ends after the window's 42 bytes.
    VqFrameReader reader;
    const Bytes late = text("<" + std::string(22, ' ') + "policy-file-request/>");
    // The "<" and the 42 bytes of the window. The stream has 44 bytes, so the closing ">" is left
    // untaken.
    EXPECT_EQ(reader.feed(late.data(), late.size()), 43u);
    EXPECT_EQ(describe(reader), "no policy request");
}

TEST(VqFrameReader, ThePolicyWindowIsTextEndingAtItsFirstZeroByte)
{
    std::string hidden = "<x";
    hidden += '\0';
    hidden += "policy-file-request/>";
    // The padding fills the window: 1 + 1 + 21 + 20 = 43 bytes follow the "<". With fewer than 42
    // the reader would still be waiting and give no verdict.
    hidden.append(20, ' ');
    EXPECT_EQ(read(text(hidden), {}), std::vector<std::string>{"no policy request"});
}

TEST(VqFrameReader, ThePolicyAnswerIs122BytesForTheStandardPort)
{
    EXPECT_EQ(policyAnswer.size(), 122u);
    EXPECT_EQ(policyAnswer, "<?xml version=\"1.0\"?>\r\n<cross-domain-policy>\r\n"
                            "    <allow-access-from domain=\"*\" to-ports=\"2178\" />\r\n</cross-domain-policy>");
}

} // namespace
