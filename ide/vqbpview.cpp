/*
 * Shows the breakpoints of all scripts as a list and passes the user's commands on to the
 * breakpoint manager. The rows are a copy made by refresh: each carries a heap-allocated Row with
 * file, line and id, which the list must free itself. Commands look a breakpoint up again by the
 * row's file and line, so a row that has gone stale changes nothing in the manager. Changed files
 * are collected during a command and announced through the main view afterwards. The panel around
 * the list keeps the visibility flag that is stored in the configuration.
 */
#include "ide/vqbpview.h"

#include "ide/vqbp.h"
#include "ide/vqcontextmenu.h"
#include "ide/vqmainview.h"
#include "ide/vqmenuitem.h"
#include "ide/vqresource.h"

#include <wx/config.h>
#include <wx/filename.h>
#include <wx/imaglist.h>
#include <wx/sizer.h>

#include <unordered_set>

namespace {

// These values are indexes into the image list, so they must match the order in which the
// constructor adds the icons.
enum RowImage { riEnabled = 0, riDisabled = 1, riInvalid = 2 };

// Disabled wins over invalid: a disabled breakpoint on a line without a statement shows the
// disabled icon.
int rowImage(bool enabled, bool valid)
{
    return !enabled ? riDisabled : valid ? riEnabled : riInvalid;
}

} // namespace

bool VqBreakpointView::isVisible = false;

wxBEGIN_EVENT_TABLE(VqBreakpointListView, wxListCtrl)
    EVT_UPDATE_UI(wxID_UNDO, VqBreakpointListView::OnUpdateUnsuportedCommand)
    EVT_UPDATE_UI(wxID_COPY, VqBreakpointListView::OnUpdateUnsuportedCommand)
    EVT_UPDATE_UI(wxID_SELECTALL, VqBreakpointListView::OnUpdateUnsuportedCommand)
    EVT_UPDATE_UI(ID_CLEAR_ALL, VqBreakpointListView::OnUpdateUnsuportedCommand)
    EVT_CONTEXT_MENU(VqBreakpointListView::OnContextMenu)
    EVT_UPDATE_UI(ID_ENABLE_BREAKPOINT, VqBreakpointListView::OnUpdateEnableBp)
    EVT_UPDATE_UI(ID_DISABLE_BREAKPOINT, VqBreakpointListView::OnUpdateDisableBp)
    EVT_UPDATE_UI(ID_REMOVE_BREAKPOINT, VqBreakpointListView::OnUpdateRemoveBp)
    EVT_MENU(ID_ENABLE_BREAKPOINT, VqBreakpointListView::OnEnableBp)
    EVT_MENU(ID_DISABLE_BREAKPOINT, VqBreakpointListView::OnDisableBp)
    EVT_MENU(ID_REMOVE_BREAKPOINT, VqBreakpointListView::OnRemoveBp)
    EVT_UPDATE_UI(wxID_CLEAR, VqBreakpointListView::OnUpdateRemoveBp)
    EVT_MENU(wxID_CLEAR, VqBreakpointListView::OnRemoveBp)
    EVT_LIST_ITEM_ACTIVATED(wxID_ANY, VqBreakpointListView::OnItemActivated)
    EVT_KEY_DOWN(VqBreakpointListView::OnKeyDown)
    EVT_SIZE(VqBreakpointListView::OnSize)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(VqBreakpointView, wxPanel)
wxEND_EVENT_TABLE()

VqBreakpointListView::VqBreakpointListView(wxWindow* parent, VqBreakpointManager* manager)
    : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_NO_HEADER | wxBORDER_NONE,
                 wxDefaultValidator, wxS("listCtrl")),
      manager(manager), imageList(std::make_unique<wxImageList>(16, 16, true, 1))
{
    for (const int id : {VQ_IMAGE_BP, VQ_IMAGE_BP_DIS, VQ_IMAGE_BP_INV})
        imageList->Add(vqResource.getIcon(id));
    // SetImageList leaves ownership with the caller, so the member has to keep the images alive
    // for the control.
    SetImageList(imageList.get(), wxIMAGE_LIST_SMALL);
    InsertColumn(0, wxS("Location"), wxLIST_FORMAT_LEFT);
    refresh();
}

VqBreakpointListView::~VqBreakpointListView()
{
    deleteRows();
}

// The control does not free item data, so the rows are deleted here. Each pointer is cleared at
// once, so that an event raised while the items go finds no freed Row.
void VqBreakpointListView::deleteRows()
{
    for (long i = 0; i < GetItemCount(); ++i) {
        delete rowAt(i);
        SetItemPtrData(i, 0);
    }
    DeleteAllItems();
}

void VqBreakpointListView::refresh()
{
    Freeze();
    // The selection is remembered by breakpoint id, as row numbers and lines may differ after the
    // rebuild. It has to be read before deleteRows frees the rows.
    std::unordered_set<unsigned long> selectedIds;
    for (long i = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i >= 0;
         i = GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        selectedIds.insert(rowAt(i)->id);
    deleteRows();
    for (const wxString& file : manager->getFiles()) {
        const wxString name = wxFileName(file).GetFullName();
        const int count = manager->getBpCount(file);
        for (int index = 0; index < count; ++index) {
            int line = 0;
            bool enabled = false;
            bool valid = false;
            unsigned long id = 0;
            // The manager's lock is not held between calls, so a breakpoint counted above may be
            // gone.
            if (!manager->getBp(file, index, line, enabled, valid, &id))
                continue;
            const long row = InsertItem(GetItemCount(), name + wxString::Format(wxS(", line %d"), line + 1),
                                        rowImage(enabled, valid));
            SetItemPtrData(row, reinterpret_cast<wxUIntPtr>(new Row{file, line, id}));
            if (selectedIds.count(id))
                SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        }
    }
    Thaw();
}

// The event table of this list handles the first three commands; the three for all breakpoints are
// left to a handler elsewhere.
std::unique_ptr<wxMenu> VqBreakpointListView::createContextMenu() const
{
    auto menu = std::make_unique<wxMenu>();
    const auto addRow = [&menu](int id, const wchar_t* caption, int image) {
        appendMenuItem(*menu, id, caption, wxEmptyString, image);
    };
    addRow(ID_ENABLE_BREAKPOINT, L"&Enable", -1);
    addRow(ID_DISABLE_BREAKPOINT, L"&Disable", -1);
    addRow(ID_REMOVE_BREAKPOINT, L"&Remove", -1);
    menu->AppendSeparator();
    addRow(ID_ENABLE_ALL_BPS, L"Enable All", VQ_IMAGE_BPS_ENABLE);
    addRow(ID_DISABLE_ALL_BPS, L"Disable All", VQ_IMAGE_BPS_DISABLE);
    addRow(ID_REMOVE_ALL_BPS, L"Remove All", -1);
    return menu;
}

// Asks the manager for the present state instead of trusting the row's icon; rows whose breakpoint
// no longer exists are passed over.
bool VqBreakpointListView::anySelected(bool enabled) const
{
    for (long i = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i >= 0;
         i = GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) {
        const Row* row = rowAt(i);
        bool isEnabled = false;
        bool valid = false;
        if (manager->getBp(row->file, row->line, isEnabled, valid) && isEnabled == enabled)
            return true;
    }
    return false;
}

void VqBreakpointListView::enableSelection(bool enable)
{
    std::set<wxString> changed;
    for (long i = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i >= 0;
         i = GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) {
        const Row* row = rowAt(i);
        if (manager->enableBp(row->file, row->line, enable))
            changed.insert(row->file);
        // Only the icon changes, so the selection stays. The state is read back because an enabled
        // breakpoint may need the invalid icon.
        bool enabled = false;
        bool valid = false;
        if (manager->getBp(row->file, row->line, enabled, valid))
            SetItemImage(i, rowImage(enabled, valid));
    }
    // Announced after the loop and once per file, so that nothing done in response can disturb the
    // walk over the rows.
    announce(changed);
}

void VqBreakpointListView::announce(const std::set<wxString>& files)
{
    for (const wxString& file : files)
        VqMainView::breakpointChanged(this, file);
}

void VqBreakpointListView::OnUpdateUnsuportedCommand(wxUpdateUIEvent& event)
{
    event.Enable(false);
}

void VqBreakpointListView::OnContextMenu(wxContextMenuEvent& event)
{
    const std::unique_ptr<wxMenu> menu = createContextMenu();
    popupContextMenu(this, menu.get(), event);
}

void VqBreakpointListView::OnUpdateEnableBp(wxUpdateUIEvent& event)
{
    event.Enable(anySelected(false));
}

void VqBreakpointListView::OnUpdateDisableBp(wxUpdateUIEvent& event)
{
    event.Enable(anySelected(true));
}

void VqBreakpointListView::OnUpdateRemoveBp(wxUpdateUIEvent& event)
{
    // Not GetSelectedItemCount: the control's count still holds rows deleted while selected.
    event.Enable(GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED) >= 0);
}

void VqBreakpointListView::OnEnableBp(wxCommandEvent&)
{
    enableSelection(true);
}

void VqBreakpointListView::OnDisableBp(wxCommandEvent&)
{
    enableSelection(false);
}

// The row goes even when the manager no longer has its breakpoint, but only a real removal is
// announced.
void VqBreakpointListView::OnRemoveBp(wxCommandEvent&)
{
    std::set<wxString> changed;
    // Deleting row i moves the next one into its place, and GetNextItem starts after the given
    // index, hence i - 1. With rows 2 and 3 selected, deleting 2 turns 3 into 2, and the search
    // from 1 finds it.
    for (long i = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i >= 0;
         i = GetNextItem(i - 1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) {
        const std::unique_ptr<Row> row(rowAt(i));
        if (manager->removeBp(row->file, row->line))
            changed.insert(row->file);
        // Cleared before the item is deleted, as the Row is freed at the end of this pass.
        SetItemPtrData(i, 0);
        DeleteItem(i);
    }
    announce(changed);
}

void VqBreakpointListView::OnItemActivated(wxListEvent& event)
{
    const Row* row = rowAt(event.GetIndex());
    if (viewScriptCallBack && row)
        viewScriptCallBack(viewScriptUserData, row->file, row->line, false);
}

// Plain Escape calls back with an empty file name and line -1 instead of a location. Other keys
// are skipped, so that the control's own handling, such as moving the selection, still works.
void VqBreakpointListView::OnKeyDown(wxKeyEvent& event)
{
    if (event.GetKeyCode() != WXK_ESCAPE || event.HasAnyModifiers() || event.ShiftDown()) {
        event.Skip();
        return;
    }
    if (viewScriptCallBack)
        viewScriptCallBack(viewScriptUserData, wxString(), -1, false);
}

void VqBreakpointListView::OnSize(wxSizeEvent& event)
{
    // The only column follows the width of the list: a client width of 300 gives a column of 290.
    SetColumnWidth(0, GetClientSize().x - 10);
    event.Skip();
}

VqBreakpointView::VqBreakpointView(wxWindow* parent, VqBreakpointManager* manager)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, wxEmptyString)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    listView = new VqBreakpointListView(this, manager);
    sizer->Add(listView, 1, wxEXPAND);
    SetSizer(sizer);
    isVisible = true;
}

// Once the panel is destroyed writeConfig stores 0, so a visible panel must be saved before it
// goes.
VqBreakpointView::~VqBreakpointView()
{
    isVisible = false;
}

// Without a configuration the answer is true and the flag is left alone; a missing entry also
// counts as visible.
bool VqBreakpointView::readConfig(wxConfigBase* config)
{
    if (!config)
        return true;
    isVisible = config->ReadLong(wxS("/Desktop/Breakpoints/Visible"), 1) != 0;
    return isVisible;
}

void VqBreakpointView::writeConfig(wxConfigBase* config)
{
    if (config)
        config->Write(wxS("/Desktop/Breakpoints/Visible"), isVisible ? 1L : 0L);
}
