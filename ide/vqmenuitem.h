#pragma once
// Menu items that carry only what their row gives them.

#include <wx/bitmap.h>
#include <wx/menu.h>

// Appends an item with the label (an accelerator after a tab), the help string and, when it is valid,
// the picture. Under GTK an item with a stock id whose label names no accelerator takes the stock
// one, shown and working (Close: Ctrl+W, Exit: Ctrl+Q, Cut: Ctrl+X), so the item is built under an
// id without stock and takes its own id once built.
wxMenuItem* appendMenuItem(wxMenu& menu, int id, const wxString& label, const wxString& help,
                           const wxBitmap& bitmap = wxNullBitmap);
// As above, with the built-in image of that index as the picture; -1: none.
wxMenuItem* appendMenuItem(wxMenu& menu, int id, const wxString& label, const wxString& help, int image);
