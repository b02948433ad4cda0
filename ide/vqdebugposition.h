#pragma once
// The execution position of a debugging run, handed from the script thread to the main thread, and
// the once-per-line breakpoint test made with it. It touches no window: whoever owns it says how the
// main thread is told, so the hand-off runs in tests without a display.

#include "ide/textedit.h"

#include <wx/string.h>

#include <functional>
#include <mutex>

class VqBreakpointManager;

class VqDebugPosition {
public:
    // Tells the main thread that an unread position waits; called under the position's lock.
    using Notify = std::function<void()>;

    // An empty notifier tells nobody; any thread.
    void setNotify(Notify notify);
    // Script thread: stores a changed position and notifies unless an earlier one is still unread, so
    // at most one notice is ever pending and it finds the latest position.
    void set(const wxString& file, int line, int position);
    // Main thread: the latest position; the next change notifies again.
    void get(wxString& file, int& line, int& position);
    // The latest position, left unread; false while none was ever stored.
    bool peek(wxString& file, int& position) const;
    // Script thread, before each statement of a debugging run: stores the position and tells whether
    // the run must break there, which is only when the statement enters a line and an enabled
    // breakpoint covers it, so a line's other statements and a loop on one line stop once.
    bool reachStatement(const wxString& file, int line, int position, VqBreakpointManager& breakpoints);
    // Main thread: an edit of the file's text, which apply() hands to the script engine and says whether it
    // took. When it did, the position and the line entered last follow the edit, so that the latest position
    // is still the statement about to run. One lock around both: a position stored meanwhile is of the new text.
    bool followEdit(const wxString& file, const TextEdit& edit, const std::function<bool()>& apply);
    // While no statement runs: the next run's first statement counts as entering its line.
    void forgetLastExec();
    // Before a run: no position, so that the run's first one is told even where the last run ended.
    void clear();

private:
    mutable std::mutex mutex;
    Notify notify;
    bool read = true;
    wxString file;
    int line = -1;
    int position = -1;
    wxString lastExecFile;
    int lastExecLine = 0;
};
