#pragma once
// The digit of a digit key, whatever its chord's modifiers turn the key into under the user's keymap.

#include <wx/event.h>

// 0 to 9 for a key that carries that digit, -1 for any other. A keymap can make the toolkit's key
// code of Shift plus a digit key a symbol of that key's shifted level (Shift+9 as "(" where the keypad
// carries "(" too), so the physical key's unshifted symbol is read as well, and the symbol typed,
// for keymaps whose digits are the shifted level.
int keyDigit(const wxKeyEvent& event);
