// The editor's font cache: which requests share a cached font and which add one.

#include "misc/stc/vqfontcache.h"
#include "support/gui_environment.h"

namespace {

// Each case asks getFont for two fonts in turn and judges sharing by two signs: whether fontsArray
// grew on the second request, and whether both wxFont objects refer to the same data. The requests
// come from a table of variations on one base description, so a case normally changes a single
// field. The second font is also checked for its own size, weight and style, so a wrong match
// shows up there too.
struct FontRequest {
    const char* face;
    int size;
    bool bold;
    bool italic;
    bool antialiased;
    wxFontEncoding encoding;
};

struct FontCase {
    const char* name;
    FontRequest first;
    FontRequest second;
    bool shared;
};

const FontRequest base{"DejaVu Sans Mono", 11, false, false, true, wxFONTENCODING_ISO8859_1};

// Takes the request by value, so a change never reaches the base that the other cases start from.
FontRequest with(FontRequest r, void (*change)(FontRequest&))
{
    change(r);
    return r;
}

class FontCacheCase : public ::testing::TestWithParam<FontCase> {};

TEST_P(FontCacheCase, SharesExactlyEqualDescriptions)
{
    const FontCase& c = GetParam();
    // wxFONTENCODING_MAX stands for the toolkit's default encoding as it is now.
    const auto get = [](const FontRequest& r) {
        // Resolved while the test runs, because the case table is filled during static
        // initialization.
        const wxFontEncoding encoding = r.encoding == wxFONTENCODING_MAX ? wxFont::GetDefaultEncoding() : r.encoding;
        return getFont(r.face, r.size, r.bold, r.italic, r.antialiased, encoding);
    };
    const std::unique_ptr<wxFont> first = get(c.first);
    // Counted after the first request, which may itself add an entry or find one left by an
    // earlier case.
    const size_t before = fontsArray.size();
    const std::unique_ptr<wxFont> second = get(c.second);
    EXPECT_EQ(fontsArray.size(), before + (c.shared ? 0 : 1));
    // Shared fonts are one font's data.
    EXPECT_EQ(first->IsSameAs(*second), c.shared);
    EXPECT_EQ(second->GetPointSize(), c.second.size);
    EXPECT_EQ(second->GetWeight(), c.second.bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
    EXPECT_EQ(second->GetStyle(), c.second.italic ? wxFONTSTYLE_ITALIC : wxFONTSTYLE_NORMAL);
}

// Nothing here empties fontsArray, so a case expecting growth needs a second description that no
// earlier case requested.
const FontCase fontCases[] = {
    {"SameDescription", base, base, true},
    {"FaceDiffersInCase", base, with(base, [](FontRequest& r) { r.face = "dejavu sans mono"; }), false},
    {"OtherSize", base, with(base, [](FontRequest& r) { r.size = 12; }), false},
    {"Bold", base, with(base, [](FontRequest& r) { r.bold = true; }), false},
    {"Italic", base, with(base, [](FontRequest& r) { r.italic = true; }), false},
    {"AntialiasingOff", base, with(base, [](FontRequest& r) { r.antialiased = false; }), false},
    {"OtherEncoding", base, with(base, [](FontRequest& r) { r.encoding = wxFONTENCODING_ISO8859_2; }), false},
    {"DefaultEncodingTakesTheToolkitsDefault",
     with(base, [](FontRequest& r) { r.encoding = wxFONTENCODING_MAX; r.size = 13; }),
     with(base, [](FontRequest& r) { r.encoding = wxFONTENCODING_DEFAULT; r.size = 13; }), true},
};

INSTANTIATE_TEST_SUITE_P(Requests, FontCacheCase, ::testing::ValuesIn(fontCases),
                         [](const ::testing::TestParamInfo<FontCase>& info) { return std::string(info.param.name); });

} // namespace
