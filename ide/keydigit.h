#pragma once
// The digit of a digit key, whatever its chord's modifiers turn the key into under the user's keymap.

#include <wx/event.h>

// 0 to 9 for a key that carries that digit, -1 for any other. With Shift held the toolkit may name a
// digit key by its shifted symbol (Shift+9 as "(" where the keypad carries "(" too), so the physical
// key's unshifted symbol counts as well, and so does the symbol typed, for keymaps whose digits are
// on the shifted level.
int keyDigit(const wxKeyEvent& event);
