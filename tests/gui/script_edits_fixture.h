#pragma once
// Edits of a script's page while a debugging run stands at a break: the engine's copy of the script,
// what the page shows of its lines, and keys pressed in the page as the user presses them.
#include "gui/run_fixture.h"
#include "ide/vqbpview.h"
#include "vqs/vqssourceprovider.h"

#include <wx/uiaction.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

inline const wxString cannotContinue = "Unsupported changes detected. Can't continue execution.|Vanquil";
inline const wxString question =
    "Unsupported changes detected. Do You want continue editing and stop execution?|Vanquil";

// What a script's page shows of its lines, with the breakpoints the manager holds and the rows of the
// Breakpoints page.
struct LinesShown {
    std::string text;
    std::vector<std::pair<int, int>> markers;  // line, marker: breakpoints, bookmarks, the execution line
    std::vector<std::tuple<int, bool, unsigned long>> breakpoints;  // line, enabled, id
    std::vector<std::pair<std::string, int>> listRows;              // text, image
    bool modified = false;
    bool canUndo = false;
    bool operator==(const LinesShown&) const = default;
};

inline void PrintTo(const LinesShown& shown, std::ostream* out)
{
    *out << "text:\n" << shown.text << "markers:";
    for (const auto& [line, marker] : shown.markers)
        *out << " " << marker << "@" << line;
    *out << "\nbreakpoints:";
    for (const auto& [line, enabled, id] : shown.breakpoints)
        *out << " #" << id << "@" << line << (enabled ? "" : " (disabled)");
    *out << "\nrows:";
    for (const auto& [text, image] : shown.listRows)
        *out << " [" << text << " " << image << "]";
    *out << "\nmodified " << shown.modified << ", can undo " << shown.canUndo;
}

class ScriptEditsTest : public RunTest {
protected:
    void SetUp() override
    {
        RunTest::SetUp();
        // Otherwise every page stays read-only until the run is over.
        prefs.markReadOnly = false;
    }

    // Waits for the break, and for the selected page to take edits again once the main thread has seen it.
    static bool breakWithPage(VqScriptView* view)
    {
        return waitForBreak() && runEventsUntil([view] { return !view->GetReadOnly(); });
    }

    // The engine's copy of a script; none when it holds no text for it.
    static std::optional<std::string> engineText(const wxString& name)
    {
        using Omrel::VQS::vqsSourceProvider;
        if (!vqsSourceProvider.holdsFileContent(name.ToStdWstring()))
            return std::nullopt;
        return utf8(vqsSourceProvider.getFileContent(name.ToStdWstring(), false));
    }
    static std::string utf8(const wxString& text) { return text.ToStdString(wxConvUTF8); }

    // Selects the statement of a line, as the user would before typing over it or deleting it.
    static void selectLine(VqScriptView* view, int line)
    {
        view->SetSelection(view->PositionFromLine(line), view->GetLineEndPosition(line));
    }

    static void stopped()
    {
        EXPECT_FALSE(runner->scriptThread.running());
        EXPECT_NE(runner->getState(), VqRunnerBase::stBreak);
    }

    LinesShown shown(VqScriptView* view)
    {
        LinesShown out{utf8(view->GetText()), {}, {}, {}, view->GetModify(), view->CanUndo()};
        for (int line = 0; line < view->GetLineCount(); ++line)
            for (int marker = VqScriptView::mkBookmark0; marker <= VqScriptView::mkDebugLine; ++marker)
                if (view->MarkerGet(line) & (1 << marker))
                    out.markers.emplace_back(line, marker);
        const wxString name = VqMainView::getScriptName(view);
        int line = 0;
        bool enabled = false, valid = false;
        unsigned long id = 0;
        for (int i = 0; frame->breakpointManager.getBp(name, i, line, enabled, valid, &id); ++i)
            out.breakpoints.emplace_back(line, enabled, id);
        VqBreakpointListView* list = frame->breakpointView->listView;
        for (int row = 0; row < list->GetItemCount(); ++row) {
            wxListItem item;
            item.SetId(row);
            item.SetMask(wxLIST_MASK_IMAGE);
            list->GetItem(item);
            out.listRows.emplace_back(utf8(list->GetItemText(row)), item.GetImage());
        }
        return out;
    }

    // Presses a key in the page, as the user does, until the page shows that it took it, or until the
    // condition holds when one is given (a key whose edit is taken back at once shows nothing).
    static void press(VqScriptView* view, int key, int modifiers, const std::function<bool()>& took = {})
    {
        ASSERT_TRUE(giveKeyboardFocus(view)) << "no keyboard focus";
        const auto state = [view] { return std::tuple{view->GetCurrentPos(), view->GetAnchor(), view->GetLength()}; };
        const auto before = state();
        wxUIActionSimulator sim;
        sim.KeyDown(key, modifiers);
        sim.KeyUp(key, modifiers);
        EXPECT_TRUE(yieldUntil([&] { return state() != before || (took && took()); })) << "key " << key;
    }
};
