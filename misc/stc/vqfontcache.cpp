#include "misc/stc/vqfontcache.h"

std::vector<VqCachedFont> fontsArray;

namespace {

bool matches(const VqCachedFont& entry, int size, wxFontStyle style, wxFontWeight weight, bool extraFontFlag,
             wxFontEncoding encoding, const wxString& face)
{
    // The integer and flag comparisons first, the face name last. Every entry was made with the
    // default family and without underline; the toolkit reports a family guessed from the face.
    return entry.size == size && entry.style == style &&
           (entry.encoding == encoding ||
            (encoding == wxFONTENCODING_DEFAULT && entry.encoding == wxFont::GetDefaultEncoding())) &&
           entry.noAntiAliasing == !extraFontFlag && entry.weight == weight && entry.faceName == face;
}

} // namespace

std::unique_ptr<wxFont> getFont(const char* faceName, int size, bool bold, bool italic, bool extraFontFlag,
                                wxFontEncoding encoding)
{
    const wxString face = wxString::FromUTF8(faceName);
    const wxFontStyle style = italic ? wxFONTSTYLE_ITALIC : wxFONTSTYLE_NORMAL;
    const wxFontWeight weight = bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL;
    for (const VqCachedFont& entry : fontsArray)
        if (matches(entry, size, style, weight, extraFontFlag, encoding, face))
            return std::make_unique<wxFont>(entry.font);
    wxFont font(size, wxFONTFAMILY_DEFAULT, style, weight, false, face, encoding);
    fontsArray.push_back({font, size, style, weight, encoding, !extraFontFlag, face});
    return std::make_unique<wxFont>(font);
}
