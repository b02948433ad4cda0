#pragma once
// One script editor page: the toolkit's styled-text control with the script language's colouring,
// keyword sets, a marker margin for breakpoints, bookmarks and syntax errors, line numbers and the
// debugger's execution line. Its concerns live in separate files: vqscriptview.cpp (construction,
// look, preferences, focus, positions), vqscriptviewfile.cpp (load, save, changes on disk),
// vqscriptviewedit.cpp (execution line, breakpoints, modification notifications),
// vqscriptviewcommands.cpp (keys, edit commands, go to line, help on a word), vqscriptviewbookmarks.cpp
// (the ten bookmarks), vqscriptviewmenu.cpp (the context menu), vqscriptviewfind.cpp (find and replace),
// vqscriptviewbound.cpp (the page held to the bound of a script).

#include "ide/analysepositions.h"
#include "ide/analysethread.h"
#include "ide/textedit.h"
#include "ide/vqbp.h"
#include "ide/vqlinecharindex.h"
#include "ide/vqscriptchangedevent.h"
#include "misc/stc/vqscolourise.h"
#include "vqfilestate.h"
#include "vqs/vqserrorregister.h"
#include "vqs/vqslexerpos.h"

#include <wx/stc/stc.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class wxFindDialogEvent;

wxDECLARE_EVENT(VQ_NEWLINE_INSERTED, wxCommandEvent);
wxDECLARE_EVENT(VQ_CHECK_SYNTAX, wxCommandEvent);

// Keyword set 0: the language's own words.
extern const char* const CppWordlist0;

// One row of the editor's style table.
struct EditorStyle {
    int style;
    bool keepDefault;  // looks like style 0 even with syntax highlighting on
    wxFontWeight weight;
    wxFontStyle fontStyle;
    wxColour foreground;
    wxColour background;
};
extern const std::vector<EditorStyle> styles;

class VqScriptView : public wxStyledTextCtrl {
public:
    enum Marker : int {
        mkBookmark0 = 0,  // to 9
        mkBreakpoint = 10,
        mkBreakpointDisabled = 11,
        mkBreakpointInvalid = 12,
        mkDebugLine = 13,
        mkSyntaxError = 14,
    };

    VqScriptView(wxWindow* parent, VqBreakpointManager* breakpointManager);

    void refreshPreferences();
    // The line-number margin as wide as the page's largest line number, when line numbers are shown.
    void fitLineNumberMargin();
    // Read-only while the file is write-protected, while a script runs, and while the runner runs
    // or debugs when the preferences say so.
    void refreshReadOnly();
    // Whether the runner's state keeps scripts and the project from being edited.
    static bool runBlocksEdits();
    void loadEnvKeywords();

    // Editor positions (bytes of the UTF-8 text) and character offsets.
    int correctPos(int pos);
    int correctPosToMultiByteLen(int from, int offset);
    static int calcUTF8Len(const wxString& text, int from, int to);

    [[nodiscard]] bool LoadFromFile(const wxString& path, wxString& text);
    [[nodiscard]] bool load(const wxString& path, wxString& text);
    [[nodiscard]] bool SaveToFile(const wxString& path);
    [[nodiscard]] bool save(const wxString& path);
    [[nodiscard]] bool revert(wxString& text);
    bool isFileChangedOnDisk(bool& writableChanged);
    bool resetFileChangeInfo();
    // Why the last load or save failed, for the caller's message box; empty when the system's
    // error tells it.
    const wxString& lastFileError() const { return fileError; }

    void setDebugLine(int line, int position);
    void unsetDebugLine();
    void refreshDebugLine();
    bool toggleBpOnLine(int line);
    void enableBp(int line, bool enable);
    void refreshBreakpoints();
    int searchNearestExecutionPoint(int line);
    bool commentedLine(int line);
    // Takes back, unreported, every edit the page reported from the one with this serial on, which the
    // engine did not take, with the undo steps they belong to. The other edits of those steps the engine
    // did take: returned, in order, the undo's edits that take them back, for the engine to take too.
    // None when the undo history no longer reaches back that far (a save can clear it).
    [[nodiscard]] std::optional<std::vector<TextReplacement>> restoreChange(int firstUntaken);
    // Edits reported from now on belong to a new generation; those still queued are void.
    void startChangeGeneration() { ++changeGeneration; }
    int currentChangeGeneration() const { return changeGeneration; }

    // A script's text is held to the bound of a script file, in UTF-8 bytes as the page holds it: text
    // that would take it past is not inserted. Each event the page takes is one action of the user's;
    // this runs an edit as one more. When the bound refused text of it, what else it changed is taken
    // back when those changes are whole undo steps of their own, and the user is told once (in the
    // status bar). False when the bound refused text of it.
    bool editAsOneAction(const std::function<void()>& edit);
    bool ProcessEvent(wxEvent& event) override;

    // Asks for an analysis of this script at the caret, through the view's own event queue.
    void analyse();
    void analyseEnd(AnalyseThread::Results& results);
    void clearAllSyntaxErrorMarkers();
    // The messages of the diagnostics that meet a line, one a line; of the first at a character offset.
    wxString findErrorMessagesOnLine(int line);
    wxString findErrorMessage(int offset);

    void OnSetFocus(wxFocusEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    void OnUpdateUI(wxStyledTextEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnStyleNeeded(wxStyledTextEvent& event);
    void OnModified(wxStyledTextEvent& event);
    void OnNewLineInserted(wxCommandEvent& event);
    void OnCheckSyntax(wxCommandEvent& event);
    void OnCharAdded(wxStyledTextEvent& event);
    void OnAutoCompSelection(wxStyledTextEvent& event);
    void OnDwellStart(wxStyledTextEvent& event);
    void OnDwellEnd(wxStyledTextEvent& event);
    void OnMarginClick(wxStyledTextEvent& event);
    void OnBpToggle(wxCommandEvent& event);
    void OnBpEnable(wxCommandEvent& event);
    void OnBpDisable(wxCommandEvent& event);
    void OnUpdateBpEnable(wxUpdateUIEvent& event);
    void OnUpdateBpDisable(wxUpdateUIEvent& event);

    void OnKeyDown(wxKeyEvent& event);
    void OnEditCmd(wxCommandEvent& event);
    void OnUpdateEditCmd(wxUpdateUIEvent& event);
    void OnHelpContext(wxCommandEvent& event);
    void OnBmToggle(wxCommandEvent& event);
    void OnBmGoto(wxCommandEvent& event);
    void OnMouseRightUp(wxMouseEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    // The context menu as it would pop up now; ShowContextMenu builds it and pops it up.
    std::unique_ptr<wxMenu> buildContextMenu();
    void ShowContextMenu(const wxPoint& point);
    // The line of bookmark 0 to 9; -1 when it is not set.
    int bookmarkLine(int bookmark);
    // Puts bookmark 0 to 9 on the line, or takes it away for a line below 0.
    void placeBookmark(int bookmark, int line);
    // The word around the caret, word characters only; empty when the caret touches none.
    wxString wordAtCaret();

    // Find and replace over the find state that every page shares.
    void openFindDialog(bool replace);
    // The enable state of the find (wxID_FIND) and replace (wxID_REPLACE) commands.
    bool findCommandEnabled(int id);
    // Selects the next match of the text from the caret, in editor positions; false when none.
    bool find(const wxString& text, int flags, int& start, int& end);
    void cantFind(const wxString& text);
    void OnFindDialog(wxFindDialogEvent& event);

    wxString filePath;
    // Birth and modification times in nanoseconds (VqFileState), as last recorded.
    int64_t fileCreateTime = VqFileState::unknownTime;
    int64_t fileModTime = VqFileState::unknownTime;
    uint64_t fileSize = 0;
    bool fileWritable = true;
    wxObject* updateInfoData = nullptr;
    void (*updateInfoCallback)(wxObject*) = nullptr;
    std::array<int, 10> bookmarkHandles{};
    int debugLineHandle = -1;
    bool lastSyntaxHighlight = false;
    wxString lastFontName;
    int lastFontSize = 0;
    bool notifyChanges = false;
    // The modifications of restoreChange's undo steps restore an earlier state.
    bool restoringChange = false;
    bool completionRequested = false;
    bool memberCompletionPending = false;
    bool callTipPending = false;
    int lastCallTipPos = 0;
    VqBreakpointManager* breakpointManager;
    std::vector<Omrel::VQS::SyntaxErrorElem> syntaxErrors;
    std::vector<Omrel::VQS::VqsLexerPosUnmanaged> executionPoints;
    wxString completionList;
    // The last tip the page showed and its highlighted byte range, as the control cannot be asked.
    struct ShownTip {
        wxString text;
        int highlightStart = 0;
        int highlightEnd = 0;
    } lastTip;
    VqsKeywordLists keywords;

private:
    VqLineCharIndex lineChars;
    // Carried by every reported edit, so that the main window can tell the ones queued before a restore.
    int changeGeneration = 0;
    // The edits reported so far: the serial of the last one.
    int reportedEdits = 0;
    // While restoreChange undoes: how many of its modifications are still to go unreported, and the
    // others, for the engine.
    struct Restore {
        int untaken = 0;
        int modifications = 0;
        bool marksPutBack = false;  // the marks come back whole after the undo, instead of following it
        std::vector<TextReplacement> forEngine;
    } restore;
    // The breakpoints and bookmarks of the page's lines at one moment.
    struct LineMarks {
        VqBreakpointsSaved breakpoints;
        std::array<int, 10> bookmarkLines{};
    };
    LineMarks currentMarks();
    void putBackMarks(const LineMarks& marks);
    // Before an edit, and before each undo step made while a script stands: taking steps back puts back
    // what their edits removed or moved.
    void noteMarksOfStep(int modificationType);
    // Breakpoints and bookmarks follow the lines an edit adds or removes.
    void marksFollowInsertion(int position, int lineFeeds);
    void marksFollowDeletion(int position, int length);
    std::optional<LineMarks> marksBeforeEdit;
    // The marks before each step, by the serial of the step's first edit, ascending.
    std::vector<std::pair<int, LineMarks>> marksBeforeSteps;
    // The marks before the step the edit with this serial belongs to, which go from the list with the
    // later ones; none when that step began while no script stood.
    std::optional<LineMarks> takeMarksBeforeStepOf(int serial);
    bool redoStepOpen = false;  // a redo step has reported modifications but not its last
    // The name the rest of the IDE knows this script by.
    wxString scriptName();
    int lineOfDebugMarker();
    void addBreakpointMarker(int line, bool enabled, bool valid);
    // Deletes the line's first breakpoint marker; false when it has none.
    bool deleteBreakpointMarker(int line);
    // The bytes of the text, NUL bytes included.
    std::string rawText();
    // Reports an edit to the main window, or while restoreChange undoes, leaves it unreported or keeps
    // it for the engine; within an action, once the action is done.
    void reportEdit(int position, int endOffset, const wxString& text, bool undo);
    struct ReportedEdit {
        int position;
        int endOffset;
        wxString text;
        bool undo;
    };
    void postEdit(const ReportedEdit& edit);

    // One action on the page, from its start to its end (editAsOneAction).
    struct Action {
        int modifications = 0;
        int stepsBegun = 0;  // undo steps its modifications began
        bool firstBeganStep = false;  // its changes are whole undo steps of their own
        int refusals = 0;  // insertions the bound refused
        bool refusedWithin = false;  // an action run within it was refused
        std::vector<ReportedEdit> reports;
        bool analyse = false;  // its edits ask for an analysis
        std::optional<LineMarks> marksBefore;
    };
    std::vector<Action> actions;
    // The undo that takes back a refused action's changes: none of it is reported or counted.
    bool rollingBack = false;
    // The control was made read-only for the refused insertion under way, so that it leaves no step.
    bool insertionRefused = false;
    bool boundNoticeShown = false;
    int lineNumberDigits = 0;
    // Called for the control's check of an insertion of this many bytes.
    void holdToBound(int insertedBytes);
    // The action's share of a modification notification.
    void noteActionModification(int modificationType);
    void endAction();
    // Takes back the action's changes, unreported, with the marks they moved.
    void rollBack(const Action& action);
    // Edits reported from now on get serials after these, which wait for their action's end.
    int pendingReports() const;
    void tellBoundRefusal(bool refused);
    // Marker 14 and the red indicator for every diagnostic, ranges clamped to the text.
    void markSyntaxErrors();
    void showCompletion(const AnalyseThread::Results& results);
    void showCallTip(const AnalyseThread::Results& results);
    // Carries the last result's statement positions and diagnostics over a reported edit.
    void followEdit(const TextEdit& edit);
    // Takes the lines an insertion or deletion at this position left into the line index.
    void followLines(int position, int linesAdded);
    // The line index taken afresh from the whole text.
    void indexAllLines();
    int extraBytesOfLine(int line);
    // The byte position where a line starts, and its first character's offset.
    int lineStart(int line) { return line < GetLineCount() ? PositionFromLine(line) : GetLength(); }
    int lineCharStart(int line) { return lineStart(line) - lineChars.extraBefore(line); }
    void showTip(int position, const wxString& text, int highlightStart, int highlightEnd);
    // Gives the caret's new line the previous line's indentation and puts the caret after it.
    void indentNewLine();
    // Starts a job over this page's text at the caret.
    void startAnalysis();
    void requestCompletion();
    void goToLine();

    wxString fileError;

    wxDECLARE_EVENT_TABLE();
};
