#pragma once
// Pops a window's context menu up where it was asked for: at the mouse, or for a request from the
// keyboard (no position) a quarter into the window.

#include <wx/event.h>
#include <wx/menu.h>
#include <wx/window.h>

inline void popupContextMenu(wxWindow* window, wxMenu* menu, const wxContextMenuEvent& event)
{
    wxPoint pos = event.GetPosition();
    if (pos == wxDefaultPosition)
        pos = wxPoint(window->GetClientSize().x / 4, window->GetClientSize().y / 4);
    else
        pos = window->ScreenToClient(pos);
    window->PopupMenu(menu, pos);
}
