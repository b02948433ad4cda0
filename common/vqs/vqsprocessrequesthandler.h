#pragma once
// The main thread's answers to process requests (vqsprocessrequest.h). Both front ends bind
// VQ_PROCESS_EXECUTE and VQ_ATTACH_PROCESS, for any id, to handlers that call these.


namespace Omrel::VQS {

class VqProcessRequestEvent;

// Take the request record out of the event (none: nothing to do); a canceled record is deleted,
// any other is answered under its mutex and its requester woken.
void onProcessExecute(VqProcessRequestEvent& event);
void onAttachProcess(VqProcessRequestEvent& event);

} // namespace Omrel::VQS
