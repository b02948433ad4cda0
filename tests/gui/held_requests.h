#pragma once
// Holds the scripts' process requests back from the frame until the test hands them on: a script that
// starts a process waits in its statement meanwhile.
#include "vqs/vqsprocessrequest.h"

#include <wx/event.h>

#include <memory>

class HeldRequests : public wxEvtHandler {
public:
    HeldRequests()
    {
        Bind(Omrel::VQS::VQ_PROCESS_EXECUTE, [this](Omrel::VQS::VqProcessRequestEvent& event) {
            held.reset(static_cast<Omrel::VQS::VqProcessRequestEvent*>(event.Clone()));
        });
        Omrel::VQS::setProcessRequestHandler(this);
    }
    ~HeldRequests() override { Omrel::VQS::setProcessRequestHandler(previous); }
    wxEvtHandler* const previous = Omrel::VQS::getProcessRequestHandler();
    std::unique_ptr<Omrel::VQS::VqProcessRequestEvent> held;
};
