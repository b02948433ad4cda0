// The messenger's reading side: bytes fed to the frame reader a bounded number of frames at a time,
// frames matched to their requests, the policy request answered.
#include "runner/vqmessenger.h"

#include "omrellib/_debug.h"

DBG_UNIT_REGISTER()

void VqMessenger::receiveStep()
{
    bool read = false;
    int frames = 0;
    while (socket && state == stConnected && frames < maxFramesPerEvent) {
        if (rxPos == rxEnd) {
            // One read a step: what else is ready brings the next input event.
            if (read)
                return;
            read = true;
            socket->Read(rxChunk.data(), static_cast<wxUint32>(rxChunk.size()));
            if (socket->Error() && socket->LastError() != wxSOCKET_WOULDBLOCK) {
                DBG_TRACE(L"VqMessenger - Error on socket Read: %d", static_cast<int>(socket->LastError()));
                return;
            }
            rxPos = 0;
            rxEnd = socket->LastReadCount();
            if (rxEnd == 0)
                return;
        }
        rxPos += reader.feed(rxChunk.data() + rxPos, rxEnd - rxPos);
        switch (reader.outcome()) {
        case VqFrameReader::roNeedMore:
            break;
        case VqFrameReader::roFrame:
            ++frames;
            dispatchFrame();
            break;
        case VqFrameReader::roPolicyRequest:
            answerPolicyRequest();
            return;
        case VqFrameReader::roBadLength:
            DBG_TRACE(L"VqMessenger - Frame length %u out of bounds, closing", reader.badLength());
            disconnect();
            return;
        case VqFrameReader::roWrongPreamble:
        case VqFrameReader::roNoPolicyRequest:
            disconnect();
            return;
        }
    }
    // Frames held back by the bound are already read: no input event would bring them. Nor would one
    // bring what still waits in the socket after a step that met the bound without reading: the
    // toolkit holds the socket's input events back from one event until the next read.
    if (socket && state == stConnected && (rxPos < rxEnd || frames == maxFramesPerEvent))
        followUp.StartOnce(0);
}

void VqMessenger::dispatchFrame()
{
    const uint32_t id = reader.frameId();
    const int32_t cmd = reader.frameCmd();
    WaitReply entry{defaultHandler, nullptr};
    const auto waiting = waitReplies.find(id);
    if (waiting != waitReplies.end()) {
        entry = std::move(waiting->second);
        waitReplies.erase(waiting);
    }
    if (!entry.callback && !entry.waiter) {
        DBG_TRACE(L"Received message Cmd:%X Id:%d - discarded!", cmd, static_cast<int>(id));
        return;
    }
    DBG_TRACE(L"Received message Cmd:%X Id:%d", cmd, static_cast<int>(id));
    if (entry.waiter) {
        // The reply first, then the flag the waiter reads it by.
        entry.waiter->reply->set(id, cmd, reader.payload(), reader.payloadSize());
        entry.waiter->settle(entry.waiter->answered);
        answered.push_back(std::move(entry.waiter));
        return;
    }
    received.emplace_back(std::move(entry.callback),
                          std::make_unique<VqMessage>(id, cmd, reader.payload(), reader.payloadSize()));
}

void VqMessenger::answerPolicyRequest()
{
    // One write, never a wait: a fresh socket takes 122 bytes at once, and a peer that does not is
    // closed all the same.
    socket->Write(policyAnswer.data(), static_cast<wxUint32>(policyAnswer.size()));
    if (socket->LastWriteCount() < policyAnswer.size())
        DBG_TRACE(L"VqMessenger - Policy answer cut short after %d bytes", static_cast<int>(socket->LastWriteCount()));
    disconnect();
    DBG_TRACE(L"Reply to Policy-File-Request!");
}
