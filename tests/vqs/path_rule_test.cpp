/*
 * Runs a table of relative, absolute and tilde names through absoluteFileName with /base as the
 * base folder and compares the resulting full paths.
 */
#include "vqs/vqsenvpath.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/utils.h>

namespace {

using Omrel::VQS::absoluteFileName;

// The path rule; "~name" is a home only where that user exists.
TEST(PathRule, RelativeNamesLandInTheBaseFolderOrAHome)
{
    // Looked up at run time, because the expected path depends on the account that runs the test.
    const wxString home = wxGetUserHome();
    const struct {
        const char* name;
        wxString expected;
    } cases[] = {
        {"a/../b.vqs", "/base/b.vqs"},
        {"/abs/x.vqs", "/abs/x.vqs"},
        {"~/s/a.vqs", home + "/s/a.vqs"},
        {"~no-such-user-here/a.vqs", "/base/~no-such-user-here/a.vqs"},
        {"s/~no-such-user-here/a.vqs", "/base/s/~no-such-user-here/a.vqs"},
        {"~a.vqs", "/base/~a.vqs"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(absoluteFileName(wxFileName(c.name), "/base").GetFullPath(), c.expected) << c.name;
}

} // namespace
