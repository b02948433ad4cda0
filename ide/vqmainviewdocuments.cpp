// Script documents in the main frame: opening files into editor pages, showing a script at a line,
// following renames, and closing pages one by one or all together.
#include "ide/resultsview.h"
#include "ide/vqconfig.h"
#include "ide/vqmainview.h"
#include "ide/vqnotebook.h"
#include "ide/vqscriptview.h"
#include "omrellib/_debug.h"
#include "runner/vqrunner.h"
#include "vqfilechangenotifier.h"
#include "vqsyserr.h"

#include <wx/filedlg.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/wupdlock.h>

// Editor pages enter and leave the notebook here, and a page is found again by its path or
// caption. Opening goes through openScriptView, which selects a page that already shows the script
// or has loadScript fill an editor. The same path also keys the source provider, the breakpoints
// and the folder watch, so loading, renaming and closing have to keep these in step with the page.
// Both close() and closeDocuments() can be stopped by the user, and their callers must respect a
// false result.
DBG_UNIT_REGISTER()

namespace {

// Absolute, without "." and "..", letter case as given: a.vqs and A.vqs are two files here.
wxString absolutePath(const wxString& path)
{
    // With /home/u as working folder, sub/../a.vqs becomes /home/u/a.vqs, so two spellings of one
    // file find the same page.
    wxFileName file(path);
    file.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    return file.GetFullPath();
}

// The extension alone decides and its case is ignored, so run.VQP is a project; a name with any
// other extension, or none, is opened as a script.
bool isProjectFile(const wxString& path)
{
    return wxFileName(path).GetExt().IsSameAs(wxS("vqp"), false);
}

} // namespace

void VqMainView::openFile(const wxString& path)
{
    if (isProjectFile(path))
        (void)openProject(path, true, true);
    else
        openScriptView(path, true);
}

void VqMainView::OnOpen(wxCommandEvent&)
{
    wxFileDialog dialog(this, wxS("Open Script..."), wxEmptyString, wxEmptyString,
                        wxS("Vanquil Script File (*.vqs)|*.vqs|Vanquil Project File (*.vqp)|*.vqp|All Files|*.*"),
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST, wxDefaultPosition, wxDefaultSize, wxS("filedlg"));
    if (dialog.ShowModal() == wxID_OK)
        openFile(dialog.GetPath());
}

VqScriptView* VqMainView::openScriptView(wxString path, bool showErrors)
{
    // A never-saved script is known by its caption alone; a file by its absolute path.
    VqScriptView* view = findScriptPage(path);
    // An empty path is left alone: made absolute, it would name the working folder. loadScript
    // then turns it down with a null result.
    if (!view && !path.empty()) {
        path = absolutePath(path);
        view = findScriptPage(path);
    }
    // The new page needs no selecting here, because loadScript adds it already selected.
    if (!view)
        return loadScript(nullptr, path, showErrors);
    scriptNotebook->SetSelection(static_cast<size_t>(scriptNotebook->GetPageIndex(view)));
    return view;
}

VqScriptView* VqMainView::createScriptView()
{
    wxWindowUpdateLocker frozen(this);
    auto* view = new VqScriptView(scriptNotebook, &breakpointManager);
    // The editor is a child of the notebook but not yet one of its pages; hidden, it cannot show
    // up over the current page while its file is loading.
    view->Hide();
    view->updateInfoData = this;
    view->updateInfoCallback = &VqMainView::OnScriptViewUpdateInfo;
    view->refreshPreferences();
    return view;
}

// With a view given, its text is replaced and its tab stays, leaving the caption to the caller.
// With null, a new editor is made and becomes a page only after its file has loaded. On failure
// the result is null and only an editor made here is destroyed.
VqScriptView* VqMainView::loadScript(VqScriptView* view, wxString path, bool showErrors)
{
    if (path.empty())
        return nullptr;
    VqScriptView* editor = view ? view : createScriptView();
    // Read before loading, which may already give the editor its new path; the old folder's watch
    // can only be dropped by the old one.
    const wxString previousPath = editor->filePath;
    wxString text;
    const bool loaded = editor->LoadFromFile(path, text);
    // Taken before anything else can overwrite it; a reason of the editor's own comes first.
    const unsigned long code = loaded || !editor->lastFileError().empty() ? 0 : wxSysErrorCode();
    if (loaded) {
        synchronizeSourceProvider(path, text);
        if (view) {
            moveFolderWatch(previousPath, path);
            return view;
        }
        // If the notebook refuses the page, control falls through to the failure steps below,
        // which destroy the new editor.
        if (scriptNotebook->AddPage(editor, wxFileName(path).GetFullName(), true)) {
            refreshScriptViewCaption(editor);
            moveFolderWatch(wxEmptyString, path);
            return editor;
        }
        DBG_TRACE(L"Can't add new window script view notebook");
    }
    // Copied while the editor still exists, since the error box needs the text after Destroy.
    const wxString detail = editor->lastFileError();
    if (!view)
        editor->Destroy();
    if (showErrors)
        showFileError(wxS("Can't open file '") + path + wxS("'"), code, detail);
    return nullptr;
}

void VqMainView::showFileError(const wxString& sentence, unsigned long code, const wxString& detail)
{
    wxMessageBox(getSysErrMsg(sentence, code, detail), wxS("Vanquil"), wxOK | wxICON_ERROR, this);
}

// An empty old path only adds a watch, an empty new path only removes one. Removal comes first, so
// a rename inside one folder ends with that folder added, not removed. A folder that can't be
// watched is merely traced, and the page stays open.
void VqMainView::moveFolderWatch(const wxString& oldPath, const wxString& newPath)
{
    const auto folder = [](const wxString& path) { return wxFileName::DirName(wxFileName(path).GetPath()); };
    if (!oldPath.empty())
        (void)fileChangeNotifier->removePath(folder(oldPath));
    if (!newPath.empty() && !fileChangeNotifier->addPath(folder(newPath)))
        DBG_TRACE(L"Can't watch the folder of %s", newPath.wc_str());
}

// Lines count from 0 and columns from 1. A negative line just shows the page, and an empty path
// just focuses the current one.
void VqMainView::viewScript(const wxString& path, int line, int column, bool reload)
{
    DBG_TRACE(L"VqMainView::viewScript(%s, %d, %d, %d)", path.wc_str(), line, column, static_cast<int>(reload));
    if (path.empty()) {
        if (VqScriptView* view = getCurrentScriptView())
            view->SetFocus();
        return;
    }
    VqScriptView* view = openScriptView(path, true);
    if (!view)
        return;
    view->SetFocus();
    if (reload) {
        wxWindowUpdateLocker frozen(this);
        wxString text;
        if (view->LoadFromFile(view->filePath, text))
            synchronizeSourceProvider(view->filePath, text);
    }
    // Checked after the reload, which may have left the script with fewer lines.
    if (line < 0 || line >= view->GetLineCount())
        return;
    const int length = view->GetLineEndPosition(line) - view->PositionFromLine(line);
    // On a line of length 3, column 4 passes (3 >= 3) and lands at the line's end, while column 5
    // fails and the caret goes to the line's start, as it does for column 0 or -1.
    if (column > 0 && length >= column - 1)
        view->GotoPos(view->FindColumn(line, column - 1));
    else
        view->GotoLine(line);
    view->EnsureCaretVisible();
}

void VqMainView::OnScriptViewCallBack(wxObject* userData, const wxString& path, int line, bool reload)
{
    // User data that is null or not a main frame makes the cast null, and the call is ignored.
    if (auto* frame = dynamic_cast<VqMainView*>(userData))
        frame->viewScript(path, line, -1, reload);
}

void VqMainView::OnScriptRenameCallBack(wxObject* userData, const wxString& oldPath, const wxString& newPath)
{
    if (auto* frame = dynamic_cast<VqMainView*>(userData))
        frame->OnScriptRename(oldPath, newPath);
}

VqScriptView* VqMainView::OnScriptRename(const wxString& oldPath, const wxString& newPath)
{
    if (!oldPath.empty()) {
        // Walks backwards because a removal shifts the later entries down. With three entries i
        // takes 2, 1, 0, and the test before the decrement ends the loop without the unsigned
        // index being used after wrapping.
        for (size_t i = recentScripts.GetCount(); i-- > 0;)
            if (recentScripts.GetHistoryFile(i) == oldPath)
                recentScripts.RemoveFileFromHistory(i);
    }
    // Open or not, the script's breakpoints go with its name.
    breakpointManager.renameFile(oldPath, newPath);
    VqScriptView* view = findScriptPage(oldPath);
    // The renamed script is opened if it had no page, so the result is null only when that opening
    // fails.
    if (!view)
        return openScriptView(newPath, true);
    view->filePath = newPath;
    moveFolderWatch(oldPath, newPath);
    // Runs and analysis find the page's text under its new name.
    synchronizeSourceProvider(newPath, view->GetText());
    refreshScriptViewCaption(view);
    scriptNotebook->SetSelection(static_cast<size_t>(scriptNotebook->GetPageIndex(view)));
    return view;
}

void VqMainView::OnMRUScript(wxCommandEvent& event)
{
    // An id below the first one wraps to a huge index, which the range check below rejects as
    // well.
    const auto index = static_cast<size_t>(event.GetId() - ID_MRU_SCRIPT_FIRST);
    if (index >= recentScripts.GetCount())
        return;
    const wxString path = recentScripts.GetHistoryFile(index);
    if (!path.empty())
        openScriptView(path, true);
}

// Returns false, with the page kept, if the user cancels or a requested save fails. Pass
// deletePage as false when the notebook is going to delete the page itself.
bool VqMainView::close(VqScriptView* view, bool deletePage)
{
    if (view->GetModify()) {
        const int answer = wxMessageBox(wxS("Save changes to '") + getScriptName(view) + wxS("'?"), wxS("Vanquil"),
                                        wxYES_NO | wxCANCEL | wxICON_QUESTION, this);
        // Answering No goes on and drops the edits.
        if (answer == wxCANCEL || (answer == wxYES && !save(view)))
            return false;
    }
    // Never-saved scripts and files gone from disk stay out of the recent list.
    if (!view->filePath.empty() && wxFileName::FileExists(view->filePath))
        addToRecentList(recentScripts, view->filePath);
    // Needs the view's path, so it must come before the page is deleted.
    moveFolderWatch(view->filePath, wxEmptyString);
    // The debugger's page pointer must not outlive the page.
    if (view == debugCurrWindow)
        debugCurrWindow = nullptr;
    if (deletePage)
        scriptNotebook->DeletePage(static_cast<size_t>(scriptNotebook->GetPageIndex(view)));
    // Once the page is gone (the notebook deletes a tab's page after this): the last page's going
    // selects nothing and tells nobody, and its line and column would stay in the status bar.
    OnScriptViewUpdateInfo(this);
    return true;
}

void VqMainView::OnClose(wxCommandEvent&)
{
    if (VqScriptView* view = getCurrentScriptView())
        (void)close(view, true);
}

void VqMainView::OnNotebookPageClose(wxAuiNotebookEvent& event)
{
    auto* notebook = wxDynamicCast(event.GetEventObject(), wxAuiNotebook);
    const int page = event.GetSelection();
    if (!notebook || page < 0 || static_cast<size_t>(page) >= notebook->GetPageCount())
        return;
    wxWindow* window = notebook->GetPage(static_cast<size_t>(page));
    if (auto* view = dynamic_cast<VqScriptView*>(window)) {
        // The notebook deletes the page itself unless the close is vetoed.
        if (!close(view, false))
            event.Veto();
    } else if (window == resultsView) {
        // The notebook deletes this page after the handler; with the pointer cleared, the next
        // results get a new page.
        resultsView = nullptr;
    }
}

bool VqMainView::closeAll(bool noAsk)
{
    // The project and the pages' texts stay while a script that a stop left running may still use them;
    // a script that stops goes with its project.
    const bool keptByLeftScript = runner && runner->scriptThread.leftRunning() && !runner->scriptThreadFree();
    return !keptByLeftScript && closeDocuments(noAsk);
}

bool VqMainView::closeDocuments(bool noAsk)
{
    // A project run ending meanwhile builds no results page into a notebook being emptied.
    execStoppedByUser = true;
    saveProjectWorkspace();
    // The count is read afresh each round, since the question in close() runs a modal loop in
    // which other events may change the pages.
    while (scriptNotebook->GetPageCount() > 0) {
        const size_t last = scriptNotebook->GetPageCount() - 1;
        auto* view = dynamic_cast<VqScriptView*>(scriptNotebook->GetPage(last));
        if (!view) {
            if (scriptNotebook->GetPage(last) == resultsView)
                resultsView = nullptr;
            scriptNotebook->DeletePage(last);
        } else if (!close(view, true)) {
            // Pages closed so far stay closed: with five pages and a cancel at index 2, pages 3
            // and 4 are gone, 0 to 2 remain and the project stays open.
            return false;
        }
    }
    resultsView = nullptr;
    // noAsk reaches only the project; modified scripts have asked their own question above.
    return closeProject(noAsk);
}

void VqMainView::OnCloseAll(wxCommandEvent&)
{
    (void)closeAll(false);
}

// Null if there is no notebook, no selection, or a selected page that is no script, such as the
// results page.
VqScriptView* VqMainView::getCurrentScriptView()
{
    if (!scriptNotebook)
        return nullptr;
    const int page = scriptNotebook->GetSelection();
    if (page < 0 || static_cast<size_t>(page) >= scriptNotebook->GetPageCount())
        return nullptr;
    return dynamic_cast<VqScriptView*>(scriptNotebook->GetPage(static_cast<size_t>(page)));
}

void VqMainView::closeResultsPage()
{
    if (!resultsView)
        return;
    scriptNotebook->DeletePage(static_cast<size_t>(scriptNotebook->GetPageIndex(resultsView)));
    resultsView = nullptr;
}

void VqMainView::OnScriptPageChanged(wxAuiNotebookEvent&)
{
    VqScriptView* view = getCurrentScriptView();
    if (view && editPrefs.autoCheckSyntax)
        view->analyse();
    // Handled at once rather than queued, and also when the new page is not a script.
    wxCommandEvent refresh(VQ_UPDATE_SCRIPT_INFO, 1);
    OnScriptUpdateInfo(refresh);
}
