// Where the main window opens, from the stored desktop keys on a 1440 × 900 display.
#include "ide/ideguiapp.h"

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/sstream.h>

// Each case puts its keys under a [Desktop] heading, parses them as an in-memory config and
// compares all five fields of the geometry read back. A coordinate of -1 means no usable position
// was stored, and 800 × 500 is the size without stored keys.
TEST(MainWindowGeometry, StoredPlaceIsKeptOnlyWhereItFitsTheDisplay)
{
    struct Case {
        const char* keys;
        MainWindowGeometry expected;
    };
    // Left and top are judged separately: Left=3000 is dropped while Top=10 stays. With width 800,
    // Left=-784 keeps 16 columns on the display and is accepted; at the right edge 1423 passes and
    // 1424 does not.
    const Case cases[] = {
        {"", {-1, -1, 800, 500, false}},
        {"Left=100\nTop=50\nWidth=900\nHeight=600\n", {100, 50, 900, 600, false}},
        {"Left=3000\nTop=10\n", {-1, 10, 800, 500, false}},
        {"Left=-900\nWidth=800\n", {-1, -1, 800, 500, false}},
        {"Left=-784\nWidth=800\n", {-784, -1, 800, 500, false}},
        {"Left=1423\n", {1423, -1, 800, 500, false}},
        {"Left=1424\n", {-1, -1, 800, 500, false}},
        {"Top=-4\n", {-1, -4, 800, 500, false}},
        {"Top=-5\n", {-1, -1, 800, 500, false}},
        {"Top=884\n", {-1, -1, 800, 500, false}},
        {"Width=300\nHeight=200\n", {-1, -1, 560, 460, false}},
        {"Maximized=1\n", {-1, -1, 800, 500, true}},
        {"Width=wide\nLeft=x\n", {-1, -1, 800, 500, false}},
    };
    for (const Case& c : cases) {
        wxStringInputStream stream(wxString("[Desktop]\n") + c.keys);
        wxFileConfig config(stream);
        const MainWindowGeometry g = readMainWindowGeometry(config, wxSize(1440, 900));
        EXPECT_EQ(g.left, c.expected.left) << c.keys;
        EXPECT_EQ(g.top, c.expected.top) << c.keys;
        EXPECT_EQ(g.width, c.expected.width) << c.keys;
        EXPECT_EQ(g.height, c.expected.height) << c.keys;
        EXPECT_EQ(g.maximized, c.expected.maximized) << c.keys;
    }
}
