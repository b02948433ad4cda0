// The frame's share of user messages: the runner's callback, the queue drained on the main thread
// into the list that the Messages page draws, and saving the list as an XML report.
#include "ide/vqmainview.h"

#include "ide/vqmessageview.h"
#include "omrellib/_debug.h"
#include "vqexeclog.h"
#include "vqsyserr.h"

#include <wx/filedlg.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include <chrono>
#include <thread>

DBG_UNIT_REGISTER()

void VqMainView::onUserMessage(const VqUserMessage* message)
{
    if (!message)
        return;
    int backlog = 0;
    {
        std::lock_guard<std::mutex> lock(mainViewLock);
        if (!mainView)
            return;
        DBG_TRACE(L"UM: %s", message->text.utf8_str().data());
        // One pending event per batch: its handler drains the whole queue.
        if (!mainView->userMessageQueue.push(message->copy())) {
            wxCommandEvent event(VQ_MESSAGE_VIEW_EVT, mainView->GetId());
            event.SetInt(0);
            event.SetEventObject(mainView);
            mainView->GetEventHandler()->AddPendingEvent(event);
        }
        backlog = mainView->userMessageQueue.count;
        if (message->type == umtEndProject) {
            DBG_TRACE(L"MainView: umtEndProject message received. Posting VQ_PROJECT_EXEC_FINSHED.");
            wxCommandEvent event(VQ_PROJECT_EXEC_FINSHED, mainView->GetId());
            mainView->GetEventHandler()->AddPendingEvent(event);
        }
    }
    // A producer that outruns the main thread is slowed in proportion to the backlog.
    if (!wxIsMainThread() && backlog > 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(backlog));
}

void VqMainView::OnAddMsg(wxCommandEvent& event)
{
    if (event.GetInt() != 0) {
        restartMessages();
        return;
    }
    // The boxes open only once the batch is in the list and drawn: their modal loops may run the
    // next batch's event, which must land below this one.
    std::vector<wxString> boxes;
    while (VqUserMessage* message = userMessageQueue.pop()) {
        userMessages.add(message);
        if (message->code & 1)
            boxes.push_back(message->text);
    }
    if (messageView)
        messageView->messageText->drawNew();
    for (const wxString& text : boxes)
        wxMessageBox(text, wxS("Message"), wxOK | wxCENTRE, nullptr);
}

void VqMainView::OnProjectExecFinished(wxCommandEvent&)
{
    DBG_TRACE(L"VqMainView::OnProjectExecFinished, execStoppedByUser=%d", static_cast<int>(execStoppedByUser));
    // This run's messages stay visible until the runner state next changes.
    restartMessagesPending = true;
    execStoppedByUser = false;
}

void VqMainView::restartMessages()
{
    if (!wxIsMainThread()) {
        // The list belongs to the main thread, which may be drawing it now.
        wxCommandEvent event(VQ_MESSAGE_VIEW_EVT, GetId());
        event.SetInt(1);
        event.SetEventObject(this);
        GetEventHandler()->AddPendingEvent(event);
        return;
    }
    userMessageQueue.clear();
    for (const VqUserMessage* message : userMessages)
        delete message;
    userMessages.clear();
    if (messageView)
        messageView->messageText->refresh();
}

bool VqMainView::saveMessages(const wxString& path)
{
    unsigned long error = 0;
    {
        // The box below says it once: no toolkit log window as well.
        wxLogNull noLog;
        VqLogXmlWriter writer{wxFileName(path), project};
        const unsigned long openError = writer.isOk() ? 0 : wxSysErrorCode();
        const bool written = userMessages.save(&writer);
        if (writer.close() && written)
            return true;
        error = writer.error() != 0 ? writer.error() : openError;
    }
    wxMessageBox(getSysErrMsg(wxS("Can't save file '") + path + wxS("'"), error, wxEmptyString), wxS("Vanquil"),
                 wxOK | wxICON_ERROR, this);
    return false;
}

void VqMainView::OnSaveOutput(wxCommandEvent&)
{
    wxFileDialog dialog(this, wxS("Save messages..."), wxEmptyString, wxEmptyString, wxS("XML File (*.xml)|*.xml"),
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize, wxS("filedlg"));
    dialog.SetFilterIndex(0);
    if (dialog.ShowModal() == wxID_OK)
        (void)saveMessages(dialog.GetPath());
}

void VqMainView::OnViewMessage(wxCommandEvent&)
{
    for (size_t i = 0; i < dockNotebook->GetPageCount(); ++i) {
        if (dynamic_cast<VqMessageView*>(dockNotebook->GetPage(i)) && dockNotebook->GetPageText(i) == wxS("Messages")) {
            dockNotebook->SetSelection(i);
            dockNotebook->GetPage(i)->SetFocus();
            auiManager.Update();
            return;
        }
    }
    wxASSERT(!messageView);
    messageView = new VqMessageView(dockNotebook, &userMessages);
    dockNotebook->AddPage(messageView, wxS("Messages"), true);
    auiManager.GetPane(dockNotebook).Show();
    auiManager.Update();
    messageView->SetFocus();
}
