#pragma once
// What the benchmarks of IDE windows share: a toolkit application without a window of its own, the
// built-in images, and a stopwatch. They run by hand under Xvfb.

#include "ide/vqresource.h"
#include "stopwatch.h"

#include <wx/app.h>

#include <cstdio>

namespace guibench {

using bench::millisecondsOf;

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

// False, with a message, when there is no display; the caller ends with wxEntryCleanup().
inline bool start(int argc, char** argv)
{
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "no X display: run under xvfb-run -a\n");
        return false;
    }
    wxTheApp->CallOnInit();
    wxInitAllImageHandlers();
    vqResource.init(vqPngImages, vqPngImageCount);
    return true;
}

} // namespace guibench
