#pragma once
// Moves the pointer for a test and puts it back where it was when the test is done: with no window
// manager the keyboard focus follows the pointer, and a later test's window expects it there.
#include "support/gui_environment.h"

#include <wx/uiaction.h>
#include <wx/utils.h>

#include <optional>

class PointerMoves {
public:
    PointerMoves() = default;
    PointerMoves(const PointerMoves&) = delete;
    PointerMoves& operator=(const PointerMoves&) = delete;
    ~PointerMoves() { goHome(); }

    // Moves the pointer to a point of the screen; the first move remembers where it was.
    void moveTo(const wxPoint& at)
    {
        if (!home)
            home = wxGetMousePosition();
        wxUIActionSimulator().MouseMove(at);
        EXPECT_TRUE(yieldUntil([&at] { return wxGetMousePosition() == at; })) << at.x << "," << at.y;
    }

    void goHome()
    {
        if (!home)
            return;
        const wxPoint at = *home;
        home.reset();
        wxUIActionSimulator().MouseMove(at);
        EXPECT_TRUE(yieldUntil([&at] { return wxGetMousePosition() == at; })) << at.x << "," << at.y;
    }

private:
    std::optional<wxPoint> home;
};
