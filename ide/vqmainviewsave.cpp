// New and saved scripts: naming new pages, saving under the page's name or a chosen one, the page
// captions with their modified mark and lock, and the status bar's fields for the current editor.
#include "ide/analysethread.h"
#include "ide/vqmainview.h"
#include "ide/vqnotebook.h"
#include "ide/vqresource.h"
#include "ide/vqscriptview.h"
#include "omrellib/_debug.h"
#include "vqproject.h"
#include "vqs/vqssourceprovider.h"

#include <wx/filedlg.h>
#include <wx/log.h>
#include <wx/statusbr.h>
#include <wx/wupdlock.h>

#include <algorithm>

// Gives script pages their names and files, and keeps the breakpoints, the source provider and the
// captions in step with them. A new page has only a label until its first save, so save hands a
// page without a path to saveAs. saveAll goes through the pages before the project, and a run with
// automatic saving starts only if it succeeds. refreshScriptViewCaption is the shared last step of
// saving, and also follows save points and status updates.
DBG_UNIT_REGISTER()

using Omrel::VQS::vqsSourceProvider;

namespace {

// These also index statusWidths and shownStatusWidths, so they must stay within both.
enum StatusField : int { stLine = 2, stColumn = 3, stInsertMode = 4 };

} // namespace

void addToRecentList(wxFileHistory& history, const wxString& path)
{
    history.AddFileToHistory(path);
    // The empty entry pushes out one more old entry of a full list before it goes itself.
    history.AddFileToHistory(wxEmptyString);
    // The empty entry is the newest, at index 0, so removing it puts the added path first again.
    // With a limit of three and A, B, C listed, adding D gives D, A, B, then the empty entry, D,
    // A, and finally D, A.
    history.RemoveFileFromHistory(0);
}

VqScriptView* VqMainView::openNewScriptView()
{
    wxString name;
    // The counter only moves forward: after 6 it tries new0007.vqs, and goes on while a page
    // already bears the name.
    do
        name = wxString::Format(wxS("new%04d.vqs"), ++newScriptCounter);
    while (isLabelExist(scriptNotebook, name));
    VqScriptView* view = createScriptView();
    if (!scriptNotebook->AddPage(view, name, true)) {
        DBG_TRACE(L"Can't add new window script view notebook");
        // The notebook did not take the page, so it has to be destroyed here.
        view->Destroy();
        return nullptr;
    }
    // Runs and analysis read the unsaved script by its name.
    analyseThread.terminate();
    vqsSourceProvider.discardFileContent(name.ToStdWstring());
    vqsSourceProvider.overrideFileContent(name.ToStdWstring(), view->GetText().ToStdWstring());
    return view;
}

void VqMainView::OnNew(wxCommandEvent&)
{
    openNewScriptView();
}

bool VqMainView::save(VqScriptView* view)
{
    if (view->filePath.empty())
        return saveAs(view, getScriptName(view));
    if (!view->SaveToFile(view->filePath)) {
        // The view's own error text takes precedence; the system code is used only when there is
        // none.
        const unsigned long code = view->lastFileError().empty() ? wxSysErrorCode() : 0;
        showFileError(wxS("Can't save file '") + view->filePath + wxS("'"), code, view->lastFileError());
        return false;
    }
    refreshScriptViewCaption(view);
    return true;
}

bool VqMainView::saveAs(VqScriptView* view, const wxString& name)
{
    // A saved script's folder is where the dialog starts.
    const wxFileName proposed(name);
    // A full path is split into folder and file name; a bare label such as new0001.vqs gives an
    // empty folder.
    wxFileDialog dialog(this, wxS("Save As..."), proposed.GetPath(), proposed.GetFullName(),
                        wxS("Vanquil Script File (*.vqs)|*.vqs"),
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize, wxS("filedlg"));
    dialog.SetFilterIndex(0);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    const wxString path = dialog.GetPath();
    // Both are taken before SaveToFile, as the steps after it need the former name for the
    // breakpoints and the former path for the folder watch.
    const wxString oldName = getScriptName(view);
    const wxString oldPath = view->filePath;
    if (!view->SaveToFile(path)) {
        const unsigned long code = view->lastFileError().empty() ? wxSysErrorCode() : 0;
        showFileError(wxS("Can't save file '") + path + wxS("'"), code, view->lastFileError());
        return false;
    }
    if (oldName != path)
        breakpointManager.renameFile(oldName, path);
    moveFolderWatch(oldPath, path);
    synchronizeSourceProvider(path, view->GetText());
    refreshScriptViewCaption(view);
    return true;
}

void VqMainView::OnSave(wxCommandEvent&)
{
    if (VqScriptView* view = getCurrentScriptView())
        (void)save(view);
}

void VqMainView::OnSaveAs(wxCommandEvent&)
{
    if (VqScriptView* view = getCurrentScriptView())
        (void)saveAs(view, getScriptName(view));
}

// Stops at the first page that is not saved, whether by failure or a cancelled dialog; pages
// before it stay saved.
bool VqMainView::saveAll()
{
    for (size_t i = 0; i < scriptNotebook->GetPageCount(); ++i) {
        auto* view = dynamic_cast<VqScriptView*>(scriptNotebook->GetPage(i));
        // A page without a file is saved even when unmodified.
        if (!view || !(view->GetModify() || view->filePath.empty()))
            continue;
        DBG_TRACE(L"save file %s", scriptNotebook->GetPageText(i).wc_str());
        if (!save(view))
            return false;
    }
    // saveProject writes the workspace itself, so the call below is only for a project that needs
    // no saving.
    if (project && (project->modifiedFlag || project->newFlag))
        return saveProject();
    // Its failure has its own box and keeps nothing else from being saved.
    saveProjectWorkspace();
    return true;
}

void VqMainView::OnSaveAll(wxCommandEvent&)
{
    (void)saveAll();
}

void VqMainView::refreshScriptViewCaption(VqScriptView* view)
{
    const int page = scriptNotebook->GetPageIndex(view);
    if (page == wxNOT_FOUND)
        return;
    const auto index = static_cast<size_t>(page);
    wxString caption = scriptNotebook->GetPageText(index);
    // Without a file the label is the only name, so its old mark is stripped first: new0003.vqs*
    // would otherwise gain a second star.
    if (view->filePath.empty())
        caption.EndsWith(wxS("*"), &caption);
    else
        caption = wxFileName(view->filePath).GetFullName();
    if (view->GetModify())
        caption += wxS("*");
    if (caption != scriptNotebook->GetPageText(index))
        scriptNotebook->SetPageText(index, caption);
    const bool locked = !view->filePath.empty() && !view->fileWritable;
    // Whether the page has a bitmap tells if the lock is shown, so the bitmap is set only when
    // that changes.
    if (locked != scriptNotebook->GetPageBitmap(index).IsOk())
        scriptNotebook->SetPageBitmap(index, locked ? wxBitmap(vqResource.getImage(VQ_IMAGE_LOCK)) : wxNullBitmap);
}

void VqMainView::OnScriptUpdateInfo(wxCommandEvent&)
{
    // Without a current script these stay empty, which blanks the fields.
    wxString line, column, insertMode, lastLine;
    if (VqScriptView* view = getCurrentScriptView()) {
        const int caret = view->GetCurrentPos();
        const int caretLine = view->LineFromPosition(caret);
        const int caretColumn = view->GetColumn(caret);
        // The editor counts lines and columns from zero, so the first line shows as Ln 1.
        if (caretLine >= 0)
            line = wxString::Format(wxS("Ln %d"), caretLine + 1);
        if (caretColumn >= 0)
            column = wxString::Format(wxS("Col %d"), caretColumn + 1);
        lastLine = wxString::Format(wxS("Ln %d"), view->GetLineCount());
        overtypeMode = view->GetOvertype();
        insertMode = overtypeMode ? wxS("OVR") : wxS("INS");
        refreshScriptViewCaption(view);
    }
    // A long script's line numbers take more than the field's width: it is sized for the page's last.
    fitStatusField(stLine, lastLine);
    fitStatusField(stColumn, column);
    SetStatusText(line, stLine);
    SetStatusText(column, stColumn);
    SetStatusText(insertMode, stInsertMode);
}

void VqMainView::fitStatusField(int field, const wxString& widest)
{
    // The field's borders and the room the bar keeps around a text.
    constexpr int padding = 16;
    const int needed = widest.empty() ? 0 : GetStatusBar()->GetTextExtent(widest).x + padding;
    // The width in statusWidths is the least a field gets. With 60 there, a text of 50 needs 66
    // and widens the field, while one of 30 needs 46 and leaves it at 60. An empty text brings the
    // field back to that least width.
    const int width = std::max(statusWidths[static_cast<size_t>(field)], needed);
    if (width == shownStatusWidths[static_cast<size_t>(field)])
        return;
    shownStatusWidths[static_cast<size_t>(field)] = width;
    SetStatusWidths(static_cast<int>(shownStatusWidths.size()), shownStatusWidths.data());
}

void VqMainView::OnScriptSavePoint(wxStyledTextEvent& event)
{
    // The page comes from the event, as it need not be the current one.
    if (auto* view = dynamic_cast<VqScriptView*>(event.GetEventObject()))
        refreshScriptViewCaption(view);
    event.Skip();
}

void VqMainView::OnUpdateSave(wxUpdateUIEvent& event)
{
    VqScriptView* view = getCurrentScriptView();
    // The same test by which saveAll picks its pages.
    event.Enable(view && (view->GetModify() || view->filePath.empty()));
}

void VqMainView::OnUpdateClose(wxUpdateUIEvent& event)
{
    event.Enable(getCurrentScriptView() != nullptr);
}
