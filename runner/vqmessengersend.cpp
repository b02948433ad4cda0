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
    if (flushPosted)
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
        // The toolkit's Write re-arms the socket's output watch every time, and an output event
        // follows each frame: a frame the socket takes whole goes past it. Only what is left over
        // takes the toolkit's path, which asks for the output event that continues it.
        if (txWritten == 0) {
            const ssize_t sent = ::send(socket->GetSocket(), frame.data(), frame.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent == static_cast<ssize_t>(frame.size())) {
                txBacklog -= frame.size();
                txQueue.pop_front();
                continue;
            }
            if (sent > 0) {
                txWritten = static_cast<size_t>(sent);
                txBacklog -= txWritten;
            }
        }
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
