#pragma once
// An edit of a script page as the main window receives it: int = character offset where the change
// starts, extra long = where the replaced range ends, string = the inserted text, event object = the
// page, client data = non-null when an undo step made it.

#include <wx/event.h>

class VqScriptChangedEvent : public wxCommandEvent {
public:
    VqScriptChangedEvent(wxEventType type, int id, int generation, int serial)
        : wxCommandEvent(type, id), generation(generation), serial(serial)
    {
    }
    wxEvent* Clone() const override { return new VqScriptChangedEvent(*this); }

    // The page's change generation when the edit was reported: once the page has started another,
    // the edit was taken back or the engine's copy it was meant for is gone.
    int generation;
    // How many edits the page had reported with this one: those from a refused one on are the ones the
    // engine did not take.
    int serial;
};

wxDECLARE_EVENT(VQ_SCRIPT_CHANGED, VqScriptChangedEvent);
