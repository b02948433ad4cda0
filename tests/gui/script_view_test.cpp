// The script editor page: positions over multi-byte text, colouring as the user types,
// breakpoints and bookmarks that follow their text, and the edits reported to the main window.
#include "misc/stc/vqfontcache.h"
#include "script_view_fixture.h"
#include "vqs/vqsfilebytes.h"

#include <wx/uiaction.h>

#include <functional>

namespace {

// Characters of one to four bytes before every statement.
const std::string multiByteScript = "var a = \"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xf0\x9f\x98\x80\";\n"
                                    "// \xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\n"
                                    "var b = \"\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf0\x9f\x98\x80\";\n"
                                    "var c = 3;\n";

TEST_F(ScriptViewTest, PositionsConvertExactlyBeyondTwoBytesPerCharacter)
{
    loadText(multiByteScript);
    // The first line is 25 bytes but 16 characters long: nine ASCII characters, then é (2 bytes),
    // € (3) and two smiles (4 each), then three ASCII characters. The whole text is 79 bytes and
    // 51 characters.
    const wxString text = wxString::FromUTF8(multiByteScript);
    // Every character boundary converts both ways.
    int bytes = 0;
    // The loop runs to n equal to the length, so the position after the last character is checked
    // too. While it runs, bytes holds the byte position of character n: 9 at n = 9, 11 after é, 14
    // after €, 18 after the first smile.
    for (size_t n = 0; n <= text.length(); ++n) {
        EXPECT_EQ(view->correctPos(bytes), static_cast<int>(n)) << n;
        EXPECT_EQ(view->correctPosToMultiByteLen(0, static_cast<int>(n)), bytes) << n;
        if (n < text.length())
            bytes += VqScriptView::calcUTF8Len(text, static_cast<int>(n), static_cast<int>(n) + 1);
    }
    EXPECT_EQ(bytes, view->GetLength());
    // Beyond the end: the end.
    EXPECT_EQ(view->correctPosToMultiByteLen(0, static_cast<int>(text.length()) + 5), view->GetLength());

    // The execution line and the caret land on the statement of line 3.
    const int offset = static_cast<int>(text.find("var c"));
    view->setDebugLine(3, offset);
    EXPECT_EQ(view->GetCurrentPos(), view->PositionFromLine(3));
    EXPECT_EQ(markerLines(VqScriptView::mkDebugLine), std::vector<int>{3});
    // A breakpoint asked for on the comment line lands on line 2.
    EXPECT_TRUE(view->toggleBpOnLine(1));
    EXPECT_EQ(breakpointLines(), std::vector<int>{2});
    // The caret goes along to the line that took the breakpoint, not to the line asked for.
    EXPECT_EQ(view->GetCurrentLine(), 2);
}

// Every character boundary converts both ways as the control counts from the start of the text.
void expectConversionsAsTheControlCounts(VqScriptView* view, const std::string& after)
{
    // Both counts start at the top and grow together, so one wrong step shows at every later
    // boundary. An empty text still gets one check, at position 0, before the loop ends. A failed
    // ASSERT leaves only this function, and the caller goes on with its next edit.
    int characters = 0;
    for (int pos = 0;;) {
        ASSERT_EQ(view->correctPos(pos), view->CountCharacters(0, pos)) << after << ", byte " << pos;
        ASSERT_EQ(view->correctPosToMultiByteLen(0, characters), pos) << after << ", character " << characters;
        if (pos >= view->GetLength())
            break;
        // The control steps over a CR-LF pair at once: two characters.
        const int next = view->PositionAfter(pos);
        characters += view->CountCharacters(pos, next);
        pos = next;
    }
    // A character count past the end gives the end of the text, as in an empty text, where 3 gives
    // 0.
    EXPECT_EQ(view->correctPosToMultiByteLen(0, characters + 3), view->GetLength()) << after;
}

TEST_F(ScriptViewTest, PositionsConvertExactlyAfterEveryKindOfEdit)
{
    loadText(multiByteScript);
    const std::string euro = "\xe2\x82\xac", smile = "\xf0\x9f\x98\x80";
    // This local list hides the fixture's edits. The entries depend on their order: each works on
    // the text the one before left, so the undo must directly follow the deletion and the redo the
    // undo. Positions are worked out inside the lambdas, when the edit runs, because earlier
    // entries have moved the lines by then.
    const std::vector<std::pair<std::string, std::function<void()>>> edits{
        {"lines with wide characters inserted in the middle",
         [&] { view->InsertText(view->PositionFromLine(1) + 3, wxString::FromUTF8("x" + euro + "\n" + smile + "\r\n\n" + euro)); }},
        {"a character typed at the end", [&] { view->AppendText(wxString::FromUTF8(smile)); }},
        {"a range across three lines deleted", [&] { view->DeleteRange(9, view->PositionFromLine(4) - 9); }},
        {"the deletion undone", [&] { view->Undo(); }},
        {"and redone", [&] { view->Redo(); }},
        {"a selection replaced by a line end",
         [&] { view->SetSelection(2, view->PositionFromLine(2)); view->ReplaceSelection("\n"); }},
        {"the first line feed deleted", [&] { view->DeleteRange(view->GetLineEndPosition(0), 1); }},
        {"everything replaced", [&] { view->SetText(wxString::FromUTF8(euro + "\n\n" + smile + "a\n")); }},
        {"everything deleted", [&] { view->ClearAll(); }},
        {"a file of more lines loaded", [&] { loadText(multiByteScript + multiByteScript, "more.vqs"); }},
        {"a file of fewer lines loaded", [&] { loadText(euro + "\n" + smile + "\r\n" + euro, "fewer.vqs"); }},
    };
    for (const auto& [what, edit] : edits) {
        // No events are run between the edit and the check, so the conversions must already be
        // right when the edit call returns.
        edit();
        expectConversionsAsTheControlCounts(view, what);
    }
}

TEST_F(ScriptViewTest, TypingACommentOpenerAtTheTopRestylesTheVisibleLines)
{
    loadText("var a = 1;\ntrace(a);\nvar b = \"s\";\n");
    // Styles are set as the page is drawn, so the test waits for the last statement to be
    // coloured. Without this wait, the check after typing could pass on text that had never been
    // styled as code.
    ASSERT_TRUE(paintUntil([&] { return view->GetStyleAt(view->PositionFromLine(2)) == VqsStyle::Word; }));
    EXPECT_EQ(view->GetStyleAt(view->PositionFromLine(1)), VqsStyle::Word2);
    view->GotoPos(0);
    wxUIActionSimulator sim;
    // The simulator's key strokes go to the window that holds the keyboard focus, so the editor
    // must have it before any text is typed.
    ASSERT_TRUE(giveKeyboardFocus(view)) << "no keyboard focus";
    runPendingEvents();
    sim.Text("/*");
    // The opener is never closed, so the comment must run to the last byte. Waiting for that byte
    // shows that lines below the edited one were styled again.
    ASSERT_TRUE(paintUntil([&] { return view->GetStyleAt(view->GetLength() - 1) == VqsStyle::Comment; })) << raw();
    EXPECT_EQ(raw().substr(0, 2), "/*");
    for (int p = 0; p < view->GetLength(); ++p)
        EXPECT_EQ(view->GetStyleAt(p), VqsStyle::Comment) << p;
}

TEST_F(ScriptViewTest, AMarginClickOnACommentLineSetsTheBreakpointOnTheNextStatement)
{
    loadText("var a = 1;\n// note\n/* more */\nvar b = 2;\n// tail\n");
    ASSERT_TRUE(paintUntil([&] { return view->GetEndStyled() == view->GetLength(); }));
    wxUIActionSimulator sim;
    const auto clickMargin = [&](int line) {
        // The x of 6 lies in the first margin, which is 16 pixels wide, and the 4 added to y moves
        // the point off the line's top edge. The simulator takes screen coordinates, hence the
        // conversion.
        const wxPoint at = view->ClientToScreen(wxPoint(6, view->PointFromPosition(view->PositionFromLine(line)).y + 4));
        sim.MouseMove(at);
        // The click lands where the pointer is at that moment, so the pointer must have arrived
        // before the button is pressed.
        EXPECT_TRUE(runEventsUntil([&] {
            wxTheApp->Yield(true);
            return wxGetMousePosition() == at;
        }));
        sim.MouseClick();
    };
    clickMargin(1);
    ASSERT_TRUE(runEventsUntil([&] {
        wxTheApp->Yield(true);
        return !breakpointLines().empty();
    }));
    EXPECT_EQ(breakpointLines(), std::vector<int>{3});
    EXPECT_EQ(markerLines(VqScriptView::mkBreakpoint), std::vector<int>{3});
    EXPECT_EQ(view->GetCurrentLine(), 3);
    // Again on that line removes it; the tail comment has no statement after it.
    clickMargin(3);
    ASSERT_TRUE(runEventsUntil([&] {
        wxTheApp->Yield(true);
        return breakpointLines().empty();
    }));
    EXPECT_FALSE(view->toggleBpOnLine(4));
    EXPECT_TRUE(breakpointLines().empty());
}

TEST_F(ScriptViewTest, EnterAtALineStartMovesBreakpointAndBookmarkButNotInTheMiddle)
{
    loadText("var a = 1;\nvar b = 2;\nvar c = 3;\n");
    ASSERT_TRUE(view->toggleBpOnLine(1));
    view->bookmarkHandles[3] = view->MarkerAdd(1, VqScriptView::mkBookmark0 + 3);
    view->GotoPos(view->PositionFromLine(1) + 4);
    view->CmdKeyExecute(wxSTC_CMD_NEWLINE);
    runPendingEvents();
    EXPECT_EQ(breakpointLines(), std::vector<int>{1});
    EXPECT_EQ(markerLines(VqScriptView::mkBookmark0 + 3), std::vector<int>{1});
    // The undo joins the two halves again, so the second case starts from the loaded text.
    view->Undo();
    runPendingEvents();
    view->GotoPos(view->PositionFromLine(1));
    view->CmdKeyExecute(wxSTC_CMD_NEWLINE);
    runPendingEvents();
    EXPECT_EQ(breakpointLines(), std::vector<int>{2});
    EXPECT_EQ(markerLines(VqScriptView::mkBreakpoint), std::vector<int>{2});
    EXPECT_EQ(markerLines(VqScriptView::mkBookmark0 + 3), std::vector<int>{2});
}

// Regression: the breakpoint of a deleted range's first line landed on the statement moved up.
TEST_F(ScriptViewTest, DeletingWholeLinesDropsTheirBreakpointsAndMovesTheRest)
{
    std::string text;
    for (int i = 0; i < 12; ++i)
        text += "var v" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
    loadText(text);
    for (int line : {3, 5, 7, 9})
        ASSERT_TRUE(view->toggleBpOnLine(line));
    unsigned long id7 = 0;
    bool enabled, valid;
    frame->breakpointManager.getBp(name(), 7, enabled, valid, &id7);
    view->SetSelection(view->PositionFromLine(3), view->PositionFromLine(7));
    view->ReplaceSelection("");
    runPendingEvents();
    // These are the very numbers the deleted breakpoints had, so keeping the wrong pair would pass
    // here. The comparison of ids below tells the two outcomes apart.
    EXPECT_EQ(breakpointLines(), (std::vector<int>{3, 5}));
    unsigned long idNow3 = 0;
    frame->breakpointManager.getBp(name(), 3, enabled, valid, &idNow3);
    EXPECT_EQ(idNow3, id7);
    EXPECT_EQ(markerLines(VqScriptView::mkBreakpoint), (std::vector<int>{3, 5}));
    // Within one line: nothing moves.
    view->SetSelection(view->PositionFromLine(3), view->PositionFromLine(3) + 3);
    // Only "var" goes and no line end with it, so the line count and the breakpoints stay as they
    // are.
    view->ReplaceSelection("");
    runPendingEvents();
    EXPECT_EQ(breakpointLines(), (std::vector<int>{3, 5}));
}

TEST_F(ScriptViewTest, EditsReachTheMainWindowAsCharacterOffsetsWithTheUndoFlag)
{
    loadText("a\xc3\xa9z\n");
    // Loading replaces the text without reporting an edit.
    EXPECT_TRUE(edits.empty());
    // Byte 3 is the place after "a" and the two bytes of é, so the report must give character 2.
    view->InsertText(3, wxString::FromUTF8("\xe2\x82\xac"));
    runPendingEvents();
    // Bytes 1 to 6 hold é (2 bytes) and € (3 bytes), which makes characters 1 to 3 in the report.
    // The undo puts both back at character 1 with the undo flag set.
    view->SetSelection(1, 6);
    view->ReplaceSelection("");
    runPendingEvents();
    view->Undo();
    runPendingEvents();
    EXPECT_EQ(edits, (std::vector<ReportedEdit>{{2, 2, "\xe2\x82\xac", false},
                                                {1, 3, "", false},
                                                {1, 1, "\xc3\xa9\xe2\x82\xac", true}}));
}

// Edits of "one two three" in one or more undo steps, the engine taking those before the one it refused.
struct UndoneEdits {
    const char* name;
    // Makes the edits on the loaded text. It may leave one undo step or several.
    std::function<void(VqScriptView*)> edit;
    int refused;  // of the reported edits, counted from 0
    // The replacements the engine needs to take back the edits it accepted before the refused one
    // in the same undo step, in the order to apply them. It is empty when it accepted none of that
    // step.
    std::vector<TextReplacement> forEngine;
    // The text expected once the refused edit is undone. It differs from the loaded text only when
    // an earlier undo step stays in place.
    std::string after = "one two three\n";
};

// GoogleTest finds this function by the argument's type and prints the case's name in messages.
// Without it, it would dump the bytes of the struct.
void PrintTo(const UndoneEdits& edits, std::ostream* out)
{
    *out << edits.name;
}

class RestoreChangeTest : public ScriptViewTest, public ::testing::WithParamInterface<UndoneEdits> {};

// Regression: the first modification of the undo went unreported and the others not at all, whatever
// the engine had taken of the step.
TEST_P(RestoreChangeTest, TheUndoTakesBackTheEditsFromTheRefusedOnUnreportedAndGivesTheEngineTheRest)
{
    const UndoneEdits& undone = GetParam();
    loadText("one two three\n");
    undone.edit(view);
    runPendingEvents();
    // The refused edit is named by its index, so enough edits must have been reported for the
    // lookup of its serial below.
    ASSERT_LT(static_cast<size_t>(undone.refused), serials.size());
    const size_t reported = edits.size();
    const std::optional<std::vector<TextReplacement>> restored = view->restoreChange(serials[undone.refused]);
    ASSERT_TRUE(restored.has_value());
    const std::vector<TextReplacement>& forEngine = *restored;
    // Lets any edit reported by mistake reach the frame before the count is compared.
    runPendingEvents();
    EXPECT_EQ(raw(), undone.after);
    // The modified flag must be clear again once the text is back to what was loaded, and stay set
    // where an earlier step remains.
    EXPECT_EQ(view->GetModify(), undone.after != "one two three\n");
    EXPECT_EQ(edits.size(), reported);
    ASSERT_EQ(forEngine.size(), undone.forEngine.size());
    for (size_t i = 0; i < forEngine.size(); ++i) {
        EXPECT_EQ(forEngine[i].from, undone.forEngine[i].from) << i;
        EXPECT_EQ(forEngine[i].to, undone.forEngine[i].to) << i;
        EXPECT_EQ(forEngine[i].text, undone.forEngine[i].text) << i;
    }
    // An ordinary edit afterwards must be reported as usual. Its serial follows directly on the
    // last one reported before the undo, so taking the edits back uses up no serial.
    view->InsertText(0, "x");
    runPendingEvents();
    EXPECT_EQ(edits.back(), (ReportedEdit{0, 0, "x", false}));
    EXPECT_EQ(serials.back(), serials[reported - 1] + 1);
}

// Positions 4 to 7 hold "two". The deletion is reported first and the insertion of "2" second, so
// they are edits 0 and 1 of the step. If the insertion is refused, the engine already has "one
// three" and needs "two" put back at 4.
const auto pasteOverTwo = [](VqScriptView* view) {
    // A deletion and an insertion in one step.
    view->SetSelection(4, 7);
    view->ReplaceSelection("2");
};

INSTANTIATE_TEST_SUITE_P(
    Steps, RestoreChangeTest,
    testing::Values(
        UndoneEdits{"PasteWhoseDeletionWasRefused", pasteOverTwo, 0, {}},
        UndoneEdits{"PasteWhoseInsertionWasRefused", pasteOverTwo, 1, {{4, 4, L"two"}}},
        UndoneEdits{"BackSpacesMergedTheLastRefused",
                    [](VqScriptView* view) {
                        // The caret stands after "two", so the deletions remove o at 6, w at 5 and
                        // t at 4 and merge into one undo step. With the third refused, the engine
                        // lacks o and w: w goes back at 5 first, which makes 6 the right place for
                        // o.
                        view->GotoPos(7);
                        for (int i = 0; i < 3; ++i)
                            view->CmdKeyExecute(wxSTC_CMD_DELETEBACK);
                    },
                    2,
                    {{5, 5, L"w"}, {6, 6, L"o"}}},
        UndoneEdits{"TypedOverASelectionAndOnInAStepOfItsOwn",
                    [](VqScriptView* view) {
                        // The letters typed after the replacement belong to a later undo step. The
                        // refused edit is the very first, so that later step has to be undone as
                        // well to get back to the loaded text.
                        pasteOverTwo(view);
                        view->AddText("y");
                        view->AddText("z");
                    },
                    0,
                    {}},
        UndoneEdits{"TwoStepsTheSecondRefused",
                    [](VqScriptView* view) {
                        // The refused edit is number 2, the insertion of "a", and it is alone in
                        // its step. Undoing that step is enough: the replacement stays and the
                        // engine has nothing to take back.
                        pasteOverTwo(view);
                        view->GotoPos(0);
                        view->AddText("a");
                    },
                    2,
                    {},
                    "one 2 three\n"}),
    [](const testing::TestParamInfo<UndoneEdits>& info) { return std::string(info.param.name); });

TEST_F(ScriptViewTest, ADebuggerStopBelowTheViewScrollsItToTheMiddleButTheLastLineDoesNot)
{
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += "var v" + std::to_string(i) + " = 1;\n";
    text += "var last = 1;";
    loadText(text);
    const int onScreen = view->LinesOnScreen();
    ASSERT_GT(onScreen, 4);
    view->setDebugLine(150, -1);
    EXPECT_EQ(view->GetFirstVisibleLine(), 150 - onScreen / 2);
    EXPECT_EQ(markerLines(VqScriptView::mkDebugLine), std::vector<int>{150});
    // This line is already in view, so only the marker moves and the text does not scroll.
    view->setDebugLine(152, -1);
    EXPECT_EQ(view->GetFirstVisibleLine(), 150 - onScreen / 2);
    view->setDebugLine(300, -1);
    EXPECT_EQ(view->GetFirstVisibleLine(), 150 - onScreen / 2);
    EXPECT_EQ(markerLines(VqScriptView::mkDebugLine), std::vector<int>{300});
    view->unsetDebugLine();
    EXPECT_TRUE(markerLines(VqScriptView::mkDebugLine).empty());
}

TEST_F(ScriptViewTest, APageWithColouringBreakpointsABookmarkAndTheExecutionLine)
{
    loadText("/** A demo script. */\n"
             "var count = 0; // counts\n"
             "function step(n) {\n"
             "    count = count + n;\n"
             "    trace(\"step \" + n);\n"
             "}\n"
             "var re = /a+b/gi;\n"
             "step(1);\n"
             "\n"
             "step(2);\n");
    ASSERT_TRUE(view->toggleBpOnLine(3));
    ASSERT_TRUE(view->toggleBpOnLine(7));
    view->enableBp(7, false);
    ASSERT_TRUE(view->toggleBpOnLine(8));
    // Line 8 is blank: the breakpoint went to line 9; an invalid one is drawn as the manager says.
    frame->breakpointManager.addBp(name(), 8);
    // With no execution points left, the breakpoints are redrawn from the manager's data, which
    // takes in the one just added behind the editor's back.
    view->executionPoints.clear();
    view->refreshBreakpoints();
    // Only the marker is exchanged here; the breakpoint in the manager stays as it was added.
    view->MarkerDelete(8, VqScriptView::mkBreakpoint);
    view->MarkerAdd(8, VqScriptView::mkBreakpointInvalid);
    view->bookmarkHandles[1] = view->MarkerAdd(1, VqScriptView::mkBookmark0 + 1);
    view->setDebugLine(4, -1);
    EXPECT_EQ(markerLines(VqScriptView::mkBreakpointDisabled), std::vector<int>{7});
    saveScreenshot(frame, "script_view");
}

// Files ------------------------------------------------------------------------------------------

TEST_F(ScriptViewTest, LoadKeepsEveryByteStripsTheByteOrderMarkAndEmptiesTheUndoHistory)
{
    // The length is given because the text holds a zero byte, at which a plain literal would end.
    // It is 18 bytes: three for the byte order mark and 15 that must come back.
    loadText(std::string("\xEF\xBB\xBFvar a = \"x\0y\";\n", 18));
    EXPECT_EQ(raw(), std::string("var a = \"x\0y\";\n", 15));
    EXPECT_FALSE(view->GetModify());
    EXPECT_FALSE(view->CanUndo());
    loadText("", "empty.vqs");
    EXPECT_EQ(view->GetLength(), 0);
    EXPECT_FALSE(view->GetModify());
}

TEST_F(ScriptViewTest, ATextThatIsNotUtf8IsRefusedAndTheEditorKeepsItsText)
{
    const wxString path = loadText("var a = 1;\n");
    view->AppendText("var b = 2;\n");
    const std::filesystem::path bad = dir.path / "latin1.vqs";
    // The byte 0xE9 opens a three-byte sequence in UTF-8, but a quotation mark follows instead of
    // a continuation byte, so the text is not valid.
    std::ofstream(bad, std::ios::binary) << "var s = \"caf\xe9\";\n";
    wxString text = "before";
    EXPECT_FALSE(view->LoadFromFile(bad.string(), text));
    EXPECT_EQ(view->lastFileError(), "The file is not UTF-8 text.");
    EXPECT_EQ(raw(), "var a = 1;\nvar b = 2;\n");
    // A refused load also leaves the path and the modified flag of the open script, so its unsaved
    // line is still known to be unsaved.
    EXPECT_EQ(view->filePath, path);
    EXPECT_TRUE(view->GetModify());
    // Past the bound of a script file, here past the control's positions too: refused before anything
    // is read (a sparse file).
    const std::filesystem::path huge = dir.path / "huge.vqs";
    // The file has to exist before resize_file can stretch it. The new size is 2,147,483,648
    // bytes, one more than a 32-bit signed position can hold.
    std::ofstream(huge).close();
    std::filesystem::resize_file(huge, 0x80000000ULL);
    EXPECT_FALSE(view->LoadFromFile(huge.string(), text));
    EXPECT_EQ(view->lastFileError(),
              Omrel::VQS::fileReadReason({Omrel::VQS::VqsFileRead::tooLarge, 0}, Omrel::VQS::maxScriptFileBytes));
    EXPECT_EQ(raw(), "var a = 1;\nvar b = 2;\n");
    EXPECT_FALSE(view->LoadFromFile((dir.path / "missing.vqs").string(), text));
    // A missing file fails without a reason of its own, and the reason of the refusal before it
    // must not linger.
    EXPECT_TRUE(view->lastFileError().empty());
}

struct SaveCase {
    const char* name;
    bool createBackup;
    bool undoAfterSave;
    const char* fileName;
    // Whether a file with the old text is there before the save; without one there is nothing to
    // back up.
    bool existing;
    bool expectBackup;
};

class ScriptViewSave : public ScriptViewTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(ScriptViewSave, WritesTheTextWithTheBackupAndUndoAsSet)
{
    const SaveCase& c = GetParam();
    editPrefs.createBackup = c.createBackup;
    editPrefs.undoAfterSave = c.undoAfterSave;
    const std::filesystem::path path = dir.path / c.fileName;
    if (c.existing)
        std::ofstream(path, std::ios::binary) << "old text\n";
    view->SetText(wxString::FromUTF8("new \xe2\x82\xac text\n"));
    ASSERT_TRUE(view->SaveToFile(path.string()));
    EXPECT_EQ(fileBytes(path.string()), "new \xe2\x82\xac text\n");
    // The expected name swaps the extension: "test.vqs" gives "test.bak", "script" gives
    // "script.bak" and "test.bak" gives itself.
    std::filesystem::path backup = path;
    backup.replace_extension(".bak");
    // For "test.bak" the backup's name is the saved file, which exists after any save. Comparing
    // the paths keeps it from being counted as a backup.
    EXPECT_EQ(std::filesystem::exists(backup) && backup != path, c.expectBackup);
    if (c.expectBackup) {
        EXPECT_EQ(fileBytes(backup.string()), "old text\n");
    }
    EXPECT_FALSE(view->GetModify());
    // Setting the text above can be undone, so the history has something in it that the save
    // either keeps or empties.
    EXPECT_EQ(view->CanUndo(), c.undoAfterSave);
    EXPECT_EQ(view->filePath, wxString(path.string()));
    bool writable;
    // The save must record the new state of the file, or the editor's own write would look like a
    // change from outside.
    EXPECT_FALSE(view->isFileChangedOnDisk(writable));
}

const SaveCase saveCases[] = {
    {"BackupOfTheOldFile", true, false, "test.vqs", true, true},
    {"NoBackupOfAMissingFile", true, false, "test.vqs", false, false},
    {"NoBackupWhenOff", false, true, "test.vqs", true, false},
    {"NameWithoutExtensionGetsBak", true, true, "script", true, true},
    // Regression: a backup onto the file itself emptied it.
    {"BakFileIsNotItsOwnBackup", true, false, "test.bak", true, false},
};

INSTANTIATE_TEST_SUITE_P(Preferences, ScriptViewSave, ::testing::ValuesIn(saveCases),
                         [](const ::testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

// Regression: an empty text was refused instead of saved as an empty file.
TEST_F(ScriptViewTest, AnEmptyTextSavesAsAnEmptyFile)
{
    const wxString path = loadText("var a = 1;\n");
    view->ClearAll();
    ASSERT_TRUE(view->SaveToFile(path));
    // The size is read from the disk, which shows that the old content was really cut to nothing.
    EXPECT_EQ(std::filesystem::file_size(path.ToStdString()), 0u);
}

// Regression: a failed save left the script half written.
TEST_F(ScriptViewTest, AFailedSaveLeavesTheFileAndTheRecordedFactsAlone)
{
    const wxString path = loadText("var a = 1;\n");
    view->AppendText("var b = 2;\n");
    // Two kinds of failure: here the folder is missing, so the file cannot be created at all. On
    // Linux, /dev/full can be opened but every write to it fails for lack of space.
    EXPECT_FALSE(view->SaveToFile((dir.path / "no such folder" / "x.vqs").string()));
    EXPECT_FALSE(view->SaveToFile("/dev/full"));
    EXPECT_EQ(view->filePath, path);
    EXPECT_TRUE(view->GetModify());
    EXPECT_EQ(fileBytes(path), "var a = 1;\n");
}

TEST_F(ScriptViewTest, RevertKeepsTheFirstVisibleLineTheOffsetAndTheCaret)
{
    std::string text;
    // Lines of more than 200 characters give the view room to be scrolled sideways.
    for (int i = 0; i < 200; ++i)
        text += "var v" + std::to_string(i) + " = " + std::string(200, 'x') + ";\n";
    const wxString path = loadText(text);
    view->SetFirstVisibleLine(80);
    view->SetXOffset(40);
    view->SetEmptySelection(view->PositionFromLine(90) + 7);
    // Set a second time so that 80 is the first visible line whatever placing the caret did to the
    // view.
    view->SetFirstVisibleLine(80);
    view->AppendText("changed\n");
    wxString reread;
    ASSERT_TRUE(view->revert(reread));
    EXPECT_EQ(reread.ToStdString(), text);
    EXPECT_EQ(raw(), text);
    EXPECT_EQ(view->GetFirstVisibleLine(), 80);
    EXPECT_EQ(view->GetXOffset(), 40);
    EXPECT_EQ(view->GetCurrentPos(), view->PositionFromLine(90) + 7);
    EXPECT_FALSE(view->GetModify());
}

TEST_F(ScriptViewTest, ABreakpointBeyondTheTextIsRemovedWhenRedrawn)
{
    const wxString path = loadText("var a = 1;\nvar b = 2;\n");
    frame->breakpointManager.addBp(name(), 1);
    frame->breakpointManager.addBp(name(), 7);
    frame->breakpointManager.addBp(name(), 9);
    view->refreshBreakpoints();
    EXPECT_EQ(breakpointLines(), std::vector<int>{1});
    EXPECT_EQ(markerLines(VqScriptView::mkBreakpoint), std::vector<int>{1});
}

TEST_F(ScriptViewTest, EnableAndDisableRedrawTheMarker)
{
    loadText("var a = 1;\nvar b = 2;\n");
    ASSERT_TRUE(view->toggleBpOnLine(1));
    view->enableBp(1, false);
    EXPECT_EQ(markerLines(VqScriptView::mkBreakpointDisabled), std::vector<int>{1});
    // Disabling twice must neither switch the breakpoint back on nor add a second marker.
    view->enableBp(1, false);
    EXPECT_EQ(markerLines(VqScriptView::mkBreakpointDisabled), std::vector<int>{1});
    view->enableBp(1, true);
    EXPECT_EQ(markerLines(VqScriptView::mkBreakpoint), std::vector<int>{1});
    EXPECT_TRUE(markerLines(VqScriptView::mkBreakpointDisabled).empty());
}

TEST_F(ScriptViewTest, ToggleFallsBackOnTheTextBeforeAnyAnalysis)
{
    loadText("var a = 1;\n\n   \n// c\n  /* x */ // y\n/* a\n b */\nvar b = 2;\n");
    ASSERT_TRUE(view->toggleBpOnLine(1));
    EXPECT_EQ(breakpointLines(), std::vector<int>{7});
}

TEST_F(ScriptViewTest, RefreshPreferencesRebuildsStylesOnlyWhenTheLookChanged)
{
    EXPECT_EQ(view->GetMarginWidth(0), 16);
    EXPECT_EQ(view->GetMarginWidth(1), 32);
    EXPECT_TRUE(view->StyleGetBold(VqsStyle::Word));
    EXPECT_EQ(view->StyleGetForeground(VqsStyle::Word2), wxColour(204, 102, 102));
    EXPECT_TRUE(view->StyleGetItalic(VqsStyle::CommentLine));
    EXPECT_EQ(view->StyleGetForeground(VqsStyle::Identifier), wxColour(0, 0, 0));
    // A tab size alone leaves a style changed by hand alone.
    view->StyleSetForeground(VqsStyle::Word, wxColour(1, 2, 3));
    editPrefs.tabSize = 8;
    view->refreshPreferences();
    EXPECT_EQ(view->StyleGetForeground(VqsStyle::Word), wxColour(1, 2, 3));
    EXPECT_EQ(view->GetTabWidth(), 8);
    editPrefs.syntaxHighlight = false;
    editPrefs.lineNumbers = false;
    view->refreshPreferences();
    // A width of zero hides the line numbers; the margin itself remains.
    EXPECT_EQ(view->GetMarginWidth(1), 0);
    EXPECT_EQ(view->StyleGetForeground(VqsStyle::Word), wxColour(0, 0, 0));
    EXPECT_FALSE(view->StyleGetBold(VqsStyle::Word));
    EXPECT_FALSE(view->StyleGetItalic(VqsStyle::CommentLine));
}

// Write protection and outside changes need a user whose permission bits count: these run as
// nobody in their own test run (vqide_tests.unprivileged), and skip as root.
class ScriptViewUnprivileged : public ScriptViewTest {
protected:
    void SetUp() override
    {
        // The skip returns before the base class sets anything up, so no frame is opened and view
        // stays null.
        if (geteuid() == 0)
            GTEST_SKIP() << "permission bits do not bind root";
        ScriptViewTest::SetUp();
    }
};

TEST_F(ScriptViewUnprivileged, AWriteProtectedFileIsReadOnlyAndCannotBeSaved)
{
    const std::filesystem::path path = dir.path / "locked.vqs";
    std::ofstream(path) << "var a = 1;\n";
    // This call replaces all the permission bits, which leaves the owner able to read the file but
    // not to write it.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    wxString text;
    ASSERT_TRUE(view->LoadFromFile(path.string(), text));
    EXPECT_TRUE(view->GetReadOnly());
    EXPECT_FALSE(view->fileWritable);
    EXPECT_FALSE(view->SaveToFile(path.string()));
    EXPECT_EQ(fileBytes(path.string()), "var a = 1;\n");
}

TEST_F(ScriptViewUnprivileged, OutsideChangesAreNoticedAndADeletedFileIsNot)
{
    const wxString path = loadText("var a = 1;\n");
    // It starts as true so that the false below proves the call sets it.
    bool writableChanged = true;
    EXPECT_FALSE(view->isFileChangedOnDisk(writableChanged));
    EXPECT_FALSE(writableChanged);
    // A touch: same content, new time.
    const auto later = std::filesystem::last_write_time(path.ToStdString()) + std::chrono::seconds(5);
    // The five seconds put the new time clearly apart from the old one, even on a file system that
    // stores times coarsely.
    std::filesystem::last_write_time(path.ToStdString(), later);
    EXPECT_TRUE(view->isFileChangedOnDisk(writableChanged));
    EXPECT_FALSE(writableChanged);
    // Takes the file's present state as the known one. Without it the new time would still count
    // as a change, and the next check could not show write protection alone.
    view->resetFileChangeInfo();
    // Write protection alone.
    std::filesystem::permissions(path.ToStdString(), std::filesystem::perms::owner_read);
    EXPECT_TRUE(view->isFileChangedOnDisk(writableChanged));
    EXPECT_TRUE(writableChanged);
    view->resetFileChangeInfo();
    EXPECT_TRUE(view->GetReadOnly());
    std::filesystem::remove(path.ToStdString());
    // A file that is gone gives no change to report, and the reset after it leaves the editor
    // read-only as it was.
    EXPECT_FALSE(view->isFileChangedOnDisk(writableChanged));
    view->resetFileChangeInfo();
    EXPECT_TRUE(view->GetReadOnly());
}

} // namespace

namespace {

TEST_F(ScriptViewTest, AnEditAsksForAnAnalysisOrForgetsTheLastOne)
{
    loadText("var a = 1;\n// end\n");
    int checks = 0;
    // The handler does not call Skip, so the event ends here and is only counted.
    view->Bind(VQ_CHECK_SYNTAX, [&checks](wxCommandEvent&) { ++checks; });
    // A clean analysis: no statement after the last one, so toggling on the comment does nothing.
    view->executionPoints = {{0, name().ToStdWstring()}};
    EXPECT_FALSE(view->toggleBpOnLine(1));
    EXPECT_TRUE(breakpointLines().empty());
    EXPECT_TRUE(view->toggleBpOnLine(0));
    EXPECT_EQ(breakpointLines(), std::vector<int>{0});

    editPrefs.autoCheckSyntax = true;
    view->InsertText(0, " ");
    runPendingEvents();
    EXPECT_EQ(checks, 1);
    // With automatic checks on, the old points stay after the edit; the request for a new analysis
    // has been sent.
    EXPECT_EQ(view->executionPoints.size(), 1u);
    editPrefs.autoCheckSyntax = false;
    view->InsertText(0, " ");
    runPendingEvents();
    EXPECT_EQ(checks, 1);
    // With automatic checks off no analysis is asked for, so points that no longer fit the text
    // are dropped.
    EXPECT_TRUE(view->executionPoints.empty());
}

} // namespace

namespace {

TEST_F(ScriptViewTest, TheWheelScrollsButDoesNotZoomWithControlHeld)
{
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "var v" + std::to_string(i) + " = 1;\n";
    loadText(text);
    const auto wheel = [&](bool control) {
        wxMouseEvent event(wxEVT_MOUSEWHEEL);
        event.SetEventObject(view);
        event.m_controlDown = control;
        // One notch towards the user: a rotation of -120 at 120 per notch, with three lines to a
        // notch.
        event.m_wheelRotation = -120;
        event.m_wheelDelta = 120;
        event.m_linesPerAction = 3;
        view->GetEventHandler()->ProcessEvent(event);
    };
    // With Control held the event has no effect at all: neither the zoom nor the first visible
    // line changes.
    wheel(true);
    EXPECT_EQ(view->GetZoom(), 0);
    EXPECT_EQ(view->GetFirstVisibleLine(), 0);
    wheel(false);
    EXPECT_GT(view->GetFirstVisibleLine(), 0);
    EXPECT_EQ(view->GetZoom(), 0);
}

} // namespace

namespace {

TEST_F(ScriptViewTest, AnotherEditorWithTheSamePreferencesCreatesNoFont)
{
    const size_t cached = fontsArray.size();
    ASSERT_GT(cached, 0u);
    auto* second = new VqScriptView(frame->scriptNotebook, &frame->breakpointManager);
    // The same preferences describe the same fonts, so each one is found in the shared cache and
    // the count stays.
    second->refreshPreferences();
    EXPECT_EQ(fontsArray.size(), cached);
    frame->scriptNotebook->AddPage(second, "second.vqs", false);
    // Deleting the page destroys the editor, but the fonts it used stay in the cache for the
    // others.
    frame->scriptNotebook->DeletePage(frame->scriptNotebook->GetPageIndex(second));
    EXPECT_EQ(fontsArray.size(), cached);
    // A new size is a new description.
    editPrefs.fontSize = 17;
    view->refreshPreferences();
    EXPECT_GT(fontsArray.size(), cached);
}

} // namespace

namespace {

TEST_F(ScriptViewTest, FocusMakesTheEditorReadOnlyWhileAScriptRuns)
{
    loadText("var a = 1;\n");
    const VqRunnerBase::State initial = runner->getState();
    struct FocusCase {
        VqRunnerBase::State state;
        bool markReadOnly;
        bool readOnly;
    };
    // The preference decides the outcome at a break. A running script makes the editor read-only
    // even without it, and the idle and recording states leave it writable even with it.
    const FocusCase cases[] = {
        {VqRunnerBase::stConnectedIdle, true, false},  {VqRunnerBase::stRunning, false, true},
        {VqRunnerBase::stBreak, false, false},         {VqRunnerBase::stBreak, true, true},
        {VqRunnerBase::stSteppingOver, true, true},    {VqRunnerBase::stRecordingReady, true, false},
    };
    for (const FocusCase& c : cases) {
        runner->setState(c.state);
        prefs.markReadOnly = c.markReadOnly;
        // The editor starts each case in the opposite state, so a focus handler that did nothing
        // would fail.
        view->SetReadOnly(!c.readOnly);
        wxFocusEvent focus(wxEVT_SET_FOCUS, view->GetId());
        view->OnSetFocus(focus);
        EXPECT_EQ(view->GetReadOnly(), c.readOnly) << c.state << " " << c.markReadOnly;
    }
    // A file that is not writable stays read-only in any state.
    runner->setState(VqRunnerBase::stConnectedIdle);
    view->fileWritable = false;
    wxFocusEvent focus(wxEVT_SET_FOCUS, view->GetId());
    view->OnSetFocus(focus);
    EXPECT_TRUE(view->GetReadOnly());
    prefs.markReadOnly = false;
    // The preference and the runner's state are put back before the waiting events run.
    runner->setState(initial);
    runPendingEvents();
}

} // namespace

namespace {

TEST_F(ScriptViewTest, ChangesMadeThroughTheManagerAreRedrawnInTheEditor)
{
    loadText("var a = 1;\nvar b = 2;\n");
    ASSERT_TRUE(view->toggleBpOnLine(1));
    frame->breakpointManager.disableAll();
    // The manager's change reaches the editor through events, so the marker is waited for and not
    // read at once.
    ASSERT_TRUE(runEventsUntil([&] { return markerLines(VqScriptView::mkBreakpointDisabled) == std::vector<int>{1}; }));
    EXPECT_TRUE(markerLines(VqScriptView::mkBreakpoint).empty());
    frame->breakpointManager.removeAll();
    ASSERT_TRUE(runEventsUntil([&] { return markerLines(VqScriptView::mkBreakpointDisabled).empty(); }));
}

} // namespace
