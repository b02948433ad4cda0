#pragma once
// One agent connection on the toolkit's TCP socket: frames read as socket events arrive on the main
// thread, written without blocking, requests matched to their replies by id (a callback, or a
// thread that waits in sendSync), every other message handed to the default handler, and the
// Flash socket-policy request answered. Bytes and limits on the wire: vqmessage.h, vqframereader.h.
//
// Threads. Every socket call happens on the main thread: the toolkit's socket re-arms the event
// loop's watch of the socket on the thread that writes, which is safe on the main thread only. A
// frame sent from another thread is queued and written by the main thread, woken for it. Handlers,
// callbacks and the state callback run with the messenger's lock held; sendSync waits without it.
// The messenger is shared (a waiting script thread holds it) and always deleted on the main thread.

#include "vqframereader.h"
#include "vqmessage.h"

#include <wx/event.h>
#include <wx/socket.h>
#include <wx/timer.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class VqMessenger : public wxEvtHandler {
public:
    enum State { stDisconnected = 0, stConnected = 1 };
    // The results of sendSync.
    enum SyncResult { ssAnswered = 0, ssFailed = 1, ssTimedOut = 2, ssCancelled = 3 };
    // Receives a message on the main thread; the message lives for the call only.
    using Handler = std::function<void(VqMessenger*, const VqMessage*)>;
    using StateCallback = std::function<void(VqMessenger*, State)>;

    static constexpr int socketEventId = 101;
    static constexpr int followUpTimerId = 102;
    // Frames dispatched, and reads made (one, of up to receiveChunk bytes), in one step: a flooding
    // peer cannot hold the main loop. Bytes read and not yet dispatched follow in a step of their own
    // on a later pass of the loop, whatever else arrives.
    static constexpr int maxFramesPerEvent = 16;
    static constexpr size_t receiveChunk = 64 * 1024;
    // Unsent bytes, two of the largest frames, past which a peer that stopped reading is closed.
    static constexpr size_t maxSendBacklog = 2 * (size_t{maxFrameLength} + 4);

    static std::shared_ptr<VqMessenger> create(Handler defaultHandler);
    ~VqMessenger() override;
    VqMessenger(const VqMessenger&) = delete;
    VqMessenger& operator=(const VqMessenger&) = delete;

    // Main thread, before the messenger is shared: takes the accepted socket and brings it up. A null
    // socket brings up a connection without a peer, whose frames wait in the queue, within its limit.
    void setSocket(wxSocketBase* accepted);

    // Any thread. A request gets the next odd id; its answer goes to the callback, once, or else to
    // the default handler.
    void send(VqMessage* msg, Handler callback = nullptr);
    // Any thread. Writes the message with its own id; an answer to it goes to the callback, if any.
    void reply(const VqMessage* msg, Handler callback = nullptr);
    // Not the main thread (the answer is read there). Sends the request and waits at most timeoutMs
    // for its answer, which fills `reply` on ssAnswered. ssCancelled at once when synchronous sending
    // is off or the connection is closed, and when either happens during the wait.
    [[nodiscard]] SyncResult sendSync(VqMessage* msg, VqMessage* reply, int timeoutMs);
    void disableSendSync();
    void enableSendSync();
    // Any thread: closes the connection and releases every waiting sendSync as cancelled.
    void disconnect();

    void OnSocketEvent(wxSocketEvent& event);
    void OnFollowUp(wxTimerEvent& event);

    State getState() const { return state; }

    // Set by the owner before setSocket.
    StateCallback onStateChange;
    std::wstring appId;

private:
    // One sendSync's wait, shared with its entry so that a waiter woken early leaves the condition
    // alive for the notice that woke it.
    struct SyncWaiter {
        // Sets the flag, answered or cancelled; it is final once the entry is gone under the lock.
        void settle(bool& flag)
        {
            std::lock_guard guard(mutex);
            flag = true;
        }

        std::mutex mutex;
        std::condition_variable condition;
        VqMessage* reply = nullptr;
        bool answered = false;
        bool cancelled = false;
    };
    // A request waiting for its answer: a callback or a waiter.
    struct WaitReply {
        Handler callback;
        std::shared_ptr<SyncWaiter> waiter;
    };

    explicit VqMessenger(Handler defaultHandler);

    // A receive step under the lock; the threads whose requests it answered are woken after it,
    // so that their next request does not wait for the lock, and the handlers of the other frames
    // run after it, so that a handler that sends to another agent never holds this lock meanwhile.
    void receiveAndWake();

    // Under the lock.
    void writeFrame(const VqMessage& msg);
    void flush();
    void sendStep();
    void receiveStep();
    void dispatchFrame();
    void answerPolicyRequest();
    void closeConnection();
    void destroySocket();
    void cancelWaiters();
    void clearSendQueue();

    mutable std::recursive_mutex lock;
    std::atomic<State> state{stDisconnected};
    // Down for good: a messenger serves one socket.
    bool closed = false;
    wxSocketBase* socket = nullptr;
    uint32_t nextId = 1;
    bool syncEnabled = true;
    VqFrameReader reader;
    // Bytes read from the socket; those from rxPos on are not fed to the reader yet.
    std::vector<unsigned char> rxChunk;
    size_t rxPos = 0;
    size_t rxEnd = 0;
    wxTimer followUp;
    Handler defaultHandler;
    // Whole frames, oldest first; the front one is being written.
    std::deque<std::vector<unsigned char>> txQueue;
    size_t txWritten = 0;
    size_t txBacklog = 0;
    bool flushPosted = false;
    std::unordered_map<uint32_t, WaitReply> waitReplies;
    std::vector<std::shared_ptr<SyncWaiter>> answered;
    std::vector<std::pair<Handler, std::unique_ptr<VqMessage>>> received;
};
