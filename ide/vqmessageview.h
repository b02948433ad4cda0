#pragma once
// The Messages page: the main frame's user messages as coloured lines under a toolbar with Save,
// the time and location switches, the type filter and a gauge shown while a long list is redrawn.

#include "vqusrmsg.h"

#include <wx/config.h>
#include <wx/gauge.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include <memory>
#include <vector>

wxDECLARE_EVENT(VQ_MESSAGE_VIEW_REFRESH, wxCommandEvent);

struct VqMessageFilter {
    const wchar_t* name;
    int mask;
};
extern const VqMessageFilter messageFilter[4];

class VqMessageViewTextCtrl : public wxTextCtrl {
public:
    VqMessageViewTextCtrl(wxWindow* parent, int id, const wxString& value, VqUserMessageList* list, wxGauge* gauge);

    void drawMsg(const VqUserMessage* message, int index);
    void drawMsgRange(int first, int end);
    // Draws what the list gained since the last draw; a batch drawn during another's message box
    // thus lands below it, and nothing is drawn twice.
    void drawNew();
    void refresh();
    // Deletes every message of the list, which the whole frame shares.
    void clearAll();
    static bool setFilter(const wxString& name);
    // The message drawn on a line of the text, null for a line without one.
    const VqUserMessage* messageAt(long line) const;
    std::unique_ptr<wxMenu> createContextMenu() const;

    static wxString filter;
    static int filterMask;
    static bool showTime;
    static bool showLocation;

    VqUserMessageList* userMessages;
    std::vector<int> lineToMessage;
    wxGauge* progressGauge;

private:
    void OnActivate(wxCommandEvent& event);
    void OnUpdateUndo(wxUpdateUIEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnCopy(wxCommandEvent& event);
    void OnSelectAll(wxCommandEvent& event);
    void OnClearAll(wxCommandEvent& event);
    void OnUpdateCopy(wxUpdateUIEvent& event);
    void OnUpdateSelectAll(wxUpdateUIEvent& event);
    void OnUpdateClearAll(wxUpdateUIEvent& event);
    void OnLMouseDClick(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);

    size_t drawnCount = 0;  // list entries already offered to drawMsg

    wxDECLARE_EVENT_TABLE();
};

class VqMessageView : public wxPanel {
public:
    VqMessageView(wxWindow* parent, VqUserMessageList* list);
    ~VqMessageView() override;

    // Applies the stored filter and switches; true when the page is to be opened at start.
    static bool readConfig(wxConfigBase* config);
    static void writeConfig(wxConfigBase* config);

    static bool isVisible;
    static wxRect gaugeRect;

    VqMessageViewTextCtrl* messageText = nullptr;

private:
    void OnCheckBox(wxCommandEvent& event);
    void OnCombobox(wxCommandEvent& event);

    wxDECLARE_EVENT_TABLE();
};
