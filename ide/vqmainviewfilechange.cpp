// Outside changes to the open project and scripts: the watcher reports a folder, the documents of
// that folder say whether their file changed, and the user decides which to reload.
#include "ide/vqmainview.h"

#include "ide/vqmiscdlg.h"
#include "ide/vqnotebook.h"
#include "ide/vqscriptview.h"
#include "omrellib/_debug.h"
#include "vqfilechangenotifier.h"
#include "vqproject.h"

#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/weakref.h>

#include <algorithm>
#include <vector>

DBG_UNIT_REGISTER()

namespace {

// The answers of the script question, by button index.
enum ReloadAnswer : int { raYes, raYesAll, raNo, raNoAll };

wxFileName folderOf(const wxString& path)
{
    return wxFileName::DirName(wxFileName(path).GetPath());
}

} // namespace

void VqMainView::OnFileChangeNotify(wxThreadEvent& event)
{
    const wxFileName reported = wxFileName::DirName(event.GetString());
    if (handlingFileChanges) {
        // The question being asked runs a modal loop; its handling takes this folder up next.
        const bool queued = std::any_of(pendingFileChanges.begin(), pendingFileChanges.end(),
                                        [&](const wxFileName& folder) { return folder.SameAs(reported); });
        if (!queued)
            pendingFileChanges.push_back(reported);
        return;
    }
    handlingFileChanges = true;
    wxWeakRef<VqScriptView> focused = getCurrentScriptView();
    FileChangeAnswers answers;
    for (wxFileName folder = reported;;) {
        if (reloadChangedProject(folder))
            focused = getCurrentScriptView();
        reloadChangedScripts(folder, answers);
        if (pendingFileChanges.empty())
            break;
        folder = pendingFileChanges.front();
        pendingFileChanges.erase(pendingFileChanges.begin());
    }
    if (focused)
        focused->SetFocus();
    handlingFileChanges = false;
}

bool VqMainView::reloadChangedProject(const wxFileName& folder)
{
    if (!project || project->getFileName().empty())
        return false;
    const wxString path = project->getFileName();
    bool attributesOnly = false;
    if (!folderOf(path).SameAs(folder) || !project->isFileChangedOnDisk(attributesOnly) || attributesOnly)
        return false;
    const wxString question = wxS("Project file '") + path +
                              wxS("' has been modified outside of the Vanquil.\nDo You want to reload it") +
                              (project->modifiedFlag ? wxS(" and lose the changes made in Vanquil?") : wxS("?"));
    DBG_TRACE(L"Asking to reload project %s", path.wc_str());
    if (wxMessageBox(question, wxS("Vanquil"), wxYES_NO | wxICON_QUESTION, this) != wxYES)
        return false;
    DBG_TRACE(L"Reloading project %s", path.wc_str());
    (void)openProject(path, true, false);
    return true;
}

void VqMainView::reloadChangedScripts(const wxFileName& folder, FileChangeAnswers& answers)
{
    // The pages as they stand now: a question's modal loop may close some of them meanwhile.
    std::vector<wxWeakRef<VqScriptView>> views;
    for (size_t i = 0; i < scriptNotebook->GetPageCount(); ++i)
        if (auto* view = dynamic_cast<VqScriptView*>(scriptNotebook->GetPage(i)))
            if (!view->filePath.empty() && folderOf(view->filePath).SameAs(folder))
                views.emplace_back(view);
    for (const wxWeakRef<VqScriptView>& view : views) {
        bool writableChanged = false;
        if (!view || !view->isFileChangedOnDisk(writableChanged))
            continue;
        // Unsaved text is never reloaded away without its own question.
        const bool modified = view->GetModify();
        if (writableChanged) {
            view->resetFileChangeInfo();
        } else if (answers.yesToAll && !modified) {
            reloadScript(view);
        } else if (answers.noToAll) {
            view->resetFileChangeInfo();
        } else {
            const wxString name = getScriptName(view);
            const wxString question =
                modified ? wxS("File '") + name +
                               wxS("' has been modified outside of the editor.\nDo You want to reload it and lose "
                                   "the changes made in Vanquil?")
                         : wxS("File '") + name +
                               wxS("' has been modified outside of the Vanquil.\nDo You want to reload it?");
            DBG_TRACE(L"Asking to reload script %s", name.wc_str());
            wxArrayString buttons;
            for (const wchar_t* caption : {L"&Yes", L"Yes &All", L"&No", L"N&o All"})
                buttons.Add(caption);
            const int answer = showModalDlg(question, buttons, modified ? raNo : raYes, raNo);
            answers.yesToAll = answers.yesToAll || answer == raYesAll;
            answers.noToAll = answers.noToAll || answer == raNoAll;
            // Events the question let through may have closed the page.
            if (!view)
                continue;
            if (answer == raYes || answer == raYesAll)
                reloadScript(view);
            else
                view->resetFileChangeInfo();
        }
        refreshScriptViewCaption(view);
    }
}

void VqMainView::reloadScript(VqScriptView* view)
{
    wxString text;
    if (view->revert(text)) {
        synchronizeSourceProvider(getScriptName(view), text);
        return;
    }
    // Nothing was recorded: the next report of the folder asks again.
    const unsigned long code = view->lastFileError().empty() ? wxSysErrorCode() : 0;
    showFileError(wxS("Can't open file '") + view->filePath + wxS("'"), code, view->lastFileError());
}
