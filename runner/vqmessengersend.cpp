// The messenger's writing side: ids, the queue of frames, and writes on the main thread without blocking.
#include "runner/vqmessenger.h"

#include "omrellib/_debug.h"

#include <wx/thread.h>

#include <sys/socket.h>

DBG_UNIT_REGISTER()

void VqMessenger::send(VqMessage* msg, Handler callback)
{
    std::lock_guard guard(lock);
    msg->id = nextId;
    nextId += 2;
    if (callback)
        waitReplies[msg->id] = WaitReply{std::move(callback), nullptr};
    writeFrame(*msg);
}

void VqMessenger::reply(const VqMessage* msg, Handler callback)
{
    std::lock_guard guard(lock);
    if (callback)
        waitReplies[msg->id] = WaitReply{std::move(callback), nullptr};
    writeFrame(*msg);
}

void VqMessenger::writeFrame(const VqMessage& msg)
{
    DBG_TRACE(L"Send message Cmd:%X Id:%d sz:%d", msg.cmd, static_cast<int>(msg.id), msg.size);
    if (closed)
        return;
    std::vector<unsigned char> frame = frameOf(msg);
    if (txBacklog + frame.size() > maxSendBacklog) {
        DBG_TRACE(L"VqMessenger - %d bytes wait to be sent: the peer reads nothing, closing",
                  static_cast<int>(txBacklog));
        disconnect();
        return;
    }
    txBacklog += frame.size();
    txQueue.push_back(std::move(frame));
    flush();
}

void VqMessenger::flush()
{
    if (wxThread::IsMain()) {
        sendStep();
        return;
    }
    // With nothing ahead of it, the frame needs no main thread unless the socket does not take it whole.
    if (txQueue.size() == 1 && socket && state == stConnected && sendPlain())
        return;
    if (flushPosted || txQueue.empty())
        return;
    flushPosted = true;
    CallAfter([this] {
        std::lock_guard guard(lock);
        flushPosted = false;
        sendStep();
    });
}

void VqMessenger::sendStep()
{
    while (socket && state == stConnected && !txQueue.empty()) {
        const std::vector<unsigned char>& frame = txQueue.front();
        // Only what the socket does not take at once takes the toolkit's path, which asks for the
        // output event that continues it.
        if (txWritten == 0 && sendPlain())
            continue;
        socket->Write(frame.data() + txWritten, static_cast<wxUint32>(frame.size() - txWritten));
        const wxSocketError error = socket->LastError();
        if (error != wxSOCKET_NOERROR && error != wxSOCKET_WOULDBLOCK) {
            DBG_TRACE(L"VqMessenger - Error on socket Write: %d, Discarding send buffer", static_cast<int>(error));
            DBG_TRACE(L"sending delete VqBuffer: %p", static_cast<const void*>(frame.data()));
            txBacklog -= frame.size() - txWritten;
            txWritten = 0;
            txQueue.pop_front();
            return;
        }
        const size_t written = socket->LastWriteCount();
        txWritten += written;
        txBacklog -= written;
        // The rest on the next output event.
        if (txWritten < frame.size())
            return;
        txWritten = 0;
        txQueue.pop_front();
    }
}

bool VqMessenger::sendPlain()
{
    // Past the toolkit's socket object, whose Write re-arms its event watch on the calling thread
    // and asks for an output event after every frame. An error is left to the toolkit's Write.
    const std::vector<unsigned char>& frame = txQueue.front();
    const ssize_t sent = ::send(socket->GetSocket(), frame.data(), frame.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent <= 0)
        return false;
    txWritten = static_cast<size_t>(sent);
    txBacklog -= txWritten;
    if (txWritten < frame.size())
        return false;
    txWritten = 0;
    txQueue.pop_front();
    return true;
}

void VqMessenger::clearSendQueue()
{
    DBG_TRACE(L"VqMessenger - clear() start");
    for (const std::vector<unsigned char>& frame : txQueue)
        DBG_TRACE(L"clear delete VqBuffer: %p", static_cast<const void*>(frame.data()));
    txQueue.clear();
    txWritten = 0;
    txBacklog = 0;
    DBG_TRACE(L"VqMessenger - clear() done");
}
