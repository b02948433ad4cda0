#pragma once
// The agent's side of a connection, read without a socket: fed any split of the byte stream, it
// says what the stream holds.
//
// The stream opens with one preamble byte:
//   '#' (0x23)  frames follow (layout and limits in vqmessage.h)
//   '<' (0x3C)  a Flash socket-policy request follows and nothing else: the text
//               "policy-file-request/>" within the next policyRequestWindow bytes (read as text that
//               ends at its first zero byte), answered with policyAnswer and then closed; the window
//               full without the text closes the connection unanswered
//   any other   not accepted: closed
// The system sends no preamble of its own.
//
// A reader never takes a byte beyond the end of the step it is in (the preamble, the policy
// window, a length field, a frame body), so a caller that reads exactly wanted() bytes at a time
// leaves the rest of the stream unread. A frame's body is buffered as its bytes arrive, never
// allocated from its announced length.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

constexpr unsigned char framesPreamble = '#';
constexpr unsigned char policyPreamble = '<';
constexpr size_t policyRequestWindow = 42;

// 122 bytes: four lines joined by CR LF, none after the last, no terminating zero. It names the
// standard agent port whatever port the server listens on.
extern const std::string_view policyAnswer;

class VqFrameReader {
public:
    enum State { rsPreamble = 0, rsPolicy = 1, rsLength = 2, rsBody = 3, rsDone = 4 };
    enum Outcome {
        roNeedMore,        // everything given was taken; nothing complete yet
        roFrame,           // a frame is complete: frameId(), frameCmd(), payload()
        roPolicyRequest,   // answer with policyAnswer, then close
        roWrongPreamble,   // close
        roNoPolicyRequest, // the window is full without the request text: close
        roBadLength,       // close; badLength() tells the length announced
    };

    // Takes bytes up to the end of the next outcome and answers how many it took. After an outcome
    // other than roNeedMore and roFrame the reader takes nothing more.
    size_t feed(const unsigned char* bytes, size_t count);
    // How many bytes the current step still needs; 0 once the stream is done.
    size_t wanted() const;

    Outcome outcome() const { return lastOutcome; }
    State state() const { return readState; }
    // The frame of a roFrame outcome, valid until the next feed.
    uint32_t frameId() const;
    int32_t frameCmd() const;
    const unsigned char* payload() const;
    int32_t payloadSize() const;
    uint32_t badLength() const { return announced; }

private:
    size_t takeLength(const unsigned char* bytes, size_t count);
    size_t takeBody(const unsigned char* bytes, size_t count);
    size_t takePolicy(const unsigned char* bytes, size_t count);

    State readState = rsPreamble;
    Outcome lastOutcome = roNeedMore;
    unsigned char lengthField[4] = {};
    size_t lengthCount = 0;
    uint32_t announced = 0;
    // The policy window, or the id, command and payload of the frame being read; it only grows.
    std::vector<unsigned char> buffer;
};
