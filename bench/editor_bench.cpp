// The script editor in a real control, run by hand under Xvfb (xvfb-run -a build/bin/bench_editor):
// on a 50,000-line script, the time from a keystroke to the visible lines being coloured (a
// character typed at line 25,000, and "/*" typed at line 0), and position conversion at the start,
// middle and end of the text, also right behind an edit. Prints the best of several
// runs of each.
#include "gui_bench.h"
#include "editor_script.h"
#include "ide/vqbp.h"
#include "ide/vqconfig.h"
#include "ide/vqscriptview.h"

#include <wx/frame.h>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

// Draws the view until every visible line is styled.
void paintVisible(VqScriptView* view)
{
    const int last = std::min(view->GetLineCount() - 1, view->GetFirstVisibleLine() + view->LinesOnScreen());
    const int end = view->GetLineEndPosition(last);
    view->Refresh();
    while (view->GetEndStyled() < end)
        wxTheApp->Yield(true);
}

// Both conversions at a fraction of the text, a hundred times around it, per conversion.
double microsecondsPerConversion(VqScriptView* view, double fraction)
{
    const int end = view->GetLength();
    const int at = std::max(100, static_cast<int>(end * fraction));
    const int characters = view->correctPos(at);
    return guibench::millisecondsOf([&] {
               for (int i = 0; i < 100; ++i)
                   if (view->correctPosToMultiByteLen(0, characters - i) < 0 || view->correctPos(at - i) < 0)
                       std::abort();
           }) * 1000 / 200;
}

} // namespace

int main(int argc, char** argv)
{
    if (!guibench::start(argc, argv))
        return 1;
    editPrefs.syntaxHighlight = true;
    editPrefs.fontName = "DejaVu Sans Mono";
    editPrefs.fontSize = 11;
    {
        VqBreakpointManager manager;
        auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(900, 700));
        auto* view = new VqScriptView(frame, &manager);
        view->refreshPreferences();
        frame->Show();
        const std::string text = benchScript();
        view->AddTextRaw(text.data(), static_cast<int>(text.size()));
        const int runs = 7;
        double typed = 1e9, comment = 1e9, uncomment = 1e9, afterEdit = 1e9;
        const std::vector<std::pair<const char*, double>> places{
            {"at the start", 0.0}, {"in the middle", 0.5}, {"at the end", 1.0}};
        std::vector<double> convert(places.size(), 1e9);
        for (int run = 0; run < runs; ++run) {
            view->SetFirstVisibleLine(24990);
            view->GotoPos(view->PositionFromLine(25000));
            paintVisible(view);
            typed = std::min(typed, guibench::millisecondsOf([&] {
                view->AddText("x");
                paintVisible(view);
            }));
            view->SetFirstVisibleLine(0);
            view->GotoPos(0);
            paintVisible(view);
            comment = std::min(comment, guibench::millisecondsOf([&] {
                view->AddText("/*");
                paintVisible(view);
            }));
            uncomment = std::min(uncomment, guibench::millisecondsOf([&] {
                view->DeleteRange(0, 2);
                paintVisible(view);
            }));
            for (size_t place = 0; place < places.size(); ++place)
                convert[place] = std::min(convert[place], microsecondsPerConversion(view, places[place].second));
            // The first conversion behind an edit at the top, which the line index takes in.
            view->InsertText(0, "x");
            afterEdit = std::min(afterEdit, guibench::millisecondsOf([&] {
                if (view->correctPos(view->GetLength()) < 0)
                    std::abort();
            }) * 1000);
            view->DeleteRange(0, 1);
        }
        std::printf("keystroke at line 25,000 to coloured view: %.3f ms\n", typed);
        std::printf("\"/*\" at line 0 to coloured view: %.3f ms (taken back: %.3f ms)\n", comment, uncomment);
        for (size_t place = 0; place < places.size(); ++place)
            std::printf("position conversion (each way) %s: %.2f us\n", places[place].first, convert[place]);
        std::printf("first conversion at the end after an edit at the top: %.2f us\n", afterEdit);
        frame->Destroy();
        wxTheApp->Yield();
    }
    wxEntryCleanup();
    return 0;
}
