// A synchronous request: sent, then waited for on the calling thread until it is answered, cancelled
// or out of time.
#include "runner/vqmessenger.h"

#include <algorithm>
#include <chrono>
#include <memory>

VqMessenger::SyncResult VqMessenger::sendSync(VqMessage* msg, VqMessage* reply, int timeoutMs)
{
    const auto waiter = std::make_shared<SyncWaiter>();
    uint32_t id = 0;
    {
        // One hold for the check and the registration: a disableSendSync comes before or after both.
        std::lock_guard guard(lock);
        if (!syncEnabled || closed)
            return ssCancelled;
        if (!msg || !reply)
            return ssFailed;
        waiter->reply = reply;
        id = msg->id = nextId;
        nextId += 2;
        waitReplies[id] = WaitReply{nullptr, waiter};
        writeFrame(*msg);
    }
    std::unique_lock wait(waiter->mutex);
    const auto settled = [&waiter] { return waiter->answered || waiter->cancelled; };
    if (!waiter->condition.wait_for(wait, std::chrono::milliseconds(std::max(timeoutMs, 0)), settled)) {
        // Out of time, unless the answer is being taken right now: once the entry is gone under the
        // lock, the flags are final.
        wait.unlock();
        {
            std::lock_guard guard(lock);
            const auto entry = waitReplies.find(id);
            if (entry != waitReplies.end() && entry->second.waiter == waiter)
                waitReplies.erase(entry);
        }
        wait.lock();
    }
    if (waiter->answered)
        return ssAnswered;
    return waiter->cancelled ? ssCancelled : ssTimedOut;
}
