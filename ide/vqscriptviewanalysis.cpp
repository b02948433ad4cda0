// The editor's side of the background analysis: asking for a job at the caret and applying its
// result (statement positions, syntax-error marks, completion list, call tip), and the tips shown
// when the mouse rests: an error's message, or a variable's value while a script is stopped.
#include "ide/analysethread.h"
#include "ide/analysetext.h"
#include "ide/vqconfig.h"
#include "ide/vqmainview.h"
#include "ide/vqscriptview.h"
#include "omrellib/_debug.h"
#include "runner/vqrunner.h"
#include "vqs/vqssourceprovider.h"

#include <algorithm>
#include <iterator>

// A request travels as a queued event to a handler that starts the job with the caret's character
// offset; the job's results come back through analyseEnd, which replaces the stored statement
// positions and diagnostics before it draws or pops up anything. Typing sets pending flags, and
// the next result decides whether they become a completion list or a call tip. The dwell handlers
// work from the stored diagnostics. Results count in characters and the control in bytes, so
// offsets are converted wherever the two meet.
DBG_UNIT_REGISTER()

using Omrel::VQS::SyntaxErrorElem;
using Omrel::VQS::vqsSourceProvider;

void VqScriptView::analyse()
{
    wxCommandEvent event(VQ_CHECK_SYNTAX, GetId());
    // The event waits in the queue, so the caller's own handling finishes before the job starts.
    GetEventHandler()->AddPendingEvent(event);
}

void VqScriptView::OnCheckSyntax(wxCommandEvent&)
{
    DBG_TRACE(L"analyseThread.start for %ls", scriptName().wc_str());
    startAnalysis();
}

void VqScriptView::startAnalysis()
{
    const std::wstring name = scriptName().ToStdWstring();
    // The job reads the provider's text: a page whose text it does not hold gives it its own,
    // instead of the job reading the file on disk (or another of that name) and edits missing it.
    if (!vqsSourceProvider.holdsFileContent(name)) {
        // The running job is stopped before the provider's text, which it reads, is replaced.
        analyseThread.terminate();
        vqsSourceProvider.overrideFileContent(name, GetText().ToStdWstring());
    }
    analyseThread.start(name.c_str(), correctPos(GetCurrentPos()));
}

void VqScriptView::analyseEnd(AnalyseThread::Results& results)
{
    DBG_TRACE(L"analyseEnd: start");
    // Included files' statements and diagnostics carry those files' names: their offsets are not
    // this text's, and would put breakpoints and error marks where nothing of them is.
    const auto ofThisText = [&](const Omrel::VQS::VqsLexerPosBase& at) {
        // A position without a file name counts as this script's own.
        return at.m_FileName.empty() || at.m_FileName == results.scriptName;
    };
    executionPoints.clear();
    // Rounds the capacity up past the result's size, 250 positions giving 300 and none giving 100,
    // so the filtered copy needs no reallocation.
    executionPoints.reserve((results.m_StepPositions.size() / 100 + 1) * 100);
    std::copy_if(results.m_StepPositions.begin(), results.m_StepPositions.end(), std::back_inserter(executionPoints),
                 ofThisText);
    syntaxErrors.clear();
    std::copy_if(results.errors.begin(), results.errors.end(), std::back_inserter(syntaxErrors),
                 [&](const SyntaxErrorElem& error) { return ofThisText(error.tokenStart); });
    if (editPrefs.autoCheckSyntax)
        markSyntaxErrors();
    // Completion takes precedence over a call tip. An explicit request takes any result, while a
    // typed member operator waits for one that holds a member list; neither disturbs a list
    // already open.
    if (!AutoCompActive() && (completionRequested || (memberCompletionPending && results.m_MemberList))) {
        // Cleared before showCompletion, which may set callTipPending again; clearing afterwards
        // would lose that.
        completionRequested = memberCompletionPending = callTipPending = false;
        showCompletion(results);
    } else if (callTipPending) {
        // A pending tip is dropped when the result has none. While a completion list is open the
        // flag stays set, leaving the tip to a later result.
        if (!results.m_HasCallTip) {
            CallTipCancel();
            callTipPending = false;
        } else if (!AutoCompActive()) {
            showCallTip(results);
        }
    } else if (!results.m_HasCallTip) {
        // Nobody asked for a tip and the caret is in no call, so a tip still showing is closed.
        CallTipCancel();
        callTipPending = false;
    }
    DBG_TRACE(L"analyseEnd: end");
}

void VqScriptView::showCompletion(const AnalyseThread::Results& results)
{
    DBG_TRACE(L"analyseEnd: autoCompleteRequired");
    completionList = completionListText(results.m_AutoComplete);
    if (completionList.empty()) {
        DBG_TRACE(L"analyseEnd: autoCompList - empty");
        return;
    }
    // A tip that is up now is asked for again, so that a result arriving after the list has closed
    // can bring it back.
    if (CallTipActive())
        callTipPending = true;
    // Despite its name this is a count: the characters typed before the caret. Caret 120 with a
    // word starting at 117 gives 3, which become 4 bytes if one of them takes two in UTF-8.
    const int start = std::max(0, results.m_CaretPos - results.m_WordStart.m_Offset);
    DBG_TRACE(L"analyseEnd: show autoComplete, start = %d", start);
    // The control counts the word's typed part in bytes.
    const int caret = results.m_CaretPos;
    AutoCompShow(calcUTF8Len(GetText(), std::max(0, caret - start), caret), completionList);
}

void VqScriptView::showCallTip(const AnalyseThread::Results& results)
{
    DBG_TRACE(L"analyseEnd: show call tip");
    const wxString signature = results.m_CallTip;
    wxString tip = signature;
    // Wraps at 60 columns, or at the signature's length if that is longer. The signature stays at
    // the front of the tip, so highlight offsets measured in it alone hold for the whole text.
    if (!results.m_CallTipDescription.empty())
        tip += wxS("\n\n") + wrapText(results.m_CallTipDescription, std::max(60, static_cast<int>(signature.length())), 2);
    const auto lineOf = [this](int offset) { return LineFromPosition(correctPosToMultiByteLen(0, offset)); };
    int position = results.m_CallTipPos.m_Offset;
    const int caretLine = GetCurrentLine();
    // When the call's position is on another line than the caret, a tip already showing on the
    // caret's line keeps its place; otherwise it goes to the caret.
    if (caretLine != lineOf(position))
        position = CallTipActive() && caretLine == lineOf(lastCallTipPos) ? lastCallTipPos : correctPos(GetCurrentPos());
    // Kept as a character offset, like the result's own; the conversion to bytes comes at the call
    // to showTip.
    lastCallTipPos = position;
    // The control counts the highlighted argument in bytes of the tip.
    showTip(correctPosToMultiByteLen(0, position), tip, calcUTF8Len(signature, 0, results.m_CallTipHighlightStart),
            calcUTF8Len(signature, 0, results.m_CallTipHighlightEnd));
    memberCompletionPending = callTipPending = false;
}

void VqScriptView::showTip(int position, const wxString& text, int highlightStart, int highlightEnd)
{
    CallTipShow(position, text);
    // The highlight applies to the tip on display, so it is set after showing; equal ends
    // highlight nothing.
    CallTipSetHighlight(highlightStart, highlightEnd);
    lastTip = {text, highlightStart, highlightEnd};
}

void VqScriptView::OnDwellStart(wxStyledTextEvent& event)
{
    const int position = event.GetPosition();
    // A negative position means the pointer is not over text; from here on, margin 0 is the one
    // place that gives a tip.
    if (position < 0) {
        const int x = event.GetX();
        if (x <= 0 || x >= GetMarginWidth(0))
            return;
        const int at = PositionFromPoint(wxPoint(x, event.GetY()));
        const int line = LineFromPosition(at);
        const wxString messages = findErrorMessagesOnLine(line);
        // The marker stands on the line where a diagnostic starts, so further lines of a longer
        // one give no tip here. The highlight begins after the 7 bytes of the prefix and covers
        // the messages.
        if ((MarkerGet(line) & (1 << mkSyntaxError)) && !messages.empty()) {
            const wxString prefix = wxS("Error: ");
            showTip(at, prefix + messages, calcUTF8Len(prefix, 0, static_cast<int>(prefix.length())),
                    calcUTF8Len(prefix + messages, 0, static_cast<int>(prefix.length() + messages.length())));
        }
        return;
    }
    // Bit 0 is indicator 0, the one markSyntaxErrors fills. The position before is tested too, so
    // that resting just behind the last underlined character still counts.
    const bool underlined = (IndicatorAllOnFor(position) & 1) || (position > 0 && (IndicatorAllOnFor(position - 1) & 1));
    if (underlined) {
        // With no message found, the word under the pointer is still looked up as a variable.
        const wxString message = findErrorMessage(correctPos(position));
        if (!message.empty()) {
            showTip(position, message, 0, 0);
            return;
        }
    }
    const wxString word = GetTextRange(WordStartPosition(position, true), WordEndPosition(position, true));
    if (word.empty() || !runner)
        return;
    const std::wstring value = runner->getSymbolTip(word.ToStdWstring());
    if (!value.empty())
        showTip(position, word + wxS("=") + value, 0, 0);
}

void VqScriptView::OnDwellEnd(wxStyledTextEvent&)
{
    CallTipCancel();
}

void VqScriptView::OnCharAdded(wxStyledTextEvent& event)
{
    const int c = event.GetKey();
    if (editPrefs.autoIndent && c == '\n')
        indentNewLine();
    // This just sets a flag for the next result. A '>' that is a plain comparison does no harm, as
    // analyseEnd also wants a member list.
    if (c == '.' || c == '>')
        memberCompletionPending = editPrefs.autoCodeComplete;
    // A closing bracket asks as well: the result tells whether the caret is still inside an outer
    // call, whose tip is then shown, or in none, which closes the tip.
    if (c == '(' || c == ',' || c == ')')
        callTipPending = editPrefs.autoCodeComplete;
}

void VqScriptView::indentNewLine()
{
    const int line = GetCurrentLine();
    if (line <= 0)
        return;
    const int indent = GetLineIndentation(line - 1);
    if (indent == 0)
        return;
    SetLineIndentation(line, indent);
    const int tabWidth = std::max(1, GetTabWidth());
    // Counts the indentation's characters, one byte each: 10 columns with tabs of 4 are 2 tabs and
    // 2 spaces, so the caret goes 4 positions in; with spaces alone, 10. The lower bound on the
    // tab width prevents a division by zero.
    GotoPos(PositionFromLine(line) + (GetUseTabs() ? indent / tabWidth + indent % tabWidth : indent));
}

void VqScriptView::markSyntaxErrors()
{
    clearAllSyntaxErrorMarkers();
    // The text is converted whole: not for a clean result, which every edit of a long script brings.
    if (syntaxErrors.empty())
        return;
    const wxString text = GetText();
    const int length = static_cast<int>(text.length());
    int prevChar = 0, prevByte = 0;
    SetIndicatorCurrent(0);
    // Taken by reference because the clamped offsets are written back, so the tip lookups see the
    // same ranges as the marks.
    for (SyntaxErrorElem& error : syntaxErrors) {
        const int start = std::min(error.tokenStart.m_Offset, length);
        const int end = std::min(error.readPos.m_Offset, length);
        error.tokenStart.m_Offset = start;
        error.readPos.m_Offset = end;
        // Counted on from the previous range: errors in text order cost one pass over the text.
        const int byteStart = start >= prevChar ? calcUTF8Len(text, prevChar, start) + prevByte : calcUTF8Len(text, 0, start);
        const int byteLength = calcUTF8Len(text, start, end);
        // An empty range draws no underline but still gets its line marker. prevChar and prevByte
        // must move together, since they name one place in two units.
        if (byteLength > 0) {
            IndicatorFillRange(byteStart, byteLength);
            prevByte = byteStart + byteLength;
            prevChar = end;
        }
        const int line = LineFromPosition(byteStart);
        // Adding a marker twice would stack a second one on the line, so several errors there
        // share one.
        if (!(MarkerGet(line) & (1 << mkSyntaxError)))
            MarkerAdd(line, mkSyntaxError);
    }
}

void VqScriptView::clearAllSyntaxErrorMarkers()
{
    MarkerDeleteAll(mkSyntaxError);
    // Clearing a range acts on the current indicator, so it has to be selected first.
    SetIndicatorCurrent(0);
    IndicatorClearRange(0, GetLength());
}

wxString VqScriptView::findErrorMessagesOnLine(int line)
{
    // Line bounds are turned into character offsets, the unit of the diagnostics; the last line
    // ends at the end of the text.
    const int lineStart = correctPos(PositionFromLine(line));
    const int nextStart = line + 1 < GetLineCount() ? correctPos(PositionFromLine(line + 1)) : correctPos(GetLength());
    wxString messages;
    for (const SyntaxErrorElem& error : syntaxErrors) {
        // Touching a bound is enough, so an empty range at the line's start or end is found as
        // well.
        if (error.tokenStart.m_Offset <= nextStart && error.readPos.m_Offset >= lineStart) {
            if (!messages.empty())
                messages += wxS("\n");
            messages += error.message;
        }
    }
    return messages;
}

wxString VqScriptView::findErrorMessage(int offset)
{
    for (const SyntaxErrorElem& error : syntaxErrors)
        if (error.tokenStart.m_Offset <= offset && offset <= error.readPos.m_Offset)
            return error.message;
    return wxString();
}
