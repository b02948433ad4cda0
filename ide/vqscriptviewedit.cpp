// The editor's execution line, its breakpoints, and the reports of every edit to the main window,
// the breakpoint manager and the analysis.
#include "ide/vqbp.h"
#include "ide/vqconfig.h"
#include "ide/vqmainview.h"
#include "ide/vqscriptview.h"
#include "runner/vqrunner.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

constexpr int breakpointMarkers = (1 << VqScriptView::mkBreakpoint) | (1 << VqScriptView::mkBreakpointDisabled) |
                                  (1 << VqScriptView::mkBreakpointInvalid);

// Modification notification bits of the control.
constexpr int modInsert = 0x1, modDelete = 0x2, modUser = 0x10, modUndo = 0x20, modRedo = 0x40, modLastStep = 0x100,
              modMarker = 0x200, modBeforeInsert = 0x400, modBeforeDelete = 0x800, modStartAction = 0x2000;

bool isBlank(int c) { return c == ' ' || (c >= 9 && c <= 13); }

} // namespace

wxString VqScriptView::scriptName()
{
    return VqMainView::getScriptName(this);
}

int VqScriptView::lineOfDebugMarker()
{
    return debugLineHandle >= 0 ? MarkerLineFromHandle(debugLineHandle) : -1;
}

void VqScriptView::setDebugLine(int line, int position)
{
    if (lineOfDebugMarker() != line) {
        unsetDebugLine();
        debugLineHandle = MarkerAdd(line, mkDebugLine);
    }
    const int onScreen = LinesOnScreen();
    const int first = GetFirstVisibleLine();
    // The last line is not scrolled to.
    if (line < first || (line + 1 < GetLineCount() && line + 1 > first + onScreen))
        SetFirstVisibleLine(std::max(0, line - onScreen / 2));
    if (position >= 0)
        SetEmptySelection(correctPosToMultiByteLen(0, position));
    SetFocus();
}

void VqScriptView::unsetDebugLine()
{
    if (debugLineHandle >= 0)
        MarkerDeleteHandle(debugLineHandle);
    debugLineHandle = -1;
}

void VqScriptView::refreshDebugLine()
{
    wxString file;
    int offset = 0;
    if (!VqMainView::getRunningPosition(file, offset) || file != scriptName())
        return;
    const int line = LineFromPosition(correctPosToMultiByteLen(0, offset));
    if (line >= 0 && line != lineOfDebugMarker()) {
        unsetDebugLine();
        debugLineHandle = MarkerAdd(line, mkDebugLine);
    }
}

void VqScriptView::addBreakpointMarker(int line, bool enabled, bool valid)
{
    MarkerAdd(line, !enabled ? mkBreakpointDisabled : valid ? mkBreakpoint : mkBreakpointInvalid);
}

void VqScriptView::refreshBreakpoints()
{
    MarkerDeleteAll(mkBreakpoint);
    MarkerDeleteAll(mkBreakpointDisabled);
    MarkerDeleteAll(mkBreakpointInvalid);
    const wxString name = scriptName();
    for (int i = 0; i < breakpointManager->getBpCount(name);) {
        int line = 0;
        bool enabled = false, valid = false;
        if (!breakpointManager->getBp(name, i, line, enabled, valid))
            break;
        if (line >= 0 && line < GetLineCount()) {
            addBreakpointMarker(line, enabled, valid);
            ++i;
        } else {
            // The next one now has this index.
            breakpointManager->removeBp(name, line);
        }
    }
}

bool VqScriptView::deleteBreakpointMarker(int line)
{
    const int markers = MarkerGet(line);
    for (int marker : {mkBreakpoint, mkBreakpointDisabled, mkBreakpointInvalid})
        if (markers & (1 << marker)) {
            MarkerDelete(line, marker);
            return true;
        }
    return false;
}

bool VqScriptView::toggleBpOnLine(int line)
{
    const wxString name = scriptName();
    if (deleteBreakpointMarker(line)) {
        breakpointManager->removeBp(name, line);
    } else {
        const int position = searchNearestExecutionPoint(line);
        if (position >= CountCharacters(0, GetLength()))
            return false;
        const int target = LineFromPosition(correctPosToMultiByteLen(0, position));
        if (GetCurrentLine() != target)
            GotoPos(PositionFromLine(target));
        if (!(MarkerGet(target) & breakpointMarkers)) {
            MarkerAdd(target, mkBreakpoint);
            breakpointManager->addBp(name, target);
        }
        EnsureCaretVisible();
    }
    VqMainView::breakpointChanged(this, name);
    return true;
}

int VqScriptView::searchNearestExecutionPoint(int line)
{
    const int start = correctPos(PositionFromLine(line));
    const int total = CountCharacters(0, GetLength());
    int best = total;
    for (const Omrel::VQS::VqsLexerPosUnmanaged& point : executionPoints) {
        if (point.m_Offset >= start && point.m_Offset < best)
            best = point.m_Offset;
        if (best == start)
            break;
    }
    if (best < total || (!executionPoints.empty() && syntaxErrors.empty()))
        return best;
    // No clean analysis: the first line that is neither blank nor comment.
    for (int l = line; l < GetLineCount(); ++l) {
        wxString text = GetLine(l);
        text.Trim(true);
        if (text.empty() || text.StartsWith("//") || commentedLine(l))
            continue;
        return correctPos(PositionFromLine(l));
    }
    return total;
}

bool VqScriptView::commentedLine(int line)
{
    const int start = PositionFromLine(line);
    const int end = GetLineEndPosition(line);
    // Lines below the view may not be coloured yet.
    if (GetEndStyled() < end)
        Colourise(GetEndStyled(), end);
    for (int p = start; p < end; ++p) {
        const int style = GetStyleAt(p) & 0x1F;
        if (!isBlank(GetCharAt(p)) && style != VqsStyle::Comment && style != VqsStyle::CommentLine)
            return false;
    }
    return true;
}

void VqScriptView::enableBp(int line, bool enable)
{
    if (!deleteBreakpointMarker(line))
        return;
    const wxString name = scriptName();
    const bool changed = breakpointManager->enableBp(name, line, enable);
    // Drawn again also when nothing changed, so the line keeps its marker.
    bool enabled = false, valid = false;
    if (breakpointManager->getBp(name, line, enabled, valid))
        addBreakpointMarker(line, enabled, valid);
    if (changed)
        VqMainView::breakpointChanged(this, name);
}

void VqScriptView::OnMarginClick(wxStyledTextEvent& event)
{
    if (event.GetMargin() == 0)
        toggleBpOnLine(LineFromPosition(event.GetPosition()));
}

void VqScriptView::OnBpToggle(wxCommandEvent&)
{
    toggleBpOnLine(GetCurrentLine());
}

void VqScriptView::OnBpEnable(wxCommandEvent&)
{
    enableBp(GetCurrentLine(), true);
}

void VqScriptView::OnBpDisable(wxCommandEvent&)
{
    enableBp(GetCurrentLine(), false);
}

void VqScriptView::OnUpdateBpEnable(wxUpdateUIEvent& event)
{
    event.Enable(MarkerGet(GetCurrentLine()) & (1 << mkBreakpointDisabled));
}

void VqScriptView::OnUpdateBpDisable(wxUpdateUIEvent& event)
{
    event.Enable(MarkerGet(GetCurrentLine()) & ((1 << mkBreakpoint) | (1 << mkBreakpointInvalid)));
}

void VqScriptView::reportEdit(int position, int endOffset, const wxString& text, bool undo)
{
    if (restoringChange) {
        ++restore.modifications;
        if (restore.untaken > 0)
            --restore.untaken;
        else
            restore.forEngine.push_back({position, endOffset, position == endOffset ? text.ToStdWstring() : L""});
        return;
    }
    // Taken back before anyone heard of it.
    if (rollingBack)
        return;
    // An action the bound refuses is taken back whole: its edits are reported once it is done.
    if (!actions.empty()) {
        actions.back().reports.push_back({position, endOffset, text, undo});
        return;
    }
    postEdit({position, endOffset, text, undo});
}

void VqScriptView::postEdit(const ReportedEdit& edit)
{
    VqScriptChangedEvent event(VQ_SCRIPT_CHANGED, GetId(), changeGeneration, ++reportedEdits);
    event.SetInt(edit.position);
    event.SetExtraLong(edit.endOffset);
    event.SetString(edit.text);
    event.SetEventObject(this);
    event.SetClientData(reinterpret_cast<void*>(static_cast<uintptr_t>(edit.undo ? 1 : 0)));
    VqMainView::processEvent(event);
}

void VqScriptView::OnModified(wxStyledTextEvent& event)
{
    const int type = event.GetModificationType();
    if (type & wxSTC_MOD_INSERTCHECK) {
        holdToBound(event.GetLength());
        return;
    }
    // An insertion the bound refused: nothing went in.
    if ((type & (modBeforeInsert | modInsert)) && event.GetLength() == 0) {
        if ((type & modInsert) && std::exchange(insertionRefused, false))
            SetReadOnly(false);
        return;
    }
    if (type & (modInsert | modDelete)) {
        followLines(event.GetPosition(), event.GetLinesAdded());
        if (event.GetLinesAdded() != 0)
            fitLineNumberMargin();
    }
    if ((type & modMarker) || !notifyChanges)
        return;
    noteActionModification(type);
    if (!restoringChange)
        noteMarksOfStep(type);
    const bool marksFollow = !(restoringChange && restore.marksPutBack);
    const int position = event.GetPosition();
    const int length = event.GetLength();
    if (type & modInsert) {
        const wxString text = event.GetText();
        const int offset = correctPos(position);
        reportEdit(offset, offset, text, type & modUndo);
        followEdit({offset, offset, static_cast<int>(text.length())});
        if (marksFollow)
            marksFollowInsertion(position, static_cast<int>(text.Freq('\n')));
    } else if (type & modBeforeDelete) {
        const int offset = correctPos(position);
        const int end = offset + CountCharacters(position, position + length);
        reportEdit(offset, end, event.GetText(), type & modUndo);
        followEdit({offset, end, 0});
        if (marksFollow)
            marksFollowDeletion(position, length);
    }
    if (type & (modInsert | modDelete)) {
        if (editPrefs.autoCodeComplete || editPrefs.autoCheckSyntax) {
            // After the edit's report, which gives the engine the text to analyse.
            if (actions.empty())
                analyse();
            else
                actions.back().analyse = true;
        } else {
            executionPoints.clear();
            syntaxErrors.clear();
        }
    }
}

void VqScriptView::marksFollowInsertion(int position, int lineFeeds)
{
    const wxString name = scriptName();
    if (lineFeeds == 0) {
        breakpointManager->invalidatePositions(name);
        return;
    }
    int line = LineFromPosition(position);
    if (position == PositionFromLine(line)) {
        wxCommandEvent inserted(VQ_NEWLINE_INSERTED, GetId());
        inserted.SetInt(line);
        inserted.SetExtraLong(lineFeeds);
        GetEventHandler()->AddPendingEvent(inserted);
        --line;
    }
    breakpointManager->addLines(name, line, line + lineFeeds);
}

void VqScriptView::marksFollowDeletion(int position, int length)
{
    const wxString name = scriptName();
    const int first = LineFromPosition(position);
    const int last = LineFromPosition(position + length);
    if (first == last) {
        breakpointManager->invalidatePositions(name);
        return;
    }
    // The first line's text goes with the range: so does its breakpoint, which would otherwise land on
    // the statement that moves up.
    const bool removed = position == PositionFromLine(first) && breakpointManager->removeBp(name, first);
    if (!breakpointManager->removeLines(name, first, last) && removed)
        VqMainView::breakpointChanged(nullptr, name);
}

void VqScriptView::noteMarksOfStep(int type)
{
    if (type & (modBeforeInsert | modBeforeDelete)) {
        // Only a script that stands in the text can refuse an edit, which is then taken back.
        if (type & (modUser | modRedo))
            marksBeforeEdit = runner && runner->scriptThread.running() ? std::optional(currentMarks()) : std::nullopt;
        return;
    }
    if (!(type & (modInsert | modDelete)))
        return;
    // The control says which typed edit begins a step; a redo step begins with its first modification.
    const bool beginsStep = (type & modUser) ? (type & modStartAction) != 0 : (type & modRedo) && !redoStepOpen;
    if (beginsStep) {
        // A deletion was reported before it was made; an insertion is reported once this returns. Reports
        // that wait for their action's end get their serials in turn.
        const int reported = reportedEdits + pendingReports();
        const int firstEdit = (type & modInsert) ? reported + 1 : reported;
        if (marksBeforeEdit)
            marksBeforeSteps.emplace_back(firstEdit, *marksBeforeEdit);
        else
            marksBeforeSteps.clear();
    }
    redoStepOpen = (type & modRedo) && !(type & modLastStep);
}

std::optional<VqScriptView::LineMarks> VqScriptView::takeMarksBeforeStepOf(int serial)
{
    const auto later = std::find_if(marksBeforeSteps.begin(), marksBeforeSteps.end(),
                                    [serial](const auto& step) { return step.first > serial; });
    if (later == marksBeforeSteps.begin())
        return std::nullopt;
    std::optional<LineMarks> marks = std::move(std::prev(later)->second);
    marksBeforeSteps.erase(std::prev(later), marksBeforeSteps.end());
    return marks;
}

VqScriptView::LineMarks VqScriptView::currentMarks()
{
    LineMarks marks{breakpointManager->saveBreakpoints(scriptName()), {}};
    for (int i = 0; i < static_cast<int>(marks.bookmarkLines.size()); ++i)
        marks.bookmarkLines[i] = bookmarkLine(i);
    return marks;
}

void VqScriptView::putBackMarks(const LineMarks& marks)
{
    breakpointManager->restoreBreakpoints(scriptName(), marks.breakpoints);
    // Now, not once the announcement is handled: the page shows the step taken back at once.
    refreshBreakpoints();
    for (int i = 0; i < static_cast<int>(marks.bookmarkLines.size()); ++i)
        placeBookmark(i, marks.bookmarkLines[i]);
    refreshDebugLine();
}

void VqScriptView::followLines(int position, int linesAdded)
{
    // An insertion changed its first line and made the ones behind; a deletion joined lines into one.
    const int first = LineFromPosition(position);
    std::vector<int> extras;
    for (int line = first; line <= first + std::max(linesAdded, 0); ++line)
        extras.push_back(extraBytesOfLine(line));
    lineChars.replaceLines(first, 1 + std::max(-linesAdded, 0), extras);
}

void VqScriptView::indexAllLines()
{
    std::vector<int> extras;
    extras.reserve(static_cast<size_t>(GetLineCount()));
    for (int line = 0; line < GetLineCount(); ++line)
        extras.push_back(extraBytesOfLine(line));
    lineChars.replaceLines(0, lineChars.lineCount(), extras);
}

int VqScriptView::extraBytesOfLine(int line)
{
    const int start = lineStart(line), end = lineStart(line + 1);
    return end - start - CountCharacters(start, end);
}

void VqScriptView::followEdit(const TextEdit& edit)
{
    shiftExecutionPoints(executionPoints, edit);
    shiftSyntaxErrors(syntaxErrors, edit);
}

void VqScriptView::OnNewLineInserted(wxCommandEvent& event)
{
    refreshDebugLine();
    const int line = event.GetInt();
    const int lineFeeds = static_cast<int>(event.GetExtraLong());
    if (!MarkerGet(line))
        return;
    // The control keeps markers on the line where the line feed went in: bookmarks follow their text.
    for (int i = 0; i < static_cast<int>(bookmarkHandles.size()); ++i)
        if (bookmarkLine(i) == line)
            placeBookmark(i, line + lineFeeds);
}

std::optional<std::vector<TextReplacement>> VqScriptView::restoreChange(int firstUntaken)
{
    // Edits reported before and still queued would bring back into the engine what the undo takes away.
    startChangeGeneration();
    // The breakpoints and bookmarks the steps removed or moved come back with their text.
    const std::optional<LineMarks> marks = takeMarksBeforeStepOf(firstUntaken);
    // The undo takes back the latest edits first: the engine took none of them.
    restore = {reportedEdits - firstUntaken + 1, 0, marks.has_value(), {}};
    restoringChange = true;
    while (restore.untaken > 0 && CanUndo()) {
        const int before = restore.modifications;
        Undo();
        if (restore.modifications == before)
            break;
    }
    restoringChange = false;
    if (marks)
        putBackMarks(*marks);
    Restore done = std::exchange(restore, {});
    if (done.untaken > 0)
        return std::nullopt;
    return std::move(done.forEngine);
}
