#pragma once
// A script editor page in a main frame's script notebook, with the edits it reports to the frame
// recorded, and helpers for files and positions.
#include "ide/vqconfig.h"
#include "ide/vqnotebook.h"
#include "ide/vqscriptview.h"
#include "main_view_fixture.h"
#include "support/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <sstream>

// One VQ_SCRIPT_CHANGED as the frame receives it.
struct ReportedEdit {
    int from;
    long to;
    std::string text;
    bool undo;
    bool operator==(const ReportedEdit&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const ReportedEdit& e)
{
    return out << "{" << e.from << ", " << e.to << ", '" << e.text << "', " << e.undo << "}";
}

class ScriptViewTest : public MainViewTest {
protected:
    void SetUp() override
    {
        MainViewTest::SetUp();
        editPrefs = EditorPreferences{};
        editPrefs.syntaxHighlight = true;
        editPrefs.lineNumbers = true;
        editPrefs.tabSize = 4;
        editPrefs.fontName = "DejaVu Sans Mono";
        editPrefs.fontSize = 11;
        openFrame();
        frame->Bind(VQ_SCRIPT_CHANGED, [this](VqScriptChangedEvent& event) {
            edits.push_back({event.GetInt(), event.GetExtraLong(), event.GetString().ToStdString(wxConvUTF8),
                             event.GetClientData() != nullptr});
            serials.push_back(event.serial);
            event.Skip();  // the frame's own handling goes on
        });
        view = new VqScriptView(frame->scriptNotebook, &frame->breakpointManager);
        view->updateInfoData = frame;
        view->updateInfoCallback = &VqMainView::OnScriptViewUpdateInfo;
        view->refreshPreferences();
        frame->scriptNotebook->AddPage(view, "test.vqs", true);
        runPendingEvents();
    }

    // Writes bytes to a file of the test's folder and loads it.
    wxString loadText(const std::string& bytes, const std::string& name = "script.vqs")
    {
        const std::filesystem::path path = dir.path / name;
        std::ofstream(path, std::ios::binary) << bytes;
        wxString text;
        EXPECT_TRUE(view->LoadFromFile(path.string(), text)) << name;
        runPendingEvents();
        return path.string();
    }

    static std::string fileBytes(const wxString& path) { return readFile(path.ToStdString()); }

    // Lets the page be drawn, which styles what it shows, until the condition holds.
    bool paintUntil(const std::function<bool()>& condition)
    {
        view->Refresh();
        return runEventsUntil([&] {
            wxTheApp->Yield(true);
            return condition();
        });
    }

    std::string raw() const { return std::string(view->GetCharacterPointer(), view->GetLength()); }
    wxString name() const { return VqMainView::getScriptName(view); }

    std::vector<int> breakpointLines()
    {
        std::vector<int> lines;
        for (int i = 0; i < frame->breakpointManager.getBpCount(name()); ++i) {
            int line;
            bool enabled, valid;
            frame->breakpointManager.getBp(name(), i, line, enabled, valid);
            lines.push_back(line);
        }
        return lines;
    }
    std::vector<int> markerLines(int marker)
    {
        std::vector<int> lines;
        for (int line = view->MarkerNext(0, 1 << marker); line >= 0; line = view->MarkerNext(line + 1, 1 << marker))
            lines.push_back(line);
        return lines;
    }

    TempDir dir;
    VqScriptView* view = nullptr;
    std::vector<ReportedEdit> edits;
    std::vector<int> serials;  // of the edits
};
