// The digit a key carries, as the editor's bookmark keys read it.
#include "ide/keydigit.h"
#include "support/gui_environment.h"

TEST(KeyDigit, TheKeyCodeTheTypedSymbolOrNone)
{
    struct Case {
        int keyCode;
        wxUint32 typed;  // the toolkit's raw key code: the symbol the chord typed
        int digit;
    };
    const Case cases[] = {
        {'0', '0', 0},
        {'9', '9', 9},
        // A keymap whose digits are on the shifted level: the key code names the unshifted symbol.
        {'&', '1', 1},
        {'(', '(', -1},
        {'A', 'A', -1},
        {WXK_NUMPAD1, 0xffb1, -1},
    };
    for (const Case& c : cases) {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = c.keyCode;
        event.m_rawCode = c.typed;
        event.m_rawFlags = 0;  // no physical key to look up
        EXPECT_EQ(keyDigit(event), c.digit) << c.keyCode;
    }
}
