#pragma once
// All breakpoints of the IDE: per script, by line, with the character offsets of the statements
// that begin on each line, so the debugger's stop test is a set lookup. Every public operation
// holds the manager's lock (the script thread asks isBreakpoint while the GUI edits), but never
// through a script's analysis: that runs aside and its result goes in under the lock. Changes are
// announced through the installed announcer after the lock is released.

#include "omrellib/_btree.h"
#include "omrellib/_vector.h"

#include <wx/string.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

struct VqBreakpoint {
    unsigned long id = 0;
    bool enabled = true;
    int line = 0;
    std::vector<int> positions;  // empty until computed

    // The next new breakpoint's id is one above; never reset.
    static std::atomic<unsigned long> autoId;

    // The key of the sorted vector.
    explicit operator int() const { return line; }
};

struct VqBreakpointSet {
    wxString file;
    Omrel::Containers::VectorSortedT<VqBreakpoint, int> breakpoints;
    bool positionsValid = false;
    Omrel::Containers::Set<int> enabledPositions;
    // Changes with every edit of the script's lines: an analysis of an older text is not taken.
    unsigned long textVersion = 0;
};

// A script's breakpoints at one moment, to be put back later.
struct VqBreakpointsSaved {
    std::vector<VqBreakpoint> breakpoints;
    unsigned order = 0;  // the script's place among the files with breakpoints
};

class VqBreakpointManager {
public:
    // Told the file whose breakpoints changed; an empty name stands for all files.
    using Announcer = std::function<void(const wxString& file)>;

    void setAnnouncer(Announcer announcer);

    bool addBp(wxString file, int line);
    bool removeBp(wxString file, int line);
    bool enableBp(wxString file, int line, bool enable);
    bool moveBp(wxString file, int fromLine, int toLine);
    // Lines were inserted after fromLine (toLine - fromLine of them); announces a change.
    bool addLines(wxString file, int fromLine, int toLine);
    // The text from line fromLine to line toLine was deleted; announces a change.
    bool removeLines(wxString file, int fromLine, int toLine);
    void invalidatePositions(wxString file);
    // Every script's text may have changed, as when the engine reads them all again.
    void invalidateAllPositions();
    [[nodiscard]] VqBreakpointsSaved saveBreakpoints(wxString file) const;
    // The script's breakpoints become the saved ones again, in the script's place among the files, as
    // when an edit is taken back; announces the file.
    void restoreBreakpoints(wxString file, const VqBreakpointsSaved& saved);
    // Analyses the script's text in the source provider; announces the file.
    void calcPositions(wxString file);
    // The stop test: whether a statement starting at this character offset is on an enabled
    // breakpoint's line. Any thread.
    bool isBreakpoint(wxString file, int position);
    int getBpCount(wxString file) const;
    bool getBp(wxString file, int index, int& line, bool& enabled, bool& valid, unsigned long* id = nullptr) const;
    bool getBp(wxString file, int line, bool& enabled, bool& valid, unsigned long* id = nullptr) const;
    void enableAll();
    void disableAll();
    void removeAll();
    void clear();
    // A script got a new name: its breakpoints follow it. A line that already has a breakpoint
    // under the new name keeps that one. Announces both names; false when the old name has none.
    bool renameFile(wxString from, wxString to);
    // The files that have breakpoints, in the order they got their first.
    std::vector<wxString> getFiles() const;
    bool removeBreakpointSet(wxString file);

private:
    VqBreakpointSet* getBreakpointSet(const wxString& file, bool create);
    const VqBreakpointSet* findSet(const wxString& file) const;
    void eraseSet(const VqBreakpointSet* set);
    void dropAllSets();
    bool removeLocked(const wxString& file, int line);
    // The script's text changed under the set's breakpoints.
    void textChanged(VqBreakpointSet& set);
    // Analyses the script without the lock and takes the result unless the text changed meanwhile,
    // then tries again; false when the file has no breakpoints (any more).
    bool refreshPositions(const wxString& file);
    // Duplicates after a shift keep the earlier breakpoint; an emptied set goes.
    void finishShift(VqBreakpointSet& set);
    void announce(const wxString& file) { pending.push_back(file); }

    // Holds the lock for one public operation and announces what it queued once released.
    class Scope;

    mutable std::mutex lock;
    Omrel::Containers::VectorPtr<VqBreakpointSet, true> sets;
    Announcer announcer;
    std::vector<wxString> pending;  // announcements waiting for the lock's release
    unsigned long lastTextVersion = 0;
};
