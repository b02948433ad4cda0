#include "ide/keydigit.h"

#include <wx/utils.h>

#include <X11/XKBlib.h>

namespace {

// The symbol at the physical key's first level in the keyboard's current group, or 0 where no X
// display tells it.
long unshiftedSymbol(const wxKeyEvent& event)
{
    const wxDisplayInfo display = wxGetDisplayInfo();
    if (display.type != wxDisplayX11 || !display.dpy)
        return 0;
    auto* x = static_cast<Display*>(display.dpy);
    XkbStateRec state{};
    const unsigned group = XkbGetState(x, XkbUseCoreKbd, &state) == Success ? state.group : 0;
    // The toolkit hands the key's hardware code over as its raw flags.
    return static_cast<long>(XkbKeycodeToKeysym(x, static_cast<KeyCode>(event.GetRawKeyFlags()), group, 0));
}

// Latin digit symbols have their character codes as values.
int digitOf(long code)
{
    return code >= '0' && code <= '9' ? static_cast<int>(code - '0') : -1;
}

} // namespace

int keyDigit(const wxKeyEvent& event)
{
    int digit = digitOf(event.GetKeyCode());
    if (digit < 0)
        digit = digitOf(unshiftedSymbol(event));
    if (digit < 0)
        digit = digitOf(static_cast<long>(event.GetRawKeyCode()));
    return digit;
}
