/*
 * Answers the queued start and attach requests on the thread that runs the handler's event loop.
 * Each answer takes the record from its event, locks it, and either deletes it as canceled or does
 * the work, sets `done` and signals the requester.
 */
#include "vqs/vqsprocessrequesthandler.h"

#include "omrellib/_debug.h"
#include "vqs/vqprocessstatus.h"
#include "vqs/vqsprocesslaunch.h"
#include "vqs/vqsprocessrequest.h"

DBG_UNIT_REGISTER()

namespace Omrel::VQS {

namespace {

template <class Record>
Record* takeRecord(VqProcessRequestEvent& event)
{
    auto* record = static_cast<Record*>(event.GetClientData());
    // An event handled a second time then finds null instead of a record that may be deleted.
    event.SetClientData(nullptr);
    return record;
}

} // namespace

void serveProcessRequests(wxEvtHandler& handler)
{
    handler.Bind(VQ_PROCESS_EXECUTE, &onProcessExecute);
    handler.Bind(VQ_ATTACH_PROCESS, &onAttachProcess);
    // Registered last, so that no request is posted before both events are bound.
    setProcessRequestHandler(&handler);
}

void onProcessExecute(VqProcessRequestEvent& event)
{
    auto* record = takeRecord<VqProcessExecuteData>(event);
    if (!record)
        return;
    DBG_TRACE(L"OnProcessExecute - event handler start");
    record->mutex.Lock();
    if (record->canceled) {
        DBG_TRACE(L"OnProcessExecute - canceled, command=%s", joinedArgs(record->args).c_str());
        // The mutex is part of the record, so it is released before the delete.
        record->mutex.Unlock();
        delete record;
        return;
    }
    DBG_TRACE(L"wxExecute(cmd=%s,process=%p)", joinedArgs(record->args).c_str(), static_cast<void*>(record->process));
    // The mutex stays held during the launch: a requester whose 50 ms slice ends meanwhile cannot
    // return from its wait until `done` is set, so a started process is not abandoned.
    record->started = launchProcess(record->args, record->process);
    record->done = true;
    record->condition.Signal();
    record->mutex.Unlock();
}

void onAttachProcess(VqProcessRequestEvent& event)
{
    auto* record = takeRecord<VqAttachProcessData>(event);
    if (!record)
        return;
    DBG_TRACE(L"OnAttachProcess - event handler start");
    record->mutex.Lock();
    if (record->canceled) {
        DBG_TRACE(L"OnAttachProcess - canceled, pid=%d, deleting data", static_cast<int>(record->pid));
        record->mutex.Unlock();
        delete record;
        return;
    }
    record->result = wxAttachProcess(record->pid, record->process);
    DBG_TRACE(L"OnAttachProcess - done pid=%d,res = %d", static_cast<int>(record->pid), record->result ? 1 : 0);
    record->done = true;
    record->condition.Signal();
    // The requester may delete the record from here on.
    record->mutex.Unlock();
}

} // namespace Omrel::VQS
