/*
 * Keeps the breakpoints of each script and answers, for a character offset, whether a run should
 * stop there. Operations work under a Scope, which holds the lock and, when it ends, sends out the
 * announcements queued meanwhile. Edits either patch the computed offsets or mark them invalid;
 * refreshPositions then parses the script with the lock released, and textVersion tells whether
 * the result still fits the text. A set leaves the list with its last breakpoint, and each set
 * stays sorted by line with no line twice. Pointers to sets hold good only under the lock.
 */
#include "ide/vqbp.h"

#include "omrellib/_debug.h"
#include "omrellib/_exception.h"
#include "vqs/vqsanalyse.h"
#include "vqs/vqserrorregister.h"
#include "vqs/vqsinput.h"
#include "vqs/vqsparser.h"
#include "vqs/vqssourceprovider.h"

#include <algorithm>

DBG_UNIT_REGISTER()

std::atomic<unsigned long> VqBreakpoint::autoId{0};

// The mutex is not recursive, so code inside a Scope must not call another public operation;
// shared steps live in private helpers such as removeLocked.
class VqBreakpointManager::Scope {
public:
    // Const operations open a Scope as well, yet the destructor has to empty the pending queue,
    // hence the cast.
    explicit Scope(const VqBreakpointManager& manager)
        : manager(const_cast<VqBreakpointManager&>(manager)), held(manager.lock)
    {
    }
    ~Scope()
    {
        // The queue and the announcer are taken while the lock is held and used after its release,
        // so an announcer can call back into the manager without a deadlock.
        std::vector<wxString> files;
        files.swap(manager.pending);
        const Announcer announcer = manager.announcer;
        held.unlock();
        if (announcer)
            for (const wxString& file : files)
                announcer(file);
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    VqBreakpointManager& manager;
    std::unique_lock<std::mutex> held;
};

namespace {

using Breakpoints = Omrel::Containers::VectorSortedT<VqBreakpoint, int>;

int indexOfLine(const Breakpoints& breakpoints, int line)
{
    VqBreakpoint key;
    key.line = line;
    const int pos = breakpoints.findPos(key);
    return pos < static_cast<int>(breakpoints.size()) && breakpoints.at(pos).line == line ? pos : -1;
}

// Until the positions are computed a breakpoint counts as valid; it turns invalid only when an
// analysis found no statement starting on its line.
bool validOf(const VqBreakpointSet& set, const VqBreakpoint& bp)
{
    return !set.positionsValid || !bp.positions.empty();
}

// Where the statements of one script text start, by line.
class StatementTable {
public:
    explicit StatementTable(const wxString& file);

    std::vector<int> onLine(int line) const
    {
        if (line < 0 || line >= static_cast<int>(lineStarts.size()))
            return {};
        const int end = line + 1 < static_cast<int>(lineStarts.size()) ? lineStarts[line + 1] : textLength;
        return {std::lower_bound(offsets.begin(), offsets.end(), lineStarts[line]),
                std::lower_bound(offsets.begin(), offsets.end(), end)};
    }

private:
    std::vector<int> lineStarts{0};  // a carriage return is an ordinary character
    std::vector<int> offsets;        // ascending; statements of included files are left out
    int textLength = 0;
};

StatementTable::StatementTable(const wxString& file)
{
    using namespace Omrel::VQS;
    DBG_TRACE(L"Calc start");
    const std::wstring name = file.ToStdWstring();
    VqsInputStream stream(name);
    ErrorRegisterObserver observer;
    VqsParser parser(&observer);
    parser.setInput(&stream);
    VqsAnalyseStruct analysis;
    try {
        parser.analyse(analysis);
    } catch (const Omrel::Exceptions::ExceptionBase&) {
        // The statements listed before the failure still place breakpoints.
    }
    const std::wstring text = vqsSourceProvider.getFileContent(name, false);
    textLength = static_cast<int>(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == L'\n')
            lineStarts.push_back(static_cast<int>(i + 1));
    for (const VqsLexerPosUnmanaged& pos : analysis.m_StepPositions)
        if (pos.m_FileName == name && pos.m_Offset >= 0 && pos.m_Offset < textLength)
            offsets.push_back(pos.m_Offset);
    // The binary searches in onLine need ascending offsets.
    std::sort(offsets.begin(), offsets.end());
    DBG_TRACE(L"Calc end");
}

} // namespace

void VqBreakpointManager::setAnnouncer(Announcer newAnnouncer)
{
    Scope scope(*this);
    announcer = std::move(newAnnouncer);
}

const VqBreakpointSet* VqBreakpointManager::findSet(const wxString& file) const
{
    for (const VqBreakpointSet* set : sets)
        if (set->file.length() == file.length() && set->file == file)
            return set;
    return nullptr;
}

VqBreakpointSet* VqBreakpointManager::getBreakpointSet(const wxString& file, bool create)
{
    if (auto* set = const_cast<VqBreakpointSet*>(findSet(file)))
        return set;
    if (!create)
        return nullptr;
    auto* set = new VqBreakpointSet;
    set->file = file;
    // A set made again under the name of one that went is no continuation of its text.
    set->textVersion = ++lastTextVersion;
    sets.push_back(set);
    return set;
}

// The old offsets stay in the set but go unread while positionsValid is false. The new version
// makes an analysis already running discard its result.
void VqBreakpointManager::textChanged(VqBreakpointSet& set)
{
    set.positionsValid = false;
    set.textVersion = ++lastTextVersion;
}

void VqBreakpointManager::eraseSet(const VqBreakpointSet* set)
{
    for (unsigned i = 0; i < sets.size(); ++i)
        if (sets[i] == set) {
            sets.eraseAt(i);
            return;
        }
}

bool VqBreakpointManager::removeBreakpointSet(wxString file)
{
    Scope scope(*this);
    const VqBreakpointSet* set = findSet(file);
    if (set)
        eraseSet(set);
    return set != nullptr;
}

// A line that already has a breakpoint is left as it is and gives false. That return can't leave
// an empty set behind, since a set created here has no breakpoint to collide with.
bool VqBreakpointManager::addBp(wxString file, int line)
{
    Scope scope(*this);
    VqBreakpointSet* set = getBreakpointSet(file, true);
    if (indexOfLine(set->breakpoints, line) >= 0)
        return false;
    VqBreakpoint bp;
    bp.id = ++VqBreakpoint::autoId;
    bp.line = line;
    // The text is the same, so textVersion stays: an analysis under way reads the breakpoints only
    // when it finishes and will place this one too.
    set->positionsValid = false;
    set->breakpoints.insertAt(static_cast<unsigned>(set->breakpoints.findPos(bp)), bp);
    return true;
}

bool VqBreakpointManager::removeLocked(const wxString& file, int line)
{
    VqBreakpointSet* set = getBreakpointSet(file, false);
    if (!set)
        return false;
    const int index = indexOfLine(set->breakpoints, line);
    if (index < 0)
        return false;
    // An empty set must not stay, as getFiles would go on listing its file.
    if (set->breakpoints.size() == 1) {
        eraseSet(set);
        return true;
    }
    // Offsets belong to one line each, so taking these out can't disable another breakpoint.
    if (set->positionsValid)
        for (int position : set->breakpoints.at(index).positions)
            set->enabledPositions.remove(position);
    set->breakpoints.eraseAt(static_cast<unsigned>(index));
    return true;
}

bool VqBreakpointManager::removeBp(wxString file, int line)
{
    Scope scope(*this);
    return removeLocked(file, line);
}

// False also means that the breakpoint already had the wanted state, so a caller can use the
// result to tell whether anything changed.
bool VqBreakpointManager::enableBp(wxString file, int line, bool enable)
{
    Scope scope(*this);
    VqBreakpointSet* set = getBreakpointSet(file, false);
    const int index = set ? indexOfLine(set->breakpoints, line) : -1;
    if (index < 0 || set->breakpoints[index].enabled == enable)
        return false;
    VqBreakpoint& bp = set->breakpoints[index];
    bp.enabled = enable;
    // Valid offsets are patched in place, which spares a new analysis; otherwise refreshPositions
    // builds them from the enabled flags.
    if (set->positionsValid)
        for (int position : bp.positions) {
            if (enable)
                set->enabledPositions.insert(position);
            else
                set->enabledPositions.remove(position);
        }
    return true;
}

bool VqBreakpointManager::moveBp(wxString file, int fromLine, int toLine)
{
    Scope scope(*this);
    VqBreakpointSet* set = getBreakpointSet(file, false);
    if (!set)
        return false;
    // When another breakpoint holds the target line it stays, and the moved one is dropped.
    if (indexOfLine(set->breakpoints, toLine) >= 0)
        return removeLocked(file, fromLine);
    const int index = indexOfLine(set->breakpoints, fromLine);
    if (index < 0)
        return false;
    // The copy keeps the id and the enabled state. It is taken out before findPos is asked, so
    // that the new place is counted in the list without it.
    VqBreakpoint bp = set->breakpoints[index];
    set->breakpoints.eraseAt(static_cast<unsigned>(index));
    bp.line = toLine;
    set->breakpoints.insertAt(static_cast<unsigned>(set->breakpoints.findPos(bp)), bp);
    set->positionsValid = false;
    return true;
}

void VqBreakpointManager::finishShift(VqBreakpointSet& set)
{
    Breakpoints& bps = set.breakpoints;
    // Going backwards, each erase leaves the indexes still to be visited unchanged. Equal lines
    // are neighbours because the shifts keep the order.
    for (int i = static_cast<int>(bps.size()) - 1; i > 0; --i)
        if (bps[i - 1].line == bps[i].line)
            bps.eraseAt(static_cast<unsigned>(i));
    // Copied now because the set may be gone by the time its file is announced.
    const wxString file = set.file;
    if (bps.size() == 0)
        eraseSet(&set);
    else
        textChanged(set);
    announce(file);
}

bool VqBreakpointManager::addLines(wxString file, int fromLine, int toLine)
{
    Scope scope(*this);
    VqBreakpointSet* set = getBreakpointSet(file, false);
    if (!set)
        return false;
    bool moved = false;
    for (int i = static_cast<int>(set->breakpoints.size()) - 1; i >= 0; --i) {
        VqBreakpoint& bp = set->breakpoints[i];
        if (bp.line > fromLine) {
            bp.line += toLine - fromLine;
            moved = true;
        }
    }
    if (!moved)
        return false;
    finishShift(*set);
    return true;
}

bool VqBreakpointManager::removeLines(wxString file, int fromLine, int toLine)
{
    Scope scope(*this);
    VqBreakpointSet* set = getBreakpointSet(file, false);
    if (!set)
        return false;
    bool changed = false;
    for (int i = static_cast<int>(set->breakpoints.size()) - 1; i >= 0; --i) {
        VqBreakpoint& bp = set->breakpoints[i];
        if (bp.line > fromLine && bp.line < toLine) {
            set->breakpoints.eraseAt(static_cast<unsigned>(i));
            changed = true;
        } else if (bp.line >= toLine) {
            bp.line -= toLine - fromLine;
            changed = true;
        }
    }
    if (!changed)
        return false;
    finishShift(*set);
    return true;
}

// Nothing is announced or computed here; the next calcPositions or isBreakpoint does the analysis.
void VqBreakpointManager::invalidatePositions(wxString file)
{
    Scope scope(*this);
    if (VqBreakpointSet* set = getBreakpointSet(file, false))
        textChanged(*set);
}

void VqBreakpointManager::invalidateAllPositions()
{
    Scope scope(*this);
    for (VqBreakpointSet* set : sets)
        textChanged(*set);
}

// A file without breakpoints gives an empty list, which restoreBreakpoints takes as an order to
// remove the file's set.
VqBreakpointsSaved VqBreakpointManager::saveBreakpoints(wxString file) const
{
    Scope scope(*this);
    VqBreakpointsSaved saved;
    for (unsigned i = 0; i < sets.size(); ++i)
        if (sets[i]->file == file) {
            saved.order = i;
            saved.breakpoints.assign(sets[i]->breakpoints.begin(), sets[i]->breakpoints.end());
        }
    return saved;
}

void VqBreakpointManager::restoreBreakpoints(wxString file, const VqBreakpointsSaved& saved)
{
    Scope scope(*this);
    VqBreakpointSet* set = getBreakpointSet(file, false);
    if (saved.breakpoints.empty()) {
        if (set)
            eraseSet(set);
    } else {
        if (!set) {
            set = new VqBreakpointSet;
            set->file = file;
            // The list may have become shorter since the save, so the saved place is capped at its
            // end.
            sets.insertAt(std::min(saved.order, sets.size()), set);
        }
        set->breakpoints.assign(saved.breakpoints.begin(), saved.breakpoints.end());
        // The saved offsets belong to the text at the time of the save. The ids are kept, so a
        // breakpoint is still recognised as the same one.
        for (VqBreakpoint& bp : set->breakpoints)
            bp.positions.clear();
        set->enabledPositions.clear();
        textChanged(*set);
    }
    announce(file);
}

void VqBreakpointManager::calcPositions(wxString file)
{
    refreshPositions(file);
}

// Notes the version, analyses without the lock, then locks again and compares. If the version was
// 7 at the start and is 8 now, the table describes an older text and the loop starts over.
bool VqBreakpointManager::refreshPositions(const wxString& file)
{
    for (;;) {
        unsigned long version = 0;
        {
            Scope scope(*this);
            const VqBreakpointSet* set = findSet(file);
            if (!set)
                return false;
            version = set->textVersion;
        }
        const StatementTable table(file);
        Scope scope(*this);
        // Looked up again, since the set may have been erased during the analysis.
        VqBreakpointSet* set = getBreakpointSet(file, false);
        if (!set)
            return false;
        if (set->textVersion != version)
            continue;
        set->enabledPositions.clear();
        // Uses the breakpoints as they are now, including those added, moved or switched while the
        // analysis ran.
        for (VqBreakpoint& bp : set->breakpoints) {
            bp.positions = table.onLine(bp.line);
            if (bp.enabled)
                for (int position : bp.positions)
                    set->enabledPositions.insert(position);
        }
        set->positionsValid = true;
        announce(file);
        return true;
    }
}

// The Scope ends with the loop's body, so refreshPositions in the condition runs unlocked and can
// take the lock itself. The test is then repeated, as the text may have changed again in between.
// The first call after a change therefore pays for an analysis on the calling thread; later ones
// are a lookup.
bool VqBreakpointManager::isBreakpoint(wxString file, int position)
{
    do {
        Scope scope(*this);
        const VqBreakpointSet* set = findSet(file);
        if (!set)
            return false;
        if (set->positionsValid)
            return set->enabledPositions.contains(position);
    } while (refreshPositions(file));
    return false;
}

int VqBreakpointManager::getBpCount(wxString file) const
{
    Scope scope(*this);
    const VqBreakpointSet* set = findSet(file);
    return set ? static_cast<int>(set->breakpoints.size()) : 0;
}

// The count and the entries are read under separate locks, so an index from an earlier getBpCount
// may be out of range by now; that gives false and leaves the outputs untouched.
bool VqBreakpointManager::getBp(wxString file, int index, int& line, bool& enabled, bool& valid,
                                unsigned long* id) const
{
    Scope scope(*this);
    const VqBreakpointSet* set = findSet(file);
    if (!set || index < 0 || index >= static_cast<int>(set->breakpoints.size()))
        return false;
    const VqBreakpoint& bp = set->breakpoints.at(index);
    line = bp.line;
    enabled = bp.enabled;
    valid = validOf(*set, bp);
    if (id)
        *id = bp.id;
    return true;
}

bool VqBreakpointManager::getBp(wxString file, int line, bool& enabled, bool& valid, unsigned long* id) const
{
    Scope scope(*this);
    const VqBreakpointSet* set = findSet(file);
    const int index = set ? indexOfLine(set->breakpoints, line) : -1;
    if (index < 0)
        return false;
    const VqBreakpoint& bp = set->breakpoints.at(index);
    enabled = bp.enabled;
    valid = validOf(*set, bp);
    if (id)
        *id = bp.id;
    return true;
}

void VqBreakpointManager::enableAll()
{
    Scope scope(*this);
    for (VqBreakpointSet* set : sets) {
        for (VqBreakpoint& bp : set->breakpoints) {
            bp.enabled = true;
            if (set->positionsValid)
                for (int position : bp.positions)
                    set->enabledPositions.insert(position);
        }
        // Only queued here, so the announcer can't alter the list while the loop walks it.
        announce(set->file);
    }
}

void VqBreakpointManager::disableAll()
{
    Scope scope(*this);
    for (VqBreakpointSet* set : sets) {
        for (VqBreakpoint& bp : set->breakpoints)
            bp.enabled = false;
        if (set->positionsValid)
            set->enabledPositions.clear();
        announce(set->file);
    }
}

void VqBreakpointManager::removeAll()
{
    Scope scope(*this);
    dropAllSets();
    announce(wxString());
}

// Unlike removeAll, tells nobody.
void VqBreakpointManager::clear()
{
    Scope scope(*this);
    dropAllSets();
}

void VqBreakpointManager::dropAllSets()
{
    while (sets.size() > 0)
        sets.eraseAt(sets.size() - 1);
}

// Without a set under the new name the old set is just renamed and keeps its place in the list;
// otherwise its breakpoints are merged into the existing one. Equal names change and announce
// nothing.
bool VqBreakpointManager::renameFile(wxString from, wxString to)
{
    Scope scope(*this);
    VqBreakpointSet* source = getBreakpointSet(from, false);
    if (!source || from == to)
        return source != nullptr;
    if (VqBreakpointSet* target = getBreakpointSet(to, false)) {
        for (const VqBreakpoint& bp : source->breakpoints)
            if (indexOfLine(target->breakpoints, bp.line) < 0) {
                VqBreakpoint moved = bp;
                // The offsets are computed afresh for the target, so none are carried over.
                moved.positions.clear();
                target->breakpoints.insertAt(static_cast<unsigned>(target->breakpoints.findPos(moved)), moved);
            }
        textChanged(*target);
        target->enabledPositions.clear();
        eraseSet(source);
    } else {
        source->file = to;
        textChanged(*source);
        source->enabledPositions.clear();
    }
    announce(from);
    announce(to);
    return true;
}

std::vector<wxString> VqBreakpointManager::getFiles() const
{
    // The names are copied out, so the caller can go through them without the lock and call other
    // operations.
    Scope scope(*this);
    std::vector<wxString> files;
    for (const VqBreakpointSet* set : sets)
        files.push_back(set->file);
    return files;
}
