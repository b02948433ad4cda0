#pragma once
// The GUI application object: the same start-up and shutdown as the console object, then the IDE
// road, which opens the main window where the user left it.

#include "ide/batch/appcore.h"

#include <wx/app.h>
#include <wx/gdicmn.h>

class wxFileConfig;

// Where the main window opens: the stored geometry, made to fit the display.
struct MainWindowGeometry {
    int left;
    int top;
    int width;
    int height;
    bool maximized;
};
MainWindowGeometry readMainWindowGeometry(wxFileConfig& config, const wxSize& display);

class IDEGuiApp : public wxApp {
public:
    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;

private:
    void runIde();

    VqAppCore core;
};
