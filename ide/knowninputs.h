#pragma once
// The files the program reads that its own writes (the preferences, the IDE's workspace) must not
// reach: known from the command line at start-up, and in the IDE from each project it opens, for the
// rest of the session, since the preferences are written as it closes. A write that would reach one
// of them is refused, not made; a link that leads elsewhere is followed.

#include <wx/string.h>

#include <vector>

// A file the program reads, with what it is to the user ("the script file").
struct RunInput {
    wxString description;
    wxString name;
};

// Adds to the known files those not known yet; any thread.
void addKnownInputs(const std::vector<RunInput>& inputs);

// Why the program's own file, what it is to the user (as "the workspace file") and its name, may not
// be written: it leads to another file the program reads ("The workspace file '…' and the project
// file '…' are the same file."). Empty when it may. Any thread.
wxString knownInputWrittenAt(const wxString& what, const wxString& name);

// Why a file that is written by replacing its name (the class cache), what it is to the user and its
// name, may not be written there: one of the inputs, other than itself, is read through that name.
// Empty when it may.
wxString readThroughReason(const wxString& what, const wxString& name, const std::vector<RunInput>& inputs);

// The same against the known files. Any thread.
wxString knownInputReadThrough(const wxString& what, const wxString& name);
