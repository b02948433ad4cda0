#pragma once
// Process start and attach requests made off the main thread. Processes are started only on the
// main thread: the requester posts a command event carrying a request record to the front end's
// registered event handler (the IDE's main frame, or the batch console) and waits for the answer
// in 50 ms slices, testing between slices whether its script was stopped.
//
// Ownership of a record: the requester deletes it after an answer; once the requester has marked
// it canceled (stopped while waiting), the handler deletes it when the event arrives.

#include "vqs/vqsprocesstreeend.h"

#include <wx/event.h>
#include <wx/string.h>
#include <wx/thread.h>

#include <optional>
#include <string>
#include <vector>

class wxProcess;

namespace Omrel::VQS {

class VqsParserBase;

// The event that carries a request record as its client data. The toolkit's command event
// belongs to its GUI library; this one works in the batch console's event loop as well.
class VqProcessRequestEvent : public wxEvent {
public:
    VqProcessRequestEvent(wxEventType type, int id, void* clientData) : wxEvent(id, type), clientData(clientData) {}
    wxEvent* Clone() const override { return new VqProcessRequestEvent(*this); }

    void* GetClientData() const { return clientData; }
    void SetClientData(void* data) { clientData = data; }

private:
    void* clientData;
};

wxDECLARE_EVENT(VQ_PROCESS_EXECUTE, VqProcessRequestEvent);
wxDECLARE_EVENT(VQ_ATTACH_PROCESS, VqProcessRequestEvent);

struct VqProcessExecuteData {
    VqProcessExecuteData(const std::vector<std::wstring>& args, wxProcess* process) : process(process), args(args) {}

    wxProcess* process;
    std::vector<std::wstring> args; // the program first
    wxMutex mutex;
    wxCondition condition{mutex};
    TreeRoot started;      // its leader 0 when nothing was started
    bool canceled = false; // the requester stopped waiting
    bool done = false;     // the handler answered
};

struct VqAttachProcessData {
    VqAttachProcessData(long pid, wxProcess* process) : pid(pid), process(process) {}

    long pid;
    wxProcess* process;
    wxMutex mutex;
    wxCondition condition{mutex};
    bool result = false;
    bool canceled = false;
    bool done = false;
};

// The front end's handler of the two request events, or none; the front end sets it once its
// handler can take events and clears it before the handler goes.
void setProcessRequestHandler(wxEvtHandler* handler);
wxEvtHandler* getProcessRequestHandler();

// Sends a request and waits for its answer: the started tree (leader 0: nothing started) or the
// attach result; nothing when no handler is registered. When the parser's script is stopped meanwhile,
// its terminate exception passes through and the request is left to the handler as canceled.
std::optional<TreeRoot> requestProcessExecute(VqsParserBase* parser, const std::vector<std::wstring>& args,
                                          wxProcess* process);
std::optional<bool> requestAttachProcess(VqsParserBase* parser, long pid, wxProcess* process);

} // namespace Omrel::VQS
