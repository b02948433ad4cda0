#pragma once
// The main thread's answers to process requests (vqsprocessrequest.h): a front end serves them
// through serveProcessRequests.

class wxEvtHandler;

namespace Omrel::VQS {

class VqProcessRequestEvent;

// Take the request record out of the event (none: nothing to do); a canceled record is deleted,
// any other is answered under its mutex and its requester woken.
void onProcessExecute(VqProcessRequestEvent& event);
void onAttachProcess(VqProcessRequestEvent& event);

// Binds both request events, for any id, to the two answers above and registers the handler for
// the requests; the handler clears the registration (setProcessRequestHandler(nullptr)) before it goes.
void serveProcessRequests(wxEvtHandler& handler);

} // namespace Omrel::VQS
