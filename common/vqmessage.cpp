/*
 * Holds the payload of a message as encoded bytes and converts it from and to script values and
 * whole frames. The value and class file paths encode into a temporary vector first and end in
 * initFromRaw(), which alone replaces the payload. No payload is a null pointer with size 0, and
 * decodeParam() reads that as a null value. frameOf() writes the layout that VqFrameReader takes
 * apart.
 */
#include "vqmessage.h"

#include "vqamfcodec.h"

#include <cstring>

using Omrel::VQS::VqsValue;

VqMessage::VqMessage(int32_t cmd) : cmd(cmd) {}

VqMessage::VqMessage(uint32_t id, int32_t cmd, const unsigned char* data, int32_t size)
{
    set(id, cmd, data, size);
}

VqMessage::VqMessage(uint32_t id, int32_t cmd, const VqsValue& param) : id(id), cmd(cmd)
{
    initFromValue(param);
}

VqMessage::VqMessage(int32_t cmd, const VqsValue& param) : VqMessage(0, cmd, param) {}

void VqMessage::set(uint32_t newId, int32_t newCmd, const unsigned char* bytes, int32_t byteCount)
{
    id = newId;
    cmd = newCmd;
    initFromRaw(bytes, byteCount);
}

void VqMessage::initFromRaw(const unsigned char* bytes, int32_t byteCount)
{
    // The bytes are not touched in this case, so the pointer may be null.
    if (byteCount <= 0) {
        data.reset();
        size = 0;
        return;
    }
    // The copy is complete before the old payload is released. A failed allocation thus leaves the
    // message's payload as it was, and the source may lie inside the present payload.
    auto copy = std::make_unique<unsigned char[]>(static_cast<size_t>(byteCount));
    std::memcpy(copy.get(), bytes, static_cast<size_t>(byteCount));
    data = std::move(copy);
    size = byteCount;
}

void VqMessage::initFromValue(const VqsValue& param)
{
    initFromEncoding([&](AmfCodec& codec, Omrel::Containers::Vector<unsigned char>& bytes) {
        codec.encode(param, bytes, maxPayloadSize);
    });
}

void VqMessage::initFromClassFiles(const Omrel::VQS::VqsEnvClassFiles& files)
{
    initFromEncoding([&](AmfCodec& codec, Omrel::Containers::Vector<unsigned char>& bytes) {
        codec.encodeClassFiles(files, bytes, maxPayloadSize);
    });
}

void VqMessage::initFromEncoding(const std::function<void(AmfCodec&, Omrel::Containers::Vector<unsigned char>&)>& encode)
{
    // A fresh codec: no string reference reaches from one message into another.
    AmfCodec codec;
    Omrel::Containers::Vector<unsigned char> bytes;
    encode(codec, bytes);
    // The limit handed to the encoder, 67108856 bytes, fits a signed 32-bit size.
    initFromRaw(bytes.data(), static_cast<int32_t>(bytes.size()));
}

bool VqMessage::decodeParam(VqsValue& value) const
{
    if (!data || size <= 0) {
        value = VqsValue();
        return true;
    }
    AmfCodec codec;
    return codec.decode(data.get(), static_cast<size_t>(size), value);
}

// Shifts by 24, 16, 8 and 0, so the result does not depend on the machine's byte order: 13 is
// written as 00 00 00 0d.
void putWord(unsigned char* to, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        to[i] = static_cast<unsigned char>(value >> (24 - 8 * i));
}

uint32_t getWord(const unsigned char* from)
{
    // The casts come before the shifts, since a byte of 0x80 or more would otherwise be moved into
    // the sign bit of an int.
    return static_cast<uint32_t>(from[0]) << 24 | static_cast<uint32_t>(from[1]) << 16 |
           static_cast<uint32_t>(from[2]) << 8 | from[3];
}

std::vector<unsigned char> frameOf(const VqMessage& message)
{
    const size_t payload = message.data ? static_cast<size_t>(message.size) : 0;
    // The 12 bytes are the length field and the 8 it counts itself: a payload of 5 makes a frame
    // of 17 bytes that announces 13.
    std::vector<unsigned char> frame(payload + 12);
    putWord(frame.data(), static_cast<uint32_t>(payload + frameHeaderLength));
    putWord(frame.data() + 4, message.id);
    putWord(frame.data() + 8, static_cast<uint32_t>(message.cmd));
    if (payload)
        std::memcpy(frame.data() + 12, message.data.get(), payload);
    return frame;
}
