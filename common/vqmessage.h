#pragma once
// One agent message and its frame on the TCP connection.
//
// Frame, both directions, all integers big-endian, frames back to back with no padding or checksum:
//
//   offset  size        field
//   0       4           length: unsigned, 8 + payload size (the bytes that follow this field)
//   4       4           id: the message id (requests odd, from 1 up by 2; a reply carries its request's)
//   8       4           command: signed command or reply code (vqagentcmd.h)
//   12      length - 8  payload: one AMF3 value (vqamfcodec.h); may be empty
//
// Limits a reader may rely on: the length is at least frameHeaderLength and at most maxFrameLength;
// a peer that announces anything else is closed before a byte of the body is buffered. The encoder
// refuses a payload that would not fit, so no frame the system writes breaks the limit either.

#include "vqs/vqsenvclassfile.h"
#include "vqs/vqsvalue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The id and command that follow the length field.
constexpr uint32_t frameHeaderLength = 8;
// Far above any real message (the largest are class descriptions and big property reads).
constexpr uint32_t maxFrameLength = 64u * 1024u * 1024u;
constexpr uint32_t maxPayloadSize = maxFrameLength - frameHeaderLength;

class AmfCodec;

class VqMessage {
public:
    explicit VqMessage(int32_t cmd);
    VqMessage(uint32_t id, int32_t cmd, const unsigned char* data, int32_t size);
    // The payload is the value encoded as AMF3; an AmfEncodeError leaves nothing behind.
    VqMessage(uint32_t id, int32_t cmd, const Omrel::VQS::VqsValue& param);
    VqMessage(int32_t cmd, const Omrel::VQS::VqsValue& param);
    // Messages travel by pointer only.
    VqMessage(const VqMessage&) = delete;
    VqMessage& operator=(const VqMessage&) = delete;

    void set(uint32_t newId, int32_t newCmd, const unsigned char* bytes, int32_t byteCount);
    void initFromRaw(const unsigned char* bytes, int32_t byteCount);
    // Throws AmfEncodeError, leaving the old payload, for a value that cannot be sent.
    void initFromValue(const Omrel::VQS::VqsValue& param);
    // The payload is the list of class files the applications receive (AmfCodec::encodeClassFiles).
    void initFromClassFiles(const Omrel::VQS::VqsEnvClassFiles& files);
    // The value the payload holds, null without a payload. A malformed payload sets null and answers
    // false; the decoder has traced where it went wrong.
    [[nodiscard]] bool decodeParam(Omrel::VQS::VqsValue& value) const;

    uint32_t id = 0;
    int32_t cmd = 0;
    std::unique_ptr<unsigned char[]> data;
    int32_t size = 0;

private:
    // The payload as a fresh codec encodes it.
    void initFromEncoding(const std::function<void(AmfCodec&, Omrel::Containers::Vector<unsigned char>&)>& encode);
};

// The message's whole frame: size + 12 bytes.
std::vector<unsigned char> frameOf(const VqMessage& message);

// Big-endian 32-bit words, as every integer of the frame is written.
void putWord(unsigned char* to, uint32_t value);
uint32_t getWord(const unsigned char* from);
