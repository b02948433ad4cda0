#pragma once
// The editor's process-wide font cache: styles that ask for the same font description share one
// toolkit font instead of creating their own, across all editors, for the program's lifetime.

#include <wx/font.h>

#include <memory>
#include <vector>

// A description as the cache compares it. The toolkit's font keeps neither the requested
// encoding nor an antialiasing switch, so the entry records what it was asked for.
struct VqCachedFont {
    wxFont font;
    int size;
    wxFontStyle style;
    wxFontWeight weight;
    wxFontEncoding encoding;
    bool noAntiAliasing;
    wxString faceName;
};

// In order of creation; entries are never removed while the program runs.
extern std::vector<VqCachedFont> fontsArray;

// A new font sharing the data of the cached font of this description, created and cached on the
// first request. faceName is UTF-8; extraFontFlag asks for antialiasing; encoding 0 also takes an
// entry made for the toolkit's current default encoding.
std::unique_ptr<wxFont> getFont(const char* faceName, int size, bool bold, bool italic, bool extraFontFlag,
                                wxFontEncoding encoding);
