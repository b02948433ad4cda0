#pragma once
// The Breakpoints page: every breakpoint of the manager as one row, to enable, disable, remove or
// jump to. It keeps no state of its own beyond what finds a row's breakpoint again.

#include "ide/vqscriptviewcallback.h"

#include <wx/listctrl.h>
#include <wx/panel.h>

#include <memory>
#include <set>

class VqBreakpointManager;
class wxConfigBase;
class wxImageList;
class wxMenu;

class VqBreakpointListView : public wxListCtrl {
public:
    VqBreakpointListView(wxWindow* parent, VqBreakpointManager* manager);
    ~VqBreakpointListView() override;

    void refresh();
    std::unique_ptr<wxMenu> createContextMenu() const;

    VqBreakpointManager* manager;
    std::unique_ptr<wxImageList> imageList;
    ScriptViewCallBack viewScriptCallBack = nullptr;
    wxObject* viewScriptUserData = nullptr;

private:
    // A row's item data: enough to find its breakpoint again.
    struct Row {
        wxString file;
        int line;
        unsigned long id;
    };

    Row* rowAt(long index) const { return reinterpret_cast<Row*>(GetItemData(index)); }
    void deleteRows();
    // Whether a selected row's breakpoint exists with this enabled state.
    bool anySelected(bool enabled) const;
    void enableSelection(bool enable);
    void announce(const std::set<wxString>& files);

    void OnUpdateUnsuportedCommand(wxUpdateUIEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnUpdateEnableBp(wxUpdateUIEvent& event);
    void OnUpdateDisableBp(wxUpdateUIEvent& event);
    void OnUpdateRemoveBp(wxUpdateUIEvent& event);
    void OnEnableBp(wxCommandEvent& event);
    void OnDisableBp(wxCommandEvent& event);
    void OnRemoveBp(wxCommandEvent& event);
    void OnItemActivated(wxListEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnSize(wxSizeEvent& event);

    wxDECLARE_EVENT_TABLE();
};

class VqBreakpointView : public wxPanel {
public:
    VqBreakpointView(wxWindow* parent, VqBreakpointManager* manager);
    ~VqBreakpointView() override;

    static bool readConfig(wxConfigBase* config);
    static void writeConfig(wxConfigBase* config);

    VqBreakpointListView* listView;
    static bool isVisible;

private:
    wxDECLARE_EVENT_TABLE();
};
