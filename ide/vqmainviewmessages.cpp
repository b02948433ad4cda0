// The frame's share of user messages: the runner's callback, the queue drained on the main thread
// into the list that the Messages page draws, saving the list as an XML report and the results
// page at the end of a project.
#include "ide/vqmainview.h"

#include "ide/resultsview.h"
#include "ide/vqconfig.h"
#include "ide/vqmessageview.h"
#include "ide/vqnotebook.h"
#include "omrellib/_debug.h"
#include "omrellib/_exception.h"
#include "omrellib/_utf8.h"
#include "vqexeclog.h"
#include "vqsyserr.h"
#include "vqxml2htmlconv.h"

#include <wx/filedlg.h>
#include <wx/filesys.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/scopeguard.h>

#include <chrono>
#include <thread>

DBG_UNIT_REGISTER()

namespace {

void showSaveFailure(wxWindow* parent, const wxString& path, unsigned long error)
{
    wxMessageBox(getSysErrMsg(wxS("Can't save file '") + path + wxS("'"), error, wxEmptyString), wxS("Vanquil"),
                 wxOK | wxICON_ERROR, parent);
}

// $TMPDIR as the user set it: a broken one fails loudly instead of silently writing elsewhere.
wxString temporaryFolder()
{
    wxString folder;
    return wxGetEnv(wxS("TMPDIR"), &folder) && !folder.empty() ? folder : wxFileName::GetTempDir();
}

// The page's relative links resolve against the project folder, or the temporary folder without one.
wxString resultsBaseUrl(const wxString& projectFolder)
{
    return wxFileSystem::FileNameToURL(wxFileName::DirName(projectFolder.empty() ? temporaryFolder() : projectFolder));
}

} // namespace

void VqMainView::onUserMessage(const VqUserMessage* message)
{
    if (!message)
        return;
    int backlog = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(mainViewLock);
        if (!mainView)
            return;
        DBG_TRACE(L"UM: %s", message->text.wc_str());
        // One pending event per batch: its handler drains the whole queue.
        VqUserMessage* shown = message->copy();
        // The toolkit hands the text to the window system as UTF-8, which refuses what that cannot carry.
        shown->text = Omrel::encodableText(shown->text.ToStdWstring());
        if (!mainView->userMessageQueue.push(shown)) {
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
    DBG_TRACE(L"VqMainView::OnProjectExecFinished, execStoppedByUser=%d, prefs.showResultsOnTestComplete=%d",
              static_cast<int>(execStoppedByUser), static_cast<int>(prefs.showResultsOnTestComplete));
    // This run's messages stay visible until the runner state next changes.
    restartMessagesPending = true;
    const bool show = !execStoppedByUser.exchange(false) && prefs.showResultsOnTestComplete;
    if (!show)
        return;
    wxMemoryOutputStream html;
    if (!writeResultsPage(html))
        return;
    html.PutC('\n');
    DBG_TRACE(L"Create HTML size %d", static_cast<int>(html.GetSize()));
    DBG_TRACE(L"Showing HTML results.");
    if (!resultsView) {
        DBG_TRACE(L"Creating new VqResultsView.");
        resultsView = new VqResultsView(this);
        scriptNotebook->AddPage(resultsView, wxS("Execution Results"), true);
    }
    DBG_TRACE(L"Setting HTML content.");
    resultsView->setHtml(std::make_unique<wxMemoryInputStream>(html), resultsBaseUrl(projectFolder()));
    scriptNotebook->SetSelection(scriptNotebook->GetPageIndex(resultsView));
}

bool VqMainView::writeResultsPage(wxMemoryOutputStream& html)
{
    wxString path;
    {
        // The box below says it once: no toolkit log window as well.
        wxLogNull noLog;
        path = wxFileName::CreateTempFileName(temporaryFolder() + wxFILE_SEP_PATH + wxS("vqs"));
    }
    if (path.empty()) {
        showSaveFailure(this, temporaryFolder() + wxFILE_SEP_PATH + wxS("vqs"), wxSysErrorCode());
        return false;
    }
    DBG_TRACE(L"Creating temp xml file %s", path.wc_str());
    // The report is only a step towards the page: it goes on every path, failures included.
    wxON_BLOCK_EXIT1(wxRemoveFile, path);
    if (!saveMessages(path))
        return false;
    DBG_TRACE(L"Converting XML to HTML");
    try {
        VqXml2Html().process(path.ToStdWstring(), &html);
    } catch (const Omrel::Exceptions::ExceptionBase& e) {
        wxMessageBox(wxString(e.message), wxS("Message"), wxOK | wxCENTRE, this);
        return false;
    }
    return true;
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
        // Over a file the user chose to replace: a save that fails leaves that file as it was.
        VqLogXmlWriter writer{wxFileName(path), project, std::nullopt, VqReportDelivery::replacing};
        const bool written = userMessages.save(&writer);
        if (writer.close() && written)
            return true;
        error = writer.error();
    }
    showSaveFailure(this, path, error);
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
    if (!messageView) {
        messageView = new VqMessageView(dockNotebook, &userMessages);
        dockNotebook->AddPage(messageView, wxS("Messages"), true);
    }
    showDockPage(messageView);
}
